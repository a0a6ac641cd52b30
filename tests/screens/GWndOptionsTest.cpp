/*
 * Drives the options dialog on its own over the root scene and checks the slider geometry, the
 * exchange of settings and the ways to close it. A test fills Globals, opens the dialog, acts on
 * its controls by pointer, key or direct placement, then stores and compares Globals. The second
 * fixture adds a loaded sound bank and a ready music player, so that the effect of a moving slider
 * can be watched before OK. Globals, Sound and Music are shared state, so each fixture puts the
 * players back in its TearDown.
 */
#include "ScreenFixture.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "screens/GVolume.h"
#include "screens/GWndOptions.h"
#include "screens/ScreenKeys.h"

#include "../audio/AudioFixtures.h"

namespace {

// The dialog at (40, 20) over the root scene, as the main window places it.
// Fixture geometry: the sound track is 90 wide at (34, 44), the music track
// the same at (34, 74), the handles 10 wide, so each handle travels
// 90 - 10 - 2 - 0 = 78 pixels from x 36.
class OptionsTest : public screentest::ScreenTest {
protected:
    static constexpr int DialogX = 40;
    static constexpr int DialogY = 20;
    static constexpr int Travel = 78;

    void SetUp() override
    {
        // The base set-up runs before the dialog is made, because the dialog takes the screen and
        // the address of windowFont.
        ScreenTest::SetUp();
        options = std::make_unique<GWndOptions>(screen, &windowFont, 0, 0, 160, 200, ClipRow::OptionsOk,
                                                ClipRow::OptionsCancel);
        options->SetPosition(DialogX, DialogY);
    }
    void TearDown() override
    {
        // The dialog goes before the base tears down, the reverse of SetUp, since it was given the
        // address of windowFont.
        options.reset();
        // Cancel and Escape switch the global players; leave them as found.
        Sound.enabled = true;
        Music.on = false;
        ScreenTest::TearDown();
    }

    // Settings are loaded before the dialog is shown. Loading can also write to Globals: a volume
    // whose switch is off is set to 0 there, which some tests below rely on.
    void Open()
    {
        options->LoadSettings(Globals);
        options->Show();
    }

    // Writes the dialog's choices to Globals without closing it. Here a click on OK alone leaves
    // Globals as they were loaded, so tests call this after the click.
    void Store() { options->StoreSettings(Globals); }

    GVolume &Slider() { return *options->soundSlider; }

    // Puts the handle on the pixel whose value is v (not every value has
    // a pixel of its own: the handle travels 78 pixels for 128 steps).
    static void PlaceAt(int v, GVolume &slider)
    {
        LClipButton &handle = *slider.handle;
        // With the anchor at 0 the handle's x is its left edge, so pixel p of the travel is x 36 +
        // p. The scan stops at the first match: for 100 that is p = 61, as 61 * 128 / 78 = 100 in
        // whole numbers, while p = 60 reads 98.
        handle.SetAnchor(0, 0);
        for (int p = 0; p <= Travel; ++p) {
            handle.SetPosition(36 + p, handle.y);
            if (slider.Value() == v)
                return;
        }
        FAIL() << "no pixel reads " << v;
    }
    void PlaceAt(int v) { PlaceAt(v, Slider()); }
    LClipButton &Handle() { return *options->soundSlider->handle; }

    // Screen position of a point of the dialog.
    static int Sx(double x) { return DialogX + static_cast<int>(x); }
    static int Sy(double y) { return DialogY + static_cast<int>(y); }

    // Grabs the handle dx pixels right of its left edge and drags it to the
    // dialog's x, then lets go.
    void DragHandle(int dx, int toX)
    {
        // The handle's x is the place of its anchor, so the left edge is x - anchorX. An earlier
        // drag may have left the anchor elsewhere, and without the subtraction dx would be counted
        // from the wrong point.
        const int grabX = Sx(Handle().x - Handle().anchorX) + dx;
        const int grabY = Sy(Handle().y - Handle().anchorY) + 8;
        options->OnMouseMove(grabX, grabY);
        options->OnLeftDown(grabX, grabY);
        options->OnMouseMove(Sx(toX), grabY);
        options->OnLeftUp(Sx(toX), grabY);
    }

    std::unique_ptr<GWndOptions> options;
};

} // namespace

TEST_F(OptionsTest, SliderPlacesTheHandleForAValueAndReadsItBack)
{
    struct Case {
        int set;
        int handleX;
        int value;
    };
    // Positions are cut to whole pixels: 3 lands at 36 + 234 / 128 = 37 and 100 at 36 + 7800 / 128
    // = 96. Values outside 0..128 are held at the nearer end, as -5 and 500 show.
    const Case cases[] = {
        {0, 36, 0},
        {64, 36 + Travel * 64 / 128, 64},
        {128, 36 + Travel, 128},
        {-5, 36, 0},
        {500, 36 + Travel, 128},
        {3, 36 + Travel * 3 / 128, 3},
        {100, 36 + Travel * 100 / 128, 100},
    };
    for (const Case &c : cases) {
        Slider().SetValue(c.set);
        EXPECT_EQ(Handle().x, c.handleX) << c.set;
        EXPECT_EQ(Handle().y, 44 - 5) << c.set;
        // The handle stands on whole pixels, so the value read back is the
        // one of its pixel: never above the value set, at most one pixel's
        // worth below it.
        EXPECT_LE(Slider().Value(), std::max(0, std::min(c.set, 128))) << c.set;
        // 128 / 78 is 1 in whole numbers, so the reading may lie up to 2 below the value. That
        // room is needed: 100 stands on pixel 60, which reads 60 * 128 / 78 = 98.
        EXPECT_GE(Slider().Value(), c.value - 128 / Travel - 1) << c.set;
    }
    Slider().SetValue(128);
    EXPECT_EQ(Slider().Value(), 128);
    Slider().SetValue(0);
    EXPECT_EQ(Slider().Value(), 0);
}

TEST_F(OptionsTest, DraggingTheHandleStopsAtBothEndsOfTheTrack)
{
    Open();
    // The target 400 is far beyond the track, so the stop must come from the slider: the left edge
    // ends at 124 - 10 = 114, which is 36 + 78.
    DragHandle(5, 400);
    // Its right edge stops right margin (0) pixels before the track's end.
    EXPECT_EQ(Handle().x - Handle().anchorX + Handle().frameWidth, 34 + 90);
    EXPECT_EQ(Slider().Value(), 128);

    DragHandle(7, -100);
    EXPECT_EQ(Handle().x - Handle().anchorX, 34 + 2);
    EXPECT_EQ(Slider().Value(), 0) << "the left end is 0 wherever the handle was grabbed";

    // The pointer ends at 36 + 3 + 39 = 78. Less the 3 pixels of the grab, the left edge is at 75,
    // which is 39 pixels of travel and reads 39 * 128 / 78 = 64.
    DragHandle(3, 36 + 3 + Travel / 2);
    EXPECT_EQ(Slider().Value(), 64);
}

TEST_F(OptionsTest, GrabbingTheHandleDoesNotMoveIt)
{
    Open();
    Slider().SetValue(64);
    const double left = Handle().x - Handle().anchorX;
    const int value = Slider().Value();
    const int gx = Sx(left) + 6;
    const int gy = Sy(Handle().y) + 4;
    // The press makes the grabbed point the anchor, so anchorX becomes 6 and x grows to match,
    // while x - anchorX stays. The value must therefore follow the left edge; read from x, it
    // would jump as soon as the handle is pressed.
    options->OnLeftDown(gx, gy);
    EXPECT_EQ(Handle().x - Handle().anchorX, left);
    EXPECT_EQ(Handle().anchorX, 6);
    EXPECT_EQ(Slider().Value(), value);
    EXPECT_EQ(Handle().pressed, 1);
    options->OnLeftUp(gx, gy);
    EXPECT_EQ(Slider().Value(), value);
}

TEST_F(OptionsTest, TappingTheTrackMovesTheHandleThere)
{
    Open();
    // At 100 the handle begins near x 96, so the tap at 50 meets the bare track and not the
    // handle.
    Slider().SetValue(100);
    // Left of the handle, on the track (y 44..51).
    options->OnLeftDown(Sx(50), Sy(46));
    EXPECT_EQ(Handle().x, 50) << "the handle's anchor is at the tap";
    // 14 pixels of travel give 14 * 128 / 78 = 22 in whole numbers.
    EXPECT_EQ(Slider().Value(), (50 - 36) * 128 / Travel);
    options->OnLeftUp(Sx(50), Sy(46));

    // Near the ends the handle stays on the track.
    options->OnLeftDown(Sx(35), Sy(46));
    // x 35 is on the track, which begins at 34, but before the handle's first place at 36, so the
    // tap counts as the left end.
    EXPECT_EQ(Slider().Value(), 0);
    options->OnLeftUp(Sx(35), Sy(46));

    // Beside the track nothing moves.
    const double before = Handle().x;
    options->OnLeftDown(Sx(100), Sy(100));
    EXPECT_EQ(Handle().x, before);
}

TEST_F(OptionsTest, StoresVolumesBelowFourAsSwitchedOff)
{
    struct Case {
        int value;
        int volume;
        bool on;
    };
    const Case cases[] = {{0, 0, false}, {3, 0, false}, {4, 4, true}, {128, 128, true}};
    for (const Case &c : cases) {
        // Both volumes start each round at 64 and switched on, so a round that stored "off" cannot
        // pass its result on to the next one.
        Globals.SoundVolume = 64;
        Globals.SoundOn = true;
        Globals.MusicVolume = 64;
        Globals.MusicOn = true;
        Open();
        // PlaceAt is used because SetValue is too coarse at the threshold: for 4 it picks pixel 78
        // * 4 / 128 = 2, whose own reading is 3, already on the "off" side.
        PlaceAt(c.value);
        ASSERT_EQ(Slider().Value(), c.value);
        PlaceAt(c.value, *options->musicSlider);
        Store();
        EXPECT_EQ(Globals.SoundVolume, c.volume) << c.value;
        EXPECT_EQ(Globals.SoundOn, c.on) << c.value;
        EXPECT_EQ(Globals.MusicVolume, c.volume) << c.value;
        EXPECT_EQ(Globals.MusicOn, c.on) << c.value;
        options->Close(DialogAccepted, 0);
    }
}

TEST_F(OptionsTest, TheMusicSliderSitsInTheGapUnderTheSoundSlider)
{
    ASSERT_NE(options->musicSlider, nullptr);
    const GVolume &music = *options->musicSlider;
    EXPECT_EQ(music.track->x, 34);
    EXPECT_EQ(music.track->y, 74);
    Globals.MusicVolume = 100;
    Globals.MusicOn = true;
    Open();
    EXPECT_EQ(music.Value(), 100);
    EXPECT_EQ(music.handle->y, 74 - 5);
    // MusicVolume is still 100 at this point, so the 0 shown after loading can come only from the
    // switch.
    Globals.MusicOn = false;
    Open();
    EXPECT_EQ(music.Value(), 0) << "music that is off shows at 0";
    EXPECT_EQ(Globals.MusicVolume, 0);
}

TEST_F(OptionsTest, OpenAndOkKeepsTheVolumesWhateverPixelsTheyFallOn)
{
    // The pixels alone would lose these values: 37 goes to pixel 22, which reads 36, and 121 to
    // pixel 73, which reads 119. An untouched slider has to give back the volume that was loaded,
    // or each visit to the dialog would lower it.
    for (int v : {100, 37, 121}) {
        Globals.SoundVolume = v;
        Globals.MusicVolume = v;
        Open();
        Store();
        EXPECT_EQ(Globals.SoundVolume, v);
        EXPECT_EQ(Globals.MusicVolume, v);
        options->Close(DialogAccepted, 0);
    }
}

TEST_F(OptionsTest, OpeningWithSoundOffShowsZeroAndOkKeepsItOff)
{
    Globals.SoundVolume = 90;
    Globals.SoundOn = false;
    Open();
    EXPECT_EQ(Globals.SoundVolume, 0) << "the setting itself is cleared";
    EXPECT_EQ(Slider().Value(), 0);
    Click(options->okButton);
    Store();
    EXPECT_FALSE(Globals.SoundOn);
    EXPECT_EQ(Globals.SoundVolume, 0);
}

TEST_F(OptionsTest, OkKeepsTheStoredScreenModeForTheDialogHasNoSayOverIt)
{
    // Both modes are tried, since with one alone a Store that wrote a fixed value could still
    // pass.
    for (bool fullScreen : {false, true}) {
        Globals.FullScreen = fullScreen;
        Open();
        Click(options->okButton);
        Store();
        EXPECT_EQ(Globals.FullScreen, fullScreen);
    }
}

TEST_F(OptionsTest, TipsBoxTogglesAndTheSpeedBoxesActAsOneChoice)
{
    Globals.ShowTips = true;
    Globals.Speed = 0;
    Open();
    EXPECT_EQ(options->tipsBox->checked, 1);
    EXPECT_EQ(options->speedNormalBox->checked, 1);
    EXPECT_EQ(options->speedFastBox->checked, 0);

    Click(options->tipsBox);
    EXPECT_EQ(options->tipsBox->checked, 0);
    Click(options->speedFastBox);
    // A plain check box would be cleared by this second click, leaving no speed chosen.
    Click(options->speedFastBox);
    EXPECT_EQ(options->speedFastBox->checked, 1) << "a second click keeps the choice";
    EXPECT_EQ(options->speedNormalBox->checked, 0);
    ASSERT_EQ(CurrentScene, options.get());
    Store();
    EXPECT_FALSE(Globals.ShowTips);
    EXPECT_EQ(Globals.Speed, 1);

    Click(options->speedNormalBox);
    EXPECT_EQ(options->speedFastBox->checked, 0);
    EXPECT_EQ(options->speedNormalBox->checked, 1);
    Store();
    EXPECT_EQ(Globals.Speed, 0);

    // Any speed other than 0 shows as fast.
    Globals.Speed = 2;
    Open();
    EXPECT_EQ(options->speedFastBox->checked, 1);
}

TEST_F(OptionsTest, ButtonsAndKeysCloseWithTheirResults)
{
    struct Case {
        const char *how;
        int key; // 0: click the button named by ok
        bool ok;
        int result;
    };
    const Case cases[] = {
        {"OK", 0, true, DialogAccepted},
        {"Cancel", 0, false, DialogCancelled},
        {"Enter", keys::Enter, false, DialogAccepted},
        {"keypad Enter", keys::PadEnter, false, DialogAccepted},
        {"Escape", keys::Escape, false, DialogCancelled},
    };
    for (const Case &c : cases) {
        // The root scene records each dialog that closes. Clearing the record lets the size check
        // below prove that this round closed the dialog exactly once.
        root->closed.clear();
        Open();
        if (c.key)
            Key(c.key);
        else
            Click(c.ok ? options->okButton : options->cancelButton);
        EXPECT_EQ(CurrentScene, root.get()) << c.how;
        ASSERT_EQ(root->closed.size(), 1u) << c.how;
        EXPECT_EQ(root->closed[0].result, c.result) << c.how;
    }
}

namespace {

// The sound bank loaded from fixture sounds on the dummy audio driver, and
// the music player ready (without tracks).
class OptionsPreviewTest : public OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        // The same sound is written under the file name of each effect, and before Sound.Init,
        // which loads the bank from those files.
        const audiotest::Bytes wav = audiotest::MakeWav(50);
        for (int id = 0; id < LSound::EffectCount; ++id)
            ASSERT_TRUE(data.Write(LSound::FileName(id), wav));
        ASSERT_TRUE(Sound.Init());
        Music.SetDirectory("../200/midi/*");
        Globals.SoundVolume = 64;
        Globals.SoundOn = true;
        Globals.MusicVolume = 100;
        Globals.MusicOn = true;
        // The players start in step with the settings, 64 and 100. Otherwise a test could not tell
        // a preview from a difference that was there before the dialog opened.
        Sound.SetVolume(64, -1);
        Music.SetVolume(100);
        Music.SetOn(true);
    }
    void TearDown() override
    {
        // The players are global and outlive the test, so volumes and switches are put back first.
        // Sound is closed before the SDL audio subsystem it plays through, and the base fixture
        // goes last.
        Music.SetOn(false);
        Music.SetVolume(128);
        Music.ready = false;
        Sound.enabled = true;
        Sound.SetVolume(128, -1);
        Sound.Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        OptionsTest::TearDown();
    }

    // Moves the handle to the pixel that reads v and lets the dialog tick.
    void MoveTo(int v, GVolume *slider = nullptr)
    {
        // The handle is moved directly, not by pointer events, and the dialog passes a new slider
        // value on to the players when it ticks; without the Run the checks would see the old
        // volume.
        PlaceAt(v, slider ? *slider : Slider());
        Run(20);
    }
};

} // namespace

TEST_F(OptionsPreviewTest, MovingTheSliderChangesTheSoundAtOnceAndCancelPutsItBack)
{
    Open();
    Run(20);
    EXPECT_EQ(Sound.volume, 64) << "nothing changes before the slider moves";

    MoveTo(100);
    EXPECT_TRUE(Sound.enabled);
    EXPECT_EQ(Sound.volume, 100);
    EXPECT_EQ(Sound.EffectVolume(SoundClick), 100);

    // Going below the threshold before cancelling makes Cancel restore both the switch and the
    // volume.
    MoveTo(3);
    EXPECT_FALSE(Sound.enabled) << "below 4 the sound is off";

    Click(options->cancelButton);
    EXPECT_TRUE(Sound.enabled);
    EXPECT_EQ(Sound.volume, 64);
    EXPECT_EQ(Globals.SoundVolume, 64);
    EXPECT_TRUE(Globals.SoundOn);
}

TEST_F(OptionsPreviewTest, EscapePutsThePreviewedSoundBackLikeCancel)
{
    Open();
    MoveTo(119);
    ASSERT_EQ(Sound.volume, 119);
    Key(keys::Escape);
    EXPECT_EQ(Sound.volume, 64);
    EXPECT_TRUE(Sound.enabled);
    EXPECT_EQ(Globals.SoundVolume, 64);
}

TEST_F(OptionsPreviewTest, MovingTheSoundSliderLeavesTheMusicAlone)
{
    Open();
    MoveTo(11);
    EXPECT_TRUE(Music.on);
    EXPECT_EQ(Music.volume, 100);
    Click(options->okButton);
    Store();
    EXPECT_TRUE(Globals.MusicOn);
    EXPECT_EQ(Globals.MusicVolume, 100);
    EXPECT_EQ(Globals.SoundVolume, 11);
}

TEST_F(OptionsPreviewTest, MovingTheMusicSliderChangesTheMusicAtOnceAndCancelPutsItBack)
{
    struct Case {
        const char *how;
        int key; // 0: the Cancel button
    };
    // SetUp is not repeated between the rounds, so the Escape round also starts from whatever
    // Cancel restored.
    for (const Case &c : {Case{"Cancel", 0}, Case{"Escape", keys::Escape}}) {
        Open();
        Run(20);
        EXPECT_EQ(Music.volume, 100) << "nothing changes before the slider moves";
        MoveTo(50, options->musicSlider);
        EXPECT_TRUE(Music.on);
        EXPECT_EQ(Music.volume, 50);
        MoveTo(3, options->musicSlider);
        EXPECT_FALSE(Music.on) << "below 4 the music is off";
        EXPECT_EQ(Sound.volume, 64) << "the sound stays";
        if (c.key)
            Key(c.key);
        else
            Click(options->cancelButton);
        EXPECT_TRUE(Music.on) << c.how;
        EXPECT_EQ(Music.volume, 100) << c.how;
        EXPECT_EQ(Globals.MusicVolume, 100) << c.how;
        EXPECT_TRUE(Globals.MusicOn) << c.how;
    }
}
