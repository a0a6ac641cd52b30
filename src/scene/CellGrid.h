#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Cells over a scene, for finding what lies in an area without walking
// whole lists. Anything outside the scene falls into the border cells.
class CellGrid {
public:
    // The cells touched by a rectangle: its pixel columns left .. right - 1
    // and rows top .. bottom - 1, or column left and row top alone where it
    // is empty. Two rectangles that overlap always share a cell.
    struct Span {
        int col0, col1, row0, row1;
        int Count() const { return (col1 - col0 + 1) * (row1 - row0 + 1); }
    };

    // Cells of 1 << minShift pixels or more.
    void Reset(int w, int h, int minShift)
    {
        shift = minShift;
        while ((w >> shift) >= MaxCells || (h >> shift) >= MaxCells)
            ++shift;
        cols = std::max(1, (w + (1 << shift) - 1) >> shift);
        rows = std::max(1, (h + (1 << shift) - 1) >> shift);
        cells.resize(static_cast<size_t>(cols) * rows);
        for (std::vector<int> &cell : cells)
            cell.clear();
    }

    Span SpanOf(int left, int top, int right, int bottom) const
    {
        return {Col(std::min(left, right - 1)), Col(std::max(left, right - 1)), Row(std::min(top, bottom - 1)),
                Row(std::max(top, bottom - 1))};
    }

    size_t Index(int col, int row) const { return static_cast<size_t>(row) * cols + col; }
    size_t CellCount() const { return cells.size(); }
    std::vector<int> &At(int col, int row) { return cells[Index(col, row)]; }

    void Add(const Span &span, int id)
    {
        for (int r = span.row0; r <= span.row1; ++r)
            for (int c = span.col0; c <= span.col1; ++c)
                At(c, r).push_back(id);
    }

private:
    static constexpr int MaxCells = 32;

    // Arithmetic shifts round toward minus infinity, as a cell index must.
    int Col(int v) const { return std::clamp(v >> shift, 0, cols - 1); }
    int Row(int v) const { return std::clamp(v >> shift, 0, rows - 1); }

    int shift = 4;
    int cols = 1;
    int rows = 1;
    std::vector<std::vector<int>> cells;
};

// Areas over more cells than this are matched by walking the whole list.
constexpr int LinearSpan = 48;
