// Zones of control and the control of cells.  A zone can forbid a move
// outright (in_blocking_zoc, tested before a move) or charge extra movement
// points for it (zoc_move_cost, added after a step).  Both are computed on
// demand from the type tables; the only thing cached is the largest range,
// max_zoc_range, which bounds every search here.  The searches keep the
// mover and their running result in the call itself.
#include "rules/move.h"

#include <algorithm>

#include "core/frontend.h"
#include "core/tables.h"
#include "core/types.h"
#include "rules/walk.h"
#include "setup/init.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

using movewalk::cell_terrain;

namespace {

// Both searches ask this before a unit's zone counts against the mover; range, terrain and trust
// are tested separately at each place.
bool exerts_zone(const a_unit *unit) { return in_play(unit) && completed(unit); }

}  // namespace

// Takes the base range for the terrain under the zone's owner and scales it by a percentage for
// the mover's type. The product is formed in 64 bits so that it cannot overflow, and the division
// drops the fraction: a base of 3 at 50 percent gives 150 / 100 = 1. Callers read 0 as the owner's
// own cell and a negative value as no zone.
int zoc_range(a_unit *unit, int mover_type)
{
    int t = cell_terrain(unit->x, unit->y);
    return static_cast<int>(int64_t{ut_zoc_from_terrain(unit->type, t)}
                            * uu_zoc_range(unit->type, mover_type) / 100);
}

int unit_trusts_side_of(a_unit *unit, a_unit *unit2)
{
    return trusted_side(unit->side, unit2->side);
}

// A negative price in the table is a prohibition, not a refund, so the sign alone decides here.
// The first unit is the mover, the second the owner of the zone.
int unit_blockable_by(a_unit *unit, a_unit *unit2)
{
    return !unit_trusts_side_of(unit, unit2) && uu_mp_to_enter_zoc(unit->type, unit2->type) < 0;
}

int zoc_blocks_traverse(a_unit *unit, a_unit *unit2)
{
    return !unit_trusts_side_of(unit, unit2)
           && uu_mp_to_traverse_zoc(unit->type, unit2->type) < 0;
}

// Goes by unit_trusts_unit, not by the side test used for zones, and does not leave out the asking
// unit itself if it stands in that cell.
int cell_has_trusted_unit(a_unit *unit, int x, int y)
{
    int found = 0;
    movewalk::stack_units(x, y, [&](a_unit *other) {
        if (unit_trusts_unit(unit, other))
            found = 1;
    });
    return found;
}

// Searches outward in three stages: the target cell, its neighbours, then the rings from 2 to
// max_zoc_range, returning 1 as soon as a stage finds a blocker. The unit must still stand at its
// old cell, because the later stages measure from unit->x and unit->y.
int in_blocking_zoc(a_unit *unit, int x, int y, int)
{
    if (max_zoc_range < 0)
        return 0;
    x = wrapx(x);
    const int mover = unit->type;
    const int t = cell_terrain(x, y);
    int blocked = 0;
    // In the target cell a range of 0 is enough, and the prohibition is looked up in
    // uu_mp_to_enter_own instead of the price for entering a zone.
    movewalk::stack_units(x, y, [&](a_unit *u) {
        if (zoc_range(u, mover) >= 0 && exerts_zone(u) && !unit_trusts_side_of(unit, u)
            && uu_mp_to_enter_own(mover, u->type) < 0 && ut_zoc_into(u->type, t)
            && ut_zoc_from_terrain(u->type, t) > 0)
            blocked = 1;
    });
    if (blocked)
        return 1;
    const int x0 = unit->x, y0 = unit->y;
    if (max_zoc_range > 0) {
        for (int dir = 0; dir < NUMDIRS && !blocked; ++dir) {
            int px = 0, py = 0;
            if (!point_in_dir(x, y, dir, &px, &py))
                continue;
            const int tp = cell_terrain(px, py);
            movewalk::stack_units(px, py, [&](a_unit *u) {
                int e = zoc_range(u, mover);
                if (e <= 0 || !exerts_zone(u) || !ut_zoc_into(u->type, t)
                    || ut_zoc_from_terrain(u->type, tp) <= 0)
                    return;
                // A ban on entering blocks wherever the mover comes from. A ban on traversing
                // needs the zone to cover the mover's present cell too, and a trusted unit in the
                // target cell lifts it: with e = 1, a mover 1 cell from the zone's owner is
                // stopped, one 2 cells away is not.
                if (unit_blockable_by(unit, u))
                    blocked = 1;
                else if (zoc_blocks_traverse(unit, u) && e >= distance(x0, y0, px, py)
                         && !cell_has_trusted_unit(unit, x, y))
                    blocked = 1;
            });
        }
    }
    if (blocked)
        return 1;
    if (max_zoc_range > 1) {
        // Far units measure their reach and terrain at the mover's own cell.
        const int t0 = cell_terrain(x0, y0);
        movewalk::cells_on_ring(x, y, 2, max_zoc_range, [&](int cx, int cy) {
            movewalk::stack_units(cx, cy, [&](a_unit *u) {
                if (!blocked && unit_blockable_by(unit, u) && exerts_zone(u)
                    && ut_zoc_into(u->type, t0) && zoc_range(u, mover) >= distance(cx, cy, x0, y0)
                    && ut_zoc_from_terrain(u->type, cell_terrain(cx, cy)) > 0)
                    blocked = 1;
            });
            return !blocked;
        });
    }
    return blocked;
}

// Call it after the step: ox, oy is the cell left and the unit's own position is the cell entered.
// The result is the largest single charge, not the sum, so charges of 1 and 3 cost 3. As the
// maximum starts from 0, a negative price never lowers the result.
int zoc_move_cost(a_unit *unit, int ox, int oy, int)
{
    if (max_zoc_range < 0 || !in_play(unit))
        return 0;
    const int mover = unit->type;
    const int fx = wrapx(ox), fy = oy, nx = unit->x, ny = unit->y;
    const int tf = cell_terrain(fx, fy), tn = cell_terrain(nx, ny);
    int cost = 0;
    auto charge = [&](int mp) { cost = std::max(cost, mp); };
    if (max_zoc_range == 0 || max_zoc_range == 1) {
        movewalk::stack_units(fx, fy, [&](a_unit *u) {
            if (exerts_zone(u) && u->side != unit->side && zoc_range(u, mover) >= 0
                && ut_zoc_into(u->type, tf))
                charge(uu_mp_to_leave_zoc(mover, u->type));
        });
        movewalk::stack_units(nx, ny, [&](a_unit *u) {
            if (exerts_zone(u) && u->side != unit->side && zoc_range(u, mover) >= 0
                && ut_zoc_into(u->type, tn))
                charge(uu_mp_to_enter_zoc(mover, u->type));
        });
    }
    if (max_zoc_range == 1) {
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int px = 0, py = 0;
            if (point_in_dir(fx, fy, dir, &px, &py))
                movewalk::stack_units(px, py, [&](a_unit *u) {
                    if (in_play(u) && u->side != unit->side && zoc_range(u, mover) > 0
                        && ut_zoc_into(u->type, tf))
                        charge(uu_mp_to_leave_zoc(mover, u->type));
                });
            if (point_in_dir(nx, ny, dir, &px, &py))
                movewalk::stack_units(px, py, [&](a_unit *u) {
                    if (exerts_zone(u) && u->side != unit->side && zoc_range(u, mover) > 0
                        && ut_zoc_into(u->type, tn))
                        charge(uu_mp_to_enter_zoc(mover, u->type));
                });
        }
    }
    if (max_zoc_range > 1) {
        // A zone that covers the new cell may be centred max_zoc_range beyond it, so the distance
        // moved is added: a step of 1 with a largest range of 2 searches 3 cells around the old
        // cell.
        int reach = distance(fx, fy, nx, ny) + max_zoc_range;
        movewalk::cells_within(fx, fy, reach, [&](int cx, int cy) {
            int dn = distance(nx, ny, cx, cy), df = distance(fx, fy, cx, cy);
            movewalk::stack_units(cx, cy, [&](a_unit *u) {
                if (!exerts_zone(u) || unit_trusts_side_of(unit, u) || !ut_zoc_into(u->type, tn))
                    return;
                int m = zoc_range(u, mover);
                // dn and df are the distances from the zone's owner to the new and the old cell.
                // With range 2, dn = 2 and df = 3 is entering, dn = 2 and df = 2 is traversing, dn
                // = 3 and df = 2 is leaving; a zone that covers neither cell costs nothing.
                if (m >= dn && m < df)
                    charge(uu_mp_to_enter_zoc(mover, u->type));
                else if (m >= dn && m >= df)
                    charge(uu_mp_to_traverse_zoc(mover, u->type));
                else if (m < dn && m >= df)
                    charge(uu_mp_to_leave_zoc(mover, u->type));
            });
            return true;
        });
    }
    return cost;
}

// Hands one cell to the side, unless the cell is closed to control, is already the side's, or
// belongs to a side it trusts.
void change_control_side_around(int x, int y, int, a_side *side)
{
    if (side == nullptr || area.control_sides == nullptr)
        return;
    x = wrapx(x);
    int cur = in_area(x, y) ? control_side_at(x, y) : 0;
    int n = side_number(side);
    if (cur == NOSIDE_CELL || cur == n)
        return;
    a_side *oldside = side_n(cur);
    if (oldside != nullptr && trusted_side(side, oldside))
        return;
    // When the people of the cell belong to a side the new controller trusts, that side gets the
    // control instead.
    int now = n;
    if (area.people_sides != nullptr) {
        int p = people_side_at(x, y);
        a_side *people = side_n(p);
        if (p != NOSIDE_CELL && people != nullptr && trusted_side(side, people))
            now = p;
    }
    set_control_side_at(x, y, now);
    int cell = cell_index(x, y);
    // Coverage is a count per cell, so gains here and losses below must pair up. The sides gaining
    // are skipped in the second loop, which takes one off the old controller and the sides it
    // trusts.
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        if (trusted_side(side, s) && s->coverage != nullptr)
            ++s->coverage[cell];
    update_cell_display_all_sides(x, y, UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        if (trusted_side(side, s))
            continue;
        if (s != oldside && !(oldside != nullptr && trusted_side(oldside, s)))
            continue;
        if (s->coverage != nullptr)
            --s->coverage[cell];
        update_cell_display(s, x, y, UPDATE_CELL_COVERAGE);
    }
}
