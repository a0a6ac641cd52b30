#pragma once

#include "clips/ClipRows.h"
#include "scene/LEngine.h"

#include <cstdint>

struct GlobalSettings;
class BitmapFont;
class GVolume;
class LClipButton;
class LClipCheckBox;

// The options dialog: the sound and music volume sliders, the tips check
// box, the sparkle pair (the speed setting: full or fewer satellites and
// sparks) and OK and Cancel. While it is open, moving a slider changes the
// sound bank's or the music's volume at once (the sound with a sample).
class GWndOptions : public LEngine {
public:
    // Below this slider value sound or music counts as switched off.
    static constexpr int OffThreshold = 4;

    GWndOptions(SDL_Surface *screen, BitmapFont *font, int x, int y, int w, int h, ClipRow okRow, ClipRow cancelRow);
    ~GWndOptions() override;

    // Fills the controls from the settings they show (SettingRow::shownBy).
    // Sound or music that is switched off has its volume set to 0 in the
    // settings themselves.
    void LoadSettings(GlobalSettings &settings);
    // Writes the controls' values into the settings they show.
    void StoreSettings(GlobalSettings &settings) const;

    void Show() override;
    void Update(int elapsedMs, int frameMs) override;
    LClipControl *OnMouseMove(int x, int y) override;
    LClipControl *OnLeftDown(int x, int y) override;
    void OnControl(LClipControl *control) override;
    int OnKeyDown(int keySymbol, int modifiers) override;

    GVolume *soundSlider = nullptr;
    GVolume *musicSlider = nullptr;
    BitmapFont *font = nullptr; // lent by the main window
    LClipButton *okButton = nullptr;
    LClipButton *cancelButton = nullptr;
    LClipCheckBox *fullScreenBox = nullptr;  // none in this game
    LClipCheckBox *speedFastBox = nullptr;   // checked: speed setting 1
    LClipCheckBox *speedNormalBox = nullptr; // checked: speed setting 0
    LClipCheckBox *tipsBox = nullptr;

    // What the preview last applied to the sound bank and the music.
    int32_t previewSoundVolume = 0;
    uint8_t previewSoundOn = 0;
    int32_t previewMusicVolume = 0;
    uint8_t previewMusicOn = 0;
    // The settings as the dialog found them; Cancel puts them back.
    int32_t savedSoundVolume = 0;
    uint8_t savedSoundOn = 0;
    int32_t savedMusicVolume = 0;
    uint8_t savedMusicOn = 0;

private:
    void Preview();
    // Puts the sound and music back as they were when the dialog opened.
    void RestorePreview();
};
