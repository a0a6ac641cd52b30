#pragma once

#include "clips/BitmapFont.h"
#include "clips/ClipRows.h"
#include "pieces/PlayArea.h"

#include <cstdint>
#include <string>
#include <vector>

class LClip;
class LEngine;

// One tip: its limits, its text and what it has been shown so far.
struct TipRecord {
    int32_t id;
    int32_t kind; // placement of box and arrow, 0..6
    int32_t maxPerLevel;
    int32_t maxPerGame;
    int32_t rank;     // 0: no limits; else every smaller non-zero rank first
    const char *text; // null: no text
    int32_t perGame;
    int32_t perLevel;
    int32_t parity; // -1: any level; else only levels with this number mod 2
    bool showing;
    int32_t lastShown; // Time of the last showing; NeverShown if none
};

// The tips by what they say; the value is the tip's id and its index in
// TipTable.
enum class TipId : int {
    Reserved = 0, // never asked for; exists on odd levels only
    PulsingCloud = 1,
    SendableDrop = 2,
    RainbowCollected = 3,
    UpperLayerOnly = 4,
    BonusLight = 5,
    BonusLightGor = 6,
    BonusDrop = 7,
    CloudAddsDrops = 8,
    DropsInField = 9,
    LevelGoal = 10,
    Covered = 11,
    MissingColour = 12,
    PauseKey = 13,
    HelpKey = 14,
    TipsInOptions = 15,
    Purpose = 16,
    Blank = 17, // no text of its own
    PlayCurrentLevel = 18,
    Count = 19
};

constexpr int Index(TipId id)
{
    return static_cast<int>(id);
}

constexpr int TipCount = 19;
static_assert(Index(TipId::Count) == TipCount, "TipId names the records of TipTable");
constexpr int32_t NeverShown = -9999999;
// A tip point meaning "centred on the play area".
constexpr int TipNoPoint = -999999;

// The tips with their limits and texts, as a new game starts them.
extern const TipRecord TipTable[TipCount];

// Where a tip's box lies around its arrow's point; a Free box has no arrow.
enum class TipSide { Below, Above, Right, Left, Free };

// One tip on screen.
struct ShownTip {
    int32_t id = 0;
    LClip *box = nullptr;   // owned
    LClip *arrow = nullptr; // owned
    int32_t shownMs = 0;
    int32_t fade = 0; // 0 while showing, then 1, 4, 7, ... while fading
};

// The in-game tips: a small box with a blinking arrow pointing at what it
// explains, its box always inside the play area. One tip at a time: a new one
// (forced or of rank 0) takes the place of the one on screen; otherwise at
// least 17 s between tips and 100 s between showings of the same tip. A tip
// stays 7 s and then fades while drifting up, or fades at once when tapped.
// Every box lies inside the play area.
class Tips {
public:
    static constexpr ClipRow BackgroundRow = ClipRow::TipBackground;
    // The play area every box lies inside.
    static constexpr int AreaX = playarea::AreaX;
    static constexpr int AreaY = playarea::AreaY;
    static constexpr int AreaW = playarea::AreaW;
    static constexpr int AreaH = playarea::AreaH;

    // Time stays below this; the time stamps move back with it (Tick).
    static constexpr int32_t MaxTime = 1000000000;
    // The showings a record counts are held to this.
    static constexpr int32_t MaxShows = 1000000;

    static constexpr int StayMs = 7000;
    static constexpr int SameTipPauseMs = 100 * 1000;
    static constexpr int AnyTipPauseMs = 17 * 1000;
    static constexpr int FadeStep = 3;

    // table: the records a game starts from (another table only in tests).
    explicit Tips(LEngine *scene, const TipRecord *table = TipTable, int count = TipCount);
    ~Tips();
    Tips(const Tips &) = delete;
    Tips &operator=(const Tips &) = delete;

    // Points tip id at (x, y) (TipNoPoint twice: centred on the play area).
    // text, when given, replaces the table's; force skips the limits.
    bool Show(int id, int x, int y, const char *text, bool force);
    bool Show(TipId id, int x, int y, const char *text, bool force) { return Show(Index(id), x, y, text, force); }
    bool Hide(int id);
    bool Hide(TipId id) { return Hide(Index(id)); }
    void HideAll();
    // Starts the fade of the first shown, not yet fading box under the point.
    bool Tap(int x, int y);
    bool CanShow(int id, bool force) const;
    bool CanShow(TipId id, bool force) const { return CanShow(Index(id), force); }

    void NewGame();
    void StartLevel(int level);
    void Tick(int ms);

    // Keys under prefix + "Tips.". Loading never fails: missing keys keep
    // the integers and give a record 0, 0 and NeverShown. Loaded numbers
    // are held to what play can reach: Time to 0 .. MaxTime, every stamp to
    // NeverShown or 0 .. Time, the showings to 0 .. MaxShows.
    void Save(const std::string &prefix);
    bool Load(const std::string &prefix);

    // The self-playing demonstration shows no tips; the game sets this.
    void SetDemo(bool on) { demo = on; }

    const TipRecord *Record(int id) const;
    const TipRecord *Record(TipId id) const { return Record(Index(id)); }
    const std::vector<ShownTip> &OnScreen() const { return shownTips; }

    int32_t textWidth = 0;
    LEngine *scene;
    std::vector<ShownTip> shownTips;
    int32_t Time = 0;
    int32_t TimeLastTip = NeverShown;
    int32_t CurrLevel = 0;
    BitmapFont font;

private:
    // Where a box goes around its arrow's point.
    struct TipLayout {
        TipSide side;
        int boxX;
        int boxY;
    };

    TipRecord *Find(int id);
    // The box fully inside the play area, the arrow's point on (x, y).
    TipLayout LayOut(int kind, int x, int y, int boxW, int boxH) const;
    void Discard(ShownTip &tip);
    void AdvanceTime(int ms);

    std::vector<TipRecord> records;
    bool demo = false;
};
