#include "shots/Readability.h"

#include "base/StartupTables.h"
#include "game/Game.h"
#include "game/GameField.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace shots {

namespace {

// Every look of a colour drop is 18 x 16.
constexpr int DropHeight = 16;
// Colours the staged ring holds.
constexpr int RingHeld = 6;
// Share of a ring drop's pixels that must be its own, not another's.
constexpr double RingApart = 0.9;
// Share of pixels that may differ where something small (a satellite)
// passes in front; any other picture differs in well over half of them.
constexpr double MayDiffer = 0.45;
// The bottom row's drops may hide their lowest 4 pixels in the grass; the
// top 2 rows of a drop overlap the drop above. Rows of a drop shown:
constexpr int FirstDropRow = 2;
constexpr int LastDropRow = 11;
// The bottom row keeps this share of the saturation the row above shows.
constexpr double SaturationKept = 0.9;
// Pictures in front of the field's bottom row: the ground strip, the
// labels of the bar, the end-of-level prompt and the demonstration's text.
constexpr ClipRow FrontOfBottomRow[] = {ClipRow::FrameGround, ClipRow::LevelLabel,   ClipRow::ScoreLabel,
                                        ClipRow::DropsLabel,  ClipRow::ContinueText, ClipRow::DemoText};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct CellMatch {
    double differ = 1;     // share of compared pixels that differ from the look
    double saturation = 0; // the shot's saturation against the look's
};

// How the shot shows the cell (column, row) of a field whose first column
// starts at left, against the resting looks drawn at the bottom row's first
// cell: the best-fitting look, in the middle columns of the drop and its
// rows FirstDropRow .. LastDropRow.
CellMatch MatchCell(const Picture &shot, const std::vector<Picture> &looks, int column, int row)
{
    const int dx = playarea::CellWidth * column;
    const int dy = playarea::CellY(row) - playarea::CellY(playarea::FieldRows - 1);
    CellMatch best;
    for (const Picture &look : looks) {
        const SDL_Rect box = OpaqueBox(look);
        const int top = playarea::CellY(playarea::FieldRows - 1);
        int compared = 0;
        int differ = 0;
        double shotSat = 0;
        double lookSat = 0;
        for (int y = top + FirstDropRow; y <= top + LastDropRow; ++y)
            for (int x = box.x + box.w / 5; x < box.x + box.w - box.w / 5; ++x) {
                const int sx = x + dx;
                const int sy = y + dy;
                if (!look.opaque[y * W + x] || sx < 0 || sx >= W || sy < 0 || sy >= H)
                    continue;
                ++compared;
                differ += Near(look.rgb[y * W + x], shot.rgb[sy * W + sx]) ? 0 : 1;
                shotSat += Saturation(shot.rgb[sy * W + sx]);
                lookSat += Saturation(look.rgb[y * W + x]);
            }
        if (compared == 0)
            continue;
        const double share = static_cast<double>(differ) / compared;
        if (share < best.differ) {
            best.differ = share;
            best.saturation = lookSat > 0 ? shotSat / lookSat : 0;
        }
    }
    return best;
}

} // namespace

int CheckRing(const Picture &shot)
{
    std::vector<Picture> looks(RingHeld);
    Picture count;
    for (int c = 0; c < RingHeld; ++c)
        if (!Render({"ring drop", ClipRow::RingDropFirst + c, 0, true, ColourRingPoints[c].x, ColourRingPoints[c].y},
                    looks[static_cast<size_t>(c)])) {
            std::printf("rdshots: FAIL ring: no picture for the ring's drop of colour %d\n", c);
            return 1;
        }
    Render({"ring count", ClipRow::RingCount, 0, true, playarea::RingCountX, playarea::RingCountY}, count);
    int failures = 0;
    for (int c = 0; c < RingHeld; ++c) {
        const Picture &look = looks[static_cast<size_t>(c)];
        int opaque = 0;
        int own = 0;
        int differ = 0;
        for (int i = 0; i < W * H; ++i) {
            if (!look.opaque[i])
                continue;
            ++opaque;
            bool shared = count.touched[i];
            for (int k = 0; k < RingHeld && !shared; ++k)
                shared = k != c && looks[static_cast<size_t>(k)].touched[i];
            if (shared)
                continue;
            ++own;
            differ += Near(look.rgb[i], shot.rgb[i]) ? 0 : 1;
        }
        const double apart = opaque > 0 ? static_cast<double>(own) / opaque : 0;
        const double shown = own > 0 ? 1.0 - static_cast<double>(differ) / own : 0;
        const bool ok = apart >= RingApart && shown >= 1.0 - MayDiffer;
        failures += ok ? 0 : 1;
        std::printf("rdshots: %s ring colour %d: %.0f %% of its pixels its own (%.0f %% needed), %.0f %% of "
                    "those shown\n",
                    ok ? "ok  " : "FAIL", c, apart * 100, RingApart * 100, shown * 100);
    }
    return failures;
}

int CheckBottomRow(const Picture &shot, int columns)
{
    const int bottom = playarea::FieldRows - 1;
    const int top = playarea::CellY(bottom);
    const int grassFrom = top + LastDropRow + 1;
    int failures = 0;

    // What lies in front of the field at the bottom: the ground strip and
    // the bar's labels at their rows' places, and the bar's number boxes.
    int covering = 0;
    for (ClipRow row : FrontOfBottomRow) {
        Picture p;
        if (!Render({"front", row}, p))
            continue;
        for (int y = top; y < grassFrom; ++y)
            for (int x = playarea::AreaX; x < playarea::AreaX + playarea::FieldAreaW; ++x)
                covering += p.touched[y * W + x] ? 1 : 0;
    }
    const bool clear = covering == 0 && playarea::BarY >= top + DropHeight;
    failures += clear ? 0 : 1;
    std::printf("rdshots: %s bottom row in front: %d pixels of the grass and the bar's labels above y %d, the "
                "number boxes from y %d (the row ends at y %d)\n",
                clear ? "ok  " : "FAIL", covering, grassFrom, playarea::BarY, top + DropHeight - 1);

    const int left = playarea::FieldLeft(columns);
    std::vector<Picture> looks;
    for (ClipRow base : {ClipRow::DropNoneFirst, ClipRow::DropUnderFirst})
        for (int colour = 0; colour <= LastDropColour; ++colour) {
            Picture look;
            if (Render({"drop", base + colour, 0, true, left, top}, look))
                looks.push_back(look);
        }
    std::vector<double> differ[2];
    std::vector<double> saturation[2];
    for (int c = 0; c < columns; ++c)
        for (int k = 0; k < 2; ++k) {
            const CellMatch m = MatchCell(shot, looks, c, bottom - k);
            differ[k].push_back(m.differ);
            saturation[k].push_back(m.saturation);
        }
    const double differBottom = Median(differ[0]);
    const double satBottom = Median(saturation[0]);
    const double satAbove = Median(saturation[1]);
    const bool shown = !looks.empty() && differBottom <= MayDiffer && satBottom >= SaturationKept * satAbove;
    failures += shown ? 0 : 1;
    std::printf("rdshots: %s bottom row shown: %.0f %% of its drops' pixels differ from their looks (%.0f %% "
                "allowed, %.0f %% in the row above); saturation %.0f %% of the looks' (%.0f %% in the row above)\n",
                shown ? "ok  " : "FAIL", differBottom * 100, MayDiffer * 100, Median(differ[1]) * 100, satBottom * 100,
                satAbove * 100);
    return failures;
}

} // namespace shots
