#pragma once

#include "storage/Blowfish.h"

#include <string>
#include <vector>

// Building, listing and unpacking "data.dat" for the packer tool and tests.
// Every operation returns false with a readable reason in error on failure.

struct ArchiveEntry {
    std::string name;
    std::vector<unsigned char> data;
};

// The archive image holding entries in the given order: the header, the
// framed table, then each file framed on its own. The files named in first
// have their bytes laid out first, in that order (an archive read while it
// downloads then holds early what the game reads early); the table keeps
// the order of entries either way.
bool BuildArchive(const std::vector<ArchiveEntry> &entries, const BlowfishContext &ctx,
                  std::vector<unsigned char> &image, std::string &error, const std::vector<std::string> &first = {});

// Every regular file below folder, named "../200/" + its path relative to
// folder with forward slashes, sorted bytewise by name.
bool CollectFolder(const std::string &folder, std::vector<ArchiveEntry> &entries, std::string &error);

// Packs folder into outPath, keyed with key, the files named in first laid
// out first. The same folder always gives the same bytes; outPath is
// replaced atomically.
bool PackFolder(const std::string &folder, const std::string &outPath, const std::string &key, std::string &error,
                const std::vector<std::string> &first = {});

// Reads every record of an archive, in table order. Fails when the table
// does not decipher or any record is damaged.
bool ReadArchive(const std::string &path, const std::string &key, std::vector<ArchiveEntry> &entries,
                 std::string &error);

// Writes every file of an archive below outFolder, each at its name with the
// "../200/" prefix removed. Names that would leave outFolder are refused.
bool ExtractArchive(const std::string &path, const std::string &key, const std::string &outFolder, std::string &error);
