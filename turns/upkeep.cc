// Unit upkeep: appearances and disappearances on their turns, recovery of
// hit points and morale, automatic repair and automatic upgrades.  Units
// are visited in unit-list order and every chance is drawn in that order.
#include "turns/upkeep.h"

#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/hazards.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// Runs the once-a-turn changes that units undergo without orders. Each run_ driver first checks a
// flag for whether the game uses its process at all, then walks unitlist and passes over units
// that are not due or not fit. Four of those flags start at -1 and are settled on the first run;
// automatic repair and type changes instead rely on flags and tables that must be set up
// beforehand. An appearing unit is tried again within the turn while places are refused, and a
// repair ends in auto_repair_by, whichever way the repairer was found.
short any_appearances = -1;
short any_disappearances = -1;
short any_hp_recovery = -1;
short any_morale_recovery = -1;

namespace {

// Tries of a random appearance cell, and passes over the unit list.
constexpr int appearance_tries = 100;
constexpr int appearance_passes = 5;

// A negative cp marks a unit still outside the world, so both the sign and an appearance turn are
// needed. Turn 0 is a valid turn; a negative one means none is set.
bool waiting_to_appear(const a_unit *unit)
{
    return unit->cp < 0 && unit->extras != nullptr && unit->extras->appear >= 0;
}

bool leaving_some_turn(const a_unit *unit)
{
    return unit->extras != nullptr && unit->extras->disappear >= 0;
}

bool in_play_and_complete(const a_unit *unit)
{
    return in_play(unit) && completed(unit);
}

// Whether some unit of the list passes the test.
template <typename Test> bool some_unit(Test test)
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (test(unit))
            return true;
    return false;
}

// The description of the unit's cell for a notice.
std::string place_of(a_unit *unit)
{
    char where[BUFSIZE + 1];
    destination_desc(where, sizeof where, unit->side, unit, unit->x, unit->y, 0);
    return where;
}

// Puts the waiting unit into the world at (bx, by) or a random cell within
// its offsets: into the cell when there is room and it survives there,
// else into the first unit of its side there that can take it.
void place_appearing_unit(a_unit *unit, int bx, int by)
{
    const a_unit_extras *extras = unit->extras;
    bool offsets = extras->appear_dx >= 0 && extras->appear_dy >= 0;
    int x = bx, y = by;
    // Without both offsets there is one try, at the base cell itself. With them, a failed draw
    // leaves x and y as they were, so that try repeats the previous cell, or the base cell at the
    // start.
    for (int tries = offsets ? appearance_tries : 1; tries > 0; --tries) {
        int rx, ry;
        if (offsets
            && random_point_in_area(bx, by, extras->appear_dx, extras->appear_dy, &rx, &ry)) {
            x = rx;
            y = ry;
        }
        if (!inside_area(x, y) || unit->transport != nullptr)
            continue;
        if (type_can_occupy_cell(unit->type, x, y) && type_survives_in_cell(unit->type, x, y)) {
            enter_cell(unit, x, y);
            return;
        }
        // Reached when the cell itself is refused, so a unit that could not survive on the terrain
        // can still arrive aboard a transport there.
        for (a_unit *transport = unit_at(x, y); transport != nullptr;
             transport = transport->nexthere) {
            if (transport->side == unit->side && can_occupy(unit, transport)) {
                enter_transport(unit, transport);
                return;
            }
        }
    }
}

// Whether the unit, waiting and due, came into the world.
bool try_appearance(a_unit *unit)
{
    // A waiting unit keeps its cp and its base cell negated. With cp -5, prevx -12 and prevy -7 it
    // is placed with cp 5 around (12, 7).
    unit->cp = static_cast<int16_t>(-unit->cp);
    place_appearing_unit(unit, -unit->prevx, -unit->prevy);
    if (!inside_area(unit->x, unit->y)) {
        // Restoring the sign, 5 back to -5, makes waiting_to_appear hold again, so that a later
        // pass or turn retries the unit.
        unit->cp = static_cast<int16_t>(-unit->cp);
        return false;
    }
    init_unit_actorstate(unit, 0);
    init_unit_plan(unit);
    std::string where = place_of(unit);
    notify(unit->side, "%s has appeared at %s.", unit_handle(unit->side, unit), where.c_str());
    return true;
}

// ---- Automatic repair ----

bool repairs_automatically(const a_unit *repairer, const a_unit *unit)
{
    return uu_auto_repair(repairer->type, unit->type) > 0;
}

// Callback of apply_to_area, which hands over only a cell; the unit under repair therefore comes
// through tmpunit. Once its hit points are full, stop_apply ends the walk over the remaining
// cells.
void auto_repair_from_cell(int x, int y)
{
    a_unit *unit = tmpunit;
    if (unit->hp >= u_hp_max(unit->type)) {
        stop_apply = 1;
        return;
    }
    for (a_unit *top = unit_at(x, y); top != nullptr; top = top->nexthere) {
        walk_unit_and_occupants(top, [unit](a_unit *repairer) {
            // The area walked uses the widest range for the unit's type, so each pair's own range
            // is tested again: with a widest range of 2, a repairer two cells off whose range is 1
            // is passed over.
            if (repairer != unit && trusted_side(repairer->side, unit->side)
                && repairs_automatically(repairer, unit)
                && uu_auto_repair_range(repairer->type, unit->type)
                       >= distance(repairer->x, repairer->y, unit->x, unit->y))
                auto_repair_by(repairer, unit);
        });
    }
}

// Repair between a unit and the units carrying it or carried by it.
void auto_repair_by_carriers(a_unit *unit)
{
    // The first carrier whose type repairs this one is the only one asked. If auto_repair_by then
    // turns it down for low hit points or supply, neither the outer carrier nor the occupants are
    // tried.
    a_unit *transport = unit->transport;
    if (transport != nullptr && repairs_automatically(transport, unit)) {
        auto_repair_by(transport, unit);
    } else if (transport != nullptr && transport->transport != nullptr
               && repairs_automatically(transport->transport, unit)) {
        auto_repair_by(transport->transport, unit);
    } else {
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere) {
            walk_unit_and_occupants(occ, [unit](a_unit *repairer) {
                if (in_play_and_complete(repairer) && repairs_automatically(repairer, unit))
                    auto_repair_by(repairer, unit);
            });
        }
    }
}

}  // namespace

void run_appearances()
{
    compute_lazy_flag(any_appearances, "appearances",
                      [] { return some_unit(waiting_to_appear); });
    if (!any_appearances)
        return;
    if (Debug)
        debug_printf("Running appearances\n");
    // A unit refused in one pass may fit in the next, for instance aboard a transport that came
    // later in the list. Units still refused after the last pass stay due, since the test is for a
    // turn reached or passed.
    bool again = true;
    for (int pass = 0; pass < appearance_passes && again; ++pass) {
        again = false;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
            if (alive(unit) && waiting_to_appear(unit) && unit->extras->appear <= g_turn()
                && !try_appearance(unit))
                again = true;
        }
    }
}

void run_disappearances()
{
    compute_lazy_flag(any_disappearances, "disappearances",
                      [] { return some_unit(leaving_some_turn); });
    if (!any_disappearances)
        return;
    if (Debug)
        debug_printf("Running disappearances\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || !leaving_some_turn(unit) || unit->extras->disappear > g_turn())
            continue;
        // The side, name and place are taken before kill_unit, because the notice must describe
        // the unit as it was in the world.
        a_side *side = unit->side;
        std::string handle = unit_handle(side, unit);
        std::string where = place_of(unit);
        kill_unit(unit, H_UNIT_LEFT_WORLD);
        notify(side, "%s has disappeared from %s.", handle.c_str(), where.c_str());
    }
}

void run_hp_recovery()
{
    compute_lazy_flag(any_hp_recovery, "hp recovery", [] {
        return some_index(numutypes, [](int u) { return u_hp_recovery(u) > 0; });
    });
    if (!any_hp_recovery)
        return;
    if (Debug)
        debug_printf("Running hp recovery\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play_and_complete(unit))
            continue;
        int u = unit->type, recovery = u_hp_recovery(u);
        // The lower limit is exclusive: with u_hp_to_recover at 5, a unit at 5 gains nothing while
        // one at 6 can recover.
        if (recovery <= 0 || unit->hp >= u_hp_max(u) || unit->hp <= u_hp_to_recover(u))
            continue;
        int old = unit->hp;
        add_to_unit_hp(unit, prob_fraction(recovery));
        if (unit->hp != old)
            update_unit_display(unit->side, unit, 1);
    }
}

void run_auto_repair()
{
    // The flag is not worked out here; anything but 1, including an undecided value, skips the
    // process, as does a missing table.
    if (any_auto_repair != 1 || will_be_auto_repaired == nullptr
        || auto_repair_range_max == nullptr)
        return;
    if (Debug)
        debug_printf("Running auto repair\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play_and_complete(unit))
            continue;
        int u = unit->type;
        if (unit->hp >= u_hp_max(u) || !will_be_auto_repaired[u])
            continue;
        int old = unit->hp;
        // A negative widest range means that repair works only between carrier and carried, so no
        // area is searched.
        if (auto_repair_range_max[u] < 0) {
            auto_repair_by_carriers(unit);
        } else {
            // Must be set before the walk, since auto_repair_from_cell reads it.
            tmpunit = unit;
            apply_to_area(unit->x, unit->y, auto_repair_range_max[u], auto_repair_from_cell);
        }
        if (unit->hp != old)
            update_unit_display(unit->side, unit, 1);
    }
}

void auto_repair_by(a_unit *repairer, a_unit *unit)
{
    int rt = repairer->type, u = unit->type;
    if (repairer->hp < uu_hp_to_repair(rt, u))
        return;
    // The amounts are thresholds, and nothing is deducted here. One material short, 3 held where 4
    // are needed, prevents the whole repair.
    for (int m = 0; m < nummtypes; ++m)
        if (repairer->supply[m] < um_to_repair(rt, m))
            return;
    add_to_unit_hp(unit, prob_fraction(uu_auto_repair(rt, u)));
}

void run_morale_recovery()
{
    compute_lazy_flag(any_morale_recovery, "morale recovery", [] {
        return some_index(numutypes, [](int u) { return u_morale_recovery(u) > 0; });
    });
    if (!any_morale_recovery)
        return;
    if (Debug)
        debug_printf("Running morale recovery\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play_and_complete(unit))
            continue;
        int u = unit->type;
        if (u_morale_recovery(u) > 0 && unit->morale < u_morale_max(u))
            change_morale(unit, 1, u_morale_recovery(u));
    }
}

void run_auto_change_types()
{
    if (any_auto_change_types != 1)
        return;
    if (Debug)
        debug_printf("Running auto unit type changes.\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play_and_complete(unit))
            continue;
        int u = unit->type;
        int newtype =
            type_valued(UNIT_KIND, u_auto_upgrade_to(u), "auto-upgrade-to", u_type_name(u));
        // The unit is passed as both actor and subject, since it changes itself. A negative
        // newtype means there is no type to change to.
        if (newtype < 0 || check_change_type_action(unit, unit, newtype) != H_ACTION_OK)
            continue;
        a_side *side = unit->side;
        // The room is judged as if the unit had already left, so its present size does not count
        // against its new type. When there is no room the unit stays unchanged, and is considered
        // again, with another notice, on the next run.
        if (type_can_occupy_cell_without(newtype, unit->x, unit->y, unit)) {
            // Sent before the change, while the handle still describes the old type.
            notify(side, "%s changes into a %s.", unit_handle(side, unit), u_type_name(newtype));
            change_unit_type(unit, newtype, H_UNIT_TYPE_CHANGED, nullptr);
        } else {
            notify(side, "%s could have changed into a %s, but there was no room.",
                   unit_handle(side, unit), u_type_name(newtype));
        }
    }
}

// Makes the next run of each process decide its flag afresh; without this, a 0 settled for one set
// of units and types would keep the process off for the next. The flags for automatic repair and
// type changes are not touched.
void reset_upkeep()
{
    any_appearances = -1;
    any_disappearances = -1;
    any_hp_recovery = -1;
    any_morale_recovery = -1;
}
