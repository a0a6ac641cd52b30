/*
 * Turns the text of the release notes into a list of releases and prints that list in two formats.
 * Parse goes through the text once, line by line, then checks the finished list as a whole, so it
 * vouches for dates, versions and order together. AppStreamReleases and DebianChangelog do not
 * check again: they expect a list that Parse accepted. No state is kept between calls.
 */
#include "News.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace news {
namespace {

// Counted in bytes with the indent but without the newline, so a letter of several UTF-8 bytes
// counts more than once.
constexpr size_t ChangelogWidth = 78;

bool IsDigits(const std::string &text, size_t from, size_t count)
{
    if (from + count > text.size())
        return false;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool ValidDate(const std::string &date, int &year, int &month, int &day)
{
    // The length test comes first, so the fixed positions below exist, and atoi later sees digits
    // only.
    if (date.size() != 10 || !IsDigits(date, 0, 4) || date[4] != '-' || !IsDigits(date, 5, 2) || date[7] != '-'
        || !IsDigits(date, 8, 2))
        return false;
    year = std::atoi(date.substr(0, 4).c_str());
    month = std::atoi(date.substr(5, 2).c_str());
    day = std::atoi(date.substr(8, 2).c_str());
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    // February gets its extra day here: 2028-02-29 passes with 28 + 1, 2026-02-29 fails.
    return day <= days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool ValidVersion(const std::string &version)
{
    if (version.empty() || version.front() == '.' || version.back() == '.')
        return false;
    for (size_t i = 0; i < version.size(); ++i) {
        const char c = version[i];
        // Reading version[i + 1] stays inside the text because a dot in last place was refused
        // above. "1..0" fails here.
        if (c == '.' ? version[i + 1] == '.' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

// "## 1.1.0 (2026-12-16)"
bool ParseHeading(const std::string &line, Release &release)
{
    // In "## 1.1.0 (2026-12-16)" open is 8 and the size 21: the version is 5 characters from 3,
    // the date 21 - 8 - 3 = 10 characters from 10. With no version, "## (2026-12-16)", open is 2
    // and the count wraps round, so version takes the rest of the line and ValidVersion refuses
    // it.
    const size_t open = line.find(" (");
    if (open == std::string::npos || line.back() != ')')
        return false;
    release.version = line.substr(3, open - 3);
    release.date = line.substr(open + 2, line.size() - open - 3);
    int year = 0, month = 0, day = 0;
    return ValidVersion(release.version) && ValidDate(release.date, year, month, day);
}

std::string Trimmed(const std::string &text)
{
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Apostrophes stay as they are, which is enough while attribute values stand in double quotes, as
// in AppStreamReleases.
std::string EscapeXml(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// Words of text wrapped into lines of the width, the first starting with
// first and the others with rest.
std::string Wrapped(const std::string &text, const std::string &first, const std::string &rest)
{
    std::istringstream words(text);
    std::string out;
    std::string line = first;
    std::string word;
    bool empty = true;
    while (words >> word) {
        // The 1 is the space before the word; a line of exactly 78 is kept. A word too long for
        // any line is not split, since an empty line takes whatever comes.
        if (!empty && line.size() + 1 + word.size() > ChangelogWidth) {
            out += line + "\n";
            line = rest;
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    return out + line + "\n";
}

std::string Fail(int lineNumber, const std::string &reason)
{
    return "line " + std::to_string(lineNumber) + ": " + reason;
}

// Comparing neighbours is enough, as both orders carry on down the list. An empty result means the
// order holds.
std::string CheckOrder(const std::vector<Release> &releases)
{
    for (size_t i = 1; i < releases.size(); ++i) {
        const Release &newer = releases[i - 1];
        const Release &older = releases[i];
        if (CompareVersions(newer.version, older.version) <= 0)
            return "version " + newer.version + " is listed above " + older.version
                + ": newest first, each version higher than the one below";
        // Text comparison gives calendar order because ParseHeading let through only zero-padded
        // YYYY-MM-DD.
        if (newer.date <= older.date)
            return "version " + newer.version + " is dated " + newer.date + ", not after " + older.version + " ("
                + older.date + ")";
    }
    return std::string();
}

} // namespace

bool Parse(const std::string &text, std::vector<Release> &releases, std::string &error)
{
    releases.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // getline removes only the "\n", so a file with Windows line ends would otherwise fail at
        // the closing bracket of a heading.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tested before the skipping of the introduction, so a "## " line there must be a release
        // heading too.
        if (line.compare(0, 3, "## ") == 0) {
            Release release;
            if (!ParseHeading(line, release)) {
                error = Fail(number, "a release heading is \"## VERSION (YYYY-MM-DD)\"");
                return false;
            }
            releases.push_back(release);
        } else if (releases.empty() || Trimmed(line).empty()) {
            continue;
        } else if (line.compare(0, 2, "- ") == 0) {
            releases.back().items.push_back(Trimmed(line.substr(2)));
        } else if (line.compare(0, 2, "  ") == 0 && !releases.back().items.empty()) {
            // Blank lines do not end an item: an indented line after one still joins the last
            // item, with a single space.
            releases.back().items.back() += " " + Trimmed(line);
        } else {
            error = Fail(number, "a release holds items (\"- \") and their indented lines only");
            return false;
        }
    }
    if (releases.empty()) {
        error = "no release (\"## VERSION (YYYY-MM-DD)\")";
        return false;
    }
    for (const Release &release : releases) {
        if (release.items.empty()) {
            error = "version " + release.version + " lists no change";
            return false;
        }
    }
    error = CheckOrder(releases);
    return error.empty();
}

int CompareVersions(const std::string &a, const std::string &b)
{
    std::istringstream left(a);
    std::istringstream right(b);
    std::string l;
    std::string r;
    while (true) {
        // Both sides advance on every round. A getline at the end of its text can leave the
        // previous part in place, hence the haveL and haveR tests below.
        const bool haveL = static_cast<bool>(std::getline(left, l, '.'));
        const bool haveR = static_cast<bool>(std::getline(right, r, '.'));
        if (!haveL && !haveR)
            return 0;
        // Compared as numbers of any length: leading zeros dropped, then the
        // longer one is larger.
        l = haveL ? l.substr(std::min(l.find_first_not_of('0'), l.size())) : "";
        // A part that has run out and a part of zeros both become empty, so "1.1" equals "1.1.0".
        r = haveR ? r.substr(std::min(r.find_first_not_of('0'), r.size())) : "";
        if (l.size() != r.size())
            return l.size() < r.size() ? -1 : 1;
        // At equal length, text order is number order. "1.10" against "1.9" was settled above,
        // "10" being longer than "9".
        if (l != r)
            return l < r ? -1 : 1;
    }
}

std::string ChangelogDate(const std::string &isoDate)
{
    int year = 0, month = 0, day = 0;
    if (!ValidDate(isoDate, year, month, day))
        return std::string();
    // Sakamoto's day of the week, 0 = Sunday.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    static const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // January and February count with the year before, which puts the leap day at the end of the
    // counted year. For 2026-12-16: 2026 + 506 - 20 + 5 + 4 + 16 = 2537, and 2537 % 7 = 3,
    // Wednesday.
    const int y = month < 3 ? year - 1 : year;
    const int weekday = (y + y / 4 - y / 100 + y / 400 + offsets[month - 1] + day) % 7;
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d 12:00:00 +0000", weekdays[weekday], day, months[month - 1],
                  year);
    return text;
}

std::string AppStreamReleases(const std::vector<Release> &releases)
{
    std::string out = "  <releases>\n";
    for (const Release &release : releases) {
        // The date goes in unescaped, as a date that Parse accepted holds only digits and hyphens.
        out += "    <release version=\"" + EscapeXml(release.version) + "\" date=\"" + release.date
            + "\">\n      <description>\n        <ul>\n";
        for (const std::string &item : release.items)
            out += "          <li>" + EscapeXml(item) + "</li>\n";
        out += "        </ul>\n      </description>\n    </release>\n";
    }
    return out + "  </releases>\n";
}

std::string DebianChangelog(const std::vector<Release> &releases, const std::string &package,
                            const std::string &maintainer)
{
    std::string out;
    for (const Release &release : releases) {
        if (!out.empty())
            out += "\n";
        out += package + " (" + release.version + ") unstable; urgency=medium\n\n";
        for (const std::string &item : release.items)
            out += Wrapped(item, "  * ", "    ");
        // Debian's format fixes this line: one space before the dashes, two between maintainer and
        // date.
        out += "\n -- " + maintainer + "  " + ChangelogDate(release.date) + "\n";
    }
    return out;
}

} // namespace news
