// Stand-ins for networked play, behind net/net.h: no packet goes out and
// no copy joins until the sockets, queues and hosting are built.
#include "net/net.h"

// Game texts are not sent in packets until hosting is built.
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

// Replaced by hosting and joining: a join is taken and nothing answered,
// no copy is added, and the run and checksum packets change nothing.
void send_rid(int32_t) {}
void add_remote_player(int32_t, const char *) {}
void refuse_join(int32_t) {}
void receive_run_packet(int32_t, const char *) {}
void receive_checksum_packet(int32_t, const char *) {}
void receive_checksum_error(int32_t, const char *) {}
