// How the machine players answer a unit whose move-to or resupply task
// keeps failing: a carrier may ferry it, an explorer may look elsewhere, a
// loaded transport sits still for a while, a unit facing closed terrain
// steps aside, one facing enemies attacks them, and one that cannot get
// supplies builds itself a depot.  The general player and the independents'
// player share it; the independents' one has no theaters to change and no
// carriers to wait for.
#include <climits>
#include <cstdint>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Retries a failing task may have (as recorded before its latest failure)
// before its unit's player steps in.
constexpr int patient_retries = 2;

bool coin_flip() { return (xrandom(257) & 1) != 0; }

bool exploring(const a_unit *unit) { return unit->plan->type == PLAN_EXPLORATORY; }

// A debug line, or the start or end of one, naming the unit.
void debug_unit(const char *format, const a_unit *unit)
{
    if (debugm_on())
        debugm_printf(format, unit_desig(unit));
}

void debug_text(const char *text)
{
    if (debugm_on())
        debugm_printf("%s", text);
}

// The unit keeps still in reserve and lets its occupants act.
void sit_briefly(a_side *side, a_unit *unit)
{
    debug_unit("%s blocked while transporting, will sit briefly\n", unit);
    net_set_unit_reserve(side, unit, 1, 0);
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        net_wake_unit(side, occ, 0);
}

// The unit stays in reserve until a carrier comes for it; the theater it
// stands in counts it among those waiting.
void wait_for_transport(a_side *side, a_unit *unit)
{
    debug_unit("%s blocked, will wait for transport\n", unit);
    if (a_theater *theater = theater_at(side, unit->x, unit->y); theater != nullptr)
        theater->units_waiting[unit->type] =
            saturated<int16_t>(int64_t{theater->units_waiting[unit->type]} + 1);
    net_set_unit_reserve(side, unit, 1, 0);
    net_set_unit_waiting_for_transport(side, unit, 1);
}

// Most of the time the unit heads for the cell half its way to one side of
// the line toward (x, y), when that cell is in the interior.
void sidestep(a_unit *unit, int x, int y, bool general)
{
    if (!probability(80))
        return;
    const int k = coin_flip() ? 50 : -50;
    const int64_t dx = int64_t{x} - unit->x, dy = int64_t{y} - unit->y;
    // Plain integer division: a negative share is cut toward zero.
    const int64_t sx = unit->x - k * dy / 100, sy = unit->y + k * dx / 100;
    if (sx < INT_MIN || sx > INT_MAX || sy < INT_MIN || sy > INT_MAX)
        return;
    const int nx = static_cast<int>(sx), ny = static_cast<int>(sy);
    if (!inside_area(nx, ny))
        return;
    const int px = wrapx(nx);
    if (general && debugm_on())
        debugm_printf("%s blocked, moving sideways to (%d, %d).", unit_desig(unit), px, ny);
    net_push_move_to_task(unit, px, ny, 1);
}

// Every direction toward (x, y) is closed terrain for the unit.
void react_to_closed_terrain(a_side *side, a_unit *unit, int x, int y, bool general)
{
    if (general && could_be_ferried(unit, x, y)) {
        if (exploring(unit) && coin_flip()) {
            debug_unit("%s blocked while exploring, ", unit);
            if (!coin_flip()) {
                debug_text("changing goal within theater\n");
                assign_explorer_to_theater(side, unit, unit->theater);
            } else {
                debug_text("changing theaters\n");
                change_theater(side, unit);
            }
            return;
        }
        if (coin_flip()) {
            wait_for_transport(side, unit);
            return;
        }
    } else {
        if (unit->occupant != nullptr) {
            sit_briefly(side, unit);
            return;
        }
        if (general && exploring(unit) && coin_flip()) {
            debug_unit("%s blocked while exploring, changing theaters\n", unit);
            change_theater(side, unit);
            return;
        }
    }
    sidestep(unit, x, y, general);
}

// Enemies stand in every direction toward (x, y): the unit hits one in the
// way, or failing that one beside the way when enemies hold that too.
void react_to_enemies(a_side *side, a_unit *unit, int x, int y, bool general)
{
    if (debugm_on()) {
        if (general)
            debugm_printf("%s blocked by enemy, unable to move to (%d, %d).", unit_desig(unit), x, y);
        else
            debugm_printf("%s blocked by enemy\n", unit_desig(unit));
    }
    if (!attack_blockage(side, unit, x, y, 1) && blocked_by_enemy(unit, x, y, 0))
        attack_blockage(side, unit, x, y, 0);
}

}  // namespace

void react_to_failed_task(a_side *side, a_unit *unit, a_task *task, int outcome, bool general)
{
    if (unit == nullptr || unit->plan == nullptr || task == nullptr || outcome != TASK_FAILED
        || task->retrynum <= patient_retries)
        return;
    if (task->type == TASK_MOVE_TO) {
        const int x = task->args[0], y = task->args[1];
        if (desired_direction_impassable(unit, x, y))
            react_to_closed_terrain(side, unit, x, y, general);
        else if (blocked_by_enemy(unit, x, y, 1))
            react_to_enemies(side, unit, x, y, general);
    } else if (task->type == TASK_RESUPPLY) {
        net_set_unit_reserve(side, unit, 0, 0);
        build_depot_for_self(side, unit);
    }
}

void mplayer_react_to_task_result(a_side *side, a_unit *unit, a_task *task, int outcome)
{
    react_to_failed_task(side, unit, task, outcome, true);
}
