// The roles and their two questions, where broadcast_packet sends, the quit
// packet, sending during a run pass, the packets too long for a frame, the
// action form's guards, main goals and players that cannot be sent, and a
// client's machine-player requests in flight.
#include <array>
#include <functional>
#include <string>
#include <sys/time.h>
#include <vector>

#include "ai/mplayer.h"
#include "core/timestuff.h"
#include "net/packets.h"
#include "setup/init.h"
#include "tests/net/net_fixture.h"

namespace nettest {
namespace {

a_unit *U(const char *sym) { return pelko_test::unit_by_symbol(sym); }

using strings = std::vector<std::string>;

TEST_F(NetTest, TheTwoQuestionsInEachRole)
{
    struct case_t {
        role r;
        bool networked, master;
        int network_role;
    } cases[] = {
        {role::alone, false, true, ROLE_NOT_NETWORKED},
        {role::master, true, true, ROLE_MASTER},
        {role::client, true, false, ROLE_CLIENT},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(role_name(c.r));
        reset_net();
        become(c.r);
        EXPECT_EQ(networked_game(), c.networked);
        EXPECT_EQ(am_master(), c.master);
        EXPECT_EQ(network_role_of_this_copy(), c.network_role);
    }
    // The reset gives back a copy that is not networked, sending through
    // the sockets.
    reset_net();
    EXPECT_FALSE(networked_game());
    EXPECT_TRUE(am_master());
    EXPECT_EQ(packet_sender, send_packet);
    for (int rid = 0; rid < MAXREMOTES; ++rid)
        EXPECT_EQ(online[rid], 0) << rid;
}

// The master sends to every other copy online, in increasing order, and
// never past the per-copy tables; a client sends to the master alone.
TEST_F(NetTest, BroadcastGoesToTheOnlineCopiesInOrder)
{
    become(role::master);
    numremotes = 5;
    online[1] = online[2] = online[4] = online[5] = 1;
    online[3] = 0;
    broadcast_packet("x");
    std::vector<int32_t> rids;
    for (const sent_packet &p : sent())
        rids.push_back(p.rid);
    EXPECT_EQ(rids, (std::vector<int32_t>{2, 4, 5}));

    sent().clear();
    numremotes = 1000;
    online[MAXREMOTES - 1] = 1;
    broadcast_packet("y");
    EXPECT_EQ(sent().back().rid, MAXREMOTES - 1);
    EXPECT_EQ(sent().size(), 4u);

    become(role::client);
    master_rid = 3;
    broadcast_packet("z");
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].rid, 3);
}

TEST_F(NetTest, QuitCarriesThisCopysRemoteId)
{
    become(role::master);
    send_quit();
    EXPECT_EQ(sent(), (std::vector<sent_packet>{{2, "Q1", ""}}));
    become(role::client);
    send_quit();
    EXPECT_EQ(sent(), (std::vector<sent_packet>{{1, "Q2", ""}}));
}

// Without other copies the update reaches nobody; with them it goes as
// the player's text.  A text that a packet cannot carry as it is goes as
// the other copies can read it, and the master's player becomes what they
// make of the packet, which the master says: every copy then holds the
// same player under the same id.
TEST_F(NetTest, PlayersAreSentAsEveryCopyCanHoldThem)
{
    a_player *player = add_player();
    player->name = copy_game_text("ann");
    player->ai_type_name = copy_game_text("mplayer");
    player->display_name = copy_game_text("here");
    player->initial_advantage = 2;
    const std::string head = "a" + std::to_string(player->id) + " update ";
    const std::string want = head + "ann,mplayer/@here+2";
    for (role r : {role::alone, role::master, role::client}) {
        SCOPED_TRACE(role_name(r));
        reset_net();
        become(r);
        net_update_player(player);
        std::vector<sent_packet> packets;
        for (int32_t rid : destinations(r))
            packets.push_back({rid, want, ""});
        EXPECT_EQ(sent(), packets);
    }
    const std::string longest(300, 'x');
    // The room a packet leaves for the four texts beside the others' here.
    const size_t room = MAXPACKETTEXT - head.size() - std::string(",/@+2").size();
    struct Case {
        const char *what;
        std::array<std::string, 4> texts;  // name, machine player, config, display
        std::array<std::string, 4> held;   // as every copy holds them
    } cases[] = {
        {"a comma in the name", {"h,al", "mplayer", "", "here"}, {"h?al", "mplayer", "", "here"}},
        {"a slash in the machine player", {"ann", "a/b", "", "here"}, {"ann", "a?b", "", "here"}},
        {"an at sign in the config", {"ann", "mplayer", "a@b", "here"}, {"ann", "mplayer", "a?b", "here"}},
        {"a plus in the display", {"ann", "mplayer", "", "a+b"}, {"ann", "mplayer", "", "a?b"}},
        {"every separator at once", {",/@+", ",", "/", "@"}, {"????", "?", "?", "?"}},
        {"an accented letter and a tab", {"\xc3\xa9" "a\tb", "mplayer", "", "here"}, {"??a?b", "mplayer", "", "here"}},
        {"a name too long for a packet",
         {longest, "mplayer", "", "here"},
         {longest.substr(0, room - 11), "mplayer", "", "here"}},
        {"two texts too long, cut alike",
         {longest, "mplayer", "", longest},
         {longest.substr(0, (room - 7) / 2), "mplayer", "", longest.substr(0, (room - 7) / 2)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load_game();
        player = add_player();
        player->initial_advantage = 2;
        const int id = player->id;
        const char **fields[] = {&player->name, &player->ai_type_name, &player->config_name,
                                 &player->display_name};
        for (size_t i = 0; i < 4; ++i)
            *fields[i] = c.texts[i].empty() ? nullptr : copy_game_text(c.texts[i].c_str());
        const std::string desig = player_desig(player);
        // Each case's player has the id of the first, whose packet gave the room.
        ASSERT_EQ(head, "a" + std::to_string(id) + " update ");
        const std::string spec = c.held[0] + "," + c.held[1] + "/" + c.held[2] + "@" + c.held[3] + "+2";
        headless::clear();
        reset_net();
        become(role::master);
        net_update_player(player);
        EXPECT_EQ(sent(), (std::vector<sent_packet>{{2, head + spec, ""}}));
        EXPECT_LE(head.size() + spec.size(), static_cast<size_t>(MAXPACKETTEXT));
        std::array<std::string, 4> master;
        for (size_t i = 0; i < 4; ++i)
            master[i] = *fields[i] != nullptr ? *fields[i] : "";
        EXPECT_EQ(master, c.held);
        // A warning holds at most BUFSIZE - 1 characters.
        const std::string told = "Player " + desig + " cannot be sent to other copies as it is: every copy has it as " + spec;
        EXPECT_EQ(warning_texts(), strings{console_text(told.c_str()).substr(0, BUFSIZE - 1)});
        // A client makes of the packet the player the master now holds.
        load_game();
        become(role::client);
        current_stage = STAGE_PLAYER_PRE_SETUP;
        ASSERT_EQ(find_player(id), nullptr);
        receive_packet(1, ("a" + std::to_string(id) + " update " + spec).c_str());
        const a_player *made = find_player(id);
        ASSERT_NE(made, nullptr);
        const std::array<std::string, 4> client = {
            made->name != nullptr ? made->name : "", made->ai_type_name != nullptr ? made->ai_type_name : "",
            made->config_name != nullptr ? made->config_name : "",
            made->display_name != nullptr ? made->display_name : ""};
        EXPECT_EQ(client, c.held);
    }
}

TEST_F(NetTest, ASendDuringARunPassIsToldAndMadeAllTheSame)
{
    become(role::master);
    in_run_game = 1;
    net_finish_turn(side_n(1));
    in_run_game = 0;
    EXPECT_EQ(texts_sent(), strings{"S1 fin 0"});
    const strings notices = notice_texts();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), "Attempting to send \"S1 fin 0\" while in run_game");
    // One notice for each side.
    int told = 0;
    for (const std::string &n : notices)
        told += n == notices.front();
    EXPECT_EQ(told, numsides + 1);
}

// A name, a message and a doctrine spec whose packet is 254 characters go;
// at 255 nothing changes, nothing is sent and the copy is warned.  Without
// other copies there is no limit.
TEST_F(NetTest, PacketsLongerThanAFrameRefuseTheCommand)
{
    struct case_t {
        const char *what;
        size_t head;  // characters of the packet before the text
        std::function<void(const std::string &)> call;
        std::function<std::string()> look;
    } cases[] = {
        {"unit name", std::string("U1 1 name ").size(),
         [](const std::string &t) { net_set_unit_name(side_n(1), U("digger"), t.c_str()); },
         [] { return std::string(U("digger")->name != nullptr ? U("digger")->name : ""); }},
        {"message", std::string("M1 4 ").size(),
         [](const std::string &t) { net_send_message(side_n(1), 4, t.c_str()); },
         [] { return std::to_string(notice_texts().size()); }},
        {"doctrine", std::string("S1 doctrine ").size(),
         [](const std::string &t) { net_set_doctrine(side_n(1), t.c_str()); },
         [] { return std::to_string(side_n(1)->default_doctrine->resupply_percent); }},
    };
    for (const case_t &c : cases) {
        for (size_t length : {size_t{254}, size_t{255}}) {
            for (role r : {role::alone, role::master}) {
                SCOPED_TRACE(std::string(c.what) + " " + std::to_string(length) + " "
                             + role_name(r));
                reset_net();
                load_game();
                become(r);
                // "steady resupply 30" is what the doctrine reads; the rest
                // is blanks.
                std::string text = "steady resupply 30";
                text.resize(length - c.head, ' ');
                const std::string before = c.look();
                c.call(text);
                const bool goes = r == role::alone || length == 254;
                EXPECT_EQ(c.look() != before, goes);
                if (r == role::master && goes) {
                    ASSERT_EQ(sent().size(), 1u);
                    EXPECT_EQ(sent()[0].text.size(), length);
                } else {
                    EXPECT_TRUE(sent().empty());
                }
                EXPECT_EQ(warning_texts(),
                          goes ? strings{}
                               : strings{"Command too long to send (255 characters), ignoring"});
            }
        }
    }
}

// The action form: nothing for a missing unit, action state or acting unit;
// 1 and no packet while the unit is busy; "/" and the acting unit's id when
// another unit acts.
TEST_F(NetTest, TheActionFormsGuardsAndActingUnit)
{
    for (role r : {role::alone, role::master, role::client}) {
        SCOPED_TRACE(role_name(r));
        reset_net();
        load_game();
        become(r);
        a_unit *digger = U("digger"), *hauler = U("hauler"), *rival = U("rival");
        EXPECT_EQ(net_prep_attack_action(nullptr, digger, rival, 100), 0);
        EXPECT_EQ(net_prep_attack_action(U("post"), digger, rival, 100), 0);
        EXPECT_EQ(net_prep_attack_action(digger, nullptr, rival, 100), 0);
        EXPECT_EQ(digger->busy, 0);
        EXPECT_TRUE(sent().empty());

        EXPECT_EQ(net_prep_attack_action(digger, hauler, rival, 100), 1);
        EXPECT_EQ(digger->busy, 1);
        EXPECT_EQ(digger->act->nextaction.type, r == role::client ? ACTION_NONE : ACTION_ATTACK);
        // A second request waits for the first.
        EXPECT_EQ(net_prep_move_action(digger, digger, 5, 4, 0), 1);
        EXPECT_EQ(digger->act->nextaction.type, r == role::client ? ACTION_NONE : ACTION_ATTACK);
        EXPECT_EQ(texts_sent(), r == role::alone ? strings{} : strings{"A1/2 3 5 100"});
        // The prep function's own answer comes back on the master.
        EXPECT_EQ(net_prep_attack_action(hauler, hauler, nullptr, 100),
                  r == role::client ? 1 : 0);
    }
}

TEST_F(NetTest, AMissingUserChangesNothingAndSendsNothing)
{
    become(role::master);
    net_toggle_user_at(999, 4, 3);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(area.user != nullptr ? user_at(4, 3) : 0, 0);
}

// Goals a packet cannot carry whole are refused in a networked game; every
// goal that no plan keeps goes back (the leak check of the sanitized run
// sees any that does not).
TEST_F(NetTest, MainGoalsThatCannotBeSentAndGoalsNobodyKeeps)
{
    auto goal = [](int type, int tf) { return create_goal(type, side_n(1), tf); };
    a_unit *digger = U("digger");
    a_unit *shed = U("shed");
    ASSERT_EQ(shed->plan, nullptr);
    for (role r : {role::alone, role::master, role::client}) {
        SCOPED_TRACE(role_name(r));
        reset_net();
        become(r);
        headless::clear();
        // Five argument letters, truth 0, no goal type: refused on a
        // networked copy, kept here otherwise.
        for (a_goal *g : {goal(GOAL_HAS_UNIT_TYPE_NEAR, 1), goal(GOAL_KEEP_FORMATION, 1),
                          goal(GOAL_OCCUPY, 0), goal(GOAL_NO_GOAL, 1)}) {
            const std::string desig = goal_desig(g);
            net_set_unit_main_goal(side_n(1), digger, g);
            if (r == role::alone) {
                EXPECT_EQ(digger->plan->goal, g);
            } else {
                EXPECT_NE(digger->plan->goal, g);
                EXPECT_EQ(warning_texts().back(),
                          "Goal " + desig + " cannot be sent to other copies, ignoring");
            }
        }
        EXPECT_TRUE(sent().empty());
        set_unit_main_goal(side_n(1), digger, nullptr);
        // A unit without a plan keeps nothing; a client keeps nothing.
        net_set_unit_main_goal(side_n(1), shed, goal(GOAL_OCCUPY, 1));
        net_set_unit_main_goal(side_n(1), nullptr, goal(GOAL_OCCUPY, 1));
        a_goal *g = goal(GOAL_OCCUPY, 1);
        net_set_unit_main_goal(side_n(1), digger, g);
        EXPECT_EQ(digger->plan->goal == g, r != role::client);
    }
}

// ---- Requests in flight ----

class InFlight : public NetTest {
  public:
    void SetUp() override
    {
        NetTest::SetUp();
        fake_clock.emplace(5000);
    }
    void TearDown() override
    {
        fake_clock.reset();
        machine_players_deciding = 0;
        NetTest::TearDown();
    }
    // The same request twice, as a machine player deciding on each pass.
    static int requests(int n)
    {
        const size_t before = sent().size();
        for (int i = 0; i < n; ++i)
            net_set_unit_plan_type(side_n(1), U("digger"), 4);
        return static_cast<int>(sent().size() - before);
    }
    std::optional<nettest::FakeClock> fake_clock;
};

TEST_F(InFlight, AMachinePlayersRequestGoesOnceUntilItsRelayComesBack)
{
    become(role::client);
    machine_players_deciding = 1;
    const int64_t start = client_changes();
    EXPECT_EQ(requests(2), 1);
    EXPECT_EQ(requests_in_flight(), 1);
    // Another request is not held back by the first.
    net_set_unit_plan_type(side_n(1), U("digger"), 3);
    EXPECT_EQ(texts_sent(), (strings{"U1 1 plan 4", "U1 1 plan 3"}));
    EXPECT_EQ(client_changes(), start);

    // Some other packet applied leaves the request in flight; its relay ends
    // the wait.
    note_packet_applied("S2 fin 0");
    EXPECT_EQ(client_changes(), start + 1);
    EXPECT_EQ(requests(1), 0);
    note_packet_applied("U1 1 plan 4");
    EXPECT_EQ(client_changes(), start + 2);
    EXPECT_EQ(requests(2), 1);

    // A replayed pass is a change, but the requests stay in flight: their
    // relays are still to come.
    note_pass_replayed();
    EXPECT_EQ(client_changes(), start + 3);
    EXPECT_EQ(requests_in_flight(), 2);
    EXPECT_EQ(requests(2), 0);

    // A request lapses after a second by the clock.
    fake_ms += 999;
    EXPECT_EQ(client_changes(), start + 3);
    EXPECT_EQ(requests(1), 0);
    fake_ms += 1;
    EXPECT_EQ(client_changes(), start + 5);
    EXPECT_EQ(requests(2), 1);
    // Nothing changed on the client itself.
    EXPECT_EQ(U("digger")->plan->type, PLAN_PASSIVE);
}

// The master says nothing of a request it refuses, so its relay never
// comes: the request lapses once the passes within which a relay comes
// have been replayed, without a second going by, and the machine player
// may ask again.  Every later request counts its passes from its own start.
TEST_F(InFlight, ARequestWithoutARelayLapsesAfterTheWindowsPasses)
{
    become(role::client);
    machine_players_deciding = 1;
    EXPECT_EQ(requests(1), 1);
    const int64_t start = client_changes();
    for (int i = 1; i < ACK_WINDOW; ++i)
        note_pass_replayed();
    EXPECT_EQ(requests_in_flight(), 1);
    EXPECT_EQ(requests(1), 0);
    net_set_unit_plan_type(side_n(1), U("digger"), 3);
    EXPECT_EQ(client_changes(), start + ACK_WINDOW - 1);
    // The last pass lapses the first request, a change for the machine
    // players, and it goes again; the second waits its own passes.
    note_pass_replayed();
    EXPECT_EQ(client_changes(), start + ACK_WINDOW + 1);
    EXPECT_EQ(requests_in_flight(), 1);
    EXPECT_EQ(requests(2), 1);
    EXPECT_EQ(texts_sent(), (strings{"U1 1 plan 4", "U1 1 plan 3", "U1 1 plan 4"}));
    for (int i = 0; i < ACK_WINDOW - 2; ++i)
        note_pass_replayed();
    EXPECT_EQ(requests_in_flight(), 2);
    note_pass_replayed();
    EXPECT_EQ(requests_in_flight(), 1);
    EXPECT_EQ(requests(1), 0);
    note_pass_replayed();
    EXPECT_EQ(requests_in_flight(), 0);
    // The clock stood still throughout.
    EXPECT_EQ(fake_ms, 5000);
}

// A player's own commands, and every command of the master, go each time.
TEST_F(InFlight, OnlyAClientsMachinePlayersAreHeldBack)
{
    become(role::client);
    EXPECT_EQ(requests(2), 2);
    EXPECT_EQ(requests_in_flight(), 0);
    become(role::master);
    machine_players_deciding = 1;
    // The master applied the first: the second would change nothing.
    EXPECT_EQ(requests(2), 1);
    net_set_unit_plan_type(side_n(1), U("digger"), 3);
    net_set_unit_plan_type(side_n(1), U("digger"), 4);
    EXPECT_EQ(texts_sent(), (strings{"U1 1 plan 4", "U1 1 plan 3", "U1 1 plan 4"}));
    EXPECT_EQ(requests_in_flight(), 0);
    reset_net();
    become(role::alone);
    machine_players_deciding = 1;
    EXPECT_EQ(requests(2), 0);
    EXPECT_EQ(requests_in_flight(), 0);
}

// A command whose setter would change nothing sends nothing, on the master
// and on a client alike; one that changes something goes.
TEST_F(InFlight, NoPacketForACommandThatChangesNothing)
{
    a_unit *digger = U("digger");
    struct no_op_case {
        const char *what;
        std::function<void()> call;
        bool goes;
    };
    const std::vector<no_op_case> cases = {
        {"the plan type it has", [&] { net_set_unit_plan_type(side_n(1), digger, digger->plan->type); }, false},
        {"another plan type", [&] { net_set_unit_plan_type(side_n(1), digger, digger->plan->type == PLAN_OFFENSIVE ? PLAN_DEFENSIVE : PLAN_OFFENSIVE); }, true},
        {"the reserve flag it has", [&] { net_set_unit_reserve(side_n(1), digger, digger->plan->reserve, 0); }, false},
        {"the other reserve flag", [&] { net_set_unit_reserve(side_n(1), digger, !digger->plan->reserve, 0); }, true},
        {"the sleep flag it has", [&] { net_set_unit_asleep(side_n(1), digger, digger->plan->asleep, 1); }, false},
        {"the other sleep flag", [&] { net_set_unit_asleep(side_n(1), digger, !digger->plan->asleep, 0); }, true},
        {"the machine control it has", [&] { net_set_unit_ai_control(side_n(1), digger, digger->plan->aicontrol, 0); }, false},
    };
    for (role ro : {role::master, role::client}) {
        for (const no_op_case &c : cases) {
            SCOPED_TRACE(std::string(role_name(ro)) + ": " + c.what);
            become(ro);
            c.call();
            EXPECT_EQ(sent().size(), c.goes ? 1u : 0u);
        }
        reset_net();
    }
}

// A held request changes nothing: an action leaves the unit as it was, a
// goal goes back.
TEST_F(InFlight, AHeldRequestChangesNothing)
{
    become(role::client);
    machine_players_deciding = 1;
    a_unit *digger = U("digger");
    EXPECT_EQ(net_prep_move_action(digger, digger, 5, 4, 0), 1);
    digger->busy = 0;
    EXPECT_EQ(net_prep_move_action(digger, digger, 5, 4, 0), 1);
    EXPECT_EQ(digger->busy, 0);
    for (int i = 0; i < 2; ++i) {
        a_goal *goal = create_goal(GOAL_OCCUPY, side_n(1), 1);
        goal->args[0] = 2;
        net_set_unit_main_goal(side_n(1), digger, goal);
    }
    EXPECT_EQ(digger->plan->goal, nullptr);
    EXPECT_EQ(texts_sent(), (strings{"A1 1 5 4 0", "U1 1 maingoal 7 2 0 0 0"}));
    // The reset forgets the requests and the count.
    reset_net();
    EXPECT_EQ(requests_in_flight(), 0);
    EXPECT_EQ(client_changes(), 0);
    EXPECT_EQ(machine_players_deciding, 0);
}

// The machine players of a client, run by the driver: a type whose turn
// start asks twice for the same plan sends it once, and once more only
// after the relay came back.
constexpr int ASKER = 3;

TEST_F(InFlight, TheDriverHoldsBackRequestsItAlreadySent)
{
    ASSERT_EQ(numaitypes, 2);
    a_ai_op &op = aitypes[ASKER];
    op = a_ai_op{};
    op.name = "asker";
    op.init_turn = [](a_side *side) {
        for (int i = 0; i < 2; ++i)
            net_set_unit_plan_type(side, U("digger"), 4);
    };
    numaitypes = ASKER;
    a_side *ones = side_n(1);
    ones->aitype = ASKER;
    ones->ai = static_cast<a_ai *>(calloc(1, sizeof(a_strategy)));
    ones->current_advance = -1;
    local_ai_count = -1;
    become(role::client);
    auto turn = [] {
        need_ai_init_turn = 1;
        run_local_ai(0, 0);
        EXPECT_EQ(machine_players_deciding, 0);
    };
    turn();
    EXPECT_EQ(texts_sent(), strings{"U1 1 plan 4"});
    turn();
    EXPECT_EQ(texts_sent().size(), 1u);
    note_packet_applied("U1 1 plan 4");
    turn();
    EXPECT_EQ(texts_sent(), (strings{"U1 1 plan 4", "U1 1 plan 4"}));
    // Outside the driver the player's own commands all go.
    EXPECT_EQ(requests(2), 2);
}

}  // namespace
}  // namespace nettest
