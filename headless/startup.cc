// The start-up without a window, in the program's own order.
#include "headless/startup.h"

#include <chrono>
#include <cstdio>

#include "core/frontend.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "setup/startup.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/side.h"

namespace headless {

void start_up(int argc, char *argv[], void (*after_hosting)())
{
    clear_game_modules();
    init_data_structures();
    init_library_path(nullptr);
    for (int pass : {0, 1, 2, 4})
        parse_command_line(argc, argv, pass);
    // This front end has no new-game dialog: the game is the one the
    // command line chose.
    option_popup_new_game_dialog = 0;
    if (option_game_to_join != nullptr) {
        // The master's packets bring this copy to the ready stage.
        if (!join_and_follow(option_game_to_join))
            end_program(1);
        return;
    }
    if (option_game_to_host != nullptr && host_the_game(option_game_to_host)) {
        if (after_hosting != nullptr)
            after_hosting();
        wait_for_remote_players();
    }
    start_game_load_stage();
    load_all_modules();
    check_game_validity();
    if (networked_game() && am_master())
        broadcast_game_module();
    set_variants_from_options();
    start_player_pre_setup_stage();
    set_players_from_options();
    start_player_setup_stage();
}

int launch_game(launch_seconds *seconds)
{
    using steady = std::chrono::steady_clock;
    if (networked_game())
        for (a_player *player = playerlist; player != nullptr; player = player->next)
            if (player->rid == 0)
                player->rid = master_rid;
    start_game_ready_stage();
    calculate_globals();
    steady::time_point started = steady::now();
    run_synth_methods();
    steady::time_point synthesised = steady::now();
    final_init();
    if (seconds != nullptr) {
        seconds->synthesis = std::chrono::duration<double>(synthesised - started).count();
        seconds->final_init = std::chrono::duration<double>(steady::now() - synthesised).count();
    }
    assign_players_to_sides();
    int displays = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side_has_display(side))
            ++displays;
    if (displays == 0) {
        if (use_stdio)
            fputs("Must have at least one display to start.\n", stderr);
        return 0;
    }
    if (a_side *shown = display_side(); shown != nullptr && shown->ui != nullptr) {
        shown->ui->active = 1;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            update_side_display(shown, side, 1);
        update_turn_display(shown, 1);
    }
    notify_instructions();
    if (am_master())
        net_run_game(0);
    return 1;
}

void start_up_and_launch(int argc, char *argv[])
{
    start_up(argc, argv);
    if (!launch_game())
        end_program(0);
    print_instructions();
}

}  // namespace headless
