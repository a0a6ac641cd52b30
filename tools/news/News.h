#pragma once

// NEWS.md, what each version of the game brought, is the one source of the
// release notes: the AppStream metadata and the package's changelog are made
// from it. Its form:
//
//   # Any title, and any lines up to the first release
//
//   ## 1.1.0 (2026-12-16)
//
//   - One change, as a player reads it; longer items go on over lines
//     indented by two spaces.
//   - Another change.
//
// Releases come newest first, each with a later date and a higher version
// than the one below it, and each with at least one item.

#include <string>
#include <vector>

namespace news {

struct Release {
    std::string version; // digits and dots: "1.1.0"
    std::string date;    // "YYYY-MM-DD"
    std::vector<std::string> items;
};

// Reads the releases; false with the line and the reason in error.
bool Parse(const std::string &text, std::vector<Release> &releases, std::string &error);

// -1, 0 or 1 as version a is lower than, the same as or higher than b.
int CompareVersions(const std::string &a, const std::string &b);

// The date as a changelog gives it: "Wed, 16 Dec 2026 12:00:00 +0000".
std::string ChangelogDate(const std::string &isoDate);

// The <releases> element of the AppStream metadata, indented by two spaces.
std::string AppStreamReleases(const std::vector<Release> &releases);

// The Debian changelog of the package, one entry per release.
std::string DebianChangelog(const std::vector<Release> &releases, const std::string &package,
                            const std::string &maintainer);

} // namespace news
