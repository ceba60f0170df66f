// The fire actions: a shot at one unit (fire-at) and shots into a cell at
// every unit there (fire-into), the ammunition a shot uses, the accessors
// of the fire tables that fall back on the close-combat ones, and the line
// of fire, a ballistic arc tested against the ground between the two ends.
//
// The arc is worked out in integers wider than the 64-bit inputs need, so
// that a large cell width cannot wrap the products; each division
// truncates, left to right, as with narrower integers.
#include "rules/combat.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/actions.h"
#include "rules/rules.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Carries out shots at a single unit and into a cell. The checks return the first reason against
// the shot; the do steps show it, fire through fire_on_unit, settle the damage and redraw what
// changed. The line of fire works through one file-wide record: fire_line_blocked fills it and
// arc_below_ground reads it for each cell the search hands over, so two tests must not overlap.
// The assertion ties the result codes to fixed numbers, and renumbering one of them stops the
// build.
static_assert(H_ACTION_OK == 36 && H_ACTION_ERROR == 37 && H_CANNOT_DO == 38
                  && H_OCC_CANNOT_DO == 39 && H_INSUFFICIENT_ACP == 40
                  && H_INSUFFICIENT_MATERIAL == 41 && H_INSUFFICIENT_AMMO == 42
                  && H_TOO_FAR == 43 && H_TOO_NEAR == 44 && H_ACTION_DONE == 45
                  && H_FIRE_BLOCKED == 56 && H_FIRE_CANNOT_HIT == 57
                  && H_FIRE_INTO_OUTSIDE_WORLD == 58,
              "fire results are the history event types of the same names");

namespace {

using wide = __int128;

// A unit without a supply array counts as holding nothing, which lets the ammunition tests run
// without a null test of their own.
int stock(const a_unit *unit, int m)
{
    return unit->supply != nullptr ? unit->supply[m] : 0;
}

// The subtraction is done in 64 bits and clamped, so a very large use cannot wrap round into a
// large stock.
int16_t lowered_stock(int have, int64_t use)
{
    return static_cast<int16_t>(std::clamp<int64_t>(int64_t{have} - use, INT16_MIN, INT16_MAX));
}

// The amount of material m one shot of a unit of type a uses against a
// target of type t.
int64_t shot_use(int a, int t, int m)
{
    int h = um_hit_by(t, m);
    if (h <= 0)
        return 0;
    int64_t use = int64_t{h} * um_consumption_per_fire(a, m);
    // As h is positive here, the product is negative only when the fire table holds a negative
    // entry, which hands over to the close-combat table. With h at 2, an entry of -1 and 3 per
    // attack, the shot uses 6.
    if (use < 0)
        use = int64_t{um_consumption_per_attack(a, m)} * h;
    return use;
}

// A world without elevations is treated as flat, at height 0.
int elevation_of(int x, int y)
{
    return area.elevations != nullptr && in_area(x, y) ? elev_at(x, y) : 0;
}

int terrain_of(int x, int y)
{
    return in_area(x, y) ? terrain_at(x, y) : 0;
}

bool general_debugging()
{
    return Debug && dfp != nullptr;
}

// Serves the debug output only; the comparison itself keeps the full width.
int clamp_int(wide v)
{
    return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

// The line of fire being tested: the search hands the test only a cell.
struct line_of_fire {
    int x0, y0;
    // The heights of the two ends, the length of the line, the cell width and the firing angle as
    // a percent slope. Lengths and heights are in the same unit.
    wide h0, h1, d, w, a;
};
line_of_fire line;

int arc_below_ground(int x, int y)
{
    const int dist = distance(line.x0, line.y0, x, y);
    const wide s = wide{dist} * line.w;
    // The arc is a parabola that leaves h0 with slope a and meets h1 at length d. Take both
    // heights as 10, a as 50, d as 400 and w as 100: two cells out, -200 is halved twice to -50,
    // and 100 and 10 are added, giving 60.
    wide arc = line.h1 - line.h0 - line.a * line.d / 100;
    // Scaling by s / d in two steps gives the square. The length d cannot be 0, since
    // fire_line_blocked sets it only for ends more than one cell apart.
    arc = arc * s / line.d;
    arc = arc * s / line.d;
    arc = arc + line.a * s / 100 + line.h0;
    const wide ground = wide{elevation_of(x, y)} + t_thickness(terrain_of(x, y));
    if (general_debugging())
        debug_printf("Arc at %d: %d, elev %d\n", dist, clamp_int(arc), clamp_int(ground));
    // Ground exactly as high as the arc does not block: at an arc of 60, ground of 61 does.
    return arc < ground;
}

// Seeing either end of the shot is enough.
bool sees_shot(a_side *side, int x1, int y1, int x2, int y2)
{
    return side->see_all || side_coverage_at(side, x1, y1) > 0 || side_coverage_at(side, x2, y2) > 0;
}

bool valid_material(int m)
{
    return m >= 0 && m < nummtypes;
}

}  // namespace

void reset_fire()
{
    line = line_of_fire{};
}

// Only -1 means that the fire table has no entry. A 0 is a real value and keeps a type from
// hitting at all, even if it could in close combat.
int fire_hit_chance(int a, int d)
{
    int v = uu_fire_hit(a, d);
    return v != -1 ? v : uu_hit(a, d);
}

int fire_damage(int a, int d)
{
    int v = uu_fire_damage(a, d);
    return v != -1 ? v : uu_damage(a, d);
}

// The same fallback on -1, here from the chance against independent units to the general capture
// chance.
int indep_capture_chance(int u, int u2)
{
    int v = uu_indep_capture(u, u2);
    return v != -1 ? v : uu_capture(u, u2);
}

// Looks only at materials that can hit the target's type, so a target that no material hits passes
// with an empty stock.
bool has_fire_ammo_against(a_unit *attacker, a_unit *target)
{
    for (int m = 0; m < nummtypes; ++m) {
        if (um_hit_by(target->type, m) <= 0)
            continue;
        if (stock(attacker, m) < shot_use(attacker->type, target->type, m))
            return false;
    }
    return true;
}

// Serves shots into a cell, where no target type is known: the stock must cover one shot's use of
// every material.
bool has_fire_ammo(a_unit *unit)
{
    for (int m = 0; m < nummtypes; ++m)
        if (stock(unit, m) < um_consumption_per_fire(unit->type, m))
            return false;
    return true;
}

void fire_on_unit(a_unit *attacker, a_unit *target)
{
    // Ammunition is tested again here because a shot into a cell calls this once per unit. When
    // the stock runs out part of the way through, the remaining units are passed over without an
    // error.
    if (attacker->hp <= 0 || target->hp <= 0 || !has_fire_ammo_against(attacker, target))
        return;
    // The types are kept from before the hit, so that ammunition and points are reckoned for the
    // units as they were when the shot was fired.
    const int a = attacker->type, t = target->type;
    const int falloff =
        u_hit_falloff_range(a) < distance(attacker->x, attacker->y, target->x, target->y);
    maybe_hit_unit(attacker, target, 1, falloff);
    // Ammunition is spent whether or not the shot hit.
    if (attacker->supply != nullptr) {
        for (int m = 0; m < nummtypes; ++m)
            if (um_hit_by(t, m) > 0)
                attacker->supply[m] = lowered_stock(attacker->supply[m], shot_use(a, t, m));
    }
    // Being shot at costs the target action points as well.
    use_up_acp(target, uu_acp_to_be_fired_on(t, a));
}

bool fire_line_blocked(int u, int x0, int y0, int, int tu, int x1, int y1, int)
{
    // Neighbouring cells have no ground between them to block the shot. Returning here also keeps
    // the length used as a divisor above 0.
    if (distance(x0, y0, x1, y1) <= 1)
        return false;
    line.x0 = x0;
    line.y0 = y0;
    line.h0 = wide{elevation_of(x0, y0)} + ut_weapon_height(u, terrain_of(x0, y0));
    // Without a target type, as in a shot into a cell, the aim is at the ground itself.
    int body = tu >= 0 && tu < numutypes ? ut_body_height(tu, terrain_of(x1, y1)) : 0;
    line.h1 = wide{elevation_of(x1, y1)} + body;
    // A width of at least 1 keeps the length positive; three cells of width 100 make a line of
    // 300.
    line.w = std::max<int32_t>(area.cell_width, 1);
    line.a = u_fire_angle_max(u);
    line.d = wide{distance(x0, y0, x1, y1)} * line.w;
    if (general_debugging())
        debug_printf("Checking arc: %d,%d el %d -> %d,%d el %d\n", x0, y0, clamp_int(line.h0), x1,
                     y1, clamp_int(line.h1));
    int bx = 0, by = 0;
    if (search_straight_line(x0, y0, x1, y1, arc_below_ground, &bx, &by)) {
        if (general_debugging())
            debug_printf("blocked at %d,%d\n", bx, by);
        return true;
    }
    return false;
}

// ---- fire-at ----

int prep_fire_at_action(a_unit *unit, a_unit *unit2, a_unit *target, int m)
{
    // A missing target prepares nothing and returns 0.
    if (target == nullptr)
        return 0;
    return prepare_action(unit, unit2, ACTION_FIRE_AT, {target, m});
}

// Gives the first reason that applies. The walk along the line of fire comes after the plain table
// and range tests, so most refusals do not need it.
int check_fire_at_action(a_unit *unit, a_unit *actee, a_unit *target, int m)
{
    if (g_combat_model() == 1)
        return H_ACTION_ERROR;
    if (unit == nullptr || actee == nullptr || target == nullptr || !in_play(unit)
        || !in_play(actee) || !in_play(target) || actee == target)
        return H_ACTION_ERROR;
    const int f = actee->type, t = target->type;
    const int acp = u_acp_to_fire(f);
    if (acp < 1)
        return H_CANNOT_DO;
    if (!has_enough_acp(unit, acp))
        return H_INSUFFICIENT_ACP;
    if (actee->transport != nullptr && uu_occ_combat(f, actee->transport->type) == 0)
        return H_OCC_CANNOT_DO;
    const int d = distance(actee->x, actee->y, target->x, target->y);
    if (d > u_range(f))
        return H_TOO_FAR;
    if (d < u_range_min(f))
        return H_TOO_NEAR;
    // Units of one side may not shoot at each other, but independent ones may.
    if (actee->side != indepside && actee->side == target->side)
        return H_ACTION_ERROR;
    if (fire_hit_chance(f, t) == 0)
        return H_FIRE_CANNOT_HIT;
    if (fire_line_blocked(f, actee->x, actee->y, actee->z, t, target->x, target->y, target->z))
        return H_FIRE_BLOCKED;
    // This is a stock the unit must hold in order to fire, separate from the ammunition the shot
    // uses up.
    for (int mm = 0; mm < nummtypes; ++mm)
        if (stock(actee, mm) < um_to_fire(f, mm))
            return H_INSUFFICIENT_MATERIAL;
    // With a material named, any stock of it will do; with an index out of range, the stock must
    // cover everything a shot at this target uses.
    if (valid_material(m) ? stock(actee, m) == 0 : !has_fire_ammo_against(actee, target))
        return H_INSUFFICIENT_AMMO;
    return H_ACTION_OK;
}

int do_fire_at_action(a_unit *unit, a_unit *actee, a_unit *target, int m)
{
    // Both cells are noted before the shot, since either unit may be moved or killed by it and the
    // old places still need redrawing.
    const int fx = actee->x, fy = actee->y;
    action_point(actee->side, target->x, target->y);
    action_point(target->side, target->x, target->y);
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (sees_shot(side, fx, fy, target->x, target->y))
            update_fire_at_display(side, actee, target, m, 1);
    const int tx = target->x, ty = target->y;
    combat_attacker = actee;
    combat_defender = target;
    fire_on_unit(actee, target);
    // Settles the damage, so the tests for life below must come after it.
    reckon_combat_damage(1);
    if (alive(unit))
        use_up_acp(unit, u_acp_to_fire(actee->type));
    update_unit_display(actee->side, actee, 1);
    if (unit != actee)
        update_unit_display(unit->side, unit, 1);
    update_unit_display(target->side, target, 1);
    update_cell_display(actee->side, tx, ty, UPDATE_CELL_CONTENTS);
    update_cell_display(target->side, tx, ty, UPDATE_CELL_CONTENTS);
    update_cell_display(target->side, fx, fy, UPDATE_CELL_CONTENTS);
    all_see_cell(fx, fy);
    all_see_cell(tx, ty);
    if (alive(actee) && alive(target)
        && distance(actee->x, actee->y, target->x, target->y) < 2) {
        // The target strikes back only if the attempt left it on its old side; a captured unit
        // does not try to capture its captor.
        a_side *held_by = target->side;
        attempt_capture(actee, target);
        if (alive(actee) && alive(target) && target->side == held_by
            && uu_countercapture(actee->type, target->type) > 0)
            attempt_capture(target, actee);
    }
    return H_ACTION_DONE;
}

// ---- fire-into ----

int prep_fire_into_action(a_unit *unit, a_unit *unit2, int x, int y, int z, int m)
{
    return prepare_action(unit, unit2, ACTION_FIRE_INTO, {x, y, z, m});
}

int check_fire_into_action(a_unit *unit, a_unit *actee, int x, int y, int z, int m)
{
    if (g_combat_model() == 1)
        return H_ACTION_ERROR;
    if (unit == nullptr || actee == nullptr || !in_play(unit) || !in_play(actee))
        return H_ACTION_ERROR;
    // Tested on the raw coordinates, before x is wrapped for the distance and line tests.
    if (!inside_area(x, y))
        return H_FIRE_INTO_OUTSIDE_WORLD;
    x = wrapx(x);
    const int f = actee->type;
    const int acp = u_acp_to_fire(f);
    if (acp < 1)
        return H_CANNOT_DO;
    if (!has_enough_acp(unit, acp))
        return H_INSUFFICIENT_ACP;
    if (actee->transport != nullptr && uu_occ_combat(f, actee->transport->type) == 0)
        return H_OCC_CANNOT_DO;
    const int d = distance(actee->x, actee->y, x, y);
    if (d > u_range(f))
        return H_TOO_FAR;
    if (d < u_range_min(f))
        return H_TOO_NEAR;
    // Passes -1 for the target type, so the arc ends at ground height.
    if (fire_line_blocked(f, actee->x, actee->y, actee->z, -1, x, y, z))
        return H_FIRE_BLOCKED;
    for (int mm = 0; mm < nummtypes; ++mm)
        if (stock(actee, mm) < um_to_fire(f, mm))
            return H_INSUFFICIENT_MATERIAL;
    if (valid_material(m) ? stock(actee, m) == 0 : !has_fire_ammo(actee))
        return H_INSUFFICIENT_AMMO;
    return H_ACTION_OK;
}

int do_fire_into_action(a_unit *unit, a_unit *actee, int x, int y, int z, int m)
{
    // Wrapped again because the check changed only its own copy of x.
    x = wrapx(x);
    const int fx = actee->x, fy = actee->y;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (sees_shot(side, fx, fy, x, y))
            update_fire_into_display(side, actee, x, y, z, m, 1);
    // The units are listed before the first shot, as a hit may take one out of the cell and break
    // the chain.
    std::vector<a_unit *> targets;
    if (area.units != nullptr && in_area(x, y))
        for (a_unit *it = unit_at(x, y); it != nullptr; it = it->nexthere)
            targets.push_back(it);
    for (a_unit *it : targets) {
        // A unit listed earlier may have died from a shot at another one.
        if (!alive(it))
            continue;
        combat_attacker = actee;
        combat_defender = it;
        fire_on_unit(actee, it);
        // Settled after each shot, so the next round sees who is still alive.
        reckon_combat_damage(1);
        update_unit_display(it->side, it, 1);
        // The shot unit may have retreated or died: what is redrawn and looked
        // at is where it is now, and a dead unit is in no cell any more.
        const bool stands = alive(it);
        if (stands) {
            update_cell_display(actee->side, it->x, it->y, UPDATE_CELL_CONTENTS);
            update_cell_display(it->side, it->x, it->y, UPDATE_CELL_CONTENTS);
        }
        update_cell_display(it->side, fx, fy, UPDATE_CELL_CONTENTS);
        all_see_cell(fx, fy);
        if (stands)
            all_see_cell(it->x, it->y);
    }
    update_unit_display(actee->side, actee, 1);
    if (unit != actee)
        update_unit_display(unit->side, unit, 1);
    // The acting unit pays once for the whole action, however many units were shot at.
    if (alive(unit))
        use_up_acp(unit, u_acp_to_fire(actee->type));
    return H_ACTION_DONE;
}
