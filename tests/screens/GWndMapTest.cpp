/*
 * Opens the level map for a given level and checks its markers, their twinkling over time, the
 * title text and the ways it closes. ShowLevels builds the markers and the OK button anew and
 * makes the map the current scene. Ticks then advance the twinkling, and a key or a click closes
 * the map, which the root scene records. A marker's userValue carries its state: -1 for the
 * current level, 0 for idle, and above 0 the milliseconds of a running twinkle.
 */
#include "ScreenFixture.h"

#include "scene/LClipButton.h"
#include "screens/GWndMap.h"
#include "screens/ScreenKeys.h"

#include <algorithm>
#include <cmath>

namespace {

class MapTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        // The base class provides the screen the map is built on, so it goes first here and last
        // in TearDown.
        ScreenTest::SetUp();
        map = std::make_unique<GWndMap>(screen, 0, 0, 320, 240);
    }
    void TearDown() override
    {
        map.reset();
        ScreenTest::TearDown();
    }

    std::unique_ptr<GWndMap> map;
};

// Only the top left pixel is read, taken as 32 bits wide. One channel can tell rows apart up to
// 255.
int RowOfClip(const LClip *clip)
{
    // The fixture pictures carry their row in the blue channel.
    SDL_Surface *s = clip->Surface();
    SDL_LockSurface(s);
    Uint32 pixel = static_cast<const Uint32 *>(s->pixels)[0];
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return b;
}

} // namespace

TEST_F(MapTest, MarkerRowsFollowTheLevelReached)
{
    constexpr ClipRow Played = ClipRow::MapSunPlayed;
    constexpr ClipRow Current = ClipRow::MapSunCurrent;
    constexpr ClipRow Rain = ClipRow::MapRainFirst;
    constexpr ClipRow Storm = ClipRow::MapStorm;
    struct Case {
        int level;
        int marker;
        ClipRow row;
    };
    // A marker below the level is played and one equal to it is current. Those above go by their
    // number alone: up to 16 the first rain row, 17 to 33 the second, 34 to 49 the third, and 50
    // the storm. Level -1 has no current marker, so even marker 0 shows rain.
    const Case cases[] = {
        {0, 0, Current},   {0, 1, Rain},       {0, 16, Rain},   {0, 17, Rain + 1}, {0, 33, Rain + 1}, {0, 34, Rain + 2},
        {0, 49, Rain + 2}, {0, 50, Storm},     {50, 0, Played}, {50, 49, Played},  {50, 50, Current}, {20, 19, Played},
        {20, 20, Current}, {20, 21, Rain + 1}, {-1, 0, Rain},   {60, 50, Played},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.row, GWndMap::MarkerRow(c.marker, c.level)) << "level " << c.level << " marker " << c.marker;
}

TEST_F(MapTest, ShowsFiftyOneCentredMarkersAndAnimatesOnlyTheCurrentAndTheFirst)
{
    map->ShowLevels(3);
    ASSERT_EQ(CurrentScene, map.get());
    ASSERT_EQ(map->markers.size(), 51u);
    ASSERT_NE(map->okButton, nullptr);
    // The 51 markers and the OK button.
    EXPECT_EQ(map->clips.size(), 52u);

    const LClip *current = map->markers[3];
    EXPECT_EQ(current->userValue, -1);
    EXPECT_EQ(current->delay, 400);
    EXPECT_EQ(current->playState, 0);
    EXPECT_EQ(RowOfClip(current), Index(ClipRow::MapSunCurrent));
    // The position is the centre of the picture.
    EXPECT_EQ(current->x, 91);
    EXPECT_EQ(current->y, 176);
    // With an anchor of 11,11 the picture's top left corner lies at 80,165.
    EXPECT_EQ(current->anchorX, 11);
    EXPECT_EQ(current->anchorY, 11);

    EXPECT_EQ(map->markers[0]->playState, 0) << "the first marker plays until it twinkles";
    EXPECT_EQ(RowOfClip(map->markers[0]), Index(ClipRow::MapSunPlayed));
    for (int i = 1; i < 51; ++i) {
        if (i == 3)
            continue;
        const LClip *marker = map->markers[static_cast<size_t>(i)];
        EXPECT_EQ(marker->playState, 2) << i;
        EXPECT_EQ(marker->userValue, 0) << i;
        // The delays of the idle markers are not fixed like the current one's 400, so only their
        // range is checked.
        EXPECT_GE(marker->delay, 250) << i;
        EXPECT_LE(marker->delay, 500) << i;
    }
    EXPECT_EQ(map->markers[50]->x, 84);
    EXPECT_EQ(map->markers[50]->y, 26);
    EXPECT_EQ(map->okButton->x, 206);
    EXPECT_EQ(map->okButton->y, 202);
}

TEST_F(MapTest, ShowingAgainRebuildsTheMarkersForTheNewLevel)
{
    map->ShowLevels(0);
    Key(keys::Enter);
    map->ShowLevels(1);
    ASSERT_EQ(map->markers.size(), 51u);
    // Leftovers from the first showing would make it 104.
    EXPECT_EQ(map->clips.size(), 52u) << "the old markers and button are gone";
    EXPECT_EQ(RowOfClip(map->markers[0]), Index(ClipRow::MapSunPlayed));
    EXPECT_EQ(map->markers[1]->userValue, -1);
}

TEST_F(MapTest, AtMostAboutThreeMarkersTwinkleEachForTwoSeconds)
{
    map->ShowLevels(10);
    int mostAtOnce = 0;
    int started = 0;
    std::vector<int> previous(51, 0);
    // This is 30 seconds of play. At two seconds each, three at a time leave room for about 45
    // twinkles.
    for (int tick = 0; tick < 1500; ++tick) {
        map->Tick(20, 20);
        int twinkling = 0;
        for (int i = 0; i < 51; ++i) {
            const LClip *marker = map->markers[static_cast<size_t>(i)];
            if (i == 10) {
                ASSERT_EQ(marker->userValue, -1) << "the current level's marker never twinkles";
                continue;
            }
            ASSERT_LT(marker->userValue, 2000);
            // The playState of idle markers is not checked, since the first marker plays while
            // idle until it twinkles.
            if (marker->userValue > 0) {
                ++twinkling;
                EXPECT_EQ(marker->playState, 0);
            }
            if (marker->userValue == 1)
                ++started;
            if (previous[static_cast<size_t>(i)] > 0 && marker->userValue == 0) {
                // A count that starts at 1 and gains 20 a tick stands at 1981 last, because 2001
                // would pass the limit.
                EXPECT_GE(previous[static_cast<size_t>(i)], 2000 - 20) << "a twinkle lasts two seconds";
                EXPECT_EQ(marker->playState, 2);
            }
            previous[static_cast<size_t>(i)] = marker->userValue;
        }
        mostAtOnce = std::max(mostAtOnce, twinkling);
    }
    EXPECT_EQ(mostAtOnce, 3);
    EXPECT_GT(started, 20);
}

TEST_F(MapTest, AFinishedTwinkleStopsOnTheFirstFrame)
{
    map->ShowLevels(0);
    LClip *marker = map->markers[5];
    // 1990 + 20 passes 2000, so the next tick must end the twinkle. SetStep(1) first takes the
    // marker off its first frame, so that the return to it can be seen.
    marker->userValue = 1990;
    marker->playState = 0;
    marker->SetStep(1);
    map->Tick(20, 20);
    EXPECT_EQ(marker->playState, 2);
    EXPECT_EQ(marker->position, 0);
    EXPECT_EQ(marker->source.x, 0);
    EXPECT_EQ(marker->userValue, 0) << "idle again";
}

TEST_F(MapTest, OkEnterAndEscapeCloseTheMap)
{
    struct Case {
        const char *how;
        int key; // 0: the OK button
        int result;
    };
    const Case cases[] = {
        {"OK button", 0, DialogAccepted},
        {"Enter", keys::Enter, DialogAccepted},
        {"keypad Enter", keys::PadEnter, DialogAccepted},
        {"Escape", keys::Escape, DialogCancelled},
    };
    for (const Case &c : cases) {
        // The root's list grows with each close, so it is emptied for each case.
        root->closed.clear();
        map->ShowLevels(2);
        if (c.key)
            Key(c.key);
        else
            Click(map->okButton);
        EXPECT_EQ(CurrentScene, root.get()) << c.how;
        ASSERT_EQ(root->closed.size(), 1u) << c.how;
        EXPECT_EQ(root->closed[0].child, map.get());
        EXPECT_EQ(root->closed[0].result, c.result) << c.how;
    }
}

TEST_F(MapTest, OtherKeysAndClicksBesideTheButtonKeepTheMapOpen)
{
    map->ShowLevels(2);
    Key(keys::Space);
    ClickAt(100, 100);
    EXPECT_EQ(CurrentScene, map.get());
    EXPECT_TRUE(root->closed.empty());
}

TEST_F(MapTest, TheTitlePlaqueNamesTheLevelToPlay)
{
    // The fixture font's glyphs are white: the text is what is white on the
    // background, centred on the plaque at x 258.
    auto whiteSpan = [this](int &left, int &right) {
        // The start values are crossed: without a white pixel, right stays below left and the
        // assertion after the call fails.
        left = 320;
        right = -1;
        SDL_Surface *s = map->surface;
        SDL_LockSurface(s);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint8 r, g, b;
                // The pitch is in bytes, so a quarter of it is the row length in 32-bit pixels.
                SDL_GetRGB(static_cast<const Uint32 *>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b);
                if (r == 255 && g == 255 && b == 255) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        SDL_UnlockSurface(s);
    };
    // Levels count from 0, so level 2 is titled "Level 3".
    map->ShowLevels(2);
    int left = 0;
    int right = 0;
    whiteSpan(left, right);
    const int width = windowFont.TextWidth("Level 3", -1, -1);
    ASSERT_GT(right, left) << "no text on the plaque";
    // "Level 3" in the window font, glyphs one column closer; the measure
    // also takes that column off after the last glyph.
    EXPECT_EQ(right - left + 1, width + 1);
    // The integer halving can drop half a pixel, hence the tolerance of 1.
    EXPECT_NEAR((left + right) / 2, 258, 1);
}
