// Countries: a centre for every side that still lacks its starting units,
// the starting units and the independents near them, the side's people
// around the centre, and the growth of all countries ring by ring.
#include "setup/mkunits.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// Gives each side that lacks its starting units a country and then grows all countries outward.
// make_countries drives the run: it hands out predefined units, works out the favoured terrains,
// base radius and separations, runs make_country and a people pass side by side, and ends with
// grow_countries. Much state passes through file variables, because the area walkers and searches
// call back with nothing but a cell; tmputype, tmpside, the sep_ values and the terrain counts
// must therefore be set before the walk that reads them. Placement relies on most_favored_terrain
// and country_cur_radius being ready beforehand.
int country_base_radius = 0;
// Radius for the side being placed: the base radius, widened by make_country for an advantage
// above 1. Site checks, unit placement and the people pass read it, so it must be set before
// place_country_center runs.
int country_cur_radius = 0;
// Set when no acceptable centre was found and a random point was taken; find_unit_place then may
// change terrain during its random tries, not just after its last search.
int country_placed_randomly = 0;
// The unit type that favored_unit_cell tests, since a search callback receives only coordinates.
// Set it before any search or direct call that uses that test.
int tmputype = 0;

namespace {

// Separations copied at the start of a run.
int separation_min = 0;
// A negative value means no upper limit on the distance between centres.
int separation_max = -1;

// Per unit type, the cell terrain type it favours most, -1 for none.
std::vector<int> most_favored_terrain;
// Per terrain type, cells of the type within country_cur_radius of the
// candidate centre.
std::vector<int64_t> country_terrain_counts;

// Progress of the side being placed and its units.
int progress_base = 0;
// Half of one side's share of the progress bar: the centre search uses the first half, unit
// placement the second. With 4 sides a share is 25 and this is 12, so the third side starts at 50
// and its units move the bar from 62 to 74.
int sidedeltahalf = 0;
int units_to_place = 0;
int units_placed = 0;

// Whether some unit has a "sides" property: -1 until first asked, then
// kept for the rest of the program run.
int any_unit_sides = -1;

// The unit type and cell unit_separation_ok walks for.
int sep_type = 0;
int sep_x = 0, sep_y = 0;
bool sep_ok = true;

// The range check lets this be asked before make_countries has filled the table, or after a reset
// has cleared it; the answer is then -1, as for a type with no favoured terrain.
int favored_terrain_of(int u)
{
    return u >= 0 && u < static_cast<int>(most_favored_terrain.size()) ? most_favored_terrain[u]
                                                                         : -1;
}

bool coin_flip() { return (xrandom(257) & 1) != 0; }

// Walks the side's circular list, whose unithead is a sentinel and not a unit. The next pointer is
// read after visit returns, so visit must not move the unit to another side or free it.
template <class Visit> void for_side_units(a_side *side, Visit visit)
{
    if (side == nullptr || side->unithead == nullptr)
        return;
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next)
        visit(unit);
}

// The side's units in play, by type.
std::vector<int> units_in_play_by_type(a_side *side)
{
    std::vector<int> counts(std::max<int>(numutypes, 0), 0);
    for_side_units(side, [&](a_unit *unit) {
        if (in_play(unit))
            ++counts[unit->type];
    });
    return counts;
}

// Scales a count by the side's advantage, multiplying in 64 bits before dividing so the product
// cannot overflow. The result is cut down: 3 units at advantage 3 over base 2 give 9 / 2 = 4.
int ratio(int64_t value, int advantage, int base_advantage)
{
    return saturated<int>(value * advantage / base_advantage);
}

// Never below 1, because callers divide by it.
int base_advantage_of(a_side *side) { return std::max(1, static_cast<int>(side->advantage)); }

// Averages of every unit type at once, from one walk of the sides' units.
std::vector<int> average_units_by_type()
{
    std::vector<int64_t> totals(std::max<int>(numutypes, 0), 0);
    int sides = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!side->ingame)
            continue;
        ++sides;
        for_side_units(side, [&](a_unit *unit) {
            if (in_play(unit))
                ++totals[unit->type];
        });
    }
    // With two or more sides in the game the divisor is one less than their number: 12 units of a
    // type over 4 sides give 12 / 3 = 4. With none or one it is 1, which avoids a division by
    // zero.
    int divisor = sides < 2 ? 1 : sides - 1;
    std::vector<int> out(totals.size());
    for (size_t u = 0; u < totals.size(); ++u)
        out[u] = saturated<int>(totals[u] / divisor);
    return out;
}

// Stores the answer as 0 before looking and turns it to 1 at the first unit with a usable
// property, so later calls of assign_predefined_units need no new walk.
void count_unit_sides()
{
    any_unit_sides = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (unit->extras != nullptr && unit->extras->sides != nullptr
            && unit->extras->sides != lispnil) {
            any_unit_sides = 1;
            return;
        }
}

bool names_side(a_obj *obj, a_side *side)
{
    return (stringp(obj) || symbolp(obj)) && find_side_by_name(c_string(obj)) == side;
}

// Sets the original side along with the current one, so the unit counts as having started with
// this side, and then fills its stocks from its type's initial amounts.
void give_unit_to(a_unit *unit, a_side *side)
{
    set_unit_side(unit, side);
    set_unit_origside(unit, side);
    init_supply(unit);
}

// Puts the unit's own cell into every test of every stack member, the
// occupants at every depth included.
void check_separation_at(int x, int y)
{
    if (!inside_area(x, y))
        return;
    a_unit *stack = unit_at(x, y);
    if (stack == nullptr)
        return;
    int d = distance(x, y, sep_x, sep_y);
    for (a_unit *top = stack; top != nullptr && sep_ok; top = top->nexthere)
        walk_unit_and_occupants(top, [&](a_unit *unit) {
            // The type indexes the separation table, so a unit with a type outside the valid range
            // is passed over.
            if (unit->type < 0 || unit->type >= numutypes)
                return;
            // The separation is tested both ways round, as each type may demand its own distance
            // from the other. A distance equal to the minimum is enough: with a minimum of 3,
            // distance 2 fails and 3 passes.
            if (d < uu_separation_min(sep_type, unit->type)
                || d < uu_separation_min(unit->type, sep_type))
                sep_ok = false;
        });
    // One unit that is too near settles the answer, so the area walk under way is told to end
    // early.
    if (!sep_ok)
        stop_apply = 1;
}

// Places count units of the type for the side near (cx, cy); the number
// that found no place.
int place_units_near(int u, int count, a_side *side, int cx, int cy)
{
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        // Stops at the first failure and counts that unit and the rest as unplaced: with 5 wanted
        // and a failure at i = 2, the answer is 3.
        if (!find_unit_place(u, cx, cy, &x, &y) || !make_initial_unit(u, side, x, y, nullptr))
            return count - i;
    }
    return 0;
}

// "could not put N units in SIDE country (a b c d e etc)".
void report_shortfall(a_side *side, const std::vector<int> &shortfall)
{
    int64_t total = 0;
    for (int s : shortfall)
        total += s;
    if (total <= 0)
        return;
    std::string names;
    int listed = 0;
    for (int u = 0; u < numutypes && listed < 5; ++u) {
        if (shortfall[u] <= 0)
            continue;
        if (listed > 0)
            names += ' ';
        names += u_type_name(u);
        ++listed;
    }
    char title[BUFSIZE];
    std::string text = "could not put " + std::to_string(total) + " units in ";
    text += shortest_side_title(side, title, sizeof title);
    text += " country (" + names + (listed == 5 ? " etc" : "") + ")";
    init_warning("%s", text.c_str());
}

// Places the side's centre and its starting units.
void make_country(a_side *side, int runs)
{
    const int base_advantage = base_advantage_of(side);
    const int advantage = actual_advantage(side);
    country_cur_radius = country_base_radius;
    // The radius grows with the square root of the advantage, so the country's area grows roughly
    // in step with it. The factor 100 keeps one decimal place and + 9 rounds up: advantage 4 and
    // base radius 3 give isqrt(400) = 20, then (60 + 9) / 10 = 6.
    if (advantage > 1)
        country_cur_radius = saturated<int>(
            (static_cast<int64_t>(isqrt(saturated<int>(int64_t{advantage} * 100)))
                 * country_base_radius
             + 9)
            / 10);
    country_placed_randomly = 0;
    // Must come after the radius is set, since the site check counts terrain within it, and before
    // the cells below are read, since it fills in startx and starty.
    place_country_center(side);
    const int cx = side->startx, cy = side->starty;
    announce_progress(progress_base + sidedeltahalf);
    units_placed = 0;

    std::vector<int> own(numutypes, 0), indeps(numutypes, 0), shortfall(numutypes, 0);
    std::vector<int> averages;
    if (runs > 0)
        averages = average_units_by_type();
    int64_t to_place = 0;
    for (int u = 0; u < numutypes; ++u) {
        // On a first run a side gets its type's starting number; once countries have been made
        // before, a late side gets the current average instead, so that it can compare with sides
        // already grown. The averages cover just the types that belong to a start, on their own or
        // as nearby independents.
        if (type_allowed_on_side(u, side)) {
            if (runs <= 0)
                own[u] = ratio(u_start_with(u), advantage, base_advantage);
            else if (u_start_with(u) >= 1 || u_indep_near_start(u) >= 1)
                own[u] = ratio(averages[u], advantage, base_advantage);
        }
        if (indepside != nullptr && type_allowed_on_side(u, indepside))
            indeps[u] = ratio(u_indep_near_start(u), advantage, base_advantage);
        to_place += own[u] + indeps[u];
    }
    units_to_place = saturated<int>(to_place);

    // Types that have a favoured terrain go first, because the remaining types are put inside
    // units already standing on the map.
    for (int u = 0; u < numutypes; ++u)
        if (favored_terrain_of(u) >= 0)
            shortfall[u] = place_units_near(u, own[u], side, cx, cy);
    // The number of independents that found no place is ignored; the shortfall warning speaks of
    // the side's own units alone.
    for (int u = 0; u < numutypes; ++u)
        place_units_near(u, indeps[u], indepside, cx, cy);
    for (int u = 0; u < numutypes; ++u) {
        if (favored_terrain_of(u) >= 0)
            continue;
        for (int i = 0; i < own[u]; ++i) {
            // The transport is looked up anew for each unit, since the one before may have filled
            // it. When none has room, this unit and the rest of its type are recorded as
            // shortfall.
            a_unit *transport = find_start_transport(side, u);
            if (transport == nullptr || !make_initial_unit(u, side, cx, cy, transport)) {
                shortfall[u] = own[u] - i;
                break;
            }
        }
    }
    report_shortfall(side, shortfall);
}

}  // namespace

// Answers 1 for a null side, the independents and sides out of the game, so callers skip them.
// After an earlier run a single unit in play is enough; on the first run each type must reach its
// starting number scaled by advantage, for instance 4 at advantage 2 over base 1 needs 8.
int side_has_start_units(a_side *side, int runs)
{
    if (side == nullptr || side == indepside || !side->ingame)
        return 1;
    std::vector<int> counts = units_in_play_by_type(side);
    if (runs > 0)
        return std::any_of(counts.begin(), counts.end(), [](int n) { return n > 0; }) ? 1 : 0;
    const int advantage = actual_advantage(side), base_advantage = base_advantage_of(side);
    for (int u = 0; u < numutypes; ++u)
        if (counts[u] < int64_t{u_start_with(u)} * advantage / base_advantage)
            return 0;
    return 1;
}

void assign_predefined_units(a_side *side, int runs)
{
    if (any_unit_sides < 0)
        count_unit_sides();
    if (side_has_start_units(side, runs))
        return;
    // Nothing can be handed out when the side has no list of its own and no unit names sides, so
    // the candidate list need not be built.
    if (!consp(side->units) && !any_unit_sides)
        return;
    a_obj *candidates = consp(side->units) ? side->units : lispnil;
    if (any_unit_sides) {
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
            if (unit->extras == nullptr || unit->extras->sides == nullptr)
                continue;
            a_obj *sides = unit->extras->sides;
            if (stringp(sides) || symbolp(sides)) {
                // Units are entered by number, while the side's own list may hold names as well;
                // the picking loop below accepts both. Consing puts these in front of the side's
                // list and leaves that list itself unchanged.
                if (names_side(sides, side))
                    candidates = cons(new_number(unit->id), candidates);
            } else if (consp(sides)) {
                for (a_obj *rest = sides; consp(rest); rest = cdr(rest))
                    if (names_side(car(rest), side))
                        candidates = cons(new_number(unit->id), candidates);
            } else if (sides != lispnil) {
                init_warning("Unit %s sides prop invalid, ignoring", unit_desig(unit));
            }
        }
    }
    // Draws until the side has what it needs or the candidates run out; the 1000 rounds are a hard
    // limit. The need is checked again each round because every unit handed over can meet it.
    for (int i = 0; i < 1000 && consp(candidates) && !side_has_start_units(side, runs); ++i) {
        int total = 0;
        a_obj *pick = choose_from_weighted_list(candidates, &total, 0);
        if (Debug) {
            char text[BUFSIZE + 1];
            debug_printf("For %s, chose ", side_desig(side));
            sprintlisp(text, pick, BUFSIZE);
            debug_printf("%s from ", text);
            sprintlisp(text, candidates, BUFSIZE);
            debug_printf("%s possible units\n", text);
        }
        // The pick leaves the list before it is looked up, so an entry that matches no unit is
        // dropped and not drawn again.
        candidates = remove_from_list(pick, candidates);
        a_unit *unit = nullptr;
        if (stringp(pick))
            unit = find_unit_by_name(c_string(pick));
        else if (numberp(pick))
            unit = find_unit(c_number(pick));
        if (unit != nullptr)
            give_unit_to(unit, side);
    }
}

int average_units_of_type(int u)
{
    if (u < 0 || u >= numutypes)
        return 0;
    // This walks all the sides' units on each call; a caller that needs many types should take the
    // whole table from average_units_by_type once, as make_country does.
    return average_units_by_type()[u];
}

// Callback for apply_to_area that adds to country_terrain_counts; country_site_ok clears the
// counts first, and the size check drops terrain types outside the table.
void count_country_terrain(int x, int y)
{
    int t = terrain_at(x, y);
    if (t >= 0 && t < static_cast<int>(country_terrain_counts.size()))
        ++country_terrain_counts[t];
}

// A site must be at least separation_min from every placed centre and closer than separation_max
// to at least one. With limits 10 and 30, distances 12 and 40 pass, 9 and 12 fail, and 30 and 40
// fail. The terrain count comes last because it walks the whole radius.
int country_site_ok(int x, int y)
{
    bool looked = false, below_max = false;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        // A start position outside the area means the side has no centre to measure from.
        if (!inside_area(side->startx, side->starty))
            continue;
        int d = distance(x, y, side->startx, side->starty);
        if (d < separation_min)
            return 0;
        looked = true;
        if (separation_max < 0 || d < separation_max)
            below_max = true;
    }
    // When no other centre exists yet, looked stays false and the upper limit does not apply, so
    // the first country can be placed at all.
    if (looked && !below_max)
        return 0;
    country_terrain_counts.assign(std::max<int>(numttypes, 0), 0);
    apply_to_area(x, y, country_cur_radius, count_country_terrain);
    for (int t = 0; t < numttypes; ++t) {
        if (country_terrain_counts[t] < t_country_min(t))
            return 0;
        // A negative maximum means the terrain type has no upper limit.
        if (t_country_max(t) >= 0 && country_terrain_counts[t] > t_country_max(t))
            return 0;
    }
    return 1;
}

// Tries ever weaker choices in turn: a unit of the side, an independent unit, random points, a
// search outward from the middle of the area, and last any random point. The first success skips
// the later steps. Only the last choice goes without country_site_ok, and it sets
// country_placed_randomly.
void place_country_center(a_side *side)
{
    int x = -1, y = -1;
    bool found = false;
    if (Debug)
        debug_printf("%s country ", side_desig(side));
    for_side_units(side, [&](a_unit *unit) {
        if (!found && in_play(unit) && country_site_ok(unit->x, unit->y)) {
            x = unit->x;
            y = unit->y;
            found = true;
            if (Debug)
                debug_printf("placed at unit %s\n", unit_desig(unit));
        }
    });
    if (!found) {
        // Spreads the choice over the independents instead of taking the first that fits: with 20
        // units each suitable one has a 5 percent chance, and from 101 units on the chance stays
        // at 1. All may be passed over, and then the random tries follow.
        const int chance = std::max(1, numunits > 0 ? 100 / numunits : 100);
        for_side_units(indepside, [&](a_unit *unit) {
            if (!found && in_play(unit) && country_site_ok(unit->x, unit->y)
                && probability(chance)) {
                x = unit->x;
                y = unit->y;
                found = true;
                if (Debug)
                    debug_printf("placed at indep unit %s\n", unit_desig(unit));
            }
        });
    }
    if (!found) {
        // One try for every five cells, so 1000 cells give 200 tries. An area under five cells
        // gives none, and the loop body with its division by tries is not entered.
        const int64_t tries = int64_t{area.numcells} / 5;
        for (int64_t i = 0; i < tries; ++i) {
            if (i % 10 == 0)
                announce_progress(saturated<int>((sidedeltahalf / 2) * i / tries + progress_base));
            random_point(&x, &y);
            // random_point leaves its last candidate after failing, which
            // need not be an interior cell.
            if (x >= 2 && x <= area.width - 2 && y >= 2 && y <= area.height - 2
                && inside_area(x, y) && country_site_ok(x, y)) {
                found = true;
                if (Debug)
                    debug_printf("placed on try %lld\n", static_cast<long long>(i));
                break;
            }
        }
    }
    if (!found) {
        const int hw = area.width / 2, hh = area.halfheight;
        if (search_around(hw, hh, hw + hh, country_site_ok, &x, &y, 1)) {
            found = true;
            if (Debug)
                debug_printf("placed after search\n");
        }
    }
    if (!found) {
        random_point(&x, &y);
        // Tells find_unit_place that the land here did not meet the country's terrain limits, so
        // it may turn cells into terrain the units favour.
        country_placed_randomly = 1;
        if (Debug)
            debug_printf("placed randomly\n");
    }
    side->startx = static_cast<int16_t>(x);
    side->starty = static_cast<int16_t>(y);
    if (Debug)
        debug_printf("%s starts around %d,%d\n", side_desig(side), x, y);
}

int favored_unit_cell(int x, int y)
{
    // inside_area comes first because the later tests read the cell. The type tested is the one in
    // tmputype.
    return inside_area(x, y) && ut_favored(tmputype, terrain_at(x, y)) > 0
           && type_survives_in_cell(tmputype, x, y) && type_can_occupy_cell(tmputype, x, y);
}

int empty_interior_cell(int x, int y) { return inside_area(x, y) && unit_at(x, y) == nullptr; }

// Changes the cell itself without a check, so callers pass one that is empty. Each empty interior
// neighbour follows on a coin flip, which gives the patch an irregular edge; neighbours holding
// units are left alone so the ground under them does not change.
void munge_terrain(int x, int y, int u)
{
    const int t = favored_terrain_of(u);
    if (t < 0)
        return;
    set_terrain_at(x, y, t);
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        if (interior_point_in_dir(x, y, dir, &nx, &ny) && unit_at(nx, ny) == nullptr
            && coin_flip())
            set_terrain_at(nx, ny, t);
    }
}

int unit_separation_ok(int u, int x, int y)
{
    int reach = 0;
    // The search must reach as far as the largest minimum in either direction, as an existing
    // unit's type may demand more room than the new one. If no pair with this type has a minimum,
    // the walk is skipped.
    for (int t = 0; t < numutypes; ++t)
        reach = std::max({reach, uu_separation_min(t, u), uu_separation_min(u, t)});
    if (reach <= 0)
        return 1;
    sep_type = u;
    sep_x = x;
    sep_y = y;
    sep_ok = true;
    apply_to_area(x, y, reach, check_separation_at);
    return sep_ok ? 1 : 0;
}

// Stores the cell in x and y and answers 1, or answers 0 with x and y possibly holding a rejected
// candidate, so they must not be used then. The random tries scatter units by how much they favour
// the terrain; the two searches after them accept any suitable cell without a dice roll.
int find_unit_place(int u, int cx, int cy, int *x, int *y)
{
    tmputype = u;
    const int r = country_cur_radius;
    const int mft = favored_terrain_of(u);
    if (Debug)
        debug_printf("%s place found ", u_type_name(u));
    // A radius far beyond the area would ask for tries by the billion;
    // no more are made than a few for each cell of the area.
    const int64_t tries = std::min(int64_t{r} * r * 5,
                                   int64_t{area.numcells} * country_place_tries_per_cell);
    for (int64_t i = 0; i < tries; ++i) {
        if (!random_point_near(cx, cy, r, x, y))
            continue;
        // This comes before the ordinary test in the same round, so a cell just turned into
        // favoured terrain can be accepted at once. Occupied cells are never altered.
        if (country_placed_randomly && !favored_unit_cell(*x, *y) && empty_interior_cell(*x, *y)
            && unit_separation_ok(u, *x, *y) && mft >= 0 && probability(ut_favored(u, mft))) {
            if (Debug)
                debug_printf("(by munging) ");
            munge_terrain(*x, *y, u);
        }
        if (favored_unit_cell(*x, *y) && unit_separation_ok(u, *x, *y)
            && probability(ut_favored(u, terrain_at(*x, *y)))) {
            if (Debug)
                debug_printf("on try %lld of %lld\n", static_cast<long long>(i),
                             static_cast<long long>(tries));
            return 1;
        }
    }
    if (search_around(cx, cy, r, favored_unit_cell, x, y, 1) && unit_separation_ok(u, *x, *y)) {
        if (Debug)
            debug_printf("after search\n");
        return 1;
    }
    // The last resort alters terrain even where the centre was chosen properly, provided the type
    // has a favoured terrain and the empty cell found keeps its separation.
    if (mft >= 0 && search_around(cx, cy, r, empty_interior_cell, x, y, 1)
        && unit_separation_ok(u, *x, *y)) {
        munge_terrain(*x, *y, u);
        if (Debug)
            debug_printf("(by munging) after search\n");
        return 1;
    }
    if (Debug)
        debug_printf("- NOT!\n");
    return 0;
}

// Answers the first unit in the side's list that stands on the map and has room for the type, or
// null. It can succeed only after some of the side's units have been placed.
a_unit *find_start_transport(a_side *side, int u)
{
    a_unit *found = nullptr;
    for_side_units(side, [&](a_unit *unit) {
        if (found == nullptr && inside_area(unit->x, unit->y) && type_can_occupy(u, unit))
            found = unit;
    });
    return found;
}

// A non-null transport takes the unit in and x and y are then unused. The side and supplies are
// set before the unit enters. Answers 0 when no unit could be created, and then neither the count
// nor the progress moves.
int make_initial_unit(int u, a_side *side, int x, int y, a_unit *transport)
{
    a_unit *unit = create_unit(u, 1);
    if (unit == nullptr)
        return 0;
    give_unit_to(unit, side);
    if (transport != nullptr)
        enter_transport(unit, transport);
    else
        enter_cell(unit, x, y);
    ++units_placed;
    if (units_to_place > 0)
        announce_progress(saturated<int>(int64_t{sidedeltahalf} * units_placed / units_to_place
                                         + progress_base + sidedeltahalf));
    return 1;
}

// Cells beyond the current radius are settled on a coin flip, which roughens the border, and cells
// that already have people change hands on another flip. The terrain's own percentage applies in
// both cases.
void set_country_people(int x, int y)
{
    if (distance(x, y, tmpside->startx, tmpside->starty) > country_cur_radius && !coin_flip())
        return;
    if (!probability(t_country_people(terrain_at(x, y))))
        return;
    if (people_side_at(x, y) != NOSIDE_CELL && !coin_flip())
        return;
    set_people_side_at(x, y, side_number(tmpside));
}

// A negative maximum means no limit, and a side without a count table is treated as below it.
// Reaching the maximum exactly already stops growth: with a limit of 3, the third unit is the
// last.
int country_units_max_reached(a_side *side, int u)
{
    return u_country_units_max(u) >= 0 && side != nullptr && side->unit_counts != nullptr
           && side->unit_counts[u] >= u_country_units_max(u);
}

void grow_country_cell(int x, int y)
{
    const int t = terrain_at(x, y);
    const bool peopled =
        area.people_sides != nullptr && people_side_at(x, y) != NOSIDE_CELL;
    // Land without people uses the growth chance and settled land the takeover chance, whichever
    // side the people belong to. Failing this roll leaves the cell untouched for this visit.
    if (!probability(peopled ? t_country_takeover(t) : t_country_growth(t)))
        return;
    bool grew = false, blocked = false;
    a_unit *stack = unit_at(x, y);
    if (stack != nullptr) {
        for (a_unit *unit = stack; unit != nullptr; unit = unit->nexthere) {
            if (unit->side == tmpside)
                continue;
            bool take;
            if (unit->side == indepside || unit->side == nullptr) {
                // Takeover chances are parts in 10000. An independent that stays independent does
                // not block the cell, whereas a refusal by another side's unit does, and the
                // people are then not changed even if other units here were taken.
                take = xrandom(10000) < u_indep_takeover(unit->type)
                       && !country_units_max_reached(tmpside, unit->type);
            } else {
                take = xrandom(10000) < u_unit_takeover(unit->type)
                       && !country_units_max_reached(tmpside, unit->type);
                if (!take)
                    blocked = true;
            }
            if (take) {
                set_unit_side(unit, tmpside);
                set_unit_origside(unit, tmpside);
                grew = true;
            }
        }
    } else {
        grew = true;
        const int64_t a = actual_advantage(tmpside);
        for (int u = 0; u < numutypes; ++u) {
            tmputype = u;
            auto fits = [&]() {
                return probability(ut_favored(u, t)) && favored_unit_cell(x, y)
                       && unit_separation_ok(u, x, y);
            };
            // The growth value is multiplied by the advantage: 50 at advantage 3 gives 150 in
            // 10000. The cheap roll and the limit go before fits, which may walk the surroundings;
            // fits relies on tmputype, set at the top of the loop. A created unit ends the loop,
            // so one visit adds at most one.
            if (xrandom(10000) < u_unit_growth(u) * a && !country_units_max_reached(tmpside, u)
                && fits()) {
                a_unit *unit = create_unit(u, 1);
                if (unit == nullptr)
                    continue;
                give_unit_to(unit, tmpside);
                enter_cell(unit, x, y);
                break;
            }
            if (xrandom(10000) < u_indep_growth(u) * a && !country_units_max_reached(tmpside, u)
                && fits()) {
                a_unit *unit = create_unit(u, 1);
                if (unit == nullptr)
                    continue;
                init_supply(unit);
                enter_cell(unit, x, y);
                break;
            }
        }
    }
    if (grew && !blocked && area.people_sides != nullptr && probability(t_country_people(t)))
        set_people_side_at(x, y, side_number(tmpside));
}

void grow_countries()
{
    announce_lengthy_process("Growing countries");
    // No country can grow past the width of the area. If this is not above the base radius, the
    // ring loop does not run, and so its division by end - country_base_radius is never by zero.
    const int end = std::min(g_radius_max(), static_cast<int>(area.width));
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        side->country_radius = static_cast<int16_t>(end);
    for (int r = country_base_radius; r < end; ++r) {
        announce_progress(saturated<int>(int64_t{r - country_base_radius} * 100
                                         / (end - country_base_radius)));
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            // A radius equal to end marks a side that is still growing; stopping stores the
            // current r, which is smaller. All sides grow one ring before any goes on to the next,
            // so none takes its whole reach first.
            if (side->country_radius != end)
                continue;
            tmpside = side;
            // The bounds move by one each round while the band is two wide, so neighbouring rounds
            // overlap and a cell can get more than one chance.
            apply_to_ring(side->startx, side->starty, r - 2, r, grow_country_cell);
            if (probability(g_growth_stop()))
                side->country_radius = static_cast<int16_t>(r);
        }
    }
    // Two more passes over each country's grown band, up to its final radius, give cells that
    // failed their earlier rolls further chances and leave fewer gaps.
    for (int pass = 0; pass < 2; ++pass)
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            tmpside = side;
            apply_to_ring(side->startx, side->starty, country_base_radius,
                          side->country_radius - 1, grow_country_cell);
        }
    if (area.people_sides != nullptr) {
        // A cell none of whose neighbours shares its people, and whose
        // neighbours all have one other people, takes theirs.
        for (int x = 0; x < area.width; ++x)
            for (int y = 1; y <= area.height - 2; ++y) {
                if (!inside_area(x, y))
                    continue;
                const int p = people_side_at(x, y);
                if (p == NOSIDE_CELL)
                    continue;
                int c = NOSIDE_CELL;
                bool keep = false;
                for (int dir = 0; dir < NUMDIRS && !keep; ++dir) {
                    int nx, ny;
                    if (!interior_point_in_dir(x, y, dir, &nx, &ny))
                        continue;
                    const int f = people_side_at(nx, ny);
                    if (f == p)
                        keep = true;
                    else if (c == NOSIDE_CELL)
                        c = f;
                    else if (f != c)
                        keep = true;
                }
                // Changed in place, so cells later in the walk already see the new people.
                if (!keep && c != NOSIDE_CELL)
                    set_people_side_at(x, y, c);
            }
    }
    finish_lengthy_process();
}

int make_countries(int, int runs)
{
    if (area.terrain == nullptr)
        return 0;
    // Predefined units are handed out before the check below, since they alone may give every side
    // what it needs; the method then answers 0 and makes no countries.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        assign_predefined_units(side, runs);
    bool all_have = true;
    for (a_side *side = sidelist; side != nullptr && all_have; side = side->next)
        if (!side_has_start_units(side, runs))
            all_have = false;
    if (all_have)
        return 0;
    bool any_min = false;
    for (int t = 0; t < numttypes; ++t)
        if (t_country_min(t) > 0)
            any_min = true;
    if (any_min) {
        std::vector<int64_t> counts(numttypes, 0);
        for (int x = 0; x < area.width; ++x)
            for (int y = 1; y <= area.height - 2; ++y)
                if (inside_area(x, y)) {
                    int t = terrain_at(x, y);
                    if (t >= 0 && t < numttypes)
                        ++counts[t];
                }
        // Compares the whole map with what all sides need together: a minimum of 10 with 4 sides
        // asks for 40 cells. This only warns, and the run goes on.
        for (int t = 0; t < numttypes; ++t)
            if (counts[t] < int64_t{t_country_min(t)} * numsides)
                init_warning("Not enough %s for all %d sides", t_type_name(t), numsides);
    }
    announce_lengthy_process("Making countries");
    most_favored_terrain.assign(numutypes, -1);
    int64_t total = 0;
    for (int u = 0; u < numutypes; ++u) {
        int best = 0;
        // Starting from 0, a terrain must be favoured above 0 to count, and on a tie the lower
        // terrain number wins. Types left at -1 start inside transports, so they are kept out of
        // the total that sets the radius.
        for (int t = 0; t < numttypes; ++t)
            if (t_subtype(t) == 0 && ut_favored(u, t) > best) {
                best = ut_favored(u, t);
                most_favored_terrain[u] = t;
            }
        if (most_favored_terrain[u] >= 0)
            total += u_indep_near_start(u) + u_start_with(u);
    }
    // The people layer must exist before set_country_people, which reads and writes it without
    // checking.
    if (area.people_sides == nullptr)
        allocate_area_people_sides();
    if (g_radius_min() > 0)
        country_base_radius = g_radius_min();
    else
        country_base_radius = std::max(1, isqrt(saturated<int>(3 * total)) / 2);
    separation_min = g_separation_min();
    separation_max = g_separation_max();
    int i = 0;
    const int sides = std::max(numsides, 1);
    for (a_side *side = sidelist; side != nullptr; side = side->next, ++i) {
        progress_base = i * 100 / sides;
        sidedeltahalf = 100 / sides / 2;
        announce_progress(progress_base);
        if (!side_has_start_units(side, runs))
            make_country(side, runs);
        tmpside = side;
        apply_to_area(side->startx, side->starty, country_cur_radius + 1, set_country_people);
        for_side_units(side, [&](a_unit *unit) {
            // Cells under the side's own units become its people without a roll, wherever the
            // terrain can hold people at all.
            if (inside_area(unit->x, unit->y) && t_country_people(terrain_at(unit->x, unit->y)) > 0)
                set_people_side_at(unit->x, unit->y, side_number(side));
        });
    }
    finish_lengthy_process();
    grow_countries();
    return 1;
}

// Clears the cached any_unit_sides as well, so the next game's units are examined afresh, and
// releases the memory of both tables.
void reset_unit_synthesis()
{
    country_base_radius = 0;
    country_cur_radius = 0;
    country_placed_randomly = 0;
    tmputype = 0;
    separation_min = 0;
    separation_max = -1;
    most_favored_terrain.clear();
    most_favored_terrain.shrink_to_fit();
    country_terrain_counts.clear();
    country_terrain_counts.shrink_to_fit();
    progress_base = sidedeltahalf = units_to_place = units_placed = 0;
    any_unit_sides = -1;
    sep_type = sep_x = sep_y = 0;
    sep_ok = true;
}
