#include "base/Platform.h"

#include <cstring>
#include <unistd.h>

namespace platform {
namespace {

std::string overrideFolder;

std::string ReadExeFolder()
{
    char path[PathBufferSize];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path))
        return std::string();
    std::string text(path, static_cast<size_t>(length));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

}

const std::string &ExeFolder()
{
    static const std::string folder = ReadExeFolder();
    return overrideFolder.empty() ? folder : overrideFolder;
}

void SetExeFolderForTests(const std::string &folder)
{
    overrideFolder = folder;
    if (!overrideFolder.empty() && overrideFolder.back() != '/')
        overrideFolder += '/';
}

}

const char *ExePath(const char *name)
{
    static char buffer[platform::PathBufferSize];
    const std::string &folder = platform::ExeFolder();
    size_t need = folder.size() + std::strlen(name);
    if (folder.empty() || need >= sizeof buffer) {
        buffer[0] = '\0';
        return buffer;
    }
    std::memcpy(buffer, folder.data(), folder.size());
    std::memcpy(buffer + folder.size(), name, std::strlen(name) + 1);
    return buffer;
}
