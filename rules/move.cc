// The move action and the movement rules the rest of the engine shares: a
// unit's speed toward a cell, the movement points of a step, the relocation
// of a unit with everything a move sets off, and the two ways terrain
// features let a unit pass (connections, and steps along a border).
//
// Checks and costs draw nothing and change nothing (the one exception is the
// retreat allowance of the check), so planners may call them freely.  Every
// product that can pass 32 bits is taken in 64 bits, and the speed's
// occupant multipliers exactly in as many bits as they need.
#include "rules/move.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/rules.h"
#include "rules/walk.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Judges, prices and carries out moves for a paying unit and a moving unit, which may be the same.
// check_move_action weighs the step's cost from total_move_cost against the movement points that
// unit_speed makes of the payer's action points. do_move_action repeats none of those tests, so
// the check has to come first. It then sends each change of cell through move_unit, which sets off
// tracking, detonations, changes of control and the use of materials. Any of these may kill the
// mover, so later steps ask whether it is alive before going on.
static_assert(H_ACTION_OK == 36 && H_ACTION_ERROR == 37 && H_CANNOT_DO == 38
                  && H_INSUFFICIENT_ACP == 40 && H_INSUFFICIENT_MATERIAL == 41
                  && H_TOO_FAR == 43 && H_ACTION_DONE == 45 && H_INSUFFICIENT_MP == 46
                  && H_BLOCKING_ZOC == 47 && H_CANNOT_LEAVE_WORLD == 48
                  && H_DESTINATION_FULL == 49 && H_UNIT_GONE == 50,
              "action results are the history event types of the same names");

using movewalk::aux_types_of;
using movewalk::dir_to_neighbour;
using movewalk::edge_bit;
using movewalk::SUBTYPE_BORDER;
using movewalk::SUBTYPE_COATING;
using movewalk::SUBTYPE_CONNECTION;
using movewalk::transport_type;

int retreating = 0;
int retreating_from = -1;

void reset_move()
{
    retreating = 0;
    retreating_from = -1;
}

namespace {

// Values outside 16 bits stick at the nearest limit instead of wrapping: 40000 is stored as 32767.
int16_t saturate16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int clamp_int(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool valid_utype(int u) { return u >= 0 && u < numutypes; }

// Occupants that are out of play or not yet completed neither add to nor multiply the speed of the
// unit carrying them.
bool occupant_counts(const a_unit *occ) { return in_play(occ) && completed(occ); }

// |value| x the product of factors, divided by 100 once per factor, with
// the sign of value: exact for any number of factors (each 0..32767).
int64_t scale_exactly(int64_t value, const std::vector<int> &factors)
{
    bool negative = value < 0;
    // Negating in unsigned arithmetic is defined even for the lowest 64-bit value, whose positive
    // counterpart does not fit in int64_t.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Little-endian base 2^32 digits.
    std::vector<uint32_t> digits;
    for (uint64_t m = magnitude; m != 0; m >>= 32)
        digits.push_back(static_cast<uint32_t>(m));
    for (int f : factors) {
        uint64_t carry = 0;
        for (uint32_t &d : digits) {
            uint64_t p = uint64_t{d} * static_cast<uint64_t>(f) + carry;
            d = static_cast<uint32_t>(p);
            carry = p >> 32;
        }
        // The number grows by a digit only when something carries out of the top one, so a value
        // of 0 keeps an empty digit list throughout.
        if (carry != 0)
            digits.push_back(static_cast<uint32_t>(carry));
    }
    // Dividing by 100 once per factor is the one division by 100^n.
    for (size_t i = 0; i < factors.size(); ++i) {
        uint64_t rem = 0;
        // Long division from the top digit down: rem stays below 100, so each partial quotient
        // fits in 32 bits.
        for (size_t k = digits.size(); k-- > 0;) {
            uint64_t cur = (rem << 32) | digits[k];
            digits[k] = static_cast<uint32_t>(cur / 100);
            rem = cur % 100;
        }
        // Leading zero digits must go, because the size test below reads the number of digits as
        // the magnitude. A factor of 0 leaves the list empty, which gives 0.
        while (!digits.empty() && digits.back() == 0)
            digits.pop_back();
    }
    // Anything past 62 bits is beyond every speed bound anyway.
    uint64_t result = 0;
    if (digits.size() > 2 || (digits.size() == 2 && digits[1] >= (1u << 30)))
        result = uint64_t{1} << 62;
    else
        for (size_t k = digits.size(); k-- > 0;)
            result = (result << 32) | digits[k];
    return negative ? -static_cast<int64_t>(result) : static_cast<int64_t>(result);
}

// The wind of a cell, 0 outside the area.
int wind_at(int x, int y) { return in_area(x, y) ? raw_wind_at(x, y) : 0; }

// The smaller of the two turns between the directions, 0 to 3. For dir 5 and winddir 1 the turns
// are 4 and 2, so the angle is 2.
int wind_angle(int dir, int winddir)
{
    int a = (((dir - winddir + 6) % 6) + 6) % 6;
    int b = (((winddir - dir + 6) % 6) + 6) % 6;
    return std::min(a, b);
}

// Kills the moving unit where the terrain destroys it, after the notice.
void vanish_unit(a_unit *unit, int t)
{
    notify(unit->side, "%s vanishes into the %s!", unit_handle(unit->side, unit),
           t_type_name(t));
    kill_unit(unit, H_UNIT_VANISHED);
}

}  // namespace

// ---- Speed ----

int number_in_list(int n, a_obj *list)
{
    for (a_obj *rest = list; consp(rest); rest = cdr(rest))
        if (numberp(car(rest)) && c_number(car(rest)) == n)
            return 1;
    return 0;
}

int damaged_speed_value(a_unit *unit, a_obj *list)
{
    int value = 0;
    if (interpolate_in_list(unit->hp, list, &value) != 0) {
        run_warning("cannot get damaged value for %s at hp %d, using 100",
                    u_type_name(unit->type), unit->hp);
        return 100;
    }
    return value;
}

// The first entry whose key fits decides, even when its value fails: the search then ends with
// dflt and does not try later entries. A key may be one number, a list of numbers, or a symbol,
// which fits every angle, so entries behind a symbol key are not reached.
int wind_speed_value(int angle, int force, a_obj *list, int dflt)
{
    for (a_obj *rest = list; consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        if (!consp(entry))
            continue;
        a_obj *key = car(entry);
        bool match = (numberp(key) && c_number(key) == angle) || symbolp(key)
                     || (consp(key) && number_in_list(angle, key));
        if (!match)
            continue;
        a_obj *value = cadr(entry);
        if (numberp(value))
            return c_number(value);
        int result = 0;
        if (interpolate_in_list(force, value, &result) == 0)
            return result;
        run_warning("no value for wind angle=%d force=%d", angle, force);
        return dflt;
    }
    return dflt;
}

// The stages run in a fixed order: base speed plus what occupants add, then damage, wind, the
// occupants' multipliers and finally the type's limits. Only direct occupants are looked at, not
// units inside them.
int unit_speed(a_unit *unit, int x, int y)
{
    if (unit == nullptr || !alive(unit) || !valid_utype(unit->type))
        return 0;
    int u = unit->type;
    int64_t speed = u_speed(u);
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        if (occupant_counts(occ))
            speed += uu_occ_adds_speed(u, occ->type);
    a_obj *damage = u_speed_damage_effect(u);
    // The damage list gives a speed, not a percentage, so its value replaces the sum so far,
    // including what the occupants added.
    if (unit->hp < u_hp_max(u) && damage != lispnil && damage != nullptr)
        speed = damaged_speed_value(unit, damage);
    a_obj *wind = u_speed_wind_effect(u);
    if (area.winds != nullptr && wind != lispnil && wind != nullptr) {
        int dx = x - unit->x;
        if (area.xwrap) {
            // On a wrapping area the shorter way round gives the direction. With width 60, going
            // from x 1 to x 58 gives 57, which is more than 30 and becomes -3.
            dx = ((dx % area.width) + area.width) % area.width;
            if (dx > area.width / 2)
                dx -= area.width;
        }
        int dir = closest_dir(dx, y - unit->y);
        int64_t sum = 0;
        // The winds of the unit's own cell and of the target cell count equally. Percents of 120
        // and 60 average to 90, so a speed of 100 becomes 90.
        for (int k = 0; k < 2; ++k) {
            int w = k == 0 ? wind_at(unit->x, unit->y) : wind_at(x, y);
            sum += wind_speed_value(wind_angle(dir, wind_dir(w)), wind_force(w), wind, 10000);
        }
        speed = (sum / 2) * speed / 100;
    }
    std::vector<int> factors;
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere) {
        if (!occupant_counts(occ))
            continue;
        int f = uu_occ_multiplies_speed(u, occ->type);
        if (f != 100)
            factors.push_back(f);
    }
    if (!factors.empty())
        speed = scale_exactly(speed, factors);
    // The upper limit is applied last, so it wins if a type's minimum is above its maximum.
    speed = std::max<int64_t>(speed, u_speed_min(u));
    speed = std::min<int64_t>(speed, u_speed_max(u));
    return static_cast<int>(speed);
}

// ---- Step costs ----

int total_move_cost(int u, int ut, int x1, int y1, int z1, int x2, int y2, int z2)
{
    int d = distance(x1, y1, x2, y2);
    if (d == 0)
        return z2 != z1 ? 1 : 0;
    if (d >= 2)
        return d;
    int dir = dir_to_neighbour(x1, y1, x2, y2);
    int64_t cost = 0;
    int ferry = 0;
    if (ut >= 0) {
        cost += uu_mp_to_leave(u, ut);
        // The ferry level of the transport being left waives costs in stages: 1 drops leaving the
        // terrain, 2 also the borders, 3 also entering the new cell.
        ferry = uu_ferry_on_leave(ut, u);
    }
    if (ferry < 1) {
        cost += ut_mp_to_leave(u, terrain_at(x1, y1));
        aux_types_of(SUBTYPE_COATING, [&](int c) {
            if (aux_terrain_at(x1, y1, c) > 0)
                cost += ut_mp_to_leave(u, c);
        });
    }
    if (ferry < 2 && numbordtypes > 0) {
        aux_types_of(SUBTYPE_BORDER, [&](int b) {
            if (edge_bit(x1, y1, b, dir))
                cost += ut_mp_to_enter(u, b);
        });
    }
    if (ferry < 3) {
        cost += ut_mp_to_enter(u, terrain_at(x2, y2));
        aux_types_of(SUBTYPE_COATING, [&](int c) {
            if (aux_terrain_at(x2, y2, c) > 0)
                cost += ut_mp_to_enter(u, c);
        });
    }
    // A connection along this edge replaces the whole sum, the cost of leaving a transport
    // included, but only where it is cheaper. If the terrain sums to 4 and a connection costs 0 +
    // 1 + 1, the step costs 2. A negative traverse cost rules the connection out.
    aux_types_of(SUBTYPE_CONNECTION, [&](int c) {
        if (edge_bit(x1, y1, c, dir) && ut_mp_to_traverse(u, c) >= 0) {
            int64_t path = int64_t{ut_mp_to_leave(u, c)} + ut_mp_to_enter(u, c)
                           + ut_mp_to_traverse(u, c);
            cost = std::min(cost, path);
        }
    });
    // No step is free: negative table values may lower the cost, but not below 1.
    if (inside_area(x2, y2))
        return clamp_int(std::max<int64_t>(cost, 1));
    return clamp_int(std::max<int64_t>(cost + u_mp_to_leave_world(u), 1));
}

int can_move_via_conn(a_unit *unit, int x, int y)
{
    if (numconntypes <= 0)
        return 0;
    int found = 0;
    int dir = dir_to_neighbour(unit->x, unit->y, x, y);
    if (dir < 0)
        return 0;
    aux_types_of(SUBTYPE_CONNECTION, [&](int c) {
        if (edge_bit(unit->x, unit->y, c, dir) && !ut_vanishes_on(unit->type, c)
            && !ut_wrecks_on(unit->type, c))
            found = 1;
    });
    return found;
}

// Looks up the offset between the cells, finds one of the two cells that touch both, and tests the
// edge between those two for a border the type can traverse. For an offset of (1, 1), d1 is 1 and
// the edge tested is (1 + 4) % 6 = 5 of the neighbour in direction 1. Two cells in a straight
// line, such as (2, 0), match no offset and answer 0.
int step_along_border(int u, int x1, int y1, int x2, int y2)
{
    int dx = x2 - x1, dy = y2 - y1;
    if (area.xwrap) {
        dx = ((dx % area.width) + area.width) % area.width;
        if (dx > area.width / 2)
            dx -= area.width;
    }
    // The offsets between two direction lines, each with its first
    // direction.
    static const struct {
        int dx, dy, dir;
    } offsets[] = {{1, 1, 1}, {1, -2, 3}, {2, -1, 2}, {-1, -1, 4}, {-2, 1, 5}, {-1, 2, 0}};
    int d1 = -1;
    for (const auto &o : offsets)
        if (o.dx == dx && o.dy == dy)
            d1 = o.dir;
    if (d1 < 0)
        return 0;
    int px = 0, py = 0;
    if (!point_in_dir(x1, y1, d1, &px, &py))
        return 0;
    int d2 = (d1 + 4) % 6;
    int found = 0;
    aux_types_of(SUBTYPE_BORDER, [&](int b) {
        if (edge_bit(px, py, b, d2) && ut_mp_to_traverse(u, b) >= 0)
            found = 1;
    });
    return found;
}

// ---- Relocation ----

void check_detonate_on_approach(a_unit *unit)
{
    // The mover and where it arrived stay with this call: a detonation may
    // run walks of its own and may destroy the mover.
    const int mx = unit->x, my = unit->y, mover_type = unit->type;
    a_side *const mover_side = unit->side;
    const int mark = detonation_mark(), depth = detonation_depth();
    std::vector<a_unit *> here;
    movewalk::cells_within(mx, my, max_detonate_on_approach_range, [&](int x, int y) {
        here.clear();
        // The stack is copied before anything detonates, since a detonation can change it while it
        // is being walked. Each unit is then tested again for being alive and still in this cell.
        movewalk::stack_units(x, y, [&](a_unit *other) { here.push_back(other); });
        int dist = distance(mx, my, x, y);
        for (a_unit *other : here) {
            if (!alive(other) || other->x != x || other->y != y)
                continue;
            if (other->side != mover_side && (other->flags & 1) == 0
                && uu_detonate_approach_range(other->type, mover_type) >= dist)
                detonate_unit(other, x, y, other->z);
        }
        return true;
    });
    // A detonating unit may stand the full approach range away and its damage reaches further
    // still, so the two ranges are added: an approach range of 2 and an effect range of 3 need a
    // radius of 5.
    reckon_damage_around(mx, my,
                         std::max(max_u_detonate_effect_range, max_t_detonate_effect_range)
                             + max_detonate_on_approach_range);
    // Units those detonations set off in turn left damage farther away.
    commit_detonations_since(mark, depth);
}

// Stocks stop at 0 when a move needs more than is left. Reaching exactly 0 also counts as emptied,
// so with 5 in stock and a use of 5 the starvation test runs.
void consume_move_materials(a_unit *unit)
{
    bool emptied = false;
    if (unit->supply != nullptr) {
        for (int m = 0; m < nummtypes; ++m) {
            int use = um_consumption_per_move(unit->type, m);
            if (use <= 0)
                continue;
            int left = unit->supply[m] - use;
            if (left < 1)
                left = 0;
            unit->supply[m] = static_cast<int16_t>(left);
            if (left == 0)
                emptied = true;
        }
    }
    if (emptied)
        maybe_starve(unit, 0);
    // The starvation test may have killed the unit, hence the check. The flag is raised only when
    // it is not yet set, so the display is not refreshed for it on every move.
    if (alive(unit) && unit->plan != nullptr && !unit->plan->supply_is_low
        && past_halfway_point(unit)) {
        unit->plan->supply_is_low = 1;
        update_unit_display(unit->side, unit, 1);
    }
}

// The order matters: what depends on the old cell comes before the change of cell, and what
// depends on the new one after it. Callers must read the unit's speed beforehand, since it depends
// on where the unit stands, and must check afterwards that the unit is still alive.
int move_unit(a_unit *unit, int x, int y)
{
    x = wrapx(x);
    // The old place and transport are kept because the cost is reckoned only at the end, when the
    // unit's own fields already describe the new cell.
    const int ox = unit->x, oy = unit->y, oz = unit->z;
    const int otu = transport_type(unit);
    maybe_lose_track(unit, x, y);
    // Used cells are released while the unit is still at its old place and allocated again below
    // once it has arrived.
    if (u_advanced(unit->type))
        free_used_cells(unit);
    if (unit->transport != nullptr) {
        leave_cell(unit);
        enter_cell(unit, x, y);
    } else {
        change_cell(unit, x, y);
    }
    maybe_track(unit);
    // Detonations come before the changes of people and control, so a unit destroyed on arrival
    // has no effect on the cell's allegiance.
    if (max_detonate_on_approach_range >= 0) {
        check_detonate_on_approach(unit);
        if (!alive(unit))
            return 1;
    }
    if (area.people_sides != nullptr && any_people_side_changes != 0
        && probability(people_surrender_chance(unit->type, x, y)))
        change_people_side_around(x, y, unit->type, unit->side);
    if (area.control_sides != nullptr && ut_control_range(unit->type, terrain_at(x, y)) >= 0)
        change_control_side_around(x, y, unit->type, unit->side);
    kick_out_enemy_users(unit->side, x, y);
    if (u_advanced(unit->type))
        allocate_used_cells(unit);
    consume_move_materials(unit);
    update_cell_display(unit->side, ox, oy, UPDATE_CELL_CONTENTS);
    return total_move_cost(unit->type, otu, ox, oy, oz, x, y, oz);
}

// ---- The move action ----

int prep_move_action(a_unit *unit, a_unit *unit2, int x, int y, int z)
{
    return prepare_action(unit, unit2, ACTION_MOVE, {x, y, z});
}

// unit pays the action points, while unit2's type, place and stocks decide whether the step is
// possible. The first test that fails gives the answer, so the order of the tests determines which
// result the caller sees.
int check_move_action(a_unit *unit, a_unit *unit2, int x, int y, int z)
{
    if (unit == nullptr || unit2 == nullptr || !in_play(unit) || !in_play(unit2))
        return H_ACTION_ERROR;
    if (!in_area(x, y))
        return H_ACTION_ERROR;
    x = wrapx(x);
    const int u2 = unit2->type;
    const int acpcost = u_acp_to_move(u2);
    if (acpcost <= 0)
        return H_CANNOT_DO;
    // The retreat allowance goes into the payer's action points before they are tested, so both
    // tests below already count it.
    if (retreating && unit == unit2 && retreating_from != -1 && unit->act != nullptr)
        unit->act->acp = saturate16(int64_t{unit->act->acp} + uu_acp_retreat(u2, retreating_from));
    // Two different refusals: this one means the unit could not gather the points at all, the next
    // one that it lacks them now.
    if (!can_have_enough_acp(unit, acpcost))
        return H_CANNOT_DO;
    if (!has_enough_acp(unit, acpcost))
        return H_INSUFFICIENT_ACP;
    if (!has_supply_to_act(unit2))
        return H_INSUFFICIENT_MATERIAL;
    if (!inside_area(x, y) && u_mp_to_leave_world(u2) < 0)
        return H_CANNOT_LEAVE_WORLD;
    int d = distance(unit2->x, unit2->y, x, y);
    if ((d == 2 && !step_along_border(u2, unit2->x, unit2->y, x, y) && u_move_range(u2) < 2)
        || z > 0)
        return H_TOO_FAR;
    if (in_blocking_zoc(unit2, x, y, z))
        return H_BLOCKING_ZOC;
    int cost = total_move_cost(u2, transport_type(unit2), unit2->x, unit2->y, unit2->z, x, y, z);
    int64_t speed = unit_speed(unit2, x, y);
    bool elsewhere = d != 0 || z != unit2->z;
    if (speed == 0 && elsewhere)
        return H_CANNOT_DO;
    const int u = unit->type;
    // The most the payer could ever spend, from its maximum down to its minimum, is turned into
    // movement points. With a maximum of 4, a minimum of 0 and a speed of 150 that is 6, so a cost
    // of 7 with no free points can never be met.
    int64_t range = u_acp_max(u) > 0 ? u_acp_max(u) : u_acp(u);
    if (speed * (range - u_acp_min(u)) / 100 + u_free_mp(u2) < cost)
        return H_CANNOT_DO;
    int64_t acp = unit->act != nullptr ? unit->act->acp : 0;
    // A negative minimum lets the unit run into debt, and that room counts as available: 1 point
    // with a minimum of -2 at speed 100 gives 3 movement points.
    int64_t avail = u_acp_min(u) < 0 ? (acp - u_acp_min(u)) * speed / 100 : acp * speed / 100;
    if ((avail < 1 && elsewhere) || avail + u_free_mp(u2) < cost)
        return H_INSUFFICIENT_MP;
    if (!type_can_occupy_cell(u2, x, y))
        return H_DESTINATION_FULL;
    // These amounts must be in stock but are not taken here; what a move uses up comes from a
    // separate table in consume_move_materials.
    for (int m = 0; m < nummtypes; ++m)
        if (unit2->supply != nullptr && unit2->supply[m] < um_to_move(u2, m))
            return H_INSUFFICIENT_MATERIAL;
    return H_ACTION_OK;
}

namespace {

// The acp of one step taken at speed with mp movement points.
int64_t step_acp(int64_t mp, int64_t speed) { return speed < 1 ? 1 : mp * 100 / speed; }

}  // namespace

// Vanishing is tested before wrecking, so a type with both rules for this terrain vanishes. A
// connection that carries the unit prevents either one.
int destroyed_by_terrain(a_unit *unit, int x, int y, int t, int64_t *speed, int64_t *mp)
{
    int u = unit->type;
    if (ut_vanishes_on(u, t) && !can_move_via_conn(unit, x, y)) {
        vanish_unit(unit, t);
        return 1;
    }
    if (ut_wrecks_on(u, t) && !can_move_via_conn(unit, x, y)) {
        notify(unit->side, "%s wrecks in the %s!", unit_handle(unit->side, unit), t_type_name(t));
        int wt = type_valued(UNIT_KIND, u_wrecked_type(u), "wrecked-type", u_type_name(u));
        if (wt < 0) {
            kill_unit(unit, H_UNIT_WRECKED);
            return 1;
        }
        // The unit enters the cell before wrecking only if its wrecked type would not vanish
        // there; otherwise it is wrecked where it stands. Speed is read first because move_unit
        // changes the cell it depends on.
        if (!ut_vanishes_on(wt, t) && (unit->x != x || unit->y != y || unit->transport != nullptr)) {
            *speed = unit_speed(unit, x, y);
            *mp = move_unit(unit, x, y);
        }
        // Arriving may already have killed the unit, for instance through a detonation, and then
        // there is nothing left to wreck.
        if (alive(unit))
            wreck_unit(unit, H_UNIT_WRECKED, WRECK_TERRAIN, -1, nullptr);
        return 1;
    }
    return 0;
}

// Handles three cases: staying in the cell, a single step to a neighbour or along a border, and a
// longer move made cell by cell. unit2 moves and unit is charged, and each is checked for being
// alive separately because they may be the same unit.
int do_move_action(a_unit *unit, a_unit *unit2, int x, int y, int z)
{
    x = wrapx(x);
    const int u2 = unit2->type;
    const int t = in_area(x, y) ? terrain_at(x, y) : 0;
    const int ox = unit2->x, oy = unit2->y, oz = unit2->z;
    int d = distance(ox, oy, x, y);
    int64_t speed = 100, mp = 1, acpcost = 0;
    int moves = 1;
    int result = H_ACTION_DONE;
    if (d == 0) {
        // Within one cell the action either changes altitude or, for a unit in a transport at the
        // same altitude, takes it out into the cell.
        if (unit2->transport == nullptr || z != unit2->z) {
            unit2->z = saturate16(z);
        } else if (!destroyed_by_terrain(unit2, x, y, t, &speed, &mp)) {
            speed = unit_speed(unit2, x, y);
            mp = move_unit(unit2, x, y);
        }
        acpcost = 1;
    } else if (d == 1 || (d == 2 && step_along_border(u2, ox, oy, x, y))) {
        if (!inside_area(x, y)) {
            notify(unit2->side, "%s leaves the area!", unit_handle(unit2->side, unit2));
            kill_unit(unit2, H_UNIT_LEFT_WORLD);
        } else if (destroyed_by_terrain(unit2, x, y, t, &speed, &mp)) {
            result = H_UNIT_GONE;
        } else {
            speed = unit_speed(unit2, x, y);
            mp = move_unit(unit2, x, y);
            // The zone cost is asked for after the move because it compares the unit's present
            // cell with the one it left.
            mp += zoc_move_cost(unit2, ox, oy, oz);
        }
        // At speed 150 a step of 3 movement points costs 300 / 150 = 2 action points. One point
        // gives 100 / 150 = 0, which the minimums below raise.
        if (alive(unit))
            acpcost = step_acp(mp, speed);
    } else {
        int64_t mptotal = 0, acpsum = 0;
        moves = 0;
        while (d > 0 && alive(unit2)) {
            int dirs[4];
            int n = choose_move_dirs(unit2, x, y, 1, plausible_move_dir, sort_directions, dirs);
            if (n <= 0)
                break;
            int nx = 0, ny = 0, chosen = -1;
            // The directions are tried in the order given, and the first one leading to an
            // interior cell that the type can occupy is taken; if none does, the move ends where
            // the unit stands.
            for (int i = 0; i < n && i < 4 && chosen < 0; ++i)
                if (interior_point_in_dir(unit2->x, unit2->y, dirs[i], &nx, &ny)
                    && type_can_occupy_cell(unit2->type, nx, ny))
                    chosen = dirs[i];
            if (chosen < 0)
                break;
            int64_t sp = unit_speed(unit2, nx, ny);
            int px = unit2->x, py = unit2->y, pz = unit2->z;
            mptotal += move_unit(unit2, nx, ny);
            mptotal += zoc_move_cost(unit2, px, py, pz);
            acpsum += sp < 1 ? 1 : mptotal * 10000 / sp;
            if (!alive(unit2))
                break;
            int nd = distance(unit2->x, unit2->y, x, y);
            // Going on only while the distance falls makes d shrink with every round, so the loop
            // must end.
            if (nd >= d)
                break;
            d = nd;
            ++moves;
        }
        acpcost = acpsum / 100;
        result = alive(unit2) ? H_ACTION_DONE : H_UNIT_GONE;
    }
    if (alive(unit)) {
        // However cheap the step was, the payer is charged at least the mover type's cost to move,
        // and never less than 1.
        acpcost = std::max<int64_t>(acpcost, u_acp_to_move(u2));
        acpcost = std::max<int64_t>(acpcost, 1);
        use_up_acp(unit, clamp_int(acpcost));
    }
    // Steps are counted on the unit that moved, not on the one that paid.
    if (alive(unit2) && unit2->act != nullptr)
        unit2->act->actualmoves = saturate16(int64_t{unit2->act->actualmoves} + moves);
    return result;
}
