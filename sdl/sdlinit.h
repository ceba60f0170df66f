// The displayed side's images and the software cursors: the families of the
// types, the sides' emblems, the blasts, the transitions and the hexagon
// outlines, loaded into the interface record when the display opens.
#pragma once

struct a_cursor;
struct a_image_family;

// The largest width and height among the smallest images of the unit types.
extern int min_w_for_unit_image, min_h_for_unit_image;
// The families of the transitions and the hexagon outlines.
extern a_image_family *generic_transition;
extern a_image_family *hexagon_w1, *hexagon_w2;
// The blast families, in the order of ui->blast_images.
constexpr int num_blast_kinds = 6;
extern const char *const blastnames[num_blast_kinds];

// The cursor whose image family has that name (its best image for 32 by 32
// pixels), its hot spot at (x, y); null, after the init warning "Could not
// load cursor", when the family, the image or its surface is missing.  The
// cursor lives until the front end's reset.
a_cursor *get_cursor(const char *name, int hotx, int hoty);

// Opens the display of the displayed side (dside): the description hook,
// the generic cursor again when the game names another, the cursor table
// (survey, attack and the four edge-scrolling cursors), the display
// characters, the families of every unit, material and terrain type (the
// terrain's image for the cell size of each power and its 1x1 image), the
// emblems of the sides, the blasts, the transitions and the hexagon
// outlines.  Missing type and side images give one init warning with
// their summary.
void init_display();

// Cursors, tables and families forgotten, as at process start (the front
// end's reset calls it).
void reset_display();
