// The game program: the engine's hooks, standard output line by line (the
// players read notices and prompts there, and a pipe would hold them back),
// the start-up, and then the main loop, which only the quit command or a
// fatal signal ends.
#include <cstdio>

#include "sdl/sdlmain.h"
#include "setup/init.h"

int main(int argc, char **argv)
{
    install_engine_hooks();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    sdl_start_up(argc, argv);
    ui_mainloop();
    return 0;
}
