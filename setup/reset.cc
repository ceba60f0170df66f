// Start-up wiring and the one reset of the whole engine.  This file sits in
// setup/ because setup may include every folder below the front ends: it is
// the one place that knows every area with state, so that core/ and the
// other folders need not know each other.  A new area with state adds its
// reset to the table below, in the order shown (readers before what they
// read into, the foundation last but the front end).  The definition
// language's reset frees every object, symbol and game text, so it comes
// after every area that points at them, and none of the resets after it
// reads one; the plans' reset likewise frees plans and tasks that units
// still point at until the units' own reset, which reads neither.
#include "setup/init.h"

#include "ai/ai.h"
#include "ai/iplayer.h"
#include "ai/maker_index.h"
#include "ai/mplayer.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/hooks.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "net/departures.h"
#include "net/idle_turns.h"
#include "net/net.h"
#include "net/packets.h"
#include "net/setup.h"
#include "net/socket.h"
#include "plans/nearby.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/supplier_index.h"
#include "plans/task.h"
#include "plans/victim_index.h"
#include "rules/actions.h"
#include "rules/capture.h"
#include "rules/combat.h"
#include "rules/supply.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "setup/cmdline.h"
#include "setup/mkrivers.h"
#include "setup/mkterr.h"
#include "setup/synth.h"
#include "setup/mknames.h"
#include "setup/mkroads.h"
#include "setup/mkunits.h"
#include "text/help.h"
#include "text/nlang.h"
#include "turns/advanced.h"
#include "turns/losses.h"
#include "turns/hazards.h"
#include "turns/run.h"
#include "turns/economy.h"
#include "turns/people.h"
#include "turns/run2.h"
#include "turns/upkeep.h"
#include "turns/season.h"
#include "turns/weather.h"
#include "ui/gif.h"
#include "ui/imf.h"
#include "ui/ps.h"
#include "ui/cmd.h"
#include "ui/prefs.h"
#include "ui/ui.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

a_library_path *first_library_path() { return pelko_libs; }

void location_of_form_being_read(char *buf, size_t cap)
{
    read_location_prefix(curmodule, buf, cap);
}

struct a_reset_row {
    const char *area;
    void (*reset)();
};

const a_reset_row reset_table[] = {
    {"modules", reset_module},
    {"reader", reset_read},
    {"unit reading", reset_unit_reading},
    {"side reading", reset_side_reading},
    {"writer", reset_write},
    {"layer coding", reset_layer_coding},
    {"turns", reset_run},
    {"turn drivers", reset_run2},
    {"advanced units", reset_advanced},
    {"losses", reset_losses},
    {"economy", reset_economy},
    {"people", reset_people},
    {"hazards", reset_hazards},
    {"upkeep", reset_upkeep},
    {"season", reset_season},
    {"weather", reset_weather},
    {"supply", reset_supply},
    {"movement", reset_move},
    {"detonation", reset_detonation},
    {"combat", reset_combat},
    {"threat scans", reset_threat_scans},
    {"line of fire", reset_fire},
    {"plans", reset_plans},
    {"victims", reset_victims},
    {"victim search index", reset_victim_index},
    {"build tasks", reset_build_tasks},
    {"service tasks", reset_service_tasks},
    {"nearby units", reset_nearby},
    {"supplier index", reset_supplier_index},
    {"exploration", reset_explore},
    {"plan records", reset_plan_records},
    {"actions", reset_actions},
    {"action notices", reset_notices},
    {"ai", reset_ai},
    {"unit-type worths", reset_worths},
    {"roles", reset_roles},
    {"build choice", reset_build_choice},
    {"blocked movement", reset_blocked},
    {"theaters", reset_theaters},
    {"strength estimates", reset_strength},
    {"plan review", reset_review},
    {"independents' player", reset_iplayer},
    {"machine players", reset_ai_driver},
    {"unit makers index", reset_maker_index},
    {"ui", reset_ui},
    {"postscript", reset_ps},
    {"commands", reset_commands},
    {"preferences", reset_prefs},
    {"image families", reset_imf},
    {"gif reader", reset_gif},
    {"units", reset_units},
    {"unit death", reset_unit_death},
    {"scores", reset_scores},
    {"history", reset_history},
    {"unit views", reset_unit_views},
    {"coverage", reset_vision_coverage},
    {"looks", reset_vision_looks},
    {"sides", reset_side},
    {"unit lookups", reset_unit_lookups},
    {"operating ranges", reset_operating_ranges},
    {"text", reset_text},
    {"help", reset_help},
    {"help summaries", reset_help_summaries},
    {"calendar", reset_calendar},
    {"status texts", reset_status_text},
    {"paint", reset_paint},
    {"world", reset_world},
    {"command line", reset_cmdline},
    {"stages", reset_stages},
    {"net", reset_net},
    {"net sockets", reset_sockets},
    {"net packets", reset_packets},
    {"net dispatch", reset_dispatch},
    {"net setup", reset_net_setup},
    {"net departures", reset_departures},
    {"net lockstep", reset_lockstep},
    {"net idle turns", reset_idle_turns},
    {"maze terrain", reset_maze_terrain},
    {"rivers", reset_rivers},
    {"synthesis", reset_synth},
    {"final initialisation", reset_final_init},
    {"unit synthesis", reset_unit_synthesis},
    {"setup", reset_setup},
    {"terrain synthesis", reset_terrain_synthesis},
    {"earth-like terrain", reset_earthlike_terrain},
    {"namers", reset_namers},
    {"roads", reset_roads},
    {"globals", reset_generic},
    {"tables", reset_tables},
    {"types", reset_types},
    {"lisp", reset_lisp},
    {"clocks", reset_timestuff},
    {"util", reset_util},
    {"hooks", reset_hooks},
    {"front end", reset_frontend},
};

}  // namespace

void install_engine_hooks()
{
    engine_hooks.lazy_bind = lazy_bind;
    engine_hooks.predefined_symbols = init_predefined_symbols;
    engine_hooks.library_paths = first_library_path;
    engine_hooks.network_role = network_role_of_this_copy;
    engine_hooks.prealloc_debug = prealloc_debug;
    engine_hooks.synth_methods_default = default_synthesis_methods;
    engine_hooks.keyword_name = keyword_name;
    engine_hooks.read_location = location_of_form_being_read;
    game_state_writer = write_entire_game_state;
    // A hook added to the record must be installed here too.
    static_assert(sizeof(a_engine_hooks) == 8 * sizeof(void (*)()));
}

void reset_engine()
{
    for (const a_reset_row &row : reset_table)
        row.reset();
    install_engine_hooks();
}
