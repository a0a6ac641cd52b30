#pragma once

class LEngine;

// What the game needs from the window that hosts it (the main window): the
// scene its clips live in, the modal windows it asks for, the pause switch
// and the stylus position. The game never includes the screens; the main
// window implements this and passes itself to the game's constructor.
class GameHost {
public:
    // Windows the game cares about when they close.
    enum class Window { Other, Map, Help };

    virtual ~GameHost() = default;

    // The play scene: every clip of the game is added to it. It must outlive
    // the game.
    virtual LEngine &PlayScene() = 0;

    // Pauses the game and shows the level map for level. When the map
    // closes, the host resumes the game and calls Game::OnWindowClosed with
    // the map window.
    virtual void OpenMap(int level) = 0;
    // Pauses the game and shows the help window (its check box set from
    // Globals.DontShowBeginHelp); on close as for the map.
    virtual void OpenHelp() = 0;
    // Pauses (true) or resumes (false) ticking the game.
    virtual void SetPaused(bool on) = 0;

    // Which of the host's windows this is.
    virtual Window KindOf(const LEngine *window) const = 0;
    // The help window's "do not show again" check box as the player left it.
    virtual bool HelpDontShowAgain() const = 0;

    // The last known stylus position in play-scene coordinates; false while
    // none is known.
    virtual bool PointerPosition(int &x, int &y) const = 0;
};
