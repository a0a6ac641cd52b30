/*
 * Decides whether an in-game tip may appear, puts its box and arrow into the scene and later fades
 * them out. Show asks CanShow, replaces what is on screen, has LayOut place the box and notes the
 * showing in the record's counters and stamps, which the next CanShow reads. Tick moves the shared
 * clock Time on, steps the fades and drops finished tips; Tap only starts a fade, so Tick has to
 * keep running for the box to go. StartLevel and NewGame reset the limits, and Save and Load carry
 * clock, level and counters between sessions.
 */
#include "pieces/Tips.h"

#include "audio/LSound.h"
#include "base/Globals.h"
#include "clips/ClipLib.h"
#include "clips/LClip.h"
#include "clips/Surface.h"
#include "scene/LEngine.h"
#include "storage/LProperties.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Arrow blink: one frame per this many ms.
constexpr int ArrowDelayMs = 400;
// Inner margins of the text in the box.
constexpr int TextMarginX = 6;
constexpr int TextMarginY = 12;
// The kind of tip that has no arrow.
constexpr int FreeKind = 6;
// Box depth of a tip without an arrow.
constexpr int FreeBoxDepth = -3000;
// Speed at which a fading box drifts up.
constexpr double DriftSpeed = 0.0015;

// A stamp moved back by shift; one that falls before the start of play
// is long enough ago to count as never.
int32_t MoveBack(int32_t stamp, int64_t shift)
{
    // With a shift of 500000000 a stamp of 600000000 becomes 100000000, while 400000000 would fall
    // below 0 and turns into NeverShown.
    const int64_t moved = int64_t{stamp} - shift;
    return stamp == NeverShown || moved < 0 ? NeverShown : static_cast<int32_t>(moved);
}

// A loaded stamp held to never or 0 .. time.
int32_t LoadedStamp(int32_t stamp, int32_t time)
{
    // A stamp later than time would make the pauses in CanShow count from the future: with time
    // 40000 a stored 45000 becomes 40000, and -5 becomes NeverShown.
    return stamp < 0 ? NeverShown : std::min(stamp, time);
}

// Up to count integers of a text read like "%d %d %d", each held to the
// int range; those missing keep their value.
void ScanInts(const std::string &text, int *values, int count)
{
    const char *at = text.c_str();
    for (int i = 0; i < count; ++i) {
        char *end = nullptr;
        const long long number = std::strtoll(at, &end, 10);
        // strtoll leaves end at the start when it finds no number, so the scan stops at the end of
        // the text or at a letter: "7 x 3" sets only the first value.
        if (end == at)
            return;
        values[i] = static_cast<int>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
        at = end;
    }
}

// The sides a tip's box may take around its arrow's point, in the kind's
// order of preference; the first that keeps the box inside the play area
// wins. A box beside its arrow that does not fit goes above or below.
std::vector<TipSide> SidesFor(int kind, int x, int y)
{
    // vertical[0] is the side with more room: a point in the upper half gets its box below.
    const TipSide vertical[2] = {y < playarea::AreaCentreY ? TipSide::Below : TipSide::Above,
                                 y < playarea::AreaCentreY ? TipSide::Above : TipSide::Below};
    switch (kind) {
    case 0:
        return {vertical[0], vertical[1]};
    case 1:
        return {TipSide::Above, TipSide::Below};
    case 2:
        return {TipSide::Below, TipSide::Above};
    case 3:
        if (x < playarea::AreaCentreX)
            return {TipSide::Right, TipSide::Left, vertical[0], vertical[1]};
        return {TipSide::Left, TipSide::Right, vertical[0], vertical[1]};
    case 4:
        return {TipSide::Right, TipSide::Left, vertical[0], vertical[1]};
    case 5:
        return {TipSide::Left, TipSide::Right, vertical[0], vertical[1]};
    default:
        return {TipSide::Free};
    }
}

// The arrow that points from a box on this side at the point.
ClipRow ArrowRowFor(TipSide side)
{
    switch (side) {
    case TipSide::Below:
        return ClipRow::TipArrowUp;
    case TipSide::Above:
        return ClipRow::TipArrowDown;
    case TipSide::Right:
        return ClipRow::TipArrowLeft;
    default:
        return ClipRow::TipArrowRight;
    }
}

// Measures an arrow without keeping it: from the library's prototype if there is one, else from a
// copy that is loaded and deleted again. If both fail the size stays 0 by 0 and the box is laid
// right against the point.
void ArrowSize(ClipRow row, int &w, int &h)
{
    w = h = 0;
    if (const LClip *prototype = ClipLibrary.Get(row)) {
        w = prototype->frameWidth;
        h = prototype->frameHeight;
    } else if (LClip *loaded = ClipLibrary.Load(row, false)) {
        w = loaded->frameWidth;
        h = loaded->frameHeight;
        delete loaded;
    }
}

} // namespace

// The records are copied, so counting showings leaves the table as it was; a count of zero or less
// gives no records, and CanShow then refuses every id. The font strip has to be in the library by
// now, as it is looked up only here.
Tips::Tips(LEngine *scene, const TipRecord *table, int count)
    : scene(scene),
      records(table, table + (count > 0 ? count : 0))
{
    if (const LClip *strip = ClipLibrary.Get(ClipRow::TipFont))
        font.FromSurface(strip->Surface(), GlyphOrderAscii);
}

Tips::~Tips()
{
    // Discard goes through scene, so the scene has to outlive this object while a tip is on
    // screen.
    HideAll();
}

TipRecord *Tips::Find(int id)
{
    for (TipRecord &r : records)
        if (r.id == id)
            return &r;
    return nullptr;
}

const TipRecord *Tips::Record(int id) const
{
    for (const TipRecord &r : records)
        if (r.id == id)
            return &r;
    return nullptr;
}

bool Tips::CanShow(int id, bool force) const
{
    const TipRecord *r = Record(id);
    if (!r)
        return false;
    // Parity is tested before force and rank 0 are looked at, so neither can bring up a tip on the
    // wrong kind of level.
    if (r->parity != -1 && r->parity != CurrLevel % 2)
        return false;
    if (r->rank == 0 || force)
        return true;
    if (r->perGame >= r->maxPerGame || r->perLevel >= r->maxPerLevel)
        return false;
    // NeverShown lies far enough back to pass both pauses: even at Time 0 the difference is
    // 9999999 ms against 100000.
    if (int64_t{Time} - r->lastShown < SameTipPauseMs)
        return false;
    if (int64_t{Time} - TimeLastTip < AnyTipPauseMs)
        return false;
    if (!shownTips.empty())
        return false;
    // A ranked tip waits until every record of a smaller non-zero rank has been shown on this
    // level: rank 2 is refused while any rank 1 record has perLevel 0.
    for (const TipRecord &other : records)
        if (other.rank != 0 && other.rank < r->rank && other.perLevel == 0)
            return false;
    return true;
}

// The limits are tested before anything changes, but the old tip is hidden before the new clips
// are loaded. A failed load therefore returns false with the screen already cleared and nothing
// counted.
bool Tips::Show(int id, int x, int y, const char *text, bool force)
{
    if (demo || !Globals.ShowTips || !CanShow(id, force))
        return false;
    // One tip at a time: a new one takes the place of any on screen.
    HideAll();
    // Find cannot return null here, since CanShow has already found the id.
    TipRecord &record = *Find(id);

    LClip *box = ClipLibrary.Load(BackgroundRow, true);
    if (!box)
        return false;
    if (x == TipNoPoint && y == TipNoPoint) {
        x = AreaX + (AreaW - box->frameWidth) / 2;
        y = (AreaH - box->frameHeight) / 4;
    } else if (record.kind != FreeKind) {
        // A point above or below the screen is pointed at from its edge.
        y = std::clamp(y, AreaY, AreaY + AreaH - 1);
    }
    // The box is loaded first because LayOut needs its size, and the arrow second because its
    // picture depends on the side chosen. A Free layout gets an arrow too, hidden below, since
    // Tick uses tip.arrow without a null check.
    const TipLayout layout = LayOut(record.kind, x, y, box->frameWidth, box->frameHeight);
    LClip *arrow = ClipLibrary.Load(ArrowRowFor(layout.side), true);
    if (!arrow) {
        // The box is not in the scene yet, so it is deleted directly instead of through Discard.
        delete box;
        return false;
    }

    Sound.Play(SoundTips, 2);

    arrow->SetDelay(ArrowDelayMs);
    const int w = arrow->frameWidth;
    const int h = arrow->frameHeight;
    // The anchor goes on the arrow's pointing end, so that SetPosition can take the target point
    // itself. An arrow of 20 by 30 is anchored at (10, 0) for Below, (10, 30) for Above, (0, 15)
    // for Right and (20, 15) for Left.
    switch (layout.side) {
    case TipSide::Below:
        arrow->SetAnchor(w / 2, 0);
        break;
    case TipSide::Above:
        arrow->SetAnchor(w / 2, h);
        break;
    case TipSide::Right:
        arrow->SetAnchor(0, h / 2);
        break;
    default:
        arrow->SetAnchor(w, h / 2);
        break;
    }
    if (layout.side == TipSide::Free)
        arrow->SetVisible(false);
    else
        arrow->SetPosition(x, y);
    scene->AddClip(arrow);

    scene->AddClip(box);
    textWidth = box->frameWidth - 2 * TextMarginX;
    const char *body = text ? text : record.text;
    if (body && font.IsReady() && box->Surface()) {
        SDL_Rect area;
        area.x = TextMarginX;
        area.y = TextMarginY;
        // A box smaller than its margins is held to 0, as a width of -2 cast to Uint16 would
        // become 65534.
        area.w = static_cast<Uint16>(textWidth > 0 ? textWidth : 0);
        area.h = static_cast<Uint16>(box->frameHeight > 2 * TextMarginY ? box->frameHeight - 2 * TextMarginY : 0);
        font.DrawParagraph(box->Surface(), font.WrapText(body, textWidth, 0), &area, 0, -3);
        box->changed = 1;
    }
    box->z = layout.side == TipSide::Free ? FreeBoxDepth : arrow->z;
    box->SetPosition(layout.boxX, layout.boxY);

    // Forced and rank 0 tips are counted and stamped as well, so they also start the pause that
    // other tips must wait out.
    record.perGame += 1;
    record.perLevel += 1;
    record.showing = true;
    record.lastShown = Time;
    TimeLastTip = Time;

    ShownTip tip;
    tip.id = id;
    tip.box = box;
    tip.arrow = arrow;
    shownTips.push_back(tip);
    // The box got its z after AddClip, so the scene has to sort again.
    scene->MarkNeedsSort();
    return true;
}

Tips::TipLayout Tips::LayOut(int kind, int x, int y, int boxW, int boxH) const
{
    const int right = AreaX + AreaW;
    const int bottom = AreaY + AreaH;
    auto inside = [&](int bx, int by) {
        return bx >= AreaX && by >= AreaY && bx + boxW <= right && by + boxH <= bottom;
    };
    // std::clamp needs its upper bound not to lie below the lower one; std::max sees to that for a
    // box larger than the area, which then lands on the left or top edge.
    auto clampX = [&](int bx) { return std::clamp(bx, AreaX, std::max(AreaX, right - boxW)); };
    auto clampY = [&](int by) { return std::clamp(by, AreaY, std::max(AreaY, bottom - boxH)); };

    const std::vector<TipSide> sides = SidesFor(kind, x, y);
    TipLayout first{};
    for (size_t i = 0; i < sides.size(); ++i) {
        TipLayout l{sides[i], 0, 0};
        int w = 0;
        int h = 0;
        if (l.side != TipSide::Free)
            ArrowSize(ArrowRowFor(l.side), w, h);
        // Below and Above clamp only x, Right and Left only y; the other coordinate stays exact so
        // that inside can turn down a side without room. For the point (300, 200), arrows of 20 by
        // 30 and a box of 160 by 80, the unclamped results are (220, 230) Below, (220, 90) Above,
        // (320, 160) Right and (120, 160) Left.
        switch (l.side) {
        case TipSide::Below:
            l.boxX = clampX(x - boxW / 2);
            l.boxY = y + h;
            break;
        case TipSide::Above:
            l.boxX = clampX(x - boxW / 2);
            l.boxY = y - h - boxH;
            break;
        case TipSide::Right:
            l.boxX = x + w;
            l.boxY = clampY(y - boxH / 2);
            break;
        case TipSide::Left:
            l.boxX = x - w - boxW;
            l.boxY = clampY(y - boxH / 2);
            break;
        case TipSide::Free:
            l.boxX = clampX(x);
            l.boxY = clampY(y);
            break;
        }
        if (inside(l.boxX, l.boxY))
            return l;
        if (i == 0)
            first = l;
    }
    // Nowhere fits (a point far outside the play area): the first choice,
    // moved inside.
    first.boxX = clampX(first.boxX);
    first.boxY = clampY(first.boxY);
    return first;
}

// Takes the clips away but leaves the entry in shownTips for the caller to erase, which lets
// HideAll and Tick call it while they loop. With the pointers nulled, a second call removes
// nothing.
void Tips::Discard(ShownTip &tip)
{
    if (tip.box)
        scene->RemoveClip(tip.box, true);
    if (tip.arrow)
        scene->RemoveClip(tip.arrow, true);
    tip.box = nullptr;
    tip.arrow = nullptr;
    if (TipRecord *r = Find(tip.id))
        r->showing = false;
}

bool Tips::Hide(int id)
{
    for (auto it = shownTips.begin(); it != shownTips.end(); ++it) {
        if (it->id == id) {
            Discard(*it);
            // Erasing invalidates the iterator, so the search has to end here.
            shownTips.erase(it);
            return true;
        }
    }
    return false;
}

void Tips::HideAll()
{
    for (ShownTip &tip : shownTips)
        Discard(tip);
    shownTips.clear();
}

bool Tips::Tap(int x, int y)
{
    for (ShownTip &tip : shownTips) {
        // A box that is already fading takes no more taps, so a second tap on it returns false.
        if (tip.fade == 0 && tip.box && tip.box->IsInside(x, y)) {
            tip.fade = 1;
            return true;
        }
    }
    return false;
}

// perLevel and lastShown are left alone here; StartLevel clears those.
void Tips::NewGame()
{
    HideAll();
    TimeLastTip = NeverShown;
    for (TipRecord &r : records)
        r.perGame = 0;
}

// With all stamps back at NeverShown the first tip of a level waits for no pause, while perGame
// goes on counting across levels.
void Tips::StartLevel(int level)
{
    HideAll();
    CurrLevel = level;
    TimeLastTip = NeverShown;
    for (TipRecord &r : records) {
        r.perLevel = 0;
        r.lastShown = NeverShown;
    }
}

void Tips::AdvanceTime(int ms)
{
    int64_t next = std::max<int64_t>(int64_t{Time} + ms, 0);
    if (next > MaxTime) {
        // The limits only look at how long ago a stamp was, up to 100 s:
        // Time and every stamp move back together.
        const int64_t shift = next - MaxTime / 2;
        // From Time 999999990 a step of 20 gives 1000000010, a shift of 500000010 and a new Time
        // of 500000000. A stamp of 999950000 becomes 499949990 and is still 50010 ms ago.
        next -= shift;
        TimeLastTip = MoveBack(TimeLastTip, shift);
        for (TipRecord &r : records)
            r.lastShown = MoveBack(r.lastShown, shift);
    }
    Time = static_cast<int32_t>(next);
}

void Tips::Tick(int ms)
{
    AdvanceTime(ms);
    for (ShownTip &tip : shownTips) {
        if (tip.fade == 0) {
            tip.shownMs += ms;
            // The tick that ends the stay only sets fade; the first change of alpha comes with the
            // next one.
            if (tip.shownMs >= StayMs)
                tip.fade = 1;
            continue;
        }
        if (!tip.box)
            continue;
        // A waypoint is queued only while the box has none, so the ticks of one fade do not pile
        // them up. The arrow gets none and fades in place.
        if (tip.box->waypoints.empty()) {
            Waypoint drift;
            drift.x = tip.box->x;
            drift.y = -1000;
            drift.speed = DriftSpeed;
            tip.box->QueueWaypoint(drift, true, KeepDepth);
        }
        if (tip.box->Surface())
            FadeAlpha(tip.box->Surface(), FadeStep);
        if (tip.arrow->Surface())
            FadeAlpha(tip.arrow->Surface(), FadeStep);
        tip.box->changed = 1;
        tip.arrow->changed = 1;
        // One step is taken per call, whatever ms is. The 85th step starts from 253, the first
        // value to reach 252: the clips go, and fade becomes 256, which the erasing loop below
        // picks up in the same tick.
        const int before = tip.fade;
        tip.fade += FadeStep;
        if (before >= 252)
            Discard(tip);
    }
    // Erasing inside the loop above would invalidate its iterators.
    for (auto it = shownTips.begin(); it != shownTips.end();) {
        if (it->fade > 254)
            it = shownTips.erase(it);
        else
            ++it;
    }
}

void Tips::Save(const std::string &prefix)
{
    const std::string base = prefix + "Tips.";
    Properties.ExchangeInt(base.c_str(), "Time", Time, 1, false);
    Properties.ExchangeInt(base.c_str(), "TimeLastTip", TimeLastTip, 1, false);
    Properties.ExchangeInt(base.c_str(), "CurrLevel", CurrLevel, 1, false);
    for (size_t i = 0; i < records.size(); ++i) {
        char name[32];
        // The key holds the record's position, not its id, so reordering the table would hand
        // saved counters to other tips.
        std::snprintf(name, sizeof name, "TipsNumber%zu", i);
        char text[48];
        // A record shown twice this game, once on this level and last at 45000 is stored as "2 1
        // 45000".
        std::snprintf(text, sizeof text, "%d %d %d", records[i].perGame, records[i].perLevel, records[i].lastShown);
        std::string value = text;
        Properties.ExchangeString(base.c_str(), name, value, 1, false);
    }
}

bool Tips::Load(const std::string &prefix)
{
    HideAll();
    const std::string base = prefix + "Tips.";
    Properties.ExchangeInt(base.c_str(), "Time", Time, 0, true);
    Properties.ExchangeInt(base.c_str(), "TimeLastTip", TimeLastTip, 0, true);
    Properties.ExchangeInt(base.c_str(), "CurrLevel", CurrLevel, 0, true);
    // Time comes first because LoadedStamp holds the stamps to it.
    Time = std::clamp(Time, 0, MaxTime);
    TimeLastTip = LoadedStamp(TimeLastTip, Time);
    // A negative odd level would give -1 from CurrLevel % 2, which matches neither parity 0 nor 1.
    CurrLevel = std::max(CurrLevel, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "TipsNumber%zu", i);
        std::string value;
        Properties.ExchangeString(base.c_str(), name, value, 0, true);
        int numbers[3] = {0, 0, NeverShown};
        ScanInts(value, numbers, 3);
        // The cap leaves room for the += 1 in Show, which would overflow a counter loaded at the
        // int maximum.
        records[i].perGame = std::clamp(numbers[0], 0, MaxShows);
        records[i].perLevel = std::clamp(numbers[1], 0, MaxShows);
        records[i].lastShown = LoadedStamp(numbers[2], Time);
        records[i].showing = false;
    }
    return true;
}
