// The machine players' registry and driver: the table of AI types, the
// binding of sides to them, the dispatchers through which the rest of the
// engine reaches a side's AI, the canned answers to chat, draws and
// resignation, and run_local_ai, which runs the AIs of this copy whenever
// the engine has raised one of its trigger flags.
#include <cstring>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "core/frontend.h"
#include "core/lisp.h"
#include "core/rows.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/capture.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// Trigger flags for run_local_ai, one per stage. A flag is cleared only after its stage has run,
// so one raised by an earlier stage is served in the same call, and one raised when no stage
// follows waits for the next.
int need_ai_init_turn = 0;
int need_ai_planning = 0;
int need_ai_finish_movement = 0;
int need_ai_action_reaction = 0;
int need_ai_for_new_side = 0;
// The cell that the reaction stage measures from: only units whose tactical range reaches it are
// reviewed again.
int latest_action_x = 0;
int latest_action_y = 0;

// Null until init_ai_types points it at the table. Valid indexes run from 1 to numaitypes
// inclusive, so loops over it start at 1 and 0 can stand for no type.
a_ai_op *aitypes = nullptr;
int numaitypes = 0;
// How many sides have an AI state here; -1 means not known, and run_local_ai then counts again.
// Code that gives a side an AI or takes it away must set this back to -1.
int local_ai_count = -1;
int game_class = gc_none;

// Row order fixes the type numbers: row 0 registers as type 1, row 1 as type 2, and so on. The
// extra element holds the closing null row.
const an_aitype_row aitype_rows[NUMAITYPES + 1] = {
#define DEF_AITYPE(name, help, register_type) {name, help, register_type},
#include "ai/aitype.def"
#undef DEF_AITYPE
    {nullptr, nullptr, nullptr},
};

namespace {

// Strictly less, because types are numbered from 1 and the highest index used is NUMAITYPES
// itself.
static_assert(NUMAITYPES < MAXAITYPES, "the table of AI types has room for nine");

// The records of the table; index 0 stays empty.
a_ai_op aitype_table[MAXAITYPES];

// The placeholders this file made for sides whose AI runs on another copy.
// Never destroyed, so that what it owns stays reachable to the end of
// the process, where the leak checker looks.
std::vector<a_remote_ai *> &placeholders = *new std::vector<a_remote_ai *>;

const char *const run_local_ai_activity = "run_local_ai";

// A null name and an empty one both mean that the side has no AI.
bool named(const char *name) { return name != nullptr && name[0] != '\0'; }

// "ai" is the old name of the general machine player.
const char *modern_ai_name(const char *name)
{
    return strcmp(name, "ai") == 0 ? "mplayer" : name;
}

// The registered type the side dispatches to, null for none.
const a_ai_op *side_ai_type(const a_side *side)
{
    // The dispatchers below all come through here, so a side that is null, unbound or numbered
    // outside the table makes them do nothing or give their default answer.
    if (side == nullptr || aitypes == nullptr || side->aitype < 1 || side->aitype > numaitypes)
        return nullptr;
    return &aitypes[side->aitype];
}

// Whether the side's player lives on another copy of a networked game.
bool player_elsewhere(const a_side *side)
{
    // A side without a player counts as being here, and so does each side of a game that is not
    // networked.
    return networked_game() && side->player != nullptr && side->player->rid != my_rid;
}

// Frees the placeholder only if it is in the list of those made here; any other pointer is merely
// let go. Either way the side ends with none.
void drop_placeholder(a_side *side)
{
    if (side->remote_ai == nullptr)
        return;
    for (size_t i = 0; i < placeholders.size(); ++i) {
        if (placeholders[i] == side->remote_ai) {
            delete placeholders[i];
            placeholders.erase(placeholders.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    side->remote_ai = nullptr;
}

// Keeps a placeholder that is already there, with the rid it was made with. To take up a changed
// rid the old one must be dropped first, as set_side_ai does. Without a player the rid is 0, which
// decision_awaited_from passes over.
void make_placeholder(a_side *side)
{
    if (side->remote_ai != nullptr)
        return;
    a_remote_ai *placeholder = new a_remote_ai{side->player != nullptr ? side->player->rid : 0};
    placeholders.push_back(placeholder);
    side->remote_ai = placeholder;
}

// Each unit of the side's list, in order.  The next unit is taken before
// the unit is handed on, in case the work moves it to another list.
template <typename F> void for_units_of(a_side *side, F fn)
{
    if (side->unithead == nullptr)
        return;
    // The list is a ring closed by its head, which is not a unit to visit, so coming back to the
    // head ends the walk.
    for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;) {
        a_unit *next = unit->next;
        fn(unit);
        unit = next;
    }
}

// Each side with an AI state on this copy, in sidelist order.
template <typename F> void for_local_ai_sides(F fn)
{
    // A side whose AI runs on another copy has only remote_ai set and is passed over here.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ai != nullptr)
            fn(side);
}

bool acp_independent_type(int u) { return u_acp_independent(u) != 0; }


int count_local_ais()
{
    int n = 0;
    for_local_ai_sides([&](a_side *) { ++n; });
    return n;
}

// Goes through the side's action vector rather than its unit list. The count and the slot are read
// again on each step, since adjusting a plan may change the vector.
void run_ai_plan_adjust(a_side *side)
{
    a_unitvector *vector = side->actionvector;
    if (vector == nullptr)
        return;
    for (int i = 0; i < vector->numunits; ++i) {
        a_unit *unit = vector->units[i].unit;
        if (unit == nullptr || unit->plan == nullptr || !unit->plan->aicontrol
            || !side_has_ai(unit->side) || acp_independent_type(unit->type))
            continue;
        // Zero ends the pass for the whole side, not just for this unit. It is also what a side
        // without an adjust hook gives, so such a side stops at its first unit.
        if (call_adjust_plan(side, unit) == 0)
            break;
    }
}

// A module also matches by the name of its original module, so one derived from a known game is
// classed with it.
bool module_named(const a_module *module, const char *name)
{
    return (module->name != nullptr && strcmp(module->name, name) == 0)
           || (module->original_module != nullptr && strcmp(module->original_module, name) == 0);
}

}  // namespace

// ---- The registry ----

bool ai_eligible(const a_unit *unit)
{
    // The order matters: a dead unit has no plan, so being in play is settled before the plan is
    // read.
    return in_play(unit) && completed(unit) && unit->plan != nullptr && unit->plan->aicontrol
           && side_has_ai(unit->side);
}

// Copies the name and help of the table row with this name into the record. With an unknown name
// or a null record nothing is changed.
void fill_ai_type_row(a_ai_op *op, const char *name)
{
    const int row = find_row<aitype_rows>(name);
    if (op == nullptr || row < 0)
        return;
    op->name = aitype_rows[row].name;
    op->help = aitype_rows[row].help;
}

// Clears the whole table before filling it, so calling this again leaves no hooks from the earlier
// registration.
void init_ai_types()
{
    for (a_ai_op &op : aitype_table)
        op = a_ai_op{};
    aitypes = aitype_table;
    numaitypes = 0;
    for (int row = 0; row < NUMAITYPES; ++row) {
        // Counted before registering, so the first row lands in index 1 and numaitypes already
        // includes the type while its register function runs.
        ++numaitypes;
        aitype_rows[row].register_type(&aitypes[numaitypes]);
    }
}

// Matches the exact registered name and gives 0 for none. The old name "ai" is not translated
// here; callers must have done that.
int find_ai_type(const char *name)
{
    if (name == nullptr || aitypes == nullptr)
        return 0;
    for (int i = 1; i <= numaitypes; ++i)
        if (aitypes[i].name != nullptr && strcmp(aitypes[i].name, name) == 0)
            return i;
    return 0;
}

const char *ai_type_name(int index)
{
    return aitypes != nullptr && index >= 1 && index <= numaitypes ? aitypes[index].name : nullptr;
}

const char *ai_type_help(int index)
{
    return aitypes != nullptr && index >= 1 && index <= numaitypes ? aitypes[index].help : nullptr;
}

// Steps through the names in table order: null gives the first, and the last name or an unknown
// one gives null.
const char *next_ai_type_name(const char *name)
{
    if (name == nullptr)
        return ai_type_name(1);
    const int index = find_ai_type(name);
    return index > 0 ? ai_type_name(index + 1) : nullptr;
}

// ---- Binding sides to AI types ----

void init_ai(a_side *side)
{
    if (side == nullptr || side->player == nullptr || !named(side->player->ai_type_name))
        return;
    a_player *player = side->player;
    // The old name is replaced in the player itself, before the remote case returns, so that the
    // lookup below and the key used by ai_save_state both see the registered name.
    if (strcmp(player->ai_type_name, "ai") == 0)
        player->ai_type_name = copy_game_text("mplayer");
    if (player_elsewhere(side)) {
        make_placeholder(side);
        return;
    }
    for (int i = 1; i <= numaitypes; ++i) {
        const a_ai_op &op = aitypes[i];
        if (op.name == nullptr || strcmp(op.name, player->ai_type_name) != 0)
            continue;
        // A type without a compatibility test fits any game; one whose test gives 0 is skipped as
        // if the name had not matched.
        if (op.test_compat != nullptr && op.test_compat() == 0)
            continue;
        // Set before init runs, so that a dispatcher called from within init already finds the
        // type.
        side->aitype = static_cast<int16_t>(i);
        if (op.init != nullptr)
            op.init(side);
    }
    // Success is judged by the state left on the side, not by a name having matched: a type that
    // was refused by its test, or whose init set no state, ends here too.
    if (side->ai == nullptr && side->remote_ai == nullptr)
        init_warning("could not make an AI (type %s) for %s", player->ai_type_name,
                     side_desig(side));
}

// Puts the side under the named AI, or under human control for a null or empty name. The AI is not
// made here: clearing the state and raising the flags lets the next run_local_ai call init_ai and
// then the start-of-turn hook.
void set_side_ai(a_side *side, const char *name)
{
    if (side == nullptr)
        return;
    const char *wanted = named(name) ? modern_ai_name(name) : nullptr;
    a_player *player = side->player;
    if (player != nullptr)
        player->ai_type_name = wanted != nullptr ? copy_game_text(wanted) : nullptr;
    if (player_elsewhere(side)) {
        drop_placeholder(side);
        if (wanted != nullptr)
            make_placeholder(side);
    } else {
        // The state must be null for run_local_ai to pick the side up, as it passes over sides
        // that still have one.
        free_strategy(side);
        side->ai = nullptr;
        if (wanted != nullptr) {
            if (debugm_on())
                debugm_printf("%s switches to %s control.\n", side_desig(side), wanted);
            need_ai_for_new_side = 1;
            need_ai_init_turn = 1;
        } else if (debugm_on()) {
            debugm_printf("%s switches to human control.\n", side_desig(side));
        }
    }
    if (gameinited) {
        if (debugm_on())
            debugm_printf("%s is replanning all units after ai switch.\n", side_desig(side));
        for_units_of(side, [](a_unit *unit) {
            if (in_play(unit) && completed(unit)) {
                // Theaters hang from a strategy, and the side's strategy may just have been freed,
                // so no unit may keep pointing into it.
                unit->theater = nullptr;
                force_replan(unit);
            }
        });
    }
    // Without this a count of 0 kept from before would go on making run_local_ai return at once.
    local_ai_count = -1;
    if (wanted != nullptr)
        notify_all("AI %s is running %s.", wanted, short_side_title(side));
    else
        notify_all("No AI is running %s.", short_side_title(side));
    update_side_display_all_sides(side, 1);
}

// ---- Dispatchers ----

void call_init_turn(a_side *side)
{
    if (const a_ai_op *op = side_ai_type(side); op != nullptr && op->init_turn != nullptr)
        op->init_turn(side);
}

void call_decide_plan(a_side *side, a_unit *unit)
{
    if (const a_ai_op *op = side_ai_type(side); op != nullptr && op->decide_plan != nullptr)
        op->decide_plan(side, unit);
    // The review follows even when the side has no type or its type has no decide hook.
    review_unit_after_decision(side, unit);
}

void call_react_to_task_result(a_side *side, a_unit *unit, a_task *task, int outcome)
{
    if (const a_ai_op *op = side_ai_type(side);
        op != nullptr && op->react_to_task_result != nullptr)
        op->react_to_task_result(side, unit, task, outcome);
}

void ai_react_to_new_side(a_side *side, a_side *newside)
{
    if (const a_ai_op *op = side_ai_type(side); op != nullptr && op->react_to_new_side != nullptr)
        op->react_to_new_side(side, newside);
}

int call_adjust_plan(a_side *side, a_unit *unit)
{
    if (const a_ai_op *op = side_ai_type(side); op != nullptr && op->adjust_plan != nullptr)
        return op->adjust_plan(side, unit);
    // With no hook the answer is 0, which run_ai_plan_adjust takes as the signal to stop.
    return 0;
}

void call_finish_movement(a_side *side)
{
    if (const a_ai_op *op = side_ai_type(side); op != nullptr && op->finish_movement != nullptr)
        op->finish_movement(side);
}

const char *ai_at_desig(a_side *side, int x, int y)
{
    if (const a_ai_op *op = side_ai_type(side); op != nullptr && op->at_desig != nullptr)
        return op->at_desig(side, x, y);
    return nullptr;
}

// The state is filed in ai_data under the AI's name, so entries kept under other names survive a
// change of AI. With neither state nor data the result is nil, and with no AI name the data is
// returned as it stands.
a_obj *ai_save_state(a_side *side)
{
    if (side == nullptr)
        return lispnil;
    a_obj *state = lispnil;
    if (side->ai != nullptr)
        if (const a_ai_op *op = side_ai_type(side); op != nullptr && op->save_state != nullptr)
            state = op->save_state(side);
    if (state == nullptr)
        state = lispnil;
    a_obj *data = side->ai_data != nullptr ? side->ai_data : lispnil;
    if (state == lispnil && data == lispnil)
        return lispnil;
    if (side->player == nullptr || !named(side->player->ai_type_name))
        return data;
    // Stored back on the side, so the next save replaces this entry instead of adding to a stale
    // list. A nil state also replaces the entry if other data exists.
    side->ai_data = replace_at_key(data, side->player->ai_type_name, state);
    return side->ai_data;
}

// ---- The driver ----

namespace {

// The plan as a passive plan leaves it when it hands the unit back to its
// machine player, with points left to step with.
bool handed_back(const a_unit *unit)
{
    const a_plan *plan = unit->plan;
    return ai_eligible(unit) && plan->type == PLAN_PASSIVE && plan->tasks == nullptr
           && plan->formation == nullptr && !plan->asleep && !plan->reserve && !plan->delayed
           && !plan->waitingfortasks && !u_acp_independent(unit->type) && unit->act != nullptr
           && unit->act->acp > 0;
}

}  // namespace

bool decision_awaited_elsewhere() { return decision_awaited_from(0); }

// Whether some side run by another copy that is online still has a unit waiting for its AI's
// decision. A copy of 0 asks about all the others, any other value about that one alone.
bool decision_awaited_from(int32_t copy)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->ai != nullptr || side->remote_ai == nullptr || !side->ingame || side->finishedturn)
            continue;
        const int32_t rid = side->remote_ai->rid;
        // The range tests come first because rid indexes the online table.
        if (rid <= 0 || rid >= MAXREMOTES || rid == my_rid || !online[rid] || (copy != 0 && rid != copy))
            continue;
        bool waiting = false;
        // The walk cannot be cut short, but once one unit is found the test is no longer made for
        // the rest.
        for_units_of(side, [&](a_unit *unit) { waiting = waiting || handed_back(unit); });
        if (waiting)
            return true;
    }
    return false;
}

// The stages run in a fixed order: new AIs, start of turn, planning, research, failed tasks,
// reaction to action, plan adjustment, end of movement. Later stages rely on it; a side bound in
// the first gets its start-of-turn hook before its units are planned.
int run_local_ai(int activity, int)
{
    if (local_ai_count == -1)
        local_ai_count = count_local_ais();
    // Leaves with the other flags still raised, so they are served once this copy has an AI.
    if (local_ai_count == 0 && !need_ai_for_new_side)
        return 0;
    record_activity_start(run_local_ai_activity, activity);
    // Stays raised through all the stages. An early return added below would have to lower it and
    // close the activity record as well.
    machine_players_deciding = 1;
    if (need_ai_for_new_side) {
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            // A side that already has a state or a placeholder is left alone, so raising the flag
            // twice does not bind it again.
            if (side->player == nullptr || !named(side->player->ai_type_name)
                || side->ai != nullptr || side->remote_ai != nullptr)
                continue;
            init_ai(side);
            // Only marks the count as stale. The stages below look at side->ai directly, so the
            // new side takes part in this same call.
            if (side->ai != nullptr)
                local_ai_count = -1;
        }
        need_ai_for_new_side = 0;
    }
    if (need_ai_init_turn) {
        for_local_ai_sides(call_init_turn);
        need_ai_init_turn = 0;
    }
    if (need_ai_planning) {
        // Deciding plans gives plans, goals and tasks only.
        const threat_scan_scope threats;
        for_local_ai_sides([](a_side *side) {
            for_units_of(side, [side](a_unit *unit) {
                // Sleeping units and those of types that act without action points get no decision
                // here.
                if (ai_eligible(unit) && !unit->plan->asleep && !acp_independent_type(unit->type))
                    call_decide_plan(side, unit);
            });
        });
        need_ai_planning = 0;
    }
    if (numatypes > 0)
        for_local_ai_sides([](a_side *side) {
            if (side->current_advance == -3)
                choose_random_research(side);
        });
    if (taskexecs > 0)
        for_local_ai_sides([](a_side *side) {
            for_units_of(side, [side](a_unit *unit) {
                // A dead unit's plan is gone, so the outcome is read first:
                // most units have no failed move to react to, and are passed
                // over without the longer test of being in play.
                a_plan *plan = unit->plan;
                if (plan == nullptr || plan->last_task_outcome != TASK_FAILED
                    || (plan->last_task.type != TASK_MOVE_TO
                        && plan->last_task.type != TASK_RESUPPLY)
                    || !ai_eligible(unit))
                    return;
                call_react_to_task_result(side, unit, &plan->last_task, plan->last_task_outcome);
                // Cleared after the hook, which is handed a pointer to the task inside the plan.
                // Without clearing, the same failure would be reacted to on every later call.
                net_clear_task_outcome(side, unit);
            });
        });
    if (need_ai_action_reaction) {
        // The reviews give tasks and goals only; nothing a threat scan sees
        // changes until they are done.
        const threat_scan_scope threats;
        for_local_ai_sides([](a_side *side) {
            for_units_of(side, [side](a_unit *unit) {
                // The distance is asked first: it reads the unit alone,
                // and most units are far from the action.
                if (distance(unit->x, unit->y, latest_action_x, latest_action_y)
                        <= u_ai_tactical_range(unit->type)
                    && ai_eligible(unit))
                    review_unit_after_decision(side, unit);
            });
        });
        need_ai_action_reaction = 0;
    }
    // Needs no flag: it runs on each call that gets this far, for sides that have not finished
    // their turn.
    for_local_ai_sides([](a_side *side) {
        if (!side->finishedturn)
            run_ai_plan_adjust(side);
    });
    if (need_ai_finish_movement) {
        for_local_ai_sides(call_finish_movement);
        need_ai_finish_movement = 0;
    }
    machine_players_deciding = 0;
    record_activity_end(run_local_ai_activity, 1);
    return 0;
}

// ---- Chat, draws and resignation ----

void ai_receive_message(a_side *side, a_side *sender, const char *text)
{
    // Only the copy where the side's AI runs answers, once.
    if (side == nullptr || side->ai == nullptr || text == nullptr)
        return;
    // Not answering "Eh?" keeps two AIs from replying to each other forever. The matching below is
    // case-sensitive: "idiot" draws "Loser!", which does not contain "loser" and so draws "Eh?",
    // and there it ends.
    if (strcmp(text, "Eh?") == 0 || allied_side(side, sender))
        return;
    const char *reply = strstr(text, "idiot") != nullptr   ? "Loser!"
                        : strstr(text, "loser") != nullptr ? "Idiot!"
                                                           : "Eh?";
    // A message without a sender is answered to side number 0.
    net_send_message(side, side_bit(sender != nullptr ? side_number(sender) : 0), reply);
}

// Nothing happens if the side's stand already equals the flag. A side with no display, or one that
// lets its AI resign, has the stand changed; otherwise its player only gets advice and the stand
// remains.
void try_to_draw(a_side *side, int flag, const char *ai_name)
{
    if (side == nullptr || flag == side->willingtodraw)
        return;
    if (!side_has_display(side) || side->ai_may_resign) {
        net_set_willing_to_draw(side, flag);
    } else if (flag) {
        notify(side, "Your AI %s recommends being willing to draw.", ai_name);
    } else {
        notify(side, "Your AI %s recommends not being willing to draw.", ai_name);
    }
}

void give_up(a_side *side, const char *ai_name)
{
    if (side == nullptr)
        return;
    const bool display = side_has_display(side);
    // The independents do not resign unless someone is watching them on a display.
    if (side == indepside && !display)
        return;
    if (display && !side->ai_may_resign) {
        // A player who has not allowed the AI to resign is only advised, and the side plays on.
        notify(side, "Your AI %s recommends resignation", ai_name);
        return;
    }
    // The first ally in sidelist order that is still in the game receives everything; the rest are
    // not considered.
    for (a_side *other = sidelist; other != nullptr; other = other->next) {
        if (other == side || !allied_side(side, other) || !other->ingame)
            continue;
        if (display)
            notify(side, "Your AI resigns, giving its assets to %s!", short_side_title(other));
        net_resign_game(side, other);
        return;
    }
    if (display)
        notify(side, "Your AI resigns!");
    net_resign_game(side, nullptr);
}

// The first module in list order that matches either name decides, so with both in the list the
// earlier one wins. No match gives the standard class.
int find_game_class()
{
    for (const a_module *module = modulelist; module != nullptr; module = module->next) {
        if (module_named(module, "time"))
            return gc_time;
        if (module_named(module, "advanced"))
            return gc_advanced;
    }
    return gc_standard;
}

// Must run while sidelist still holds the sides, since their pointers are cleared through it.
void reset_ai_driver()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        free_strategy(side);
        side->ai = nullptr;
        drop_placeholder(side);
    }
    // Frees placeholders that no listed side held any more; those dropped above have already left
    // the list, so none is deleted twice.
    for (a_remote_ai *placeholder : placeholders)
        delete placeholder;
    placeholders.clear();
    for (a_ai_op &op : aitype_table)
        op = a_ai_op{};
    aitypes = nullptr;
    numaitypes = 0;
    local_ai_count = -1;
    game_class = gc_none;
}
