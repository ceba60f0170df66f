// Start-up of a game: every area's data in its starting state, the library
// directories and the default game, the check of a loaded design (with the
// placement of the units the module defined) and the values the rules
// derive once from the whole design.
#include "setup/init.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/probe.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "rules/actions.h"
#include "text/nlang.h"
#include "turns/research.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

int max_zoc_range = -1;
int max_detonate_on_approach_range = -1;
short any_auto_repair = 0;
short *will_be_auto_repaired = nullptr;
short *auto_repair_range_max = nullptr;
short any_auto_change_types = 0;

namespace {

const char *const default_standard_game = "standard";

}  // namespace

const char *standard_game_name = default_standard_game;
a_library_path *pelko_libs = nullptr;
a_library_path *last_user_pelko_lib = nullptr;

// ---- Start-up ----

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
    init_nlang();
    init_help();
    init_scorekeepers();
    init_actions();
    init_tasks();
    init_ai_types();
    init_write();
    curdatestr[0] = '\0';
}

void prealloc_debug()
{
    side_desig(nullptr);
    player_desig(nullptr);
    unit_desig(nullptr);
}

// ---- Library directories ----

namespace {

// A list entry that owns the text given, which xmalloc made.
a_library_path *new_library_path(char *owned_path)
{
    auto *lib = static_cast<a_library_path *>(xmalloc(sizeof(a_library_path)));
    lib->path = owned_path;
    lib->next = nullptr;
    return lib;
}

void forget_standard_game_name()
{
    if (standard_game_name != default_standard_game)
        free(const_cast<char *>(standard_game_name));
    standard_game_name = default_standard_game;
}

}  // namespace

void free_library_paths()
{
    a_library_path *lib = pelko_libs;
    while (lib != nullptr) {
        a_library_path *next = lib->next;
        free(lib->path);
        free(lib);
        lib = next;
    }
    pelko_libs = nullptr;
    last_user_pelko_lib = nullptr;
}

void init_library_path(const char *dir)
{
    const char *env = getenv("ZODUVEVO");
    char *libdir;
    if (env != nullptr && env[0] != '\0')
        libdir = copy_string(env);
    else if (dir != nullptr && dir[0] != '\0')
        libdir = copy_string(dir);
    else
        libdir = default_library_pathname();
    free_library_paths();
    pelko_libs = new_library_path(libdir);
    pelko_libs->next = new_library_path(default_images_pathname(libdir));
    last_user_pelko_lib = nullptr;
    forget_standard_game_name();
    const char *standard = getenv("PELKOSTANDARDGAME");
    if (standard != nullptr && standard[0] != '\0')
        standard_game_name = copy_string(standard);
}

void add_library_path(const char *dir)
{
    if (dir == nullptr) {
        free_library_paths();
        return;
    }
    a_library_path *lib = new_library_path(copy_string(dir));
    if (last_user_pelko_lib != nullptr) {
        lib->next = last_user_pelko_lib->next;
        last_user_pelko_lib->next = lib;
    } else {
        lib->next = pelko_libs;
        pelko_libs = lib;
    }
    last_user_pelko_lib = lib;
}

// ---- Placing the module's units ----

namespace {

// Resolves the ids a side form gave for its player, its controlling side
// and its self unit.
void resolve_side_ids()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        // Player ids start at 0; a side without "player" holds -1.
        if (side->player_id >= 0)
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

// The search for a carrier among the units of a stack, for every read unit
// of one type and side that the stack's cell gets.  While the units are
// placed, a unit of the stack that refused such a unit refuses every later
// one: whether it trusts the side is fixed, and its occupants only grow
// while nothing leaves the cell, and each of the transport rule's limits
// (per type, facilities, movers, occupants, room) only tightens as they do.
// So the search goes on where the last one stopped: next is the first unit
// not yet known to refuse, and the units that entered the stack before it
// since are asked first, in stack order.  Whatever takes a unit out of the
// cell or out of one of its transports forgets the cell's searches.
struct by_stack_order {
    bool operator()(const a_unit *a, const a_unit *b) const { return unit_goes_before(a, b); }
};

struct carrier_search {
    a_unit *next = nullptr;
    size_t seen = 0;  // entries of the cell's log of entered units taken in
    std::set<a_unit *, by_stack_order> entered_before;
};

struct cell_searches {
    std::vector<a_unit *> entered;  // units that entered the stack, in turn
    std::map<std::pair<int, const a_side *>, carrier_search> by_kind;
};

std::unordered_map<int32_t, cell_searches> carrier_searches;

void forget_carrier_searches(int x, int y)
{
    if (inside_area(x, y))
        carrier_searches.erase(cell_index(x, y));
}

void note_entered_stack(a_unit *unit)
{
    if (!inside_area(unit->x, unit->y) || unit->transport != nullptr)
        return;
    auto found = carrier_searches.find(cell_index(unit->x, unit->y));
    if (found != carrier_searches.end())
        found->second.entered.push_back(unit);
}

// Counts the carrier among the units of stacks looked at (visits).
bool carries_read_unit(a_unit *carrier, a_unit *unit, int64_t &visits)
{
    ++visits;
    return unit_trusts_unit(carrier, unit) && can_occupy(unit, carrier);
}

// The first unit of the stack at (x, y), in stack order, that trusts the
// unit, has room for it and lets it in without nesting too deep; null when
// none does.  Counts the units it asks (visits).
a_unit *first_carrier_in_stack(a_unit *unit, int x, int y, int64_t &visits)
{
    a_unit *first = unit_at(x, y);
    // A unit that stands in a stack itself (placed again by a repeated
    // check) would count as refusing itself: it walks the stack as it is.
    if (inside_area(unit->x, unit->y) && unit->transport == nullptr) {
        for (a_unit *carrier = first; carrier != nullptr; carrier = carrier->nexthere)
            if (carries_read_unit(carrier, unit, visits) && transport_depth_allows(unit, carrier))
                return carrier;
        return nullptr;
    }
    // A unit of the stack is carried by nothing, so the depth it allows
    // the unit is the same for all of them.
    if (first == nullptr || !transport_depth_allows(unit, first))
        return nullptr;
    cell_searches &cell = carrier_searches[cell_index(x, y)];
    auto [at, fresh] = cell.by_kind.try_emplace({unit->type, unit->side});
    carrier_search &search = at->second;
    if (fresh) {
        search.next = first;
        search.seen = cell.entered.size();
    }
    for (; search.seen < cell.entered.size(); ++search.seen) {
        a_unit *entered = cell.entered[search.seen];
        if (search.next == nullptr || unit_goes_before(entered, search.next))
            search.entered_before.insert(entered);
    }
    while (!search.entered_before.empty()) {
        a_unit *carrier = *search.entered_before.begin();
        if (carries_read_unit(carrier, unit, visits))
            return carrier;
        search.entered_before.erase(search.entered_before.begin());
    }
    for (; search.next != nullptr; search.next = search.next->nexthere)
        if (carries_read_unit(search.next, unit, visits))
            return search.next;
    return nullptr;
}

// Puts a unit read at an interior cell there, aboard a friendly unit of the
// cell, or there with the units of the cell it can carry taken aboard.
void place_read_unit_in_cell(a_unit *unit, int x, int y)
{
    int64_t visits = 0, boarder_visits = 0;
    // The stack is walked only when a type in it could carry the unit, or
    // be carried by it: the stack's per-type counts tell, so a crowded cell
    // of units that carry nothing costs no more than an empty one.
    if (type_fits_cell(unit, x, y)) {
        if (enter_cell(unit, x, y))
            note_entered_stack(unit);
    } else if (area.units != nullptr && cell_may_hold_transport_for(unit->type, x, y, 1)) {
        a_unit *carrier = first_carrier_in_stack(unit, x, y, visits);
        probe_carrier_chosen(unit, x, y, carrier);
        if (carrier != nullptr)
            enter_transport(unit, carrier);
    }
    // Taking aboard only helps a unit that survives in the cell; units
    // taken aboard go back when it still finds no room.
    if (!inside_area(unit->x, unit->y) && area.units != nullptr
        && type_survives_in_cell(unit->type, x, y)
        && cell_may_hold_transport_for(unit->type, x, y, 0)) {
        std::vector<a_unit *> taken;
        for (a_unit *other = unit_at(x, y); other != nullptr; other = other->nexthere) {
            ++boarder_visits;
            if (other != unit && other->transport == nullptr && unit_trusts_unit(unit, other)
                && can_occupy(other, unit) && transport_depth_allows(other, unit))
                taken.push_back(other);
        }
        if (!taken.empty())
            forget_carrier_searches(x, y);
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
    probe_count(PROBE_CARRIER_VISITS, visits);
    probe_count(PROBE_BOARDER_VISITS, boarder_visits);
}

// Puts one unit of the unit list where its form said.
void place_read_unit(a_unit *unit)
{
    if (!alive(unit)) {
        if (inside_area(unit->x, unit->y)) {
            forget_carrier_searches(unit->x, unit->y);
            leave_cell(unit);
        }
        if (unit->transport != nullptr) {
            forget_carrier_searches(unit->transport->x, unit->transport->y);
            leave_transport(unit);
        }
        return;
    }
    if (unit->transport_spec != nullptr && unit->transport_spec != lispnil) {
        a_unit *transport = named_transport(unit, unit->transport_spec);
        if (transport != nullptr && !can_go_into(unit, transport)) {
            init_warning("could not put %s into %s", unit_desig(unit), unit_desig(transport));
            return;
        }
        if (transport != nullptr && transport != unit->transport) {
            if (unit->transport != nullptr) {
                forget_carrier_searches(unit->transport->x, unit->transport->y);
                leave_transport(unit);
            }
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
            release_goal(plan->formation);
            plan->formation = nullptr;
        }
    }
}

}  // namespace

void place_module_units()
{
    if (numutypes > 0)
        shortest_unique_name(0);
    resolve_side_ids();
    placing_read_units = 1;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        place_read_unit(unit);
    placing_read_units = 0;
    std::unordered_map<int32_t, cell_searches>().swap(carrier_searches);
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit))
            settle_read_unit(unit);
}

// ---- The validity check ----

namespace {

// The largest entry of a unit-by-unit table, -1 without unit types.
int largest_uu_entry(int (*table)(int, int))
{
    int most = -1;
    for (int u1 = 0; u1 < numutypes; ++u1)
        for (int u2 = 0; u2 < numutypes; ++u2)
            most = std::max(most, table(u1, u2));
    return most;
}

// Every element of "synthesis-methods" that names no synthesis method gets
// a warning.
void check_synthesis_methods(a_obj *methods)
{
    for (a_obj *rest = methods; consp(rest); rest = cdr(rest)) {
        a_obj *method = car(rest);
        int calls, runs;
        if (symbolp(method) && get_synth_method_uses(keyword_code(c_string(method)), &calls, &runs))
            continue;
        char printed[256];
        sprintlisp(printed, method, sizeof printed - 1);
        init_warning("bad synthesis method `%s', ignoring", printed);
    }
}

// The name a saved game gives type i of the kind: a unit type's internal
// name, the name of a type of the other kinds.
const char *saved_type_name(int kind, int i)
{
    if (kind == UNIT_KIND)
        return utypes[i].name_internal;
    const a_typekind &desc = typekind(kind);
    const char *name;
    memcpy(&name, desc.record(i) + desc.name_offset, sizeof name);
    return name;
}

// Two types of one kind may not share a name, nor a unit type's display
// name be an earlier unit type's name: a saved game names types by their
// names, and the name reads back as the later type, so that the earlier
// one's tables, units and layers would come back as the other's.
// The kinds in order; of each kind the first pair in index order, the
// earlier type first.
void check_type_names()
{
    for (int kind = 0; kind < NUMTYPEKINDS; ++kind) {
        const int count = *typekind(kind).count;
        std::unordered_map<std::string_view, int> first_of;
        first_of.reserve(static_cast<size_t>(std::max(count, 0)));
        int earlier = -1, later = -1;
        for (int i = 0; i < count; ++i) {
            const char *name = saved_type_name(kind, i);
            if (name == nullptr)
                continue;
            auto [seen, added] = first_of.try_emplace(name, i);
            // The first later type of each name pairs with its first type;
            // the pair of the lowest first type is reported.
            if (!added && (earlier < 0 || seen->second < earlier)) {
                earlier = seen->second;
                later = i;
            }
        }
        // A unit type's display name is bound to it as well, so that a
        // display name that is an earlier unit type's name takes that name
        // from it.
        for (int i = 0; kind == UNIT_KIND && i < count; ++i) {
            const char *shown = utypes[i].name;
            if (shown == nullptr || saved_type_name(kind, i) == nullptr
                || strcmp(shown, saved_type_name(kind, i)) == 0)
                continue;
            auto seen = first_of.find(shown);
            if (seen != first_of.end() && seen->second < i
                && (earlier < 0 || seen->second < earlier)) {
                earlier = seen->second;
                later = i;
            }
        }
        if (earlier >= 0)
            init_error("%s types %d and %d are both named \"%s\"", typekind(kind).name, earlier,
                       later, saved_type_name(kind, earlier));
    }
}

// The design faults of each unit type, in index order; notes whether any
// type moves and whether any acts.
void check_unit_types(bool *movers, bool *actors)
{
    for (int u = 0; u < numutypes; ++u) {
        if (u_available(u) != 1)
            init_error("unit type %d must always be available", u);
        if (u_cp(u) < 0)
            init_error("unit type %d has nonpositive cp", u);
        if (u_hp_max(u) < 1)
            init_error("unit type %d has nonpositive hp", u);
        if (u_parts(u) < 1)
            init_error("unit type %d has nonpositive part count.", u);
        if (u_parts(u) > 0 && u_hp_max(u) % u_parts(u) != 0)
            init_error("unit type %d hp not a multiple of its parts.", u);
        if (u_wrecked_type(u) == u)
            init_error("unit type %d wrecks to same type.", u);
        if (u_speed(u) > 0)
            *movers = true;
        if (u_acp(u) > 0)
            *actors = true;
    }
}

}  // namespace

void check_main_module_read()
{
    const a_module *module = mainmodule;
    if (module == nullptr)
        return;
    std::string what;
    if (module->filename != nullptr && module->filename[0] != '\0')
        what = "The file \"" + std::string(module->filename) + "\"";
    else if (module->name != nullptr && module->name[0] != '\0')
        what = "The module \"" + std::string(module->name) + "\"";
    else
        what = "The unnamed module";
    // The file's own warnings, shown before the error, say more.
    if (!module->loaded)
        init_error("%s was not found, so there is no game to play", what.c_str());
    if (module->forms_read == 0)
        init_error("%s holds no game: not one form could be read from it", what.c_str());
    if (module->forms_taken == 0)
        init_error("%s holds no game: not one of its %lld forms means anything", what.c_str(),
                   static_cast<long long>(module->forms_read));
}

void check_game_validity()
{
    a_obj *methods = g_synth_methods();
    if (canaddttype)
        disallow_more_terrain_types();
    if (canaddutype)
        disallow_more_unit_types();
    // The unit types are final: a game with more than the machine players'
    // tables can hold ends here, before any step walks every pair of types.
    check_worth_table_budget();
    canaddmtype = 0;
    canaddatype = 0;
    place_module_units();
    if (numutypes == 0)
        init_error("no unit types have been defined");
    if (numttypes == 0)
        init_error("no terrain types have been defined");
    int sepmin = g_separation_min(), sepmax = g_separation_max();
    if (sepmin >= 0 && sepmax >= 0 && sepmax < sepmin)
        init_warning("country separations %d to %d screwed up", sepmin, sepmax);
    check_synthesis_methods(methods);
    max_zoc_range = largest_uu_entry(uu_zoc_range);
    check_type_names();
    bool movers = false, actors = false;
    check_unit_types(&movers, &actors);
    if (numutypes > 0 && Debug) {
        if (!actors)
            debug_printf("No actors have been defined.\n");
        if (!movers)
            debug_printf("No movers have been defined.\n");
    }
    if (numttypes > 0 && numcelltypes == 0)
        init_error("no terrain type has been allowed for cells");
    if (Debug) {
        debug_printf("Finished checking game design.\n");
        debug_printf("It defines %d unit types, %d material types, %d terrain types", numutypes,
                     nummtypes, numttypes);
        debug_printf(", %d advance types.\n", numatypes);
    }
}

// ---- Derived globals ----

void calculate_globals()
{
    calculate_world_globals();
    max_detonate_on_approach_range = largest_uu_entry(uu_detonate_approach_range);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        update_canbuild_vector(side);
        update_cancarry_vector(side);
        if (numatypes > 0)
            update_canresearch_vector(side);
    }
    for (int u1 = 0; u1 < numutypes; ++u1)
        for (int u2 = 0; u2 < numutypes; ++u2)
            if (uu_auto_repair(u1, u2) > 0)
                any_auto_repair = 1;
    if (Debug)
        debug_printf("Any auto repair: %d\n", any_auto_repair);
    if (any_auto_repair && will_be_auto_repaired == nullptr) {
        size_t n = static_cast<size_t>(numutypes);
        will_be_auto_repaired = static_cast<short *>(xmalloc(n * sizeof(short)));
        auto_repair_range_max = static_cast<short *>(xmalloc(n * sizeof(short)));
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

// ---- Reset ----

void reset_setup()
{
    free_library_paths();
    forget_standard_game_name();
    // The namers' list lives with the namers' stand-ins until they are built.
    namerlist = nullptr;
    max_zoc_range = -1;
    max_detonate_on_approach_range = -1;
    free(will_be_auto_repaired);
    will_be_auto_repaired = nullptr;
    free(auto_repair_range_max);
    auto_repair_range_max = nullptr;
    any_auto_repair = 0;
    any_auto_change_types = 0;
    std::unordered_map<int32_t, cell_searches>().swap(carrier_searches);
}
