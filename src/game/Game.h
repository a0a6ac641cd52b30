#pragma once

#include "clips/BitmapFont.h"
#include "game/GameBackground.h"
#include "game/GameField.h"
#include "game/GameHost.h"
#include "game/GameRules.h"
#include "game/GameSnapshot.h"
#include "game/GameState.h"
#include "pieces/BonusEffects.h"
#include "pieces/Counter.h"
#include "pieces/GameTarget.h"
#include "pieces/PlayContext.h"
#include "pieces/SkipColors.h"
#include "pieces/Sparks.h"
#include "pieces/Tips.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class Drop;
class LClip;
class LEngine;

// One game on the play screen: the field, the tree, the ring of skipped
// colours, the sky and the tips, moved by the rules it owns (GameRules: the
// state, the round, the score and the counters of play). The host (the main
// window) creates it, passes it the stylus, keys and ticks, shows the
// windows it asks for, and deletes it after saving it.
class Game : public PlayContext, public FieldOwner, public BonusEffects {
public:
    // Key prefix of everything the game saves.
    static constexpr const char *SavePrefix = "Game.";
    // The saved-game format this version writes ("Game.Format"); it reads
    // every format up to it. A file without the key is of format 1, as
    // versions 1.0.0 and 1.1.0 wrote it. A value added later (a row after
    // the first format's in GameRules::SavedValues) keeps the value of a new
    // game in a file of an earlier format, so that adding one needs no new
    // format; raise it when a key changes its meaning.
    static constexpr int SaveFormat = 2;

    explicit Game(GameHost &host);
    ~Game() override;

    // The operations the host calls.
    // Resumes the saved game; false when there is none to resume. A game
    // waiting for the player is resumed; so is one that an earlier version
    // saved in the middle of a turn, once the turn is finished hidden. A
    // file of a newer format, or one that holds anything else a save never
    // writes (a mid-turn state of this format, a field no level makes), is
    // logged and kept aside as damaged.
    bool Load();
    // Saves the game; one caught in the middle of a turn finishes the turn
    // hidden first, as a quit does.
    void Save();
    // The speed setting changed: the swarms and the sparks follow it. The
    // host sets the satellite pool up for the speed first, as it does
    // before it builds a game (SatellitePool::SetUp).
    void ApplySpeed();
    void Pause();
    void Resume();
    // A modal window of the host closed (the map or the help window).
    void OnWindowClosed(LEngine *window, int result, int detail);
    // Sets up the level of the current round.
    void StartLevel();
    // Stops the demonstration, or taps.
    int OnLeftDown(int x, int y);
    // One game tick; called by the host while the game is not paused.
    void Tick(int ms);
    int Tap(int x, int y);

    // The start of a game when the host is shown: demonstration off, the
    // saved game resumed (map first) or a new game, then the begin help.
    void Begin();
    // The host's new-game command: demonstration off, NEW_GAME.
    void NewGameCommand();
    // The host wants to stop: the game shows "saving", goes on hidden and
    // lets CanStopNow say when its turn is over.
    void StopAfterTurn();
    bool StopPending() const { return stopPending; }
    bool InDemonstration() const { return demo; }

    // The rule machine. Enter is false when the game is already in state or
    // the state refuses; otherwise it runs the state's entry actions.
    bool Enter(int state);
    void Finish();
    void StepState(int ms);
    void ShowBeginHelp();
    void ShowMapAfterLoad();
    void NextLevel();
    // True when the host may save and stop the game now.
    bool CanStopNow();
    void StartDemonstration();
    void StopDemonstration();

    void SetShown(bool v);
    // Percent from the field; direction +1 lets only a rise reach the sky,
    // -1 only a fall, 0 both.
    void UpdatePercent(int direction);
    // Redraws the score and drop-count boxes; n < 0: count the field.
    void RefreshNumbers(int n);
    // The cloud's y as drops start from it; 0 without a cloud.
    int CloudY() const;

    // The rule values as they are now.
    GameSnapshot Snapshot() const;
    int State() const { return rules.State(); }
    // The game's own clips that live in the play scene (null where absent).
    std::vector<const LClip *> SceneClips() const;
    GameParts Parts() const { return {field, tree, ring, tips, sky, sparks, flying, rainCarrier}; }
    // Called with (old, new) at every change of state; for logs and tests.
    void ObserveStates(std::function<void(int, int)> observer) { rules.ObserveStates(std::move(observer)); }

    // PlayContext: what the pieces ask of the running game.
    bool ShowTip(TipId id, int x, int y, bool force) override;
    bool HideTip(TipId id) override;
    Sparks *GameSparks() override;

private:
    // FieldOwner: what the field asks of the game.
    NeededPair NeededColours() const override;
    bool TreeAccepts(const Drop &drop) const override;
    void ForceTip(TipId id, int x, int y) override;
    void ShowTreeNeeds() override;
    int BandMiddle(int x) const override;

    // BonusEffects: what a bonus in the sky does (GameMoves.cpp, GameLightning.cpp).
    void StrikeColumnUnder(int x) override;
    void AddBonusDrops() override;
    void HorizontalLightning() override;

    // Tests put a game into a situation through this one class
    // (tests/support/GameStage.h).
    friend class GameStage;

    GameRules rules;
    GameTarget tree;
    SkipColors ring;
    Tips tips;
    LEngine *scene; // not owned: the host's play scene
    bool paused = false;
    GameField field;
    Counter demoStep{0, true};
    Counter ambientTimer{0, true};
    Counter hintTimer{0, true};
    Drop *rainCarrier = nullptr; // owned
    Sparks sparks;
    GameBackground sky;
    GameHost &host;
    LClip *savingText = nullptr;   // owned by the scene
    LClip *lightClip = nullptr;    // owned
    LClip *lightGorClip = nullptr; // owned
    LClip *cloudHint = nullptr;    // owned
    LClip *demoPointer = nullptr;  // owned
    LClip *continueText = nullptr; // owned by the scene; blink counter on userPointer
    LClip *demoText = nullptr;     // owned by the scene; blink counter on userPointer
    LClip *dropsLabel = nullptr;   // owned by the scene
    std::vector<Drop *> flying;    // owned: bonuses flying to the sky
    bool stopPending = false;
    bool shown = true;
    BitmapFont scoreFont;
    LClip *scoreFrames = nullptr;    // owned, never in the scene
    LClip *scoreBox = nullptr;       // owned
    LClip *dropsBox = nullptr;       // owned
    LClip *gameOverClip = nullptr;   // owned
    LClip *scoreLabel = nullptr;     // owned by the scene
    LClip *levelLabel = nullptr;     // owned by the scene
    LClip *levelBox = nullptr;       // owned: the level number, 1 for the first
    LClip *ringCountFrame = nullptr; // owned, never in the scene: the box under the ring's count
    LClip *ringCount = nullptr;      // owned: "n/6", the colours the ring holds of the six a win needs
    LClip *levelComplete = nullptr;  // owned by the scene: the won level's banner
    BitmapFont labelFont;
    int32_t ringCountShown = -1; // the count ringCount shows; -1 before the first
    std::vector<int32_t> columnsToStrike;
    bool demo = false;
    bool demoTapPending = false;
    int32_t demoTapX = 0;
    int32_t demoTapY = 0;
    bool rainbowPending = false;
    int32_t badTaps = 0;
    int32_t struckColumn = 0;
    int32_t missingColour = 0;
    // Whether the save file, as this game last read or wrote it, holds a game
    // that the next start would resume; true while unknown.
    bool saveResumable = true;

    // Blink timers of continueText and demoText (hung on their user pointers).
    Counter continueBlink{1000, true};
    Counter demoBlink{1000, true};

    // The rule values the file holds, held to what play can reach.
    RuleValues ReadHeader();
    // Takes the rest of a saved game that waits for the player; false when
    // the file is refused (the caller then starts a new game).
    bool LoadPlay(const RuleValues &header);
    // Clears what a refused file loaded.
    void DropLoadedPlay();
    // Refuses a loaded field that no play of the level leaves.
    void CheckLoadedGeometry();
    // The format of the loaded file; 0, with the file refused, when this
    // version cannot read it.
    int ReadFormat();
    // Finishes the turn of a loaded game saved in the middle of it, in
    // state; false when it does not finish or the level is lost.
    bool FinishLoadedTurn(int state);
    // Brings the game to a point where it may be saved; false when it does
    // not get there.
    bool FinishTurn();
    // Starts a wave of n drops from the cloud.
    void BeginWave(int n);

    // Copies the ScoreBG frame for value's digits into box and draws value.
    void DrawNumberBox(LClip &box, int value);
    // Redraws ringCount when the ring holds another number of colours.
    void RefreshRingCount();
    // The won level's banner over the sky.
    void ShowLevelComplete();
    // Writes on the lost level's plaque where the level map goes next.
    void LabelLevelLost();

    // The rule machine's table (GameStates.cpp).
    // The entry actions of state, run before the state is set.
    void RunEntry(int state);
    // A refill of base drops, scaled down by the colours the ring holds.
    int ScaledDropCount(int base) const;
    void StepOnce(int ms);

    // Set-up (GameSetup.cpp).
    void EnterNewGame();
    // A lost level: one level back, or a new game from level 0.
    void LevelLost();

    // Adding drops (GameAdding.cpp).
    void EnterBeginDrops();
    void AddDropsFromCloud(int n);
    void StepAdding(int ms);
    void StepAddNeeded(int ms);
    // Adds the wave's next drop; false when the field has no room.
    bool AddOneDrop();
    void LowerPercentAfterAdding();
    void FinishCloudAdding();
    void FinishBeginDrops();
    void FinishRefill();
    bool AfterAdding();

    // Lightning (GameLightning.cpp).
    void Lightning(int column, bool removal);
    void FinishLight();
    void FinishLightGor();
    void StartColumnRemoval();
    void FinishRemoveColumn();

    // Moves, the ring and the rainbow (GameMoves.cpp).
    static bool Holds(const std::vector<int> &colours, int colour);
    void FinishChooseNext();
    void SlideOrChooseNext();
    void StepWaitPlayer(int ms);
    void EnterWaitCloud();
    void StepWaitCloud(int ms);
    void FinishWaitCloud();
    void DropToTree(Drop *drop);
    void FinishDropToTree();
    void SlideDrops();
    void FinishRainbow();
    void TapCell(int column, int row);
    void ApplyBonus(Drop *bonus);
    void SendRingDrops();

    // The end of a level (GameEndLevel.cpp).
    void ShowEndScreen();
    void EnterPreEndLevelBad();
    void StepPreEndLevelBad();
    void EnterPreEndLevelGood();
    void StepPreEndLevelGood(int ms);
    void EnterEndLevelGood();
    void EnterEndLevelBad();
    void StepEndLevel(int ms);
    bool Blink(LClip *clip, int ms);

    // Parts of the tick.
    void OfferTips();
    void StepRainCarrier(int ms, bool &stop);
    void StepFlying(int ms);
    void Hover();
    // The level visuals as at a level start (also after a load).
    void ResetLevelVisuals();

    // The demonstration's step of the tick.
    void DemoStep(int ms);
    // Hides the demonstration's pointer and text and ends its mode.
    void LeaveDemonstration();
    // Resumes the saved game (its map first), or starts a new game.
    void ResumeOrStartNew();

    LClip *AddClip(ClipRow row, bool visible);
    // A blank picture of its own, w x h with alpha, in the scene at depth z.
    LClip *AddCanvas(int w, int h, int z);
    void DeleteClip(LClip *&clip);
    static void PlaySound(int id);
};
