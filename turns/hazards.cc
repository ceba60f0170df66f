// Spies, accidents, attrition, revolts and surrenders: five processes of
// the turn start that visit units in unit-list order and draw every chance
// from the game's one generator in that order.
#include "turns/hazards.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/capture.h"
#include "rules/combat.h"
#include "text/nlang.h"
#include "turns/run2.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Applies the chance events of the turn start to units: cells revealed by spies, damage or loss by
// terrain, changes of side by revolt and captures by surrender. Each process settles its lazy flag
// on first use, returns when the rules rule the event out, and otherwise walks unitlist. All draws
// come from one generator, so the order of the tests, and which units are skipped before a draw,
// shape every later result. Spies pass their unit to the cell callback through the global tmpunit;
// surrenders read a range table that must be filled before their flag is set.
short any_spying = -1;
short any_accidents = -1;
short any_attrition = -1;
short any_revolts = -1;
short any_surrenders = -1;

namespace {

// Per unit type receiving surrenders: the largest "surrender-range" over
// the types that may surrender to it, -1 when none may.  Made with
// any_surrenders.
std::vector<int16_t> surrender_range_max;

// Used where a unit counts by its place on the map, whether or not it is completed.
bool alive_inside(const a_unit *unit)
{
    return alive(unit) && inside_area(unit->x, unit->y);
}

// A chance in hundredths of a percent, drawn whatever its value.
bool chance_in_10000(int chance)
{
    // A chance of 250 passes for draws 0 to 249. A chance of 0 fails but still uses up a draw, so
    // callers that want no draw must test the chance beforehand.
    return xrandom(10000) < chance;
}

// ---- Spies ----

void spy_on_cell(int x, int y)
{
    // The callback receives only a cell, so run_spies must have set tmpunit before apply_to_area
    // calls it.
    a_unit *spy = tmpunit;
    a_side *side = spy->side;
    for (a_unit *v = unit_at(x, y); v != nullptr; v = v->nexthere) {
        if (v->side == side)
            continue;
        // Each foreign unit in the stack gets its own roll, so one spy may uncover some units of a
        // cell and miss others. The tracking roll below is made only after this one succeeds.
        if (!probability(uu_spy_quality(spy->type, v->type)))
            continue;
        see_exact(side, x, y);
        if (chance_in_10000(uu_spy_track(spy->type, v->type)))
            v->tracking |= side_bit(side_number(side));
    }
}

// ---- Revolts ----

int side_units_of_type(a_side *side, int u)
{
    int n = 0;
    if (side->unithead == nullptr)
        return 0;
    // The side's list is circular and unithead is its sentinel, not a unit, so the walk ends on
    // coming back to it.
    for (a_unit *v = side->unithead->next; v != nullptr && v != side->unithead; v = v->next)
        if (v->type == u && alive_inside(v))
            ++n;
    return n;
}

bool in_game_or_indep(const a_side *side)
{
    return side == indepside || side->ingame;
}

// The side the unit goes over to: its first side when that one will have
// it back, else a side drawn by weight; s itself when no draw is made.
a_side *revolt_destination(a_unit *unit, a_side *s)
{
    // The first side takes precedence without a draw, but not when it is s itself, is out of the
    // game, is trusted by s or may not hold the unit.
    a_side *orig = unit->origside;
    if (orig != nullptr && orig != s && in_game_or_indep(orig) && !trusted_side(s, orig)
        && unit_allowed_on_side(unit, orig))
        return orig;
    int u = unit->type;
    int64_t weights[MAXSIDES + 1] = {};
    bool candidate[MAXSIDES + 1] = {};
    int64_t total = 0;
    for (a_side *c = sidelist; c != nullptr; c = c->next) {
        int n = side_number(c);
        if (n < 0 || n > MAXSIDES || c == s || !in_game_or_indep(c) || trusted_side(s, c)
            || !unit_allowed_on_side(unit, c) || !side_sees_image(c, unit))
            continue;
        candidate[n] = true;
        // Without opinions the weight grows with the side's units of the same type: a side with
        // four of them weighs 5, and one with none still weighs 1 and stays eligible.
        if (unit->opinions != nullptr)
            weights[n] = int64_t{unit_opinion(unit, n)} + u_opinion_min(u);
        else
            weights[n] = 1 + int64_t{side_units_of_type(c, u)};
        total += weights[n];
    }
    // Handing back s tells unit_revolt that nothing happens. This also covers the case of no
    // candidate at all, where the total stays 0.
    if (total <= 0)
        return s;
    // The total is summed in 64 bits but xrandom takes an int, hence the cap.
    int r = xrandom(static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
    // Walk by side number, every weight counted (zero and negative ones
    // too); the first candidate whose running sum reaches r takes the
    // unit.  A side that is no candidate weighs nothing and is never
    // chosen, so the unit cannot go to a side that may not hold it.
    int64_t sum = 0;
    for (a_side *c = sidelist; c != nullptr; c = c->next) {
        int n = side_number(c);
        if (n < 0 || n > MAXSIDES)
            continue;
        sum += weights[n];
        if (candidate[n] && sum >= r)
            return c;
    }
    return s;
}

// ---- Surrenders ----

void try_surrender(a_unit *unit, a_unit *other)
{
    // The first unit is the receiver and the second the one that gives itself up; the chance table
    // is indexed in that order.
    if (chance_in_10000(uu_surrender_chance(unit->type, other->type)))
        capture_unit(unit, other, H_UNIT_SURRENDERED);
}

// Offers the receiving unit the surrender of every unit of the cell's
// stack that may give it.
void surrenders_in_cell(a_unit *unit, int x, int y)
{
    // The walk uses a snapshot because a capture may change the stack and its nexthere links. The
    // receiver and each listed unit are therefore checked again before every attempt.
    for (a_unit *v : stack_units(x, y)) {
        if (!alive(unit) || unit->side == indepside)
            return;
        if (!still_in_stack(v, x, y) || v->side == unit->side || !alive_inside(v))
            continue;
        // A pair with no chance is dropped here, before try_surrender, so it uses no draw.
        if (uu_surrender_chance(unit->type, v->type) > 0 && surrender_visible(unit, v))
            try_surrender(unit, v);
    }
}

void surrenders_near_unit(a_unit *unit)
{
    // Range 0 covers the unit's own cell, range 1 adds the adjacent cells. A range of 2 or more
    // gives a warning and no surrenders at all, not even in the unit's own cell.
    int range = surrender_range_max[unit->type];
    if (range < 0)
        return;
    if (range >= 2) {
        run_warning("Surrender range of %d not supported, ignoring", range);
        return;
    }
    // The centre is fixed before the first capture, so all cells tried lie around the place where
    // the unit stood at the start.
    int x = unit->x, y = unit->y;
    surrenders_in_cell(unit, x, y);
    if (range == 1) {
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx, ny;
            if (interior_point_in_dir(x, y, dir, &nx, &ny))
                surrenders_in_cell(unit, nx, ny);
        }
    }
}

}  // namespace

int unit_opinion(const a_unit *unit, int n)
{
    if (unit->opinions == nullptr || n < 0 || n > MAXSIDES)
        return 0;
    // Only the low byte counts: 0 gives -128, 128 gives 0 and 255 gives 127.
    return (unit->opinions[n] & 0xff) - 128;
}

std::vector<a_unit *> stack_units(int x, int y)
{
    std::vector<a_unit *> units;
    for (a_unit *v = unit_at(x, y); v != nullptr; v = v->nexthere)
        units.push_back(v);
    return units;
}

bool still_in_stack(const a_unit *unit, int x, int y)
{
    // An occupant shares its transport's coordinates without being linked in the stack, so the
    // transport test is needed besides the position.
    return alive(unit) && unit->transport == nullptr && unit->x == x && unit->y == y;
}

void run_spies()
{
    // With everything visible to all there is nothing to spy out, so the flag becomes 0 whatever
    // the spy chances are.
    compute_lazy_flag(any_spying, "spying", [] {
        return !g_see_all() && some_index(numutypes, [](int u) { return u_spy_chance(u) > 0; });
    });
    if (!any_spying)
        return;
    if (Debug)
        debug_printf("Running spies\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || !completed(unit) || u_spy_chance(unit->type) <= 0)
            continue;
        if (!chance_in_10000(u_spy_chance(unit->type)))
            continue;
        tmpunit = unit;
        apply_to_area(unit->x, unit->y, u_spy_range(unit->type), spy_on_cell);
    }
}

void run_accidents()
{
    compute_lazy_flag(any_accidents, "accidents", [] {
        // One index runs over all pairs of unit type and terrain: with 5 terrain types, index 13
        // is unit type 2 on terrain 3.
        return some_index(numutypes * numttypes, [](int i) {
            int u = i / numttypes, t = i % numttypes;
            return ut_accident_vanish(u, t) > 0 || ut_accident_hit(u, t) > 0;
        });
    });
    if (!any_accidents)
        return;
    if (Debug)
        debug_printf("Running accidents\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        // Occupants are passed over, but incomplete units are not, unlike in the spy and attrition
        // walks.
        if (!in_play(unit) || unit->transport != nullptr)
            continue;
        int u = unit->type, t = terrain_at(unit->x, unit->y);
        // Vanishing is rolled first, and the hit only when it fails, so a unit takes one draw or
        // two, even where both chances are 0. The walk steps on through unitlist_next after a kill
        // and relies on that link staying readable.
        if (chance_in_10000(ut_accident_vanish(u, t))) {
            kill_unit(unit, H_UNIT_VANISHED);
        } else if (chance_in_10000(ut_accident_hit(u, t))) {
            int damage = roll_dice(ut_accident_damage(u, t));
            if (damage > 0) {
                unit->hp2 = saturated<int16_t>(int64_t{unit->hp2} - damage);
                damage_unit(unit, DAMAGE_ACCIDENT, nullptr);
            }
        }
    }
}

void run_attrition()
{
    compute_lazy_flag(any_attrition, "attrition", [] {
        return some_index(numutypes * numttypes,
                          [](int i) { return ut_attrition(i / numttypes, i % numttypes) > 0; });
    });
    if (!any_attrition)
        return;
    if (Debug)
        debug_printf("Running attrition\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || !completed(unit))
            continue;
        // Occupants suffer too, by the terrain of the cell they are in, since there is no
        // transport test here.
        int loss = ut_attrition(unit->type, terrain_at(unit->x, unit->y));
        if (loss <= 0)
            continue;
        unit->hp2 = saturated<int16_t>(int64_t{unit->hp2} - prob_fraction(loss));
        damage_unit(unit, DAMAGE_ATTRITION, nullptr);
    }
}

void run_revolts()
{
    compute_lazy_flag(any_revolts, "revolts", [] {
        return some_index(numutypes,
                          [](int u) { return u_revolt(u) > 0 || u_revolt_opinion_min(u) > 0; });
    });
    if (!any_revolts)
        return;
    if (Debug)
        debug_printf("Running revolts\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit))
            continue;
        int u = unit->type;
        // Units that can never revolt are left out before unit_revolt, which would otherwise spend
        // a draw on them.
        if (u_revolt(u) > 0 || (unit->opinions != nullptr && u_revolt_opinion_min(u) > 0))
            unit_revolt(unit, 0);
    }
}

void unit_revolt(a_unit *unit, int force)
{
    a_side *s = unit->side;
    int u = unit->type;
    if (s == nullptr || u < 0 || u >= numutypes)
        return;
    int64_t chance = u_revolt(u);
    int opinion = unit_opinion(unit, side_number(s));
    int least = u_opinion_min(u), at_least = u_revolt_opinion_min(u);
    // A bad opinion of the own side moves the chance from its base towards at_least in proportion.
    // With base 100, at_least 1100, least -100 and opinion -50, it adds 1000 * 50 / 100 = 500 and
    // gives 600.
    if (unit->opinions != nullptr && least < 0 && at_least > 0 && opinion < 0)
        chance += (at_least - chance) * -opinion / -least;
    // With force the roll is skipped, not just ignored, though revolt_destination may still draw.
    // Rolling before the destination is chosen spares that draw for units that stay.
    if (!force && xrandom(10000) >= chance)
        return;
    a_side *newside = revolt_destination(unit, s);
    if (newside == s)
        return;
    // The messages go out before the change, so the handles are made while the unit still belongs
    // to s.
    if (newside == indepside) {
        notify(s, "%s revolts, becomes independent!", unit_handle(s, unit));
    } else {
        notify(s, "%s revolts, goes over to %s!", unit_handle(s, unit), short_side_title(newside));
        notify(newside, "%s revolts, comes over to your side!", unit_handle(newside, unit));
    }
    // The position is kept from before the change, so the old side is shown the cell where the
    // revolt took place.
    int x = unit->x, y = unit->y;
    change_unit_side(unit, newside, H_UNIT_REVOLTED, nullptr);
    see_exact(s, x, y);
    update_cell_display(s, x, y, UPDATE_CELL_CONTENTS);
    all_see_cell(x, y);
}

void run_surrenders()
{
    // The table is built while the flag is still -1; after compute_lazy_flag this test would fail
    // and the table would stay empty. With possible surrenders at ranges 0 and 1, a type gets 1.
    if (any_surrenders < 0) {
        surrender_range_max.assign(numutypes, -1);
        for (int u = 0; u < numutypes; ++u)
            for (int j = 0; j < numutypes; ++j)
                if (uu_surrender_chance(u, j) > 0)
                    surrender_range_max[u] = std::max<int16_t>(
                        surrender_range_max[u], static_cast<int16_t>(uu_surrender_range(u, j)));
    }
    compute_lazy_flag(any_surrenders, "surrenders", [] {
        return some_index(numutypes * numutypes, [](int i) {
            return uu_surrender_chance(i / numutypes, i % numutypes) > 0;
        });
    });
    if (!any_surrenders)
        return;
    if (Debug)
        debug_printf("Running surrenders\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        // Independent units take no surrenders. The type is checked against the table's size,
        // which was fixed when the table was built.
        if (unit->side == indepside || !in_play(unit)
            || unit->type >= static_cast<int>(surrender_range_max.size()))
            continue;
        surrenders_near_unit(unit);
    }
}

bool surrender_visible(a_unit *unit, a_unit *other)
{
    // Any one of the three is enough, and the view is that of the first argument. Here that is the
    // receiver, while the lost units of turns/losses.cc pass themselves first and judge by their
    // own sight.
    return g_see_all() || side_sees_unit(unit->side, other)
           || distance(unit->x, unit->y, other->x, other->y) <= u_vision_range(unit->type);
}

void reset_hazards()
{
    any_spying = -1;
    any_accidents = -1;
    any_attrition = -1;
    any_revolts = -1;
    any_surrenders = -1;
    // Swapping with an empty vector also releases the storage. Table and flag must be reset
    // together, as the table is rebuilt only while any_surrenders is negative.
    std::vector<int16_t>().swap(surrender_range_max);
}
