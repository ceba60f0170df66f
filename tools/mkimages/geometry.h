// The map's per-power sizes and hexagon corners, as the pictures need them:
// cell box, row step, half a side, line widths, corners and side middles.
// The tool keeps its own copy of these numbers until the interface's shared
// tables can be linked; they must stay equal to them.
#pragma once

namespace mkimages {

constexpr int num_powers = 8;

constexpr short hws[num_powers] = {1, 2, 4, 12, 24, 44, 88, 174};
constexpr short hhs[num_powers] = {1, 2, 4, 13, 26, 48, 96, 192};
constexpr short hcs[num_powers] = {1, 2, 4, 10, 20, 37, 74, 148};
constexpr short halfsides[num_powers] = {1, 1, 2, 5, 7, 13, 26, 52};
constexpr short bwid[num_powers] = {0, 0, 1, 2, 3, 5, 7, 9};
constexpr short cwid[num_powers] = {0, 0, 1, 2, 3, 5, 7, 9};

// Corners of a flat hexagon in its cell box, the seventh repeating the
// first: top, upper right, lower right, bottom, lower left, upper left.
constexpr short bsx[num_powers][7] = {
    {0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0},
    {2, 4, 4, 2, 0, 0, 2},         {6, 12, 12, 6, 0, 0, 6},
    {12, 24, 24, 12, 0, 0, 12},    {22, 44, 44, 22, 0, 0, 22},
    {44, 88, 88, 44, 0, 0, 44},    {87, 174, 174, 87, 0, 0, 87},
};
constexpr short bsy[num_powers][7] = {
    {0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 4, 4, 4, 0, 0},         {0, 3, 10, 13, 10, 3, 0},
    {0, 6, 20, 26, 20, 6, 0},      {0, 11, 37, 48, 37, 11, 0},
    {0, 21, 75, 96, 75, 21, 0},    {0, 44, 148, 192, 148, 44, 0},
};
// From a cell's centre to the middle of its side in each direction
// (NE, E, SE, SW, W, NW).
constexpr short lsx[num_powers][6] = {
    {0, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, 0},
    {1, 2, 1, -1, -2, -1},       {3, 6, 3, -3, -6, -3},
    {6, 12, 6, -6, -12, -6},     {11, 22, 11, -11, -22, -11},
    {22, 44, 22, -22, -44, -22}, {44, 87, 44, -44, -87, -44},
};
constexpr short lsy[num_powers][6] = {
    {0, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, 0},
    {-2, 0, 2, 2, 0, -2},        {-5, 0, 5, 5, 0, -5},
    {-9, 0, 9, 9, 0, -9},        {-18, 0, 18, 18, 0, -18},
    {-36, 0, 36, 36, 0, -36},    {-74, 0, 74, 74, 0, -74},
};

// Rows of a border piece taken from its picture, by cell height: 26 gives
// 20, 48 gives 37, 96 gives 74, any other height itself.
constexpr int border_rows(int height)
{
    return height == 26 ? 20 : height == 48 ? 37 : height == 96 ? 74 : height;
}

}  // namespace mkimages
