/*
 * Packs a folder into one enciphered archive, and reads such an archive back into memory or out to
 * a folder. Packing goes from CollectFolder, which makes a sorted list of entries, through
 * BuildArchive, which lays out the complete image in memory, to a single write in PackFolder.
 * Extraction runs the other way: ReadArchive deciphers the whole archive into entries before
 * ExtractArchive writes the first file. The steps share no state beyond what they pass on, and a
 * step that returns false leaves the reason in error.
 */
#include "storage/ArchiveWriter.h"

#include "storage/ArchiveFormat.h"
#include "storage/AtomicFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The key is handed over as a C string, so it ends at its first NUL byte.
BlowfishContext KeyedContext(const std::string &key)
{
    BlowfishContext ctx;
    SetKey(ctx, key.c_str());
    return ctx;
}

// Appends the frame of data to image.
void AppendFramed(const unsigned char *data, int size, const BlowfishContext &ctx, std::vector<unsigned char> &image)
{
    // The end of image is remembered as an offset, not a pointer, because resize may move the
    // bytes. BuildArchive works out its offsets with the same FramedSize, so the space added here
    // must stay equal to it.
    size_t at = image.size();
    int framed = static_cast<int>(FramedSize(size));
    image.resize(at + static_cast<size_t>(framed));
    EncipherBuffer(data, size, image.data() + at, framed, ctx, false);
}

bool ReadWholeFile(const fs::path &path, std::vector<unsigned char> &data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Stream buffer iterators deliver the raw bytes; formatted reading would skip white space. An
    // empty file gives empty data and still counts as read.
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The part of an archive name below the resource folder, when it stays
// inside it: relative, no "." or ".." steps, no empty steps.
bool SafeRelativeName(const std::string &name, std::string &relative)
{
    const size_t prefix = std::strlen(ArchiveNamePrefix);
    // A name shorter than the prefix simply compares unequal, and the bare prefix is refused
    // because it names no file.
    if (name.compare(0, prefix, ArchiveNamePrefix) != 0 || name.size() == prefix)
        return false;
    // This is filled in before the steps are checked, so callers may use it only when the result
    // is true.
    relative = name.substr(prefix);
    size_t start = 0;
    // The <= lets a trailing slash be noticed: for "a/" the last start is 2, equal to the size,
    // and the empty step found there is refused.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string step = relative.substr(start, end - start);
        // An empty first step would make the rest an absolute path, and joining that to the output
        // folder would discard the folder.
        if (step.empty() || step == "." || step == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// The indices of entries in the order their bytes are laid out: those named
// in first, in its order, then the rest in table order.
std::vector<size_t> DataOrder(const std::vector<ArchiveEntry> &entries, const std::vector<std::string> &first)
{
    std::vector<size_t> order;
    std::vector<bool> placed(entries.size(), false);
    for (const std::string &name : first) {
        for (size_t i = 0; i < entries.size(); ++i) {
            // The placed flags put an index into the order once even if first repeats a name, and
            // names without an entry are passed over. With entries a, b, c and first holding c and
            // x, the order is 2, 0, 1.
            if (!placed[i] && entries[i].name == name) {
                placed[i] = true;
                order.push_back(i);
                break;
            }
        }
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (!placed[i])
            order.push_back(i);
    return order;
}

} // namespace

// Names and total size are checked before image is touched, so a failure leaves it as it was. The
// table keeps the order of entries; first changes only where the files' bytes lie.
bool BuildArchive(const std::vector<ArchiveEntry> &entries, const BlowfishContext &ctx,
                  std::vector<unsigned char> &image, std::string &error, const std::vector<std::string> &first)
{
    const long long count = static_cast<long long>(entries.size());
    const long long tableFramed = FramedSize(count * ArchiveRecordSize);
    long long total = ArchiveHeaderSize + tableFramed;
    for (const ArchiveEntry &entry : entries) {
        // The longest name allowed is 151 bytes, which leaves room for the NUL. A NUL inside the
        // name would cut it short when read back.
        if (entry.name.empty() || entry.name.size() >= static_cast<size_t>(ArchiveNameSize)
            || entry.name.find('\0') != std::string::npos) {
            error = "name does not fit a record: " + entry.name;
            return false;
        }
        total += FramedSize(static_cast<long long>(entry.data.size()));
    }
    // Start and End are stored as int32_t offsets, so the last byte must lie within that range.
    // The narrowing casts further down rely on this check too.
    if (total > INT32_MAX) {
        error = "archive would exceed 2 GB";
        return false;
    }

    const std::vector<size_t> order = DataOrder(entries, first);
    std::vector<unsigned char> table(static_cast<size_t>(count * ArchiveRecordSize));
    long long start = ArchiveHeaderSize + tableFramed;
    for (size_t i : order) {
        // Zeroing the record supplies the NUL after the name and a Reserved of 0.
        TYPE_FILE_INFO record{};
        std::memcpy(record.Name, entries[i].name.data(), entries[i].name.size());
        const long long size = static_cast<long long>(entries[i].data.size());
        record.Start = static_cast<int32_t>(start);
        record.End = static_cast<int32_t>(start + FramedSize(size));
        record.Size = static_cast<int32_t>(size);
        // The record goes to the entry's own place i, while start advances in layout order.
        EncodeRecord(record, table.data() + i * ArchiveRecordSize);
        start = record.End;
    }

    image.clear();
    image.reserve(static_cast<size_t>(total));
    image.resize(ArchiveHeaderSize);
    // The frame length and the number of stored bytes are the same here, since nothing but the
    // table lies between the header and the first file.
    StoreLittle(image.data(), static_cast<uint32_t>(tableFramed));
    StoreLittle(image.data() + 4, static_cast<uint32_t>(count));
    StoreLittle(image.data() + 8, static_cast<uint32_t>(tableFramed));
    AppendFramed(table.data(), static_cast<int>(table.size()), ctx, image);
    // The frames must follow in the order used for the offsets above, or the records would point
    // at other files' bytes.
    for (size_t i : order)
        AppendFramed(entries[i].data.data(), static_cast<int>(entries[i].data.size()), ctx, image);
    return true;
}

bool CollectFolder(const std::string &folder, std::vector<ArchiveEntry> &entries, std::string &error)
{
    entries.clear();
    std::error_code code;
    const fs::path root(folder);
    if (!fs::is_directory(root, code)) {
        error = "not a folder: " + folder;
        return false;
    }
    fs::recursive_directory_iterator it(root, code), end;
    // A listing error ends the loop just as the end of the folder does; the test of code
    // afterwards tells them apart.
    for (; !code && it != end; it.increment(code)) {
        // Folders get no entry of their own, so an empty one leaves no trace in the archive.
        if (!it->is_regular_file(code))
            continue;
        ArchiveEntry entry;
        // generic_string separates with "/" on any platform, as SafeRelativeName expects:
        // gfx/a.bmp below the folder becomes "../200/gfx/a.bmp".
        entry.name = ArchiveNamePrefix + it->path().lexically_relative(root).generic_string();
        if (!ReadWholeFile(it->path(), entry.data)) {
            error = "cannot read " + it->path().string();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    // Directory listings come in no fixed order; sorting gives the same table for the same files.
    std::sort(entries.begin(), entries.end(),
              [](const ArchiveEntry &a, const ArchiveEntry &b) { return a.name < b.name; });
    return true;
}

bool PackFolder(const std::string &folder, const std::string &outPath, const std::string &key, std::string &error,
                const std::vector<std::string> &first)
{
    std::vector<ArchiveEntry> entries;
    std::vector<unsigned char> image;
    // The || stops at the first failure, so the output path is not touched until the image is
    // complete.
    if (!CollectFolder(folder, entries, error) || !BuildArchive(entries, KeyedContext(key), image, error, first))
        return false;
    if (!WriteFileAtomically(outPath.c_str(), image.data(), image.size())) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}

bool ReadArchive(const std::string &path, const std::string &key, std::vector<ArchiveEntry> &entries,
                 std::string &error)
{
    entries.clear();
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    const BlowfishContext ctx = KeyedContext(key);
    std::vector<TYPE_FILE_INFO> records;
    int fileNumbers = 0;
    int damaged = 0;
    ArchiveTableResult result = ReadArchiveTable(file, ctx, records, fileNumbers, damaged);
    // ReadArchiveTable merely drops damaged records, but here a single one fails the whole
    // archive.
    bool ok = result == ArchiveTableResult::Ok && damaged == 0;
    if (result != ArchiveTableResult::Ok)
        error = path + ": the table does not decipher (wrong key or damaged file)";
    else if (damaged > 0)
        error = path + ": " + std::to_string(damaged) + " damaged records";
    // Testing ok in the condition skips the loop after a bad table and still reaches the fclose
    // below. When a file fails midway, entries keeps those read before it.
    for (size_t i = 0; ok && i < records.size(); ++i) {
        ArchiveEntry entry;
        entry.name = records[i].Name;
        // The frame is at least as long as the text plus its padding.
        entry.data.resize(static_cast<size_t>(records[i].End - records[i].Start));
        int got = ReadArchiveFile(file, records[i], ctx, entry.data.data(), static_cast<int>(entry.data.size()));
        if (got < 0) {
            error = path + ": cannot read " + entry.name;
            ok = false;
            break;
        }
        // ReadArchiveFile demands room for the whole frame, so the buffer starts at that size and
        // is cut to the plain length here.
        entry.data.resize(static_cast<size_t>(got));
        entries.push_back(std::move(entry));
    }
    std::fclose(file);
    return ok;
}

bool ExtractArchive(const std::string &path, const std::string &key, const std::string &outFolder, std::string &error)
{
    std::vector<ArchiveEntry> entries;
    if (!ReadArchive(path, key, entries, error))
        return false;
    // Names are checked as the loop reaches them, so files written before a refused name or a
    // failed write stay in the folder.
    for (const ArchiveEntry &entry : entries) {
        std::string relative;
        if (!SafeRelativeName(entry.name, relative)) {
            error = "refusing to extract " + entry.name;
            return false;
        }
        fs::path target = fs::path(outFolder) / relative;
        std::error_code code;
        // A folder that already exists is no error here, so files sharing one pass through without
        // a special case.
        fs::create_directories(target.parent_path(), code);
        if (code || !WriteFileAtomically(target.c_str(), entry.data.data(), entry.data.size())) {
            error = "cannot write " + target.string();
            return false;
        }
    }
    return true;
}
