// Every command of the layer in the three roles of a copy, as one table: on
// a copy that is not networked and on the master the command changes the
// game exactly as its plain operation does (the master before its packet
// goes), on a client it changes nothing (an action only marks the unit
// busy); the packet's text and destinations, and the result.
#include <functional>
#include <string>
#include <vector>

#include "gdl/module.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "rules/attack.h"
#include "rules/capture.h"
#include "rules/change_unit.h"
#include "rules/combat.h"
#include "rules/terrain_actions.h"
#include "tests/net/net_fixture.h"

namespace nettest {
namespace {

// Stands in for the return value of a command that returns nothing. It differs from 0 and 1, the
// results the real commands give in the table, so one comparison in the role test serves both
// kinds of row.
constexpr int NO_RESULT = -99;

// Looks the unit up by its symbol at the moment of the call. The rows run long after the table is
// built, and each run loads a new game, so a unit pointer kept in the table would belong to a game
// that is gone.
a_unit *U(const char *sym) { return pelko_test::unit_by_symbol(sym); }
// Like the unit lookup, this is called inside the rows' lambdas, so the side is taken from the
// game loaded at that time.
a_side *S(int n) { return side_n(n); }

// A cell-is-occupied goal of side 1 at (3, 4), made anew for each call.
a_goal *goal_at_3_4()
{
    // A row's plain operation and its command run in different games, so each evaluation needs a
    // goal of its own, built on the side of the game then loaded.
    a_goal *goal = create_goal(GOAL_CELL_IS_OCCUPIED, side_n(1), 1);
    goal->args[0] = 3;
    goal->args[1] = 4;
    return goal;
}

// A goal with four arguments, as many as a packet carries.
a_goal *held_vicinity()
{
    // The arguments become 3, 4, 5 and 6, which the "main goal" row expects at the end of "U1 1
    // maingoal 9 3 4 5 6". As they all differ, a dropped or swapped argument shows in the text. A
    // null goal is sent as five zeros.
    a_goal *goal = create_goal(GOAL_VICINITY_IS_HELD, side_n(1), 1);
    for (int i = 0; i < 4; ++i)
        goal->args[i] = 3 + i;
    return goal;
}

// Side 1 gets a player named ann, played by the general machine player.
void give_side_1_a_player()
{
    // Links player and side in both directions. It is the preparation of the "side ai" row, so the
    // player is already part of the state before the command, and the change that row sees is the
    // new machine player type alone.
    a_player *player = add_player();
    player->name = copy_game_text("ann");
    player->ai_type_name = copy_game_text("mplayer");
    player->side = side_n(1);
    side_n(1)->player = player;
}

// One command with what it must do. The same row drives three tests: sending in each role,
// receiving on a client, and receiving on the master. The packet is therefore both the exact text
// a sender must produce and the input given to a receiver. A null prepare means that the loaded
// game will do as it is; a null client_local means that a client's own game must stay unchanged
// when it sends the request.
struct row {
    const char *what;
    std::function<void()> prepare;      // before the command, in every role
    std::function<int()> call;          // the command; NO_RESULT for none
    std::function<void()> local;        // the plain operation
    std::string packet;
    int result;                         // not networked and master
    int client_result;
    std::function<void()> client_local; // what a client changes itself
};

// The three macros wrap an expression in a lambda without captures, so nothing in it, unit lookups
// included, is evaluated until the row is run. This one passes on the command's own result.
#define CALL(expr) [] { return (expr); }
#define DO(expr) [] { expr; return NO_RESULT; }
// Drops any result, as a plain operation is judged by the change in the game alone. The argument
// may hold several statements: the action rows pass the busy mark and then the preparation of the
// action.
#define LOCAL(expr) [] { expr; }

// The cell users' layer, which only games with advanced units have, and
// room for one cell for the digger.
void make_users()
{
    // Without this preparation the "cell user" row would have no layer to write to. In that row
    // the network command names the unit by its id, 1, while the plain operation takes the unit
    // itself.
    allocate_area_users();
    U("digger")->maxcells = 1;
}

// Gives the unit a task beforehand, so that a pushed task meets one already there and the "plan
// type" row starts from a unit with something to do. The value 9 differs from the 2 of the "pushed
// sentry task" row, so the two sentry tasks can be told apart.
void sentry_9(const char *sym) { set_sentry_task(U(sym), 9); }
// The change a client makes itself when it requests an action. The action rows use it twice: alone
// as the client's change, and ahead of the preparation in the plain operation, since the unit is
// busy in the final state too.
void busy(const char *sym) { U(sym)->busy = 1; }

// The table is built at the first call and then shared by reference. This is sound because the
// rows hold only lambdas and literals, and nothing that belongs to a loaded game.
const std::vector<row> &rows()
{
    // The packets are written out by hand, with units and sides as numbers. In "U1 2 sleep 1 1"
    // side 1 orders unit 2, the hauler; in "A1 3 5 100" unit 1, the digger, attacks unit 5, the
    // rival. A null unit is sent as 0, as in the first teleport row, but a null side as -1, as in
    // "resign to nobody". A new row must change the game, so an operation that would do nothing in
    // a fresh game needs a preparation: the wake rows first put the digger to sleep.
    static const std::vector<row> table = {
        {"variant value", nullptr, DO(net_set_variant_value(1, 1, 0, 0)),
         LOCAL(set_variant_value(1, 1, 0, 0)), "v 1 1 0 0", NO_RESULT, NO_RESULT, nullptr},
        {"additional side", nullptr, DO(net_request_additional_side("bob,mplayer")),
         LOCAL(request_additional_side("bob,mplayer")), "Padd bob,mplayer", NO_RESULT,
         NO_RESULT, nullptr},
        {"message", nullptr, DO(net_send_message(S(1), 4, "hello")),
         LOCAL(send_message(S(1), 4, "hello")), "M1 4 hello", NO_RESULT, NO_RESULT, nullptr},
        {"resign", nullptr, DO(net_resign_game(S(2), S(1))), LOCAL(resign_game(S(2), S(1))),
         "S2 resign 1", NO_RESULT, NO_RESULT, nullptr},
        {"resign to nobody", nullptr, DO(net_resign_game(S(2), nullptr)),
         LOCAL(resign_game(S(2), nullptr)), "S2 resign -1", NO_RESULT, NO_RESULT, nullptr},
        {"emblem", nullptr, DO(net_set_side_emblemname(S(1), S(2), "star")),
         LOCAL(set_side_emblemname(S(1), S(2), "star")), "S2 emblemname star", NO_RESULT,
         NO_RESULT, nullptr},
        {"finish turn", nullptr, DO(net_finish_turn(S(1))), LOCAL(finish_turn(S(1))),
         "S1 fin 0", NO_RESULT, NO_RESULT, nullptr},
        {"trust", nullptr, DO(net_set_trust(S(1), S(2), 1)), LOCAL(set_trust(S(1), S(2), 1)),
         "S1 trust 2 1", NO_RESULT, NO_RESULT, nullptr},
        {"controlled by", nullptr, DO(net_set_controlled_by(S(1), S(2), 1)),
         LOCAL(set_controlled_by(S(1), S(2), 1)), "S1 controlledby 2 1", NO_RESULT, NO_RESULT,
         nullptr},
        {"autofinish", nullptr, DO(net_set_autofinish(S(1), 0)), LOCAL(set_autofinish(S(1), 0)),
         "S1 af 0", NO_RESULT, NO_RESULT, nullptr},
        {"willing to save", nullptr, DO(net_set_willing_to_save(S(1), 0)),
         LOCAL(set_willing_to_save(S(1), 0)), "S1 save 0", NO_RESULT, NO_RESULT, nullptr},
        {"willing to draw", nullptr, DO(net_set_willing_to_draw(S(1), 1)),
         LOCAL(set_willing_to_draw(S(1), 1)), "S1 draw 1", NO_RESULT, NO_RESULT, nullptr},
        {"side ai", give_side_1_a_player, DO(net_set_side_ai(S(1), "iplayer")),
         LOCAL(set_side_ai(S(1), "iplayer")), "S1 ai iplayer", NO_RESULT, NO_RESULT, nullptr},
        {"doctrine", nullptr, DO(net_set_doctrine(S(1), "steady resupply 30")),
         LOCAL(set_doctrine(S(1), "steady resupply 30")), "S1 doctrine steady resupply 30",
         NO_RESULT, NO_RESULT, nullptr},
        {"research", nullptr, DO(net_set_side_research(S(1), 0)),
         LOCAL(set_side_research(S(1), 0)), "S1 research 0", NO_RESULT, NO_RESULT, nullptr},
        {"start x", nullptr, DO(net_set_side_startx(S(1), 7)), LOCAL(set_side_startx(S(1), 7)),
         "S1 startx 7", NO_RESULT, NO_RESULT, nullptr},
        {"start y", nullptr, DO(net_set_side_starty(S(1), 2)), LOCAL(set_side_starty(S(1), 2)),
         "S1 starty 2", NO_RESULT, NO_RESULT, nullptr},
        {"designer", nullptr, DO(net_become_designer(S(1))), LOCAL(become_designer(S(1))),
         "S1 designer 1", NO_RESULT, NO_RESULT, nullptr},
        {"not designer", [] { become_designer(S(1)); }, DO(net_become_nondesigner(S(1))),
         LOCAL(become_nondesigner(S(1))), "S1 designer 0", NO_RESULT, NO_RESULT, nullptr},

        {"unit name", nullptr, DO(net_set_unit_name(S(1), U("digger"), "Spade")),
         LOCAL(set_unit_name(S(1), U("digger"), "Spade")), "U1 1 name Spade", NO_RESULT,
         NO_RESULT, nullptr},
        {"plan type", [] { sentry_9("digger"); }, DO(net_set_unit_plan_type(S(1), U("digger"), 4)),
         LOCAL(set_unit_plan_type(S(1), U("digger"), 4)), "U1 1 plan 4", NO_RESULT, NO_RESULT,
         nullptr},
        {"asleep with occupants", nullptr, DO(net_set_unit_asleep(S(1), U("hauler"), 1, 1)),
         LOCAL(set_unit_asleep(S(1), U("hauler"), 1, 1)), "U1 2 sleep 1 1", NO_RESULT,
         NO_RESULT, nullptr},
        {"reserve", nullptr, DO(net_set_unit_reserve(S(1), U("digger"), 1, 0)),
         LOCAL(set_unit_reserve(S(1), U("digger"), 1, 0)), "U1 1 resv 1 0", NO_RESULT,
         NO_RESULT, nullptr},
        {"main goal", nullptr, DO(net_set_unit_main_goal(S(1), U("digger"), held_vicinity())),
         LOCAL(set_unit_main_goal(S(1), U("digger"), held_vicinity())), "U1 1 maingoal 9 3 4 5 6",
         NO_RESULT, NO_RESULT, nullptr},
        {"no main goal", [] { set_unit_main_goal(S(1), U("digger"), goal_at_3_4()); },
         DO(net_set_unit_main_goal(S(1), U("digger"), nullptr)),
         LOCAL(set_unit_main_goal(S(1), U("digger"), nullptr)), "U1 1 maingoal 0 0 0 0 0",
         NO_RESULT, NO_RESULT, nullptr},
        {"waiting for transport", nullptr,
         DO(net_set_unit_waiting_for_transport(S(1), U("digger"), 1)),
         LOCAL(set_unit_waiting_for_transport(S(1), U("digger"), 1)), "U1 1 waittrans 1",
         NO_RESULT, NO_RESULT, nullptr},
        {"ai control", nullptr, DO(net_set_unit_ai_control(S(1), U("digger"), 0, 0)),
         LOCAL(set_unit_ai_control(S(1), U("digger"), 0, 0)), "U1 1 ai 0 0", NO_RESULT,
         NO_RESULT, nullptr},
        {"clear outcome", [] { U("digger")->plan->last_task_outcome = TASK_IS_COMPLETE; },
         CALL(net_clear_task_outcome(S(1), U("digger"))), LOCAL(clear_task_outcome(U("digger"))),
         "U1 1 clroutcome 0", 0, 0, nullptr},
        {"force replan", [] { set_unit_plan_type(S(1), U("digger"), 4); },
         DO(net_force_replan(U("digger"))), LOCAL(force_replan(U("digger"))),
         "U1 1 forcereplan 0", NO_RESULT, NO_RESULT, nullptr},
        {"disband", nullptr, CALL(net_disband_unit(S(1), U("shed"))),
         LOCAL(disband_unit(S(1), U("shed"))), "U1 4 disband 0", 1, 0, nullptr},
        {"formation", nullptr, DO(net_set_formation(U("digger"), U("hauler"), 1, 0, 2, 1)),
         LOCAL(set_formation(U("digger"), U("hauler"), 1, 0, 2, 1)), "U1 1 formation 2 1 0 2 1",
         NO_RESULT, NO_RESULT, nullptr},
        {"delay", nullptr, DO(net_delay_unit(U("digger"), 1)), LOCAL(delay_unit(U("digger"), 1)),
         "U1 1 delay 1", NO_RESULT, NO_RESULT, nullptr},
        {"wake unit", [] { set_unit_asleep(S(1), U("digger"), 1, 0); },
         DO(net_wake_unit(S(1), U("digger"), 0)), LOCAL(wake_unit(S(1), U("digger"), 0)),
         "Cwake-unit 1 1 0 0 0", NO_RESULT, NO_RESULT, nullptr},
        {"wake area", [] { set_unit_asleep(S(1), U("digger"), 1, 0); },
         DO(net_wake_area(S(1), 4, 3, 1, 0)), LOCAL(wake_area(S(1), 4, 3, 1, 0)),
         "Cwake-area 1 4 3 1 0", NO_RESULT, NO_RESULT, nullptr},
        {"teleport", nullptr, CALL(net_designer_teleport(U("digger"), 8, 5, nullptr)),
         LOCAL(designer_teleport(U("digger"), 8, 5, nullptr)), "Cdesigner-teleport 1 8 5 0 0",
         1, 0, nullptr},
        {"teleport aboard", nullptr, CALL(net_designer_teleport(U("digger"), 5, 3, U("hauler"))),
         LOCAL(designer_teleport(U("digger"), 5, 3, U("hauler"))),
         "Cdesigner-teleport 1 5 3 2 0", 1, 0, nullptr},
        {"change side", nullptr, CALL(net_designer_change_side(U("digger"), S(2))),
         LOCAL(designer_change_side(U("digger"), S(2))), "Cdesigner-change-side 1 2 0 0 0", 1,
         0, nullptr},
        {"cell user", make_users, DO(net_toggle_user_at(1, 4, 3)),
         LOCAL(toggle_user_at(U("digger"), 4, 3)), "Wuser 0 4 3 1", NO_RESULT, NO_RESULT,
         nullptr},

#define ACTION(what, call, prep, packet)                                                      \
    {what, nullptr, CALL(call), LOCAL(busy("digger"); prep), packet, 1, 1,                    \
     LOCAL(busy("digger"))}
        ACTION("move", net_prep_move_action(U("digger"), U("digger"), 5, 4, 0),
               prep_move_action(U("digger"), U("digger"), 5, 4, 0), "A1 1 5 4 0"),
        ACTION("enter", net_prep_enter_action(U("digger"), U("digger"), U("hauler")),
               prep_enter_action(U("digger"), U("digger"), U("hauler")), "A1 2 2"),
        ACTION("attack", net_prep_attack_action(U("digger"), U("digger"), U("rival"), 100),
               prep_attack_action(U("digger"), U("digger"), U("rival"), 100), "A1 3 5 100"),
        ACTION("overrun", net_prep_overrun_action(U("digger"), U("digger"), 4, 4, 0, 100),
               prep_overrun_action(U("digger"), U("digger"), 4, 4, 0, 100), "A1 4 4 4 0 100"),
        ACTION("fire at", net_prep_fire_at_action(U("digger"), U("digger"), U("rival"), 0),
               prep_fire_at_action(U("digger"), U("digger"), U("rival"), 0), "A1 5 5 0"),
        ACTION("fire into", net_prep_fire_into_action(U("digger"), U("digger"), 4, 4, 0, 0),
               prep_fire_into_action(U("digger"), U("digger"), 4, 4, 0, 0), "A1 6 4 4 0 0"),
        ACTION("capture", net_prep_capture_action(U("digger"), U("digger"), U("rival")),
               prep_capture_action(U("digger"), U("digger"), U("rival")), "A1 7 5"),
        ACTION("detonate", net_prep_detonate_action(U("digger"), U("digger"), 4, 4, 0),
               prep_detonate_action(U("digger"), U("digger"), 4, 4, 0), "A1 8 4 4 0"),
        ACTION("repair", net_prep_repair_action(U("digger"), U("digger"), U("hauler")),
               prep_repair_action(U("digger"), U("digger"), U("hauler")), "A1 17 2"),
        ACTION("transfer part",
               net_prep_transfer_part_action(U("digger"), U("digger"), 1, U("hauler")),
               prep_transfer_part_action(U("digger"), U("digger"), 1, U("hauler")), "A1 19 1 2"),
        ACTION("change type", net_prep_change_type_action(U("digger"), U("digger"), 2),
               prep_change_type_action(U("digger"), U("digger"), 2), "A1 20 2"),
        ACTION("change side", net_prep_change_side_action(U("digger"), U("digger"), S(2)),
               prep_change_side_action(U("digger"), U("digger"), S(2)), "A1 21 2"),
        ACTION("alter terrain", net_prep_alter_cell_action(U("digger"), U("digger"), 5, 4, 0),
               prep_alter_cell_action(U("digger"), U("digger"), 5, 4, 0), "A1 22 5 4 0"),
        ACTION("add terrain", net_prep_add_terrain_action(U("digger"), U("digger"), 5, 4, 1, 1),
               prep_add_terrain_action(U("digger"), U("digger"), 5, 4, 1, 1), "A1 23 5 4 1 1"),
        ACTION("remove terrain",
               net_prep_remove_terrain_action(U("digger"), U("digger"), 5, 4, 1, 1),
               prep_remove_terrain_action(U("digger"), U("digger"), 5, 4, 1, 1),
               "A1 24 5 4 1 1"),
#undef ACTION

        {"build task", nullptr, DO(net_set_build_task(U("digger"), 2, 3, 6, 4)),
         LOCAL(set_build_task(U("digger"), 2, 3, 6, 4)), "T1 99 1 0 0 2 0 0 3 6 4", NO_RESULT,
         NO_RESULT, nullptr},
        {"resumed build task", nullptr,
         DO(net_resume_build_task(U("digger"), U("shed"), 1, 6, 3)),
         LOCAL(resume_build_task(U("digger"), U("shed"), 1, 6, 3)), "T1 99 1 0 0 2 4 0 1 6 3",
         NO_RESULT, NO_RESULT, nullptr},
        {"capture task", nullptr, DO(net_set_capture_task(U("digger"), 4, 4, 0, 2)),
         LOCAL(set_capture_task(U("digger"), 4, 4, 0, 2)), "T1 99 2 0 0 4 4 0 2", NO_RESULT,
         NO_RESULT, nullptr},
        {"collect task", nullptr, DO(net_set_collect_task(U("digger"), 0, 5, 5)),
         LOCAL(set_collect_task(U("digger"), 0, 5, 5)), "T1 99 3 0 0 0 5 5", NO_RESULT,
         NO_RESULT, nullptr},
        {"hit task", nullptr, DO(net_set_hit_unit_task(U("digger"), 4, 4, 0, 2)),
         LOCAL(set_hit_unit_task(U("digger"), 4, 4, 0, 2)), "T1 99 7 0 0 4 4 0 2", NO_RESULT,
         NO_RESULT, nullptr},
        {"move-dir task", nullptr, DO(net_set_move_dir_task(U("digger"), 1, 3)),
         LOCAL(set_move_dir_task(U("digger"), 1, 3)), "T1 99 8 0 0 1 3", NO_RESULT, NO_RESULT,
         nullptr},
        {"move-to task", nullptr, DO(net_set_move_to_task(U("digger"), 8, 5, 1)),
         LOCAL(set_move_to_task(U("digger"), 8, 5, 1)), "T1 99 9 0 0 8 5 0 1 0", NO_RESULT,
         NO_RESULT, nullptr},
        {"occupy task", nullptr, DO(net_set_occupy_task(U("digger"), U("hauler"))),
         LOCAL(set_occupy_task(U("digger"), U("hauler"))), "T1 99 10 0 0 2 0", NO_RESULT,
         NO_RESULT, nullptr},
        {"resupply task", nullptr, DO(net_set_resupply_task(U("digger"), 0)),
         LOCAL(set_resupply_task(U("digger"), 0)), "T1 99 14 0 0 0 0", NO_RESULT, NO_RESULT,
         nullptr},
        {"sentry task", nullptr, DO(net_set_sentry_task(U("digger"), 3)),
         LOCAL(set_sentry_task(U("digger"), 3)), "T1 99 15 0 0 3", NO_RESULT, NO_RESULT,
         nullptr},
        {"pushed develop task", [] { sentry_9("digger"); },
         DO(net_push_develop_task(U("digger"), 2, 1)), LOCAL(push_develop_task(U("digger"), 2, 1)),
         "T1 0 4 0 0 2 1", NO_RESULT, NO_RESULT, nullptr},
        {"pushed hit task", [] { sentry_9("digger"); },
         DO(net_push_hit_unit_task(U("digger"), 4, 4, 0, 2)),
         LOCAL(push_hit_unit_task(U("digger"), 4, 4, 0, 2)), "T1 0 7 0 0 4 4 0 2", NO_RESULT,
         NO_RESULT, nullptr},
        {"pushed move-to task", [] { sentry_9("digger"); },
         DO(net_push_move_to_task(U("digger"), 8, 5, 1)),
         LOCAL(push_move_to_task(U("digger"), 8, 5, 1)), "T1 0 9 0 0 8 5 0 1 0", NO_RESULT,
         NO_RESULT, nullptr},
        {"pushed occupy task", [] { sentry_9("digger"); },
         DO(net_push_occupy_task(U("digger"), U("hauler"))),
         LOCAL(push_occupy_task(U("digger"), U("hauler"))), "T1 0 10 0 0 2 0", NO_RESULT,
         NO_RESULT, nullptr},
        {"pushed pickup task", [] { sentry_9("hauler"); },
         DO(net_push_pickup_task(U("hauler"), U("digger"))),
         LOCAL(push_pickup_task(U("hauler"), U("digger"))), "T2 0 11 0 0 1 0", NO_RESULT,
         NO_RESULT, nullptr},
        {"pushed produce task", [] { sentry_9("digger"); },
         DO(net_push_produce_task(U("digger"), 0, 5)), LOCAL(push_produce_task(U("digger"), 0, 5)),
         "T1 0 12 0 0 0 5 0", NO_RESULT, NO_RESULT, nullptr},
        {"pushed sentry task", [] { sentry_9("digger"); },
         DO(net_push_sentry_task(U("digger"), 2)), LOCAL(push_sentry_task(U("digger"), 2)),
         "T1 0 15 0 0 2", NO_RESULT, NO_RESULT, nullptr},
    };
    // Callers get the shared table as const, so no test can alter a row for the next one.
    return table;
}

#undef CALL
#undef DO
#undef LOCAL

// Expected states are not written down but computed: the plain operation is run in a fresh game,
// and the text of the resulting state is compared with that of the game under test. This works
// only if both games start alike, which is why both go through fresh.
class Commands : public NetTest {
  public:
    // A fresh game with the row's preparation, as every role starts.
    void fresh(const row &r)
    {
        // The preparation comes last because it looks up units and sides of the game just loaded.
        // Tests choose the role after this call, so the preparation is not run as a master or a
        // client.
        reset_net();
        load_game();
        if (r.prepare)
            r.prepare();
    }
    // The game after the row's plain operation, or after what a client
    // changes itself.
    std::string reference(const row &r, const std::function<void()> &change)
    {
        // This replaces the game in play, so a test must compute its references before it sets up
        // the game it wants to examine.
        fresh(r);
        if (change)
            change();
        // The state is returned as a string, so it stays usable after the next game is loaded.
        return game_state();
    }
};

// The units of the game by their ids, which the packets below carry.
TEST_F(Commands, TheUnitsHaveTheIdsThePacketsCarry)
{
    // The packets in the table hold these numbers as literals. If the game's units were created in
    // another order, "A1 2 2" would no longer mean the digger entering the hauler, and this test
    // names the cause where the table tests would show only differing texts.
    EXPECT_EQ(U("digger")->id, 1);
    EXPECT_EQ(U("hauler")->id, 2);
    EXPECT_EQ(U("rider")->id, 3);
    EXPECT_EQ(U("shed")->id, 4);
    EXPECT_EQ(U("rival")->id, 5);
    EXPECT_EQ(utype("hut"), 2);
    EXPECT_EQ(ttype("road"), 1);
    EXPECT_EQ(mtype("fuel"), 0);
    EXPECT_EQ(numatypes, 1);
}

// For each row this first computes the states to expect, then runs the command once in each role
// and compares the game, the packets sent and the result.
TEST_F(Commands, EveryCommandInTheThreeRoles)
{
    for (const row &r : rows()) {
        SCOPED_TRACE(r.what);
        fresh(r);
        // Taken after the preparation, so it is the state a client must still have when the row
        // gives it no change of its own.
        const std::string before = game_state();
        const std::string applied = reference(r, r.local);
        const std::string on_client = r.client_local ? reference(r, r.client_local) : before;
        // Guards the row itself: if the plain operation had no effect, a network command that did
        // nothing would pass the state comparison in every role.
        EXPECT_NE(before, applied) << "the plain operation changes nothing";
        for (role ro : {role::alone, role::master, role::client}) {
            SCOPED_TRACE(role_name(ro));
            // The command run in the previous role may have changed the game, so every role starts
            // from a new one.
            fresh(r);
            become(ro);
            // The probe supplies the state stored with each packet as it is sent. It is set only
            // around the command, so it plays no part in loading the next game.
            probe() = game_state;
            const int result = r.call();
            probe() = nullptr;
            // The same text serves for the state after the command and the state at the moment of
            // sending. On the master this proves that the change is made before the packet goes;
            // for an action on a client, that the unit is already busy when the request leaves.
            const std::string expected = ro == role::client ? on_client : applied;
            EXPECT_EQ(game_state(), expected);
            std::vector<sent_packet> want;
            for (int32_t rid : destinations(ro))
                want.push_back({rid, r.packet, expected});
            // Whole lists are compared, so an extra packet, a wrong order of destinations or a
            // second sending fails as well as a wrong text.
            EXPECT_EQ(sent(), want);
            // The two results can differ: "disband" gives 1 where the unit is really disbanded,
            // but 0 on a client, which has only asked for it. An action gives 1 in all three
            // roles.
            EXPECT_EQ(result, ro == role::client ? r.client_result : r.result);
        }
    }
}

// Every command's packet, received by a client from the master, changes the
// client's game as the plain operation changed the master's (after what the
// client changed itself when it sent the request), and is not relayed.
TEST_F(Commands, EveryCommandsPacketAppliedOnAClientFromTheMaster)
{
    // The reference is computed first, since it loads a game of its own; only then is the client's
    // game set up and given its own change, as if it had sent the request.
    for (const row &r : rows()) {
        SCOPED_TRACE(r.what);
        const std::string applied = reference(r, r.local);
        fresh(r);
        become(role::client);
        if (r.client_local)
            r.client_local();
        // A variant is set between the master's module and "aOK".
        if (r.packet.rfind("v ", 0) == 0)
            current_stage = STAGE_VARIANT_SETUP;
        // The first argument is the sender, here the master. For an action the unit is already
        // busy, and the packet must still lead to the same state as the plain operation.
        receive_packet(1, r.packet.c_str());
        EXPECT_EQ(game_state(), applied);
        // Applying a received packet must not send it on; a client that did so would hand the
        // master's own commands back to it.
        EXPECT_TRUE(sent().empty());
    }
}

// The master takes each command's packet from a client whose player has
// side 1 when its unit or side is that client's, applies it as the plain
// operation does, and relays it to every other copy online, the sender
// too; a packet naming another side's unit or side changes nothing and
// goes nowhere.
TEST_F(Commands, TheMasterAppliesAndRelaysWhatTheClientMayGive)
{
    // Here the packet comes from a client, so the master must also decide whether that client may
    // give it.
    for (const row &r : rows()) {
        SCOPED_TRACE(r.what);
        const std::string applied = reference(r, r.local);
        fresh(r);
        become(role::master);
        // Ties copy 2 to side 1, which is what gives its packets their rights. For the "side ai"
        // row this player takes the place of the one the preparation linked to the side.
        a_player *player = add_player();
        player->rid = 2;
        player->side = side_n(1);
        side_n(1)->player = player;
        // The game allows designers, so that a client may become one.
        allbedesigners = 1;
        // The designer's commands come only from a copy with a designer.
        const bool designing = r.packet.rfind("Cdesigner", 0) == 0;
        // Becoming a designer changes the side, and the reference was computed without it. The
        // designer rows can therefore not be compared with the reference below, and are only
        // required to change the game.
        if (designing)
            become_designer(side_n(1));
        // An action's unit is busy from its request on.
        if (r.client_local)
            r.client_local();
        // Taken after the player, the designer and the busy mark are in place, so any later
        // difference comes from the packet alone. An action must thus do more than mark its unit
        // busy.
        const std::string before = game_state();
        receive_packet(2, r.packet.c_str());
        // The packets of side 1's commands are given for side 1 or its
        // units, but for those sent for another side (whose emblem is set)
        // or by the master.
        const bool others = r.packet == "S2 resign 1" || r.packet == "S2 resign -1"
                            || r.packet == "S2 emblemname star" || r.packet.rfind("v ", 0) == 0;
        // The side that counts is the one the packet is given for, not one it mentions: "S1 trust
        // 2 1" is side 1's to give, while "S2 resign 1" is not. A variant packet names no side and
        // is refused from a client.
        if (others) {
            EXPECT_EQ(game_state(), before);
            EXPECT_TRUE(sent().empty());
            // A refused packet has no relay to check, so the rest of the loop is for accepted
            // ones.
            continue;
        }
        EXPECT_NE(game_state(), before);
        if (!designing) {
            EXPECT_EQ(game_state(), applied);
        }
        std::vector<std::string> want = {r.packet};
        // Exactly one packet goes out, with its text unchanged, as copy 2 is the one other copy
        // here.
        EXPECT_EQ(texts_sent(), want);
        // A failed EXPECT does not end the test, so the size is checked before the first element
        // is read. The packet goes back to its sender because a client does not apply its own
        // request; it changes its game when the master's packet arrives.
        if (sent().size() == 1) {
            EXPECT_EQ(sent()[0].rid, 2);
        }
    }
    // This is a global, so it is put back for the tests that run later in the same process. The
    // loop uses no ASSERT, so a failed row does not skip this line.
    allbedesigners = 0;
}

}  // namespace
}  // namespace nettest
