// PostScript map output: a side's view of the whole map written as a
// PostScript document of one or more pages.  Terrain is drawn from the
// terrain types' bitmap images (8 by 8 tiles as patterns, dithered when
// asked), borders and connections as lines, feature names fitted along
// their longest row, unit names and occupant counts in free neighbouring
// cells, and unit icons with side emblems.
//
// The drawing is laid out in a design space in which a cell is 32 units
// wide and 32 high and rows are 24 apart; the page header scales it to the
// cell size on paper.  Lengths of the print parameters are in points.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct a_side;

// The print settings.  init_ps_print makes the one global instance; a
// caller edits its own copy and hands it to dump_ps_view.
struct a_print_parameters {
    int corner_coordinates;  // write the cell coordinates of the page corners
    int dither_terrain;      // dither terrain patterns at a level taken from shade
    int double_pattern;      // dithered patterns at twice the size
    int feature_names;
    int occupant_counts;     // counts of the units stacked in or with a unit
    int metric;              // lengths shown to the user in cm (1) or inches (0)
    int unit_names;          // 0 none, 1 names, 2 or more name or ordinal number
    double cell_size;        // width of a cell on paper
    double outline_width;    // line widths: cell outlines, borders, connections
    double border_width;
    double connection_width;
    double page_width, page_height;
    double top_margin, bottom_margin, left_margin, right_margin;
    double shade;            // grey level of terrain patterns, and the dither level
    double shade2;           // kept, not read
};

// The parameters of the last dump; null until the first init_ps_print.
extern a_print_parameters *pp;

// Makes pp with the defaults (A4, 0.5 cm cells) on the first call; copies
// pp into params when params is given.
void init_ps_print(a_print_parameters *params);

// Writes the side's view (side null: the first side after the
// independents) with params (null: those of the last dump) to the file.
// Failures are told to the side as notices; nothing is written then.
void dump_ps_view(a_side *side, a_print_parameters *params, const char *filename);

// The text with a backslash before each "(", ")" and backslash, fit to
// stand inside a PostScript string: at most 252 characters, never ending
// inside an escape.  The buffer is reused by the next call.
char *ps_escape_string(const char *text);

// The width of the text in thousandths of the font size, in font 0
// Helvetica-Narrow, 1 Helvetica or 2 Helvetica-Bold.  A backslash is
// skipped and the character after it counted; a character outside 32..126
// counts as "X" (above 127 with a run warning).
int ps_string_width(const char *text, int font);

// The widths of characters 32..126 of the three fonts, in thousandths of
// the font size; the build makes them from the fonts' metric files.
constexpr int ps_first_width_char = 32;
constexpr int ps_num_width_chars = 95;
extern const int16_t ps_char_widths[3][ps_num_width_chars];

// The hex text of the terrain pattern of an image's mono bitmap (hex
// digits, w by h, tile flag): for an 8 by 8 tile the pattern repeated over
// a hexagon of scale times the cell size, each set bit kept only when
// xrandom(16) >= level; a non-tile image's hex unchanged; "00" for a
// missing bitmap, a tile of other than 16 digits, or a pattern past the
// writer's size limit (told to the side being printed).
std::string make_ps_pattern(const char *hex, int w, int h, int tile, int level, int scale);

// Writes the name and the occupant counts (either may be empty) of the unit
// whose box origin is (x, y) into the neighbouring cell in direction dir,
// in the slots that flags (the neighbour's flag byte) leaves free, and
// marks the slots used.  0 when the name found no room (nothing written).
int print_unit_legends(FILE *fp, const char *name, const char *counts, uint8_t *flags, int dir,
                       int x, int y);

// The parameters, the prepared images and the side printed forgotten, as
// at process start.
void reset_ps();
