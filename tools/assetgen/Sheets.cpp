// Review pictures: a contact sheet of every clip-table row and a mock play
// screen composed from the generated pieces at their row positions.

#include "Families.h"
#include "Paint.h"
#include "Text.h"

#include "clips/ClipTable.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int SheetWidth = 2600;
// Measure and WriteContactSheet both use this factor, so the reserved space and the drawn frames
// stay in step.
constexpr int Zoom = 2;
constexpr int Gap = 12;
constexpr int LabelHeight = 16;

void Checker(cairo_t *cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The clip trims squares that stick out at the right and bottom: in a box 20 wide, the third
    // column would reach 24.
    cairo_clip(cr);
    Source(cr, Rgb(205, 208, 214));
    cairo_paint(cr);
    Source(cr, Rgb(232, 234, 238));
    for (int j = 0; j * 8 < h; ++j) {
        // Odd lines start one square further right, and the step of 2 leaves the base colour
        // between squares. The pattern shows where a frame is transparent.
        for (int i = (j % 2); i * 8 < w; i += 2) {
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
        }
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

// Paints an image (or one frame of it) enlarged without smoothing.
void PaintImage(cairo_t *cr, const Image &image, double x, double y, int zoom, int srcX = 0, int srcW = -1)
{
    if (srcW < 0) {
        srcW = image.w;
    }
    // Cutting the frame out first means the paint below covers just that frame and not its
    // neighbours in the strip.
    Canvas c(Crop(image, srcX, 0, srcW, image.h));
    cairo_save(cr);
    // Translate comes before scale so that x and y are not enlarged too.
    cairo_translate(cr, x, y);
    cairo_scale(cr, zoom, zoom);
    cairo_set_source_surface(cr, c.Surface(), 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source
    // surface.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

// One table row as laid out on the sheet. frameW and frameH are unzoomed pixels, while w and h are
// the space taken on the sheet, label and zoom included.
struct Item {
    int row;
    int frames;
    int frameW;
    int frameH;
    int perLine; // frames per line inside the item
    int w;
    int h;
};

Item Measure(const AssetSet &assets, int row)
{
    const ClipDesc &d = ClipTable[row];
    const Image &img = assets.RowImage(static_cast<ClipRow>(row));
    // Frames lie side by side in one image, so a frame's width is the image width divided by the
    // frame count, which must not be 0.
    Item it{row, d.Frames, img.w / d.Frames, img.h, 0, 0, 0};
    const int cellW = it.frameW * Zoom + 2;
    // With 2576 usable pixels, frames 100 wide make cells of 202 and fit 12 to a line. The minimum
    // of 1 keeps a very wide frame from giving 0, which would break the division below.
    it.perLine = std::max(1, std::min(it.frames, (SheetWidth - 2 * Gap) / cellW));
    // Rounds up, so 30 frames at 12 per line take 3 lines.
    const int lines = (it.frames + it.perLine - 1) / it.perLine;
    // Measuring text needs a cairo context, and the sheet itself cannot exist until the layout
    // gives its height.
    Canvas scratch(4, 4);
    // WriteContactSheet builds the same text again when drawing; change both together, or the
    // measured width no longer fits. File must have at least 7 characters, as that many are
    // skipped.
    std::string label = std::to_string(row) + "  " + std::string(d.File + 7) + "  (" + std::to_string(d.Frames) + ")";
    it.w = std::max(int(TextWidth(scratch.Cr(), Font{Face::Sans, 11}, label)) + 4, it.perLine * cellW);
    it.h = LabelHeight + lines * (it.frameH * Zoom + 2);
    return it;
}

} // namespace

void WriteContactSheet(const AssetSet &assets, const std::string &path)
{
    std::vector<Item> items;
    for (int row = 0; row < ClipRowCount; ++row) {
        if (!ClipTable[row].IsEmpty() && assets.Find(ClipTable[row].File)) {
            items.push_back(Measure(assets, row));
        }
    }
    // Flow layout, left to right, line by line.
    struct Placed {
        Item item;
        int x;
        int y;
    };
    std::vector<Placed> placed;
    int x = Gap;
    int y = Gap + 30;
    int lineH = 0;
    for (const Item &it : items) {
        // Starts a new line when the item would cross the right margin, at 2588. The test on x
        // keeps an item wider than the sheet from leaving an empty line above itself.
        if (x + it.w > SheetWidth - Gap && x > Gap) {
            x = Gap;
            y += lineH + Gap;
            lineH = 0;
        }
        placed.push_back(Placed{it, x, y});
        x += it.w + Gap;
        lineH = std::max(lineH, it.h);
    }
    // The last line has not been added to y yet, so its height is counted here.
    const int height = y + lineH + Gap;
    Canvas sheet(SheetWidth, height);
    cairo_t *cr = sheet.Cr();
    Source(sheet.Cr(), Rgb(248, 248, 250));
    cairo_paint(cr);
    DrawText(cr, Font{Face::SansBold, 16}, Gap, 24, "Rainbow Drops: every clip-table row, frames at 2x", Ink);
    const Font label{Face::Sans, 11};
    for (const Placed &p : placed) {
        const Item &it = p.item;
        const ClipDesc &d = ClipTable[it.row];
        std::string name = d.File + 7;
        std::string text = std::to_string(it.row) + "  " + name + "  (" + std::to_string(it.frames) + ")";
        DrawText(cr, label, p.x, p.y + 12, text, Ink);
        const Image &img = assets.RowImage(static_cast<ClipRow>(it.row));
        for (int f = 0; f < it.frames; ++f) {
            int fx = p.x + (f % it.perLine) * (it.frameW * Zoom + 2);
            int fy = p.y + LabelHeight + (f / it.perLine) * (it.frameH * Zoom + 2);
            Checker(cr, fx, fy, it.frameW * Zoom, it.frameH * Zoom);
            PaintImage(cr, img, fx, fy, Zoom, f * it.frameW, it.frameW);
        }
    }
    cairo_surface_flush(sheet.Surface());
    if (cairo_surface_write_to_png(sheet.Surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path);
    }
}

namespace {

// Draws frame f of a row with its top-left at (x, y) on the 1x screen.
void Place(cairo_t *cr, const AssetSet &assets, ClipRow row, double x, double y, int frame = 0)
{
    const ClipDesc &desc = ClipTable[Index(row)];
    // A row without artwork is left out of the picture instead of stopping it. frame must be below
    // the row's frame count.
    if (!assets.Find(desc.File)) {
        return;
    }
    const Image &img = assets.RowImage(row);
    const int fw = img.w / desc.Frames;
    PaintImage(cr, img, x, y, 1, frame * fw, fw);
}

void PlaceAtRow(cairo_t *cr, const AssetSet &assets, ClipRow row, int frame = 0)
{
    const ClipDesc &desc = ClipTable[Index(row)];
    Place(cr, assets, row, desc.X, desc.Y, frame);
}

} // namespace

void WriteMockScreen(const AssetSet &assets, const std::string &path)
{
    // Pieces are painted from back to front, so the order of the calls below decides what covers
    // what.
    Canvas screen(320, 240);
    cairo_t *cr = screen.Cr();
    Place(cr, assets, ClipRow::SkyFirst, 0, 0);
    // The white veil of a level a third done (alpha 100 of 255).
    cairo_rectangle(cr, 0, 0, 280, 240);
    cairo_set_source_rgba(cr, 1, 1, 1, 100.0 / 255);
    cairo_fill(cr);
    // The rainbow revealed over its right 40 percent, with the soft edge.
    {
        const Image &rain = assets.RowImage(ClipRow::Rainbow);
        // The asset set is read-only here, so the fading is done on a copy.
        Image part = rain;
        int edge = int(rain.w * 0.6);
        for (int yy = 0; yy < part.h; ++yy) {
            for (int xx = 0; xx < part.w; ++xx) {
                // For a rainbow 200 wide, edge is 120: t is 0 up to x 100, 0.5 at 110 and 1 from
                // 120 on.
                double t = std::clamp((xx - (edge - 20)) / 20.0, 0.0, 1.0);
                part.At(xx, yy)[3] = uint8_t(part.At(xx, yy)[3] * t);
            }
        }
        Canvas c(part);
        cairo_set_source_surface(cr, c.Surface(), -2, -1);
        cairo_paint(cr);
    }
    for (ClipRow row : {ClipRow::FrameTopLeft, ClipRow::FrameLeft, ClipRow::FrameTop, ClipRow::FrameCrown,
                        ClipRow::FrameBottomRight}) {
        PlaceAtRow(cr, assets, row);
    }
    // Tree slot markers (anchor 5, 0) and a few drops in the tree.
    const int slots[7][2] = {{223, 72}, {232, 90}, {240, 108}, {244, 124}, {248, 142}, {250, 160}, {254, 178}};
    for (int c = 0; c < 7; ++c) {
        Place(cr, assets, ClipRow::MarkerBornFirst + c, slots[c][0] - 5, slots[c][1], c < 3 ? 3 : 7);
    }
    for (int c = 0; c < 3; ++c) {
        Place(cr, assets, ClipRow::DropUnderFirst + c, slots[c][0], slots[c][1]);
    }
    // Two drops in the ring of skipped colours around (240, 32), and its count.
    Place(cr, assets, ClipRow::RingDropFirst + 6, 257, 32);
    Place(cr, assets, ClipRow::RingDropFirst + 5, 225, 25);
    Place(cr, assets, ClipRow::RingCount, 239, 36);
    // The field: 11 columns from x 15, rows from y 84, cells 18 x 14.
    Rng rng(7);
    // The fixed seed gives the same field on every run. Each cell draws its colour before the
    // choice of picture, so the special cells do not shift the colours that follow.
    for (int col = 0; col < 11; ++col) {
        int height = 3 + rng.Int(5);
        for (int r = 0; r < height; ++r) {
            // r counts upwards from the bottom row, 9. The tallest column, 7 drops, therefore ends
            // at row 3.
            int row = 9 - r;
            int colour = rng.Int(7);
            bool top = r == height - 1;
            const ClipRow look = top ? ClipRow::DropNoneFirst : ClipRow::DropUnderFirst;
            if (col == 4 && top) {
                Place(cr, assets, ClipRow::DropActiveOkFirst + colour, 15 + col * 18, 84 + row * 14, 2);
            } else if (col == 7 && r == 1) {
                Place(cr, assets, ClipRow::BonusLight, 15 + col * 18 - 4, 84 + row * 14 - 4, 4);
            } else {
                Place(cr, assets, look + colour, 15 + col * 18, 84 + row * 14);
            }
        }
    }
    // A drop falling from the cloud, with its mist.
    Place(cr, assets, ClipRow::DropBornFirst + 3, 141, 60, 6);
    const Image &mist = assets.RowImage(ClipRow::Mist);
    // The strip holds five frames. Half of what a frame has beyond the 18 pixel cell is taken off
    // x, which centres the mist on column 2.
    Place(cr, assets, ClipRow::Mist, 15 + 2 * 18 - (mist.w / 5 - 18) / 2, 84 + 6 * 14 - (mist.h - 16) / 2, 2);
    // Satellite balls around a drop.
    for (int i = 0; i < 5; ++i) {
        // For i from 0 to 4 the frame works out as 26, 33, 28, 32 and 27.
        Place(cr, assets, ClipRow::SmallBalls, 60 + i * 5, 150 + (i % 2) * 6, (2 * 2 + i % 2) * 6 + 2 + i % 3);
    }
    {
        const Image &cloud = assets.RowImage(ClipRow::CloudFirst);
        Place(cr, assets, ClipRow::CloudFirst, 144 - cloud.w / 2, 42 - cloud.h / 2);
    }
    for (ClipRow row : {ClipRow::NewGameButton, ClipRow::DemoButton, ClipRow::OptionsButton, ClipRow::QuitButton,
                        ClipRow::HelpButton, ClipRow::LogoButton}) {
        PlaceAtRow(cr, assets, row, row == ClipRow::OptionsButton ? 2 : 0);
    }
    PlaceAtRow(cr, assets, ClipRow::FrameGround);
    // Painted a second time so that it lies over the ground picture where the two meet.
    PlaceAtRow(cr, assets, ClipRow::QuitButton);
    for (ClipRow row : {ClipRow::DropsLabel, ClipRow::ScoreLabel, ClipRow::LevelLabel}) {
        PlaceAtRow(cr, assets, row);
    }
    // The level, score and drops boxes with their digits, below the field.
    {
        const Image &boxes = assets.RowImage(ClipRow::ScoreFrames);
        const int fw = boxes.w / 6;
        Place(cr, assets, ClipRow::ScoreFrames, 20, 226, 0);
        Place(cr, assets, ClipRow::ScoreFrames, 94, 226, 1);
        Place(cr, assets, ClipRow::ScoreFrames, 166, 226, 1);
        const Image &font = assets.RowImage(ClipRow::ScoreFont);
        // Glyph runs from the marker row.
        std::vector<std::pair<int, int>> runs;
        // The pixel in the top left corner defines the separator colour. If S is that colour, a
        // marker row S S G G G S G G gives the runs (2, 3) and (6, 2).
        const uint8_t *sep = font.At(0, 0);
        for (int xx = 0; xx < font.w;) {
            if (std::equal(sep, sep + 4, font.At(xx, 0))) {
                ++xx;
                continue;
            }
            int start = xx;
            // The width test comes first, so a glyph that touches the right edge ends there
            // without a read past the row.
            while (xx < font.w && !std::equal(sep, sep + 4, font.At(xx, 0))) {
                ++xx;
            }
            runs.emplace_back(start, xx - start);
        }
        // Draws a number centred in the box at bx. The font's first ten runs must be the digits 0
        // to 9 in order, and value may not be negative, since a minus sign has no run.
        auto number = [&](int value, int bx, int by) {
            std::string s = std::to_string(value);
            int width = 0;
            for (char ch : s) {
                width += runs[size_t(ch - '0')].second;
            }
            int xx = bx + fw / 2 - width / 2;
            int yy = by + (boxes.h - font.h) / 2 + 2;
            for (char ch : s) {
                auto run = runs[size_t(ch - '0')];
                Canvas glyph(Crop(font, run.first, 1, run.second, font.h - 1));
                cairo_set_source_surface(cr, glyph.Surface(), xx, yy);
                cairo_paint(cr);
                xx += run.second;
            }
        };
        number(1, 20, 226);
        number(37, 94, 226);
        number(58, 166, 226);
    }
    // A tip pointing at a drop.
    {
        const Image &box = assets.RowImage(ClipRow::TipBackground);
        const Image &arrow = assets.RowImage(ClipRow::TipArrowDown);
        // The middle of field column 4, whose top drop is the active one. The arrow ends at ay and
        // the box stands on the arrow.
        int ax = 15 + 4 * 18 + 9;
        int ay = 150;
        Place(cr, assets, ClipRow::TipArrowDown, ax - arrow.w / 4, ay - arrow.h);
        Place(cr, assets, ClipRow::TipBackground, ax - (box.w - 12) / 2, ay - arrow.h - box.h);
    }
    Image mock = screen.ToImage();
    Canvas big(Enlarge(mock, 3));
    cairo_surface_flush(big.Surface());
    if (cairo_surface_write_to_png(big.Surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path);
    }
}
