// Spies, accidents, attrition, revolts and surrenders: their lazy flags,
// what each does to the units it strikes, and the draws each makes.
#include "tests/turns/hazards_fixture.h"

#include <functional>
#include <vector>

#include "core/tables.h"
#include "turns/hazards.h"
#include "world/view.h"
#include "world/world.h"

namespace turnstest {
namespace {

class Hazards : public HazardsTest {
  protected:
    // Gives the unit's type an opinion range and the unit the opinions
    // given by side number (missing sides keep 0).
    static void give_opinions(a_unit *unit, int least, const std::vector<int> &opinions)
    {
        utypes[unit->type].opinion_min = static_cast<int16_t>(least);
        utypes[unit->type].opinion_max = 100;
        init_unit_opinions(unit, numsides + 1);
        ASSERT_NE(unit->opinions, nullptr);
        for (size_t n = 0; n < opinions.size(); ++n)
            unit->opinions[n] = static_cast<int16_t>(opinions[n] + 128);
    }

    // The red soldier, carried by the red camp or beside it, the two alone
    // in a fresh game.
    a_unit *soldier_with_camp(bool carried)
    {
        reset_engine();
        load_hazards();
        a_unit *victim = unit("red-soldier");
        a_unit *holder = unit("red-camp");
        if (carried) {
            leave_cell(victim);
            enter_transport(victim, holder);
            EXPECT_EQ(victim->transport, holder);
        }
        keep_only({victim, holder});
        return victim;
    }
};

// ---- Lazy flags ----

struct flag_case {
    const char *what;
    void (*process)();
    short *flag;
    const char *line;
};

TEST_F(Hazards, EachFlagIsComputedOnceAndKeepsItsProcessIdle)
{
    const flag_case cases[] = {
        {"spies", run_spies, &any_spying, "Any spying: 0\n"},
        {"accidents", run_accidents, &any_accidents, "Any accidents: 0\n"},
        {"attrition", run_attrition, &any_attrition, "Any attrition: 0\n"},
        {"revolts", run_revolts, &any_revolts, "Any revolts: 0\n"},
        {"surrenders", run_surrenders, &any_surrenders, "Any surrenders: 0\n"},
    };
    for (const flag_case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(*c.flag, -1);
        EXPECT_EQ(debug_of(c.process), c.line);
        EXPECT_EQ(*c.flag, 0);
    }
    // Chances set afterwards change nothing: the flags hold for the run.
    utypes[scout].spy_chance = 10000;
    pelko_test::set_table("accident-vanish-chance", soldier, 0, 10000);
    pelko_test::set_table("attrition", soldier, 0, 500);
    utypes[soldier].revolt_chance = 10000;
    pelko_test::set_table("surrender-chance", camp, soldier, 10000);
    uint64_t before = random_draws;
    for (const flag_case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(debug_of(c.process), "");
    }
    EXPECT_EQ(random_draws, before);
    EXPECT_TRUE(alive(unit("red-soldier")));
    EXPECT_EQ(unit("red-soldier")->hp, 10);
}

TEST_F(Hazards, SeeAllTurnsSpyingOffWhateverTheChances)
{
    utypes[scout].spy_chance = 10000;
    set_g_see_all(1);
    uint64_t draws = draws_of([this] { EXPECT_EQ(debug_of(run_spies), "Any spying: 0\n"); });
    EXPECT_EQ(draws, 0u);
}

TEST_F(Hazards, EveryProcessNamesItselfWhenItRuns)
{
    utypes[scout].spy_chance = 1;
    pelko_test::set_table("accident-hit-chance", soldier, 0, 1);
    pelko_test::set_table("attrition", camp, 1, 1);
    utypes[camp].revolt_chance = 1;
    pelko_test::set_table("surrender-chance", camp, scout, 1);
    EXPECT_EQ(debug_of(run_spies), "Any spying: 1\nRunning spies\n");
    EXPECT_EQ(debug_of(run_accidents), "Any accidents: 1\nRunning accidents\n");
    EXPECT_EQ(debug_of(run_attrition), "Any attrition: 1\nRunning attrition\n");
    EXPECT_EQ(debug_of(run_revolts), "Any revolts: 1\nRunning revolts\n");
    EXPECT_EQ(debug_of(run_surrenders), "Any surrenders: 1\nRunning surrenders\n");
    EXPECT_EQ(debug_of(run_surrenders), "Running surrenders\n");
}

// ---- Spies ----

struct spy_case {
    const char *what;
    int chance, range, quality, track;
    bool seen, tracked;
    uint64_t draws;
    int track_draw = -1;  // the tracking draw, when the case sets it
};

TEST_F(Hazards, SpiesSeeTheCellExactlyAndMayTrack)
{
    const spy_case cases[] = {
        {"seen and tracked", 10000, 2, 100, 10000, true, true, 3},
        {"seen, the tracking chance drawn and missed", 10000, 2, 100, 0, true, false, 3},
        {"quality 0 shows nothing and draws nothing more", 10000, 2, 0, 10000, false, false, 2},
        {"out of spying range", 10000, 1, 100, 10000, false, false, 2},
        {"a spy type without a chance draws nothing", 0, 2, 100, 10000, false, false, 1},
        {"a tracking chance of 0 never tracks, even at a draw of 0", 10000, 2, 100, 0, true,
         false, 3, 0},
        {"a tracking draw equal to the chance misses", 10000, 2, 100, 5000, true, false, 3,
         5000},
        {"a tracking draw one below the chance tracks", 10000, 2, 100, 5000, true, true, 3,
         4999},
    };
    for (const spy_case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        load_hazards();
        a_unit *target = unit("blue-soldier");
        a_unit *spy = add_unit("scout", 1, 5, 3);
        keep_only({target, spy, unit("red-camp"), unit("red-soldier")});
        pelko_test::set_table("spy-quality", scout, soldier, c.quality);
        pelko_test::set_table("spy-track-chance", scout, soldier, c.track);
        utypes[scout].spy_chance = static_cast<int16_t>(c.chance);
        utypes[scout].spy_range = static_cast<int16_t>(c.range);
        // The red camp spies too, on its own cell only: one draw more.
        utypes[camp].spy_chance = 1;
        ASSERT_EQ(distance(spy->x, spy->y, target->x, target->y), 2);
        ASSERT_EQ(unit_view_at(side_n(1), target->x, target->y), nullptr);
        if (c.track_draw >= 0) {
            // The camp's draw (a miss) comes first when the camp does.
            bool camp_first = false;
            for (a_unit *u = unitlist; u != nullptr && u != spy; u = u->unitlist_next)
                camp_first = camp_first || u == unit("red-camp");
            draw_so_that([&] {
                if (camp_first && xrandom(10000) < 1)
                    return false;
                xrandom(10000);
                return xrandom(10000) == c.track_draw;
            });
        }
        uint64_t draws = draws_of(run_spies);
        EXPECT_EQ(unit_view_at(side_n(1), target->x, target->y) != nullptr, c.seen);
        EXPECT_EQ((target->tracking & side_bit(1)) != 0, c.tracked);
        EXPECT_EQ(draws, c.draws);
    }
}

TEST_F(Hazards, SpiesPassOverTheirOwnSideAndOccupants)
{
    a_unit *spy = add_unit("scout", 1, 5, 3);
    a_unit *blue_camp = add_unit("camp", 2, 6, 3);
    keep_only({spy, blue_camp, unit("red-camp"), unit("red-soldier"), unit("blue-soldier")});
    a_unit *rider = create_unit(soldier, 1);
    set_unit_side(rider, side_n(2));
    enter_transport(rider, blue_camp);
    ASSERT_EQ(rider->transport, blue_camp);
    utypes[scout].spy_chance = 10000;
    utypes[scout].spy_range = 1;
    pelko_test::set_table("spy-track-chance", scout, camp, 10000);
    pelko_test::set_table("spy-track-chance", scout, scout, 10000);
    pelko_test::set_table("spy-track-chance", scout, soldier, 10000);
    // One draw for the spy, one for the blue camp; none for the red units
    // beside it or for the camp's rider.
    EXPECT_EQ(draws_of(run_spies), 2u);
    EXPECT_NE(blue_camp->tracking & side_bit(1), 0);
    EXPECT_EQ(rider->tracking, 0);
    EXPECT_EQ(unit("red-camp")->tracking, 0);
    EXPECT_EQ(spy->tracking, 0);
}

// ---- Accidents ----

struct accident_case {
    const char *what;
    int vanish, hit, damage;
    bool carried;
    bool alive;
    int hp;
    uint64_t draws;
    int draw = -1;  // the soldier's first draw, when the case sets it
};

TEST_F(Hazards, AccidentsKillOrDamageThroughPendingHp)
{
    const accident_case cases[] = {
        {"vanishes", 10000, 0, 0, false, false, 10, 1},
        {"hit for 3", 0, 10000, 3, false, true, 7, 2},
        {"hit for 1d4+2 (a die of four from 2)", 0, 10000, (1 << 14) | (1 << 11) | (4 << 7) | 2,
         false, true, -1, 3},
        {"a hit of 0 commits nothing", 0, 10000, 0, false, true, 10, 2},
        {"no luck either way: both chances drawn", 0, 0, 5, false, true, 10, 2},
        {"carried units have no accidents", 10000, 10000, 5, true, true, 10, 0},
        {"a vanishing draw equal to the chance misses", 5000, 0, 5, false, true, 10, 2, 5000},
        {"a hit draw equal to the chance misses", 0, 5000, 5, false, true, 10, 2, -5000},
        {"a chance of 0 never strikes, even at a draw of 0", 0, 0, 5, false, true, 10, 2, 0},
        {"a draw one below the chance strikes", 5000, 0, 5, false, false, 10, 1, 4999},
    };
    for (const accident_case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *victim = soldier_with_camp(c.carried);
        pelko_test::set_table("accident-vanish-chance", soldier, 0, c.vanish);
        pelko_test::set_table("accident-hit-chance", soldier, 0, c.hit);
        pelko_test::set_table("accident-damage", soldier, 0, c.damage);
        // Scouts may have accidents in the swamp, so the process runs.
        pelko_test::set_table("accident-hit-chance", scout, 1, 1);
        if (c.draw != -1) {
            // A draw of d >= 0 is the soldier's vanishing draw; -d its
            // hit draw (after a vanishing draw that misses a chance of 0).
            // The camp, when first in the list, draws its two before.
            const bool camp_first = unitlist != victim;
            draw_so_that([&] {
                if (camp_first) {
                    xrandom(10000);
                    xrandom(10000);
                }
                if (c.draw >= 0)
                    return xrandom(10000) == c.draw;
                xrandom(10000);
                return xrandom(10000) == -c.draw;
            });
        }
        // The camp has no chances and still draws both.
        uint64_t draws = draws_of(run_accidents) - 2;
        EXPECT_EQ(alive(victim), c.alive);
        if (!c.alive) {
            EXPECT_TRUE(has_event(H_UNIT_VANISHED, victim));
        }
        if (c.alive && c.hp >= 0) {
            EXPECT_EQ(victim->hp, c.hp);
        } else if (c.alive) {
            EXPECT_GE(victim->hp, 10 - 5);
            EXPECT_LE(victim->hp, 10 - 2);
        }
        if (c.alive) {
            EXPECT_EQ(victim->hp2, victim->hp);
        }
        EXPECT_EQ(draws, c.draws);
    }
}

// ---- Attrition ----

struct attrition_case {
    const char *what;
    int attrition;
    bool extra;  // the chance of the hundredths comes up
    bool carried;
    bool complete;
    int hp;
    uint64_t draws;
};

TEST_F(Hazards, AttritionTakesWholeHpAndMaybeOneMore)
{
    const attrition_case cases[] = {
        {"150 takes 1", 150, false, false, true, 9, 1},
        {"150 takes 2 on the half chance", 150, true, false, true, 8, 1},
        {"300 takes 3 without a draw", 300, false, false, true, 7, 0},
        {"carried units suffer it too", 150, true, true, true, 8, 1},
        {"incomplete units do not", 150, true, false, false, 10, 0},
        {"a fatal loss kills", 1000, false, false, true, 0, 0},  // draws not counted
    };
    for (const attrition_case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *victim = soldier_with_camp(c.carried);
        a_unit *holder = unit("red-camp");
        if (!c.complete) {
            utypes[soldier].cp = 4;
            completenesses[soldier] = 4;
            victim->cp = 2;
        }
        pelko_test::set_table("attrition", soldier, 0, c.attrition);
        draw_so_that([&] { return (xrandom(100) < 50) == c.extra; });
        uint64_t draws = draws_of(run_attrition);
        if (c.hp > 0) {
            EXPECT_EQ(draws, c.draws);
            EXPECT_EQ(victim->hp, c.hp);
            EXPECT_EQ(victim->hp2, c.hp);
        } else {
            EXPECT_FALSE(alive(victim));
        }
        EXPECT_EQ(holder->hp, 20);
    }
}

// ---- Revolts ----

struct chance_case {
    const char *what;
    int base, at_least, least;
    bool opinions;
    int opinion;
    int chance;
};

// The chance of a revolt moves from "revolt-chance" toward
// "revolt-at-opinion-min" as the unit's opinion of its side falls toward
// "opinion-min"; a draw just below the chance makes the unit revolt, one at
// the chance does not.
TEST_F(Hazards, RevoltChanceMovesTowardItsValueAtTheLeastOpinion)
{
    const chance_case cases[] = {
        {"no opinions", 1000, 9000, -100, false, 0, 1000},
        {"halfway down", 1000, 9000, -100, true, -50, 5000},
        {"at the least opinion", 1000, 9000, -100, true, -100, 9000},
        {"a third down, truncated", 1000, 9001, -100, true, -33, 3640},
        {"toward a lower value", 6000, 2000, -50, true, -25, 4000},
        {"a good opinion keeps the base", 1000, 9000, -100, true, 30, 1000},
        {"an opinion of 0 keeps the base", 1000, 9000, -100, true, 0, 1000},
        {"opinion-min 0 keeps the base", 1000, 9000, 0, true, -20, 1000},
        {"only the value at the least opinion", 0, 8000, -100, true, -100, 8000},
    };
    for (const chance_case &c : cases) {
        for (int draw : {c.chance - 1, c.chance}) {
            SCOPED_TRACE(std::string(c.what) + " drawing " + std::to_string(draw));
            reset_engine();
            load_hazards();
            a_unit *rebel = unit("blue-soldier");
            set_unit_origside(rebel, side_n(1));
            utypes[soldier].revolt_chance = static_cast<int16_t>(c.base);
            utypes[soldier].revolt_at_opinion_min = static_cast<int16_t>(c.at_least);
            if (c.opinions)
                give_opinions(rebel, c.least, {0, 0, c.opinion, 0});
            draw_so_that([draw] { return xrandom(10000) == draw; });
            uint64_t draws = draws_of([rebel] { unit_revolt(rebel, 0); });
            EXPECT_EQ(draws, 1u);
            EXPECT_EQ(rebel->side, draw < c.chance ? side_n(1) : side_n(2));
        }
    }
}

TEST_F(Hazards, RevoltsVisitOnlyUnitsThatCanRevolt)
{
    // The soldiers can revolt by chance; the scouts only through their
    // opinions, which the green scout has and no other scout.
    add_unit("scout", 1, 6, 5);
    utypes[soldier].revolt_chance = 1;
    utypes[scout].revolt_at_opinion_min = 1;
    give_opinions(unit("green-scout"), -100, {0, 0, 0, 0});
    // Two soldiers and the green scout draw; the camp and the red scout
    // without opinions do not.
    EXPECT_EQ(draws_of(run_revolts), 3u);
}

TEST_F(Hazards, ARevoltingUnitGoesBackToItsFirstSideWithoutADraw)
{
    a_unit *rebel = unit("blue-soldier");
    set_unit_origside(rebel, side_n(1));
    std::string to_blue = shown(std::string(unit_handle(side_n(2), rebel))
                                + " revolts, goes over to " + short_side_title(side_n(1)) + "!");
    std::string to_red = shown(std::string(unit_handle(side_n(1), rebel))
                               + " revolts, comes over to your side!");
    EXPECT_EQ(draws_of([rebel] { unit_revolt(rebel, 1); }), 0u);
    EXPECT_EQ(rebel->side, side_n(1));
    EXPECT_TRUE(has_event(H_UNIT_REVOLTED, rebel));
    EXPECT_EQ(pelko_test::notice_texts_of(side_n(2)), std::vector<std::string>{to_blue});
    EXPECT_EQ(pelko_test::notice_texts_of(side_n(1)), std::vector<std::string>{to_red});
    EXPECT_TRUE(pelko_test::notice_texts_of(side_n(3)).empty());
    // The old side saw the cell change.
    bool redrawn = false;
    for (const auto &call : headless::calls())
        redrawn |= call.name == "update_cell_display" && call.side == side_n(2);
    EXPECT_TRUE(redrawn);
}

TEST_F(Hazards, AFirstSideThatCannotHaveTheUnitBackIsPassedOver)
{
    // Blue trusts the red side the soldier came from, so a side is drawn:
    // only green is a candidate, and it takes the unit.
    a_unit *rebel = unit("blue-soldier");
    set_unit_origside(rebel, side_n(1));
    set_trust(side_n(2), side_n(1), 1);
    side_n(3)->see_all = 1;
    EXPECT_EQ(draws_of([rebel] { unit_revolt(rebel, 1); }), 1u);
    EXPECT_EQ(rebel->side, side_n(3));
}

struct draw_case {
    const char *what;
    std::vector<int> opinions;  // by side number; -1000 leaves the side out
    int total, r;
    int side;  // the side that takes the unit, by number
};

// The green scout revolts with force; its weights are its opinions plus
// "opinion-min" (-10), walked by side number from the independents.
TEST_F(Hazards, ADrawnSideIsTheFirstWhoseRunningSumReachesTheDraw)
{
    const draw_case cases[] = {
        {"a weight-0 side before every positive weight takes a draw of 0", {10, 13, 10}, 3, 0, 0},
        {"the positive weight takes 1", {10, 13, 10}, 3, 1, 1},
        {"and the last value", {10, 13, 10}, 3, 2, 1},
        {"a negative weight first puts the sum below 0", {8, 15, 10}, 3, 0, 1},
        {"a side that is no candidate never takes the unit", {-1000, 13, 10}, 3, 0, 1},
        {"the last side past a negative sum", {5, 10, 18}, 3, 0, 2},
    };
    for (const draw_case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        load_hazards();
        a_unit *rebel = unit("green-scout");
        a_side *green = side_n(3);
        std::vector<int> opinions = c.opinions;
        for (int n = 0; n < 3; ++n) {
            if (opinions[n] == -1000)
                opinions[n] = 0;
            else
                side_n(n)->see_all = 1;
        }
        opinions.push_back(0);
        give_opinions(rebel, -10, opinions);
        draw_so_that([&] { return xrandom(c.total) == c.r; });
        std::string handle = unit_handle(green, rebel);
        EXPECT_EQ(draws_of([rebel] { unit_revolt(rebel, 1); }), 1u);
        EXPECT_EQ(rebel->side, side_n(c.side));
        std::vector<std::string> told = pelko_test::notice_texts_of(green);
        ASSERT_EQ(told.size(), 1u);
        if (c.side == 0)
            EXPECT_EQ(told[0], shown(handle + " revolts, becomes independent!"));
        else
            EXPECT_EQ(told[0], shown(handle + " revolts, goes over to "
                                     + short_side_title(side_n(c.side)) + "!"));
    }
}

TEST_F(Hazards, WithoutOpinionsSidesWeighOnePlusTheirUnitsOfTheType)
{
    // Weights: independents 1, red 1 + 2 scouts, blue 1.  The first side
    // whose running sum reaches the draw takes the unit: the independents
    // (sum 1) take 0 and 1, the reds (sum 4) 2 to 4, and the blues, last,
    // come after every draw there is.
    a_unit *rebel = unit("green-scout");
    add_unit("scout", 1, 2, 5);
    add_unit("scout", 1, 2, 6);
    for (int n = 0; n < 3; ++n)
        side_n(n)->see_all = 1;
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        set_unit_side(rebel, side_n(3));
        draw_so_that([r] { return xrandom(5) == r; });
        EXPECT_EQ(draws_of([rebel] { unit_revolt(rebel, 1); }), 1u);
        EXPECT_EQ(rebel->side, side_n(r <= 1 ? 0 : 1));
    }
}

TEST_F(Hazards, NoPositiveTotalMeansNoDrawAndNoRevolt)
{
    a_unit *rebel = unit("green-scout");
    for (int n = 0; n < 3; ++n)
        side_n(n)->see_all = 1;
    give_opinions(rebel, -10, {10, 5, 10, 0});
    EXPECT_EQ(draws_of([rebel] { unit_revolt(rebel, 1); }), 0u);
    EXPECT_EQ(rebel->side, side_n(3));
    EXPECT_TRUE(pelko_test::notice_texts().empty());
    EXPECT_FALSE(has_event(H_UNIT_REVOLTED, rebel));
}

// ---- Surrenders ----

struct surrender_case {
    const char *what;
    int range;
    int vision;
    bool see_all;
    bool independent_receiver;
    bool here, next_door;  // which blue soldier surrenders
    bool warned;
};

TEST_F(Hazards, SurrendersByRangeAndVisibility)
{
    const surrender_case cases[] = {
        {"range 0: the unit's own cell", 0, 1, false, false, true, false, false},
        {"range 1: the adjacent cells too", 1, 1, false, false, true, true, false},
        {"range 2 is refused with a warning", 2, 1, false, false, false, false, true},
        {"so is range 7", 7, 1, false, false, false, false, true},
        {"an unseen neighbour does not surrender", 1, 0, false, false, true, false, false},
        {"unless everything is seen", 1, 0, true, false, true, true, false},
        {"independents never receive surrenders", 1, 1, false, true, false, false, false},
    };
    for (const surrender_case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        load_hazards();
        a_unit *receiver = unit("red-camp");
        a_unit *here = add_unit("soldier", 2, 4, 3);
        a_unit *next_door = add_unit("soldier", 2, 5, 3);
        a_unit *far = add_unit("soldier", 2, 6, 3);
        keep_only({receiver, here, next_door, far});
        if (c.independent_receiver)
            set_unit_side(receiver, indepside);
        pelko_test::set_table("surrender-chance", camp, soldier, 10000);
        pelko_test::set_table("surrender-range", camp, soldier, c.range);
        utypes[camp].vision_range = static_cast<int16_t>(c.vision);
        set_g_see_all(c.see_all ? 1 : 0);
        a_side *receiving = receiver->side;
        warnings_logged = 0;
        run_surrenders();
        EXPECT_EQ(here->side == receiving, c.here);
        EXPECT_EQ(next_door->side == receiving, c.next_door);
        EXPECT_EQ(far->side, side_n(2));
        if (c.here) {
            EXPECT_TRUE(has_event(H_UNIT_SURRENDERED, here));
        }
        std::string warning =
            "Surrender range of " + std::to_string(c.range) + " not supported, ignoring";
        EXPECT_EQ(has_report(warning), c.warned);
        if (c.warned) {
            // Every turn again.
            headless::clear();
            run_surrenders();
            EXPECT_TRUE(has_report(warning));
        }
    }
}

TEST_F(Hazards, TheLargestRangeOfTheTypesThatMaySurrenderCounts)
{
    // Soldiers surrender to camps at range 0, scouts at range 1; a soldier
    // next door is tried too, since the camp's range is 1, and one draw is
    // made for it.
    a_unit *receiver = unit("red-camp");
    a_unit *next_door = add_unit("soldier", 2, 5, 3);
    keep_only({receiver, next_door});
    pelko_test::set_table("surrender-chance", camp, soldier, 10000);
    pelko_test::set_table("surrender-chance", camp, scout, 10000);
    pelko_test::set_table("surrender-range", camp, scout, 1);
    EXPECT_EQ(draws_of(run_surrenders), 1u);
    EXPECT_EQ(next_door->side, receiver->side);
}

TEST_F(Hazards, TheStackMayChangeWhileItsUnitsSurrender)
{
    // The blue soldier scuttles itself rather than surrender, leaving the
    // stack; the walk goes on to the scout behind it, which surrenders.
    a_unit *receiver = unit("red-camp");
    a_unit *soldier2 = add_unit("soldier", 2, 5, 3);
    a_unit *scout2 = add_unit("scout", 2, 5, 3);
    keep_only({receiver, soldier2, scout2});
    ASSERT_EQ(unit_at(5, 3), soldier2);
    ASSERT_EQ(soldier2->nexthere, scout2);
    pelko_test::set_table("surrender-chance", camp, soldier, 10000);
    pelko_test::set_table("surrender-chance", camp, scout, 10000);
    pelko_test::set_table("surrender-range", camp, soldier, 1);
    pelko_test::set_table("scuttle-chance", soldier, camp, 100);
    run_surrenders();
    EXPECT_FALSE(alive(soldier2));
    EXPECT_EQ(scout2->side, side_n(1));
    EXPECT_TRUE(has_event(H_UNIT_SURRENDERED, scout2));
}

TEST_F(Hazards, SurrenderVisibility)
{
    a_unit *receiver = unit("red-camp");
    a_unit *far = unit("blue-soldier");
    utypes[camp].vision_range = 2;
    EXPECT_FALSE(surrender_visible(receiver, far));
    utypes[camp].vision_range = 3;
    EXPECT_TRUE(surrender_visible(receiver, far));
    utypes[camp].vision_range = 0;
    set_trust(side_n(2), side_n(1), 1);
    EXPECT_TRUE(surrender_visible(receiver, far));
    set_trust(side_n(2), side_n(1), 0);
    EXPECT_FALSE(surrender_visible(receiver, far));
    set_g_see_all(1);
    EXPECT_TRUE(surrender_visible(receiver, far));
}

}  // namespace
}  // namespace turnstest
