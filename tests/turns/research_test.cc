// Research of the sides: the points a pass adds from the treasury, the stop
// for a material without a treasury, the independents, discoveries and the
// automatic topic with its draw; the research, build and carry vectors;
// the vectors computed as play starts, so that a city builds on turn 1 of
// a new and of a restored game; and a game played through the run pass in
// which research completes in the middle of a turn.
#include "tests/turns/turns_fixture.h"

#include <fstream>
#include <sstream>

#include "gdl/write.h"
#include "rules/actions.h"
#include "tests/support/tempdir.h"
#include "turns/research.h"
#include "world/world.h"

namespace turnstest {
namespace {

using pelko_test::atype_named;
using pelko_test::mtype_named;

class Research : public TurnsTest {
  protected:
    void SetUp() override
    {
        TurnsTest::SetUp();
        load("econ");
        red = side_n(1);
        blue = side_n(2);
        gold = mtype_named("gold");
        pottery = atype_named("pottery");
        writing = atype_named("writing");
        bronze = atype_named("bronze");
        magic = atype_named("magic");
        red->current_advance = -1;
        blue->current_advance = -1;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            update_side_vectors(side);
        headless::clear();
    }

    a_side *red = nullptr, *blue = nullptr;
    int gold = -1, pottery = -1, writing = -1, bronze = -1, magic = -1;
};

// Each pass adds what the treasury pays for, up to the points still
// needed; the treasury pays for the points added, also those that complete
// the advance.
TEST_F(Research, APassAddsWhatTheTreasuryPaysFor)
{
    struct case_t {
        int treasury, done;
        int want_done, want_treasury;
    } cases[] = {
        {25, 1, 3, 5},      // 2 points at 10 each
        {9, 1, 1, 9},       // not enough for one point
        {100, 1, -2, 60},   // the 4 points still needed complete it
        {1000, 0, -2, 950},
        {-30, 0, 0, -30},   // a debt pays for nothing
        {40, 5, 5, 40},     // gathered in full but not marked: nothing to add
        {40, -2, -2, 40},   // a topic already known gains nothing
    };
    for (const case_t &c : cases) {
        red->current_advance = static_cast<int16_t>(pottery);
        red->advances_done[pottery] = static_cast<int16_t>(c.done);
        red->treasury[gold] = c.treasury;
        run_research();
        SCOPED_TRACE("treasury " + std::to_string(c.treasury) + ", done " +
                     std::to_string(c.done));
        EXPECT_EQ(red->advances_done[pottery], c.want_done);
        EXPECT_EQ(red->treasury[gold], c.want_treasury);
        EXPECT_EQ(red->current_advance, c.want_done == -2 && c.done != -2 ? -3 : pottery);
    }
}

TEST_F(Research, ADiscoveryIsAnnouncedAndOpensResearchAndBuilding)
{
    pelko_test::give_display(red);
    int soldier = utype("soldier");
    pelko_test::set_table("advance-needed-to-build", soldier, pottery, 1);
    utypes[utype("cart")].obsolete = static_cast<int16_t>(pottery);
    update_side_vectors(red);
    EXPECT_EQ(red->canbuild[soldier], 0);
    EXPECT_EQ(red->canbuild[utype("cart")], 1);
    EXPECT_EQ(red->canresearch[writing], 0);
    red->current_advance = static_cast<int16_t>(pottery);
    red->treasury[gold] = 100;
    headless::clear();
    run_research();
    EXPECT_EQ(red->advances_done[pottery], -2);
    EXPECT_EQ(red->current_advance, -3);
    EXPECT_EQ(red->treasury[gold], 50);
    EXPECT_EQ(pelko_test::notice_texts_of(red),
              std::vector<std::string>{"Your wise men discover pottery!"});
    // Before and after the discovery.
    EXPECT_EQ(count_calls("update_research_display"), 2);
    // In the same pass: writing may be researched, soldiers built, carts
    // are obsolete.
    EXPECT_EQ(red->canresearch[pottery], 0);
    EXPECT_EQ(red->canresearch[writing], 1);
    EXPECT_EQ(red->canbuild[soldier], 1);
    EXPECT_EQ(red->canbuild[utype("cart")], 0);
    EXPECT_EQ(red->candevelop[utype("cart")], 0);
    // With automatic research the next topic is picked at once.
    red->advances_done[pottery] = 0;
    red->current_advance = static_cast<int16_t>(pottery);
    red->autoresearch = 1;
    update_side_vectors(red);
    uint64_t draws = random_draws;
    run_research();
    EXPECT_EQ(random_draws, draws + 1);
    EXPECT_TRUE(red->current_advance == writing || red->current_advance == bronze
                || red->current_advance == magic)
        << red->current_advance;
}

TEST_F(Research, ResearchThatNoMaterialLimitsIsAnErrorAndCompletesAtOnce)
{
    pelko_test::set_table("advance-consumption-per-rp", bronze, gold, 0);
    red->current_advance = static_cast<int16_t>(bronze);
    red->treasury[gold] = 7;
    run_research();
    EXPECT_TRUE(has_report("research is not limited by materials"));
    EXPECT_EQ(red->advances_done[bronze], -2);
    EXPECT_EQ(red->treasury[gold], 7);
}

// A topic that consumes a material without a treasury ends the pass's
// research for its side and every side after it.
TEST_F(Research, AMaterialWithoutTreasuryStopsLaterSides)
{
    struct case_t {
        int red_topic, blue_topic;
        bool red_moves, blue_moves;
    } cases[] = {
        {2, 0, true, true},
        {3, 0, false, false},  // red researches magic, which eats stone
        {0, 3, true, false},
    };
    for (const case_t &c : cases) {
        red->current_advance = static_cast<int16_t>(c.red_topic);
        blue->current_advance = static_cast<int16_t>(c.blue_topic);
        for (a_side *side : {red, blue}) {
            std::fill(side->advances_done, side->advances_done + numatypes, 0);
            side->treasury[gold] = 20;
        }
        run_research();
        SCOPED_TRACE(std::to_string(c.red_topic) + " " + std::to_string(c.blue_topic));
        EXPECT_EQ(red->treasury[gold] < 20, c.red_moves);
        EXPECT_EQ(blue->treasury[gold] < 20, c.blue_moves);
    }
}

// The independents take part only when they both may research and keep a
// treasury; they come first, so their stop stops everyone.
TEST_F(Research, TheIndependentsResearchOnlyWithBothVariables)
{
    struct case_t {
        int can, has;
        bool moves;
    } cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}};
    for (const case_t &c : cases) {
        set_g_indepside_can_research(c.can);
        set_g_indepside_has_treasury(c.has);
        indepside->current_advance = static_cast<int16_t>(pottery);
        indepside->advances_done[pottery] = 0;
        indepside->treasury[gold] = 30;
        run_research();
        EXPECT_EQ(indepside->advances_done[pottery] > 0, c.moves) << c.can << " " << c.has;
    }
    // Researching magic, they stop the sides after them.
    indepside->current_advance = static_cast<int16_t>(magic);
    red->current_advance = static_cast<int16_t>(pottery);
    red->treasury[gold] = 30;
    run_research();
    EXPECT_EQ(red->advances_done[pottery], 0);
    EXPECT_EQ(red->treasury[gold], 30);
}

TEST_F(Research, NoResearchWithoutAdvanceTypesOrTheVariable)
{
    red->current_advance = static_cast<int16_t>(pottery);
    set_g_side_can_research(0);
    run_research();
    EXPECT_EQ(red->advances_done[pottery], 0);
    set_g_side_can_research(1);
    run_research();
    EXPECT_EQ(red->advances_done[pottery], -2);
}

// Topic -3: only a side without an AI and with automatic research picks,
// with one draw, and gains nothing in that pass.
TEST_F(Research, ASideThatMustPickATopic)
{
    a_remote_ai remote{};
    struct case_t {
        bool ai;
        int autoresearch;
        bool picks;
    } cases[] = {{false, 0, false}, {false, 1, true}, {true, 1, false}};
    for (const case_t &c : cases) {
        red->current_advance = -3;
        red->remote_ai = c.ai ? &remote : nullptr;
        red->autoresearch = static_cast<int16_t>(c.autoresearch);
        red->treasury[gold] = 100;
        uint64_t draws = random_draws;
        run_research();
        SCOPED_TRACE(std::to_string(c.ai) + " " + std::to_string(c.autoresearch));
        EXPECT_EQ(random_draws - draws, c.picks ? 1u : 0u);
        EXPECT_EQ(red->current_advance != -3, c.picks);
        EXPECT_EQ(red->treasury[gold], 100);
    }
    red->remote_ai = nullptr;
}

// The pick is xrandom(count) over the researchable advances in index
// order; with none left research stops for the side, without a draw.
TEST_F(Research, TheAutomaticPickAndItsDraw)
{
    // Researchable: pottery, bronze, magic (writing needs pottery).
    std::vector<int> open = {pottery, bronze, magic};
    for (int round = 0; round < 6; ++round) {
        int32_t state = randstate;
        uint64_t draws = random_draws;
        int expected = open[xrandom(3)];
        randstate = state;
        random_draws = draws;
        auto_pick_side_research(red);
        EXPECT_EQ(red->current_advance, expected);
        EXPECT_EQ(random_draws, draws + 1);
    }
    // Without a research vector every advance is a candidate.
    int16_t *vector = red->canresearch;
    red->canresearch = nullptr;
    int32_t state = randstate;
    int expected = xrandom(numatypes);
    randstate = state;
    auto_pick_side_research(red);
    EXPECT_EQ(red->current_advance, expected);
    red->canresearch = vector;
    // Nothing left.
    for (int a = 0; a < numatypes; ++a)
        red->advances_done[a] = -2;
    update_canresearch_vector(red);
    uint64_t draws = random_draws;
    auto_pick_side_research(red);
    EXPECT_EQ(red->current_advance, -1);
    EXPECT_EQ(random_draws, draws);
    red->treasury[gold] = 100;
    run_research();
    EXPECT_EQ(red->treasury[gold], 100);
}

TEST_F(Research, TheResearchVectorFollowsNeededAdvances)
{
    EXPECT_EQ(std::vector<int16_t>(red->canresearch, red->canresearch + numatypes),
              (std::vector<int16_t>{1, 0, 1, 1}));
    red->advances_done[pottery] = -2;
    red->advances_done[writing] = 3;  // points gathered count for nothing here
    update_canresearch_vector(red);
    EXPECT_EQ(std::vector<int16_t>(red->canresearch, red->canresearch + numatypes),
              (std::vector<int16_t>{0, 1, 1, 1}));
    pelko_test::set_table("advance-needed-to-research", magic, bronze, 1);
    pelko_test::set_table("advance-needed-to-research", magic, pottery, 1);
    update_canresearch_vector(red);
    EXPECT_EQ(red->canresearch[magic], 0) << "one of two needed advances is unknown";
}

// The build and develop flags from cp, the side's tech and advances.
TEST_F(Research, TheBuildVectorFromCpTechAndAdvances)
{
    int u = utype("cart");
    struct case_t {
        const char *what;
        int cp, to_build, to_own, max, tech, obsolete, needs;
        bool known;
        int build, develop;
    } cases[] = {
        {"cp 0 clears both", 0, 0, 0, 0, 0, -1, -1, false, 0, 0},
        {"no tech to build ignores tech", 1, 0, 9, 0, 0, -1, -1, false, 1, 1},
        {"below tech to build", 1, 2, 0, 5, 1, -1, -1, false, 0, 1},
        {"below tech to own", 1, 2, 4, 5, 3, -1, -1, false, 0, 1},
        {"at tech max", 1, 2, 0, 3, 3, -1, -1, false, 1, 0},
        {"obsolete and known", 1, 0, 0, 0, 0, 0, -1, true, 0, 0},
        {"obsolete but unknown", 1, 0, 0, 0, 0, 0, -1, false, 1, 1},
        {"needed and unknown", 1, 0, 0, 0, 0, -1, 2, false, 0, 0},
        {"needed and known", 1, 0, 0, 0, 0, -1, 2, true, 1, 1},
    };
    for (const case_t &c : cases) {
        utypes[u].cp = static_cast<int16_t>(c.cp);
        utypes[u].tech_to_build = static_cast<int16_t>(c.to_build);
        utypes[u].tech_to_own = static_cast<int16_t>(c.to_own);
        utypes[u].tech_max = static_cast<int16_t>(c.max);
        utypes[u].obsolete = static_cast<int16_t>(c.obsolete);
        for (int a = 0; a < numatypes; ++a) {
            pelko_test::set_table("advance-needed-to-build", u, a, a == c.needs);
            red->advances_done[a] = 0;
        }
        int advance = c.obsolete >= 0 ? c.obsolete : c.needs;
        if (advance >= 0 && c.known)
            red->advances_done[advance] = -2;
        red->tech[u] = static_cast<int16_t>(c.tech);
        update_canbuild_vector(red);
        EXPECT_EQ(red->canbuild[u], c.build) << c.what;
        EXPECT_EQ(red->candevelop[u], c.develop) << c.what;
    }
}

// A type is carriable when a moving unit of the side reserves room for it
// or, failing that, has room enough for it.
TEST_F(Research, TheCarryVector)
{
    int city = utype("city"), soldier = utype("soldier"), cart = utype("cart");
    auto carry = [&]() {
        update_cancarry_vector(red);
        return std::vector<int16_t>(red->cancarry, red->cancarry + numutypes);
    };
    // Red has a city (room 4, 2 reserved for soldiers) and a soldier.
    EXPECT_EQ(carry(), (std::vector<int16_t>{1, 1, 1}));
    // A city that cannot move carries nothing; soldiers have no room.
    utypes[city].speed = 0;
    EXPECT_EQ(carry(), (std::vector<int16_t>{0, 0, 0}));
    // Room reserved counts without general room.
    pelko_test::set_table("unit-capacity-x", soldier, cart, 1);
    EXPECT_EQ(carry(), (std::vector<int16_t>{0, 0, 1}));
    // An occupant of size 0 fits any mover.
    pelko_test::set_table("unit-size-as-occupant", city, soldier, 0);
    EXPECT_EQ(carry(), (std::vector<int16_t>{1, 0, 1}));
    // A dead unit carries nothing.
    unit("red-soldier")->hp = 0;
    EXPECT_EQ(carry(), (std::vector<int16_t>{0, 0, 0}));
}

// The first city of the side.
a_unit *city_of(a_side *side)
{
    for (a_unit *u : pelko_test::side_units(side))
        if (std::string(u_type_name(u->type)) == "city")
            return u;
    ADD_FAILURE() << "no city";
    return nullptr;
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A city of a started game may build on the first turn: the vectors are
// computed as play starts, also when a saved game is restored.
TEST_F(TurnsTest, ACityBuildsOnTheFirstTurnOfANewAndARestoredGame)
{
    pelko_test::TempDir dir;
    std::string path = dir.file("econ.plk");
    int soldier = -1;
    auto build_one = [&](const char *why) {
        a_unit *city = city_of(side_n(1));
        ASSERT_NE(city, nullptr) << why;
        int before = numunits;
        ASSERT_EQ(prepare_action(city, city, ACTION_CREATE_IN, {soldier, city->id}), 1);
        run_game(10);
        EXPECT_EQ(numunits, before + 1) << why;
    };
    load("econ");
    soldier = utype("soldier");
    // The launch computes them as well; cleared here, only the start of
    // play can give them back.
    side_n(1)->canbuild[soldier] = 0;
    start_first_turn();
    EXPECT_EQ(side_n(1)->canbuild[soldier], 1);
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    build_one("new game");

    reset_engine();
    wall_clock = test_clock;
    modtest::init_engine();
    warnings_logged = 0;
    init_sides();
    a_module *module = modtest::load_main_file(path);
    ASSERT_TRUE(module->loaded);
    check_game_validity();
    calculate_globals();
    pelko_test::give_display(side_n(1));
    headless::start_loaded_game();
    headless::clear();
    ASSERT_EQ(g_turn(), 1);
    side_n(1)->canbuild[soldier] = 0;
    run_game(0);  // the restored turn start
    ASSERT_EQ(beforestart, 0);
    EXPECT_EQ(side_n(1)->canbuild[soldier], 1);
    build_one("restored game");
}

// A side that joins during play has its vectors from the turn it joins.
TEST_F(TurnsTest, ASideAddedDuringPlayHasItsVectors)
{
    load("econ");
    start_first_turn();
    request_additional_side("Carol");
    run_turn_start();
    a_side *added = lastside;
    ASSERT_NE(added, side_n(2));
    EXPECT_EQ(added->canbuild[utype("soldier")], 1);
    EXPECT_EQ(added->canresearch[atype_named("pottery")], 1);
    EXPECT_EQ(added->canresearch[atype_named("writing")], 0);
}

// Research runs in every movement pass: an advance is completed in the
// middle of the first turn, and the automatic picks draw from the game's
// generator; the same seed plays the same game.
TEST_F(TurnsTest, ResearchCompletesInMidTurnAndTheSameSeedPlaysTheSameGame)
{
    pelko_test::TempDir one, two;
    auto play = [&](pelko_test::TempDir &dir) {
        reset_engine();
        wall_clock = test_clock;
        load("econ");
        int pottery = atype_named("pottery"), magic = atype_named("magic");
        // Magic is paid in gold here, so that no pick stops research.
        pelko_test::set_table("advance-consumption-per-rp", magic, mtype_named("stone"), 0);
        pelko_test::set_table("advance-consumption-per-rp", magic, mtype_named("gold"), 1);
        for (int s = 1; s <= 2; ++s) {
            side_n(s)->autoresearch = 1;
            side_n(s)->current_advance = static_cast<int16_t>(pottery);
        }
        start_first_turn();
        EXPECT_EQ(side_n(1)->advances_done[pottery], 0) << "no research at turn start";
        run_game(10);
        EXPECT_EQ(g_turn(), 1);
        EXPECT_EQ(at_turn_start, 0);
        EXPECT_EQ(side_n(1)->advances_done[pottery], -2);
        EXPECT_EQ(side_n(2)->advances_done[pottery], -2);
        EXPECT_TRUE(has_notice("Your wise men discover pottery!"));
        headless::drive_options d;
        d.until_turn = 6;
        headless::drive_result r = headless::drive_game(d);
        EXPECT_FALSE(r.capped);
        EXPECT_EQ(g_turn(), 6);
        std::string path = dir.file("econ.plk");
        EXPECT_EQ(write_entire_game_state(path.c_str()), 1);
        return file_text(path);
    };
    std::string first = play(one);
    std::string second = play(two);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "the saves differ";
    EXPECT_NE(first.find("(advances-done -2"), std::string::npos);
}

}  // namespace
}  // namespace turnstest
