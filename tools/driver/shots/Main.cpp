// rdshots: checks screenshots of the real game against the layout the clip
// table and the field's grid give, for tools/screenshots/check.sh.
//
//   rdshots check SCREEN SHOT.png   exit 0 when the shot shows SCREEN
//   rdshots point NAME              prints "x y", where to click NAME
//   rdshots stage NAME DIR          writes a saved game to resume into DIR
//
// Screens: intro, help, map, play, options, and ring (the play screen of the
// "ring" stage). Each is a list of pictures of the game's own archive, each
// drawn by the game's scene code alone at the place its clip table row (or
// the field's grid, or the dialog's centring) gives; a picture passes when at
// most a set share of its opaque pixels differ from the shot (other
// pictures, the satellites or the tips may cover a part of it). A missing
// picture, or one drawn elsewhere, fails. Field cells pass when one of the
// seven colours' resting looks is there, and the bottom row must show its
// drops as clearly as the row above; on the ring screen each of the ring's
// six drops must stand apart in its own colour.
// Points: help-ok, map-ok, options, options-cancel, away.

#include "shots/Pictures.h"
#include "shots/Readability.h"
#include "shots/Stage.h"
#include "support/ShellRun.h"

#include "clips/ClipLib.h"
#include "clips/LClip.h"
#include "game/GameField.h"
#include "game/LevelTable.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "scene/LClipButton.h"
#include "scene/LEngine.h"
#include "screens/GMainWindow.h"
#include "screens/GVolume.h"
#include "screens/GWndOptions.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace shots;

// Over the frame below the buttons, where nothing reacts.
constexpr int AwayX = 250;
constexpr int AwayY = 235;
// The options dialog centred in the play area.
constexpr GMainWindow::Layout Places = GMainWindow::Places;
constexpr int OptionsX = Places.fieldArea.x + (Places.fieldArea.w - Places.optionsW) / 2;
constexpr int OptionsY = Places.fieldArea.y + (Places.fieldArea.h - Places.optionsH) / 2;

// The sound and music sliders: each track at its row's place, each handle
// where the dialog's own code puts it for a new player's settings.
void AddSliders(std::vector<Element> &list)
{
    GWndOptions dialog(Program.screenSurface, nullptr, 0, 0, Places.optionsW, Places.optionsH, ClipRow::OptionsOk,
                       ClipRow::OptionsCancel);
    GlobalSettings fresh;
    dialog.LoadSettings(fresh);
    const struct {
        const GVolume *slider;
        ClipRow trackRow;
        ClipRow handleRow;
        const char *name;
    } sliders[] = {{dialog.soundSlider, ClipRow::SoundTrack, ClipRow::SoundHandle, "sound"},
                   {dialog.musicSlider, ClipRow::MusicTrack, ClipRow::MusicHandle, "music"}};
    for (const auto &s : sliders) {
        const std::string name = s.name;
        const ClipDesc &d = ClipLibrary.Row(s.trackRow);
        list.push_back({name + " slider track", s.trackRow, 0, true, OptionsX + d.X, OptionsY + d.Y, 0.25});
        const LClip *handle = s.slider ? s.slider->handle : nullptr;
        list.push_back({name + " slider handle", s.handleRow, 0, true,
                        OptionsX + (handle ? static_cast<int>(handle->x) : 0),
                        OptionsY + (handle ? static_cast<int>(handle->y) : 0)});
    }
}

std::vector<Element> ScreenElements(const std::string &screen)
{
    std::vector<Element> list;
    if (screen == "intro") {
        list.push_back({"intro logo", ClipRow::IntroLogo});
        list.push_back({"intro brand text", ClipRow::IntroBrandText});
        list.push_back({"intro text", ClipRow::IntroText});
    } else if (screen == "help") {
        list.push_back({"help picture", ClipRow::HelpBackground, 0, false, 0, 0, 0.30});
        list.push_back({"help OK button", ClipRow::HelpOk});
        list.push_back({"help check box", ClipRow::HelpDontShowBox});
    } else if (screen == "map") {
        list.push_back({"map picture", ClipRow::MapBackground, 0, false, 0, 0, 0.30});
        list.push_back({"map OK button", ClipRow::MapOk});
    } else if (screen == "play" || screen == "ring") {
        // The ground under the field carries the bar of labels and number
        // boxes in front of it.
        // The bar covers a third of the ground; the ring's drops, their
        // satellites and its count a good part of the tree's crown once it
        // holds six colours.
        for (ClipRow row : FramePieces) {
            const bool crowded = row == ClipRow::FrameGround || (row == ClipRow::FrameCrown && screen == "ring");
            const double allowed = crowded ? 0.45 : 0.20;
            list.push_back({"frame piece of row " + std::to_string(Index(row)), row, 0, false, 0, 0, allowed});
        }
        list.push_back({"new game button", ClipRow::NewGameButton});
        list.push_back({"options button", ClipRow::OptionsButton});
        list.push_back({"demo button", ClipRow::DemoButton});
        list.push_back({"help button", ClipRow::HelpButton});
        list.push_back({"quit button", ClipRow::QuitButton});
        list.push_back({"logo", ClipRow::LogoButton});
        list.push_back({"level label", ClipRow::LevelLabel});
        list.push_back({"score label", ClipRow::ScoreLabel});
        list.push_back({"drops label", ClipRow::DropsLabel});
    } else if (screen == "options") {
        list.push_back({"options picture", ClipRow::OptionsBackground, 0, true, OptionsX, OptionsY, 0.30});
        for (const auto &b : {std::make_pair(ClipRow::OptionsOk, "options OK button"),
                              std::make_pair(ClipRow::OptionsCancel, "options Cancel button")}) {
            const ClipDesc &d = ClipLibrary.Row(b.first);
            list.push_back({b.second, b.first, 0, true, OptionsX + d.X, OptionsY + d.Y});
        }
        // A new player's settings: tips on, all the sparkles.
        const struct {
            ClipRow row;
            int frame;
            const char *name;
        } boxes[] = {{ClipRow::OptionsTipsBox, 3, "tips check box (checked)"},
                     {ClipRow::OptionsSpeedNormalBox, 3, "full sparkles check box (checked)"},
                     {ClipRow::OptionsSpeedFastBox, 0, "fewer sparkles check box"}};
        for (const auto &b : boxes) {
            const ClipDesc &d = ClipLibrary.Row(b.row);
            list.push_back({b.name, b.row, b.frame, true, OptionsX + d.X, OptionsY + d.Y});
        }
        AddSliders(list);
    }
    return list;
}

// The first level's field once its initial drops have landed: every cell of
// its bottom rows shows a drop resting there, in one of the seven colours,
// covered or on top. Each look is drawn once at the first cell's place and
// moved to the others.
int CheckField(const Picture &shot, int columns)
{
    const LevelRow &level = Levels.Row(0);
    const int rows = level.InitialRows();
    const int left = playarea::FieldLeft(columns);
    const int ox = left;
    const int oy = playarea::CellY(0);
    // The frame of the main window (the grass at the bottom) lies in front
    // of the field's edges: the pixels it draws on are not compared.
    std::vector<bool> framed(W * H, false);
    for (ClipRow row : FramePieces) {
        Picture piece;
        if (!Render({"frame", row}, piece))
            continue;
        for (int i = 0; i < W * H; ++i)
            if (piece.touched[i])
                framed[i] = true;
    }
    std::vector<Picture> looks;
    for (ClipRow base : {ClipRow::DropNoneFirst, ClipRow::DropUnderFirst}) {
        for (int colour = 0; colour <= LastDropColour; ++colour) {
            Picture look;
            if (Render({"drop", base + colour, 0, true, ox, oy}, look))
                looks.push_back(look);
        }
    }
    // Neighbours overlap a drop's rim and satellites fly over it: only the
    // middle of each look (half its opaque box each way) is compared.
    std::vector<SDL_Rect> middles;
    for (const Picture &look : looks) {
        const SDL_Rect box = OpaqueBox(look);
        middles.push_back({static_cast<Sint16>(box.x + box.w / 4), static_cast<Sint16>(box.y + box.h / 4),
                           static_cast<Uint16>(box.w / 2), static_cast<Uint16>(box.h / 2)});
    }
    int failures = 0;
    int hidden = 0;
    int worstColumn = 0;
    int worstRow = 0;
    double worstShare = 0;
    for (int r = playarea::FieldRows - rows; r < playarea::FieldRows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int dx = playarea::CellWidth * c;
            const int dy = playarea::CellY(r) - oy;
            double best = 2;
            bool seen = false;
            for (size_t k = 0; k < looks.size(); ++k) {
                const Picture &look = looks[k];
                const SDL_Rect &m = middles[k];
                int opaque = 0;
                int differ = 0;
                for (int y = m.y; y < m.y + m.h; ++y) {
                    for (int x = m.x; x < m.x + m.w; ++x) {
                        const int sx = x + dx;
                        const int sy = y + dy;
                        if (!look.opaque[y * W + x] || sx >= W || sy >= H || framed[sy * W + sx])
                            continue;
                        ++opaque;
                        if (!Near(look.rgb[y * W + x], shot.rgb[sy * W + sx]))
                            ++differ;
                    }
                }
                // Mostly behind the grass: nothing to tell.
                if (opaque < 20)
                    continue;
                seen = true;
                best = std::min(best, static_cast<double>(differ) / opaque);
            }
            if (!seen) {
                ++hidden;
                continue;
            }
            // Any other picture differs in well over half of them.
            if (best > 0.45) {
                ++failures;
                if (best > worstShare) {
                    worstShare = best;
                    worstColumn = c;
                    worstRow = r;
                }
            }
        }
    }
    // Satellites, a tip or a hint may cover some cells; a picture other than
    // the drops fits none.
    const int allowed = std::max(2, columns * rows * 3 / 10);
    if (looks.empty() || failures > allowed || hidden > columns + allowed)
        std::printf("rdshots: FAIL field: %d of %d cells show no resting drop, %d cannot be seen (worst: column "
                    "%d, row %d, %.0f %% differ)\n",
                    failures, columns * rows, hidden, worstColumn, worstRow, worstShare * 100);
    else
        std::printf("rdshots: ok   field: %d of the %d cells of the bottom %d rows hold drops (%d may not, %d "
                    "are behind the grass)\n",
                    columns * rows - failures - hidden, columns * rows, rows, allowed, hidden);
    return looks.empty() || failures > allowed || hidden > columns + allowed ? 1 : 0;
}

bool LoadShot(const char *path, Picture &shot)
{
    SDL_Surface *loaded = IMG_Load(path);
    if (!loaded) {
        std::printf("rdshots: cannot read %s\n", path);
        return false;
    }
    if (loaded->w < W || loaded->h < H) {
        std::printf("rdshots: %s is %dx%d, smaller than the screen\n", path, loaded->w, loaded->h);
        SDL_FreeSurface(loaded);
        return false;
    }
    SDL_LockSurface(loaded);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            shot.rgb[y * W + x] = Rgb(loaded, x, y);
            shot.opaque[y * W + x] = true;
        }
    SDL_UnlockSurface(loaded);
    SDL_FreeSurface(loaded);
    return true;
}

int Check(const std::string &screen, const char *path)
{
    const std::vector<Element> elements = ScreenElements(screen);
    if (elements.empty()) {
        std::printf("rdshots: no screen called %s\n", screen.c_str());
        return 2;
    }
    Picture shot;
    if (!LoadShot(path, shot))
        return 1;
    int failures = 0;
    for (const Element &e : elements) {
        Picture p;
        int opaque = 0;
        int differ = 0;
        if (Render(e, p))
            Compare(p, shot, opaque, differ);
        const double share = opaque > 0 ? static_cast<double>(differ) / opaque : 1.0;
        const bool ok = opaque > 0 && share <= e.allowed;
        if (!ok)
            ++failures;
        std::printf("rdshots: %s %s: %d of %d pixels differ (%.0f %%, %.0f %% allowed)\n", ok ? "ok  " : "FAIL",
                    e.name.c_str(), differ, opaque, share * 100, e.allowed * 100);
    }
    if (screen == "play" || screen == "ring") {
        // The staged ring's six colours took a column each, three from
        // either side.
        const int columns = Levels.Row(0).FieldW() - (screen == "ring" ? 6 : 0);
        failures += CheckField(shot, columns);
        failures += CheckBottomRow(shot, columns);
    }
    if (screen == "ring")
        failures += CheckRing(shot);
    return failures == 0 ? 0 : 1;
}

// The middle of a row's frame, at the row's place offset by (dx, dy).
bool RowCentre(ClipRow row, int dx, int dy)
{
    const LClip *clip = ClipLibrary.Get(row);
    LClip *loaded = clip ? nullptr : ClipLibrary.Load(row, false);
    const LClip *c = clip ? clip : loaded;
    if (!c)
        return false;
    const ClipDesc &d = ClipLibrary.Row(row);
    std::printf("%d %d\n", dx + d.X + c->frameWidth / 2, dy + d.Y + c->frameHeight / 2);
    delete loaded;
    return true;
}

int Point(const std::string &name)
{
    if (name == "help-ok")
        return RowCentre(ClipRow::HelpOk, 0, 0) ? 0 : 1;
    if (name == "map-ok")
        return RowCentre(ClipRow::MapOk, 0, 0) ? 0 : 1;
    if (name == "options")
        return RowCentre(ClipRow::OptionsButton, 0, 0) ? 0 : 1;
    if (name == "options-cancel")
        return RowCentre(ClipRow::OptionsCancel, OptionsX, OptionsY) ? 0 : 1;
    if (name == "away") {
        std::printf("%d %d\n", AwayX, AwayY);
        return 0;
    }
    std::printf("rdshots: no point called %s\n", name.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || ((std::strcmp(argv[1], "check") == 0 || std::strcmp(argv[1], "stage") == 0) && argc < 4)) {
        std::fprintf(stderr, "usage: rdshots check SCREEN SHOT.png | rdshots point NAME | rdshots stage NAME DIR\n");
        return 2;
    }
    shellrun::EnvironmentOptions options;
    int code = 2;
    {
        shellrun::Environment env(options);
        if (!env.ready) {
            std::fprintf(stderr, "rdshots: %s\n", env.error.c_str());
            return 2;
        }
        shellrun::GameOutputToFile output(env.root + "/stdout.txt");
        while (!ClipLibrary.IsDone())
            ClipLibrary.LoadNext();
        std::fflush(output.report);
        FILE *saved = stdout;
        stdout = output.report;
        if (std::strcmp(argv[1], "check") == 0)
            code = Check(argv[2], argv[3]);
        else if (std::strcmp(argv[1], "point") == 0)
            code = Point(argv[2]);
        else if (std::strcmp(argv[1], "stage") == 0)
            code = Stage(argv[2], argv[3]);
        std::fflush(stdout);
        stdout = saved;
    }
    return code;
}
