// Writing the sections of a saved game that follow the sides: players,
// units with their action states and plans, tasks and goals, past units,
// the history log, namers and image families.
//
// Every unit is written on its own line in its side's list order, and each
// part of a unit form is written only when it differs from what a freshly
// read unit would have, so that reading the text back gives the same unit.
// Each section walks its list once; nothing here looks a unit up by
// walking the unit list.
#include "gdl/write.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "setup/init.h"
#include "ui/imf.h"
#include "ui/ui.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// A text in double quotes with its quotes and backslashes escaped, whatever
// its length.
std::string quoted(const char *text)
{
    const char *body = text != nullptr ? text : "";
    char *escaped = safe_escaped_string(body, static_cast<int>(strlen(body)));
    std::string out(escaped);
    free(escaped);
    return out;
}

bool nonempty_text(const char *text) { return text != nullptr && text[0] != '\0'; }

bool has_value(a_obj *obj) { return obj != nullptr && obj != lispnil; }

// " (name "TEXT")" for a text that is not empty.
void write_text_prop(const char *name, const char *text)
{
    if (!nonempty_text(text))
        return;
    space_form();
    start_form(name);
    add_to_form(quoted(text).c_str());
    end_form();
}

// A unit form whose head would be read as another top-level form is
// introduced by "unit".
bool type_name_is_form_keyword(int u)
{
    const char *name = u_internal_name(u);
    return name != nullptr && form_row(keyword_code(name)) != nullptr;
}

void write_side_ref(a_side *side)
{
    if (side != nullptr && has_value(side->symbol) && symbolp(side->symbol))
        add_to_form(printed_symbol(c_string(side->symbol)).c_str());
    else
        add_num_to_form(side_number(side));
}

a_obj *unit_symbol(const a_unit *unit)
{
    return unit->extras != nullptr && has_value(unit->extras->sym) ? unit->extras->sym : nullptr;
}

// The cell written for a unit: its own, or for a unit waiting to appear the
// negated appearance cell; both through the reshape of the output.
void unit_position(const a_unit *unit, int *x, int *y)
{
    bool waiting = unit->cp < 0 && unit->extras != nullptr && unit->extras->appear >= 0;
    int cx = waiting ? -unit->prevx : unit->x;
    int cy = waiting ? -unit->prevy : unit->y;
    if (reshaping_output && reshaping_module != nullptr && (waiting || (cx >= 0 && cy >= 0)))
        reshape_xy(cx, cy, &cx, &cy);
    *x = waiting ? -cx : cx;
    *y = waiting ? -cy : cy;
}

void write_action(const a_action *action, int32_t unit_id)
{
    if (action->type < 0 || action->type >= NUMACTIONTYPES)
        return;
    const a_actiondefn &defn = actiondefns[action->type];
    space_form();
    start_form("a");
    space_form();
    start_form(defn.name);
    constexpr int most = sizeof(action->args) / sizeof(action->args[0]);
    int nargs = std::min(static_cast<int>(strlen(defn.argtypes)), most);
    for (int i = 0; i < nargs; ++i)
        add_num_to_form(action->args[i]);
    if (action->actee != 0 && action->actee != unit_id)
        add_num_to_form(action->actee);
    end_form();
    end_form();
}

void write_unit(a_unit *unit, a_module *module)
{
    bool all = module->def_all != 0;
    bool ids = all || module->def_unit_ids;
    int x = 0, y = 0;
    unit_position(unit, &x, &y);
    std::string type = escaped_utype_name(unit->type);
    if (type_name_is_form_keyword(unit->type)) {
        start_form("unit");
        add_to_form(type.c_str());
    } else {
        start_form(type.c_str());
    }
    add_num_to_form(x);
    add_num_to_form(y);
    write_side_ref(unit->side);
    write_num_prop("z", unit->z, 0, 0, 0);
    if (nonempty_text(unit->name))
        write_text_prop("n", unit->name);
    if (unit->origside != nullptr && unit->origside != unit->side)
        write_num_prop("os", side_number(unit->origside), 0, 1, 0);
    a_obj *sym = unit_symbol(unit);
    if (ids || (unit->occupant != nullptr && !nonempty_text(unit->name) && sym == nullptr))
        write_num_prop("#", unit->id, 0, 1, 0);
    if (a_unit *transport = unit->transport) {
        a_obj *tsym = unit_symbol(transport);
        if (ids || (tsym == nullptr && !nonempty_text(transport->name))) {
            write_num_prop("in", transport->id, 0, 1, 0);
        } else if (tsym != nullptr) {
            space_form();
            start_form("in");
            add_to_form(printed_symbol(c_string(tsym)).c_str());
            end_form();
        } else {
            write_text_prop("in", transport->name);
        }
    }
    if (sym != nullptr) {
        space_form();
        start_form("sym");
        add_to_form(printed_symbol(c_string(sym)).c_str());
        end_form();
    }
    if (all || module->def_unit_props)
        write_unit_properties(unit);
    if (all || module->def_unit_acts)
        write_unit_act(unit);
    if (all || module->def_unit_plans)
        write_unit_plan(unit);
    end_form();
    newline_form();
}

}  // namespace

void write_players()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->player != nullptr)
            write_player(side->player);
}

void write_player(a_player *player)
{
    if (player == nullptr || player->side == nullptr)
        return;
    start_form("player");
    add_num_to_form(player->id);
    const struct {
        const char *name;
        const char *value;
    } texts[] = {{"name", player->name},
                 {"config-name", player->config_name},
                 {"display-name", player->display_name},
                 {"ai-type-name", player->ai_type_name}};
    for (const auto &text : texts) {
        if (!nonempty_text(text.value))
            continue;
        newline_form();
        write_text_prop(text.name, text.value);
    }
    end_form();
    newline_form();
}

void write_units(a_module *module)
{
    const int byid = module->def_all || module->def_unit_ids ? 1 : 0;
    // In a networked game one copy saves alone, so its save must leave the
    // game as the other copies have it: the dead stay in the lists (the
    // checksum counts them) and the side lists keep their order (the order
    // units act in).  The living units are written in the order the sort
    // would give them, from a sorted copy, so that the file is the one a
    // save that flushes and sorts writes.
    const bool leave_lists = networked_game();
    if (!leave_lists) {
        flush_dead_units();
        sort_units(byid);
    }
    // Each side's living units in the order they are written.
    std::vector<a_unit *> units;
    auto units_of = [&](a_side *side) -> const std::vector<a_unit *> & {
        units.clear();
        a_unit *head = side->unithead;
        if (head == nullptr)
            return units;
        for (a_unit *unit = head->next; unit != nullptr && unit != head; unit = unit->next)
            if (alive(unit))
                units.push_back(unit);
        // The order sort_units gives, which is stable.
        if (leave_lists)
            std::stable_sort(units.begin(), units.end(), [byid](const a_unit *a, const a_unit *b) {
                return byid ? a->id < b->id : compare_units(a, b) < 0;
            });
        return units;
    };
    int living = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        a_unit *head = side->unithead;
        if (head == nullptr)
            continue;
        for (a_unit *unit = head->next; unit != nullptr && unit != head; unit = unit->next)
            if (alive(unit))
                ++living;
    }
    add_text_to_form(" ;");
    add_num_to_form(living);
    add_text_to_form(" units");
    newline_form();
    start_form("unit-defaults");
    end_form();
    newline_form();
    if (Debug)
        debug_printf("Writing %d units ...\n", numliveunits);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        for (a_unit *unit : units_of(side)) {
            write_unit(unit, module);
            if (Debug)
                debug_printf("Wrote %s\n", unit_desig(unit));
        }
        newline_form();
    }
    if (Debug)
        debug_printf("... Done writing units.\n");
}

void write_unit_properties(a_unit *unit)
{
    int u = unit->type;
    write_num_prop("nb", unit->number, 0, 0, 0);
    write_num_prop("hp", unit->hp, u_hp_max(u), 0, 0);
    write_num_prop("cp", unit->cp, u_cp(u), 0, 0);
    write_num_prop("cxp", unit->cxp, 0, 0, 0);
    write_num_prop("mo", unit->morale, 0, 0, 0);
    write_num_prop("trk", unit->tracking, 0, 0, 0);
    write_utype_value_list("tp", unit->tooling, 0, 0);
    if (unit->opinions != nullptr)
        write_side_value_list("opinions", unit->opinions, highest_side_number_in_use() + 1, 0, 0);
    write_mtype_value_list("m", unit->supply, -1, 0);
    a_unit_extras *extras = unit->extras;
    write_num_prop("point-value", extras != nullptr ? extras->point_value : -1, -1, 0, 0);
    write_num_prop("appear", extras != nullptr ? extras->appear : -1, -1, 0, 0);
    write_num_prop("disappear", extras != nullptr ? extras->disappear : -1, -1, 0, 0);
    if (extras != nullptr && extras->sides != nullptr)
        write_lisp_prop("sides", extras->sides, lispnil, 0, 1, 0);
    if (!u_advanced(u))
        return;
    write_num_prop("size", unit->size, 0, 0, 0);
    write_num_prop("reach", unit->reach, 0, 0, 0);
    write_num_prop("usedcells", unit->usedcells, 0, 0, 0);
    write_num_prop("maxcells", unit->maxcells, 1, 0, 0);
    write_num_prop("curadv", unit->curadvance, -1, 0, 0);
    write_num_prop("popul", unit->population, 1, 0, 0);
    write_mtype_value_list("prod", unit->production, 0, 0);
    write_num_prop("autoplan", unit->autoplan, 0, 0, 0);
    write_num_prop("cpstash", unit->cp_stash, 0, 0, 0);
    write_num_prop("autobuild", unit->autobuild, 0, 0, 0);
    write_num_prop("autoresearch", unit->autoresearch, 0, 0, 0);
    write_num_prop("creation-id", unit->creation_id, 0, 0, 0);
}

void write_unit_act(a_unit *unit)
{
    const a_actorstate *act = unit->act;
    if (!alive(unit) || act == nullptr)
        return;
    int u = unit->type;
    int acp = u_acp(u);
    // A complete unit whose points lie below the type's least (as a fresh
    // action state has them) is given a turn's points when the game is
    // read and placed: written so, the text is what reading it gives.
    int current = act->acp, initial = act->initacp;
    if (completed(unit) && (current < u_acp_min(u) || initial < u_acp_min(u)))
        current = initial = acp;
    bool prepared = act->nextaction.type != 0;
    if (current == acp && initial == acp && act->actualmoves == 0 && !prepared)
        return;
    newline_form();
    space_form();
    write_num_prop("acp", current, acp, 0, 0);
    write_num_prop("acp0", initial, acp, 0, 0);
    write_num_prop("am", act->actualmoves, 0, 0, 0);
    if (prepared)
        write_action(&act->nextaction, unit->id);
}

void write_unit_plan(a_unit *unit)
{
    const a_plan *plan = unit->plan;
    if (!alive(unit) || plan == nullptr)
        return;
    newline_form();
    space_form();
    space_form();
    start_form("plan");
    bool known = plan->type >= 0 && plan->type < NUMPLANTYPES;
    add_to_form(plantypenames[known ? plan->type : PLAN_NONE]);
    add_num_to_form(plan->creation_turn);
    write_num_prop("initial-turn", plan->initial_turn, 0, 0, 0);
    write_num_prop("final-turn", plan->final_turn, 0, 0, 0);
    write_bool_prop("asleep", plan->asleep, 0, 0, 0);
    write_bool_prop("reserve", plan->reserve, 0, 0, 0);
    write_bool_prop("delayed", plan->delayed, 0, 0, 0);
    write_bool_prop("wait", plan->waitingfortasks, 0, 0, 0);
    write_bool_prop("ai-control", plan->aicontrol, 1, 0, 0);
    write_bool_prop("supply-alarm", plan->supply_alarm, 1, 0, 0);
    write_bool_prop("supply-is-low", plan->supply_is_low, 0, 0, 0);
    write_bool_prop("wait-transport", plan->wait_transport, 0, 0, 0);
    if (plan->goal != nullptr)
        write_goal(plan->goal, "goal");
    if (plan->formation != nullptr)
        write_goal(plan->formation, "formation");
    if (plan->tasks != nullptr) {
        space_form();
        start_form("tasks");
        for (a_task *task = plan->tasks; task != nullptr; task = task->next)
            write_task(task);
        end_form();
    }
    end_form();
}

void write_task(a_task *task)
{
    if (task->type < 0 || task->type >= NUMTASKTYPES) {
        run_warning("Bad task type %d while writing, skipping it", task->type);
        return;
    }
    const a_taskdefn &defn = taskdefns[task->type];
    space_form();
    start_form(defn.name);
    add_num_to_form(task->execnum);
    add_num_to_form(task->retrynum);
    int nargs = task_saved_arg_count(task->type);
    for (int i = 0; i < nargs && i < 6; ++i)
        add_num_to_form(task->args[i]);
    end_form();
}

void write_goal(a_goal *goal, const char *keyword)
{
    space_form();
    start_form(keyword);
    add_num_to_form(side_number(goal->side));
    add_num_to_form(goal->tf);
    bool known = goal->type >= 0 && goal->type < NUMGOALTYPES;
    const a_goaldefn *defn = known ? &goaldefns[goal->type] : nullptr;
    add_to_form(defn != nullptr ? defn->name : "no-goal");
    int nargs = defn != nullptr ? static_cast<int>(strlen(defn->argtypes)) : 0;
    for (int i = 0; i < nargs && i < 6; ++i)
        add_num_to_form(goal->args[i]);
    end_form();
}

void write_history()
{
    for (a_pastunit *past = past_unit_list; past != nullptr; past = past->next)
        write_past_unit(past);
    newline_form();
    if (history != nullptr) {
        for (a_histevent *event = history->next; event != nullptr && event != history;
             event = event->next)
            write_history_event(event);
    }
    newline_form();
}

void write_past_unit(a_pastunit *past)
{
    start_form("exu");
    add_num_to_form(past->id);
    add_to_form(escaped_utype_name(past->type).c_str());
    add_num_to_form(past->x);
    add_num_to_form(past->y);
    add_num_to_form(past->side != nullptr ? side_number(past->side) : 0);
    write_num_prop("z", past->z, 0, 0, 0);
    if (nonempty_text(past->name))
        write_text_prop("n", past->name);
    write_num_prop("nb", past->number, 0, 0, 0);
    end_form();
    newline_form();
}

void write_history_event(a_histevent *event)
{
    if (event->start_date < 0)
        return;
    if (event->type < 0 || event->type >= NUMHEVTTYPES)
        return;
    const a_hevt_defn &defn = hevtdefns[event->type];
    start_form("evt");
    add_num_to_form(event->start_date);
    add_to_form(defn.name);
    if (event->observers == ALLSIDES)
        add_to_form("all");
    else
        add_num_to_form(event->observers);
    const char *letters = defn.datadescs;
    for (int i = 0; letters[i] != '\0' && i < MAXHEVTPARMS; ++i) {
        if (strchr("SUmnsuxy", letters[i]) != nullptr)
            add_num_to_form(event->data[i]);
        else
            run_warning("'%c' is not a recognized history data desc char", letters[i]);
    }
    end_form();
    newline_form();
}

void write_namers()
{
    if (namerlist == nullptr)
        return;
    for (a_obj *rest = namerlist; consp(rest); rest = cdr(rest)) {
        a_obj *namer = car(rest);
        if (!pointerp(namer))
            continue;
        start_form("namer");
        add_to_form(printed_symbol(c_string(namer->v.ptr.name)).c_str());
        newline_form();
        space_form();
        space_form();
        a_obj *method = reinterpret_cast<a_obj *>(pointer_data(namer));
        add_obj_to_form(method != nullptr ? method : lispnil);
        newline_form();
        space_form();
        space_form();
        end_form();
        newline_form();
        newline_form();
    }
}

void write_image_families()
{
    // Families go only to a file; the packet carries none.
    if (write_output == nullptr || recorded_imfs == nullptr || num_recorded_imfs <= 0)
        return;
    // In name order (bytes compared), so that the file does not depend on
    // the order in which the interface first met the families.
    std::sort(recorded_imfs, recorded_imfs + num_recorded_imfs,
              [](const a_image_family *a, const a_image_family *b) {
                  return strcmp(a->name, b->name) < 0;
              });
    for (int i = 0; i < num_recorded_imfs; ++i)
        write_imf(write_output, recorded_imfs[i]);
}
