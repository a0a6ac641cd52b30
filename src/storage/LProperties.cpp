/*
 * Saves and loads an ordered list of text pairs as one enciphered file. For a save, Create opens
 * the output, exchanges with direction 1 collect pairs in memory, and Close builds the image,
 * enciphers it and commits it. For a load, Load deciphers the file and ParseImage refills the same
 * list, which exchanges with direction 0 then search. The typed accessors convert to or from text
 * around Exchange. The results add up in ok and problem, so a caller can run a whole series of
 * exchanges and check once at the end.
 */
#include "storage/LProperties.h"

#include "base/Log.h"
#include "base/Platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

LProperties Properties;

namespace {

// Width of the decimal count and length fields of the image.
constexpr size_t FieldWidth = 8;

// Pads on the left, so 42 becomes six spaces and "42".
void AppendField(std::string &image, size_t number)
{
    std::string digits = std::to_string(number);
    if (digits.size() < FieldWidth)
        image.append(FieldWidth - digits.size(), ' ');
    image += digits;
}

// Decimal value of the next field, read like atol: leading spaces, a sign,
// digits up to the first other character. False when the text ends first.
bool ReadField(const unsigned char *image, size_t length, size_t &pos, long &number)
{
    // The subtraction cannot wrap: pos moves only after a check that the bytes are there, so it
    // never exceeds length.
    if (length - pos < FieldWidth)
        return false;
    // The field is copied out because strtol needs an end mark. Read in place, a length of 2
    // followed by the value "10" would come out as 210.
    char field[FieldWidth + 1];
    std::memcpy(field, image + pos, FieldWidth);
    field[FieldWidth] = '\0';
    number = std::strtol(field, nullptr, 10);
    pos += FieldWidth;
    return true;
}

// The next length-prefixed text; false when its length runs past the image.
bool ReadText(const unsigned char *image, size_t length, size_t &pos, std::string &text)
{
    long size = 0;
    // ReadField has already moved pos past the field, so length - pos counts only the bytes behind
    // it. With a 20-byte image and pos at 8, 4 bytes remain after the field and a size of 5 is
    // refused.
    if (!ReadField(image, length, pos, size) || size < 0 || static_cast<unsigned long>(size) > length - pos)
        return false;
    text.assign(reinterpret_cast<const char *>(image + pos), static_cast<size_t>(size));
    pos += static_cast<size_t>(size);
    return true;
}

// Where long is wider than int, 3000000000 becomes INT_MAX instead of wrapping to a negative
// number.
int ClampToInt(long value)
{
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

} // namespace

LProperties::LProperties(const BlowfishContext &cipher)
    : cipher(cipher)
{
}

bool LProperties::Create(const char *name)
{
    // A save still open is written out by Close here, not dropped.
    if (mode != Mode::Idle)
        Close();
    pairs.clear();
    problem.clear();
    if (!output.Begin(UserFilePath(name)) && !BeginElsewhere(name)) {
        logs::Outf("Error open file %s\n", name);
        // The mode stays Idle, so a later Close writes nothing. Exchanges with direction 1 still
        // run after this, but they cannot raise ok again.
        ok = 0;
        return false;
    }
    ok = 1;
    mode = Mode::Saving;
    return true;
}

bool LProperties::BeginElsewhere(const char *name)
{
    const std::string path = UserFileFallbackPath(name);
    if (path.empty() || !output.Begin(path.c_str()))
        return false;
    logs::Logf("Warning(LProperties::Create): %s cannot be written where this run keeps its files; it is saved as %s "
               "instead\n",
               name, path.c_str());
    return true;
}

void LProperties::Close()
{
    if (mode == Mode::Saving) {
        // Drops a pair whose key and value both equal those of the pair just before it; equal
        // pairs further apart stay. This has to come before BuildImage, which writes the pair
        // count first.
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        std::string image = BuildImage();
        bool written = false;
        // Keeps the size plus the 100 spare bytes within int, the type in which the cipher call
        // takes its lengths.
        if (image.size() <= static_cast<size_t>(INT_MAX - 100)) {
            const int capacity = static_cast<int>(image.size()) + 100;
            std::vector<unsigned char> framed(static_cast<size_t>(capacity));
            int total = EncipherBuffer(reinterpret_cast<const unsigned char *>(image.data()),
                                       static_cast<int>(image.size()), framed.data(), capacity, cipher, false);
            // Commit is reached only after enciphering and the full write succeeded. If one step
            // fails, written stays false and the output is abandoned.
            written = total > 0 && output.Write(framed.data(), static_cast<size_t>(total)) && output.Commit();
        } else {
            logs::Logf("Error(LProperties::Close): %zu bytes of pairs are too many to save\n", image.size());
        }
        if (!written)
            output.Abandon();
    }
    pairs.clear();
    // After a Load there is nothing to write, so Close only empties the list. Being Idle again
    // also makes a second Close write nothing.
    mode = Mode::Idle;
}

bool LProperties::Load(const char *name)
{
    if (mode != Mode::Idle)
        Close();
    pairs.clear();
    // Cleared up front so that each early return below leaves it 0.
    ok = 0;
    problem.clear();
    loadedPath = UserFileReadPath(name);
    long long size = 0;
    std::FILE *file = platform::OpenRegularFile(loadedPath.c_str(), &size);
    if (file == nullptr) {
        // The two cases differ only in the log line; problem stays empty in both, since a file
        // that was not opened is not a damaged one.
        logs::Outf(errno == ENOENT ? "No file %s yet: nothing saved to read\n" : "Error open file %s\n", name);
        return false;
    }
    // The same bound as in Close, so that the capacity computed below fits an int.
    if (size > INT_MAX - 100) {
        std::fclose(file);
        NoteProblem("is larger than any file the game writes");
        return false;
    }
    const size_t length = static_cast<size_t>(size);
    std::vector<unsigned char> framed(length);
    bool read = std::fread(framed.data(), 1, length, file) == length;
    std::fclose(file);
    if (!read)
        return false;
    const int capacity = static_cast<int>(length) + 100;
    std::vector<unsigned char> image(static_cast<size_t>(capacity));
    int got = DecipherBuffer(framed.data(), static_cast<int>(length), image.data(), capacity, cipher);
    if (got <= 0) {
        if (got == -2)
            NoteProblem("does not decipher (its checksum or length is wrong)");
        else if (got == 0)
            NoteProblem("holds no text");
        else
            NoteProblem("is no property file of this game (too short, or framed otherwise)");
        return false;
    }
    ParseImage(image.data(), static_cast<size_t>(got));
    // Set even when ParseImage stopped early: the complete pairs before the break stay readable
    // and only problem tells of the damage. A caller that needs a sound file must look at both.
    ok = 1;
    mode = Mode::Loaded;
    return true;
}

// The pair a = 12 alone gives the fields 1, 1 and 2 around its texts: 8 + 8 + 1 + 8 + 2 = 27
// bytes.
std::string LProperties::BuildImage() const
{
    std::string image;
    AppendField(image, pairs.size());
    for (const auto &pair : pairs) {
        AppendField(image, pair.first.size());
        image += pair.first;
        AppendField(image, pair.second.size());
        image += pair.second;
    }
    return image;
}

void LProperties::ParseImage(const unsigned char *image, size_t length)
{
    size_t pos = 0;
    long count = 0;
    if (!ReadField(image, length, pos, count) || count < 0) {
        NoteProblem("holds no pair count");
        return;
    }
    // No memory is reserved from count, so an overlarge one just ends at the first pair that does
    // not fit. Bytes after the last counted pair are ignored.
    for (long i = 0; i < count; ++i) {
        std::string key, value;
        if (!ReadText(image, length, pos, key) || !ReadText(image, length, pos, value)) {
            NoteProblem("ends inside pair " + std::to_string(i + 1) + " of " + std::to_string(count));
            return;
        }
        pairs.emplace_back(std::move(key), std::move(value));
    }
}

void LProperties::NoteProblem(const std::string &why)
{
    if (problem.empty())
        problem = why;
}

void LProperties::Refuse(const std::string &why)
{
    NoteProblem(why);
    ok = 0;
}

// Searches in stored order, so the first of several equal keys wins. The pointer leads into pairs
// and must be used before the list is changed.
const std::string *LProperties::Find(const std::string &key) const
{
    for (const auto &pair : pairs)
        if (pair.first == key)
            return &pair.second;
    return nullptr;
}

// A direction other than 0 or 1 moves no data and returns false, which clears ok unless keepOk,
// but notes no problem.
bool LProperties::Exchange(const char *prefix, const char *name, std::string &text, int direction, bool keepOk)
{
    std::string key = std::string(prefix) + name;
    bool result = false;
    if (direction == 1) {
        pairs.emplace_back(std::move(key), text);
        result = true;
    } else if (direction == 0) {
        if (const std::string *found = Find(key)) {
            text = *found;
            result = true;
        }
    }
    if (!keepOk && !result && direction == 0)
        NoteProblem("lacks the key " + std::string(prefix) + name);
    // ok can only fall here: after one failed exchange, later successes leave it 0 until the next
    // Create or Load.
    if (!keepOk)
        ok = ok && result ? 1 : 0;
    return result;
}

bool LProperties::ExchangeString(const char *prefix, const char *name, std::string &value, int direction, bool keepOk)
{
    std::string text = direction == 1 ? value : std::string();
    bool result = Exchange(prefix, name, text, direction, keepOk);
    if (result && direction == 0)
        value = std::move(text);
    return result;
}

// On fetch, a text that does not start with a number gives 0 and still counts as found, because
// the result only tells whether the key exists.
bool LProperties::ExchangeLong(const char *prefix, const char *name, long &value, int direction, bool keepOk)
{
    std::string text = direction == 1 ? std::to_string(value) : std::string();
    bool result = Exchange(prefix, name, text, direction, keepOk);
    if (result && direction == 0)
        value = std::strtol(text.c_str(), nullptr, 10);
    return result;
}

bool LProperties::ExchangeInt(const char *prefix, const char *name, int &value, int direction, bool keepOk)
{
    long wide = value;
    bool result = ExchangeLong(prefix, name, wide, direction, keepOk);
    if (result && direction == 0)
        value = ClampToInt(wide);
    return result;
}

bool LProperties::ExchangeBool(const char *prefix, const char *name, bool &value, int direction, bool keepOk)
{
    std::string text = value ? "1" : "0";
    bool result = Exchange(prefix, name, text, direction, keepOk);
    if (result && direction == 0)
        value = text == "1";
    return result;
}

bool LProperties::ExchangeIntPair(const char *prefix, const char *name, int *value, int direction, bool keepOk)
{
    std::string text;
    if (direction == 1)
        text = std::to_string(value[0]) + " " + std::to_string(value[1]);
    bool result = Exchange(prefix, name, text, direction, keepOk);
    if (result && direction == 0) {
        // Scanned like "%d %d": each number may follow white space; the
        // first one that does not parse ends the scan.
        const char *at = text.c_str();
        for (int i = 0; i < 2; ++i) {
            char *end = nullptr;
            long number = std::strtol(at, &end, 10);
            if (end == at)
                break;
            // Each number is stored as soon as it is scanned: "7 x" sets the first int to 7, keeps
            // the second, and the call still returns true.
            value[i] = ClampToInt(number);
            at = end;
        }
    }
    return result;
}
