// The change-side action and the three terrain actions.  The terrain
// actions trade materials with the performing unit: what they consume
// leaves its stock, what they yield is settled into it and any overflow is
// handed on as a surplus.  A coating's depth lives in a 6-bit layer, so no
// depth above COATING_DEPTH_LIMIT is ever stored.
#include "rules/terrain_actions.h"

#include <algorithm>

#include "core/frontend.h"
#include "core/tables.h"
#include "core/types.h"
#include "rules/actions.h"
#include "rules/material.h"
#include "rules/rules.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// The numbers are compared with what t_subtype returns, so they must stay in step with it; the
// border, connection and coating values match the SUBTYPE constants in rules/walk.h.
enum { CELL_SUBTYPE = 0, BORDER_SUBTYPE = 1, CONNECTION_SUBTYPE = 2, COATING_SUBTYPE = 3 };

// Tested ahead of t_subtype(t) in the check functions, so a type index out of range is refused
// before it is used to look anything up.
bool valid_ttype(int t) { return t >= 0 && t < numttypes; }

// Clamps before narrowing to 16 bits, so that a large result stops at the limit instead of
// wrapping: 40000 becomes 32767.
int16_t stock_value(int v)
{
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// Every side with an active display that sees everything or has seen the
// cell redraws it with its neighbours.
void redraw_worked_cell(int x, int y)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (active_display(side) && (side->see_all || side_knows_terrain(side, x, y)))
            update_cell_display(side, x, y, UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS);
}

// The edge bit d of a border or connection layer, false without a layer.
bool has_edge(int x, int y, int d, int t)
{
    // The layer test comes first, so the cell is not read when t has no layer. Edge 3, for
    // example, is bit value 8.
    return aux_terrain_defined(t) && (aux_terrain_at(x, y, t) & (1 << d)) != 0;
}

// Lays (on) or takes away the border or connection t along edge d of
// (x, y); true when the edge was otherwise before.
bool set_edge(int x, int y, int d, int t, bool on)
{
    // Compared before the write; afterwards the edge would already hold its new state and the
    // change could not be told.
    bool changed = has_edge(x, y, d, t) != on;
    // Anything that is not a border is treated as a connection, so callers must pass only these
    // two subtypes.
    if (t_subtype(t) == BORDER_SUBTYPE)
        set_border_at(x, y, d, t, on ? 1 : 0);
    else
        set_connection_at(x, y, d, t, on ? 1 : 0);
    return changed;
}

// The common tests of the add and remove checks, with the cost table and
// the table of materials needed on hand.
int check_aux_terrain(a_unit *unit, a_unit *actee, int x, int y, int d, int t,
                      int (*acp_table)(int, int), int (*needed)(int, int), bool consumes)
{
    // The order of the tests decides which code is returned: malformed requests first, then lack
    // of ability, distance, action points and materials. The action points are those of unit,
    // while the type tables, the position and the stock are those of actee.
    if (!in_play(unit) || !in_play(actee) || !inside_area(x, y))
        return H_ACTION_ERROR;
    // For a coating d is an amount of depth and not a direction, yet it passes the same bound, so
    // one action changes the depth by at most NUMDIRS - 1.
    if (d < 0 || d >= NUMDIRS || !valid_ttype(t) || t_subtype(t) == CELL_SUBTYPE)
        return H_ACTION_ERROR;
    int cost = acp_table(actee->type, t);
    if (cost < 1 || !can_have_enough_acp(unit, cost))
        return H_CANNOT_DO;
    if (distance(actee->x, actee->y, x, y) > ut_alter_range(actee->type, t))
        return H_TOO_FAR;
    if (!has_enough_acp(unit, cost))
        return H_INSUFFICIENT_ACP;
    // The needed amount is a threshold that must be on hand, not a price. With 5 needed and 3
    // consumed, a stock of 4 is refused, while a stock of 5 passes and the add action leaves 2.
    for (int m = 0; m < nummtypes; ++m)
        if (actee->supply[m] < needed(actee->type, m)
            || (consumes && actee->supply[m] < tm_consumption_per_add_terrain(t, m)))
            return H_INSUFFICIENT_MATERIAL;
    return H_ACTION_OK;
}

}  // namespace

// ---- Change side ----

int prep_change_side_action(a_unit *unit, a_unit *actee, a_side *side)
{
    // Caught here because side_number(side) is evaluated before prepare_action is entered.
    if (side == nullptr)
        return 0;
    return prepare_action(unit, actee, ACTION_CHANGE_SIDE, {side_number(side)});
}

int check_change_side_action(a_unit *unit, a_unit *actee, a_side *side)
{
    if (!in_play(unit) || !in_play(actee))
        return H_ACTION_ERROR;
    if (side == nullptr || !side->ingame || side == actee->side || !unit_allowed_on_side(actee, side))
        return H_ACTION_ERROR;
    int cost = u_acp_to_change_side(actee->type);
    if (cost <= 0 || !can_have_enough_acp(unit, cost))
        return H_CANNOT_DO;
    return has_enough_acp(unit, cost) ? H_ACTION_OK : H_INSUFFICIENT_ACP;
}

int do_change_side_action(a_unit *unit, a_unit *actee, a_side *side)
{
    int cost = u_acp_to_change_side(actee->type);
    int result = H_ACTION_ERROR;
    // Control is tested when the action is carried out, as the check does not cover it. Without
    // control the side stays as it was and the result is an error, but the points are still spent.
    if (side_controls_unit(unit->side, actee)) {
        change_unit_side(actee, side, H_UNIT_ACQUIRED, nullptr);
        result = H_ACTION_DONE;
    }
    use_up_acp(unit, cost);
    return result;
}

// ---- Alter terrain ----

int prep_alter_cell_action(a_unit *unit, a_unit *actee, int x, int y, int t)
{
    return prepare_action(unit, actee, ACTION_ALTER_TERRAIN, {x, y, t});
}

int check_alter_cell_action(a_unit *unit, a_unit *actee, int x, int y, int t)
{
    if (!in_play(unit) || !in_play(actee) || !in_area(x, y))
        return H_ACTION_ERROR;
    if (!valid_ttype(t) || t_subtype(t) != CELL_SUBTYPE)
        return H_ACTION_ERROR;
    int old = terrain_at(x, y);
    int r = ut_acp_to_remove_terrain(actee->type, old);
    int a = ut_acp_to_add_terrain(actee->type, t);
    // Replacing terrain is a removal and an addition in one action, so both costs must be positive
    // and are paid together: 2 to remove and 3 to add take 5 points.
    if (r <= 0 || a <= 0 || !can_have_enough_acp(unit, r + a))
        return H_CANNOT_DO;
    if (distance(actee->x, actee->y, x, y) > ut_alter_range(actee->type, t))
        return H_ACTION_ERROR;
    if (!has_enough_acp(unit, r + a))
        return H_INSUFFICIENT_ACP;
    // The two needed amounts are separate thresholds and are not added up. Consumption counts net
    // of what the old terrain gives back: consuming 8 with 5 returned requires a stock of 3.
    for (int m = 0; m < nummtypes; ++m) {
        int s = actee->supply[m];
        if (s < um_to_remove_terrain(actee->type, m) || s < um_to_add_terrain(actee->type, m)
            || s < tm_consumption_per_add_terrain(t, m) - tm_material_per_remove_terrain(old, m))
            return H_INSUFFICIENT_MATERIAL;
    }
    return H_ACTION_OK;
}

int do_alter_cell_action(a_unit *unit, a_unit *actee, int x, int y, int t)
{
    // Read before the change, since the yield and the removal cost below depend on the terrain
    // being replaced. Outside the area it falls back to type 0.
    int old = in_area(x, y) ? terrain_at(x, y) : 0;
    change_terrain_type(x, y, t);
    // Settles one net amount per material, matching the check: 5 returned and 8 consumed is passed
    // on as -3.
    for (int m = 0; m < nummtypes; ++m)
        settle_material_yield(actee, m,
                              tm_material_per_remove_terrain(old, m)
                                  - tm_consumption_per_add_terrain(t, m));
    use_up_acp(unit, ut_acp_to_remove_terrain(actee->type, old)
                         + ut_acp_to_add_terrain(actee->type, t));
    return H_ACTION_DONE;
}

// ---- Add and remove terrain ----

int prep_add_terrain_action(a_unit *unit, a_unit *actee, int x, int y, int dir, int t)
{
    return prepare_action(unit, actee, ACTION_ADD_TERRAIN, {x, y, dir, t});
}

int prep_remove_terrain_action(a_unit *unit, a_unit *actee, int x, int y, int dir, int t)
{
    return prepare_action(unit, actee, ACTION_REMOVE_TERRAIN, {x, y, dir, t});
}

int check_add_terrain_action(a_unit *unit, a_unit *actee, int x, int y, int dir, int t)
{
    return check_aux_terrain(unit, actee, x, y, dir, t, ut_acp_to_add_terrain, um_to_add_terrain,
                             true);
}

int check_remove_terrain_action(a_unit *unit, a_unit *actee, int x, int y, int dir, int t)
{
    return check_aux_terrain(unit, actee, x, y, dir, t, ut_acp_to_remove_terrain,
                             um_to_remove_terrain, false);
}

int do_add_terrain_action(a_unit *unit, a_unit *actee, int x, int y, int dir, int t)
{
    bool changed = false;
    switch (t_subtype(t)) {
    case BORDER_SUBTYPE:
    case CONNECTION_SUBTYPE:
        changed = set_edge(x, y, dir, t, true);
        break;
    case COATING_SUBTYPE: {
        // The layer must exist before the old depth is read and the new one stored.
        allocate_area_aux_terrain(t);
        int old = aux_terrain_at(x, y, t);
        // Here dir is the depth to add, and the smallest of the three bounds wins: 60 plus 5 with
        // a terrain maximum of 70 gives 63.
        int now = std::min({old + dir, tt_coat_max(terrain_at(x, y), t), COATING_DEPTH_LIMIT});
        set_aux_terrain_at(x, y, t, now);
        changed = now != old;
        break;
    }
    default:
        break;
    }
    for (int m = 0; m < nummtypes; ++m)
        actee->supply[m] = stock_value(actee->supply[m] - tm_consumption_per_add_terrain(t, m));
    redraw_worked_cell(x, y);
    // An action that left the terrain as it was costs 1 point in place of the full cost.
    use_up_acp(unit, changed ? ut_acp_to_add_terrain(actee->type, t) : 1);
    return H_ACTION_DONE;
}

int do_remove_terrain_action(a_unit *unit, a_unit *actee, int x, int y, int dir, int t)
{
    bool changed = false;
    switch (t_subtype(t)) {
    case BORDER_SUBTYPE:
    case CONNECTION_SUBTYPE:
        changed = set_edge(x, y, dir, t, false);
        break;
    case COATING_SUBTYPE: {
        // Without a layer there is no coating to take off, so changed stays false and the reduced
        // cost applies below.
        if (!aux_terrain_defined(t))
            break;
        int old = aux_terrain_at(x, y, t);
        int now = old - dir;
        // A coating thinner than the terrain's minimum disappears altogether: depth 5 less 2 is 3,
        // which with a minimum of 4 becomes 0. The test against 1 also catches negative results,
        // such as 1 less 3.
        if (now < 1 || now < tt_coat_min(terrain_at(x, y), t))
            now = 0;
        set_aux_terrain_at(x, y, t, now);
        changed = now != old;
        break;
    }
    default:
        break;
    }
    for (int m = 0; m < nummtypes; ++m)
        settle_material_yield(actee, m, tm_material_per_remove_terrain(t, m));
    redraw_worked_cell(x, y);
    // The table cost is charged only when an edge or depth really changed, otherwise 1 point, as
    // when adding.
    use_up_acp(unit, changed ? ut_acp_to_remove_terrain(actee->type, t) : 1);
    return H_ACTION_DONE;
}
