#include "ScreenFixture.h"

#include "screens/GWndIntro.h"

namespace {

// The intro as the program starts it: the library has examined only its
// first rows, and the intro is the root scene.
class IntroTest : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        root->Close(0, 0);
        ASSERT_EQ(CurrentScene, nullptr);
        ClipLibrary.Init();
        ASSERT_FALSE(ClipLibrary.IsDone());
        intro = std::make_unique<GWndIntro>(screen, 0, 0, 320, 240);
        intro->Show();
    }
    void TearDown() override
    {
        intro.reset();
        ScreenTest::TearDown();
    }

    // Ticks of 20 ms until the intro closes; the count, or -1.
    int TicksUntilClosed(int limit)
    {
        for (int tick = 1; tick <= limit; ++tick) {
            intro->Tick(20, 20);
            if (CurrentScene != intro.get())
                return tick;
        }
        return -1;
    }

    std::unique_ptr<GWndIntro> intro;
};

} // namespace

TEST_F(IntroTest, ShowsTheTitlePicturesAndTheDropAtTheirPlaces)
{
    ASSERT_EQ(intro->clips.size(), 4u);
    ASSERT_NE(intro->drop, nullptr);
    EXPECT_EQ(intro->drop->x, 79);
    EXPECT_EQ(intro->drop->y, 81);
    EXPECT_EQ(intro->drop->delay, 200);
    EXPECT_EQ(intro->drop->playState, 0);
    int logos = 0;
    for (const LClip *clip : intro->clips) {
        if (clip->x == 3 && clip->y == 7) {
            ++logos;
            EXPECT_EQ(clip->playState, 2) << "the logo shows its first frame only";
        }
    }
    EXPECT_EQ(logos, 1);
}

TEST_F(IntroTest, LoadsOneRowPerTickAndClosesOnlyWhenAllAreLoaded)
{
    // 233 rows, 15 examined at start: 218 ticks are needed, more than the
    // 3 s (151 ticks) the intro shows at least.
    const int closedAt = TicksUntilClosed(1000);
    EXPECT_EQ(closedAt, ClipRowCount - ClipPreloadCount);
    EXPECT_TRUE(ClipLibrary.IsDone());
    EXPECT_EQ(intro->lastPercent, 100);
}

TEST_F(IntroTest, ClosesOnTheFirstTickAfterThreeSecondsWhenLoadingIsDone)
{
    while (!ClipLibrary.IsDone())
        ClipLibrary.LoadNext();
    // At 3000 ms exactly it is still up; the tick that passes it closes.
    EXPECT_EQ(TicksUntilClosed(1000), 151);
}

TEST_F(IntroTest, TheDropFallsFasterTheMoreIsLoaded)
{
    struct Case {
        int percent;
        double speed;
    };
    const Case cases[] = {{50, 0.005}, {80, 0.02}, {20, 0.00125}, {90, 0.045}};
    for (const Case &c : cases)
        EXPECT_NEAR(GWndIntro::FallSpeed(c.percent), c.speed, 1e-12) << c.percent;
    EXPECT_GT(GWndIntro::FallSpeed(0), 0) << "never a pause";
    EXPECT_GE(GWndIntro::FallSpeed(100), 1e6);
}

TEST_F(IntroTest, TheDropLetsGoWobblesAndFallsToTheGround)
{
    // Let the drop hang until its sequence stops at its last hanging frame.
    int ticks = 0;
    while (intro->drop->playState != 2 && ticks < 200) {
        intro->Tick(20, 20);
        ++ticks;
    }
    ASSERT_EQ(intro->drop->playState, 2);
    EXPECT_EQ(intro->drop->position, 11);
    const int percent = intro->lastPercent;
    intro->Tick(20, 20);
    EXPECT_EQ(intro->drop->playState, 0);
    EXPECT_EQ(intro->drop->delay, 250);
    ASSERT_EQ(intro->drop->waypoints.size(), 1u);
    EXPECT_EQ(intro->drop->waypoints.front().y, 200);
    EXPECT_NEAR(intro->drop->waypoints.front().speed, GWndIntro::FallSpeed(percent), 1e-12);
    EXPECT_GT(intro->drop->y, 81) << "falling";
    EXPECT_EQ(static_cast<int>(intro->drop->x), 79) << "straight down";
}

TEST_F(IntroTest, WithLoadingCompleteTheDropLandsInOneTickAndSplashes)
{
    intro->lastPercent = 100;
    intro->drop->playState = 2;
    intro->Tick(20, 20);
    EXPECT_EQ(intro->drop->y, 200);
    EXPECT_TRUE(intro->drop->waypoints.empty());
    intro->Tick(20, 20);
    EXPECT_EQ(intro->drop->position, 18) << "the landing";
    EXPECT_EQ(intro->drop->playState, 0);
}
