#pragma once

// Saved games as tests see them: the file's name for a player, its pairs in
// the order they were written (deciphered with the global cipher), a file
// rewritten from edited pairs, and the raw bytes for byte-for-byte checks.

#include "base/Platform.h"
#include "BuildConfig.h"
#include "storage/Blowfish.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace savefiles {

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline std::string FileName(const std::string &player)
{
    return std::string(build::AppTitle) + "_" + player + ".sav";
}

// Where the game reads the saved game of player.
inline std::string PathOf(const std::string &player)
{
    return UserFileReadPath(FileName(player).c_str());
}

inline bool Exists(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

inline std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// The plain image of pairs, as the property file writes it.
inline std::string ImageOf(const Pairs &pairs)
{
    auto number = [](size_t n) {
        char text[16];
        std::snprintf(text, sizeof text, "%8zu", n);
        return std::string(text);
    };
    std::string image = number(pairs.size());
    for (const auto &pair : pairs)
        image += number(pair.first.size()) + pair.first + number(pair.second.size()) + pair.second;
    return image;
}

// The pairs of a plain image; false (with the pairs read before) when it
// ends inside one or holds no count.
inline bool PairsOf(const std::string &image, Pairs &pairs)
{
    pairs.clear();
    size_t pos = 0;
    auto field = [&](long &value) {
        if (image.size() - pos < 8)
            return false;
        value = std::strtol(image.substr(pos, 8).c_str(), nullptr, 10);
        pos += 8;
        return true;
    };
    auto text = [&](std::string &out) {
        long length = 0;
        if (!field(length) || length < 0 || static_cast<size_t>(length) > image.size() - pos)
            return false;
        out = image.substr(pos, static_cast<size_t>(length));
        pos += static_cast<size_t>(length);
        return true;
    };
    long count = 0;
    if (!field(count))
        return false;
    for (long i = 0; i < count; ++i) {
        std::string key, value;
        if (!text(key) || !text(value))
            return false;
        pairs.emplace_back(key, value);
    }
    return true;
}

// The pairs of a saved game written out as text, one "key=value" a line
// (as rdsoak --print-save writes them); lines starting with '#' are
// comments.
inline Pairs ReadPairsText(const std::string &path)
{
    Pairs pairs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            pairs.push_back({line.substr(0, eq), line.substr(eq + 1)});
    }
    return pairs;
}

// The pairs of a property file; false when it does not decipher or parse.
inline bool ReadPairs(const std::string &path, Pairs &pairs)
{
    pairs.clear();
    const std::string framed = ReadBytes(path);
    if (framed.empty())
        return false;
    std::vector<unsigned char> plain(framed.size() + 100);
    const int n =
        DecipherBuffer(reinterpret_cast<const unsigned char *>(framed.data()), static_cast<int>(framed.size()),
                       plain.data(), static_cast<int>(plain.size()), GlobalCipher);
    if (n <= 0)
        return false;
    return PairsOf(std::string(reinterpret_cast<const char *>(plain.data()), static_cast<size_t>(n)), pairs);
}

// Writes pairs as the property file does (no atomic replacement needed here).
inline bool WritePairs(const std::string &path, const Pairs &pairs)
{
    const std::string image = ImageOf(pairs);
    std::vector<unsigned char> framed(image.size() + 100);
    const int total =
        EncipherBuffer(reinterpret_cast<const unsigned char *>(image.data()), static_cast<int>(image.size()),
                       framed.data(), static_cast<int>(framed.size()), GlobalCipher, false);
    if (total <= 0)
        return false;
    return WriteBytes(path, std::string(reinterpret_cast<const char *>(framed.data()), static_cast<size_t>(total)));
}

// The value of key; "<missing>" when there is none.
inline std::string Value(const Pairs &pairs, const std::string &key)
{
    for (const auto &pair : pairs)
        if (pair.first == key)
            return pair.second;
    return "<missing>";
}

inline void Set(Pairs &pairs, const std::string &key, const std::string &value)
{
    for (auto &pair : pairs)
        if (pair.first == key)
            pair.second = value;
}

// Removes every pair whose key begins with prefix; returns how many.
inline size_t RemoveKeys(Pairs &pairs, const std::string &prefix)
{
    const size_t before = pairs.size();
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&](const auto &pair) { return pair.first.compare(0, prefix.size(), prefix) == 0; }),
                pairs.end());
    return before - pairs.size();
}

// Keys the global cipher with the application title, as the start-up does,
// and puts the previous context back afterwards.
class KeyedCipher {
public:
    KeyedCipher()
        : saved(GlobalCipher)
    {
        SetKey(GlobalCipher, build::AppTitle);
    }
    ~KeyedCipher() { GlobalCipher = saved; }
    KeyedCipher(const KeyedCipher &) = delete;
    KeyedCipher &operator=(const KeyedCipher &) = delete;

private:
    BlowfishContext saved;
};

} // namespace savefiles
