#include "screens/GWndOptions.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "screens/GVolume.h"
#include "screens/ScreenKeys.h"

namespace {

// The sliders' handles on their tracks, in the dialog's pixels; the
// buttons, boxes and tracks stand at their clip rows' places.
constexpr struct {
    int sliderLeftMargin; // the handle's travel within the track
    int sliderRightMargin;
    int sliderHandleY; // the handle's height against the track
} Layout = {2, 0, -5};

constexpr int SliderMaximum = 128;

} // namespace

GWndOptions::GWndOptions(SDL_Surface *screen, BitmapFont *font, int x, int y, int w, int h, ClipRow okRow,
                         ClipRow cancelRow)
    : LEngine(screen, x, y, w, h, false),
      font(font)
{
    okButton = MakeButton(okRow, SoundClick, this, false);
    cancelButton = MakeButton(cancelRow, SoundClick, this, false);
    // The check boxes make no click sound.
    tipsBox = MakeCheckBox(ClipRow::OptionsTipsBox, -1, this, false);
    speedFastBox = MakeCheckBox(ClipRow::OptionsSpeedFastBox, -1, this, false);
    speedNormalBox = MakeCheckBox(ClipRow::OptionsSpeedNormalBox, -1, this, false);
    soundSlider = new GVolume(this, ClipRow::SoundTrack, ClipRow::SoundHandle, Layout.sliderLeftMargin,
                              Layout.sliderRightMargin, Layout.sliderHandleY, SliderMaximum);
    musicSlider = new GVolume(this, ClipRow::MusicTrack, ClipRow::MusicHandle, Layout.sliderLeftMargin,
                              Layout.sliderRightMargin, Layout.sliderHandleY, SliderMaximum);
}

GWndOptions::~GWndOptions()
{
    delete soundSlider;
    delete musicSlider;
}

void GWndOptions::LoadSettings(int &soundVolume, int &musicVolume, bool &fullScreen, bool &showTips, int &speed,
                               bool &soundOn, bool &musicOn)
{
    if (!musicOn)
        musicVolume = 0;
    if (!soundOn)
        soundVolume = 0;

    soundSlider->SetValue(soundVolume);
    if (musicSlider)
        musicSlider->SetValue(musicVolume);

    savedSoundVolume = previewSoundVolume = soundVolume;
    savedSoundOn = previewSoundOn = soundOn ? 1 : 0;
    savedMusicVolume = previewMusicVolume = musicVolume;
    savedMusicOn = previewMusicOn = musicOn ? 1 : 0;

    if (fullScreenBox)
        fullScreenBox->SetChecked(fullScreen);
    if (tipsBox)
        tipsBox->SetChecked(showTips);
    if (speedFastBox)
        speedFastBox->SetChecked(speed != 0);
    if (speedNormalBox)
        speedNormalBox->SetChecked(speed == 0);
}

void GWndOptions::StoreSettings(int &soundVolume, int &musicVolume, bool &fullScreen, bool &showTips, int &speed,
                                bool &soundOn, bool &musicOn)
{
    const int v = soundSlider->Value();
    soundVolume = v;
    soundOn = v >= OffThreshold;
    if (!soundOn)
        soundVolume = 0;

    if (musicSlider) {
        const int m = musicSlider->Value();
        musicVolume = m;
        musicOn = m >= OffThreshold;
        if (!musicOn)
            musicVolume = 0;
    }

    // Likewise without a full-screen box: the stored mode stays as the
    // player left it (Alt+Enter, F4).
    if (fullScreenBox)
        fullScreen = fullScreenBox->checked != 0;
    if (tipsBox)
        showTips = tipsBox->checked != 0;
    speed = speedFastBox && speedFastBox->checked ? 1 : 0;
}

void GWndOptions::Show()
{
    LEngine::Show();
    StampClip(ClipLibrary.Load(ClipRow::OptionsBackground, false));
}

void GWndOptions::Preview()
{
    if (musicSlider) {
        const int m = musicSlider->Value();
        const uint8_t on = m >= OffThreshold ? 1 : 0;
        if (m != previewMusicVolume || on != previewMusicOn) {
            previewMusicVolume = m;
            previewMusicOn = on;
            Music.SetOn(on != 0);
            Music.SetVolume(m);
        }
    }

    const int v = soundSlider->Value();
    const uint8_t on = v >= OffThreshold ? 1 : 0;
    if (v != previewSoundVolume || on != previewSoundOn) {
        previewSoundVolume = v;
        previewSoundOn = on;
        Sound.enabled = on != 0;
        Sound.SetVolume(v, -1);
        if (on)
            Sound.Play(SoundMoveSide, 2);
    }
}

void GWndOptions::RestorePreview()
{
    Music.SetOn(savedMusicOn != 0);
    Music.SetVolume(savedMusicVolume);
    Sound.enabled = savedSoundOn != 0;
    Sound.SetVolume(savedSoundVolume, -1);
}

void GWndOptions::Update(int elapsedMs, int frameMs)
{
    Preview();
    LEngine::Update(elapsedMs, frameMs);
}

LClipControl *GWndOptions::OnMouseMove(int px, int py)
{
    soundSlider->Drag(px - x, py - y);
    if (musicSlider)
        musicSlider->Drag(px - x, py - y);
    return LEngine::OnMouseMove(px, py);
}

LClipControl *GWndOptions::OnLeftDown(int px, int py)
{
    soundSlider->Press(px - x, py - y);
    if (musicSlider)
        musicSlider->Press(px - x, py - y);
    return LEngine::OnLeftDown(px, py);
}

void GWndOptions::OnControl(LClipControl *control)
{
    if (!control)
        return;
    if (control == okButton) {
        Close(DialogAccepted, 0);
    } else if (control == cancelButton) {
        RestorePreview();
        Close(DialogCancelled, 0);
    } else if (control == tipsBox) {
        tipsBox->Toggle();
    } else if (control == speedFastBox) {
        // The speed pair acts as one choice.
        if (speedNormalBox)
            speedNormalBox->SetChecked(false);
        speedFastBox->SetChecked(true);
    } else if (control == speedNormalBox) {
        if (speedFastBox)
            speedFastBox->SetChecked(false);
        speedNormalBox->SetChecked(true);
    }
}

int GWndOptions::OnKeyDown(int keySymbol, int modifiers)
{
    if (keySymbol == keys::Enter || keySymbol == keys::PadEnter) {
        Close(DialogAccepted, 0);
    } else if (keySymbol == keys::Escape) {
        // Escape cancels like the Cancel button.
        RestorePreview();
        Close(DialogCancelled, 0);
    }
    return LEngine::OnKeyDown(keySymbol, modifiers);
}
