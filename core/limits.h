// Resource limits on work that outside input (a module, a saved game, a
// packet) can ask for. Every one sits far above what a real game needs; past
// it the engine warns and reads on instead of hanging, exhausting memory or
// overflowing the stack. They are gathered here so that they can be read and
// weighed together.
#pragma once

#include <cstdint>

// Deepest nesting that a recursive walk over a value (evaluation, comparison,
// printing, boolean expressions) follows. The reader admits a few levels
// more (max_read_depth, below); evaluation can build deeper ones. A
// thousand levels of the deepest walk stay well inside the default stack,
// also under the sanitizers.
constexpr int max_value_depth = 1000;

// Deepest nesting of lists and quotes the reader accepts in one form; a
// form nested deeper is skipped with a warning. It lies above
// max_value_depth, so that every value printed whole reads back also where
// a saved game writes it inside other forms: a global as (set NAME 'VALUE)
// adds two levels, a variant's clause inside the module form three.
constexpr int max_read_depth = max_value_depth + 16;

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

// Deepest a unit may be carried: a unit in a transport standing in a cell is
// one level deep. Walks over occupants and over transports follow at most
// this many levels, so none of them can exhaust the stack.
constexpr int max_transport_depth = 64;

// Most detonations that may run inside one another, a unit hit by one going
// off in turn; a detonation that would nest deeper does not happen.
constexpr int max_detonation_depth = 256;

// Most bytes the view layers of all sides together may take (each side's
// picture of the terrain, materials and weather, and its coverage), counted
// for every layer a side keeps whether written yet or not. A game whose
// sides would need more ends its load with an init error.
constexpr int64_t max_view_layer_bytes = (int64_t)1 << 30;

// Most cells of an area for which a side's unit-view table keeps the first
// view of each cell in an array by cell (8 bytes a cell for each side that
// holds views); on larger areas it keeps them in a map of the cells that
// hold views.
constexpr int64_t max_view_cell_array = (int64_t)1 << 20;

// Most controller checks one question of whether a side controls a unit
// makes, counting those made for the controllers in turn.  Units that
// control one another can otherwise be tried along every path between
// them; past the budget the answer is no, after one run warning.
constexpr int max_control_checks = 10 * 1000;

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

// Most player specs kept from one command line; "-e" and "-h" counts past
// it add no more, after one message, so a huge count allocates nothing.
constexpr int max_raw_player_specs = 1000;

// Names made by namers.  A grammar builds each name in a text of
// grammar_name_size characters, the terminator included, so a longer name
// is cut; a "reject" form tries at most max_reject_tries times.  A side's
// name and noun made from a namer's name or a letter are cut to fit
// side_name_size characters with the terminator; a side's names are picked
// from the side library, the side namer and the colour library at most
// side_name_tries_per_side times the number of sides.
constexpr int grammar_name_size = 500;
constexpr int max_reject_tries = 100;
constexpr int side_name_size = 255;
constexpr int side_name_tries_per_side = 100;

// A grammar's own depth limit bounds only how deep its forms nest; a rule
// whose body is a symbol, or a grammar that names another, does not count
// against it.  So the expansion of one name, grammars run from inside
// others included, holds at most max_grammar_nesting levels in progress at
// once and takes at most max_grammar_steps steps; past either it stops and
// the name keeps what it has.
constexpr int max_grammar_nesting = 1000;
constexpr int max_grammar_steps = 100 * 1000;
// Most edge-to-edge roads that one world gets, whatever its density asks
// for (a density of 10000 asks for one per edge cell). Each road is a walk
// of at most 500 steps; past this the rest are left out with a warning.
constexpr int64_t max_edge_roads = (int64_t)1 << 18;

// Most tries that the search for a starting unit's cell makes, for each
// cell of the area.  It makes radius x radius x 5 tries of up to 500 draws
// each; a country radius far beyond the area (the global takes up to 2 x
// 10^9) would otherwise ask for billions.
constexpr int64_t country_place_tries_per_cell = 5;

// Largest world circumference, in cells, that modules, saved games and the
// command line may give; a larger one is held to it with a warning, and a
// negative one is left out.  Far above the widest area (MAX_AREA_DIM), so
// that an area may be a small part of a large world.
constexpr int max_world_circumference = 1 << 24;

// Most cell steps (a blob's change of one cell, or one cell of a smoothing
// pass) that fractal terrain may take, both fields together; the blobs'
// work grows with the square of the area's cells.  A world that would need
// more is refused with an init error before the first draw.  Set so that
// the largest world allowed takes about a minute on an ordinary machine.
constexpr int64_t max_fractal_terrain_work = 700 * (int64_t)1000 * 1000;

// Most bytes that image data may take, all images together: the decoded
// pixels and bitmaps of every image and subimage (derived ones included),
// the pixels of every decoded picture and what a front end makes for an
// image.  Data that would pass it is not made; the image is drawn as one
// whose picture cannot be loaded.
constexpr int64_t max_image_bytes = (int64_t)256 << 20;

// Most lines of one warning format that one source (a file or form being
// read, a start-up stage, a turn) writes to the warnings log; later ones are
// counted and their count written as one line when the source ends.
constexpr int max_warnings_per_source = 100;

// Most warnings a front end keeps in memory for a run; later ones are
// counted only.
constexpr int max_warnings_recorded = 10 * 1000;

// Most bytes that the tables the engine itself makes at the number of unit
// types squared may take together, whatever the module asks: the machine
// players' four worth tables of 2 bytes an entry (4096 unit types fill it).
// A game with more unit types than fit is refused with an init error before
// any of them is made.  Tables that a module fills are bounded by the
// module's own size instead.
constexpr int64_t max_type_square_table_bytes = (int64_t)128 << 20;

// Most cells of an area given random terrain: its start-up (the terrain,
// the division into regions, the units placed in it and their first supply)
// grows with the cells, and a larger area is refused with an init error
// before the first draw, so that any such world starts within seconds.
constexpr int64_t max_random_terrain_cells = (int64_t)1 << 22;

// Bytes the objects, names and texts of the definition language fill before
// the rest of their range is asked to be backed by large pages.  Below it
// each page is taken as it is first used, so that a small game takes little
// more memory than it writes.  It stays this low for the sake of large
// reads: where the system runs under a host that maps each small page on
// its first use, a small page costs 10 to 40 microseconds however it is
// readied, and a thread readying them ahead cannot keep up with the reader.
// At 32 MiB, reading a 32 MiB module took about a tenth longer.
constexpr int64_t large_page_arena_bytes = (int64_t)2 << 20;
