// Resource limits on work that outside input (a module, a saved game, a
// packet) can ask for. Every one sits far above what a real game needs; past
// it the engine warns and reads on instead of hanging, exhausting memory or
// overflowing the stack. They are gathered here so that they can be read and
// weighed together.
#pragma once

#include <cstdint>

// Deepest nesting that a recursive walk over a value (evaluation, comparison,
// printing, boolean expressions) follows. The reader admits lists nested as
// deep; evaluation can build deeper ones. A thousand levels of the deepest
// walk stay well inside the default stack, also under the sanitizers.
constexpr int max_value_depth = 1000;

// Most cells one walk over a value visits; a shared cell counts each time it
// is reached. Walks started inside another (a comparison made while
// evaluating, an object printed into a warning) draw on the same budget.
constexpr int64_t max_walk_cells = 2 * 1000 * 1000;

// Longest list that list-building functions (append, list and their kin)
// make: about a million elements, so that a walk over the longest list stays
// well within max_walk_cells.
constexpr int64_t max_built_list_length = (int64_t)1 << 20;

// Most list cells that list-building functions make during one module load,
// all lists together: a few dozen doubling forms, each list under the cap
// above, would otherwise still fill the memory.
constexpr int64_t max_built_cells_per_load = 8 * 1000 * 1000;

// Most variant applications during one module load, counting nested ones.
constexpr int max_variant_applications = 100 * 1000;

// Most cells that area-add forms may write during one load: sixteen times
// the cells of the area, and never fewer than 2^24, so that repainting is
// still possible while a file of a few kilobytes cannot ask for hours of it.
// A form that would pass it is skipped with the rest of the load's.
constexpr int64_t area_cells_written_per_area_cell = 16;
constexpr int64_t min_area_cells_written_per_load = (int64_t)1 << 24;
constexpr int64_t max_area_cells_written_per_load(int64_t area_cells)
{
    return area_cells * area_cells_written_per_area_cell > min_area_cells_written_per_load
               ? area_cells * area_cells_written_per_area_cell
               : min_area_cells_written_per_load;
}
