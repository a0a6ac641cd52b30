// A picture file as the clip library reads it for one of the game's rows:
// the first byte picks the row, the rest is the file, read loose under the
// row's picture name and, for a row with a grey mask, under the mask's name
// too. The library decodes it (JPEG, GIF and its transparent colour, BMP,
// TGA, told apart by their bytes), checks its frames, its size and a font's
// glyphs against the row and builds the clip; a clip that is refused must
// be reported as the fatal load error, and one that is accepted is drawn
// (a font's strip is read as the font reads it).

#include "FuzzPictures.h"

#include "clips/BitmapFont.h"
#include "clips/Surface.h"

namespace {

std::string folder;
SDL_Surface *screen = nullptr;
int failures = 0;

void CountFailure(const char *)
{
    ++failures;
}

// The glyph order the game reads the row's strip with, or null when the row
// is no font.
const char *GlyphOrderOf(int row)
{
    if (row == Index(ClipRow::ScoreFont))
        return GlyphOrderDigits;
    for (ClipRow font : {ClipRow::SmallFont, ClipRow::WindowFont, ClipRow::TipFont, ClipRow::LabelFont})
        if (row == Index(font))
            return GlyphOrderAscii;
    return nullptr;
}

void Draw(const LClip &clip, int row)
{
    SDL_Rect at = {0, 0, 0, 0};
    SDL_Rect frame = clip.source;
    BlitSurface(clip.Surface(), &frame, screen, &at);
    if (const char *order = GlyphOrderOf(row)) {
        BitmapFont font;
        if (!font.FromSurface(clip.Surface(), order))
            __builtin_trap();
        font.DrawText(screen, 0, 0, order, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    screen = fuzz::HeadlessScreen();
    folder = fuzz::MakePictureFolder();
    ClipLib::SetFailureHook(&CountFailure);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<int> &rows = fuzz::PictureRows();
    const int row = rows[data[0] % rows.size()];
    const ClipDesc &desc = ClipLibrary.Row(row);
    for (const char *name : {desc.File, desc.Mask})
        if (name != nullptr && name[0] != '\0' && !fuzz::WriteFile(folder + name, data + 1, size - 1))
            std::abort();

    failures = 0;
    LClip *clip = ClipLibrary.Load(row, false);
    if ((clip == nullptr) != (failures == 1))
        __builtin_trap();
    if (clip) {
        if (!clip->Surface() || clip->frameWidth * desc.Frames != clip->Surface()->w)
            __builtin_trap();
        Draw(*clip, row);
    }
    delete clip;
    return 0;
}
