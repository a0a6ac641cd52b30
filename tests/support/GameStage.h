#pragma once

// The one way a test (or a maintainer's tool) puts a game into a situation.
// Reading goes through Game::Snapshot; everything a test sets or hands to
// a piece goes through a stage:
//
//     Stage(game).Put(WAIT_PLAYER);      // the state, without entry actions
//     Stage(game).rules.round = 3;       // a rule value
//     Stage(game).field.Setup(...);      // a part of the game
//
// Put sets the state the way a loaded game has it: no entry action runs and
// the state observer is not told. Game::Enter is the way with entry actions.

#include "game/Game.h"

#include <memory>

class GameStage {
public:
    explicit GameStage(Game &g)
        : game(g),
          rules(g.rules.values),
          tree(g.tree),
          ring(g.ring),
          tips(g.tips),
          scene(g.scene),
          field(g.field),
          sky(g.sky),
          sparks(g.sparks),
          host(g.host),
          rainCarrier(g.rainCarrier),
          flying(g.flying),
          paused(g.paused),
          shown(g.shown),
          stopPending(g.stopPending),
          saveResumable(g.saveResumable),
          columnsToStrike(g.columnsToStrike),
          rainbowPending(g.rainbowPending),
          struckColumn(g.struckColumn),
          missingColour(g.missingColour),
          badTaps(g.badTaps),
          ringCountShown(g.ringCountShown),
          demo(g.demo),
          demoTapPending(g.demoTapPending),
          demoTapX(g.demoTapX),
          demoTapY(g.demoTapY),
          demoStep(g.demoStep),
          ambientTimer(g.ambientTimer),
          hintTimer(g.hintTimer),
          continueBlink(g.continueBlink),
          demoBlink(g.demoBlink),
          savingText(g.savingText),
          lightClip(g.lightClip),
          lightGorClip(g.lightGorClip),
          cloudHint(g.cloudHint),
          demoPointer(g.demoPointer),
          continueText(g.continueText),
          demoText(g.demoText),
          dropsLabel(g.dropsLabel),
          scoreFrames(g.scoreFrames),
          scoreBox(g.scoreBox),
          dropsBox(g.dropsBox),
          gameOverClip(g.gameOverClip),
          scoreLabel(g.scoreLabel),
          levelLabel(g.levelLabel),
          levelBox(g.levelBox),
          ringCountFrame(g.ringCountFrame),
          ringCount(g.ringCount),
          levelComplete(g.levelComplete),
          scoreFont(g.scoreFont),
          labelFont(g.labelFont)
    {
    }

    // Sets the state without entry actions; see above.
    GameStage &Put(int state)
    {
        game.rules.values.state = state;
        return *this;
    }

    Game &game;
    // The rule values and counters, named as in GameSnapshot::rules.
    RuleValues &rules;
    // The parts.
    GameTarget &tree;
    SkipColors &ring;
    Tips &tips;
    LEngine *&scene;
    GameField &field;
    GameBackground &sky;
    Sparks &sparks;
    GameHost &host;
    Drop *&rainCarrier;
    std::vector<Drop *> &flying;
    // The game's own values, named as in GameSnapshot.
    bool &paused;
    bool &shown;
    bool &stopPending;
    bool &saveResumable;
    std::vector<int32_t> &columnsToStrike;
    bool &rainbowPending;
    int32_t &struckColumn;
    int32_t &missingColour;
    int32_t &badTaps;
    int32_t &ringCountShown;
    bool &demo;
    bool &demoTapPending;
    int32_t &demoTapX;
    int32_t &demoTapY;
    Counter &demoStep;
    Counter &ambientTimer;
    Counter &hintTimer;
    Counter &continueBlink;
    Counter &demoBlink;
    // The game's clips.
    LClip *&savingText;
    LClip *&lightClip;
    LClip *&lightGorClip;
    LClip *&cloudHint;
    LClip *&demoPointer;
    LClip *&continueText;
    LClip *&demoText;
    LClip *&dropsLabel;
    LClip *&scoreFrames;
    LClip *&scoreBox;
    LClip *&dropsBox;
    LClip *&gameOverClip;
    LClip *&scoreLabel;
    LClip *&levelLabel;
    LClip *&levelBox;
    LClip *&ringCountFrame;
    LClip *&ringCount;
    LClip *&levelComplete;
    BitmapFont &scoreFont;
    BitmapFont &labelFont;
};

inline GameStage Stage(Game &game)
{
    return GameStage(game);
}

inline GameStage Stage(Game *game)
{
    return GameStage(*game);
}

inline GameStage Stage(const std::unique_ptr<Game> &game)
{
    return GameStage(*game);
}
