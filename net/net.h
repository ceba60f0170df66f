// Networked play: the remote ids of this copy and of the master, and the
// number of other copies.  Until networked play is built the game is never
// networked; the values live in net/standin.cc.
#ifndef PELKO_NET_NET_H
#define PELKO_NET_NET_H

#include <cstdint>

// This copy's remote id (0: not networked) and the master's.
extern int my_rid;
extern int master_rid;
// Number of other copies in the game (0: not networked).
extern int numremotes;

// This copy's network_role (core/hooks.h), by the remote ids.
int network_role_of_this_copy();

// The remote id that receives a game text sent in packets (0: none, and
// nothing sets it yet).
extern int tmprid;
// Appends text to the game-text packet for tmprid, sending full packets.
void add_to_packet(const char *text);
// Sends what is left of the game-text packet.
void flush_write();

// The setup stages announced by the master to the other copies, and the
// module it tells them to load (for now nothing is sent).
void broadcast_start_game_load();
void broadcast_start_variant_setup();
void broadcast_variants_chosen();
void broadcast_start_player_setup();
void broadcast_players_assigned();
void broadcast_game_module();

struct a_player;

// Stores the values into the main module's variant of the index, and on a
// networked master sends them on (for now only stores them).
void net_set_variant_value(int index, int first, int second, int third);
// Sends the player to the other copies (for now nothing).
void net_update_player(a_player *player);
// Hosts the game given as host:port; 1 when this copy now hosts (for now 0).
int host_the_game(const char *spec);
// Joins the game at host:port: 1 when joined, 0 when the host did not
// answer, -2 when refused (for now 0).
int try_join_game(const char *spec);

struct a_side;

// Adds or fills a player for each copy taking part, from that copy's
// player spec (for now nothing: no copy joins).
void add_remote_players();
// Records that the side is shown on its player's copy (for now nothing).
void init_remote_ui(a_side *side);

// This copy's own player spec, null until the interface makes it.
extern char *default_player_spec;

struct a_goal;
struct a_unit;

// Commands that change the game on behalf of a player or a machine player.
// Each takes effect on every copy of a networked game; until networked
// play is built each is the plain call of its local operation, with the
// same arguments and result.
void net_set_unit_plan_type(a_side *side, a_unit *unit, int type);
void net_set_unit_main_goal(a_side *side, a_unit *unit, a_goal *goal);
void net_set_unit_reserve(a_side *side, a_unit *unit, int flag, int recursive);
void net_set_unit_waiting_for_transport(a_side *side, a_unit *unit, int flag);
void net_force_replan(a_unit *unit);
// Always answers 0.
int net_clear_task_outcome(a_side *side, a_unit *unit);
void net_wake_unit(a_side *side, a_unit *unit, int wakeocc);
void net_set_hit_unit_task(a_unit *unit, int x, int y, int u, int s);
void net_push_hit_unit_task(a_unit *unit, int x, int y, int u, int s);
void net_set_capture_task(a_unit *unit, int x, int y, int u, int s);
void net_set_occupy_task(a_unit *unit, a_unit *transport);
void net_push_occupy_task(a_unit *unit, a_unit *transport);
void net_set_collect_task(a_unit *unit, int m, int x, int y);
void net_set_move_to_task(a_unit *unit, int x, int y, int dist);
void net_push_move_to_task(a_unit *unit, int x, int y, int dist);
void net_set_build_task(a_unit *unit, int u, int run, int x, int y);
void net_resume_build_task(a_unit *unit, a_unit *incomplete, int run, int x, int y);
void net_push_develop_task(a_unit *unit, int u, int techgoal);
void net_push_sentry_task(a_unit *unit, int n);
void net_push_pickup_task(a_unit *unit, a_unit *occ);
void net_set_side_research(a_side *side, int advance);
void net_set_willing_to_draw(a_side *side, int flag);
void net_set_willing_to_save(a_side *side, int flag);
void net_set_trust(a_side *side, a_side *side2, int val);
void net_set_side_startx(a_side *side, int x);
void net_set_side_starty(a_side *side, int y);
void net_resign_game(a_side *side, a_side *to_side);
void net_send_message(a_side *side, int32_t mask, const char *text);

// Not networked, as at process start.
void reset_net();

#endif
