// The cells that advanced units work: each cell has at most one user, an
// advanced unit within reach; a unit's quota grows with its size, its
// occupants and its side's advances, and is filled with the best free
// cells for the material it eats most.
#include "turns/usedcells.h"

#include <cstdint>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "turns/run.h"
#include "world/side.h"

namespace {


bool knows(const a_side *side, int a)
{
    return side->advances_done != nullptr && side->advances_done[a] == -2;
}

// Occupants that count: alive, inside the area and complete.
template <typename Fn> void for_each_counted_occupant(const a_unit *unit, Fn fn)
{
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        if (in_play(occ) && completed(occ))
            fn(occ);
}

int16_t quota_of(const a_unit *unit)
{
    int t = unit->type;
    const a_side *side = unit->side;
    int64_t quota = int64_t{unit->size} + (u_use_own_cell(t) ? 1 : 0);
    for_each_counted_occupant(unit, [&](a_unit *occ) { quota += uu_occ_add_maxcells(t, occ->type); });
    for (int a = 0; a < numatypes; ++a)
        if (knows(side, a))
            quota += ua_adv_add_maxcells(t, a);
    for_each_counted_occupant(unit, [&](a_unit *occ) {
        quota = quota * uu_occ_mult_maxcells(t, occ->type) / 100;
    });
    for (int a = 0; a < numatypes; ++a)
        if (knows(side, a))
            quota = quota * ua_adv_mult_maxcells(t, a) / 100;
    return saturated<int16_t>(quota);
}

bool holds_unit_of(int x, int y, const a_side *side)
{
    for (a_unit *u = unit_at(x, y); u != nullptr; u = u->nexthere)
        if (u->side == side)
            return true;
    return false;
}

// Every unit standing in the cell belongs to a side that side trusts.
bool all_trusted(int x, int y, a_side *side)
{
    for (a_unit *u = unit_at(x, y); u != nullptr; u = u->nexthere)
        if (!trusted_side(side, u->side))
            return false;
    return true;
}

bool has_seen(const a_side *side, int x, int y)
{
    return side->see_all || side->terrain_view == nullptr
           || side->terrain_view[cell_index(x, y)] != 0;
}

// The material the type eats most per size; the first such, else 0.
int key_material(int t)
{
    int key = 0, most = 0;
    for (int m = 0; m < nummtypes; ++m)
        if (um_consumption_per_size(t, m) > most) {
            most = um_consumption_per_size(t, m);
            key = m;
        }
    return key;
}

void use_cell(a_unit *unit, int x, int y)
{
    set_user_at(x, y, unit->id);
    unit->usedcells = saturated<int16_t>(int64_t{unit->usedcells} + 1);
}

void release_cell(a_unit *unit, int x, int y)
{
    set_user_at(x, y, 0);
    unit->usedcells = saturated<int16_t>(int64_t{unit->usedcells} - 1);
}

}  // namespace

void allocate_used_cells(a_unit *unit)
{
    if (unit == nullptr || area.user == nullptr || unit->side == nullptr || unit->type < 0
        || unit->type >= numutypes || !in_area(unit->x, unit->y))
        return;
    int t = unit->type;
    a_side *side = unit->side;
    unit->maxcells = quota_of(unit);
    int used = 0;
    for_each_cell_in_reach(unit, [&](int x, int y) { used += user_at(x, y) == unit->id; });
    unit->usedcells = saturated<int16_t>(used);
    // Machine-played units choose all their cells afresh; human-played
    // ones keep theirs.
    bool afresh = side == indepside || side_has_ai(side);
    for_each_cell_in_reach(unit, [&](int x, int y) {
        int user = user_at(x, y);
        if (user == unit->id && afresh)
            release_cell(unit, x, y);
        else if (user != 0 && holds_unit_of(x, y, side))
            kick_out_enemy_users(side, x, y);
    });
    if (u_use_own_cell(t) && user_at(unit->x, unit->y) == 0)
        use_cell(unit, unit->x, unit->y);
    int key = key_material(t);
    int tries = unit->maxcells - unit->usedcells;
    for (int i = 0; i < tries; ++i) {
        int cx = unit->x, cy = unit->y, best = 0;
        for_each_cell_in_reach(unit, [&](int x, int y) {
            if (user_at(x, y) != 0 || !has_seen(side, x, y) || !all_trusted(x, y, side))
                return;
            int value = nummtypes > 0 ? production_at(x, y, key) : 0;
            if (value > best || user_at(cx, cy) != 0) {
                cx = x;
                cy = y;
                best = value;
            }
        });
        if (user_at(cx, cy) == 0)
            use_cell(unit, cx, cy);
    }
}

void kick_out_enemy_users(a_side *side, int x, int y)
{
    if (area.user == nullptr || !in_area(x, y))
        return;
    int id = user_at(x, y);
    if (id == 0)
        return;
    a_unit *user = find_unit(id);
    bool present = user != nullptr && alive(user) && inside_area(user->x, user->y);
    if (present && trusted_side(user->side, side))
        return;
    set_user_at(x, y, 0);
    if (present)
        user->usedcells = saturated<int16_t>(int64_t{user->usedcells} - 1);
}
