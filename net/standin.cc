// Stand-in for networked play, behind net/net.h: the game is never
// networked until the network layer is built.
#include "net/net.h"

#include <cstdlib>

#include "core/hooks.h"
#include "gdl/module.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "turns/run.h"
#include "world/side.h"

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

// Replaced by the network layer; a copy that is not networked applies each
// command itself at once.
void net_set_unit_plan_type(a_side *side, a_unit *unit, int type) { set_unit_plan_type(side, unit, type); }
void net_set_unit_main_goal(a_side *side, a_unit *unit, a_goal *goal) { set_unit_main_goal(side, unit, goal); }
void net_set_unit_reserve(a_side *side, a_unit *unit, int flag, int recursive)
{
    set_unit_reserve(side, unit, flag, recursive);
}
void net_set_unit_waiting_for_transport(a_side *side, a_unit *unit, int flag)
{
    set_unit_waiting_for_transport(side, unit, flag);
}
void net_force_replan(a_unit *unit) { force_replan(unit); }
int net_clear_task_outcome(a_side *, a_unit *unit)
{
    clear_task_outcome(unit);
    return 0;
}
void net_wake_unit(a_side *side, a_unit *unit, int wakeocc) { wake_unit(side, unit, wakeocc); }
void net_set_hit_unit_task(a_unit *unit, int x, int y, int u, int s) { set_hit_unit_task(unit, x, y, u, s); }
void net_push_hit_unit_task(a_unit *unit, int x, int y, int u, int s) { push_hit_unit_task(unit, x, y, u, s); }
void net_set_capture_task(a_unit *unit, int x, int y, int u, int s) { set_capture_task(unit, x, y, u, s); }
void net_set_occupy_task(a_unit *unit, a_unit *transport) { set_occupy_task(unit, transport); }
void net_push_occupy_task(a_unit *unit, a_unit *transport) { push_occupy_task(unit, transport); }
void net_set_collect_task(a_unit *unit, int m, int x, int y) { set_collect_task(unit, m, x, y); }
void net_set_move_to_task(a_unit *unit, int x, int y, int dist) { set_move_to_task(unit, x, y, dist); }
void net_push_move_to_task(a_unit *unit, int x, int y, int dist) { push_move_to_task(unit, x, y, dist); }
void net_set_build_task(a_unit *unit, int u, int run, int x, int y) { set_build_task(unit, u, run, x, y); }
void net_resume_build_task(a_unit *unit, a_unit *incomplete, int run, int x, int y)
{
    resume_build_task(unit, incomplete, run, x, y);
}
void net_push_develop_task(a_unit *unit, int u, int techgoal) { push_develop_task(unit, u, techgoal); }
void net_push_sentry_task(a_unit *unit, int n) { push_sentry_task(unit, n); }
void net_push_pickup_task(a_unit *unit, a_unit *occ) { push_pickup_task(unit, occ); }
void net_set_side_research(a_side *side, int advance) { set_side_research(side, advance); }
void net_set_willing_to_draw(a_side *side, int flag) { set_willing_to_draw(side, flag); }
void net_set_willing_to_save(a_side *side, int flag) { set_willing_to_save(side, flag); }
void net_set_trust(a_side *side, a_side *side2, int val) { set_trust(side, side2, val); }
void net_set_side_startx(a_side *side, int x) { set_side_startx(side, x); }
void net_set_side_starty(a_side *side, int y) { set_side_starty(side, y); }
void net_resign_game(a_side *side, a_side *to_side) { resign_game(side, to_side); }
void net_send_message(a_side *side, int32_t mask, const char *text) { send_message(side, mask, text); }
