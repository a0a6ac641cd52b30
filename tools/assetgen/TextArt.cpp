// Text pictures of the play screen (pause, saving, demo, game over, the
// end-of-level prompt, the drops label, the cloud hint) and the demo stylus.

#include "Families.h"
#include "Paint.h"
#include "Text.h"

#include <cmath>
#include <string>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Bright text with a dark rim and a soft shadow, centred in a w x h picture.
Image GlowText(int w, int h, const std::string &text, Font font, Col fill, Col rim, double rimWidth)
{
    Canvas shadow(w, h);
    Canvas c(w, h);
    cairo_t *cr = c.Cr();
    double tw = TextWidth(cr, font, text);
    double x = std::round((w - tw) / 2);
    double asc = font.size * 0.73;
    double y = std::round((h + asc) / 2);
    {
        cairo_t *s = shadow.Cr();
        TextOutline(s, font, x + 1, y + 1.5, text);
        cairo_set_line_width(s, rimWidth * 2 + 1);
        cairo_set_line_join(s, CAIRO_LINE_JOIN_ROUND);
        Source(s, Rgb(20, 20, 50), 0.5);
        cairo_stroke(s);
        shadow.Blur(1.5);
    }
    c.Draw(shadow, 0, 0);
    TextOutline(cr, font, x, y, text);
    cairo_set_line_width(cr, rimWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Source(cr, rim);
    cairo_stroke(cr);
    TextOutline(cr, font, x, y, text);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, y - asc, 0, y);
    Stop(g, 0, Lighten(fill, 0.55));
    Stop(g, 1, fill);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    return c.ToImage();
}

// The lost level's plaque: its title on top and, below it, room for the line
// the game draws at run time (where the level map goes next).
Image LevelLost()
{
    const int w = 150;
    const int h = 46;
    Canvas c(w, h);
    cairo_t *cr = c.Cr();
    // An opaque rounded plaque: the picture has no mask, only a transparent index.
    RoundedRect(cr, 1, 1, w - 2, h - 2, 12);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, 0, 0, h);
    Stop(g, 0, Rgb(120, 130, 190));
    Stop(g, 1, Rgb(70, 72, 130));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Rgb(230, 230, 255));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    Font font{Face::SansBold, 17};
    double tw = TextWidth(cr, font, "Level lost");
    DrawTextHalo(cr, font, std::round((w - tw) / 2), 22, "Level lost", Rgb(255, 246, 220), Rgb(40, 36, 90), 1.5, 0.9);
    Image img = c.ToImage();
    // Hard alpha: the GIF keeps only a transparent index.
    for (size_t i = 3; i < img.px.size(); i += 4) {
        img.px[i] = img.px[i] < 128 ? 0 : 255;
    }
    return img;
}

// A speech bubble pointing up at the cloud.
Image CloudHint()
{
    const int w = 176;
    const int h = 34;
    Canvas shadow(w, h);
    Canvas c(w, h);
    cairo_t *cr = c.Cr();
    const double tipX = 110; // screen x 144, the cloud's centre
    auto bubble = [&](cairo_t *k, double dy) {
        RoundedRect(k, 2, 8 + dy, w - 4, h - 11, 9);
        cairo_move_to(k, tipX - 7, 9 + dy);
        cairo_line_to(k, tipX, 1 + dy);
        cairo_line_to(k, tipX + 7, 9 + dy);
        cairo_close_path(k);
    };
    bubble(shadow.Cr(), 1.5);
    Source(shadow.Cr(), Rgb(20, 30, 60), 0.35);
    cairo_fill(shadow.Cr());
    shadow.Blur(1.5);
    c.Draw(shadow, 0, 0);
    bubble(cr, 0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Source(cr, Rgb(255, 253, 244));
    cairo_fill_preserve(cr);
    Source(cr, Rgb(120, 150, 200));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    DrawTextCentred(cr, Font{Face::SansBold, 9.5}, w / 2.0, 24, "Click the cloud to add drops", Ink);
    return c.ToImage();
}

// The demonstration's stylus: frame 1 taps (a ring under the tip).
Image DemoMouse()
{
    std::vector<Image> frames;
    for (int f = 0; f < 2; ++f) {
        Canvas c(24, 28);
        cairo_t *cr = c.Cr();
        if (f == 1) {
            Circle(cr, 2, 2, 5);
            Source(cr, Rgb(255, 240, 120), 0.9);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        double press = f == 1 ? 1.5 : 0;
        cairo_save(cr);
        cairo_translate(cr, 2 + press, 2 + press);
        cairo_rotate(cr, -Pi / 5);
        // A rounded stylus pointing at its tip (the origin).
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 3, 6);
        cairo_line_to(cr, 3, 24);
        cairo_arc(cr, 0, 24, 3, 0, Pi);
        cairo_line_to(cr, -3, 6);
        cairo_close_path(cr);
        cairo_pattern_t *g = cairo_pattern_create_linear(-3, 0, 3, 0);
        Stop(g, 0, Rgb(255, 255, 255));
        Stop(g, 0.5, Rgb(190, 205, 230));
        Stop(g, 1, Rgb(90, 110, 150));
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        Source(cr, Rgb(40, 50, 90));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, -3, 14, 6, 3);
        Source(cr, Rgb(230, 80, 80));
        cairo_fill(cr);
        cairo_restore(cr);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

} // namespace

void MakeTexts(AssetSet &assets)
{
    const Col rim = Rgb(40, 50, 110);
    assets.Row(ClipRow::PauseText, GlowText(112, 40, "Pause", Font{Face::SansBold, 28}, Rgb(255, 214, 80), rim, 1.8));
    assets.Row(ClipRow::SavingText,
               GlowText(96, 26, "Saving...", Font{Face::SansBold, 16}, Rgb(255, 255, 255), rim, 1.5));
    assets.Row(ClipRow::DemoText, GlowText(58, 14, "Demo", Font{Face::SansBold, 11}, Rgb(255, 200, 90), rim, 1.2));
    // The bar below the field: labels and the end-of-level prompt, 14 pixels
    // high so that they stay clear of the bottom row of drops.
    assets.Row(ClipRow::ContinueText,
               GlowText(104, 14, "Click to continue", Font{Face::SansBold, 9.5}, Rgb(255, 255, 255), rim, 1.1));
    assets.Row(ClipRow::DropsLabel, GlowText(29, 14, "Drops", Font{Face::SansBold, 8.5}, Rgb(255, 255, 255), rim, 1.1));
    assets.Row(ClipRow::ScoreLabel, GlowText(29, 14, "Score", Font{Face::SansBold, 8.5}, Rgb(255, 255, 255), rim, 1.1));
    assets.Row(ClipRow::LevelLabel, GlowText(28, 14, "Level", Font{Face::SansBold, 8.5}, Rgb(255, 255, 255), rim, 1.1));
    assets.Row(ClipRow::SlashText, GlowText(10, 16, "/", Font{Face::SansBold, 11}, Rgb(255, 255, 255), rim, 1.1));
    assets.Row(ClipRow::LevelComplete,
               GlowText(180, 32, "Level complete!", Font{Face::SansBold, 19}, Rgb(255, 214, 80), rim, 1.8));
    assets.Row(ClipRow::GameOver, LevelLost());
    assets.Row(ClipRow::CloudHint, CloudHint());
    assets.Row(ClipRow::DemoPointer, DemoMouse());
}
