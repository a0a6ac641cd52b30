// rdnews: makes the release notes of the metadata and the package from
// NEWS.md, and checks that NEWS.md describes the version being built.
//
//   rdnews <NEWS.md> <version> <maintainer> <output folder>
//
// writes into the output folder:
//   releases.xml   the <releases> element of the AppStream metadata
//   changelog      the Debian changelog
//   release-date   the date of the version, YYYY-MM-DD

#include "News.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool Write(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "rdnews: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: rdnews <NEWS.md> <version> <maintainer> <output folder>\n");
        return 2;
    }
    const std::string newsPath = argv[1];
    const std::string version = argv[2];
    const std::string folder = std::string(argv[4]) + "/";

    std::ifstream in(newsPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rdnews: cannot read %s\n", newsPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<news::Release> releases;
    std::string error;
    if (!news::Parse(text.str(), releases, error)) {
        std::fprintf(stderr, "%s: %s\n", newsPath.c_str(), error.c_str());
        return 1;
    }
    if (releases.front().version != version) {
        std::fprintf(stderr,
                     "%s: the newest entry is %s, but the version being built is %s: "
                     "say there what %s brings\n",
                     newsPath.c_str(), releases.front().version.c_str(), version.c_str(), version.c_str());
        return 1;
    }
    const bool written = Write(folder + "releases.xml", news::AppStreamReleases(releases))
        && Write(folder + "changelog", news::DebianChangelog(releases, "rainbowdrops", argv[3]))
        && Write(folder + "release-date", releases.front().date + "\n");
    return written ? 0 : 1;
}
