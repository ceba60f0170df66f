// The game program until its window is built: it starts the engine as the
// game will (its hooks installed, its reports shown on standard error) and
// says that there is nothing to play here yet, and which program plays the
// game without a screen.  It takes no options until it has a game to start
// with them.  Until the window's own display functions exist, the headless
// front end stands behind the engine.
#include <cstdio>

#include "headless/frontend.h"
#include "setup/init.h"

int main(int argc, char **argv)
{
    install_engine_hooks();
    headless::set_user_reporting(true);
    if (argc > 1) {
        fprintf(stderr,
                "%s: takes no options until its window is built (given \"%s\"); games "
                "without a screen are played by bench_autogame\n",
                argv[0], argv[1]);
        return 2;
    }
    printf("Pelko: the playable game is not built yet.\n");
    printf("The standard game is played without a screen, every side by a machine player,\n"
           "by bench_autogame (see README.md).\n");
    return 0;
}
