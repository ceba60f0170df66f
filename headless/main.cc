// pelko_batch: one copy of the game without a screen.  It plays the game
// its command line gives, alone, as the host of a networked game or as a
// copy that joins one, until a turn or the end of the game, and then saves
// it when asked.  Its own options come first off the command line; the
// rest is the game's.
#include <cstdio>

#include "core/util.h"
#include "headless/frontend.h"
#include "headless/netplay.h"
#include "headless/startup.h"
#include "setup/init.h"

int main(int argc, char **argv)
{
    install_engine_hooks();
    headless::set_user_reporting(true);
    argc = headless::take_batch_options(argc, argv);
    if (argc < 0)
        return 2;
    headless::prepare_batch_game();
    headless::start_up(argc, argv, headless::note_hosted);
    headless::before_launch();
    if (!headless::launch_game())
        return 0;
    return headless::play_batch_game();
}
