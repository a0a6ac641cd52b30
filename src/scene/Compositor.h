#pragma once
// Painting a scene's dirty rectangles onto its destination: the plan of
// copies for each rectangle, the grid that finds the clips near one, the
// costs that choose between rectangles and a whole repaint, and the blit.

#include "scene/CellGrid.h"
#include "scene/LEngine.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The rectangle within 0..w, 0..h as a blit rectangle; false when empty.
inline bool ToSdlRect(int left, int top, int right, int bottom, int w, int h, SDL_Rect &out)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (left >= right || top >= bottom)
        return false;
    out.x = static_cast<Sint16>(left);
    out.y = static_cast<Sint16>(top);
    out.w = static_cast<Uint16>(right - left);
    out.h = static_cast<Uint16>(bottom - top);
    return true;
}

// Whether copying rows of bytes gives exactly what SDL's blit gives: the
// same pixel layout, no colour key, no alpha blending, surfaces in plain
// memory that need no locking.
bool PlainCopy(const SDL_Surface *src, const SDL_Surface *dst);

// SDL_BlitSurface without its per-call overhead: the same clipping against
// the source and the destination's clip rectangle, then the same low-level
// blit, or a plain row copy where that gives the same bytes.
void BlitPiece(SDL_Surface *src, SDL_Rect from, SDL_Surface *dst, SDL_Rect to);

// Rough costs of painting, in machine instructions, to choose between
// repainting the rectangles and repainting the whole scene.
namespace PaintCost {
constexpr long BlitCall = 300; // one blit through SDL
constexpr long CopyCall = 60;  // one plain copy
constexpr long CopyRow = 20;
constexpr long BlendPixel = 24; // per-pixel alpha
constexpr long KeyPixel = 6;    // colour key or surface alpha
constexpr long CopyPixel = 1;
} // namespace PaintCost

inline long CopyCost(long width, long height)
{
    return PaintCost::CopyCall + height * PaintCost::CopyRow + width * height * PaintCost::CopyPixel;
}

// The cost of drawing one pixel of a clip's image onto dest; 0 where that
// is a plain copy.
inline long PixelCost(const SDL_Surface *pixels, const SDL_Surface *dest)
{
    if (PlainCopy(pixels, dest))
        return 0;
    return (pixels->flags & SDL_SRCALPHA) && pixels->format->Amask ? PaintCost::BlendPixel : PaintCost::KeyPixel;
}

// The cost of drawing width x height pixels of a clip's image at the given
// cost of a pixel (PixelCost).
inline long DrawCost(long pixelCost, long width, long height)
{
    if (pixelCost == 0)
        return CopyCost(width, height);
    return PaintCost::BlitCall + height * PaintCost::CopyRow + width * height * pixelCost;
}

// Repaints a scene's rectangles: the background, then in draw order the
// part of every visible clip that lies in the rectangle. Plan first lists
// these copies and adds up their cost; when that passes the cost of
// repainting the whole scene, the whole scene is repainted instead.
class LEngine::Compositor {
public:
    void Begin(const LEngine &scene, const std::vector<DrawBox> &drawn, const SDL_Surface *destination);

    // Whether repainting rectangles at the given cost may be cheaper than
    // repainting the whole scene.
    bool Cheaper(long guess) { return guess <= floorCost || guess <= WholeCost(); }

    // Before planning count rectangles: many get a grid of the clips.
    void Expect(size_t count)
    {
        if (count >= GridFrom && boxes->size() >= GridFrom)
            BuildGrid();
    }

    // Adds one rectangle; false once repainting the whole scene is cheaper.
    bool Plan(const DirtyRect &rect);

    bool Whole() const { return whole; }

    void Paint(SDL_Surface *background, SDL_Surface *destination) const;
    void PaintWhole(SDL_Surface *background, SDL_Surface *destination) const;

private:
    // The rectangle's background copy and the clip copies after it.
    struct Piece {
        SDL_Rect area;
        size_t firstOp;
    };
    // One clip copied to the part of a rectangle it covers.
    struct Op {
        int box;
        int left, top, right, bottom;
    };

    // Rectangles and clips from which looking clips up in a grid pays.
    static constexpr size_t GridFrom = 6;
    static constexpr int BoxCellShift = 5; // cells of 32 pixels

    // The cost of repainting the whole scene, worked out once when needed.
    long WholeCost();
    void Draw(const Op &op, SDL_Surface *destination) const;

    // The grid is filled once a frame and then only read: its cells' lists
    // lie in one array, one after another, in draw order.
    void BuildGrid();
    template <class Visit> void ForCells(const CellGrid::Span &span, Visit visit) const;
    // The clips listed in a cell, in draw order.
    template <class Visit> void ForCell(int col, int row, Visit visit) const;
    // Calls visit with every clip that may overlap the area (inside the
    // scene), in draw order.
    template <class Visit> void ForEachNear(int left, int top, int right, int bottom, Visit visit);

    int w = 0;
    int h = 0;
    const std::vector<DrawBox> *boxes = nullptr;
    const SDL_Surface *dest = nullptr;
    std::vector<Piece> pieces;
    std::vector<Op> ops;
    long cost = 0;
    long floorCost = 0;
    long wholeCost = -1;
    bool whole = false;
    bool gridReady = false;
    CellGrid grid;                     // for its cells' geometry
    std::vector<CellGrid::Span> spans; // of each clip
    std::vector<int> cellStart;        // where each cell's list begins in cellIds
    std::vector<int> cellIds;
    std::vector<int> fill;
    std::vector<std::uint64_t> marks; // of the clips met in ForEachNear
};
