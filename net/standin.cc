// Stand-ins for networked play, behind net/net.h: no packet goes out and
// no copy joins until the sockets, queues and hosting are built.
#include "net/net.h"

// Nothing is sent until the sockets are built.
int send_packet(int32_t, const char *) { return 1; }
void flush_outgoing_queue() {}
void add_to_packet(const char *) {}
void flush_write() {}

// Replaced by the network layer: nothing is announced yet.
void broadcast_start_game_load() {}
void broadcast_start_variant_setup() {}
void broadcast_variants_chosen() {}
void broadcast_start_player_setup() {}
void broadcast_players_assigned() {}
void broadcast_game_module() {}

// Replaced by the network layer: no copy hosts or joins.
int host_the_game(const char *) { return 0; }
void add_remote_players() {}
void init_remote_ui(a_side *) {}
int try_join_game(const char *) { return 0; }
