// The start-up without a window, in the program's own order.
#include "headless/startup.h"

#include "core/frontend.h"
#include "headless/frontend.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "setup/startup.h"
#include "world/side.h"

namespace headless {

void start_up(int argc, char *argv[], void (*after_hosting)())
{
    start_engine_from_command_line(argc, argv);
    // This front end has no new-game dialog: the game is the one the
    // command line chose.
    option_popup_new_game_dialog = 0;
    bring_game_to_player_setup(after_hosting);
}

int launch_game(launch_seconds *seconds)
{
    make_game_ready(seconds);
    if (count_displays_at_launch() == 0)
        return 0;
    if (a_side *shown = display_side(); shown != nullptr && shown->ui != nullptr) {
        shown->ui->active = 1;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            update_side_display(shown, side, 1);
        update_turn_display(shown, 1);
    }
    send_instructions_and_first_pass();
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
