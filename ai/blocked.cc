// Why a machine player's unit cannot get on toward a cell, what might
// help it (a carrier, an attack on whoever blocks the way), and which types
// some carrier would move faster than they move themselves.
#include "ai/ai.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plans.h"
#include "rules/rules.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Per unit type: some type is an accelerator of it.  Made and filled on
// the first question, sized from the types of that moment.
std::vector<int16_t> accelerable_flags;
bool accelerable_filled = false;

// The terrain of the neighbouring cell in the direction, 0 outside the
// area.
int terrain_in_dir(const a_unit *unit, int dir)
{
    int nx = 0, ny = 0;
    return point_in_dir(unit->x, unit->y, dir, &nx, &ny) ? terrain_at(nx, ny) : 0;
}

// The top unit of the neighbouring cell's stack, null for none; its cell
// goes to (*nx, *ny).
a_unit *unit_in_dir(const a_unit *unit, int dir, int *nx, int *ny)
{
    return point_in_dir(unit->x, unit->y, dir, nx, ny) ? unit_at(*nx, *ny) : nullptr;
}

// A unit in play of a side the unit's side does not trust.
bool enemy_of(const a_unit *unit, const a_unit *other)
{
    return other != nullptr && in_play(other) && !trusted_side(unit->side, other->side);
}

bool can_act_on(const a_unit *unit) { return unit != nullptr && is_unit_type(unit->type); }

int64_t moves_per_turn(int u) { return int64_t{u_speed(u)} * u_acp(u); }

}  // namespace

int type_could_carry(int u, int t)
{
    if (!is_unit_type(u) || !is_unit_type(t))
        return 0;
    return uu_capacity_x(u, t) > 0 || uu_size(t, u) <= u_capacity(u);
}

int desired_direction_impassable(a_unit *unit, int x, int y)
{
    if (!can_act_on(unit))
        return 0;
    int dirs[NUMDIRS];
    const int n = choose_move_dirs(unit, x, y, 1, nullptr, nullptr, dirs);
    if (n < 0)
        return 0;
    for (int i = 0; i < n; ++i)
        if (!terrain_always_impassable(unit->type, terrain_in_dir(unit, dirs[i])))
            return 0;
    return 1;
}

int could_be_ferried(a_unit *unit, int x, int y)
{
    if (!can_act_on(unit))
        return 0;
    const int u = unit->type;
    bool any_carrier = false;
    for (int c = 0; c < numutypes && !any_carrier; ++c)
        any_carrier = u_speed(c) > 0 && type_could_carry(c, u);
    if (!any_carrier)
        return 0;
    int dirs[NUMDIRS];
    const int n = choose_move_dirs(unit, x, y, 0, nullptr, nullptr, dirs);
    for (int i = 0; i < n; ++i) {
        const int t = terrain_in_dir(unit, dirs[i]);
        for (int c = 0; c < numutypes; ++c)
            if (u_speed(c) > 0 && type_could_carry(c, u) && !terrain_always_impassable(c, t))
                return 1;
    }
    return 0;
}

int blocked_by_enemy(a_unit *unit, int x, int y, int strict)
{
    if (!can_act_on(unit))
        return 0;
    int dirs[NUMDIRS];
    const int n = choose_move_dirs(unit, x, y, strict, plausible_move_dir, nullptr, dirs);
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        int nx = 0, ny = 0;
        if (!enemy_of(unit, unit_in_dir(unit, dirs[i], &nx, &ny)))
            return 0;
    }
    return 1;
}

int attack_blockage(a_side *, a_unit *unit, int x, int y, int strict)
{
    if (!can_act_on(unit))
        return 0;
    int dirs[NUMDIRS];
    const int n = choose_move_dirs(unit, x, y, strict, plausible_move_dir, nullptr, dirs);
    for (int i = 0; i < n; ++i) {
        int nx = 0, ny = 0;
        a_unit *enemy = unit_in_dir(unit, dirs[i], &nx, &ny);
        if (!enemy_of(unit, enemy) || uu_zz_bhw(unit->type, enemy->type) <= 0)
            continue;
        if (debugm_on())
            debugm_printf("%s blocked, hitting enemy %s.", unit_desig(unit), unit_desig(enemy));
        net_push_hit_unit_task(unit, nx, ny, enemy->type, side_number(enemy->side));
        return 1;
    }
    return 0;
}

int accelerator(int c, int t)
{
    if (!type_could_carry(c, t) || u_speed(c) <= 0)
        return 0;
    if (moves_per_turn(c) <= moves_per_turn(t))
        return 1;
    for (int k = 0; k < numttypes; ++k)
        if (terrain_always_impassable(c, k) && !terrain_always_impassable(t, k))
            return 0;
    return 1;
}

int accelerable(int t)
{
    if (!accelerable_filled) {
        accelerable_filled = true;
        accelerable_flags.assign(static_cast<size_t>(std::max<int>(numutypes, 0)), 0);
        for (int c = 0; c < numutypes; ++c)
            for (int u = 0; u < numutypes; ++u)
                if (accelerator(c, u))
                    accelerable_flags[static_cast<size_t>(u)] = 1;
    }
    if (t < 0 || static_cast<size_t>(t) >= accelerable_flags.size())
        return 0;
    return accelerable_flags[static_cast<size_t>(t)];
}

void reset_blocked()
{
    std::vector<int16_t>().swap(accelerable_flags);
    accelerable_filled = false;
}
