// Tests of developing technology and tooling up: the checks, the gains
// and their caps, the crossovers to related types with products past 32
// bits, the notices of crossed thresholds in their order, and the
// refreshed build vector after each change of a level.
#include <cctype>
#include <string>
#include <vector>

#include "rules/develop.h"
#include "tests/rules/economy_fixture.h"
#include "turns/run.h"

namespace economy_test {
namespace {

class Develop : public EconomyTest {
  protected:
    static std::string capitalised(std::string text)
    {
        if (!text.empty())
            text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    template <typename F>
    static void set_prop(int u, int value, F utype::*field)
    {
        utypes[u].*field = static_cast<F>(value);
    }
};

TEST_F(Develop, DevelopCheck)
{
    struct Case {
        const char *name;
        bool independent;
        int indep_can_develop;
        int type;
        int acp;
        int acting_tech;
        int actee_tech;
        void (*setup)(a_unit *unit);
        int result;
    } cases[] = {
        {"passes", false, 0, RIFLE, 4, 0, 0, nullptr, 36},
        {"acting unit dead", false, 0, RIFLE, 4, 0, 0, [](a_unit *u) { u->hp = 0; }, 37},
        {"type past the types", false, 0, 8, 4, 0, 0, nullptr, 37},
        {"type below the types", false, 0, -1, 4, 0, 0, nullptr, 37},
        {"independent", true, 0, RIFLE, 4, 0, 0, nullptr, 37},
        {"independent allowed", true, 1, RIFLE, 4, 0, 0, nullptr, 36},
        {"no cost", false, 0, WORKER, 4, 0, 0, nullptr, 38},
        {"cost beyond any turn", false, 0, RIFLE, 4, 0, 0,
         [](a_unit *) { set_table("acp-to-develop", LAB, RIFLE, 5); }, 38},
        {"the acting side at tech-max", false, 0, RIFLE, 4, 20, 0, nullptr, 37},
        {"the performing side at tech-max", false, 0, RIFLE, 4, 0, 20, nullptr, 36},
        {"no points", false, 0, RIFLE, 1, 0, 0, nullptr, 40},
        {"material on hand", false, 0, RIFLE, 4, 0, 0,
         [](a_unit *) { set_table("material-to-develop", LAB, FUEL, 1); }, 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        set_g_indepside_can_develop(c.indep_can_develop);
        a_side *side = c.independent ? indepside : sides[1];
        a_unit *unit = place(LAB, side, 5, 5, c.acp);
        a_unit *actee = place(LAB, sides[2], 6, 5, 0);
        if (c.type == RIFLE) {
            side->tech[RIFLE] = static_cast<int16_t>(c.acting_tech);
            sides[2]->tech[RIFLE] = static_cast<int16_t>(c.actee_tech);
        }
        if (c.setup != nullptr)
            c.setup(unit);
        EXPECT_EQ(check_develop_action(unit, actee, c.type), c.result);
    }
}

// "tech-per-develop" 150 gives one level and one more on a draw of 50
// percent; the gain goes to the performing unit's side.
TEST_F(Develop, GainAndItsDraw)
{
    a_unit *unit = place(LAB, sides[1], 5, 5, 4);
    a_unit *actee = place(LAB, sides[2], 6, 5, 4);
    int twos = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        init_xrandom(seed);
        int want = 1 + (xrandom(100) < 50 ? 1 : 0);
        twos += want == 2;
        init_xrandom(seed);
        sides[2]->tech[RIFLE] = 0;
        sides[1]->tech[RIFLE] = 0;
        unit->act->acp = 4;
        EXPECT_EQ(do_develop_action(unit, actee, RIFLE), 45);
        EXPECT_EQ(sides[2]->tech[RIFLE], want);
        EXPECT_EQ(sides[1]->tech[RIFLE], 0);
        EXPECT_EQ(unit->act->acp, 2);
        EXPECT_EQ(actee->act->acp, 4);
        // One draw, no more.
        init_xrandom(seed);
        xrandom(100);
        int32_t after_one = randstate;
        init_xrandom(seed);
        sides[2]->tech[RIFLE] = 0;
        do_develop_action(unit, actee, RIFLE);
        EXPECT_EQ(randstate, after_one);
    }
    EXPECT_GT(twos, 0);
    EXPECT_LT(twos, 12);
}

// Within one turn the level rises at most "tech-per-turn-max" above the
// level at the turn's start, even below "tech-max"; the sum may pass 16
// bits, and a level is stored at most 32767.
TEST_F(Develop, TurnCapAndStoredWidth)
{
    a_unit *unit = place(LAB, sides[1], 5, 5, 4);
    set_prop(RIFLE, 3, &utype::tech_per_turn_max);
    sides[1]->init_tech[RIFLE] = 10;
    sides[1]->tech[RIFLE] = 10;
    set_table("tech-per-develop", LAB, RIFLE, 100);
    for (int i = 0; i < 5; ++i) {
        unit->act->acp = 4;
        EXPECT_EQ(check_develop_action(unit, unit, RIFLE), 36);
        do_develop_action(unit, unit, RIFLE);
    }
    EXPECT_EQ(sides[1]->tech[RIFLE], 13);
    // A cap of init_tech + tech-per-turn-max past 32767.
    set_prop(RIFLE, 32767, &utype::tech_per_turn_max);
    sides[1]->init_tech[RIFLE] = 32000;
    sides[1]->tech[RIFLE] = 32700;
    set_table("tech-per-develop", LAB, RIFLE, 20000);
    do_develop_action(unit, unit, RIFLE);
    EXPECT_EQ(sides[1]->tech[RIFLE], 32767);
}

// From 4 to 6 across "tech-to-see" 5 and "tech-to-build" 6: the see
// notice, then the build notice; the crossover to cannon (50 percent of
// 6/20 of 30 = 4) then crosses cannon's "tech-to-see" 4.  "tech-to-own" 7
// and "tech-to-use" 8 are not reached.
TEST_F(Develop, ThresholdNoticesInOrder)
{
    give_display(sides[1]);
    a_unit *unit = place(LAB, sides[1], 5, 5, 4);
    sides[1]->tech[RIFLE] = 4;
    set_table("tech-per-develop", LAB, RIFLE, 200);
    EXPECT_EQ(do_develop_action(unit, unit, RIFLE), 45);
    EXPECT_EQ(sides[1]->tech[RIFLE], 6);
    EXPECT_EQ(sides[1]->tech[CANNON], 4);
    EXPECT_EQ(notice_texts(), (std::vector<std::string>{
                                  "You now have the technology to see rifle units",
                                  "You now have the technology to build new rifle units",
                                  "You now have the technology to see cannon units",
                              }));
    // Every threshold once, in the table's order.
    headless::clear();
    notify_tech_thresholds(sides[1], RIFLE, 0, 8);
    EXPECT_EQ(notice_texts(), (std::vector<std::string>{
                                  "You now have the technology to see rifle units",
                                  "You now have the technology to own rifle units",
                                  "You now have the technology to use rifle units",
                                  "You now have the technology to build new rifle units",
                              }));
    headless::clear();
    notify_tech_thresholds(sides[1], RIFLE, 5, 6);
    EXPECT_EQ(notice_texts(), (std::vector<std::string>{
                                  "You now have the technology to build new rifle units"}));
}

// The build vector is worked out again after a change of a level by the
// step or by the crossover, and not when nothing changed.
TEST_F(Develop, BuildVectorFollowsEachChange)
{
    a_unit *unit = place(LAB, sides[1], 5, 5, 4);
    sides[1]->advances_done[GUNPOWDER] = -2;
    auto mark = [&] {
        for (int u = 0; u < numutypes; ++u)
            sides[1]->canbuild[u] = sides[1]->candevelop[u] = 7;
    };
    struct Case {
        const char *name;
        int tech;
        int per_develop;
        int crossover;
        bool refreshed;
    } cases[] = {
        {"the level rises", 5, 200, 0, true},
        {"nothing rises", 5, 0, 0, false},
        {"only the crossover raises", 5, 0, 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sides[1]->tech[RIFLE] = static_cast<int16_t>(c.tech);
        sides[1]->tech[CANNON] = 0;
        set_table("tech-per-develop", LAB, RIFLE, c.per_develop);
        set_table("tech-crossover", RIFLE, CANNON, c.crossover);
        mark();
        unit->act->acp = 4;
        do_develop_action(unit, unit, RIFLE);
        if (c.refreshed) {
            // Rifle is buildable from tech 7 (own) and 6 (build); cannon
            // from 9 with gunpowder known; the lab has no tech thresholds.
            EXPECT_EQ(sides[1]->canbuild[RIFLE], sides[1]->tech[RIFLE] >= 7 ? 1 : 0);
            EXPECT_EQ(sides[1]->canbuild[CANNON], sides[1]->tech[CANNON] >= 9 ? 1 : 0);
            EXPECT_EQ(sides[1]->candevelop[RIFLE], 1);
            EXPECT_EQ(sides[1]->canbuild[LAB], 1);
        } else {
            for (int u = 0; u < numutypes; ++u)
                EXPECT_EQ(sides[1]->canbuild[u], 7);
        }
    }
    // At tech-max a type can no longer be developed.
    sides[1]->tech[RIFLE] = 19;
    set_table("tech-per-develop", LAB, RIFLE, 100);
    unit->act->acp = 4;
    do_develop_action(unit, unit, RIFLE);
    EXPECT_EQ(sides[1]->tech[RIFLE], 20);
    EXPECT_EQ(sides[1]->candevelop[RIFLE], 0);
    EXPECT_EQ(sides[1]->canbuild[RIFLE], 1);
}

// The build and develop flags of each type: a type needs cp; tech
// thresholds apply to a type with "tech-to-build"; a needed advance not yet
// known, or a known advance that makes the type obsolete, rules out both.
TEST_F(Develop, BuildVectorRules)
{
    struct Case {
        const char *name;
        int type;
        int tech;
        bool gunpowder;
        bool electricity;
        int build, develop;
    } cases[] = {
        {"rifle below tech-to-build", RIFLE, 5, false, false, 0, 1},
        {"rifle at tech-to-build below tech-to-own", RIFLE, 6, false, false, 0, 1},
        {"rifle at tech-to-own", RIFLE, 7, false, false, 1, 1},
        {"rifle at tech-max", RIFLE, 20, false, false, 1, 0},
        {"rifle made obsolete", RIFLE, 7, false, true, 0, 0},
        {"cannon without gunpowder", CANNON, 9, false, false, 0, 0},
        {"cannon with gunpowder", CANNON, 9, true, false, 1, 1},
        {"lab without thresholds", LAB, 0, false, false, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        a_side *side = sides[1];
        side->tech[c.type] = static_cast<int16_t>(c.tech);
        side->advances_done[GUNPOWDER] = c.gunpowder ? -2 : 0;
        side->advances_done[ELECTRICITY] = c.electricity ? -2 : 5;
        update_canbuild_vector(side);
        EXPECT_EQ(side->canbuild[c.type], c.build);
        EXPECT_EQ(side->candevelop[c.type], c.develop);
    }
    // A type without cp can be neither built nor developed.
    utypes[LAB].cp = 0;
    update_canbuild_vector(sides[1]);
    EXPECT_EQ(sides[1]->canbuild[LAB], 0);
    EXPECT_EQ(sides[1]->candevelop[LAB], 0);
}

// Crossover products pass 32 bits; a divisor of 0 gives no crossover; a
// crossover never lowers a level.
TEST_F(Develop, TechCrossoverArithmetic)
{
    struct Case {
        const char *name;
        int from_max;
        int to_max;
        int percent;
        int tech;
        int to_before;
        int want;
    } cases[] = {
        {"products past 32 bits", 32767, 32767, 100, 30000, 0, 30000},
        {"truncated", 20, 30, 50, 6, 0, 4},
        {"half of the way", 32767, 32000, 50, 32767, 0, 16000},
        {"never lowers", 20, 30, 50, 6, 9, 9},
        {"a tech-max of 0 gives none", 0, 30, 50, 6, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_prop(RIFLE, static_cast<int16_t>(c.from_max), &utype::tech_max);
        set_prop(CANNON, static_cast<int16_t>(c.to_max), &utype::tech_max);
        set_table("tech-crossover", RIFLE, CANNON, c.percent);
        sides[1]->tech[RIFLE] = static_cast<int16_t>(c.tech);
        sides[1]->tech[CANNON] = static_cast<int16_t>(c.to_before);
        apply_tech_crossover(sides[1], RIFLE);
        EXPECT_EQ(sides[1]->tech[CANNON], c.want);
        EXPECT_EQ(sides[1]->tech[RIFLE], c.tech);
    }
}

TEST_F(Develop, ToolupCheck)
{
    struct Case {
        const char *name;
        int type;
        int acp;
        int tooling;  // -1: no tooling yet
        void (*setup)();
        int result;
    } cases[] = {
        {"passes without tooling", RIFLE, 4, -1, nullptr, 36},
        {"passes below tp-max", RIFLE, 4, 9, nullptr, 36},
        {"bad type", 9, 4, -1, nullptr, 37},
        {"no cost", LAB, 4, -1, nullptr, 38},
        {"cost beyond any turn", RIFLE, 4, -1,
         [] { set_table("acp-to-toolup", SMITH, RIFLE, 5); }, 38},
        {"no points", RIFLE, 0, 3, nullptr, 40},
        {"at tp-max", RIFLE, 4, 10, nullptr, 37},
        {"at tp-max without points", RIFLE, 0, 10, nullptr, 37},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        a_unit *unit = place(SMITH, sides[1], 5, 5, c.acp);
        if (c.tooling >= 0) {
            init_unit_tooling(unit);
            unit->tooling[RIFLE] = static_cast<int16_t>(c.tooling);
        }
        if (c.setup != nullptr)
            c.setup();
        EXPECT_EQ(check_toolup_action(unit, unit, c.type), c.result);
    }
}

// Tooling rises by "tp-per-toolup" up to "tp-max" and stops there; the
// crossover to cannon follows; each crossed "tp-to-build" is announced to
// the acting side under the type it was crossed for.
TEST_F(Develop, ToolupSteps)
{
    give_display(sides[1]);
    a_unit *unit = place(SMITH, sides[1], 5, 5, 4);
    a_unit *actee = place(SMITH, sides[1], 6, 5, 4);
    std::string handle = capitalised(unit_handle(sides[1], actee));
    struct Step {
        int rifle;
        int cannon;
        std::vector<std::string> notices;
    } steps[] = {
        {3, 1, {}},
        {6, 2, {handle + " is now tooled to build rifle units",
                handle + " is now tooled to build cannon units"}},
        {9, 3, {}},
        {10, 4, {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.rifle);
        unit->act->acp = 4;
        headless::clear();
        ASSERT_EQ(check_toolup_action(unit, actee, RIFLE), 36);
        EXPECT_EQ(do_toolup_action(unit, actee, RIFLE), 45);
        EXPECT_EQ(actee->tooling[RIFLE], s.rifle);
        EXPECT_EQ(actee->tooling[CANNON], s.cannon);
        EXPECT_EQ(notice_texts(), s.notices);
        EXPECT_EQ(unit->act->acp, 3);
        EXPECT_EQ(calls_of("update_unit_display"),
                  std::vector<std::string>{"s1 u" + std::to_string(actee->id) + " 1"});
    }
    EXPECT_EQ(check_toolup_action(unit, actee, RIFLE), 37);
    EXPECT_EQ(unit->tooling, nullptr);
}

TEST_F(Develop, ToolingCrossoverArithmetic)
{
    a_unit *unit = place(SMITH, sides[1], 5, 5, 4);
    init_unit_tooling(unit);
    struct Case {
        const char *name;
        int from_max;
        int to_max;
        int percent;
        int tooling;
        int to_before;
        int want;
    } cases[] = {
        {"products past 32 bits", 32767, 32767, 100, 30000, 0, 30000},
        {"truncated", 10, 8, 50, 6, 0, 2},
        {"never lowers", 10, 8, 50, 6, 3, 3},
        {"a tp-max of 0 gives none", 0, 8, 50, 6, 0, 0},
        {"no crossover", 10, 8, 0, 10, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_table("tp-max", SMITH, RIFLE, c.from_max);
        set_table("tp-max", SMITH, CANNON, c.to_max);
        set_table("tp-crossover", RIFLE, CANNON, c.percent);
        unit->tooling[RIFLE] = static_cast<int16_t>(c.tooling);
        unit->tooling[CANNON] = static_cast<int16_t>(c.to_before);
        apply_tooling_crossover(unit, RIFLE);
        EXPECT_EQ(unit->tooling[CANNON], c.want);
    }
    // A unit without tooling is left without.
    a_unit *bare = place(SMITH, sides[1], 6, 5, 4);
    apply_tooling_crossover(bare, RIFLE);
    EXPECT_EQ(bare->tooling, nullptr);
}

}  // namespace
}  // namespace economy_test
