// Stand-ins for game setup, behind setup/init.h.
#include "setup/init.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "core/tables.h"
#include "ai/ai.h"
#include "gdl/read.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "world/world.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/history.h"
#include "world/score.h"
#include "rules/actions.h"
#include "gdl/write.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "setup/mknames.h"
#include "setup/mkrivers.h"
#include "setup/mkroads.h"
#include "setup/mkterr.h"
#include "setup/mkunits.h"
#include "text/nlang.h"

// Replaced by the synthesis methods' own default list when game setup is
// built.
void default_synthesis_methods() { set_g_synth_methods(lispnil); }

// Replaced by the namers' own, which also forgets the side library's totals.
void init_namers() { namerlist = lispnil; }

// Replaced by the namers' own: only in-order lists give names yet.
const char *run_namer(a_obj *namer)
{
    a_obj *method = reinterpret_cast<a_obj *>(namer->v.ptr.data);
    if (consp(method) && symbolp(car(method)) && strcmp(c_string(car(method)), "in-order") == 0
        && consp(cdr(method))) {
        const char *name = c_string(cadr(method));
        set_cdr(method, cddr(method));
        return name;
    }
    return "?no more names?";
}

// Replaced by the namers' own: numbers every unit, side by side.
int name_units_randomly(int, int)
{
    sort_units(1);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->unithead == nullptr)
            continue;
        for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
            assign_unit_number(unit);
            make_up_unit_name(unit);
        }
    }
    return 1;
}

// Replaced by the namers' own: a side is named by its letter.
void make_up_side_name(a_side *side)
{
    if (side == nullptr || side == indepside)
        return;
    char letter[2] = {static_cast<char>(64 + side_number(side)), '\0'};
    char noun[8];
    snprintf(noun, sizeof noun, "%cian", letter[0]);
    side->name = copy_string(letter);
    side->noun = copy_string(noun);
}

// Replaced by the final initialisation: only the world, the scores, the
// run's bounds and the history are made ready.
void final_init()
{
    init_scores();
    final_init_world();
    init_run();
    start_history();
}

int already_seen_chance(a_side *side, a_unit *unit)
{
    bool independent = unit->side == nullptr || unit->side == indepside;
    int16_t *chances = side == nullptr ? nullptr
                       : independent   ? side->already_seen_independent
                                       : side->already_seen;
    if (chances != nullptr && chances[unit->type] >= 0)
        return chances[unit->type];
    return independent ? u_already_seen_indep(unit->type) : u_already_seen(unit->type);
}

// Replaced by the terrain synthesis.
int make_fractal_terrain(int, int) { return 0; }
int make_random_terrain(int, int) { return 0; }
int make_earthlike_terrain(int, int) { return 0; }
int make_maze_terrain(int, int) { return 0; }
int name_geographical_features(int, int) { return 0; }
void add_edge_terrain() {}

// Replaced by the rivers and the roads.
int make_rivers(int, int) { return 0; }
int make_roads(int, int) { return 0; }

// Replaced by game setup's own.
void init_supply(a_unit *unit)
{
    if (unit->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m)
        unit->supply[m] = static_cast<int16_t>(
            std::min(um_initial(unit->type, m), um_storage_x(unit->type, m)));
}

// Replaced by game setup's own.
void assign_unit_number(a_unit *unit)
{
    a_side *side = unit->side;
    if (side == nullptr || side == indepside || !u_assign_number(unit->type)
        || side->next_numbers == nullptr) {
        set_unit_number(unit, 0);
        return;
    }
    // The counter stays at the highest number once it gets there.
    int16_t &next = side->next_numbers[unit->type];
    set_unit_number(unit, next);
    next = saturated<int16_t>(next + 1);
}

// Replaced by game setup's own; without namers no name is made up.
void make_up_unit_name(a_unit *) {}

int name_in_use(a_side *side, const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    for (a_side *side2 = sidelist; side2 != nullptr; side2 = side2->next) {
        if (side2 == side)
            continue;
        for (const char *text : {side2->name, side2->noun, side2->plural_noun,
                                 side2->adjective, side2->color})
            if (text != nullptr && strcmp(text, name) == 0)
                return 1;
    }
    return 0;
}

// Replaced by game setup's own, which also names the side.
a_side *make_up_a_side()
{
    if (numsides >= g_sides_max())
        return nullptr;
    a_side *side = create_side();
    if (side != nullptr && side_defaults != nullptr)
        fill_in_side(side, side_defaults, 0);
    return side;
}

// Replaced by the synthesis driver.
void run_synth_methods() {}

// Replaced by the synthesis driver's table, whose rows count their uses;
// until then the methods are known by name and none has run.
int get_synth_method_uses(int keyword, int *calls, int *runs)
{
    static const int methods[] = {
        K_MAKE_FRACTAL_PERCENTILE_TERRAIN, K_MAKE_RANDOM_TERRAIN, K_MAKE_EARTHLIKE_TERRAIN,
        K_MAKE_MAZE_TERRAIN, K_MAKE_RIVERS, K_MAKE_COUNTRIES, K_MAKE_INDEPENDENT_UNITS,
        K_MAKE_INITIAL_MATERIALS, K_NAME_UNITS_RANDOMLY, K_NAME_GEOGRAPHICAL_FEATURES,
        K_MAKE_ROADS, K_MAKE_WEATHER, K_MAKE_RANDOM_DATE,
    };
    for (int method : methods) {
        if (method == keyword) {
            *calls = *runs = 0;
            return 1;
        }
    }
    return 0;
}

a_obj *namerlist = nullptr;

a_obj *make_namer(a_obj *symbol, a_obj *method)
{
    // The pointer object keeps the method form in its data word.
    a_obj *namer = new_pointer(symbol, reinterpret_cast<char *>(method));
    a_obj *cell = cons(namer, lispnil);
    if (namerlist == nullptr || namerlist == lispnil) {
        namerlist = cell;
    } else {
        a_obj *last = namerlist;
        while (consp(cdr(last)))
            last = cdr(last);
        set_cdr(last, cell);
    }
    return namer;
}

// Replaced by the players' set-up: no trial rows are made yet.
void make_trial_assignments() {}

// Replaced by the players' set-up.
int indepside_needed() { return 0; }
