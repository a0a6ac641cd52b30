#include "shell/Shell.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "base/Globals.h"
#include "base/Log.h"
#include "base/StartupTables.h"
#include "BuildConfig.h"
#include "clips/BitmapFont.h"
#include "clips/ClipLib.h"
#include "clips/PictureDecoder.h"
#include "shell/CommandLine.h"
#include "shell/Diagnostics.h"
#include "shell/EventPump.h"
#include "shell/FatalExit.h"
#include "shell/GlobalsFile.h"
#include "shell/MainLoop.h"
#include "shell/Video.h"
#include "storage/Blowfish.h"
#include "storage/LDataFile.h"

#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int KeyRepeatDelayMs = 500;
// The icon is 32x32; window systems take icons up to this size.
constexpr int MaxIconSide = 256;
constexpr int NoSoundNoticeY = 10;
const char *const NoSoundCaption = " (no sound device)";
const char *const NoSoundNotice = "No sound device: playing silently";
constexpr int KeyRepeatIntervalMs = 30;
const char *const RuleLine = "================================================================\n";

void SetWindowIcon()
{
    unsigned char *bytes = nullptr;
    int length = DataFile.ReadFileAlloc("../200/icon.bmp", bytes);
    if (length <= 0 || !bytes) {
        LDataFile::FreeBuffer(bytes);
        return;
    }
    SDL_Surface *icon = nullptr;
    {
        PictureLimit limit(MaxIconSide, MaxIconSide);
        icon = DecodePicture(bytes, length);
    }
    LDataFile::FreeBuffer(bytes);
    if (icon) {
        SDL_WM_SetIcon(icon, nullptr);
        SDL_FreeSurface(icon);
    }
}

// Without a sound device the player is told once: on the first screen,
// which shows for a few seconds, and in the window's caption.
void NoteMissingSound(LEngine *firstScreen)
{
    SetCaptionNote(NoSoundCaption);
    const LClip *smallFont = ClipLibrary.Get(ClipRow::SmallFont);
    if (!firstScreen || !firstScreen->surface || !smallFont)
        return;
    BitmapFont font;
    if (!font.FromSurface(smallFont->Surface(), GlyphOrderAscii))
        return;
    font.DrawCentered(firstScreen->surface, NoSoundNoticeY, NoSoundNotice, 0);
    firstScreen->InvalidateAll();
}

void QuitMediaAtExit()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(SDL_Quit);
    }
}

} // namespace

void StartAudio()
{
    // The volume is set while the bank is still enabled, so that it reaches
    // every effect; then the setting switches the bank on or off.
    Sound.Init();
    Sound.SetVolume(Globals.SoundVolume, -1);
    Sound.enabled = Globals.SoundOn;
    Music.SetDirectory("../200/midi/*");
    Music.SetVolume(Globals.MusicVolume);
    Music.SetOn(Globals.MusicOn);
}

namespace {

// The cipher, the data file, the version and the settings, with the
// start-up lines of the log.
void LoadDataAndSettings()
{
    SetKey(GlobalCipher, reinterpret_cast<const unsigned char *>(build::AppTitle),
           static_cast<int>(std::strlen(build::AppTitle)));
    DataFile.Open("data.dat", build::AppTitle);
    WriteSystemInfo();
    ReadVersionText();
    logs::Log("GameName=");
    logs::Log(build::AppTitle);
    logs::Log("  ver.");
    // The version text may hold any bytes, a trailing line break included.
    std::fwrite(Globals.ver.data(), 1, Globals.ver.size(), stderr);
    logs::Log("\n");
    LoadGlobals();
}

// Starts the media library's video and audio parts, the key repeat and the
// window's icon and caption; false when video cannot start.
bool StartMedia()
{
    PrepareVideoStart();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        logs::Outf("Unable to initialize SDL (windib): %s\n", SDL_GetError());
        TellStartingStandardError(std::string("Unable to initialize SDL (windib): ") + SDL_GetError());
        return false;
    }
    CatchQuitSignals();
    if (SDL_Init(SDL_INIT_AUDIO) < 0) {
        // Without a sound device the game still runs, silently.
        logs::Logf("Warning: unable to initialize audio: %s\n", SDL_GetError());
    }
    WriteVideoInfo();
    QuitMediaAtExit();
    SDL_EnableKeyRepeat(KeyRepeatDelayMs, KeyRepeatIntervalMs);

    SetWindowIcon();
    SDL_WM_SetCaption(build::AppTitle, build::AppTitle);
    SDL_GetVideoInfo();
    WriteVideoInfo();
    return true;
}

// Sets the video mode and loads the clips; false (the media library shut
// down) when either fails.
bool OpenDisplayAndClips(int scale, FullScreenForRun &fullScreen)
{
    SetScaleForRun(scale);
    if (!InitVideoMode()) {
        TellStartingStandardError(std::string("Unable to set video mode: ") + SDL_GetError());
        SDL_Quit();
        return false;
    }
    fullScreen.DisplayOpened();

    if (!ClipLibrary.Init()) {
        logs::Log("Error init ClipLib.\n");
        TellStartingStandardError("Error init ClipLib.");
        SDL_Quit();
        return false;
    }
    FillStartupTables();
    return true;
}

// Shows the intro and puts its first frame on the display now, so that it
// is seen while the sounds and the first music track load; then the audio.
void ShowIntro(ShellState &state, const StageFactories &stages)
{
    if (stages.createIntro)
        state.intro = stages.createIntro(Program.screenSurface);
    if (state.intro)
        state.intro->Show();
    if (state.intro)
        PresentFrame(*state.intro, Program.screenSurface);
    else
        PresentWholeScreen();

    StartAudio();
    if (Sound.NoDevice())
        NoteMissingSound(state.intro);
}

void ShutDown(ShellState &state, FullScreenForRun &fullScreen)
{
    delete state.intro;
    delete state.mainWindow;
    fullScreen.Restore();
    SaveGlobals();
    // Release the mixer's music and samples while the media library is up.
    Music.Stop();
    Sound.Close();
    SDL_Quit();
    logs::Log(RuleLine);
    logs::Log("Exit. Ok.\n");
    logs::Log(RuleLine);
}

} // namespace

int RunShell(const ShellOptions &options)
{
    SdlFrameClock mediaClock;
    FrameClock &clock = options.clock ? *options.clock : mediaClock;

    LoadDataAndSettings();
    FullScreenForRun fullScreen(options.fullScreen);
    fullScreen.Apply();
    if (!StartMedia() || !OpenDisplayAndClips(options.scale, fullScreen))
        return 1;

    ShellState state;
    ShowIntro(state, options.stages);
    state.lastFrameTick = clock.Now();
    state.stage = ShellStage::Intro;
    state.waiting = options.waiting;
    RunMainLoop(state, options.stages, clock);

    ShutDown(state, fullScreen);
    return 0;
}
