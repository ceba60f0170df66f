// The map's per-power sizes and hexagon corners, as the pictures need them:
// cell box, row step, half a side, line widths, corners and side middles,
// from the interface's own tables.
#pragma once

#include "ui/ui.h"

namespace mkimages {

constexpr int num_powers = NUMPOWERS;

using ::bsx;
using ::bsy;
using ::bwid;
using ::cwid;
using ::halfsides;
using ::hcs;
using ::hhs;
using ::hws;
using ::lsx;
using ::lsy;

// Rows of a border piece taken from its picture, by cell height: 26 gives
// 20, 48 gives 37, 96 gives 74, any other height itself.
constexpr int border_rows(int height)
{
    return height == 26 ? 20 : height == 48 ? 37 : height == 96 ? 74 : height;
}

}  // namespace mkimages
