/*
 * Checks how LClip steps through its frames, either in plain order or along a parsed text
 * sequence, by feeding it ticks of chosen lengths. The frames lie side by side in one strip, so
 * the left edge of the source rectangle tells which one is shown. The playing tests prepare a
 * strip, place the clip on a step and compare the frames shown after each tick with a list worked
 * out by hand. The last tests cover anchors, which are kept per frame and copied to the clip when
 * a step is shown.
 */
#include "clips/LClip.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int FrameW = 4;

// A clip of `frames` frames of 4 x 2 pixels, playing forward from step 0.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixtures::EnsureVideo32()); }

    void Make(int frames, int delayMs = 200)
    {
        // MakeCanvas takes the image size from the frame size, so the width of the whole strip is
        // set first and cut back to one frame afterwards. Three frames give an image 12 pixels
        // wide.
        clip.frameWidth = FrameW * frames;
        clip.frameHeight = 2;
        clip.MakeCanvas(false);
        clip.image->frameCount = frames;
        clip.frameWidth = FrameW;
        clip.source.w = FrameW;
        clip.anchors.assign(static_cast<size_t>(frames), AnchorPoint{});
        clip.playState = 0;
        clip.SetDelay(delayMs);
    }

    // Works for positions off the strip too: a source x of -4 gives -1, and 32 gives 8 even if the
    // strip has only 8 frames.
    int Frame() const { return clip.source.x / FrameW; }

    // The frame shown after each of n ticks of ms.
    std::vector<int> Play(int n, int ms)
    {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            clip.Tick(ms);
            shown.push_back(Frame());
        }
        return shown;
    }

    LClip clip;
};

} // namespace

TEST_F(SequenceTest, TextParsesIntoSteps)
{
    struct Case {
        const char *text;
        std::vector<std::pair<int, int>> steps; // kind, value (value of i unused)
    };
    // A bare number has kind 0, and the letters g, s, i, l and m have kinds 1 to 5 in that order.
    // A minus sign belongs to the number, and a trailing comma adds no step.
    const Case cases[] = {
        {"0,1,2,3,s3", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {2, 3}}},
        {"g13,i,l4,m5,-1", {{1, 13}, {3, 0}, {4, 4}, {5, 5}, {0, -1}}},
        {"12,", {{0, 12}}},
        {"7", {{0, 7}}},
    };
    for (const Case &c : cases) {
        clip.SetSequence(c.text);
        ASSERT_EQ(c.steps.size(), clip.sequence.size()) << c.text;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(c.steps[i].first, clip.sequence[i].kind) << c.text << " step " << i;
            if (c.steps[i].first != 3) {
                EXPECT_EQ(c.steps[i].second, clip.sequence[i].value) << c.text << " step " << i;
            }
        }
    }
}

TEST_F(SequenceTest, PlainClipLoopsThroughItsFramesBothWays)
{
    Make(3, 100);
    clip.SetStep(0);
    EXPECT_EQ((std::vector<int>{1, 2, 0, 1}), Play(4, 100));
    // Play state 1 runs backwards: from frame 1 to 0, round the end to 2, then 1.
    clip.playState = 1;
    EXPECT_EQ((std::vector<int>{0, 2, 1}), Play(3, 100));
}

TEST_F(SequenceTest, StopStepHoldsTheLastFrame)
{
    Make(4, 100);
    clip.SetSequence("0,1,2,3,s3");
    clip.SetStep(0);
    EXPECT_EQ(0, Frame());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Play(3, 100));
    EXPECT_EQ(0, clip.playState);
    // The fourth tick reaches step 4, s3, which shows frame 3 again and sets play state 2. From
    // then on the position stays at 4, whatever time passes.
    EXPECT_EQ((std::vector<int>{3}), Play(1, 100));
    EXPECT_EQ(2, clip.playState);
    EXPECT_EQ(4, clip.position);
    EXPECT_EQ((std::vector<int>{3, 3}), Play(2, 100));
}

TEST_F(SequenceTest, HideStepHidesAndPlayGoesOnWhileHidden)
{
    Make(8, 100);
    clip.SetSequence("7,6,5,4,3,2,1,0,i");
    clip.SetStep(0);
    EXPECT_EQ(7, Frame());
    EXPECT_EQ((std::vector<int>{6, 5, 4, 3, 2, 1, 0}), Play(7, 100));
    EXPECT_EQ(1, clip.visible);
    // Cleared so that the 1 read below can only come from the hide step.
    clip.changed = 0;
    Play(1, 100);
    EXPECT_EQ(0, clip.visible);
    EXPECT_EQ(1, clip.changed);
    // The i step names no frame, so its index is used: step 8 gives x = 32, just past the eight
    // frames.
    EXPECT_EQ(8 * FrameW, clip.source.x); // the step's own position
    Play(1, 100);
    EXPECT_EQ(0, clip.position);
    EXPECT_EQ(7, Frame());
    EXPECT_EQ(0, clip.visible);
}

TEST_F(SequenceTest, IntroDropStopsThenCirclesInItsInnerLoop)
{
    Make(24);
    clip.SetSequence("0,1,2,3,4,5,6,7,8,9,10,s10,11,12,11,15,g13,11,12,13,14,13,12,11,16,15,16,11,17,18,19,"
                     "20,21,22,23,i");
    clip.SetStep(0);
    // Ten ticks reach frame 10, the eleventh lands on s10 at position 11, and the last two find
    // the clip stopped.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10}), Play(13, 200));
    EXPECT_EQ(2, clip.playState);
    EXPECT_EQ(11, clip.position);

    clip.playState = 0;
    // Play resumes at position 12 and reaches g13 at position 16. That step shows frame 13, its
    // own number, while the position becomes 13, so the next tick goes to position 14 and shows
    // frame 11. The loop is therefore 13, 11, 15.
    EXPECT_EQ((std::vector<int>{11, 12, 11, 15, 13, 11, 15, 13, 11, 15}), Play(10, 200));
    EXPECT_EQ(15, clip.position);

    // The owner moves the play on past the inner loop.
    clip.SetStep(17);
    EXPECT_EQ((std::vector<int>{12, 13, 14}), Play(3, 200));
}

TEST_F(SequenceTest, OneStepSequenceNeverAdvances)
{
    Make(4);
    clip.SetSequence("2");
    clip.SetStep(0);
    EXPECT_EQ((std::vector<int>{2, 2, 2}), Play(3, 1000));
    EXPECT_EQ(0, clip.position);
    // Time isn't even collected: three ticks of 1000 ms leave nothing in elapsed.
    EXPECT_EQ(0, clip.elapsed);
}

TEST_F(SequenceTest, LongTickTakesOneStepAndDropsTheRest)
{
    Make(5, 200);
    clip.SetStep(0);
    // 450 ms would cover two delays of 200 ms, but one step is taken and the other 250 ms are
    // lost. Afterwards 150 ms is kept, and 50 more reach exactly 200, which is enough for a step.
    Play(1, 450);
    EXPECT_EQ(1, clip.position);
    EXPECT_EQ(0, clip.elapsed);
    Play(1, 150);
    EXPECT_EQ(1, clip.position);
    EXPECT_EQ(150, clip.elapsed);
    Play(1, 50);
    EXPECT_EQ(2, clip.position);
}

TEST_F(SequenceTest, EmptyTextStopsTheClip)
{
    Make(4);
    clip.SetSequence("1,2");
    clip.SetSequence("");
    EXPECT_TRUE(clip.sequence.empty());
    EXPECT_EQ(2, clip.playState);
    // A stopped clip can still be placed by hand; only ticks no longer move it.
    clip.SetStep(1);
    EXPECT_EQ((std::vector<int>{1}), Play(1, 500));
}

TEST_F(SequenceTest, NegativeFrameIsShownAsWritten)
{
    Make(3);
    clip.SetSequence("-1,0");
    clip.SetStep(0);
    EXPECT_EQ(-FrameW, clip.source.x);
    clip.SetStep(-1); // before the first step: the last
    EXPECT_EQ(1, clip.position);
    clip.SetStep(5); // beyond the last: the first
    EXPECT_EQ(0, clip.position);
}

TEST_F(SequenceTest, AnchorTextSetsOnlyTheFramesItLists)
{
    Make(5);
    // Gives all five frames a known anchor, so that frames the text doesn't list can be seen to
    // keep it.
    clip.SetAnchor(1, 1);
    clip.anchorTextA = "3,4";
    clip.LoadAnchors(false);
    EXPECT_EQ(3, clip.anchors[0].x);
    EXPECT_EQ(4, clip.anchors[0].y);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(1, clip.anchors[static_cast<size_t>(i)].x);
        EXPECT_EQ(1, clip.anchors[static_cast<size_t>(i)].y);
    }
    EXPECT_EQ(3, clip.anchorX); // position 0 shows frame 0
    EXPECT_EQ(4, clip.anchorY);
}

TEST_F(SequenceTest, PerFrameAnchorsFollowTheShownFrame)
{
    Make(3);
    // Four pairs for three frames: the last pair is dropped and the list stays at three.
    clip.anchorTextB = "0,0 2,-1 4,-2 9,9";
    clip.LoadAnchors(true);
    ASSERT_EQ(3u, clip.anchors.size());
    EXPECT_EQ(-2, clip.anchors[2].y);
    clip.SetStep(1);
    EXPECT_EQ(2, clip.anchorX);
    EXPECT_EQ(-1, clip.anchorY);

    // Text A is empty: nothing is read from it.
    clip.LoadAnchors(false);
    EXPECT_EQ(2, clip.anchors[1].x);

    // A sequence longer than the frame list leaves the anchor alone.
    clip.SetSequence("2,2,2,2");
    // Step 0 shows frame 2, whose anchor x is 4, yet the clip keeps the 2 it had from frame 1.
    clip.SetStep(0);
    EXPECT_EQ(2, clip.anchorX);
}

TEST_F(SequenceTest, CentreAnchorHalvesTheFrameSize)
{
    Make(2);
    clip.frameHeight = 5;
    clip.CenterAnchor(true);
    EXPECT_EQ(0, clip.anchorX);
    // With false both sizes are halved as integers, 4 / 2 = 2 and 5 / 2 = 2; with true the x
    // anchor stayed 0.
    clip.CenterAnchor(false);
    EXPECT_EQ(2, clip.anchorX);
    EXPECT_EQ(2, clip.anchorY);
    EXPECT_EQ(2, clip.anchors[1].y);

    // Without any frames SetAnchor has nothing to write to and leaves the clip's own anchor at 0.
    LClip empty;
    empty.SetAnchor(3, 3);
    EXPECT_EQ(0, empty.anchorX);
    EXPECT_TRUE(empty.anchors.empty());
}
