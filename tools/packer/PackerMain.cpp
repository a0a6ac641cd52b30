// rdpack: builds, lists and unpacks the game's resource archive.
//   rdpack pack <folder> <out.dat> <key> [<first.txt>]
//        (first.txt: archive names, one a line, whose bytes come first)
//   rdpack list <archive> <key>
//   rdpack extract <archive> <key> <outfolder>

#include "storage/ArchiveWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exit status 2 marks a wrong command line, while Fail gives 1 for a command that was understood
// but did not succeed.
int Usage()
{
    std::fputs("usage: rdpack pack <folder> <out.dat> <key> [<first.txt>]\n"
               "       rdpack list <archive> <key>\n"
               "       rdpack extract <archive> <key> <outfolder>\n",
               stderr);
    return 2;
}

int Fail(const std::string &error)
{
    std::fprintf(stderr, "rdpack: %s\n", error.c_str());
    return 1;
}

// Appends one name per non-empty line. On a read error it returns false, but names may already
// hold the lines read before it.
bool ReadNames(const char *path, std::vector<std::string> &names)
{
    std::FILE *file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    std::string line;
    // c stays an int so that EOF remains distinct from every byte value.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!line.empty())
            names.push_back(line);
        line.clear();
    }
    // Keeps a last name that has no newline after it.
    if (!line.empty())
        names.push_back(line);
    // EOF ends the loop both at the end of the file and on an error; ferror tells them apart and
    // must be asked before fclose.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    std::string error;
    // argc counts the program name and the command, so 5 means no list of first names and 6 means
    // one is given.
    if (command == "pack" && (argc == 5 || argc == 6)) {
        std::vector<std::string> first;
        // Read before packing starts, so an unreadable list stops the command before PackFolder is
        // called.
        if (argc == 6 && !ReadNames(argv[5], first))
            return Fail(std::string("cannot read ") + argv[5]);
        if (!PackFolder(argv[2], argv[3], argv[4], error, first))
            return Fail(error);
        return 0;
    }
    if (command == "list" && argc == 4) {
        std::vector<ArchiveEntry> entries;
        if (!ReadArchive(argv[2], argv[3], entries, error))
            return Fail(error);
        for (const ArchiveEntry &entry : entries)
            std::printf("%10zu %s\n", entry.data.size(), entry.name.c_str());
        return 0;
    }
    if (command == "extract" && argc == 5) {
        if (!ExtractArchive(argv[2], argv[3], argv[4], error))
            return Fail(error);
        return 0;
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments.
    return Usage();
}
