#pragma once

#include "game/GameHost.h"
#include "pieces/PlayArea.h"
#include "scene/LEngine.h"

#include <cstdint>
#include <memory>

class BitmapFont;
class Game;
class GWndHelp;
class GWndMap;
class GWndMessage;
class GWndOptions;
class LClipButton;

// The play screen and the root scene after the intro: the running game on
// the left, a column of buttons on the right. It owns the one Game and the
// dialogs, forwards ticks, stylus and keys to the game, pauses it while a
// dialog is up, and lets it finish its turn hidden and save itself before
// quitting or switching to the demonstration.
class GMainWindow : public LEngine, public GameHost {
public:
    // Where the window places what it opens; the frame and the buttons
    // stand at their clip rows' places.
    struct Layout {
        SDL_Rect fieldArea; // the game's part of the screen; the options dialog is centred on it
        int optionsW;       // the options dialog
        int optionsH;
        int messageW; // the message window, centred on the screen
        int messageH;
    };
    static constexpr Layout Places = {
        {playarea::AreaX, playarea::AreaY, playarea::AreaW, playarea::AreaH}, 160, 200, 160, 100};
    // The question of the new-game button; told apart by identity when the
    // message window closes.
    static const char NewGameQuestion[];

    GMainWindow(SDL_Surface *screen, int x, int y, int w, int h);
    ~GMainWindow() override;

    // Pauses or resumes the game; refused without a game and while it is
    // stopping.
    void SetPaused(bool on) override;
    void OpenMap(int level) override;
    void OpenHelp() override;
    void OpenOptions();
    void AskNewGame();
    // Hides the game, which finishes its turn; then it is saved and the
    // demonstration starts.
    void RequestDemo();
    // As RequestDemo, but the window closes with result once the game is
    // saved; without a game it closes at once.
    virtual void QuitRequest(int result);
    // Saves the game as the player sees it, without playing any of it on:
    // only while it waits for the player (or is not to be resumed). False
    // when it is in the middle of a turn, and then nothing is saved.
    bool SaveAsItStands();

    // GameHost
    LEngine &PlayScene() override { return *this; }
    Window KindOf(const LEngine *window) const override;
    bool HelpDontShowAgain() const override;
    bool PointerPosition(int &px, int &py) const override;

    void Update(int elapsedMs, int frameMs) override;
    LClipControl *OnMouseMove(int x, int y) override;
    int OnRightDown(int x, int y) override;
    LClipControl *OnLeftDown(int x, int y) override;
    LClipControl *OnLeftUp(int x, int y) override;
    int OnKeyDown(int keySymbol, int modifiers) override;
    void OnActivate(bool gained) override;
    void OnControl(LClipControl *control) override;
    // Starts the game: a saved one is resumed, otherwise a new one begins.
    void Show() override;
    void OnChildClosed(LEngine *child, int result, int detail) override;
    void Close(int result, int detail) override;

    Game *CurrentGame() const { return game.get(); }
    bool Paused() const { return paused != 0; }

    std::unique_ptr<GWndMap> mapWindow;
    std::unique_ptr<GWndHelp> helpWindow;
    std::unique_ptr<GWndOptions> optionsWindow;
    std::unique_ptr<GWndMessage> messageWindow;
    std::unique_ptr<Game> game;
    uint8_t paused = 0;
    LClip *pauseText = nullptr;             // in the draw list
    std::unique_ptr<BitmapFont> windowFont; // lent to the options and message windows
    LClipButton *logoButton = nullptr;
    LClipButton *logoButton2 = nullptr; // below the screen
    LClipButton *newGameButton = nullptr;
    LClipButton *optionsButton = nullptr;
    LClipButton *demoButton = nullptr;
    LClipButton *helpButton = nullptr;
    LClipButton *quitButton = nullptr;
    uint8_t demoRequested = 0;
    uint8_t quitRequested = 0;

private:
    // Stores the options dialog's values in the settings and applies them.
    void ApplyOptions();
    // The music's volume and switch from the settings.
    void ApplyMusicSettings();
    // Key M: music on or off, kept in the settings.
    void ToggleMusic();
    // Shows the saving text and lets the game finish its turn hidden.
    void StopGame();
    // The player's pause (the pause key, the focus lost): the music waits
    // with the game.
    void PauseWithMusic();
    // One tick of the window: its clips, then the game, which it saves and
    // closes with once a requested stop can happen.
    void Step(int elapsedMs, int frameMs);
    void NotePointer(int sx, int sy);

    bool pointerKnown = false;
    int pointerX = 0;
    int pointerY = 0;
};
