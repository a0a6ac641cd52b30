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

namespace {

// Arrow blink: one frame per this many ms.
constexpr int ArrowDelayMs = 400;
// Inner margins of the text in the box.
constexpr int TextMarginX = 6;
constexpr int TextMarginY = 12;
// Box depth of a tip without an arrow.
constexpr int FreeBoxDepth = -3000;
// Speed at which a fading box drifts up.
constexpr double DriftSpeed = 0.0015;

// A stamp moved back by shift; one that falls before the start of play
// is long enough ago to count as never.
int32_t MoveBack(int32_t stamp, int64_t shift)
{
    const int64_t moved = int64_t{stamp} - shift;
    return stamp == NeverShown || moved < 0 ? NeverShown : static_cast<int32_t>(moved);
}

// A loaded stamp held to never or 0 .. time.
int32_t LoadedStamp(int32_t stamp, int32_t time)
{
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
        if (end == at)
            return;
        values[i] = static_cast<int>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
        at = end;
    }
}

bool IsSideKind(int kind)
{
    return kind >= 3 && kind <= 5;
}

// Whether the box goes below (kinds 0-2) or right of (kinds 3-5) the arrow.
bool IsUp(int kind, int x, int y)
{
    switch (kind) {
    case 0: return y < 120;
    case 1: return false;
    case 2: return true;
    case 3: return x < 120;
    case 4: return true;
    case 5: return false;
    default: return true;
    }
}

}

Tips::Tips(LEngine *scene, const TipRecord *table, int count)
    : scene(scene), records(table, table + (count > 0 ? count : 0))
{
    if (const LClip *strip = ClipLibrary.Get(FontRow))
        font.FromSurface(strip->Surface(), GlyphOrderAscii);
}

Tips::~Tips()
{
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
    if (r->parity != -1 && r->parity != CurrLevel % 2)
        return false;
    if (r->rank == 0 || force)
        return true;
    if (r->perGame >= r->maxPerGame || r->perLevel >= r->maxPerLevel)
        return false;
    if (int64_t{Time} - r->lastShown < SameTipPauseMs)
        return false;
    if (int64_t{Time} - TimeLastTip < AnyTipPauseMs)
        return false;
    if (!shownTips.empty())
        return false;
    for (const TipRecord &other : records)
        if (other.rank != 0 && other.rank < r->rank && other.perLevel == 0)
            return false;
    return true;
}

bool Tips::Show(int id, int x, int y, const char *text, bool force)
{
    if (demo || !Globals.ShowTips || !CanShow(id, force))
        return false;
    Hide(id);
    TipRecord &record = *Find(id);
    if (record.showing)
        return false;

    Sound.Play(SoundTips, 2);

    const int kind = record.kind;
    const bool up = IsUp(kind, x, y);

    int arrowRow;
    if (IsSideKind(kind))
        arrowRow = up ? ArrowLeftRow : ArrowRightRow;
    else
        arrowRow = up ? ArrowUpRow : ArrowDownRow;
    LClip *arrow = ClipLibrary.Load(arrowRow, true);
    LClip *box = ClipLibrary.Load(BackgroundRow, true);
    if (!arrow || !box) {
        delete arrow;
        delete box;
        return false;
    }

    arrow->SetDelay(ArrowDelayMs);
    const int w = arrow->frameWidth;
    const int h = arrow->frameHeight;
    if (IsSideKind(kind))
        arrow->SetAnchor(up ? 0 : w, h / 2);
    else
        arrow->SetAnchor(w / 2, up ? 0 : h);
    if (kind == 6)
        arrow->SetVisible(false);
    else
        arrow->SetPosition(x, y);
    scene->AddClip(arrow);

    scene->AddClip(box);
    textWidth = box->frameWidth - 2 * TextMarginX;
    if (x == TipNoPoint && y == TipNoPoint) {
        x = AreaX + (AreaW - box->frameWidth) / 2;
        y = (AreaH - box->frameHeight) / 4;
    }

    const char *body = text ? text : record.text;
    if (body && font.IsReady() && box->Surface()) {
        SDL_Rect area;
        area.x = TextMarginX;
        area.y = TextMarginY;
        area.w = static_cast<Uint16>(textWidth > 0 ? textWidth : 0);
        area.h = static_cast<Uint16>(box->frameHeight > 2 * TextMarginY ? box->frameHeight - 2 * TextMarginY : 0);
        font.DrawParagraph(box->Surface(), font.WrapText(body, textWidth, 0), &area, 0, -3);
        box->changed = 1;
    }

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
    Place(shownTips.back(), x, y);
    scene->MarkNeedsSort();
    return true;
}

void Tips::Place(ShownTip &tip, int x, int y)
{
    const TipRecord *record = Record(tip.id);
    const int kind = record ? record->kind : 6;
    const bool up = IsUp(kind, x, y);
    LClip &box = *tip.box;
    LClip &arrow = *tip.arrow;
    double bx;
    double by;
    if (kind == 6) {
        bx = box.frameWidth + x > AreaX + AreaW ? AreaX + AreaW - box.frameWidth : x;
        if (bx < AreaX)
            bx = AreaX;
        by = y;
        box.z = FreeBoxDepth;
    } else if (IsSideKind(kind)) {
        bx = up ? x + arrow.frameWidth : x - arrow.frameWidth - box.frameWidth;
        by = y - box.frameHeight / 2;
        box.z = arrow.z;
    } else {
        // Limited by the text width, not the box width.
        const int W = textWidth;
        bx = x - W / 2;
        if (bx < AreaX)
            bx = AreaX;
        if (W + bx > ScreenW)
            bx = ScreenW - 15 - W;
        by = up ? y + arrow.frameHeight : y - arrow.frameHeight - box.frameHeight;
        box.z = arrow.z;
    }
    box.SetPosition(bx, by);
}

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
        if (tip.fade == 0 && tip.box && tip.box->IsInside(x, y)) {
            tip.fade = 1;
            return true;
        }
    }
    return false;
}

void Tips::NewGame()
{
    HideAll();
    TimeLastTip = NeverShown;
    for (TipRecord &r : records)
        r.perGame = 0;
}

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
            if (tip.shownMs >= StayMs)
                tip.fade = 1;
            continue;
        }
        if (!tip.box)
            continue;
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
        const int before = tip.fade;
        tip.fade += FadeStep;
        if (before >= 252)
            Discard(tip);
    }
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
        std::snprintf(name, sizeof name, "TipsNumber%zu", i);
        char text[48];
        std::snprintf(text, sizeof text, "%d %d %d", records[i].perGame, records[i].perLevel,
                      records[i].lastShown);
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
    Time = std::clamp(Time, 0, MaxTime);
    TimeLastTip = LoadedStamp(TimeLastTip, Time);
    CurrLevel = std::max(CurrLevel, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "TipsNumber%zu", i);
        std::string value;
        Properties.ExchangeString(base.c_str(), name, value, 0, true);
        int numbers[3] = {0, 0, NeverShown};
        ScanInts(value, numbers, 3);
        records[i].perGame = std::clamp(numbers[0], 0, MaxShows);
        records[i].perLevel = std::clamp(numbers[1], 0, MaxShows);
        records[i].lastShown = LoadedStamp(numbers[2], Time);
        records[i].showing = false;
    }
    return true;
}
