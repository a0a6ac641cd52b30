/*
 * Checks the sky behind the play field: the level picture, the veil, the cloud and the rainbow.
 * The SkyTest cases begin with level 2 prepared, so a veil of alpha 150 and Cloud1 are their
 * starting point. FollowPercent changes the veil and the cloud at once but gives the rainbow no
 * more than a target, towards which it creeps as Tick passes time. Results are read back as pixel
 * alphas, clip sizes and fields of the sky. The last two tests build a sky of their own, as they
 * look at it before PrepareLevel and after its destruction.
 */
#include "game/GameBackground.h"

#include "clips/LClip.h"
#include "pieces/RainbowBand.h"
#include "support/PlayFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using fixtures::PlayScene;

class SkyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(play.ready);
        sky = std::make_unique<GameBackground>(play.scene.get(), true);
        sky->PrepareLevel(2);
    }

    // Time reaches the sky in the steps that play.Run chooses, so the rainbow moves here as it
    // would frame by frame.
    void Run(int ms)
    {
        play.Run(ms, [this](int step) { sky->Tick(step); });
    }

    int VeilAlpha() const { return PlayScene::AlphaAt(sky->veil, 10, 10); }

    // Alpha of the rainbow picture in column x, in the middle of the band.
    int RainbowAlpha(int x) const
    {
        return PlayScene::AlphaAt(sky->rainbowClip, x, (band::Upper(x) + band::Lower(x)) / 2);
    }

    // Declared before sky and therefore destroyed after it: the sky takes its clips out of this
    // scene when it goes.
    PlayScene play;
    std::unique_ptr<GameBackground> sky;
};

TEST_F(SkyTest, LevelPictureGoesIntoTheSceneBackground)
{
    SDL_Surface *s = play.scene->surface;
    ASSERT_NE(nullptr, s);
    SDL_LockSurface(s);
    Uint8 r, g, b;
    // The pitch counts bytes and a pixel is a Uint32, so 5 * pitch / 4 + 5 is the pixel in column
    // 5 of row 5.
    SDL_GetRGB(static_cast<const Uint32 *>(s->pixels)[5 * s->pitch / 4 + 5], s->format, &r, &g, &b);
    SDL_UnlockSurface(s);
    EXPECT_EQ(Index(ClipRow::SkyFirst) + 2, b) << "b3 is the picture of level 2";
}

struct PercentCase {
    int percent;
    int veilAlpha;  // -1: veil hidden
    int cloudWidth; // 0: no cloud; fixture Cloud k is 96 - 6k wide
};

TEST_F(SkyTest, VeilAndCloudFollowPercent)
{
    // The veil is (100 - percent) * 150 / 100, rounded down: 89 percent gives 16.5, so 16. The
    // cloud number is 1 + percent * 9 / 100 in whole numbers: 88 gives 792 / 100 = 7 and so
    // Cloud8, 96 - 48 = 48 wide, while 89 gives Cloud9. The pairs 11, 12 and 88, 89 stand on
    // either side of a change.
    const PercentCase cases[] = {
        {0, 150, 90}, {11, 133, 90}, {12, 132, 84}, {50, 75, 66}, {88, 18, 48}, {89, 16, 42}, {99, 1, 42}, {100, -1, 0},
    };
    EXPECT_EQ(150, VeilAlpha());
    ASSERT_NE(nullptr, sky->cloudClip);
    EXPECT_EQ(90, sky->cloudClip->frameWidth) << "Cloud1 at level start";
    for (const PercentCase &c : cases) {
        sky->FollowPercent(c.percent);
        if (c.veilAlpha < 0) {
            EXPECT_FALSE(sky->veil->visible) << "percent " << c.percent;
        } else {
            EXPECT_TRUE(sky->veil->visible) << "percent " << c.percent;
            EXPECT_EQ(c.veilAlpha, VeilAlpha()) << "percent " << c.percent;
        }
        if (c.cloudWidth == 0) {
            EXPECT_EQ(nullptr, sky->cloudClip) << "percent " << c.percent;
        } else {
            ASSERT_NE(nullptr, sky->cloudClip) << "percent " << c.percent;
            EXPECT_EQ(c.cloudWidth, sky->cloudClip->frameWidth) << "percent " << c.percent;
            EXPECT_TRUE(play.Contains(sky->cloudClip));
        }
        EXPECT_EQ(c.percent, sky->rainbowTarget);
    }
    sky->FollowPercent(40);
    EXPECT_NE(nullptr, sky->cloudClip) << "the cloud comes back";
    EXPECT_FALSE(sky->veil->visible) << "the veil only comes back with the next level";
    sky->PrepareLevel(3);
    EXPECT_TRUE(sky->veil->visible);
    EXPECT_EQ(150, VeilAlpha());
}

TEST_F(SkyTest, HiddenSkyIgnoresPercent)
{
    sky->SetShown(false);
    // On a shown sky 60 percent would give a veil of 60 and a cloud 60 wide, so the starting
    // values below prove that the call did nothing.
    sky->FollowPercent(60);
    EXPECT_EQ(150, VeilAlpha());
    EXPECT_EQ(0, sky->rainbowTarget);
    EXPECT_EQ(90, sky->cloudClip->frameWidth);
}

TEST_F(SkyTest, ThickenVeilAddsFiveAndStopsAtOpaque)
{
    sky->ThickenVeil();
    EXPECT_EQ(155, VeilAlpha());
    // Thirty more steps of 5 would take 155 to 305, past what an alpha byte holds, so the sum must
    // be held at 255.
    for (int i = 0; i < 30; ++i)
        sky->ThickenVeil();
    EXPECT_EQ(255, VeilAlpha());
}

TEST_F(SkyTest, CloudIsHitStrictlyInsideItsFrame)
{
    double cx = -1, cy = -1;
    ASSERT_TRUE(sky->CloudPosition(cx, cy));
    EXPECT_DOUBLE_EQ(144, cx);
    EXPECT_DOUBLE_EQ(42, cy);
    // Cloud1 is 90 x 40, centred on (144, 42).
    EXPECT_TRUE(sky->IsCloudHit(100, 42));
    // The frame's sides are at 144 - 45 = 99 and 189, its top and bottom at 22 and 62. A point on
    // a side is a miss, hence 99 fails where 100 hits.
    EXPECT_FALSE(sky->IsCloudHit(99, 42));
    EXPECT_TRUE(sky->IsCloudHit(188.5, 61.5));
    EXPECT_FALSE(sky->IsCloudHit(189, 42));
    EXPECT_FALSE(sky->IsCloudHit(144, 22));
    sky->FollowPercent(100);
    EXPECT_FALSE(sky->IsCloudHit(144, 42));
    // Without a cloud the position is set to zero as well as refused, unlike RainbowEdgePoint,
    // which leaves the caller's values alone.
    EXPECT_FALSE(sky->CloudPosition(cx, cy));
    EXPECT_EQ(0, cx);
    EXPECT_EQ(0, cy);
}

TEST_F(SkyTest, RainbowStartsWithItsRightmostSixPercentAndASoftEdge)
{
    // Fixture rainbow: 300 wide, so the edge is column 282 and the soft
    // edge runs over columns 262 .. 281.
    EXPECT_EQ(255, RainbowAlpha(290));
    EXPECT_EQ(255, RainbowAlpha(282));
    // Column 272 is 10 of 20 columns into the soft edge: 255 * 10 / 20 = 127.5, rounded down.
    EXPECT_EQ(127, PlayScene::AlphaAt(sky->rainbowClip, 272, 110)); // halfway up the ramp
    EXPECT_EQ(0, RainbowAlpha(262));
    EXPECT_EQ(0, RainbowAlpha(200));
    EXPECT_EQ(0, RainbowAlpha(10));
}

TEST_F(SkyTest, RainbowMovesOnePercentPerHundredMilliseconds)
{
    sky->FollowPercent(50);
    // The shown percent starts at 0, although six percent of the picture is visible, so 4900 ms
    // bring it to 49.
    Run(4900);
    EXPECT_EQ(49, sky->rainbowShown);
    Run(100);
    EXPECT_EQ(50, sky->rainbowShown);
    Run(1000);
    EXPECT_EQ(50, sky->rainbowShown);
    // Edge at column 150.
    EXPECT_EQ(255, RainbowAlpha(160));
    EXPECT_EQ(255, RainbowAlpha(150));
    EXPECT_EQ(0, RainbowAlpha(125));

    // Shrinking hides the columns it gives up ...
    sky->FollowPercent(35);
    // Fifteen percent take 1500 ms. The edge is then at column 195 and its ramp begins at 175,
    // which leaves 160 clear and 200 opaque.
    Run(1500);
    EXPECT_EQ(35, sky->rainbowShown);
    EXPECT_EQ(0, RainbowAlpha(160));
    EXPECT_EQ(255, RainbowAlpha(200));
    // ... and growing back shows them again.
    sky->FollowPercent(50);
    Run(1500);
    EXPECT_EQ(255, RainbowAlpha(160));
    // With the edge back at 150 the ramp covers columns 130 to 149, so 140 is partly clear.
    EXPECT_GT(RainbowAlpha(140), 0);
    EXPECT_LT(RainbowAlpha(140), 255);
}

TEST_F(SkyTest, FullRainbowIsOpaqueToItsLeftEdge)
{
    sky->FollowPercent(100);
    Run(10000);
    EXPECT_EQ(100, sky->rainbowShown);
    // At 100 percent the edge is column 0 and there is no room for a ramp to its left.
    EXPECT_EQ(255, RainbowAlpha(0));
    EXPECT_EQ(255, RainbowAlpha(5));
    EXPECT_EQ(255, RainbowAlpha(299));
}

TEST_F(SkyTest, BandGeometry)
{
    // The rainbow clip stands at (-2, -1).
    EXPECT_EQ((band::Upper(150) + band::Lower(150)) / 2, sky->BandMiddle(148));
    // Scene x 148 is picture column 150, because the clip stands at -2. The height is in picture
    // rows, without the clip's -1.
    EXPECT_EQ(25, sky->BandMiddle(148));

    // The corners lie 20 columns to either side of the one asked for, in the order left top, left
    // bottom, right top, right bottom.
    const BandQuad q = band::Quad(100);
    EXPECT_EQ(80, q[0].x);
    EXPECT_EQ(0, q[0].y);
    EXPECT_EQ(80, q[1].x);
    EXPECT_EQ(35, q[1].y);
    EXPECT_EQ(120, q[2].x);
    EXPECT_EQ(0, q[2].y);
    EXPECT_EQ(120, q[3].x);
    EXPECT_EQ(37, q[3].y);

    int x = 0, y = 0;
    // The point is taken 10 columns left of the edge, in the middle of the ramp: 50 percent has
    // its edge at 150, so column 140, less the clip's 2.
    ASSERT_TRUE(sky->RainbowEdgePoint(50, x, y));
    EXPECT_EQ(138, x); // column 140
    EXPECT_EQ(22, y);  // -1 + (6 + 40) / 2
    ASSERT_TRUE(sky->RainbowEdgePoint(0, x, y));
    EXPECT_EQ(270, x); // limited to 6 percent: column 272
    EXPECT_EQ(102, y);
}

TEST(SkyWithoutLevel, EdgePointLeavesTheCallersValuesWithoutARainbow)
{
    PlayScene play;
    ASSERT_TRUE(play.ready);
    // PrepareLevel is not called, so there is neither a rainbow nor a cloud to ask about.
    GameBackground sky(play.scene.get(), true);
    int x = 7, y = 9;
    EXPECT_FALSE(sky.RainbowEdgePoint(50, x, y));
    EXPECT_EQ(7, x);
    EXPECT_EQ(9, y);
    EXPECT_FALSE(sky.IsCloudHit(144, 42));
}

TEST(SkyLifetime, DestructionTakesItsClipsOutOfTheScene)
{
    PlayScene play;
    ASSERT_TRUE(play.ready);
    const size_t before = play.scene->clips.size();
    {
        // The inner block ends the sky's life while the scene lives on, so that the clips can be
        // counted afterwards.
        GameBackground sky(play.scene.get(), true);
        sky.PrepareLevel(0);
        EXPECT_EQ(before + 3, play.scene->clips.size()); // veil, rainbow, cloud
    }
    EXPECT_EQ(before, play.scene->clips.size());
}

} // namespace
