// The produce, extract and transfer actions, and the services they share
// with the economy and the other actions: moving material between two
// units, extracting it from a cell, and handing on a surplus in a fixed
// order of takers (transports, the stack depth first, the six neighbours,
// then the hexagon of the unit's "out-length").
//
// Stocks are 16-bit; every sum that can pass 16 bits is taken in int or
// int64_t and stored within the capacity.  Walks over a stack and its
// occupants are iterative, so no depth of nesting grows the call stack.
#include "rules/material.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/actions.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

bool valid_material(int m) { return m >= 0 && m < nummtypes; }

int16_t stock_value(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// 1 when the unit holds at least the table's amount of every material.
template <typename Table>
bool has_materials(const a_unit *unit, Table table)
{
    for (int i = 0; i < nummtypes; ++i)
        if (unit->supply[i] < table(unit->type, i))
            return false;
    return true;
}

// The next unit after u in a depth-first walk of a stack and its
// occupants (each unit, then its occupants, then the next of its stack).
a_unit *next_in_stack_walk(a_unit *u)
{
    if (u->occupant != nullptr)
        return u->occupant;
    while (u != nullptr && u->nexthere == nullptr)
        u = u->transport;
    return u != nullptr ? u->nexthere : nullptr;
}

// The unit takes what room it has; answers the part of amount it did not
// take, with the excess of a stock above capacity cut back.
int64_t give_to_unit(a_unit *unit, int m, int64_t amount)
{
    if (amount <= 0)
        return amount;
    int cap = um_storage_x(unit->type, m);
    int stock = unit->supply[m];
    int64_t returned = 0;
    if (stock > cap) {
        returned = stock - cap;
        stock = cap;
        unit->supply[m] = stock_value(stock);
    }
    int64_t took = std::min<int64_t>(amount, cap - stock);
    unit->supply[m] = stock_value(stock + took);
    if (took > 0)
        update_unit_display(unit->side, unit, 1);
    return amount - took + returned;
}

}  // namespace

int exhaustion_type_or_none(int t, int m)
{
    std::string owner = std::string(t_type_name(t)) + " for " + m_type_name(m);
    return type_valued(TERRAIN_KIND, tm_exhaust_type(t, m), "terrain-exhaustion-type",
                       owner.c_str(), [](int t2) { return t_subtype(t2) == 0; }, "cell-terrain");
}

int roll_exhaustion_type(int t, int m)
{
    if (!probability(tm_change_on_exhaust(t, m)))
        return -1;
    return exhaustion_type_or_none(t, m);
}

int give_material_to_unit(a_unit *unit, int m, int amount)
{
    int64_t left = give_to_unit(unit, m, amount);
    return static_cast<int>(std::min<int64_t>(left, INT32_MAX));
}

void distribute_material_surplus(a_unit *unit, int m, int amount)
{
    int64_t left = amount;
    if (left <= 0)
        return;
    // The transport, then its transport.
    a_unit *transport = unit->transport;
    for (int i = 0; i < 2 && transport != nullptr && left > 0; ++i) {
        left = give_to_unit(transport, m, left);
        transport = transport->transport;
    }
    int ux = unit->x, uy = unit->y;
    // The stack, depth first, without the unit itself.
    if (left > 0 && in_area(ux, uy)) {
        for (a_unit *u = unit_at(ux, uy); u != nullptr && left > 0; u = next_in_stack_walk(u))
            if (u != unit && unit_trusts_unit(unit, u))
                left = give_to_unit(u, m, left);
    }
    // The units standing directly in the six neighbouring cells.
    for (int dir = 0; dir < NUMDIRS && left > 0; ++dir) {
        int nx, ny;
        if (!interior_point_in_dir(ux, uy, dir, &nx, &ny))
            continue;
        for (a_unit *u = unit_at(nx, ny); u != nullptr && left > 0; u = u->nexthere)
            if (unit_trusts_unit(unit, u))
                left = give_to_unit(u, m, left);
    }
    // The hexagon of "out-length", column by column from the west, each
    // column from the south; the unit itself takes back at distance 0.
    int r = um_outlength(unit->type, m);
    if (r < 0 || left <= 0)
        return;
    r = std::min<int>(r, area.maxdim);
    a_side *side = unit->side;
    int columns = 0;
    for (int x = ux - r; x <= ux + r && left > 0; ++x) {
        // A wrapping area holds each column once.
        if (area.xwrap && columns++ >= area.width)
            break;
        for (int y = std::max(uy - r, 1); y <= std::min(uy + r, area.height - 2) && left > 0; ++y) {
            if (!inside_area(x, y))
                continue;
            int dist = distance(ux, uy, x, y);
            if (dist > r)
                continue;
            if (side != nullptr && !side->see_all && !side_knows_terrain(side, x, y))
                continue;
            for (a_unit *u = unit_at(x, y); u != nullptr && left > 0; u = next_in_stack_walk(u))
                if (in_play(u) && completed(u) && unit_trusts_unit(unit, u)
                    && um_inlength(u->type, m) >= dist)
                    left = give_to_unit(u, m, left);
        }
    }
}

void settle_material_yield(a_unit *unit, int m, int n)
{
    int cap = um_storage_x(unit->type, m);
    int room = cap - unit->supply[m];
    unit->supply[m] = stock_value(unit->supply[m] + std::min(n, room));
    if (n <= room)
        return;
    // The output pushes old stock out, and the new fills its place.
    int64_t excess = static_cast<int64_t>(n) - room;
    int g = static_cast<int>(std::min<int64_t>(excess, unit->supply[m]));
    unit->supply[m] = stock_value(unit->supply[m] - g);
    distribute_material_surplus(unit, m, g);
    unit->supply[m] = stock_value(unit->supply[m] + std::min(g, cap - unit->supply[m]));
}

// ---- Produce ----

int prep_produce_action(a_unit *unit, a_unit *actee, int m, int n)
{
    return prepare_action(unit, actee, ACTION_PRODUCE, {m, n});
}

int check_produce_action(a_unit *unit, a_unit *actee, int m, int)
{
    if (!in_play(unit) || !in_play(actee) || !valid_material(m))
        return H_ACTION_ERROR;
    int cost = um_acp_to_produce(actee->type, m);
    if (cost <= 0 || !can_have_enough_acp(unit, cost)
        || um_material_per_production(actee->type, m) <= 0)
        return H_CANNOT_DO;
    if (!has_enough_acp(unit, cost))
        return H_INSUFFICIENT_ACP;
    if (!has_materials(actee, um_to_produce))
        return H_INSUFFICIENT_MATERIAL;
    return H_ACTION_OK;
}

int do_produce_action(a_unit *unit, a_unit *actee, int m, int n)
{
    // A negative amount would take from the stock: it produces nothing.
    int a = std::max(0, std::min(n, um_material_per_production(actee->type, m)));
    settle_material_yield(actee, m, a);
    use_up_acp(unit, um_acp_to_produce(actee->type, m));
    return H_ACTION_DONE;
}

// ---- Extract ----

int prep_extract_action(a_unit *unit, a_unit *actee, int x, int y, int m, int n)
{
    return prepare_action(unit, actee, ACTION_EXTRACT, {x, y, m, n});
}

int check_extract_action(a_unit *unit, a_unit *actee, int x, int y, int m, int n)
{
    if (!in_play(unit) || !in_play(actee) || !valid_material(m))
        return H_ACTION_ERROR;
    int cost = um_acp_to_extract(actee->type, m);
    if (cost <= 0 || !can_have_enough_acp(unit, cost))
        return H_CANNOT_DO;
    if (!has_enough_acp(unit, cost))
        return H_INSUFFICIENT_ACP;
    if (!has_materials(actee, um_to_extract))
        return H_INSUFFICIENT_MATERIAL;
    int64_t available = 0;
    if (cell_material_defined(m) && in_area(x, y) && material_at(x, y, m) > 0)
        available = material_at(x, y, m);
    if (g_no_indepside_ingame() && in_area(x, y)) {
        for (a_unit *u = unit_at(x, y); u != nullptr; u = u->nexthere)
            if (u->side == indepside && in_play(u) && u->supply[m] > 0)
                available += u->supply[m];
    }
    return available < n ? H_EXTRACT_NO_SOURCE : H_ACTION_OK;
}

int extract_material_at(a_unit *unit, int x, int y, int m, int amount)
{
    if (amount <= 0)
        return 0;
    // A unit above its capacity has no room, rather than a negative one
    // that would move its stock into the cell.
    int room = std::max(0, um_storage_x(unit->type, m) - unit->supply[m]);
    int taken = 0;
    if (cell_material_defined(m) && in_area(x, y)) {
        int s = material_at(x, y, m);
        if (s > 0) {
            int got = std::min(std::min(amount, s), room);
            unit->supply[m] = stock_value(unit->supply[m] + got);
            set_material_at(x, y, m, s - got);
            taken = got;
            room -= got;
            if (got == s) {
                int newt = roll_exhaustion_type(terrain_at(x, y), m);
                if (newt != -1)
                    change_terrain_type(x, y, newt);
            }
        }
    }
    if (amount - taken > 0 && room > 0 && g_no_indepside_ingame() && in_area(x, y)) {
        for (a_unit *u = unit_at(x, y); u != nullptr && taken != amount && room != 0;
             u = u->nexthere) {
            if (u->side != indepside || !in_play(u) || u->supply[m] < 0)
                continue;
            int l = std::min(amount - taken, static_cast<int>(u->supply[m]));
            int got = std::min(l, room);
            unit->supply[m] = stock_value(unit->supply[m] + got);
            u->supply[m] = stock_value(u->supply[m] - got);
            room -= got;
            taken += got;
        }
    }
    return taken;
}

int do_extract_action(a_unit *unit, a_unit *actee, int x, int y, int m, int n)
{
    int d = extract_material_at(actee, x, y, m, n);
    int64_t shortfall = static_cast<int64_t>(n) - d;
    if (actee->supply[m] == um_storage_x(actee->type, m) && shortfall > 0) {
        int g = static_cast<int>(std::min<int64_t>(shortfall, actee->supply[m]));
        actee->supply[m] = stock_value(actee->supply[m] - g);
        distribute_material_surplus(actee, m, g);
        shortfall = g;
    }
    int h = extract_material_at(actee, x, y, m,
                                static_cast<int>(std::clamp<int64_t>(shortfall, INT32_MIN, INT32_MAX)));
    use_up_acp(unit, um_acp_to_extract(actee->type, m));
    if (static_cast<int64_t>(d) + h >= n)
        return H_ACTION_DONE;
    run_warning("%s unable to extract %d %s at (%d, %d).", short_unit_handle(actee), n,
                m_type_name(m), x, y);
    return H_ACTION_ERROR;
}

// ---- Transfer ----

int prep_transfer_action(a_unit *unit, a_unit *actee, int m, int n, a_unit *other)
{
    return prepare_action(unit, actee, ACTION_TRANSFER, {m, n, other});
}

int check_transfer_action(a_unit *unit, a_unit *actee, int m, int n, a_unit *other)
{
    if (!in_play(unit) || !in_play(actee) || !valid_material(m) || n == 0 || other == nullptr
        || !in_play(other))
        return H_ACTION_ERROR;
    a_unit *receiver;
    if (n < 0) {
        if (um_acp_to_load(actee->type, m) < 1
            || (other->act != nullptr && um_acp_to_unload(other->type, m) < 1)
            || !can_have_enough_acp(unit, um_acp_to_unload(other->type, m)))
            return H_CANNOT_DO;
        if (other->supply[m] < 1)
            return H_ACTION_ERROR;
        receiver = actee;
    } else {
        if (um_acp_to_unload(actee->type, m) < 1
            || (other->act != nullptr && um_acp_to_load(other->type, m) < 1)
            || !can_have_enough_acp(unit, um_acp_to_unload(actee->type, m)))
            return H_CANNOT_DO;
        if (actee->supply[m] < 1)
            return H_ACTION_ERROR;
        receiver = other;
    }
    if (um_storage_x(receiver->type, m) <= 0)
        return H_ACTION_ERROR;
    return has_enough_acp(unit, 1) ? H_ACTION_OK : H_INSUFFICIENT_ACP;
}

int do_transfer_action(a_unit *unit, a_unit *actee, int m, int n, a_unit *other)
{
    a_unit *giver = n > 0 ? actee : other;
    a_unit *receiver = n > 0 ? other : actee;
    // The amount may be -2^31, whose size needs 64 bits.
    int64_t amount = n < 0 ? -static_cast<int64_t>(n) : n;
    int moved = transfer_supply(giver, receiver, m, amount);
    use_up_acp(unit, um_acp_to_unload(giver->type, m));
    return moved > 0 || n == 0 ? H_ACTION_DONE : H_ACTION_ERROR;
}

int transfer_supply(a_unit *from, a_unit *to, int m, int64_t amount)
{
    int had_from = from->supply[m], had_to = to->supply[m];
    int64_t n = std::max<int64_t>(0, std::min<int64_t>(amount, had_from));
    if (um_unload_max(from->type, m) >= 0)
        n = std::min<int64_t>(n, um_unload_max(from->type, m));
    if (um_load_max(to->type, m) >= 0)
        n = std::min<int64_t>(n, um_load_max(to->type, m));
    // No backward flow: a receiver at or above its capacity takes nothing.
    int room = std::max(0, um_storage_x(to->type, m) - had_to);
    if (n >= room)
        n = room;
    int moved = static_cast<int>(n);
    from->supply[m] = stock_value(had_from - moved);
    to->supply[m] = stock_value(had_to + moved);
    update_unit_display(from->side, from, 1);
    update_unit_display(to->side, to, 1);
    if (Debug && dfp != nullptr) {
        // unit_desig's buffers rotate, so both designations stay valid.
        const char *from_desig = unit_desig(from);
        const char *to_desig = unit_desig(to);
        debug_printf("%s (had %d) transfers %d %s to %s (had %d)\n", from_desig, had_from, moved,
                     m_type_name(m), to_desig, had_to);
    }
    return moved;
}
