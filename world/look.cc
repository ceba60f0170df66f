// Looking at cells: a side that covers a cell records its terrain,
// materials and weather and decides which units there it sees, surely or by
// chance and maybe mistaking their type; what every side does when a unit
// enters or leaves a cell; the waking of units that see something; the
// dropping of stale views of a side's own units; and tracking.
//
// Every random draw here is part of the game's lockstep: the chances are
// rolled one per candidate, in the order the stacks and searches meet the
// candidates, and a chance of 100 or more never draws.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Works out what each side sees of a cell and keeps the side's views in step with it. see_cell is
// the centre: for a covered cell it records terrain, materials and weather, drops the old unit
// views and rebuilds them from the stack by certainty, by the people there or by chance.
// all_see_occupy and all_see_leave call it for the sides when a unit moves, and reset_view clears
// stale views of a side's own units. These globals summarise the unit tables, with -1 meaning not
// yet computed; they are filled on first use and must be reset when the tables change.
int32_t any_see_chances = -1;
int32_t any_people_see_chances = -1;
int32_t any_see_mistake_chances = -1;
int32_t people_always_see = -1;
int32_t max_see_chance_range = -1;
int32_t max_see_mistake_range = -1;
int32_t any_tracking = -1;

namespace {

// Deepest occupant nesting below a stack's units that a looker may sit at.
constexpr int LOOKER_NESTING = 3;

// The unit looked at and its cell, and the looker found, for the search
// callbacks (the side goes in tmpside).
a_unit *looked_at = nullptr;
// The cell tests get nothing but coordinates from search_around, so the rest of the query travels
// through these variables. One search at a time can use them.
int looked_x = 0, looked_y = 0;
a_unit *looker_found = nullptr;

int cell_terrain(int x, int y)
{
    // Callers may ask before the terrain layer exists; the cell then counts as type 0.
    return area.terrain != nullptr ? terrain_at(x, y) : 0;
}

a_unit *stack_at(int x, int y)
{
    // Without a unit layer the stack is empty, and the loops over it do nothing.
    return area.units != nullptr ? unit_at(x, y) : nullptr;
}

// Auxiliary terrain present at the cell.
bool aux_present(int x, int y, int t)
{
    // The layer is read last, once the type is known to have a nonzero subtype and a defined
    // layer.
    return t_subtype(t) != 0 && aux_terrain_defined(t) && aux_terrain_at(x, y, t) != 0;
}

// The chance that a unit of type u is seen at (x, y): the visibility of
// the cell's terrain, times that of each auxiliary terrain there.
int64_t terrain_visibility(int u, int x, int y, int64_t chance)
{
    // Integer percentages, rounded down at every step: a chance of 75 with visibility 50 gives 37,
    // and an auxiliary terrain of 50 then gives 18.
    chance = chance * ut_visibility(u, cell_terrain(x, y)) / 100;
    for (int t = 0; t < numttypes; ++t)
        if (aux_present(x, y, t))
            chance = chance * ut_visibility(u, t) / 100;
    return chance;
}

bool roll(int64_t chance)
{
    // Certain chances must return before the random generator is touched, or the machines in a
    // game would draw different numbers. Negative chances are raised to 0.
    if (chance >= 100)
        return true;
    return probability(static_cast<int>(std::max<int64_t>(chance, 0))) != 0;
}

// Adds one to a count, stopping at the largest one.
void add_see_always_count(a_side *side, int x, int y)
{
    if (side->coverage == nullptr || !in_area(x, y))
        return;
    int16_t &count = side->coverage[cell_index(x, y)];
    // At 32767 the count stays put, as wrapping would make the cell look uncovered.
    if (count < INT16_MAX)
        ++count;
}

// A looker of tmpside at distance e from the unit looked at tries to see
// it; the unit and its occupants, to LOOKER_NESTING levels, in order.
bool try_looker(a_unit *w, int64_t e, int depth)
{
    // Units of other sides and those with too short a vision range draw nothing, but their
    // occupants are still tried below.
    if (w->side == tmpside && is_unit_type(w->type) && u_vision_range(w->type) >= e) {
        int vt = looked_at->type;
        // Distance 1 has its own table. Distance 0 reaches here when the search falls back to the
        // unit's own cell, and uses the general one.
        int64_t chance = (e == 1) ? uu_see_adj(w->type, vt) : uu_see(w->type, vt);
        chance = terrain_visibility(vt, looked_x, looked_y, chance);
        // A looker inside a transport sees less well: a chance of 80 with an occupant vision of 50
        // becomes 40.
        if (w->transport != nullptr)
            chance = chance * uu_occ_vision(w->type, w->transport->type) / 100;
        if (roll(chance)) {
            looker_found = w;
            return true;
        }
    }
    // Stack units have depth 0, so occupants at depths 1, 2 and 3 are tried. The carrier rolls
    // before its occupants, and that order fixes the sequence of draws.
    if (depth < LOOKER_NESTING)
        for (a_unit *occ = w->occupant; occ != nullptr; occ = occ->nexthere)
            if (try_looker(occ, e, depth + 1))
                return true;
    return false;
}

int lookers_see_at(int x, int y)
{
    int64_t e = distance(x, y, looked_x, looked_y);
    // The first success ends the search, so later candidates make no draws.
    for (a_unit *w = stack_at(x, y); w != nullptr; w = w->nexthere)
        if (try_looker(w, e, 0))
            return 1;
    return 0;
}

// The first unit of tmpside in the cell's stack whose vision reaches the
// unit looked at.
int looker_reaches_from(int x, int y)
{
    int64_t e = distance(x, y, looked_x, looked_y);
    for (a_unit *w = stack_at(x, y); w != nullptr; w = w->nexthere) {
        // Draws nothing and ignores occupants; it finds a unit in reach to blame for a mistake
        // about a unit already seen.
        if (w->side == tmpside && is_unit_type(w->type) && u_vision_range(w->type) >= e) {
            looker_found = w;
            return 1;
        }
    }
    return 0;
}

// Searches around the unit looked at with test, then its own cell.
a_unit *search_for_looker(a_side *side, a_unit *v, int x, int y, int range, cell_test_fn test)
{
    // Saved and put back because tmpside is shared with other searches.
    a_side *saved = tmpside;
    tmpside = side;
    looked_at = v;
    looked_x = x;
    looked_y = y;
    looker_found = nullptr;
    int rx, ry;
    // The unit's own cell is tested separately if the search around it succeeds nowhere. The
    // result is taken from looker_found, which the test sets, not from rx and ry.
    if (!search_around(x, y, range, test, &rx, &ry, 1))
        test(x, y);
    tmpside = saved;
    return looker_found;
}

// The looker may take the view's type for a look-alike.
void maybe_mistake(a_unit *looker, a_unit_view *view)
{
    if (looker == nullptr || view == nullptr || !is_unit_type(view->type))
        return;
    // Out of ten thousand, not a percentage: 500 means one sighting in twenty.
    int chance = uu_see_mistake(looker->type, view->type);
    if (xrandom(10000) >= chance)
        return;
    int64_t total = 0;
    for (int k = 0; k < numutypes; ++k)
        total += uu_looks_like(view->type, k);
    // The type has no look-alikes, so the view keeps the true type.
    if (total <= 0)
        return;
    // Weighted choice by running sum. With weights 0, 3 and 1 the total is 4; a draw of 2 picks
    // type 1, as 3 > 2, and a draw of 3 picks type 2. Types of weight 0 are not picked.
    int draw = xrandom(static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
    int64_t sum = 0;
    for (int k = 0; k < numutypes; ++k) {
        sum += uu_looks_like(view->type, k);
        if (sum > draw) {
            // Changes just the side's view; the unit itself keeps its type.
            view->type = static_cast<int16_t>(k);
            return;
        }
    }
}

// Stores the real value into one weather or material layer of the side
// when it differs from what the side saw; true when it did.  A layer kept
// but not yet written reads as 0 and is made (by make) on its first store.
template <class Make>
bool see_value(int16_t *layer, Make make, int idx, int real)
{
    // Since a null layer reads as 0, a real value of 0 matches it and no memory is spent on the
    // layer.
    int known = layer != nullptr ? layer[idx] : 0;
    if (known == real)
        return false;
    if (layer == nullptr)
        layer = make();
    // If the layer cannot be made, nothing was stored, so no change is reported.
    if (layer == nullptr)
        return false;
    layer[idx] = static_cast<int16_t>(real);
    return true;
}

// Dates the sighting in a dates layer the side keeps.
template <class Make>
void date_sighting(int16_t *dates, Make make, int idx)
{
    // Made on the first sighting even if the value seen is 0, because the date itself is news.
    if (dates == nullptr)
        dates = make();
    if (dates != nullptr)
        dates[idx] = static_cast<int16_t>(g_turn());
}

// Materials and weather of the cell as the side sees them now.
bool see_materials_and_weather(a_side *side, int x, int y)
{
    bool changed = false;
    int idx = cell_index(x, y);
    // Negative means the summary of which materials have views is not yet computed.
    if (any_material_views < 0)
        compute_view_globals();
    if (any_material_views > 0 && any_material_views_by_m != nullptr) {
        for (int m = 0; m < nummtypes; ++m) {
            if (!any_material_views_by_m[m])
                continue;
            int real = cell_material_defined(m) ? material_at(x, y, m) : 0;
            int16_t *layer = side->material_view != nullptr ? side->material_view[m] : nullptr;
            int16_t *dates =
                side->material_view_dates != nullptr ? side->material_view_dates[m] : nullptr;
            // The |= form runs see_value for each material; a short-circuiting || would skip the
            // stores after the first change.
            changed |= see_value(
                layer, [side, m] { return material_view_for_writing(side, m, false); }, idx, real);
            // Dated whether or not the value changed, as it records when the side last looked.
            date_sighting(
                dates, [side, m] { return material_view_for_writing(side, m, true); }, idx);
        }
    }
    if (area.temperatures != nullptr || area.clouds != nullptr || area.winds != nullptr) {
        // When weather is seen at all times, a sighting date carries no information and the layers
        // are not made.
        bool date_it = !g_see_weather_always();
        // Builds the function that creates one layer on demand; the pointer to member lets the
        // same code serve temperature, cloud and wind fields.
        auto weather = [side](int16_t *a_side::*field) {
            return [side, field] { return weather_view_for_writing(side, field); };
        };
        auto see = [&](int16_t *a_side::*field, int real) {
            return see_value(side->*field, weather(field), idx, real);
        };
        auto date = [&](int16_t *a_side::*field) {
            if (date_it)
                date_sighting(side->*field, weather(field), idx);
        };
        // A missing world layer is stored as 0, which overwrites an older nonzero view.
        changed |= see(&a_side::temperature_view,
                       area.temperatures != nullptr ? temperature_at(x, y) : 0);
        date(&a_side::temperature_view_dates);
        // Amount, bottom and height are three layers sharing one date.
        bool clouds = false;
        clouds |= see(&a_side::cloud_view, area.clouds != nullptr ? raw_cloud_at(x, y) : 0);
        clouds |= see(&a_side::cloud_bottom_view,
                      area.cloud_bottoms != nullptr ? raw_cloud_bottom_at(x, y) : 0);
        clouds |= see(&a_side::cloud_height_view,
                      area.cloud_heights != nullptr ? raw_cloud_height_at(x, y) : 0);
        date(&a_side::cloud_view_dates);
        changed |= clouds;
        changed |= see(&a_side::wind_view, area.winds != nullptr ? raw_wind_at(x, y) : 0);
        date(&a_side::wind_view_dates);
    }
    return changed;
}

// Removes every view the side holds at the cell; true when one went.
bool remove_views_at(a_side *side, int x, int y)
{
    bool removed = false;
    // Asks for the first view again after each removal, because a removal may take occupants'
    // views along and leave a saved successor invalid.
    for (a_unit_view *view = unit_view_at(side, x, y); view != nullptr;
         view = unit_view_at(side, x, y)) {
        // A view that cannot be removed would be found again at once, so stopping here prevents an
        // endless loop.
        if (!remove_unit_view(side, view))
            break;
        removed = true;
    }
    return removed;
}

bool people_of_side_at(a_side *side, int x, int y)
{
    return area.people_sides != nullptr && people_side_at(x, y) == side->id;
}

}  // namespace

void compute_see_chances()
{
    // i is the type being seen and j the type looking. The flags start at their most certain
    // values and are loosened by the first table entry that calls for it.
    any_see_chances = 0;
    any_people_see_chances = 0;
    any_see_mistake_chances = 0;
    people_always_see = 1;
    max_see_chance_range = -1;
    max_see_mistake_range = -1;
    for (int i = 0; i < numutypes; ++i) {
        for (int j = 0; j < numutypes; ++j) {
            int range = u_vision_range(j);
            // Entries that differ from 100 make sightings a matter of chance. The range grows by
            // case: 0 for the same cell, 1 for adjacent cells, the looker's vision range beyond
            // that. It limits how far see_cell searches for lookers.
            if (uu_see_at(j, i) != 100) {
                any_see_chances = 1;
                max_see_chance_range = std::max(max_see_chance_range, 0);
            }
            if (uu_see_adj(j, i) != 100) {
                any_see_chances = 1;
                max_see_chance_range = std::max(max_see_chance_range, 1);
            }
            if (uu_see(j, i) != 100) {
                any_see_chances = 1;
                max_see_chance_range = std::max(max_see_chance_range, range);
            }
            // The flag needs both a chance of a mistake and a look-alike for type i, while the
            // range is widened by the chance alone.
            if (uu_see_mistake(j, i) > 0) {
                for (int k = 0; k < numutypes; ++k)
                    if (uu_looks_like(i, k) > 0)
                        any_see_mistake_chances = 1;
                max_see_mistake_range = std::max(max_see_mistake_range, range);
            }
        }
        for (int m = 0; m < nummtypes; ++m) {
            if (m_people(m) > 0 && um_people_see(i, m) > 0) {
                any_people_see_chances = 1;
                // people_always_see drops to 0 when a material with people has a chance from 1 to
                // 99.
                if (um_people_see(i, m) < 100)
                    people_always_see = 0;
            }
        }
    }
    // With people on the map the people pass in see_cell runs even if no table entry asked for it.
    if (area.people_sides != nullptr)
        any_people_see_chances = 1;
}

int see_cell(a_side *side, int x, int y)
{
    // The result tells whether the side sees a unit there, not whether anything changed.
    if (side == nullptr || !in_area(x, y))
        return 0;
    x = wrapx(x);
    // Such a side reads the world directly, so no views are stored and a redraw is enough.
    if (side->see_all) {
        update_cell_display(side, x, y, UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS);
        return stack_at(x, y) != nullptr;
    }
    // Without coverage the old views are left as the side last saw them.
    if (side_coverage_at(side, x, y) < 1 || keeps_read_views(side))
        return 0;
    bool changed = false;
    bool terrain_recorded = false;
    bool terrain_always = g_see_terrain_always() != 0;
    int idx = cell_index(x, y);
    if (!(side_knows_terrain(side, x, y) && terrain_always)) {
        // Stored as type + 1, which leaves 0 free for a cell not yet seen.
        if (side->terrain_view != nullptr)
            side->terrain_view[idx] = static_cast<uint8_t>(cell_terrain(x, y) + 1);
        if (!terrain_always && side->terrain_view_dates != nullptr)
            side->terrain_view_dates[idx] = static_cast<int16_t>(g_turn());
        for (a_unit *u = stack_at(x, y); u != nullptr; u = u->nexthere)
            if (is_unit_type(u->type) && u_see_always(u->type))
                add_see_always_count(side, x, y);
        // Remembered for the redraw at the end, which then includes the neighbouring cells.
        terrain_recorded = true;
        changed = true;
    }
    changed |= see_materials_and_weather(side, x, y);
    if (any_see_chances < 0)
        compute_see_chances();
    // The views are dropped and built afresh from the stack, so units that left or are no longer
    // noticed disappear. Any view removed counts as a change even if the same unit is seen again.
    changed |= remove_views_at(side, x, y);
    bool seen = false;
    for (a_unit *v = stack_at(x, y); v != nullptr; v = v->nexthere) {
        if (!is_unit_type(v->type))
            continue;
        // The cases run from certain to uncertain and the first that fits decides; this one draws
        // nothing.
        if (side_sees_unit(side, v) || u_see_always(v->type)) {
            if (add_unit_view(side, v) != nullptr)
                changed = true;
            // Counts as seen even if no view could be added.
            seen = true;
        } else if (people_always_see > 0 && people_of_side_at(side, x, y)) {
            if (add_unit_view(side, v) != nullptr)
                changed = true;
            seen = true;
        } else if (any_see_chances > 0) {
            a_unit *looker = nullptr;
            // Units of the side in the same cell try first, in stack order, and the loop stops at
            // the first success. Occupants are not tried at this point.
            for (a_unit *w = stack_at(x, y); w != nullptr && looker == nullptr; w = w->nexthere) {
                if (w->side != side || !is_unit_type(w->type))
                    continue;
                int chance = uu_see_at(w->type, v->type);
                // The comparison comes first so that a certain sighting makes no draw.
                if (chance > 99 || probability(chance))
                    looker = w;
            }
            // The wider search is costly and draws more numbers, so it runs only if nobody in the
            // cell saw the unit and some chance applies beyond it.
            if (looker == nullptr && max_see_chance_range >= 1)
                looker = search_for_looker(side, v, x, y, max_see_chance_range, lookers_see_at);
            if (looker != nullptr) {
                a_unit_view *view = add_unit_view(side, v);
                seen = true;
                if (view != nullptr) {
                    changed = true;
                    // Mistakes need coverage of exactly 1; a cell covered more than once shows the
                    // true type.
                    if (any_see_mistake_chances > 0 && side_coverage_at(side, x, y) == 1)
                        maybe_mistake(looker, view);
                }
            }
        } else {
            // Here the sight tables are 100 throughout, so no looker rolls, and the terrain's
            // visibility alone decides, starting from 100.
            int64_t chance = terrain_visibility(v->type, x, y, 100);
            if (roll(chance)) {
                a_unit_view *view = add_unit_view(side, v);
                seen = true;
                if (view != nullptr) {
                    changed = true;
                    if (any_see_mistake_chances > 0 && side_coverage_at(side, x, y) == 1) {
                        // The unit was seen without naming a looker, so one is sought now, because
                        // the chance of a mistake depends on the looker's type.
                        a_unit *looker = search_for_looker(side, v, x, y, max_see_mistake_range,
                                                           looker_reaches_from);
                        if (looker != nullptr)
                            maybe_mistake(looker, view);
                    }
                }
            }
        }
    }
    // A second pass over the stack for what the side's own people notice, in addition to what its
    // units saw.
    if (any_people_see_chances > 0 && people_of_side_at(side, x, y) && area.material != nullptr) {
        for (a_unit *v = stack_at(x, y); v != nullptr; v = v->nexthere) {
            if (!is_unit_type(v->type))
                continue;
            for (int m = 0; m < nummtypes; ++m) {
                if (!cell_material_defined(m) || material_at(x, y, m) <= 0)
                    continue;
                // Rolled once per material present until one succeeds; the break keeps later
                // materials from drawing.
                if (roll(um_people_see(v->type, m))) {
                    if (add_unit_view(side, v) != nullptr)
                        changed = true;
                    seen = true;
                    break;
                }
            }
        }
    }
    // Borders and terrain edges depend on adjoining cells, so these are redrawn too if the terrain
    // was recorded.
    if (changed)
        update_cell_display(side, x, y,
                            terrain_recorded ? UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS
                                             : UPDATE_CELL_CONTENTS);
    return seen ? 1 : 0;
}

void all_see_cell(int x, int y)
{
    // The sides look in list order, which settles the order of their random draws.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        see_cell(side, x, y);
}

void see_exact(a_side *side, int x, int y)
{
    // Shows the side the true contents of a cell, with no coverage test, no random draw and no
    // mistaken types.
    if (side == nullptr || !in_area(x, y))
        return;
    x = wrapx(x);
    if (side->see_all) {
        update_cell_display(side, x, y, UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS);
        return;
    }
    bool changed = false;
    int idx = cell_index(x, y);
    if (side->terrain_view != nullptr) {
        auto known = static_cast<uint8_t>(cell_terrain(x, y) + 1);
        // Writes only on a difference, so that seeing the same terrain again does not force a
        // redraw.
        if (side->terrain_view[idx] != known) {
            side->terrain_view[idx] = known;
            changed = true;
        }
    }
    // The date moves on even if the terrain is as known.
    if (side->terrain_view_dates != nullptr)
        side->terrain_view_dates[idx] = static_cast<int16_t>(g_turn());
    changed |= see_materials_and_weather(side, x, y);
    changed |= remove_views_at(side, x, y);
    for (a_unit *v = stack_at(x, y); v != nullptr; v = v->nexthere)
        if (add_unit_view(side, v) != nullptr)
            changed = true;
    if (changed)
        update_cell_display(side, x, y, UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS);
}

void all_see_occupy(a_unit *unit, int x, int y, int flag)
{
    if (unit == nullptr || !in_area(x, y))
        return;
    x = wrapx(x);
    bool see_always = is_unit_type(unit->type) && u_see_always(unit->type);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        if (s->see_all) {
            update_cell_display(s, x, y, UPDATE_CELL_CONTENTS);
        } else if (side_sees_unit(s, unit) || (unit->tracking & side_bit(s->id))) {
            // The side knows of the unit by other means, so it looks at the cell whatever its
            // coverage; see_cell still makes its own test.
            see_cell(s, x, y);
        } else if (side_coverage_at(s, x, y) >= 1) {
            see_cell(s, x, y);
        } else {
            // The added count gives the side coverage of the cell, without which see_cell would
            // return at once.
            if (see_always && side_knows_terrain(s, x, y))
                add_see_always_count(s, x, y);
            if (flag || see_always)
                see_cell(s, x, y);
        }
    }
    // Units placed during setup must not wake anyone.
    if (!gameinited)
        return;
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        if (!interior_point_in_dir(x, y, dir, &nx, &ny))
            continue;
        for (a_unit *n = stack_at(nx, ny); n != nullptr; n = n->nexthere) {
            // Visits the stack unit, then steps into its occupants and along their chain.
            // Occupants of occupants are not visited.
            for (a_unit *w = n; w != nullptr; w = (w == n ? n->occupant : w->nexthere)) {
                // Independent units, units of the same side and units that trust the arrival have
                // no reason to wake.
                if (w->side == nullptr || w->side == unit->side || unit_trusts_unit(w, unit))
                    continue;
                // A neighbour wakes only if its side can see the cell entered.
                if (w->side->see_all || side_coverage_at(w->side, x, y) >= 1)
                    wake_unit(w->side, w, 0);
            }
        }
    }
}

void all_see_leave(a_unit *unit, int x, int y, int flag)
{
    if (unit == nullptr || !in_area(x, y))
        return;
    x = wrapx(x);
    bool see_always = is_unit_type(unit->type) && u_see_always(unit->type);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        if (s->see_all) {
            update_cell_display(s, x, y, UPDATE_CELL_CONTENTS);
            continue;
        }
        // A unit still on the map may be looked for after its move; one that has left the map has
        // no valid place, so this case is passed over.
        if ((side_sees_unit(s, unit) && in_area(unit->x, unit->y))
            || (unit->tracking & side_bit(s->id))) {
            see_cell(s, x, y);
            continue;
        }
        if (side_coverage_at(s, x, y) >= 1) {
            see_cell(s, x, y);
            continue;
        }
        if (see_always && side_knows_terrain(s, x, y))
            see_cell(s, x, y);
        if (flag)
            see_cell(s, x, y);
        if (side_coverage_at(s, x, y) >= 1)
            continue;
        // The side's views of its own units there go, in walk order; a
        // removal may take later ones with it as occupants.
        std::vector<a_unit_view *> here;
        // Gathered first, since removing while walking would break the links the walk follows.
        for (a_unit_view *view = unit_view_at(s, x, y); view != nullptr;
             view = unit_view_next(s, x, y, view))
            here.push_back(view);
        bool removed = false;
        // The held test must stay first: a view removed as an occupant of an earlier one may no
        // longer be read. Views of other sides' units remain as the last known sighting.
        for (a_unit_view *view : here)
            if (unit_view_held(s, view) && view->siden == s->id && remove_unit_view(s, view))
                removed = true;
        if (removed)
            update_cell_display(s, x, y, UPDATE_CELL_CONTENTS);
    }
}

void react_to_seen_unit(a_side *side, a_unit *unit, int x, int y)
{
    if (side == nullptr || unit == nullptr)
        return;
    a_side *seen = nullptr;
    // When all is visible there are no views to consult, so the first unit of the real stack
    // stands for the cell.
    if (g_see_all()) {
        a_unit *first = stack_at(x, y);
        if (first == nullptr)
            return;
        seen = first->side;
    } else {
        if (side_coverage_at(side, x, y) < 1)
            return;
        a_unit_view *view = unit_view_at(side, x, y);
        if (view == nullptr)
            return;
        // The side comes from the view, so the reaction follows what the side believes is there.
        seen = side_n(view->siden);
    }
    // Units without a plan and sightings of allies cause no waking.
    if (unit->plan == nullptr || allied_side(seen, side))
        return;
    selectively_wake_unit(unit->side, unit, 1, 0);
}

void reset_view(a_side *side)
{
    if (side == nullptr || side->unit_views == nullptr || side->coverage == nullptr)
        return;
    // Each chain in order; a removal may take later records with it as
    // occupants.
    std::vector<a_unit_view *> chain;
    for (int b = 0; b < NUM_VIEW_BUCKETS; ++b) {
        // Each bucket is copied before any removal, because removals change the chain being
        // walked.
        chain.clear();
        for (a_unit_view *view = unit_view_chain(side, b); view != nullptr;
             view = view->next_in_bucket)
            chain.push_back(view);
        // As in all_see_leave, the held test comes before the view is read. The area test then
        // protects the index into coverage, and views in covered cells stay.
        for (a_unit_view *view : chain)
            if (unit_view_held(side, view) && view->siden == side->id
                && in_area(view->x, view->y)
                && side->coverage[cell_index(view->x, view->y)] <= 0)
                remove_unit_view(side, view);
    }
}

void reset_all_views()
{
    // Sides that see all are skipped, as they do not rely on stored views.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (!side->see_all)
            reset_view(side);
}

void maybe_track(a_unit *unit)
{
    if (unit == nullptr || !is_unit_type(unit->type))
        return;
    // Computed once and kept until reset_vision_looks, so games without tracking skip the search
    // and its draws.
    if (any_tracking < 0) {
        any_tracking = 0;
        for (int i = 0; i < numutypes; ++i)
            for (int j = 0; j < numutypes; ++j)
                if (uu_track(i, j) > 0)
                    any_tracking = 1;
    }
    if (!any_tracking || !inside_area(unit->x, unit->y))
        return;
    auto examine = [unit](int x, int y) {
        for (a_unit *w = stack_at(x, y); w != nullptr; w = w->nexthere) {
            // Allies count as trackers like anyone else; just the unit's own side is left out.
            if (w == unit || !in_play(w) || w->side == unit->side)
                continue;
            // Out of ten thousand. A draw is made for each candidate, even if its side tracks the
            // unit already, and this function can set bits but not clear them.
            if (xrandom(10000) < uu_track(w->type, unit->type))
                unit->tracking |= side_bit(side_number(w->side));
        }
    };
    // The unit's own cell comes before its neighbours in direction order, which fixes the sequence
    // of draws.
    examine(unit->x, unit->y);
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        if (interior_point_in_dir(unit->x, unit->y, dir, &nx, &ny))
            examine(nx, ny);
    }
}

void maybe_lose_track(a_unit *unit, int x, int y)
{
    if (unit == nullptr || !is_unit_type(unit->type))
        return;
    // A place outside the area uses terrain type 0, so a unit leaving the map can still be lost.
    int t = in_area(x, y) ? cell_terrain(x, y) : 0;
    int chance = ut_lose_track(unit->type, t);
    // Returns before the loop, so a terrain on which no track is lost makes no draws.
    if (chance <= 0)
        return;
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        int32_t bit = side_bit(s->id);
        // The bit is tested first, so a side that does not track the unit makes no draw. Sides
        // roll separately, and one may lose the track while another keeps it.
        if ((unit->tracking & bit) && xrandom(10000) < chance)
            unit->tracking &= ~bit;
    }
}

int seen_border(a_side *side, int x, int y, int dir)
{
    if (side == nullptr)
        return 0;
    if (side->see_all)
        return 1;
    if (!side_knows_terrain(side, x, y))
        return 0;
    int nx, ny;
    // Only a neighbour that exists and is unknown hides the border. At the edge of the map, or
    // with a direction out of range, knowing the cell itself is enough.
    if (dir >= 0 && dir < NUMDIRS && point_in_dir(x, y, dir, &nx, &ny)
        && !side_knows_terrain(side, nx, ny))
        return 0;
    return 1;
}

void reset_vision_looks()
{
    // Back to not yet computed, so that the next look rebuilds the summaries from the current unit
    // tables.
    any_see_chances = -1;
    any_people_see_chances = -1;
    any_see_mistake_chances = -1;
    people_always_see = -1;
    max_see_chance_range = -1;
    max_see_mistake_range = -1;
    any_tracking = -1;
    // Drops pointers to units that may be gone after a reset.
    looked_at = nullptr;
    looked_x = looked_y = 0;
    looker_found = nullptr;
}
