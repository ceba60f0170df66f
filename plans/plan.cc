// Unit plans: the plan types, the plan records with their life cycle, the
// setters that players, machine players and the network layer change plans
// through, waking and delaying units, formations, the agenda operations,
// replanning and the plan's debugging text.
#include "plans/plan.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// The names take their order from plan.def, and plan_desig indexes them by plan type after a range
// check.
const char *const plantypenames[NUMPLANTYPES + 1] = {
#define DEF_PLAN(code, name) name,
#include "plans/plan.def"
#undef DEF_PLAN
    nullptr,
};

namespace {

// Every plan record handed out and not yet given back.
std::unordered_set<a_plan *> plans_held;

// The plan text, made on first use.
constexpr size_t PLANBUF_SIZE = 1000;
// One buffer serves all calls, so the text from one plan_desig call lasts only until the next.
char *planbuf = nullptr;

// What wake_area hands its per-cell step besides tmpside.
int wake_area_occupants = 0;

// A plan owns its main and formation goals: they go with it.
void free_held_plan(a_plan *plan)
{
    // The leader is only pointed at, so it is not released here. Tasks are not freed here either:
    // free_plan empties the agenda before it comes to this.
    release_goal(plan->goal);
    release_goal(plan->formation);
    free(plan);
}

// Refreshes the side's view of the unit; no side, no refresh.
void refresh(a_side *side, a_unit *unit, int rightnow)
{
    if (side != nullptr)
        update_unit_display(side, unit, rightnow);
}

// Any nonzero flag becomes 1, so asking for 2 where 1 is stored counts as no change, and 65536
// does not narrow to 0.
int16_t as_flag(int flag) { return static_cast<int16_t>(flag != 0); }

bool can_act(int u) { return u_acp(u) >= 1 || u_acp_independent(u) != 0; }

bool plan_flag_differs(int16_t a_plan::*field, const a_unit *unit, int16_t want)
{
    return unit->plan != nullptr && unit->plan->*field != want;
}

// The flag setters' family: the plan's flag changes only when it differs,
// and the occupants follow with recurse whether or not this unit plans.
void set_plan_flag(int16_t a_plan::*field, a_side *side, a_unit *unit, int flag, int recurse)
{
    if (unit == nullptr)
        return;
    const int16_t want = as_flag(flag);
    if (plan_flag_differs(field, unit, want)) {
        unit->plan->*field = want;
        refresh(side, unit, 1);
    }
    // This stands outside the change test, so a transport already asleep still passes the flag to
    // occupants that are awake. Each occupant's own occupants follow through the recursion.
    if (recurse)
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
            set_plan_flag(field, side, occ, flag, recurse);
}

// The plan's goal held in slot, replaced by goal; the old one is given back
// unless it is the one being set.
void replace_goal(a_goal *&slot, a_goal *goal)
{
    // Setting the goal already held must not release it, or the slot would keep a pointer to a
    // goal given back.
    if (slot != goal)
        release_goal(slot);
    slot = goal;
}

// A unit that may be woken: in play.  Others are refused with a warning.
bool wakeable(a_unit *unit)
{
    if (unit == nullptr || !in_play(unit)) {
        run_warning("Attempted to wake an invalid unit.");
        return false;
    }
    return true;
}

// The area walk passes only a cell's coordinates, so the side and the occupants flag travel in
// tmpside and wake_area_occupants, which wake_area sets beforehand.
void wake_cell_units(int x, int y)
{
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
        if (side_controls_unit(tmpside, unit))
            wake_unit(tmpside, unit, wake_area_occupants);
}

// The agenda's text: up to about 100 characters of task designators, then
// how many were left out; cut where the scratch text ends.
std::string agenda_text(const a_task *first)
{
    if (first == nullptr)
        return " no tasks";
    std::string text;
    int more = 0;
    for (const a_task *task = first; task != nullptr; task = task->next) {
        // The length is tested before a task is added, so text of 95 characters still takes one
        // more task whole. Once 100 is reached nothing more is added, and all later tasks are only
        // counted.
        if (text.size() < 100) {
            text += " ";
            text += task_desig(const_cast<a_task *>(task));
        } else {
            ++more;
        }
    }
    if (more > 0)
        text += " ... " + std::to_string(more) + " more ...";
    // One character less than BUFSIZE leaves room for the ending zero that plan_desig copies
    // along.
    if (text.size() > BUFSIZE - 1)
        text.resize(BUFSIZE - 1);
    return text;
}

}  // namespace

a_plan *allocate_plan()
{
    auto *plan = static_cast<a_plan *>(xmalloc(sizeof(a_plan)));
    if (plan != nullptr)
        plans_held.insert(plan);
    return plan;
}

void release_plan(a_plan *plan)
{
    // Only a record still in the set is freed, so a null pointer or a second release of the same
    // plan does nothing. The erase looks at the pointer's value, not at the record.
    if (plans_held.erase(plan) != 0)
        free_held_plan(plan);
}

void release_all_plans()
{
    // The set is emptied only after the loop, so its iterators stay valid. Units are not told:
    // their plan pointers must not be followed afterwards.
    for (a_plan *plan : plans_held)
        free_held_plan(plan);
    std::unordered_set<a_plan *>().swap(plans_held);
}

void init_unit_plan(a_unit *unit)
{
    if (unit == nullptr || unit->type < 0 || unit->type >= numutypes)
        return;
    // A type that cannot act holds no plan. One left from before is freed, and the pointer is
    // cleared here because free_plan leaves it set.
    if (!can_act(unit->type)) {
        if (unit->plan != nullptr) {
            free_plan(unit);
            unit->plan = nullptr;
        }
        return;
    }
    if (unit->plan == nullptr)
        unit->plan = allocate_plan();
    a_plan *plan = unit->plan;
    // The tasks and both goals must go before the record is overwritten, since it holds the plan's
    // pointers to them.
    clear_task_agenda(unit);
    release_goal(plan->goal);
    release_goal(plan->formation);
    // The whole record starts over; the side's count of waiting plans is
    // not told.
    *plan = a_plan{};
    plan->type = PLAN_PASSIVE;
    // The turn is held within 16 bits: turn 40000 is stored as 32767.
    plan->creation_turn = saturated<int16_t>(g_turn());
    plan->aicontrol = 1;
    plan->supply_alarm = 1;
    plan->last_task_outcome = TASK_UNKNOWN;
}

void free_plan(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr) {
        run_error("no plan here?");
        return;
    }
    // The agenda is emptied while the record still exists, because release_plan frees the record
    // but not its tasks. The caller must then replace or clear unit->plan.
    clear_task_agenda(unit);
    release_plan(unit->plan);
}

bool plan_type_would_change(const a_unit *unit, int type)
{
    return unit != nullptr && unit->plan != nullptr && unit->plan->type != type;
}

// Answers what set_plan_flag would do without writing anything, so the two must follow the same
// recursion. For a waking flag of 0, an awake transport with one sleeping occupant gives true with
// recurse and false without.
bool plan_flag_would_change(int16_t a_plan::*field, const a_unit *unit, int flag, int recurse)
{
    if (unit == nullptr)
        return false;
    if (plan_flag_differs(field, unit, as_flag(flag)))
        return true;
    if (recurse)
        for (const a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
            if (plan_flag_would_change(field, occ, flag, recurse))
                return true;
    return false;
}

void set_unit_plan_type(a_side *side, a_unit *unit, int type)
{
    // Asking for the type already set returns here and so keeps the agenda; any real change of
    // type below drops it.
    if (!plan_type_would_change(unit, type))
        return;
    if (type < 0 || type >= NUMPLANTYPES) {
        run_warning("Bad plan type %d for %s", type, unit_desig(unit));
        return;
    }
    // PLAN_NONE is never stored here: it becomes PLAN_PASSIVE after a full replan. A plan that is
    // already passive takes this path too, since its type differs from the one asked for.
    if (type == PLAN_NONE) {
        type = PLAN_PASSIVE;
        if (debugm_on())
            debugm_printf("Forced replan: %s lacks plan.\n", unit_desig(unit));
        force_replan(unit);
    }
    unit->plan->type = type;
    clear_task_agenda(unit);
    refresh(side, unit, 1);
}

void set_unit_asleep(a_side *side, a_unit *unit, int flag, int recurse)
{
    set_plan_flag(&a_plan::asleep, side, unit, flag, recurse);
}

void set_unit_reserve(a_side *side, a_unit *unit, int flag, int recurse)
{
    set_plan_flag(&a_plan::reserve, side, unit, flag, recurse);
}

void set_unit_ai_control(a_side *side, a_unit *unit, int flag, int recurse)
{
    set_plan_flag(&a_plan::aicontrol, side, unit, flag, recurse);
}

void set_unit_main_goal(a_side *, a_unit *unit, a_goal *goal)
{
    // From here on the plan owns the goal and will release it. When the unit has no plan the goal
    // is not taken, and it is not released either.
    if (unit != nullptr && unit->plan != nullptr)
        replace_goal(unit->plan->goal, goal);
}

void set_unit_waiting_for_transport(a_side *, a_unit *unit, int flag)
{
    if (unit != nullptr && unit->plan != nullptr)
        unit->plan->wait_transport = as_flag(flag);
}

void set_unit_curadvance(a_side *, a_unit *unit, int advance)
{
    if (unit != nullptr)
        unit->curadvance = saturated<int16_t>(advance);
}

void set_unit_autoplan(a_side *, a_unit *unit, int flag)
{
    if (unit != nullptr)
        unit->autoplan = as_flag(flag);
}

void set_unit_autoresearch(a_side *, a_unit *unit, int flag)
{
    if (unit != nullptr)
        unit->autoresearch = as_flag(flag);
}

void set_unit_autobuild(a_side *, a_unit *unit, int flag)
{
    if (unit != nullptr)
        unit->autobuild = as_flag(flag);
}

void set_unit_buildingdone(a_side *, a_unit *unit, int count)
{
    if (unit != nullptr)
        unit->buildingdone = saturated<int16_t>(count);
}

void set_waiting_for_tasks(a_unit *unit, int flag)
{
    if (unit == nullptr || unit->plan == nullptr)
        return;
    const int16_t want = as_flag(flag);
    // Returning when nothing changes keeps the side's count in step; setting the same flag twice
    // would otherwise count the unit twice.
    if (unit->plan->waitingfortasks == want)
        return;
    unit->plan->waitingfortasks = want;
    if (unit->side != nullptr) {
        // The sum is made in 64 bits and then held within the 16-bit counter, so it cannot wrap
        // around.
        unit->side->numwaiting =
            saturated<int16_t>(int64_t{unit->side->numwaiting} + (want ? 1 : -1));
        update_unit_display(unit->side, unit, 0);
    }
}

bool task_outcome_holds(const a_plan *plan)
{
    // Two values count as no outcome to hold: the one clear_task_outcome sets and
    // TASK_PREPPED_ACTION.
    return plan->last_task_outcome != TASK_UNKNOWN && plan->last_task_outcome != TASK_PREPPED_ACTION;
}

void clear_task_outcome(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr) {
        run_error("no plan here?");
        return;
    }
    unit->plan->last_task_outcome = TASK_UNKNOWN;
}

void wake_unit(a_side *side, a_unit *unit, int wakeocc)
{
    if (!wakeable(unit))
        return;
    if (unit->plan != nullptr) {
        unit->plan->asleep = 0;
        unit->plan->reserve = 0;
        refresh(side, unit, 1);
    }
    // Occupants are woken even when the unit itself has no plan. Each goes through the same check,
    // so one that is out of play draws its own warning and its occupants are passed over.
    if (wakeocc)
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
            wake_unit(side, occ, wakeocc);
}

void selectively_wake_unit(a_side *, a_unit *unit, int, int wakeocc)
{
    if (!wakeable(unit))
        return;
    // A unit outside any transport is woken without asking the table. One inside needs the table
    // to allow its transport's type against its own. The unit's own side is used, not the one
    // passed in.
    if (unit->transport == nullptr
        || uu_can_recursively_wake(unit->transport->type, unit->type) != 0)
        wake_unit(unit->side, unit, wakeocc);
}

void wake_area(a_side *side, int x, int y, int radius, int wakeocc)
{
    // Both values must be set before the walk starts, as wake_cell_units reads them at every cell.
    tmpside = side;
    wake_area_occupants = wakeocc;
    apply_to_area(x, y, radius, wake_cell_units);
}

void delay_unit(a_unit *unit, int)
{
    if (unit != nullptr && in_play(unit) && unit->plan != nullptr)
        unit->plan->delayed = 1;
}

void set_formation(a_unit *unit, a_unit *leader, int x, int y, int dist, int flex)
{
    if (unit == nullptr || unit->plan == nullptr || !in_play(unit))
        return;
    a_plan *plan = unit->plan;
    // No leader means the formation is cancelled: the goal and the leader are dropped together,
    // since move_into_formation needs both.
    if (leader == nullptr) {
        replace_goal(plan->formation, nullptr);
        plan->leader = nullptr;
        return;
    }
    // A leader out of play leaves the present formation as it was. The test comes before
    // create_goal so that no goal is made without a plan to own it.
    if (!in_play(leader))
        return;
    a_goal *goal = create_goal(GOAL_KEEP_FORMATION, unit->side, 1);
    // In the order of the goal type's letters "Uxydf".
    goal->args[0] = leader->id;
    // The offsets are relative to the leader. With the leader at (10, 5), x 2, y -1 and dist 1,
    // move_into_formation aims for (12, 4) and orders no move while the unit is within 1 of it.
    goal->args[1] = x;
    goal->args[2] = y;
    goal->args[3] = dist;
    goal->args[4] = flex;
    replace_goal(plan->formation, goal);
    plan->leader = leader;
}

void pop_task(a_plan *plan)
{
    if (plan == nullptr || plan->tasks == nullptr)
        return;
    a_task *task = plan->tasks;
    // The agenda moves on to the next task before the old one is freed, because the link lies
    // inside it.
    plan->tasks = task->next;
    free_task(task);
}

int clear_task_agenda(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return 0;
    int n = 0;
    // Each pass reads the head afresh after pop_task has moved it, and the count of dropped tasks
    // is returned.
    while (unit->plan->tasks != nullptr) {
        pop_task(unit->plan);
        ++n;
    }
    return n;
}

int tasks_match(a_task *task1, a_task *task2)
{
    if (task1 == nullptr || task2 == nullptr || task1->type != task2->type)
        return 0;
    // All six arguments are compared, whether or not the task type uses them, so a difference in
    // an unused one makes two tasks distinct.
    for (int i = 0; i < 6; ++i)
        if (task1->args[i] != task2->args[i])
            return 0;
    return 1;
}

int task_is_in_agenda(a_plan *plan, a_task *task)
{
    if (plan == nullptr)
        return 0;
    // A null task matches nothing, so the answer for it is 0 even with a full agenda.
    for (a_task *t = plan->tasks; t != nullptr; t = t->next)
        if (tasks_match(t, task))
            return 1;
    return 0;
}

void force_replan(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return;
    a_plan *plan = unit->plan;
    plan->type = PLAN_PASSIVE;
    clear_task_agenda(unit);
    replace_goal(plan->goal, nullptr);
    replace_goal(plan->formation, nullptr);
    plan->leader = nullptr;
    plan->asleep = 0;
    plan->reserve = 0;
    // This goes through the setter so that the side's numwaiting falls when the unit was waiting;
    // writing the field directly would leave the count too high.
    set_waiting_for_tasks(unit, 0);
    plan->delayed = 0;
    plan->last_task_outcome = TASK_UNKNOWN;
    // Raised for the whole program, not for this unit's plan alone.
    need_ai_planning = 1;
}

const char *plan_desig(a_plan *plan)
{
    if (planbuf == nullptr)
        planbuf = static_cast<char *>(xmalloc(PLANBUF_SIZE));
    std::string text;
    if (plan == nullptr) {
        text = "no plan";
    } else if (plan->type == PLAN_NONE) {
        text = "unformed plan";
    } else {
        const std::string tasks = agenda_text(plan->tasks);
        // The task text also lands in the shared scratch text.
        memcpy(tmpbuf, tasks.c_str(), tasks.size() + 1);
        text = "type ";
        // A type outside the table is shown by number, so 99 would read "?99" instead of indexing
        // past the names.
        text += plan->type >= 0 && plan->type < NUMPLANTYPES
                    ? std::string(plantypenames[plan->type])
                    : "?" + std::to_string(plan->type);
        text += " ";
        text += goal_desig(plan->goal);
        if (plan->formation != nullptr) {
            text += " ";
            text += goal_desig(plan->formation);
        }
        // The order here is the order of the words in the text, and a flag that is 0 adds nothing.
        const struct {
            int16_t a_plan::*field;
            const char *word;
        } flags[] = {
            {&a_plan::asleep, " asleep"},
            {&a_plan::reserve, " reserve"},
            {&a_plan::delayed, " delayed"},
            {&a_plan::waitingfortasks, " waiting"},
            {&a_plan::supply_alarm, " supply_alarm"},
            {&a_plan::supply_is_low, " supply_is_low"},
        };
        for (const auto &f : flags)
            if (plan->*f.field != 0)
                text += f.word;
        text += tasks;
    }
    // At most 999 characters are kept, so that with the ending zero the copy fits the 1000 of
    // planbuf.
    if (text.size() > PLANBUF_SIZE - 1)
        text.resize(PLANBUF_SIZE - 1);
    memcpy(planbuf, text.c_str(), text.size() + 1);
    return planbuf;
}

void reset_plan_records()
{
    release_all_plans();
    free(planbuf);
    // The null pointer makes the next plan_desig call allocate a new buffer.
    planbuf = nullptr;
    wake_area_occupants = 0;
}
