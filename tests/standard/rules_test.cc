// The rules of the standard game on hand-made positions: movement and its
// costs, boarding and landing, capture and its protections, fuel and
// starvation, supply along plains and roads, bombardment over high ground,
// the places' floor of hit points, their action points and recovery, and
// the end of a side that loses its last place.  Every result is an exact
// action code; a random outcome is compared with one draw made on a copy
// of the generator's state.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gdl/write.h"
#include "headless/startup.h"
#include "setup/cmdline.h"
#include "tests/standard/scenario_fixture.h"
#include "tests/support/headless_start.h"
#include "tests/support/tempdir.h"

namespace standardtest {
namespace {

constexpr int kOk = 36, kCannotDo = 38, kNoAcp = 40, kNoMaterial = 41, kNoMp = 46,
              kBlocked = 47, kFull = 49, kFireBlocked = 56, kCaptureFailed = 59,
              kCaptured = 60;

// The events of one type in the history, oldest first.
std::vector<a_histevent *> events_of(int type)
{
    std::vector<a_histevent *> out;
    if (history == nullptr)
        return out;
    for (a_histevent *e = history->next; e != history; e = e->next)
        if (e->type == type)
            out.push_back(e);
    return out;
}

// The notices that hold the text, with their sides, oldest first.
std::vector<std::pair<a_side *, std::string>> notices_naming(const std::string &text)
{
    std::vector<std::pair<a_side *, std::string>> out;
    for (const headless::Notice &notice : headless::notices())
        if (notice.text.find(text) != std::string::npos)
            out.emplace_back(notice.side, notice.text);
    return out;
}

// ---- Loading ----

TEST_F(ScenarioTest, EveryScenarioLoadsQuietlyAndSynthesisesNothing)
{
    for (const char *name : {"std-moves", "std-capture", "std-supply", "std-supply-road",
                             "std-fuel", "std-fire", "std-places", "std-build"}) {
        reset_engine();
        load(name);
        EXPECT_EQ(g_synth_methods(), lispnil) << name;
        EXPECT_EQ(numutypes, 12) << name;
        EXPECT_GT(numunits, 0) << name;
    }
}

// ---- Movement ----

TEST_F(ScenarioTest, SingleStepsAnswerExactCodes)
{
    struct Case {
        const char *what;
        const char *mover;
        int acp;
        int x, y;
        int want;
        int cost;  // the step's mp, or -1 when not asked
    };
    const Case cases[] = {
        {"infantry into forest", "walker", 2, 3, 4, kOk, 3},
        {"infantry into hills across a river", "walker", 2, 2, 3, kOk, 4},
        {"infantry with 1 acp into mountains across a river", "walker", 1, 3, 3, kNoMp, 5},
        {"infantry with 2 acp into mountains across a river", "walker", 2, 3, 3, kOk, 5},
        {"armor into mountains", "tank", 4, 3, 3, kCannotDo, 99},
        {"a fifth ground unit into a land cell", "fifth", 2, 10, 4, kFull, 2},
        {"a transport onto land", "ship", 3, 13, 4, kCannotDo, 99},
        {"infantry into a hostile unit's cell", "scout", 2, 7, 4, kBlocked, -1},
        {"infantry into an independent unit's cell", "scout", 2, 5, 4, kBlocked, -1},
    };
    for (const Case &c : cases) {
        reset_engine();
        load_for_actions("std-moves");
        a_unit *u = unit(c.mover);
        set_acp(u, c.acp);
        if (c.cost >= 0) {
            EXPECT_EQ(total_move_cost(u->type, -1, u->x, u->y, 0, c.x, c.y, 0), c.cost) << c.what;
        }
        const int32_t before = randstate;
        EXPECT_EQ(check_move_action(u, u, c.x, c.y, 0), c.want) << c.what;
        EXPECT_EQ(acp(u), c.acp) << c.what;
        EXPECT_EQ(randstate, before) << c.what;
    }
}

TEST_F(ScenarioTest, FreeMpCarriesInfantryIntoForestAndLeavesNoAcp)
{
    load_for_actions("std-moves");
    a_unit *walker = unit("walker");
    ASSERT_EQ(check_move_action(walker, walker, 3, 4, 0), kOk);
    EXPECT_EQ(do_move_action(walker, walker, 3, 4, 0), 45);
    EXPECT_EQ(walker->x, 3);
    EXPECT_EQ(walker->y, 4);
    EXPECT_EQ(acp(walker), 0);
    // Nothing is left for another step, even onto plains.
    EXPECT_EQ(check_move_action(walker, walker, 4, 4, 0), kNoAcp);
}

TEST_F(ScenarioTest, ArmorCrossesTwoPlainsCellsATurn)
{
    load_for_actions("std-moves");
    a_unit *tank = unit("tank");
    ASSERT_EQ(acp(tank), 4);
    const int fuel_before = fuel(tank);
    struct Step {
        int x, y, want, acp_after;
    };
    const Step steps[] = {{5, 3, kOk, 2}, {6, 3, kOk, 0}, {7, 3, kNoAcp, 0}};
    for (const Step &s : steps) {
        EXPECT_EQ(check_move_action(tank, tank, s.x, s.y, 0), s.want) << s.x;
        if (s.want == kOk) {
            EXPECT_EQ(do_move_action(tank, tank, s.x, s.y, 0), 45) << s.x;
        }
        EXPECT_EQ(acp(tank), s.acp_after) << s.x;
    }
    EXPECT_EQ(tank->x, 6);
    // One fuel a step.
    EXPECT_EQ(fuel(tank), fuel_before - 2);
}

TEST_F(ScenarioTest, RoadStepsCostOneAcpAlsoAcrossARiver)
{
    load_for_actions("std-moves");
    a_unit *roader = unit("roader");
    const int inf = roader->type;
    // Off the road the forest, and the hills behind the river, would cost
    // three times as much and more.
    EXPECT_EQ(ut_mp_to_enter(inf, ttype("forest")), 3);
    EXPECT_EQ(ut_mp_to_enter(inf, ttype("hills")) + ut_mp_to_enter(inf, ttype("river")), 4);
    for (int x = 4; x <= 8; ++x) {
        set_acp(roader, 2);
        const int ox = roader->x;
        EXPECT_EQ(total_move_cost(inf, -1, ox, 2, 0, x, 2, 0), 1) << ox << " to " << x;
        ASSERT_EQ(check_move_action(roader, roader, x, 2, 0), kOk) << x;
        ASSERT_EQ(do_move_action(roader, roader, x, 2, 0), 45) << x;
        EXPECT_EQ(roader->x, x);
        EXPECT_EQ(acp(roader), 1) << "step into " << x;
    }
    // Past the road's end the plains cost their own 2.
    EXPECT_EQ(total_move_cost(inf, -1, 8, 2, 0, 9, 2, 0), 2);
}

TEST_F(ScenarioTest, BoardingCostsTwoAcpAndLandingOnlyTheLandCell)
{
    load_for_actions("std-moves");
    a_unit *sailor = unit("sailor"), *ship = unit("ship");
    ASSERT_EQ(acp(sailor), 2);
    EXPECT_EQ(check_enter_action(sailor, sailor, ship), kOk);
    EXPECT_EQ(do_enter_action(sailor, sailor, ship), 45);
    EXPECT_EQ(sailor->transport, ship);
    EXPECT_EQ(acp(sailor), 0);
    EXPECT_TRUE(alive(sailor));

    // Landing pays the terrain it lands on and nothing for the transport.
    const int inf = sailor->type;
    EXPECT_EQ(total_move_cost(inf, ship->type, 12, 5, 0, 13, 4, 0),
              ut_mp_to_enter(inf, ttype("forest")));
    EXPECT_EQ(total_move_cost(inf, ship->type, 12, 5, 0, 12, 4, 0),
              ut_mp_to_enter(inf, ttype("plains")));
    set_acp(sailor, 2);
    ASSERT_EQ(check_move_action(sailor, sailor, 12, 4, 0), kOk);
    EXPECT_EQ(do_move_action(sailor, sailor, 12, 4, 0), 45);
    EXPECT_EQ(sailor->transport, nullptr);
    EXPECT_EQ(sailor->x, 12);
    EXPECT_EQ(sailor->y, 4);
    EXPECT_EQ(acp(sailor), 0);
}

// ---- Capture ----

// One capture attempt with the generator set so that its next percentile
// draw is the given one: the attempt succeeds exactly when the draw lies
// below the chance.
TEST_F(ScenarioTest, CaptureOfAnEmptyIndependentTownFollowsOneDraw)
{
    for (int draw : {0, 40, 79, 80, 99}) {
        reset_engine();
        load_for_actions("std-capture");
        a_unit *taker = unit("taker"), *town = unit("free-town");
        ASSERT_EQ(town->side, indepside);
        ASSERT_EQ(check_capture_action(taker, taker, town), kOk);
        randstate = state_drawing(draw);
        const bool wins = next_probability(80);
        EXPECT_EQ(wins, draw < 80);
        EXPECT_EQ(do_capture_action(taker, taker, town), wins ? kCaptured : kCaptureFailed)
            << "draw " << draw;
        EXPECT_EQ(town->side, wins ? sides[1] : indepside) << "draw " << draw;
        EXPECT_TRUE(alive(town));
        // The captor stays outside.
        EXPECT_EQ(taker->x, 3);
        EXPECT_EQ(taker->y, 2);
        EXPECT_EQ(taker->transport, nullptr);
        EXPECT_EQ(town->occupant, nullptr);
        EXPECT_EQ(acp(taker), 1) << "one acp a capture";
    }
}

TEST_F(ScenarioTest, TwoInfantryInATownCutTheChanceToAQuarter)
{
    // 50 for a side's town by infantry, halved by each infantry inside: 12.
    for (int draw : {0, 11, 12, 13, 49, 99}) {
        reset_engine();
        load_for_actions("std-capture");
        a_unit *raider = unit("raider"), *town = unit("blue-town");
        a_unit *g1 = unit("guard-1"), *g2 = unit("guard-2");
        ASSERT_EQ(g1->transport, town);
        ASSERT_EQ(g2->transport, town);
        ASSERT_EQ(check_capture_action(raider, raider, town), kOk);
        randstate = state_drawing(draw);
        const bool wins = next_probability(12);
        EXPECT_EQ(do_capture_action(raider, raider, town), wins ? kCaptured : kCaptureFailed)
            << "draw " << draw;
        EXPECT_EQ(town->side, wins ? sides[1] : sides[2]) << "draw " << draw;
        // A captured place's ground occupants die.
        EXPECT_EQ(alive(g1), !wins) << "draw " << draw;
        EXPECT_EQ(alive(g2), !wins) << "draw " << draw;
        EXPECT_EQ(raider->x, 8);
    }
}

TEST_F(ScenarioTest, OnlyInfantryAndArmorCapture)
{
    load_for_actions("std-capture");
    a_unit *town = unit("free-town");
    EXPECT_EQ(check_capture_action(unit("sapper"), unit("sapper"), town), kCannotDo);
    EXPECT_EQ(check_capture_action(unit("flyer"), unit("flyer"), town), kCannotDo);
    a_unit *armor = place("armor", sides[1], 3, 3);
    EXPECT_EQ(check_capture_action(armor, armor, town), kOk);
}

// ---- Fuel ----

TEST_F(ScenarioTest, AnEmptyFighterCannotMove)
{
    start("std-fuel");
    a_unit *stray = unit("stray");
    ASSERT_EQ(fuel(stray), 0);
    ASSERT_GT(acp(stray), 0);
    EXPECT_EQ(check_move_action(stray, stray, 13, 3, 0), kNoMaterial);
    stray->supply[mtype("fuel")] = 1;
    EXPECT_EQ(check_move_action(stray, stray, 13, 3, 0), kOk);
}

TEST_F(ScenarioTest, AnEmptyFighterOutsideStarvesWithinThreeTurns)
{
    for (int seed : {1, 2, 3, 4, 5}) {
        reset_engine();
        start("std-fuel", seed);
        a_unit *stray = unit("stray");
        int turns = 0;
        while (alive(stray) && turns < 3) {
            const int hp = stray->hp;
            next_turn();
            ++turns;
            const int lost = alive(stray) ? hp - stray->hp : hp;
            EXPECT_GE(lost, 1) << "seed " << seed << " turn " << turns;
            EXPECT_LE(lost, 2) << "seed " << seed << " turn " << turns;
        }
        EXPECT_FALSE(alive(stray)) << "seed " << seed;
        auto starved = events_of(H_UNIT_STARVED);
        ASSERT_EQ(starved.size(), 1u) << "seed " << seed;
        // Its side is told once, by the fighter's name; the other side
        // hears nothing of it.
        EXPECT_EQ(notices_naming("fuel"),
                  (std::vector<std::pair<a_side *, std::string>>{
                      {side_n(1), "Your 2nd fighter ran out of fuel and was lost."}}))
            << "seed " << seed;
        // The parked fighter, empty in its city, lost nothing and was filled.
        a_unit *parked = unit("parked");
        EXPECT_EQ(parked->hp, u_hp_max(parked->type)) << "seed " << seed;
        EXPECT_EQ(fuel(parked), 16) << "seed " << seed;
    }
}

// A unit that vanishes is recorded, but the game names no cause for it: a
// vanishing may come of a lost game, a change of type, a move or a
// designer's terrain, and the event does not say which.
TEST_F(ScenarioTest, AUnitThatVanishesIsToldNoCause)
{
    start("std-capture");
    a_unit *taker = unit("taker");
    change_terrain_type(taker->x, taker->y, ttype("sea"));
    EXPECT_FALSE(alive(taker));
    EXPECT_EQ(events_of(H_UNIT_VANISHED).size(), 1u);
    EXPECT_EQ(notices_naming("lost"), (std::vector<std::pair<a_side *, std::string>>{}));
    EXPECT_EQ(notices_naming("terrain"), (std::vector<std::pair<a_side *, std::string>>{}));
}

TEST_F(ScenarioTest, AnEmptyFighterInItsCityIsFilledAtTheNextTurnStart)
{
    load("std-fuel");
    a_unit *parked = unit("parked");
    ASSERT_EQ(fuel(parked), 0);
    pelko_test::give_display(side_n(1));
    headless::start_loaded_game();
    run_game(0);
    ASSERT_EQ(g_turn(), 1);
    EXPECT_EQ(fuel(parked), 16);
    EXPECT_EQ(parked->hp, u_hp_max(parked->type));
}

// ---- Supply ----

TEST_F(ScenarioTest, SupplyReachesSevenCellsOnlyByRoadAndNotPastAnEnemy)
{
    struct Case {
        const char *what;
        const char *module;
        bool enemy_on_road;
        int want_fuel;
    };
    const Case cases[] = {
        {"seven plains cells lose the whole potential", "std-supply", false, 2},
        {"a road loses one a cell: a full tank", "std-supply-road", false, 20},
        {"an enemy on the road's fourth cell cuts it", "std-supply-road", true, 2},
    };
    for (const Case &c : cases) {
        reset_engine();
        load(c.module);
        a_unit *thirsty = unit("thirsty");
        ASSERT_EQ(fuel(thirsty), 2) << c.what;
        if (c.enemy_on_road)
            place("infantry", sides[2], 6, 3);
        pelko_test::give_display(side_n(1));
        headless::start_loaded_game();
        run_game(0);
        ASSERT_EQ(g_turn(), 1) << c.what;
        EXPECT_EQ(fuel(thirsty), c.want_fuel) << c.what;
        next_turn();
        EXPECT_EQ(fuel(thirsty), c.want_fuel) << c.what << ", a turn later";
    }
}

// ---- Building ----

// Starts the building scenario from the command line and launches it: the
// first run pass starts turn 1.
void start_build_game()
{
    wall_clock = still_clock;
    std::vector<std::string> words = {"pelko",      "-L", game_library(), "-L",
                                      scenario_library(), "-g", "std-build", "-R",
                                      "5",          "-r", "Ann@headless", ",mplayer"};
    pelko_test::start_up_headless(words);
    ASSERT_EQ(headless::launch_game(), 1);
    ASSERT_EQ(g_turn(), 1);
    EXPECT_EQ(modtest::joined_reports(), "");
}

// Creates infantry in the red city on turn 1 and builds it with every
// action point of each turn; answers the turn in which it is complete.
int turns_to_build_infantry(ScenarioTest &t)
{
    a_unit *city = t.unit("north-city");
    const int inf = t.utype("infantry");
    EXPECT_EQ(t.acp(city), 2);
    EXPECT_EQ(check_create_in_action(city, city, inf, city), 36);
    const int before = numunits;
    EXPECT_EQ(prepare_action(city, city, ACTION_CREATE_IN, {inf, city->id}), 1);
    run_game(10);
    EXPECT_EQ(numunits, before + 1);
    a_unit *made = city->occupant;
    if (made == nullptr || made->type != inf) {
        ADD_FAILURE() << "no infantry in the city";
        return -1;
    }
    EXPECT_FALSE(completed(made));
    for (int turn = g_turn(); turn <= 6; turn = g_turn()) {
        while (!completed(made) && t.acp(city) > 0) {
            EXPECT_EQ(check_build_action(city, city, made), 36) << "turn " << turn;
            EXPECT_EQ(prepare_action(city, city, ACTION_BUILD, {made->id}), 1);
            run_game(10);
        }
        if (completed(made))
            return turn;
        ScenarioTest::next_turn();
    }
    return -1;
}

TEST_F(ScenarioTest, ACityCompletesInfantryInThreeTurnsAlsoAfterARestore)
{
    pelko_test::TempDir dir;
    const std::string path = dir.file("build.plk");
    start_build_game();
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    EXPECT_EQ(turns_to_build_infantry(*this), 3);
    a_unit *made = unit("north-city")->occupant;
    ASSERT_NE(made, nullptr);
    // Completed units leave full.
    EXPECT_EQ(made->supply[mtype("ammo")], 6);

    // The saved game, read back and started again, builds the same.
    reset_engine();
    modtest::init_engine(game_library());
    // The fresh engine gave back the system's clock.
    wall_clock = still_clock;
    modtest::append_library(scenario_library());
    warnings_logged = 0;
    init_sides();
    a_module *module = modtest::load_main_file(path);
    ASSERT_TRUE(module->loaded);
    check_game_validity();
    calculate_globals();
    pelko_test::give_display(side_n(1));
    headless::start_loaded_game();
    ASSERT_EQ(g_turn(), 1);
    run_game(0);  // the restored turn start
    ASSERT_EQ(beforestart, 0);
    EXPECT_EQ(modtest::joined_reports(), "");
    EXPECT_EQ(turns_to_build_infantry(*this), 3);
}

// ---- Fire ----

TEST_F(ScenarioTest, CruiserFireTwoCellsInlandIsBlockedByHighGround)
{
    struct Case {
        const char *cruiser, *target;
        int want;
    };
    const Case cases[] = {
        {"over-plains", "target-plains", kOk},
        {"over-high-hills", "target-high-hills", kFireBlocked},
        {"over-mountains", "target-mountains", kFireBlocked},
        {"over-forest", "target-forest", kOk},
        {"over-low-hills", "target-low-hills", kOk},
    };
    load_for_actions("std-fire");
    for (const Case &c : cases) {
        a_unit *cruiser = unit(c.cruiser), *target = unit(c.target);
        ASSERT_EQ(distance(cruiser->x, cruiser->y, target->x, target->y), 2) << c.cruiser;
        EXPECT_EQ(check_fire_at_action(cruiser, cruiser, target, -1), c.want) << c.cruiser;
    }
}

// ---- Places ----

TEST_F(ScenarioTest, BombersNeverBringACityBelowOneHp)
{
    load_for_actions("std-places");
    a_unit *bomber = unit("bomber"), *city = unit("blue-city");
    city->hp = city->hp2 = 2;
    int hits = 0;
    for (int round = 0; round < 40 && hits < 3; ++round) {
        set_acp(bomber, u_acp(bomber->type));
        bomber->supply[mtype("ammo")] = 4;
        const int before = city->hp;
        ASSERT_EQ(check_attack_action(bomber, bomber, city, 100), kOk) << round;
        do_attack_action(bomber, bomber, city, 100);
        ASSERT_TRUE(alive(bomber));
        ASSERT_TRUE(alive(city)) << round;
        EXPECT_GE(city->hp, 1) << round;
        hits += city->hp < before || before == 1;
    }
    EXPECT_EQ(city->hp, 1);
    EXPECT_GE(hits, 1);
}

TEST_F(ScenarioTest, ADamagedCityActsByItsHpAndRecoversTwoATurn)
{
    // Action points by hit points: none below 5, one from 5 to 19, two
    // when whole.
    const auto acp_at = [](int hp) { return hp < 5 ? 0 : hp < 20 ? 1 : 2; };
    for (int hp : {1, 2, 3, 4, 8, 15, 16, 17}) {
        reset_engine();
        start("std-places");
        a_unit *city = unit("blue-city");
        city->hp = city->hp2 = static_cast<int16_t>(hp);
        next_turn();
        // The recovery of one turn start, then the action points of the
        // hit points the city has.
        EXPECT_EQ(city->hp, hp + 2) << hp;
        EXPECT_EQ(acp(city), acp_at(hp + 2)) << hp;
        next_turn();
        EXPECT_EQ(city->hp, std::min(hp + 4, 20)) << hp;
        EXPECT_EQ(acp(city), acp_at(std::min(hp + 4, 20))) << hp;
    }
}

// ---- Scoring ----

TEST_F(ScenarioTest, ASideThatLosesItsLastPlaceLosesAndItsUnitsVanish)
{
    start("std-places");
    a_unit *taker = unit("taker"), *town = unit("green-town");
    a_unit *straggler = unit("straggler");
    a_side *green = side_n(3);
    randstate = state_drawing(0);
    ASSERT_EQ(do_capture_action(taker, taker, town), kCaptured);
    EXPECT_TRUE(green->ingame);
    EXPECT_TRUE(alive(straggler));
    // The turn's after-turn check makes green lose; red and blue go on.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ingame && !side->finishedturn)
            finish_turn(side);
    const int turn = g_turn();
    for (int pass = 0; pass < 100 && green->ingame && g_turn() == turn && !endofgame; ++pass)
        run_game(0);
    EXPECT_FALSE(green->ingame);
    EXPECT_EQ(green->status, -1);
    EXPECT_EQ(events_of(H_SIDE_LOST).size(), 1u);
    EXPECT_TRUE(side_n(1)->ingame);
    EXPECT_TRUE(side_n(2)->ingame);
    EXPECT_EQ(endofgame, 0);
    EXPECT_TRUE(alive(straggler)) << "still there until the next turn starts";
    // Its units are gone once the next turn has started.
    for (int pass = 0; pass < 100 && (g_turn() == turn || at_turn_start); ++pass)
        run_game(0);
    EXPECT_EQ(g_turn(), turn + 1);
    EXPECT_FALSE(alive(straggler));
    EXPECT_EQ(events_of(H_UNIT_VANISHED).size(), 1u);
}

}  // namespace
}  // namespace standardtest
