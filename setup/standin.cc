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
#include "turns/run2.h"

// Replaced by game setup's own, which makes the designator buffers exist.
void prealloc_debug() {}

// Replaced by the synthesis methods' own default list when game setup is
// built.
void default_synthesis_methods() { set_g_synth_methods(lispnil); }

int max_zoc_range = -1;
int max_detonate_on_approach_range = -1;
short any_auto_repair = 0;
short *will_be_auto_repaired = nullptr;
short *auto_repair_range_max = nullptr;
short any_auto_change_types = 0;

namespace {

// Resolves the ids a side form gave for its player, its controlling side
// and its self unit.
void resolve_side_ids()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->player_id > 0)
            side->player = find_player(side->player_id);
        if (side->controlled_by_id > 0)
            side->controlled_by = side_n(side->controlled_by_id);
        if (side->self_unit_id > 0)
            side->self_unit = find_unit(side->self_unit_id);
    }
}

// The transport an "in" property names: a unit id, a unit name or a unit
// symbol; null after a warning when there is none.
a_unit *named_transport(a_unit *unit, a_obj *spec)
{
    if (symbolp(spec) && boundp(spec))
        spec = symbol_value(spec);
    a_unit *transport = nullptr;
    if (numberp(spec)) {
        transport = find_unit(c_number(spec));
        if (transport == nullptr)
            init_warning("could not find a transport id %d for %s", c_number(spec),
                         unit_desig(unit));
    } else if (stringp(spec)) {
        transport = find_unit_by_name(c_string(spec));
        if (transport == nullptr)
            init_warning("could not find a transport named \"%s\" for %s", c_string(spec),
                         unit_desig(unit));
    } else if (symbolp(spec)) {
        transport = find_unit_by_symbol(spec);
        if (transport == nullptr)
            init_warning("could not find a transport with sym \"%s\" for %s", c_string(spec),
                         unit_desig(unit));
    } else {
        char printed[256];
        sprintlisp(printed, spec, sizeof printed - 1);
        init_warning("could not find transport %s for %s", printed, unit_desig(unit));
    }
    return transport;
}

// A living transport that is neither the unit nor carried by it.
bool can_go_into(const a_unit *unit, const a_unit *transport)
{
    if (!alive(transport))
        return false;
    for (const a_unit *outer = transport; outer != nullptr; outer = outer->transport)
        if (outer == unit)
            return false;
    return true;
}

bool type_fits_cell(a_unit *unit, int x, int y)
{
    return type_can_occupy_cell(unit->type, x, y) && type_survives_in_cell(unit->type, x, y);
}

// Puts a unit read at an interior cell there, aboard a friendly unit of the
// cell, or there with the units of the cell it can carry taken aboard.
void place_read_unit_in_cell(a_unit *unit, int x, int y)
{
    if (type_fits_cell(unit, x, y)) {
        enter_cell(unit, x, y);
    } else if (area.units != nullptr) {
        for (a_unit *carrier = unit_at(x, y); carrier != nullptr; carrier = carrier->nexthere) {
            if (unit_trusts_unit(carrier, unit) && can_occupy(unit, carrier)
                && transport_depth_allows(unit, carrier)) {
                enter_transport(unit, carrier);
                break;
            }
        }
    }
    // Taking aboard only helps a unit that survives in the cell; units
    // taken aboard go back when it still finds no room.
    if (!inside_area(unit->x, unit->y) && area.units != nullptr
        && type_survives_in_cell(unit->type, x, y)) {
        std::vector<a_unit *> taken;
        for (a_unit *other = unit_at(x, y); other != nullptr; other = other->nexthere)
            if (other != unit && other->transport == nullptr && unit_trusts_unit(unit, other)
                && can_occupy(other, unit) && transport_depth_allows(other, unit))
                taken.push_back(other);
        for (a_unit *other : taken) {
            leave_cell(other);
            enter_transport(other, unit);
        }
        if (type_fits_cell(unit, x, y)) {
            enter_cell(unit, x, y);
        } else {
            for (a_unit *other : taken) {
                if (other->transport != unit)
                    continue;
                leave_transport(other);
                enter_cell(other, x, y);
            }
        }
    }
    if (!inside_area(unit->x, unit->y))
        init_warning("Can't put %s at %d,%d (%s)", unit_desig(unit), x, y,
                     type_can_occupy_cell(unit->type, x, y) ? "deadly terrain" : "no room");
    unit->prevx = unit->prevy = -1;
}

// Puts one unit of the unit list where its form said.
void place_read_unit(a_unit *unit)
{
    if (!alive(unit)) {
        if (inside_area(unit->x, unit->y))
            leave_cell(unit);
        if (unit->transport != nullptr)
            leave_transport(unit);
        return;
    }
    if (unit->transport_spec != nullptr && unit->transport_spec != lispnil) {
        a_unit *transport = named_transport(unit, unit->transport_spec);
        if (transport != nullptr && !can_go_into(unit, transport)) {
            init_warning("could not put %s into %s", unit_desig(unit), unit_desig(transport));
            return;
        }
        if (transport != nullptr && transport != unit->transport) {
            if (unit->transport != nullptr)
                leave_transport(unit);
            enter_transport(unit, transport);
            // Nested too deep: the transport counts as one without room.
            if (alive(unit) && unit->transport != transport) {
                int x = transport->x, y = transport->y;
                if (!inside_area(x, y)) {
                    x = transport->prevx;
                    y = transport->prevy;
                }
                if (inside_area(x, y))
                    place_read_unit_in_cell(unit, x, y);
            }
        }
        return;
    }
    if (inside_area(unit->x, unit->y))
        return;
    int x = unit->prevx, y = unit->prevy;
    if (inside_area(x, y)) {
        place_read_unit_in_cell(unit, x, y);
    } else if ((x != -1 || y != -1) && unit->cp >= 0) {
        unit->cp = -1;
        if (area.fullwidth == 0 && area.fullheight == 0)
            init_warning("%s is at offworld location, left there", unit_desig(unit));
    }
}

// Numbering, action state, plan and formation leader of a placed unit.
void settle_read_unit(a_unit *unit)
{
    a_side *side = unit->side;
    if (side == nullptr) {
        set_unit_number(unit, 0);
    } else if (unit->number > 0 && side->next_numbers != nullptr) {
        int16_t &next = side->next_numbers[unit->type];
        if (next < int64_t{unit->number} + 1)
            next = saturated<int16_t>(int64_t{unit->number} + 1);
    }
    int u = unit->type;
    if (completed(unit)) {
        if (unit->act == nullptr)
            init_unit_actorstate(unit, 1);
        if (a_actorstate *act = unit->act) {
            if (act->acp < u_acp_min(u) || act->initacp < u_acp_min(u))
                act->acp = act->initacp = static_cast<int16_t>(u_acp(u));
        }
        if (unit->plan == nullptr)
            init_unit_plan(unit);
    }
    a_plan *plan = unit->plan;
    if (plan != nullptr && plan->formation != nullptr && plan->formation->args[0] > 0) {
        int leader_id = plan->formation->args[0];
        plan->leader = find_unit(leader_id);
        if (plan->leader == nullptr) {
            init_warning("%s missing leader #%d, cancelling formation", unit_desig(unit),
                         leader_id);
            plan->formation = nullptr;
        }
    }
}

// Puts the units a module defined into their cells and transports and
// makes their numbering, action state, plan and formation consistent.
// Safe to repeat: placed units keep their place.
void place_module_units()
{
    if (numutypes > 0)
        shortest_unique_name(0);
    resolve_side_ids();
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        place_read_unit(unit);
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit))
            settle_read_unit(unit);
}


// The largest entry of a unit-by-unit table, -1 without unit types.
int largest_uu_entry(int (*table)(int, int))
{
    int most = -1;
    for (int u1 = 0; u1 < numutypes; ++u1)
        for (int u2 = 0; u2 < numutypes; ++u2)
            most = std::max(most, table(u1, u2));
    return most;
}

void compute_max_zoc_range() { max_zoc_range = largest_uu_entry(uu_zoc_range); }

}  // namespace

// Replaced by game setup's validity check.
void check_game_validity()
{
    if (canaddutype)
        disallow_more_unit_types();
    if (canaddttype)
        disallow_more_terrain_types();
    canaddmtype = 0;
    canaddatype = 0;
    place_module_units();
    compute_max_zoc_range();
}

// Replaced by game setup's own.
void calculate_globals()
{
    max_detonate_on_approach_range = largest_uu_entry(uu_detonate_approach_range);
    for (int u1 = 0; u1 < numutypes; ++u1)
        for (int u2 = 0; u2 < numutypes; ++u2)
            if (uu_auto_repair(u1, u2) > 0)
                any_auto_repair = 1;
    if (any_auto_repair && will_be_auto_repaired == nullptr) {
        will_be_auto_repaired = static_cast<short *>(xmalloc(numutypes * sizeof(short)));
        auto_repair_range_max = static_cast<short *>(xmalloc(numutypes * sizeof(short)));
        for (int u2 = 0; u2 < numutypes; ++u2) {
            will_be_auto_repaired[u2] = 0;
            auto_repair_range_max[u2] = -1;
            for (int u1 = 0; u1 < numutypes; ++u1) {
                if (uu_auto_repair(u1, u2) > 0) {
                    will_be_auto_repaired[u2] = 1;
                    auto_repair_range_max[u2] = saturated<short>(
                        std::max<int>(auto_repair_range_max[u2], uu_auto_repair_range(u1, u2)));
                }
            }
        }
    }
    for (int u = 0; u < numutypes; ++u)
        if (u_auto_upgrade_to(u) >= 0 && u_auto_upgrade_to(u) < numutypes)
            any_auto_change_types = 1;
}

// Replaced by game setup's own, in the same order.
void init_data_structures()
{
    init_xrandom(-1);
    init_lisp();
    init_types();
    init_globals();
    init_namers();
    init_world();
    init_history();
    init_sides();
    init_units();
    init_scorekeepers();
    init_actions();
    init_write();
    curdatestr[0] = '\0';
}

// Replaced by the namers' own, which also forgets the side library's totals.
void init_namers() { namerlist = lispnil; }

// Replaced by the name that game setup's init_library_path sets.
const char *standard_game_name = "standard";

// Replaced by game setup's library list: the directories in search order.
a_library_path *pelko_libs = nullptr;
// Replaced by game setup's own: the last directory given on the command line.
a_library_path *last_user_pelko_lib = nullptr;

namespace {

a_library_path *new_library_path(const char *dir)
{
    auto *lib = static_cast<a_library_path *>(xmalloc(sizeof(a_library_path)));
    lib->path = copy_string(dir);
    return lib;
}

}  // namespace

// Replaced by game setup's own: the library and images directories.
void init_library_path(const char *dir)
{
    const char *env = getenv("ZODUVEVO");
    const char *libdir;
    if (env && *env)
        libdir = env;
    else if (dir && *dir)
        libdir = dir;
    else
        libdir = default_library_pathname();
    pelko_libs = new_library_path(libdir);
    pelko_libs->next = new_library_path(default_images_pathname(libdir));
    last_user_pelko_lib = nullptr;
    const char *standard = getenv("PELKOSTANDARDGAME");
    standard_game_name = copy_string(standard && *standard ? standard : "standard");
}

// Replaced by game setup's own: adds a command-line directory; null empties.
void add_library_path(const char *dir)
{
    if (dir == nullptr) {
        pelko_libs = nullptr;
        last_user_pelko_lib = nullptr;
        return;
    }
    a_library_path *lib = new_library_path(dir);
    if (last_user_pelko_lib) {
        lib->next = last_user_pelko_lib->next;
        last_user_pelko_lib->next = lib;
    } else {
        lib->next = pelko_libs;
        pelko_libs = lib;
    }
    last_user_pelko_lib = lib;
}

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

namespace {

void free_library_paths(a_library_path *lib)
{
    while (lib != nullptr) {
        a_library_path *next = lib->next;
        free(lib->path);
        free(lib);
        lib = next;
    }
}

}  // namespace

void reset_setup()
{
    free_library_paths(pelko_libs);
    pelko_libs = nullptr;
    last_user_pelko_lib = nullptr;
    standard_game_name = "standard";
    namerlist = nullptr;
    max_zoc_range = -1;
    max_detonate_on_approach_range = -1;
    free(will_be_auto_repaired);
    will_be_auto_repaired = nullptr;
    free(auto_repair_range_max);
    auto_repair_range_max = nullptr;
    any_auto_repair = 0;
    any_auto_change_types = 0;
}

// Replaced by the players' set-up: no trial rows are made yet.
void make_trial_assignments() {}

// Replaced by the players' set-up.
int indepside_needed() { return 0; }
