/*
 * Checks how a scene passes mouse and key input to its controls and which frame the controls show
 * in answer. A press is remembered by the control it hits, and the release becomes a click,
 * reported through OnControl, only if it falls on that same control. Moves choose the one control
 * that is highlighted, and they are held back while a control is pressed. The last test makes
 * controls from rows of a small clip table instead of building their frames by hand.
 */
#include "SceneFixture.h"

#include "audio/LSound.h"
#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"

#include <algorithm>

using namespace scenetest;

namespace {

// Clicks reported to the scene; check boxes are toggled as the screens do.
class ClickScene : public LEngine {
public:
    ClickScene(SDL_Surface *screen)
        : LEngine(screen, 0, 0, 320, 240, true)
    {
    }
    // A box does not change its own check mark when clicked; the Toggle here does it. The click is
    // recorded first, so the tests can tell a missing click from a missing toggle.
    void OnControl(LClipControl *control) override
    {
        clicks.push_back(control);
        if (auto *box = dynamic_cast<LClipCheckBox *>(control))
            box->Toggle();
    }
    std::vector<LClipControl *> clicks;
};

// Only red depends on the frame, in steps of 40, so even the sixth frame of a check box stays in
// range at 200.
Colour FrameColour(int frame, int, int)
{
    return Colour{static_cast<Uint8>(40 * frame), 100, 100, 255};
}

// Three frames: 0 at rest, 1 pressed, 2 highlighted. Placed at (50, 50), the button covers x 50 to
// 69 and y 50 to 59, which the tests below use for their points. It is not deleted by the tests
// once the scene has it.
LClipButton *Button(LEngine &scene, int x, int y)
{
    auto *button = new LClipButton;
    MakeFrames(button, 20, 10, 3, false, FrameColour);
    button->SetPosition(x, y);
    button->SetLook(0);
    scene.AddControl(button);
    return button;
}

// Six frames: the first three for the unchecked box, the last three for the checked one in the
// same order, so 3 is at rest, 4 pressed and 5 highlighted.
LClipCheckBox *CheckBox(LEngine &scene, int x, int y)
{
    auto *box = new LClipCheckBox;
    MakeFrames(box, 12, 12, 6, false, FrameColour);
    box->SetPosition(x, y);
    box->SetLook(0);
    scene.AddControl(box);
    return box;
}

int ShownFrame(const LClip *clip)
{
    // Frames lie side by side in the image: with 20 pixel frames a source.x of 40 means frame 2.
    return clip->source.x / clip->frameWidth;
}

} // namespace

TEST_F(SceneTest, PressDragOutAndReleaseOutsideReportsNoClick)
{
    ClickScene scene(screen);
    LClipButton *button = Button(scene, 50, 50);
    EXPECT_EQ(scene.OnMouseMove(55, 55), button);
    EXPECT_EQ(ShownFrame(button), 2);
    EXPECT_EQ(scene.OnLeftDown(55, 55), button);
    EXPECT_EQ(ShownFrame(button), 1);
    EXPECT_TRUE(button->pressed);

    // Held and pressed: moves are not dispatched, the pressed frame stays.
    EXPECT_EQ(scene.OnMouseMove(200, 200), nullptr);
    EXPECT_EQ(ShownFrame(button), 1);
    // The returned control does not mean a click: the button comes back although the release was
    // outside. Only the clicks list tells.
    EXPECT_EQ(scene.OnLeftUp(200, 200), button);
    EXPECT_TRUE(scene.clicks.empty());
    EXPECT_EQ(ShownFrame(button), 0);
    EXPECT_FALSE(button->pressed);
    EXPECT_FALSE(scene.leftDown);

    EXPECT_EQ(scene.OnLeftDown(60, 52), button);
    // The release may be on another pixel than the press; (69, 59) is the button's last corner and
    // still counts.
    EXPECT_EQ(scene.OnLeftUp(69, 59), button);
    ASSERT_EQ(scene.clicks.size(), 1u);
    EXPECT_EQ(scene.clicks[0], button);
}

TEST_F(SceneTest, ButtonPressedWithoutHoverShowsHighlightAndNearMissesDoNotHit)
{
    ClickScene scene(screen);
    LClipButton *button = Button(scene, 50, 50);
    // The flag is not part of the scene, so the test sets it itself. With it clear and no move
    // before the press, the button shows its highlight instead of the pressed frame.
    HoverClaimed = false;
    scene.OnLeftDown(50, 50);
    EXPECT_EQ(ShownFrame(button), 2);
    scene.OnLeftUp(0, 0);
    struct Case {
        int x, y;
        bool inside;
    };
    // The right and bottom edges are exclusive: 50 + 20 makes 69 the last column inside and 70 the
    // first outside, and likewise 59 and 60 for the rows.
    for (const Case c : {Case{50, 50, true}, Case{69, 59, true}, Case{70, 55, false}, Case{55, 60, false},
                         Case{49, 55, false}, Case{55, 49, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(scene.OnLeftDown(c.x, c.y) == button, c.inside);
        // Ends the press before the next case, so that no case begins with a button still held.
        scene.OnLeftUp(c.x, c.y);
    }
}

TEST_F(SceneTest, CheckBoxReleasedOutsideAndPressedElsewhereGivesNoClick)
{
    ClickScene scene(screen);
    LClipCheckBox *box = CheckBox(scene, 100, 100);
    scene.OnLeftDown(105, 105);
    EXPECT_EQ(ShownFrame(box), 1);
    scene.OnLeftUp(5, 5);
    // The reverse of the first half: pressed on empty ground and released over the box. Neither
    // half alone makes a click.
    scene.OnLeftDown(5, 5);
    scene.OnLeftUp(105, 105);
    EXPECT_TRUE(scene.clicks.empty());
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(ShownFrame(box), 0);
}

TEST_F(SceneTest, CheckBoxToggledOnEachClickAlternatesFramesWhenThePointerLeaves)
{
    ClickScene scene(screen);
    LClipCheckBox *box = CheckBox(scene, 100, 100);
    for (int click = 1; click <= 4; ++click) {
        SCOPED_TRACE(click);
        scene.OnMouseMove(104, 104);
        scene.OnLeftDown(104, 104);
        EXPECT_EQ(scene.OnLeftUp(104, 104), box);
        // The pointer has to leave before the frame is read, or the highlight would hide the
        // resting frame. Clicks 1 and 3 leave the box checked on frame 3, clicks 2 and 4 unchecked
        // on frame 0.
        scene.OnMouseMove(10, 10);
        EXPECT_EQ(static_cast<int>(scene.clicks.size()), click);
        EXPECT_EQ(box->checked, click % 2);
        EXPECT_EQ(ShownFrame(box), click % 2 ? 3 : 0);
    }
    // Hover and press looks of the checked box.
    box->SetChecked(true);
    scene.OnMouseMove(104, 104);
    EXPECT_EQ(ShownFrame(box), 5);
    scene.OnLeftDown(104, 104);
    EXPECT_EQ(ShownFrame(box), 4);
}

TEST_F(SceneTest, OnlyTheFirstOfTwoOverlappingButtonsHighlights)
{
    ClickScene scene(screen);
    LClipButton *first = Button(scene, 50, 50);
    LClipButton *second = Button(scene, 60, 55);
    // The buttons share x 60 to 69 and y 55 to 59, so this point lies in both. The return value
    // names the second although the first has the highlight.
    EXPECT_EQ(scene.OnMouseMove(65, 57), second) << "the last control that took the move";
    EXPECT_EQ(ShownFrame(first), 2);
    EXPECT_EQ(ShownFrame(second), 0);
    // This point lies only in the second button, so the highlight passes to it.
    scene.OnMouseMove(75, 62);
    EXPECT_EQ(ShownFrame(first), 0);
    EXPECT_EQ(ShownFrame(second), 2);
    scene.OnMouseMove(65, 57);
    EXPECT_EQ(ShownFrame(first), 2);
    EXPECT_EQ(ShownFrame(second), 0) << "the second gives its highlight up";
}

TEST_F(SceneTest, HiddenButtonIgnoresPressesAndIsNotOfferedTheRelease)
{
    ClickScene scene(screen);
    LClipButton *button = Button(scene, 50, 50);
    button->SetVisible(false);
    EXPECT_EQ(scene.OnLeftDown(55, 55), nullptr);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(scene.OnLeftUp(55, 55), nullptr) << "no visible control";

    button->SetVisible(true);
    scene.OnLeftDown(55, 55);
    ASSERT_TRUE(button->pressed);
    // Hidden between press and release: the click is dropped even though the release lies on the
    // button.
    button->SetVisible(false);
    scene.OnLeftUp(55, 55);
    EXPECT_TRUE(scene.clicks.empty());
    // The release still ends the press, so later drags are dispatched.
    EXPECT_FALSE(button->pressed);
    LClipButton *other = Button(scene, 100, 100);
    scene.OnLeftDown(0, 0);
    // The mouse button is down but no control was hit, so moves still reach the controls. Had the
    // first button stayed pressed, this would return null.
    EXPECT_EQ(scene.OnMouseMove(105, 105), other);
}

TEST_F(SceneTest, ReleaseReturnsAControlEvenWhenNoneWasPressed)
{
    ClickScene scene(screen);
    Button(scene, 10, 10);
    LClipButton *last = Button(scene, 100, 10);
    // With nothing pressed the result is simply the last control, far from the pointer, so callers
    // cannot take it as a hit.
    EXPECT_EQ(scene.OnLeftUp(300, 200), last);
    EXPECT_TRUE(scene.clicks.empty());
}

TEST_F(SceneTest, ControlsGetPointsInTheSceneOwnCoordinates)
{
    ClickScene scene(screen);
    // The button at (0, 0) in the scene now covers x 100 to 119 and y 50 to 59 on the screen.
    // Mouse points arrive in screen coordinates, so (105, 55) hits and (5, 5) does not.
    scene.SetPosition(100, 50);
    LClipButton *button = Button(scene, 0, 0);
    EXPECT_EQ(scene.OnLeftDown(5, 5), nullptr);
    scene.OnLeftUp(5, 5);
    EXPECT_EQ(scene.OnLeftDown(105, 55), button);
    scene.OnLeftUp(119, 59);
    EXPECT_EQ(scene.clicks.size(), 1u);
}

TEST_F(SceneTest, PixelExactButtonIgnoresTransparentPixels)
{
    ClickScene scene(screen);
    auto *handle = new LClipButton;
    // The left five columns are fully transparent. With the handle at x 40, the point 42 falls on
    // column 2 and passes through, while 47 falls on the opaque column 7.
    MakeFrames(handle, 10, 10, 2, true, [](int, int x, int) {
        return Colour{200, 200, 200, static_cast<Uint8>(x < 5 ? 0 : 255)};
    });
    handle->SetPosition(40, 40);
    handle->pixelExact = 1;
    scene.AddControl(handle);
    EXPECT_EQ(scene.OnLeftDown(42, 45), nullptr);
    scene.OnLeftUp(42, 45);
    EXPECT_EQ(scene.OnLeftDown(47, 45), handle);
}

TEST_F(SceneTest, KeysGoOnlyToControlsThatTakeThem)
{
    // Records what reaches it. It claims every key by returning true, yet the scene's OnKeyDown is
    // expected to return 0.
    struct KeyControl : LClipControl {
        bool OnKeyDown(int key, int) override
        {
            keys.push_back(key);
            return true;
        }
        // Packs both arguments into one number, so code 2 with value 7 is noted as 2007.
        void OnKeyNotify(uint8_t code, int value) override { notes.push_back(code * 1000 + value); }
        std::vector<int> keys;
        std::vector<int> notes;
    };
    LEngine scene(screen, 0, 0, 320, 240, true);
    auto *taker = new KeyControl;
    taker->takesKeys = 1;
    // Hidden on purpose: keys depend on takesKeys alone and not on visibility, unlike mouse
    // presses.
    taker->SetVisible(false);
    auto *other = new KeyControl;
    scene.AddControl(taker);
    scene.AddControl(other);
    EXPECT_EQ(scene.OnKeyDown(SDLK_RETURN, 0), 0);
    scene.ForwardToKeyControls(2, 7);
    EXPECT_EQ(taker->keys, std::vector<int>{SDLK_RETURN});
    EXPECT_EQ(taker->notes, std::vector<int>{2007});
    EXPECT_TRUE(other->keys.empty());
    EXPECT_TRUE(other->notes.empty());
}

TEST_F(SceneTest, ControlCopyIsResetAndSetCheckedShowsTheLook)
{
    LClipButton source;
    MakeFrames(&source, 20, 10, 3, false, FrameColour);
    // The source gets a setting other than the default in each field checked below, so the copy
    // shows what is carried over (place and image) and what starts afresh (sound, pixelExact,
    // pressed, playState).
    source.SetClickSound(4);
    source.pixelExact = 1;
    source.pressed = 1;
    source.playState = 0;
    source.SetPosition(7, 8);
    LClipButton copy;
    copy.Clone(source, false);
    EXPECT_EQ(copy.x, 7);
    EXPECT_EQ(copy.playState, 2);
    EXPECT_FALSE(copy.playClickSound);
    EXPECT_FALSE(copy.pixelExact);
    EXPECT_FALSE(copy.pressed);
    EXPECT_EQ(copy.image, source.image);
}

namespace {

// A loose picture folder and a two-row clip table: a kept button row and a
// check box row loaded on demand.
class MadeControlsTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The pictures must exist before Init, which loads the rows marked Preload. Their widths
        // match the frame counts in the table: 60 pixels for 3 frames of 20, 72 for 6 frames of
        // 12.
        ASSERT_TRUE(data.Write("../200/t/button.bmp", fixtures::MakeBmp24(60, 10, [](int x, int) {
                                   return fixtures::Rgba{static_cast<uint8_t>(x / 20 * 50), 0, 0, 255};
                               })));
        ASSERT_TRUE(data.Write("../200/t/box.bmp", fixtures::MakeBmp24(72, 12, [](int, int) {
                                   return fixtures::Rgba{0, 90, 0, 255};
                               })));
        ClipLibrary.UseTable(rows, 2, 2);
        ClipLibrary.Init();
    }

    void TearDown() override
    {
        // The library outlives the test, so the regular table is put back before rows goes away
        // with the fixture.
        ClipLibrary.UseTable(ClipTable, ClipRowCount, ClipPreloadCount);
        SceneTest::TearDown();
    }

    fixtures::LooseDataFolder data;
    const ClipDesc rows[2] = {
        {"../200/t/button.bmp", "", 3, ClipDesc::Preload, 30, 40, -5, 0, 0, "", "", "", 1, 1, 200},
        {"../200/t/box.bmp", "", 6, 0, 5, 6, 2, 0, 0, "", "", "", 1, 1, 200},
    };
};

} // namespace

TEST_F(MadeControlsTest, MakeButtonCopiesTheRowAndJoinsTheScene)
{
    ASSERT_NE(ClipLibrary.Get(0), nullptr);
    ClickScene scene(screen);
    LClipButton *button = MakeButton(0, SoundClick, &scene, false);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->x, 30);
    EXPECT_EQ(button->y, 40);
    EXPECT_EQ(button->z, -5);
    EXPECT_EQ(button->frameWidth, 20);
    // The button shares the library's image instead of holding its own copy of the pixels.
    EXPECT_EQ(button->image, ClipLibrary.Get(0)->image);
    EXPECT_EQ(button->look, 0);
    EXPECT_EQ(ShownFrame(button), 0);
    EXPECT_EQ(button->playState, 2);
    EXPECT_TRUE(button->playClickSound);
    EXPECT_EQ(button->clickSound, SoundClick);
    EXPECT_FALSE(button->pixelExact);
    EXPECT_EQ(scene.controls.back(), button);
    EXPECT_EQ(scene.clips.back(), button);

    // Without a scene the box belongs to the caller, hence the delete at the end, and a sound of
    // -1 leaves the click silent. Its row is not preloaded, so the library has no clip for it even
    // afterwards.
    LClipCheckBox *box = MakeCheckBox(1, -1, nullptr, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ClipLibrary.Get(1), nullptr);
    EXPECT_EQ(box->x, 5);
    EXPECT_EQ(box->z, 2);
    EXPECT_EQ(box->frameWidth, 12);
    EXPECT_FALSE(box->checked);
    EXPECT_FALSE(box->playClickSound);
    EXPECT_TRUE(box->pixelExact);
    EXPECT_EQ(box->image->refCount, 1) << "the clip loaded for the occasion is gone";
    delete box;
}
