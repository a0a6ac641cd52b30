#pragma once

#include "base/Platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fixtures {

// Makes a fresh folder /tmp/PREFIX_N_XXXXXX and returns its name, or "" when
// none can be made. The count N keeps two folders made in the same
// millisecond apart: where the clock only has milliseconds (the web build
// under node), mkdtemp's every retry would draw the same name.
inline std::string MakeScratchFolder(const std::string &prefix)
{
    static unsigned made = 0;
    std::string pattern = "/tmp/" + prefix + "_" + std::to_string(made++) + "_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// A fresh folder laid out like an installed game: bin/ stands for the
// executable's folder (the executable's folder points there while the
// object lives) and 200/ beside it holds the loose data, so that the names
// "../200/..." of the archive reader resolve into it. Removed with
// everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        root = MakeScratchFolder("rd_scratch");
        if (root.empty())
            throw std::runtime_error("cannot make a scratch folder in /tmp");
        bin = root + "/bin/";
        data = root + "/200/";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(data);
        platform::SetExeFolderForTests(bin);
    }

    ~ScratchFolder()
    {
        platform::SetExeFolderForTests("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // Writes a file under a name seen from the executable's folder, such as
    // "data.dat" or "../200/Game/x.bmp", making the folders on the way.
    bool Write(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        std::filesystem::path path = std::filesystem::path(bin) / name;
        std::error_code failed;
        std::filesystem::create_directories(path.parent_path(), failed);
        FILE *file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && ok;
    }

    void Remove(const std::string &name) const { std::remove((bin + name).c_str()); }

    std::string root; // without a slash at the end
    std::string bin;  // root + "/bin/"
    std::string data; // root + "/200/"
};

} // namespace fixtures
