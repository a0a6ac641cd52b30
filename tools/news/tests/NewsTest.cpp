/*
 * Runs the news parser, the version comparison, the date formatter and the two writers against
 * fixed texts. One sample with two releases goes through Parse, and the resulting list is first
 * checked field by field, then handed to both writers, whose output is compared character by
 * character. A table of broken texts covers the refusals, matching each by how its message begins.
 * Comparison and dates are called directly, without a parsed list.
 */
#include "News.h"

#include <gtest/gtest.h>

namespace {

// The first item covers two lines and holds &, <, > and quotes, so joining and escaping both get
// exercised. The last release ends its lines with \r\n and has no blank line under its heading.
// Changing a word here shifts the expected strings of two tests, including the places where the
// changelog wraps.
const char *const TwoReleases = "# News\n"
                                "\n"
                                "Lines before the first release are the reader's.\n"
                                "\n"
                                "## 1.10.0 (2027-01-02)\n"
                                "\n"
                                "- Drops & rings <look> \"better\"; the long items of a release go on over several\n"
                                "  lines, which are joined into one, and wrapped again for the changelog.\n"
                                "- Second.\n"
                                "\n"
                                "## 1.9.0 (2026-12-15)\r\n"
                                "- First release.\r\n";

TEST(News, ReadsReleasesNewestFirstWithTheirItemsJoinedFromTheirLines)
{
    std::vector<news::Release> releases;
    std::string error;
    ASSERT_TRUE(news::Parse(TwoReleases, releases, error)) << error;
    // An ASSERT rather than an EXPECT, because indexing a shorter vector below would be undefined
    // behaviour.
    ASSERT_EQ(2u, releases.size());
    EXPECT_EQ("1.10.0", releases[0].version);
    EXPECT_EQ("2027-01-02", releases[0].date);
    ASSERT_EQ(2u, releases[0].items.size());
    EXPECT_EQ("Drops & rings <look> \"better\"; the long items of a release go on over several "
              "lines, which are joined into one, and wrapped again for the changelog.",
              releases[0].items[0]);
    EXPECT_EQ("1.9.0", releases[1].version);
    // The expected text has no \r, so the carriage return of the sample must be gone from the
    // item.
    EXPECT_EQ(std::vector<std::string>{"First release."}, releases[1].items);
}

TEST(News, RefusesWhatTheReleaseNotesCannotBeMadeFrom)
{
    // Each error is only the start of the expected message. 2026-02-29 is refused because 2026 is
    // not a leap year, and the last case shows that equal dates are refused too: dates must
    // strictly fall from one release to the next.
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"# News\n", "no release"},
        {"## 1.0 (2026-13-01)\n- x\n", "line 1: a release heading"},
        {"## 1.0 (2026-02-29)\n- x\n", "line 1: a release heading"},
        {"## 1..0 (2026-01-01)\n- x\n", "line 1: a release heading"},
        {"## v1.0 (2026-01-01)\n- x\n", "line 1: a release heading"},
        {"## 1.0 2026-01-01\n- x\n", "line 1: a release heading"},
        {"## 1.0 (2026-01-01)\nProse.\n", "line 2: a release holds items"},
        {"## 1.0 (2026-01-01)\n  indented before any item\n", "line 2: a release holds items"},
        {"## 1.1 (2026-01-02)\n- x\n## 1.0 (2026-01-01)\n", "version 1.0 lists no change"},
        {"## 1.0 (2026-01-02)\n- x\n## 1.1 (2026-01-01)\n- y\n", "version 1.0 is listed above 1.1"},
        {"## 1.1 (2026-01-01)\n- x\n## 1.0 (2026-01-01)\n- y\n", "version 1.1 is dated 2026-01-01, not after"},
    };
    for (const auto &c : cases) {
        std::vector<news::Release> releases;
        std::string error;
        EXPECT_FALSE(news::Parse(c.text, releases, error)) << c.text;
        // find gives 0 only when the message begins with the expected text; an empty message gives
        // npos and fails.
        EXPECT_EQ(0u, error.find(c.error)) << c.text << "\n" << error;
    }
}

TEST(News, ComparesVersionsPartByPartAsNumbers)
{
    // As text, "1.10.0" would sort below "1.9.9"; as numbers, 10 beats 9 in the second part.
    EXPECT_EQ(1, news::CompareVersions("1.10.0", "1.9.9"));
    // When all shared parts are equal, the version with the further part 1 is the higher.
    EXPECT_EQ(-1, news::CompareVersions("1.0", "1.0.1"));
    EXPECT_EQ(0, news::CompareVersions("1.01", "1.1"));
    EXPECT_EQ(0, news::CompareVersions("2.0.0", "2.0.0"));
    EXPECT_EQ(1, news::CompareVersions("10", "9"));
}

TEST(News, GivesChangelogDatesWithTheirDayOfTheWeek)
{
    EXPECT_EQ("Tue, 15 Dec 2026 12:00:00 +0000", news::ChangelogDate("2026-12-15"));
    EXPECT_EQ("Thu, 29 Feb 2024 12:00:00 +0000", news::ChangelogDate("2024-02-29"));
    EXPECT_EQ("Sat, 01 Jan 2000 12:00:00 +0000", news::ChangelogDate("2000-01-01"));
    // The day keeps two digits, and the time is noon UTC for whatever date is given.
    EXPECT_EQ("Sun, 01 Mar 2026 12:00:00 +0000", news::ChangelogDate("2026-03-01"));
}

TEST(News, WritesTheMetadataReleasesAndTheChangelog)
{
    std::vector<news::Release> releases;
    std::string error;
    ASSERT_TRUE(news::Parse(TwoReleases, releases, error)) << error;
    // Only the markup characters change: & becomes &amp; and the quotes &quot;. The item stays on
    // one line, however long.
    EXPECT_EQ("  <releases>\n"
              "    <release version=\"1.10.0\" date=\"2027-01-02\">\n"
              "      <description>\n"
              "        <ul>\n"
              "          <li>Drops &amp; rings &lt;look&gt; &quot;better&quot;; the long items of a "
              "release go on over several lines, which are joined into one, and wrapped again for "
              "the changelog.</li>\n"
              "          <li>Second.</li>\n"
              "        </ul>\n"
              "      </description>\n"
              "    </release>\n"
              "    <release version=\"1.9.0\" date=\"2026-12-15\">\n"
              "      <description>\n"
              "        <ul>\n"
              "          <li>First release.</li>\n"
              "        </ul>\n"
              "      </description>\n"
              "    </release>\n"
              "  </releases>\n",
              news::AppStreamReleases(releases));
    // Here the text stays unescaped and is wrapped: the first line is 73 columns wide, and "
    // several" would make it 81. Continuation lines are indented by four spaces to align with the
    // text after the bullet.
    EXPECT_EQ("game (1.10.0) unstable; urgency=medium\n"
              "\n"
              "  * Drops & rings <look> \"better\"; the long items of a release go on over\n"
              "    several lines, which are joined into one, and wrapped again for the\n"
              "    changelog.\n"
              "  * Second.\n"
              "\n"
              " -- A Maintainer <a@example.invalid>  Sat, 02 Jan 2027 12:00:00 +0000\n"
              "\n"
              "game (1.9.0) unstable; urgency=medium\n"
              "\n"
              "  * First release.\n"
              "\n"
              " -- A Maintainer <a@example.invalid>  Tue, 15 Dec 2026 12:00:00 +0000\n",
              news::DebianChangelog(releases, "game", "A Maintainer <a@example.invalid>"));
}

} // namespace
