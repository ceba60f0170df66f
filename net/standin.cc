// Stand-in for networked play, behind net/net.h: the game is never
// networked until the network layer is built.
#include "net/net.h"

#include <cstdlib>

#include "core/hooks.h"
#include "gdl/module.h"

int my_rid = 0;
int master_rid = 0;
int numremotes = 0;
int tmprid = 0;

// Nothing is sent until the network layer is built.
void add_to_packet(const char *) {}
void flush_write() {}

char *default_player_spec = nullptr;

// Replaced by the network layer: nothing is announced yet.
void broadcast_start_game_load() {}
void broadcast_start_variant_setup() {}
void broadcast_variants_chosen() {}
void broadcast_start_player_setup() {}
void broadcast_players_assigned() {}
void broadcast_game_module() {}

// Replaced by the network layer; a copy that is not networked stores the
// values itself.
void net_set_variant_value(int index, int first, int second, int third)
{
    set_variant_value(index, first, second, third);
}

// Replaced by the network layer.
void net_update_player(a_player *) {}
int host_the_game(const char *) { return 0; }
void add_remote_players() {}
void init_remote_ui(a_side *) {}
int try_join_game(const char *) { return 0; }

int network_role_of_this_copy()
{
    if (my_rid == 0)
        return ROLE_NOT_NETWORKED;
    return my_rid == master_rid ? ROLE_MASTER : ROLE_CLIENT;
}

void reset_net()
{
    my_rid = 0;
    master_rid = 0;
    numremotes = 0;
    tmprid = 0;
    free(default_player_spec);
    default_player_spec = nullptr;
}
