// Unit synthesis: countries with their starting units, and independent
// units scattered by terrain.
#ifndef PELKO_SETUP_MKUNITS_H
#define PELKO_SETUP_MKUNITS_H

struct a_side;
struct a_unit;

// Synthesis methods; each answers 1 when it did its work.
int make_countries(int calls, int runs);
int make_independent_units(int calls, int runs);

// Country making, in the order the method uses them.

// 1 for the independents and for a side out of the game; else whether the
// side's units in play already make up its starting units (with runs above
// 0: whether it has any unit in play).
int side_has_start_units(a_side *side, int runs);
// Gives the side the units the module meant for it (its "units" list and
// the units whose "sides" name it).
void assign_predefined_units(a_side *side, int runs);
// Units of the type in play on the sides in the game, per side but one.
int average_units_of_type(int u);
// Sets the side's start position.
void place_country_center(a_side *side);
// Whether a cell may be a country centre, under the separations and the
// terrain limits within country_cur_radius.
int country_site_ok(int x, int y);
// Area-walk callback counting cells by terrain type for country_site_ok.
void count_country_terrain(int x, int y);
// A cell for a starting unit of the type near (cx, cy); 1 and the cell, or 0.
int find_unit_place(int u, int cx, int cy, int *x, int *y);
// Interior cell the type of tmputype favours, survives in and fits into.
int favored_unit_cell(int x, int y);
// Interior cell without units.
int empty_interior_cell(int x, int y);
// Turns the cell, and on coin flips its empty interior neighbours, into the
// type's most favoured terrain.
void munge_terrain(int x, int y, int u);
// No unit near the cell is nearer than "unit-separation-min" allows.
int unit_separation_ok(int u, int x, int y);
// The side's first unit in the interior with room for one more of the type.
a_unit *find_start_transport(a_side *side, int u);
// Creates one starting unit for the side in the cell or the transport.
int make_initial_unit(int u, a_side *side, int x, int y, a_unit *transport);
// Area-walk callback giving people of tmpside to a cell.
void set_country_people(int x, int y);
// Grows every country ring by ring, then smooths the people.
void grow_countries();
// Ring-walk callback growing tmpside's country into the cell.
void grow_country_cell(int x, int y);
// "country-units-max" of the type is set and the side has reached it.
int country_units_max_reached(a_side *side, int u);

// State of one run of the country method.  The current radius keeps its
// value from one side to the next, and 0 before the first side is placed.
extern int country_base_radius;
extern int country_cur_radius;
// 1 while the current side's centre had to be taken at random.
extern int country_placed_randomly;
// The unit type the cell tests of the placement look at.
extern int tmputype;

// Back to the state of a fresh process, the once-per-run answer about
// units' "sides" properties included.
void reset_unit_synthesis();

#endif
