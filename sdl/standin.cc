// The game program until its window is built: it starts the engine as the
// game will (its hooks installed) and says that there is nothing to play.
// Until the window's own display functions exist, the headless front end
// stands behind the engine.
#include <cstdio>

#include "setup/init.h"

int main()
{
    install_engine_hooks();
    printf("Pelko: the playable game is not built yet.\n");
    return 0;
}
