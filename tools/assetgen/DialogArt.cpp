// Dialog pictures: the options, message and help windows with their labels,
// dialog buttons, check box, volume slider, and the tips box with its arrows.

#include "Families.h"
#include "Paint.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

const Col PanelTop = Rgb(255, 252, 242);
const Col PanelBottom = Rgb(226, 240, 252);
const Col Frame = Rgb(120, 150, 200);
const Font Label{Face::SansBold, 9};

// A rectangular dialog face: soft gradient, an inset rounded frame and a
// thin rainbow along the top.
void DialogFace(cairo_t *cr, int w, int h)
{
    // The square fill covers the whole canvas, so the corners outside the rounded frame are opaque
    // too and the dialog needs no transparency.
    cairo_rectangle(cr, 0, 0, w, h);
    Source(cr, Rgb(150, 175, 215));
    cairo_fill(cr);
    // The inset of 1.5 puts the centre of the 1 wide outline in the middle of a pixel: it covers 1
    // to 2 at the left and top, and stays sharp on the straight sides.
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 7);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, 0, 0, h);
    Stop(g, 0, PanelTop);
    Stop(g, 1, PanelBottom);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern since cairo_set_source, so this gives up
    // only the local one. The same pairing follows each gradient below.
    cairo_pattern_destroy(g);
    Source(cr, White, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Seven stripes of 0.8 take up y 4 to 9.6, so text on a dialog has to stay below that.
    for (int k = 0; k < 7; ++k) {
        cairo_rectangle(cr, 8, 4 + k * 0.8, w - 16, 0.8);
        Source(cr, DropColour(k), 0.55);
        cairo_fill(cr);
    }
}

void Separator(cairo_t *cr, double x0, double x1, double y)
{
    cairo_move_to(cr, x0, y + 0.5);
    cairo_line_to(cr, x1, y + 0.5);
    Source(cr, Frame, 0.45);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void RightAligned(cairo_t *cr, Font font, double right, double y, const std::string &text, Col c)
{
    // The start is rounded to a whole pixel, which can move the right edge by up to half a pixel
    // from the asked position.
    DrawText(cr, font, std::round(right - TextWidth(cr, font, text)), y, text, c);
}

// Dialog buttons: normal, pressed, highlighted.
Image DialogButton(int w, int h, const std::string &label, Col base)
{
    std::vector<Image> frames;
    for (int f = 0; f < 3; ++f) {
        Canvas c(w, h);
        cairo_t *cr = c.Cr();
        double brightness = f == 0 ? 1.0 : f == 1 ? 0.82 : 1.16;
        // Pressing lowers the label by a pixel and the panel's top by half a pixel. The panel's
        // height shrinks by the same half, so its bottom stays at h - 0.5 and the button seems
        // pushed in, not moved.
        double shift = f == 1 ? 1 : 0;
        if (f == 2) {
            // Painted before the panel, which covers nearly the whole of it; what remains is a
            // pale rim around the highlighted button.
            RoundedRect(cr, 0, 0, w, h, 6);
            Source(cr, Rgb(255, 245, 180), 0.6);
            cairo_fill(cr);
        }
        GlossyPanel(cr, 0.5, 0.5 + shift * 0.5, w - 1, h - 1 - shift * 0.5, 5.5, base, brightness);
        Font font{Face::SansBold, h >= 18 ? 10.0 : 9.0};
        double tw = TextWidth(cr, font, label);
        // Puts the baseline a little over a third of the font size below the middle, so that
        // capitals look centred. A height of 16 with size 9 gives round(8 + 3.24) = 11, and 12
        // when pressed; a height of 18 with size 10 gives 13 and 14.
        double baseline = std::round(h / 2.0 + font.size * 0.36) + shift;
        DrawTextHalo(cr, font, std::round((w - tw) / 2), baseline, label, White, Darken(base, 0.55), 1.0, 0.75);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

// Check box frames: unchecked normal, pressed, highlighted; then the same checked.
Image CheckBox()
{
    std::vector<Image> frames;
    for (int f = 0; f < 6; ++f) {
        bool checked = f >= 3;
        // The remainder gives both halves of the strip the same three looks: frame 4 is checked,
        // and 4 % 3 = 1 makes it pressed.
        int look = f % 3; // 0 normal, 1 pressed, 2 highlighted
        Canvas c(14, 14);
        cairo_t *cr = c.Cr();
        if (look == 2) {
            RoundedRect(cr, 0, 0, 14, 14, 4);
            Source(cr, Rgb(255, 240, 160), 0.8);
            cairo_fill(cr);
        }
        // The box with its outline spans pixels 1 to 13 of the 14, which leaves one pixel around
        // it where the highlight painted above can show.
        RoundedRect(cr, 1.5, 1.5, 11, 11, 3);
        cairo_pattern_t *g = cairo_pattern_create_linear(0, 1, 0, 13);
        Stop(g, 0, look == 1 ? Rgb(210, 222, 240) : White);
        Stop(g, 1, look == 1 ? Rgb(180, 196, 226) : Rgb(222, 232, 248));
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        Source(cr, Rgb(70, 100, 160));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (checked) {
            double s = look == 1 ? 0.5 : 0;
            cairo_move_to(cr, 3.8 + s, 7.2 + s);
            cairo_line_to(cr, 6.2 + s, 9.8 + s);
            cairo_line_to(cr, 10.8 + s, 3.6 + s);
            // These settings stay in the context, but each frame has a canvas of its own, so they
            // never reach the next box's outline.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            Source(cr, Rgb(40, 150, 70));
            cairo_set_line_width(cr, 2.2);
            cairo_stroke(cr);
        }
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

// Both looks of the track share this size and the same rounded body, so one laid over the other
// lines up without an offset.
constexpr int TrackW = 92;
constexpr int TrackH = 10;

Image SliderTrack(bool plain)
{
    Canvas c(TrackW, TrackH);
    cairo_t *cr = c.Cr();
    RoundedRect(cr, 0.5, 2.5, TrackW - 1, 5, 2.5);
    // The plain look returns before the gradient is created, so there is no pattern to release on
    // this path. It also has no outline.
    if (plain) {
        Source(cr, Rgb(200, 214, 236));
        cairo_fill(cr);
        return c.ToImage();
    }
    // A ramp from quiet to loud.
    cairo_pattern_t *g = cairo_pattern_create_linear(0, 0, TrackW, 0);
    Stop(g, 0, Rgb(190, 220, 250));
    Stop(g, 1, Rgb(70, 130, 220));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Rgb(60, 90, 150));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return c.ToImage();
}

Image SliderHandle()
{
    std::vector<Image> frames;
    // The second frame is darker twice over: it has a deeper base colour and a brightness of 0.9
    // as well.
    for (int f = 0; f < 2; ++f) {
        Canvas c(10, 20);
        cairo_t *cr = c.Cr();
        // A drop-shaped knob pointing down at the track.
        GlossyPanel(cr, 0.5, 0.5, 9, 19, 4.5, f == 0 ? Rgb(90, 170, 235) : Rgb(60, 130, 200), f == 0 ? 1.0 : 0.9);
        cairo_move_to(cr, 3, 10);
        cairo_line_to(cr, 7, 10);
        Source(cr, White, 0.8);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

void Speaker(cairo_t *cr, double x, double y, double loud)
{
    // x is the left edge and y the vertical middle of the speaker, whose body is 6 wide and 10
    // high.
    cairo_move_to(cr, x, y - 2);
    cairo_line_to(cr, x + 3, y - 2);
    cairo_line_to(cr, x + 6, y - 5);
    cairo_line_to(cr, x + 6, y + 5);
    cairo_line_to(cr, x + 3, y + 2);
    cairo_line_to(cr, x, y + 2);
    cairo_close_path(cr);
    Source(cr, Rgb(70, 100, 160));
    cairo_fill(cr);
    // The fraction of loud is dropped. 0 draws the bare speaker, while 2 adds arcs of radius 2.5
    // and 5, which reach x + 11. They use the colour set for the body.
    for (int i = 0; i < int(loud); ++i) {
        // cairo_arc draws a line from the current point to the start of the arc if there is one,
        // so each arc begins with an empty path.
        cairo_new_path(cr);
        cairo_arc(cr, x + 6, y, 2.5 + i * 2.5, -Pi / 4, Pi / 4);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

// A quaver, or two beamed together, as the speaker stands beside the sound
// slider.
void Notes(cairo_t *cr, double x, double y, int count)
{
    Source(cr, Rgb(70, 100, 160));
    for (int i = 0; i < count; ++i) {
        const double hx = x + i * 5;
        // The note's head is a unit circle stretched to an ellipse. The save and restore keep that
        // stretch away from the stem, which is placed in plain pixels.
        cairo_save(cr);
        cairo_translate(cr, hx + 1.6, y + 3);
        cairo_scale(cr, 1.7, 1.25);
        cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, hx + 2.6, y - 4, 0.9, 7);
        cairo_fill(cr);
    }
    // A single note gets a flag that starts at the top right of its stem, and returns before the
    // beam is drawn.
    if (count == 1) {
        cairo_move_to(cr, x + 3.5, y - 4);
        cairo_curve_to(cr, x + 5.5, y - 2.5, x + 6, y - 1, x + 5, y + 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        return;
    }
    // The beam runs from the left side of the first stem to the right side of the last. For two
    // notes it is 5 + 0.9 = 5.9 wide, from x + 2.6 to x + 8.5, where the second stem ends.
    cairo_rectangle(cr, x + 2.6, y - 4.5, (count - 1) * 5 + 0.9, 1.6);
    cairo_fill(cr);
}

// Labels sit between the controls, whose places the clip table fixes: the
// sound slider's track at y 44 and the music slider's at 74 (their handles
// reach 5 pixels above and below), the tips box at 90, the sparkle pair at
// 130 and 148, OK and Cancel at 176.
Image OptionsBackground()
{
    Canvas c(160, 200);
    cairo_t *cr = c.Cr();
    DialogFace(cr, 160, 200);
    DrawTextCentred(cr, Font{Face::SansBold, 13}, 80, 22, "Options", Ink);
    Separator(cr, 12, 148, 26);
    const Font label{Face::SansBold, 8.5};
    DrawText(cr, label, 34, 36, "Sound volume", Ink);
    // The symbols are centred on their sliders: the track at y 44 is 10 high, so its middle is 49,
    // and the one at 74 gives 79 in the same way. Moving a track means moving its symbols and its
    // label.
    Speaker(cr, 18, 49, 0);
    Speaker(cr, 130, 49, 2);
    DrawText(cr, label, 34, 66, "Music volume", Ink);
    Notes(cr, 18, 79, 1);
    Notes(cr, 131, 79, 2);
    // The baselines follow the tops of the controls: 100 is 10 below the tips box at 90, and 141
    // and 159 are each 11 below the sparkle pair at 130 and 148.
    RightAligned(cr, Label, 84, 100, "Show tips", Ink);
    Separator(cr, 12, 148, 120);
    DrawText(cr, Label, 14, 141, "Sparkles:", Ink);
    RightAligned(cr, Font{Face::Sans, 9}, 104, 141, "Full", Ink);
    RightAligned(cr, Font{Face::Sans, 9}, 104, 159, "Fewer", Ink);
    Separator(cr, 12, 148, 168);
    return c.ToImage();
}

Image MessageBackground()
{
    Canvas c(160, 100);
    // The face stays bare because title and buttons are pictures of their own; that lets the same
    // window serve for different questions.
    DialogFace(c.Cr(), 160, 100);
    return c.ToImage();
}

// The title band across the top of the message window.
Image Header(const std::string &title)
{
    Canvas c(160, 28);
    cairo_t *cr = c.Cr();
    RoundedRect(cr, 6, 9, 148, 18, 8);
    // The gradient starts and ends at the band's own edges, 9 and 27, and not at those of the
    // canvas, so both end colours are seen in full.
    cairo_pattern_t *g = cairo_pattern_create_linear(0, 9, 0, 27);
    Stop(g, 0, Rgb(120, 170, 235));
    Stop(g, 1, Rgb(70, 115, 200));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, White, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Centres the title on the 160 wide canvas and rounds to a whole pixel: a width of 61 gives 80
    // - 30.5 = 49.5, so the text starts at 50.
    DrawTextHalo(cr, Font{Face::SansBold, 11}, std::round(80 - TextWidth(cr, Font{Face::SansBold, 11}, title) / 2), 22,
                 title, White, Rgb(30, 50, 110), 1.0, 0.8);
    return c.ToImage();
}

// Small pictures that illustrate the help text.
void HelpIcon(cairo_t *cr, int kind, double x, double y)
{
    // x and y are the top left corner of an icon about 26 wide and 22 high. HelpBackground relies
    // on that size for its left margin and its line spacing.
    switch (kind) {
    case 0: // a cloud with falling drops
    {
        for (int i = 0; i < 3; ++i) {
            DropPath(cr, x + 6 + i * 7, y + 18 + (i % 2) * 3, 2.4, 2.5, y + 13 + (i % 2) * 3);
            Source(cr, DropColour(i * 2 + 1));
            cairo_fill(cr);
        }
        // Comes after the drops, so that the cloud covers their tips. The braces around this case
        // are needed: without them the later labels would jump past the generator's
        // initialisation, which C++ rejects.
        Rng rng(3);
        PaintCloud(cr, CloudPuffs(rng, x + 13, y + 7, 26, 12), White, Rgb(170, 185, 215));
        break;
    }
    case 1: // seven drops in rainbow order on a twig
        cairo_move_to(cr, x, y + 20);
        cairo_curve_to(cr, x + 8, y + 18, x + 18, y + 10, x + 26, y + 2);
        Source(cr, Rgb(122, 88, 62));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        for (int k = 0; k < 7; ++k) {
            // Neighbours are 3.8 across and 2.3 up, about 4.4 apart, just more than the 4.2 of a
            // drop's diameter, so they don't touch.
            double px = x + 2 + k * 3.8;
            double py = y + 16 - k * 2.3;
            Circle(cr, px, py, 2.1);
            Source(cr, DropColour(k));
            cairo_fill(cr);
        }
        break;
    case 2: // a rainbow
        for (int k = 0; k < 7; ++k) {
            cairo_new_path(cr);
            // With y growing downwards, Pi to 2 Pi is the upper half of the circle. The radius
            // shrinks by 1.3 a band from 13 to 5.2, and the stroke of 1.4 is slightly wider than
            // that step, so no gaps open between the bands.
            cairo_arc(cr, x + 13, y + 20, 13 - k * 1.3, Pi, 2 * Pi);
            Source(cr, DropColour(k));
            cairo_set_line_width(cr, 1.4);
            cairo_stroke(cr);
        }
        break;
    case 3: // lightning
        cairo_move_to(cr, x + 15, y + 1);
        cairo_line_to(cr, x + 8, y + 12);
        cairo_line_to(cr, x + 13, y + 12);
        cairo_line_to(cr, x + 9, y + 22);
        cairo_line_to(cr, x + 19, y + 9);
        cairo_line_to(cr, x + 14, y + 9);
        cairo_close_path(cr);
        Source(cr, Rgb(255, 210, 60));
        cairo_fill_preserve(cr);
        Source(cr, Rgb(160, 100, 20));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        break;
    default: // the ring of skipped colours
        for (int k = 0; k < 7; ++k) {
            double a = k * 2 * Pi / 7;
            Circle(cr, x + 13 + 8 * std::cos(a), y + 11 + 8 * std::sin(a), 2.4);
            // The seventh colour is only hinted at, which shows a ring with six colours in place,
            // the winning state the help text describes.
            Source(cr, DropColour(k), k < 6 ? 1.0 : 0.25);
            cairo_fill(cr);
        }
        break;
    }
}

Image HelpBackground()
{
    Canvas c(320, 240);
    cairo_t *cr = c.Cr();
    DialogFace(cr, 320, 240);
    DrawTextCentred(cr, Font{Face::SansBold, 14}, 160, 25, "How to play", Ink);
    const Font body{Face::Sans, 8.5};
    const struct {
        int icon;
        const char *text;
    } paragraphs[] = {
        {0, "Drops of seven colours fall from the cloud. Click a drop on top of a column to send it to the tree."},
        {1,
         "The tree takes one drop of each colour, in rainbow order: every new drop must sit next to those already "
         "there. A pulsating cloud shows where a drop may go."},
        {2,
         "A full tree sends its seven drops into the rainbow. Empty the field and the rainbow grows across the "
         "sky. Click the cloud when you want more drops."},
        {3,
         "Bonus drops that reach the top fly to the sky: lightning destroys a column, a level bolt sinks the "
         "bottom row, a small cloud brings new drops."},
        {4,
         "When a colour is gone from the field, an edge column is removed and that colour joins the ring, which "
         "gives it to the tree. Six colours in the ring win the level; a drop with no room left loses it."},
    };
    // y is the last baseline used. Each line adds 10 before it is drawn, so the first one stands
    // at 43, and a paragraph adds 5 more: three lines take 35. A paragraph of one line would take
    // just 15, and the next icon would overlap this one.
    double y = 33;
    for (const auto &p : paragraphs) {
        HelpIcon(cr, p.icon, 8, y + 2);
        // The text starts at 40, so a wrap width of 272 ends it at 312, level with the right end
        // of the separator.
        auto lines = WrapWords(cr, body, p.text, 272);
        for (const std::string &line : lines) {
            y += 10;
            DrawText(cr, body, 40, y, line, Ink);
        }
        // Once y passes 200 the limit of 207 below takes hold, so longer help texts close up on
        // the keys' line and don't push it down.
        y += 5;
    }
    // The keys' line ends above the separator, descenders included.
    DrawTextCentred(cr, Font{Face::SansBold, 8.5}, 160, std::min(y + 7, 207.0),
                    "SPACE pauses, M switches the music, F1 shows this help.", Rgb(60, 90, 150));
    Separator(cr, 8, 312, 213);
    DrawText(cr, Font{Face::Sans, 8.5}, 19, 228, "Don't show at game start", Ink);
    return c.ToImage();
}

Image TipsBox()
{
    const int w = 180;
    const int h = 64;
    // The shadow has a canvas of its own because the blur must not touch the box, and it goes onto
    // the result before the box is painted over it.
    Canvas shadow(w, h);
    Canvas c(w, h);
    RoundedRect(shadow.Cr(), 3, 3, w - 5, h - 5, 9);
    Source(shadow.Cr(), Rgb(30, 40, 80), 0.35);
    cairo_fill(shadow.Cr());
    shadow.Blur(2);
    c.Draw(shadow, 0, 0);
    cairo_t *cr = c.Cr();
    RoundedRect(cr, 1.5, 1.5, w - 4, h - 4, 9);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, 0, 0, h);
    Stop(g, 0, Rgb(255, 253, 240));
    Stop(g, 1, Rgb(240, 246, 255));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Rgb(110, 145, 205));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Seven stripes of 22 make 154, from x 12 to 166, which keeps them clear of the rounded
    // corners.
    for (int k = 0; k < 7; ++k) {
        cairo_rectangle(cr, 12 + k * 22, 5, 22, 2);
        Source(cr, DropColour(k), 0.8);
        cairo_fill(cr);
    }
    return c.ToImage();
}

// A blinking arrow (frame 1 brighter); dir 0 left, 1 right, 2 up, 3 down.
Image TipArrow(int dir)
{
    std::vector<Image> frames;
    for (int f = 0; f < 2; ++f) {
        Canvas c(12, 12);
        cairo_t *cr = c.Cr();
        // The origin moves to the middle of the frame first, so the rotation turns the arrow about
        // its centre and all four directions fit the same 12 x 12 frame.
        cairo_translate(cr, 6, 6);
        // dir indexes this table directly and must be 0 to 3. Positive angles turn clockwise
        // because y grows downwards: for dir 2 the tip (5.5, 0) goes to (0, -5.5), which is up.
        const double angle[4] = {Pi, 0, -Pi / 2, Pi / 2};
        cairo_rotate(cr, angle[dir]);
        // Pointing right: tip at (5.5, 0).
        cairo_move_to(cr, 5.5, 0);
        cairo_line_to(cr, -0.5, -5);
        cairo_line_to(cr, -0.5, -2);
        cairo_line_to(cr, -5.5, -2);
        cairo_line_to(cr, -5.5, 2);
        cairo_line_to(cr, -0.5, 2);
        cairo_line_to(cr, -0.5, 5);
        cairo_close_path(cr);
        Source(cr, f == 0 ? Rgb(255, 200, 60) : Rgb(255, 240, 150));
        cairo_fill_preserve(cr);
        Source(cr, Rgb(150, 80, 20));
        cairo_set_line_width(cr, 1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

Image Crop160(const Image &bg, int y, int h)
{
    return Crop(bg, 0, y, 160, h);
}

} // namespace

void MakeDialogs(AssetSet &assets)
{
    const Col blue = Rgb(80, 140, 215);
    assets.Row(ClipRow::SpareOk1, DialogButton(32, 16, "OK", blue));
    assets.Row(ClipRow::OptionsCancel, DialogButton(52, 16, "Cancel", Rgb(150, 150, 175)));
    assets.Row(ClipRow::QuitYes, DialogButton(40, 18, "Yes", Rgb(70, 170, 100)));
    assets.Row(ClipRow::QuitNo, DialogButton(40, 18, "No", Rgb(210, 110, 90)));
    assets.Row(ClipRow::PlayLevelHeader, DialogButton(88, 18, "Play level", Rgb(70, 170, 100)));
    assets.Row(ClipRow::SpareCheckBox, CheckBox());
    assets.Row(ClipRow::MusicTrack, SliderTrack(false));
    assets.Row(ClipRow::MusicHandle, SliderHandle());
    assets.Row(ClipRow::MusicFill, SliderTrack(true));

    // Drawn once and kept, since the strips below must match this background pixel for pixel.
    const Image options = OptionsBackground();
    assets.Row(ClipRow::OptionsBackground, options);
    // Patches of the same background for the rows that stamp parts of it.
    assets.Row(ClipRow::OptionsBackgroundTop, Crop160(options, 49, 34));
    // Begins where the strip before it ends, 49 + 34 = 83, so together they cover y 49 to 117
    // without a gap or an overlap.
    assets.Row(ClipRow::OptionsBackgroundBottom, Crop160(options, 83, 34));
    assets.Row(ClipRow::MessageBackground, MessageBackground());
    assets.Row(ClipRow::NewGameHeader, Header("New game"));
    assets.Row(ClipRow::QuitHeader, Header("Quit game"));
    assets.Row(ClipRow::HelpBackground, HelpBackground());
    assets.Row(ClipRow::TipBackground, TipsBox());
    // Relies on four consecutive rows from TipArrowLeft in the order left, right, up, down, the
    // same order as the angles in TipArrow.
    for (int dir = 0; dir < 4; ++dir) {
        assets.Row(ClipRow::TipArrowLeft + dir, TipArrow(dir));
    }
}
