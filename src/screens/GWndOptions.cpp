#include "screens/GWndOptions.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "base/Globals.h"
#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "screens/GVolume.h"
#include "screens/ScreenKeys.h"

#include <algorithm>

namespace {

// The sliders' handles on their tracks, in the dialog's pixels; the
// buttons, boxes and tracks stand at their clip rows' places.
constexpr struct {
    int sliderLeftMargin; // the handle's travel within the track
    int sliderRightMargin;
    int sliderHandleY; // the handle's height against the track
} Layout = {2, 0, -5};

constexpr int SliderMaximum = MaxVolume;

// A check box and the value of the setting it stands for; the boxes of one
// setting act as one choice, and with none of them checked it is 0.
struct BoxBinding {
    LClipCheckBox *GWndOptions::*box;
    OptionsControl shows;
    int value;
};
const BoxBinding Boxes[] = {
    {&GWndOptions::tipsBox, OptionsControl::TipsBox, 1},
    {&GWndOptions::speedNormalBox, OptionsControl::SpeedBoxes, 0},
    {&GWndOptions::speedFastBox, OptionsControl::SpeedBoxes, 1},
    {&GWndOptions::fullScreenBox, OptionsControl::FullScreenBox, 1},
};

// The volume a slider shows: its level, or 0 while its switch is off (the
// settings then hold 0 as well).
int ShownVolume(GlobalSettings &settings, OptionsControl level, OptionsControl onSwitch)
{
    const SettingRow *levelRow = SettingShownBy(level);
    const SettingRow *switchRow = SettingShownBy(onSwitch);
    if (!levelRow || !switchRow)
        return 0;
    if (switchRow->Get(settings) == 0)
        levelRow->Set(settings, 0);
    return levelRow->Get(settings);
}

// Below the off threshold a slider switches its sound off, at volume 0.
void StoreVolume(GlobalSettings &settings, int value, OptionsControl level, OptionsControl onSwitch)
{
    const SettingRow *levelRow = SettingShownBy(level);
    const SettingRow *switchRow = SettingShownBy(onSwitch);
    if (!levelRow || !switchRow)
        return;
    const bool on = value >= GWndOptions::OffThreshold;
    switchRow->Set(settings, on ? 1 : 0);
    levelRow->Set(settings, on ? value : 0);
}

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

void GWndOptions::LoadSettings(GlobalSettings &settings)
{
    const int sound = ShownVolume(settings, OptionsControl::SoundLevel, OptionsControl::SoundSwitch);
    const int music = ShownVolume(settings, OptionsControl::MusicLevel, OptionsControl::MusicSwitch);
    soundSlider->SetValue(sound);
    if (musicSlider)
        musicSlider->SetValue(music);

    savedSoundVolume = previewSoundVolume = sound;
    savedSoundOn = previewSoundOn = settings.SoundOn ? 1 : 0;
    savedMusicVolume = previewMusicVolume = music;
    savedMusicOn = previewMusicOn = settings.MusicOn ? 1 : 0;

    for (const BoxBinding &binding : Boxes) {
        LClipCheckBox *box = this->*binding.box;
        const SettingRow *row = SettingShownBy(binding.shows);
        // A value beyond the choices shows as the nearest one.
        if (box && row)
            box->SetChecked(std::clamp(row->Get(settings), row->low, row->high) == binding.value);
    }
}

void GWndOptions::StoreSettings(GlobalSettings &settings) const
{
    StoreVolume(settings, soundSlider->Value(), OptionsControl::SoundLevel, OptionsControl::SoundSwitch);
    if (musicSlider)
        StoreVolume(settings, musicSlider->Value(), OptionsControl::MusicLevel, OptionsControl::MusicSwitch);

    // A setting whose boxes the dialog lacks stays as it is: without a
    // full-screen box the stored mode stays as the player left it
    // (Alt+Enter, F4).
    for (const SettingRow &row : SettingTable) {
        bool shown = false;
        int value = 0;
        for (const BoxBinding &binding : Boxes) {
            const LClipCheckBox *box = this->*binding.box;
            if (binding.shows != row.shownBy || !box)
                continue;
            shown = true;
            if (box->checked)
                value = binding.value;
        }
        if (shown)
            row.Set(settings, value);
    }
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
