#pragma once

// Where things are on the play screen, in screen pixels (the screen is
// 320 x 240, y down). The frame pictures, the buttons and the cloud stand
// at their clip rows' places; these are the places code computes with.
namespace playarea {

constexpr int ScreenW = 320;
constexpr int ScreenH = 240;

// The field's side of the screen, left of the tree: the field is centred
// across it, every tip box lies inside it and the options dialog is centred
// on it.
constexpr int AreaX = 6;
constexpr int AreaY = 0;
constexpr int AreaW = 228;
constexpr int AreaH = 240;
constexpr int AreaRight = AreaX + AreaW; // first column past it
constexpr int AreaCentreX = AreaX + AreaW / 2;
constexpr int AreaCentreY = AreaY + AreaH / 2;

// The field: FieldRows rows of cells from FieldTop down, as many columns as
// the level gives, centred within x 0 .. FieldAreaW - 1.
constexpr int FieldRows = 10;
constexpr int CellWidth = 18;
constexpr int CellHeight = 14;
constexpr int FieldTop = 84;
constexpr int FieldAreaW = AreaW;
// A drop is a little taller than its cell: it overlaps the drop above.
constexpr int DropWidth = 18;
constexpr int DropHeight = 16;
// The last pixel row the bottom row of drops covers.
constexpr int FieldBottom = FieldTop + CellHeight * (FieldRows - 1) + DropHeight - 1;

// The left edge of a field of columns cells.
constexpr int FieldLeft(int columns)
{
    return (FieldAreaW - CellWidth * columns) / 2;
}
constexpr int CellY(int row)
{
    return FieldTop + CellHeight * row;
}

// The ground: the grass strip in front of the field's lower edge.
constexpr int GroundY = 210;

// The bar of labels and number boxes below the field, clear of the bottom
// row of drops.
constexpr int BarY = FieldBottom + 1;
constexpr int LevelBoxX = 20;
constexpr int ScoreBoxX = 94;
constexpr int DropsBoxX = 166;
constexpr int NumberBoxW = 48;
constexpr int NumberBoxH = 14;

// The tree: where collected drops gather and the rain carrier starts.
constexpr int TreeCentreX = 224;
constexpr int TreeCentreY = 132;
// The ring of skipped colours, in the tree's crown, and its count box.
constexpr int RingCentreX = 240;
constexpr int RingCentreY = 32;
constexpr int RingCountX = 239;
constexpr int RingCountY = 36;

// The sky: the veil over the sky pictures and the rainbow picture across it.
constexpr int SkyW = 280;
constexpr int SkyH = ScreenH;
constexpr int RainbowW = 286;
constexpr int RainbowH = 130;

// The cloud's place (its clip rows give the same).
constexpr int CloudX = 144;
constexpr int CloudY = 42;

} // namespace playarea
