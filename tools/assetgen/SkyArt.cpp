// The 52 level skies (b1..b52): a luminous sky over hills and a meadow,
// from dawn through the day to dusk. The field area is kept calm so that
// the drops read clearly over it.

#include "Families.h"
#include "Landscape.h"

#include <cmath>
#include <string>

namespace {

constexpr int SkyCount = 52;

}

void MakeSkies(AssetSet &assets)
{
    for (int i = 0; i < SkyCount; ++i) {
        LandscapeStyle style = LevelStyle(i, SkyCount);
        assets.Row(ClipRow::SkyFirst + i, PaintLandscape(style, 320, 240));
    }
}
