// The game program until its start-up is built: it starts the engine as the
// game will (its hooks installed, standard output line-buffered for the
// notices and prompts the players read there) and says that there is
// nothing to play here yet, and which program plays the game without a
// screen.  It takes no options until it has a game to start with them.
#include <cstdio>

#include "setup/init.h"

int main(int argc, char **argv)
{
    install_engine_hooks();
    setvbuf(stdout, nullptr, _IOLBF, 0);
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
