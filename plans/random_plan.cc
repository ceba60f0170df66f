// The Random plan: at each step a unit works on a randomly chosen task or
// prepares a randomly chosen action whose arguments are plausible but
// often wrong.  It puts the task executors and the action checks through
// odd inputs; the checks refuse what cannot be done.
#include <cstring>

#include "ai/ai.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// At most this many argument letters are read.
constexpr int max_random_args = 10;

bool coin_flip() { return (xrandom(257) & 1) != 0; }

// A unit id, redrawn while it names no living unit and a 98 percent chance
// says to go on; the last one drawn may name nobody.
int32_t random_unit_id()
{
    for (;;) {
        const int32_t id = xrandom(numunits) + 1;
        if (find_unit(id) != nullptr || !probability(98))
            return id;
    }
}

// A cell within 4 of the unit, from the last try when none was found.
void random_cell_near(const a_unit *unit, int *x, int *y)
{
    *x = unit->x;
    *y = unit->y;
    random_point_near(unit->x, unit->y, 4, x, y);
}

// On a coin flip a cell near the unit, else one anywhere.
void random_cell(const a_unit *unit, int *x, int *y)
{
    if (coin_flip()) {
        random_cell_near(unit, x, y);
        return;
    }
    *x = unit->x;
    *y = unit->y;
    random_point(x, y);
}

// A fresh task of the type with all arguments 0 replaces the agenda.
void replace_agenda(a_unit *unit, a_task *task) { add_task(unit, 99, task); }

void set_random_sentry_task(a_unit *unit) { set_sentry_task(unit, xrandom(5)); }

// A victim to go after, or the reserve for the rest of the turn.
void hunt_or_rest(a_unit *unit)
{
    if (!ai_go_after_victim(unit, u_ai_tactical_range(unit->type), 0))
        set_unit_reserve(unit->side, unit, 1, 0);
}

// The unit gets a task of the type, with random arguments.
void give_random_task(a_unit *unit, int type)
{
    int x = 0, y = 0;
    switch (type) {
    case TASK_NONE:
        replace_agenda(unit, create_task(TASK_NONE));
        break;
    case TASK_BUILD: {
        random_cell(unit, &x, &y);
        const int run = xrandom(99);
        const int u = xrandom(numutypes);
        replace_agenda(unit, create_build_task(unit, u, run, x, y));
        break;
    }
    case TASK_CAPTURE:
    case TASK_HIT_UNIT:
        hunt_or_rest(unit);
        break;
    case TASK_COLLECT:
        if (nummtypes > 0) {
            const int m = xrandom(nummtypes);
            random_cell_near(unit, &x, &y);
            set_collect_task(unit, m, x, y);
        } else {
            set_random_sentry_task(unit);
        }
        break;
    case TASK_DEVELOP:
        replace_agenda(unit, create_task(TASK_DEVELOP));
        break;
    case TASK_DISBAND:
        set_disband_task(unit);
        break;
    case TASK_HIT_POS: {
        a_task *task = create_task(TASK_HIT_POS);
        random_cell(unit, &x, &y);
        task->args[0] = x;
        task->args[1] = y;
        replace_agenda(unit, task);
        break;
    }
    case TASK_MOVE_DIR: {
        const int dir = xrandom(NUMDIRS);
        const int steps = xrandom(10);
        set_move_dir_task(unit, dir, steps);
        break;
    }
    case TASK_MOVE_TO: {
        const int dir = xrandom(NUMDIRS);
        if (point_in_dir(unit->x, unit->y, dir, &x, &y))
            set_move_to_task(unit, x, y, 0);
        else
            set_unit_reserve(unit->side, unit, 1, 0);
        break;
    }
    case TASK_OCCUPY:
        replace_agenda(unit, create_task(TASK_OCCUPY));
        break;
    case TASK_PICKUP:
        replace_agenda(unit, create_task(TASK_PICKUP));
        break;
    case TASK_PRODUCE:
        if (nummtypes > 0) {
            const int m = xrandom(nummtypes);
            const int amount = xrandom(100);
            replace_agenda(unit, create_produce_task(unit, m, amount));
        } else {
            set_random_sentry_task(unit);
        }
        break;
    case TASK_REPAIR:
        set_repair_task(unit);
        break;
    case TASK_RESUPPLY:
        if (nummtypes > 0)
            set_resupply_task(unit, xrandom(nummtypes));
        else
            set_random_sentry_task(unit);
        break;
    case TASK_SENTRY:
        set_random_sentry_task(unit);
        break;
    default:
        break;
    }
}

// Either a random position along one axis near the unit, or anywhere up to
// two cells past the area's edges.
int random_coordinate(const a_unit *unit, int unit_coord, int extent)
{
    if (unit != nullptr && coin_flip())
        return unit_coord + xrandom(5) - 2;
    return xrandom(extent + 4) - 2;
}

int random_arg(char letter, const a_unit *unit)
{
    switch (letter) {
    case 'S':
        return xrandom(numsides + 3) - 1;
    case 'U':
        return random_unit_id();
    case 'a':
        return xrandom(numatypes + 2) - 1;
    case 'd':
        return xrandom(NUMDIRS);
    case 'm':
        return xrandom(nummtypes + 2) - 1;
    case 'n':
        if (coin_flip())
            return xrandom(10);
        if (coin_flip())
            return xrandom(100);
        return xrandom(20000) - 10000;
    case 't':
        return xrandom(numttypes + 2) - 1;
    case 'u':
        return xrandom(numutypes + 2) - 1;
    case 'x':
        return random_coordinate(unit, unit != nullptr ? unit->x : 0, area.width);
    case 'y':
        return random_coordinate(unit, unit != nullptr ? unit->y : 0, area.height);
    case 'z':
        if (coin_flip())
            return 0;
        return xrandom(10);
    default:
        run_warning("Garbled action arg type '%c'\n", letter);
        return 0;
    }
}

}  // namespace

void make_plausible_random_args(const char *letters, int first, int32_t *args, int n,
                                a_unit *unit)
{
    if (letters == nullptr || args == nullptr || first < 0)
        return;
    const int count = static_cast<int>(strnlen(letters, max_random_args));
    for (int i = first; i < count && i < n; ++i)
        args[i] = random_arg(letters[i], unit);
}

void execute_random_plan(a_unit *unit)
{
    if (unit->act == nullptr)
        return;
    if (coin_flip()) {
        if (unit->plan->tasks != nullptr) {
            execute_task(unit);
            return;
        }
        give_random_task(unit, xrandom(NUMTASKTYPES));
    }
    // A task given now runs at a later step.
    if (unit->plan->tasks != nullptr)
        return;
    a_action action{};
    action.type = xrandom(NUMACTIONTYPES);
    make_plausible_random_args(actiondefns[action.type].argtypes, 0, action.args,
                               static_cast<int>(sizeof action.args / sizeof action.args[0]), unit);
    action.actee = coin_flip() ? unit->id : random_unit_id();
    unit->act->nextaction = action;
    if (debugm_on())
        debugm_printf("%s will randomly try %s\n", unit_desig(unit), action_desig(&action));
}
