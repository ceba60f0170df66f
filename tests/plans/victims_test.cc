// The victim search: which of its side's views a searching unit rejects,
// how it rates the others step by step, how it picks the best across a
// search, and how a hit target that moved is found again.  The game is
// tests/plans/lib/victims-field.g; the blue raider stands at (10, 8) and
// the blues see only what a test shows them.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ai/aiutil.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/world_build.h"
#include "world/view.h"

namespace victimstest {
namespace {

using pelko_test::set_table;

class VictimTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        fresh();
    }

    // A new game with the blue raider in place and nothing seen.
    void fresh()
    {
        reset_engine();
        sides.clear();
        load("victims-field");
        blues = side_n(1);
        reds = side_n(2);
        greens = side_n(3);
        for (a_side *side : sides)
            make_unit_view_table(side);
        raider = put("raider", blues, 10, 8);
        ASSERT_NE(raider, nullptr);
    }

    // A complete unit of the type and side at the cell, with a plan.
    a_unit *put(const char *type, a_side *side, int x, int y)
    {
        a_unit *u = place(utype(type), side, x, y);
        if (u != nullptr && u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }
    // The same, carried by the transport.
    a_unit *put_in(const char *type, a_side *side, a_unit *transport)
    {
        a_unit *u = create_unit(utype(type), 1);
        EXPECT_NE(u, nullptr);
        set_unit_side(u, side);
        enter_transport(u, transport);
        EXPECT_EQ(u->transport, transport) << type;
        init_unit_plan(u);
        return u;
    }
    // The blues' view of the unit as it stands now.
    a_unit_view *seen(a_unit *u)
    {
        add_unit_view(blues, u);
        a_unit_view *v = unit_view_with_id(blues, u->id);
        EXPECT_NE(v, nullptr) << u->id;
        return v;
    }
    // A hit-unit task on the unit's agenda, in front of what it had.
    static void plan_hit(a_unit *unit, int x, int y, int type, int side)
    {
        a_task *t = create_task(TASK_HIT_UNIT);
        t->args[0] = x;
        t->args[1] = y;
        t->args[2] = type;
        t->args[3] = side;
        t->next = unit->plan->tasks;
        unit->plan->tasks = t;
    }

    // The searcher's rating of the view, and the draws it made.
    static int rate(a_unit *searcher, a_unit_view *v, int occ, int flags, uint64_t *draws)
    {
        tmpunit = searcher;
        const uint64_t before = random_draws;
        const int r = rate_victim(v, occ, flags);
        *draws = random_draws - before;
        return r;
    }

    // One cell test by the searcher at the start of a search.
    struct Look {
        bool kept;
        int rating, flags, occ, count;
        uint64_t draws;
    };
    static Look look(a_unit *searcher, int x, int y)
    {
        tmpunit = searcher;
        victim_rating = 0;
        victim_flags = victim_occstatus = -1;
        int count = 0;
        const uint64_t before = random_draws;
        EXPECT_EQ(ai_victim_here(x, y, &count), 0);
        return {victim_rating > 0, victim_rating, victim_flags, victim_occstatus, count,
                random_draws - before};
    }

    // Seeds the generator so that its next draw passes the test.
    static void seed_where(bool (*first)())
    {
        for (int seed = 1; seed < 100000; ++seed) {
            init_xrandom(seed);
            if (first()) {
                init_xrandom(seed);
                return;
            }
        }
        FAIL() << "no seed gives that draw";
    }

    a_side *blues = nullptr, *reds = nullptr, *greens = nullptr;
    a_unit *raider = nullptr;
};

bool odd() { return (xrandom(257) & 1) != 0; }
bool even() { return (xrandom(257) & 1) == 0; }
bool heads50() { return probability(50) != 0; }
bool tails50() { return probability(50) == 0; }

// ---------------------------------------------------------------- rating

// rate_victim step by step.  Each row changes one thing from a red scout
// next to the raider and gives the rating worked by hand.  The plain
// scout: R = the hit chance 60 (steps 1-2) and B = 60 (step 5); nothing
// else applies until the scout, which cannot hurt the raider, has a
// threat ratio of 0 and R gains half of B (step 12): 90.  Rating draws
// nothing.
TEST_F(VictimTest, RatingStepByStep)
{
    const int rdr = utype("raider"), scout = utype("scout"), camp = utype("camp");
    const int lab = utype("lab"), barge = utype("barge");
    auto red_scout = [this](int x, int y) { return seen(put("scout", reds, x, y)); };
    auto next = [&]() { return red_scout(11, 8); };
    auto hits_camp = [&]() {
        set_table("hit-chance", scout, camp, 50);
        set_table("damage", scout, camp, 1);
    };
    auto capturable = [&]() {
        set_table("acp-to-capture", rdr, scout, 1);
        set_table("capture-chance", rdr, scout, 40);
    };
    auto others_plan = [&](int n) {
        for (int i = 0; i < n; ++i)
            plan_hit(put("raider", blues, 5, 8), 11, 8, scout, 2);
    };
    struct Case {
        const char *step;
        std::function<a_unit_view *()> setup;
        int flags, occ;
        int rating;
    };
    const Case cases[] = {
        {"plain: 60 + 60/2", next, 0, 0, 90},
        {"3 capturable: + capture chance 40, then + 100/2",
         [&]() { capturable(); return next(); }, 1, 0, 150},
        {"3 encounter result: + 100, then + 160/2", next, 4, 0, 240},
        {"4 builds 2 of 8 types: + 2*100/8 = 25, then + 85/2",
         [&]() {
             for (int t : {camp, lab}) {
                 set_table("acp-to-create", scout, t, 1);
                 set_table("acp-to-build", scout, t, 1);
             }
             return next();
         },
         0, 0, 127},
        {"6 can be a self unit: 3 * 60 = 180, then + 180/2",
         [&]() { utypes[scout].can_be_self = 1; return next(); }, 0, 0, 270},
        {"6 self unit not to be hit: 0 + 3 * B of 2 = 6, then + 6/2",
         [&]() {
             utypes[scout].can_be_self = 1;
             set_table("hit-chance", rdr, scout, 0);
             return next();
         },
         0, 0, 9},
        {"8 may hold occupants: + transport worths 5 + 7, + 2B = 120, then + 30",
         [&]() {
             set_table("zz-basic-transport-worth", scout, rdr, 5);
             set_table("zz-basic-transport-worth", scout, barge, 7);
             return next();
         },
         0, 1, 222},
        {"8 holds a red scout: + its rating 60, then + 30",
         [&]() {
             a_unit *b = put("barge", reds, 11, 8);
             put_in("scout", reds, b);
             a_unit_view *v = seen(b);
             EXPECT_NE(v->occupant, nullptr);
             return v;
         },
         0, 2, 150},
        {"9 a blue camp within its ideal reach: + 25% and + 50% of 60, then + 30",
         [&]() {
             hits_camp();
             put("camp", blues, 12, 8);
             return next();
         },
         0, 0, 135},
        {"9 a blue camp in reach, beyond its ideal reach: + 25% of 60, then + 30",
         [&]() {
             hits_camp();
             utypes[scout].range = 2;
             utypes[scout].hit_falloff_range = 0;
             put("camp", blues, 13, 8);
             return next();
         },
         0, 0, 105},
        {"9 a blue camp out of its reach: nothing",
         [&]() {
             hits_camp();
             put("camp", blues, 13, 8);
             return next();
         },
         0, 0, 90},
        {"9 it could take a blue camp next to it: R doubles, then + 30",
         [&]() {
             set_table("acp-to-capture", scout, camp, 1);
             set_table("capture-chance", scout, camp, 20);
             put("camp", blues, 12, 8);
             return next();
         },
         0, 0, 150},
        {"10 four others plan to hit it: 60 / 4, then + 30",
         [&]() { others_plan(4); return next(); }, 0, 0, 45},
        {"10 four others and the raider itself: still / 4",
         [&]() {
             others_plan(4);
             plan_hit(raider, 11, 8, scout, 2);
             return next();
         },
         0, 0, 45},
        {"11 its cp 6: + 50% of (6 / (2 * 1)) * 60, then + 30",
         [&]() {
             a_unit_view *v = next();
             utypes[scout].cp = 6;
             return v;
         },
         0, 0, 180},
        {"11 its cp 0: + 50% of 60 * (camp's cp 4 / 1), then + 30",
         [&]() {
             a_unit_view *v = next();
             utypes[scout].cp = 0;
             return v;
         },
         0, 0, 210},
        {"11 the raider's cp 0: nothing",
         [&]() {
             a_unit_view *v = next();
             utypes[scout].cp = 6;
             utypes[rdr].cp = 0;
             return v;
         },
         0, 0, 90},
        {"14 threat ratio 1: + 50, 75, 125, 50, 50, 50% of 60",
         [&]() {
             set_table("hit-chance", scout, rdr, 50);
             set_table("damage", scout, rdr, 2);
             return next();
         },
         0, 0, 300},
        {"15 threat ratio 4, its ideal reach at least ours: - (60 - 60/4)",
         [&]() {
             set_table("hit-chance", scout, rdr, 50);
             set_table("damage", scout, rdr, 8);
             return next();
         },
         0, 0, 15},
        {"15 threat ratio 4, ours beyond its ideal reach, within its reach: - (60 - 60/2)",
         [&]() {
             set_table("hit-chance", scout, rdr, 50);
             set_table("damage", scout, rdr, 8);
             set_table("attack-range", rdr, scout, 2);
             utypes[scout].range = 3;
             utypes[scout].hit_falloff_range = 0;
             return next();
         },
         0, 0, 30},
        {"15 threat ratio 4, beyond its reach, capturable: 100 - (100 - 100/4)",
         [&]() {
             set_table("hit-chance", scout, rdr, 50);
             set_table("damage", scout, rdr, 8);
             set_table("attack-range", rdr, scout, 5);
             capturable();
             return next();
         },
         1, 0, 25},
        {"15 threat ratio 4, beyond its reach, not capturable: nothing lost",
         [&]() {
             set_table("hit-chance", scout, rdr, 50);
             set_table("damage", scout, rdr, 8);
             set_table("attack-range", rdr, scout, 5);
             return next();
         },
         0, 0, 60},
        {"15 threat ratio 4 with an encounter result: nothing lost",
         [&]() {
             set_table("hit-chance", scout, rdr, 50);
             set_table("damage", scout, rdr, 8);
             return next();
         },
         4, 0, 160},
        {"17 six cells off, range 2 on fuel: - (90 - 90 / (5/2 + 1))",
         [&]() {
             raider->supply[mtype("fuel")] = 2;
             return red_scout(16, 8);
         },
         0, 0, 30},
        {"17 three cells off, within range 2 past reach: nothing",
         [&]() {
             raider->supply[mtype("fuel")] = 2;
             return red_scout(13, 8);
         },
         0, 0, 90},
        {"17 six cells off without fuel: range 0 costs nothing",
         [&]() { return red_scout(16, 8); }, 0, 0, 90},
    };
    for (const Case &c : cases) {
        fresh();
        ASSERT_NE(raider->supply, nullptr);
        a_unit_view *v = c.setup();
        ASSERT_NE(v, nullptr) << c.step;
        uint64_t draws = 0;
        EXPECT_EQ(rate(raider, v, c.occ, c.flags, &draws), c.rating) << c.step;
        EXPECT_EQ(draws, 0u) << c.step;
    }
}

// ---------------------------------------------------------------- skipping

// Which views the cell test rejects before rating them, and the flags and
// occupancy it keeps the others with; only the shaking of a camp's
// occupants draws.  The target cell is (11, 8) unless a row says
// otherwise.  In the camp rows the raider cannot take the camp but brutes
// can, and the camp is worth shaking: only scouts fit it and it has 40
// hit points.
TEST_F(VictimTest, SkipRules)
{
    const int rdr = utype("raider"), scout = utype("scout"), camp = utype("camp");
    const int brute = utype("brute"), beast = utype("beast"), barge = utype("barge");
    a_unit *searcher = nullptr;
    int tx = 11, ty = 8;
    auto at = [&](const char *type, a_side *side) { seen(put(type, side, tx, ty)); };
    auto red_camp = [&]() {
        set_table("capture-chance", rdr, camp, 0);
        set_table("acp-to-capture", brute, camp, 1);
        set_table("capture-chance", brute, camp, 30);
        for (int t = 0; t < numutypes; ++t)
            set_table("occupant-max", camp, t, t == scout ? -1 : 0);
        utypes[camp].hp_max = 40;
        at("camp", reds);
    };
    auto last_hit = [&](int execnum) {
        a_task &t = searcher->plan->last_task;
        t.type = TASK_HIT_UNIT;
        t.args[0] = 11;
        t.args[1] = 8;
        t.args[2] = camp;
        t.args[3] = 2;
        t.execnum = static_cast<int16_t>(execnum);
    };
    auto tower = [&](int x) {
        searcher = put("tower", blues, 10, 8);
        tx = x;
        at("scout", reds);
    };
    auto hurts_raider = [&]() {
        set_table("hit-chance", scout, rdr, 50);
        set_table("damage", scout, rdr, 1);
    };
    struct Case {
        const char *what;
        std::function<void()> setup;
        bool (*draw)();     // the stream seeded for, or null
        bool kept;
        int flags, occ;
        uint64_t draws;
    };
    const Case cases[] = {
        {"a scout of the trusted greens", [&]() { at("scout", greens); }, nullptr, false, 0, 0, 0},
        {"a scout of its own side", [&]() { at("scout", blues); }, nullptr, false, 0, 0, 0},
        {"a red scout", [&]() { at("scout", reds); }, nullptr, true, 0, 0, 0},
        {"a beast it cannot hit, without an encounter result",
         [&]() {
             utypes[beast].encounter_result = lispnil;
             at("beast", reds);
         },
         nullptr, false, 0, 0, 0},
        {"a beast it cannot hit, with an encounter result", [&]() { at("beast", reds); },
         nullptr, true, 4, 0, 0},
        {"an immobile tower, a scout within its reach of 3", [&]() { tower(13); }, nullptr, true,
         0, 0, 0},
        {"an immobile tower, a scout four cells off", [&]() { tower(14); }, nullptr, false, 0, 0,
         0},
        {"a brute of threat ratio 8", [&]() { at("brute", reds); }, nullptr, false, 0, 0, 0},
        {"a brute of threat ratio 8 it could capture",
         [&]() {
             set_table("acp-to-capture", rdr, brute, 1);
             set_table("capture-chance", rdr, brute, 30);
             at("brute", reds);
         },
         nullptr, true, 1, 0, 0},
        {"a scout it cannot destroy, holding nothing",
         [&]() {
             set_table("hp-min", rdr, scout, 1);
             at("scout", reds);
         },
         nullptr, false, 0, 0, 0},
        {"a barge it cannot destroy, maybe holding something",
         [&]() {
             set_table("hp-min", rdr, barge, 1);
             at("barge", reds);
         },
         nullptr, false, 0, 0, 0},
        {"a scout that could hurt the raider carrying a passenger",
         [&]() {
             hurts_raider();
             put_in("scout", blues, searcher);
             at("scout", reds);
         },
         nullptr, false, 0, 0, 0},
        {"a scout that could hurt the raider carrying nothing",
         [&]() {
             hurts_raider();
             at("scout", reds);
         },
         nullptr, true, 0, 0, 0},
        {"an independent lab while the independents have no machine player",
         [&]() { at("lab", indepside); }, nullptr, false, 0, 0, 0},
        {"an independent lab while the independents cannot build",
         [&]() {
             set_g_indepside_has_ai(1);
             set_g_indepside_can_build(0);
             at("lab", indepside);
         },
         nullptr, false, 0, 0, 0},
        {"an independent lab while the independents build and play",
         [&]() {
             set_g_indepside_has_ai(1);
             at("lab", indepside);
         },
         nullptr, true, 0, 0, 0},
        {"a red camp, worth shaking: the shake goes ahead", red_camp, tails50, true, 2, 1, 1},
        {"a red camp, worth shaking: the shake is called off", red_camp, heads50, false, 0, 0,
         1},
        {"a red camp our last hit on ran three times",
         [&]() {
             last_hit(3);
             red_camp();
         },
         nullptr, false, 0, 0, 0},
        {"a red camp our last hit on ran twice", [&]() { last_hit(2); red_camp(); }, tails50,
         true, 2, 1, 1},
        {"a red camp another blue plans to hit",
         [&]() {
             plan_hit(put("raider", blues, 5, 8), 11, 8, camp, 2);
             red_camp();
         },
         nullptr, false, 0, 0, 0},
        {"a red camp another blue and the raider plan to hit",
         [&]() {
             plan_hit(put("raider", blues, 5, 8), 11, 8, camp, 2);
             plan_hit(searcher, 11, 8, camp, 2);
             red_camp();
         },
         tails50, true, 2, 1, 1},
        {"a red camp that any type fits: not worth shaking",
         [&]() {
             red_camp();
             for (int t = 0; t < numutypes; ++t)
                 set_table("occupant-max", camp, t, -1);
         },
         nullptr, false, 0, 0, 0},
        {"a red camp known to hold nothing",
         [&]() {
             set_g_see_all(1);
             red_camp();
         },
         nullptr, false, 0, 0, 0},
        {"a red camp that nobody can capture",
         [&]() {
             red_camp();
             set_table("capture-chance", brute, camp, 0);
         },
         nullptr, true, 0, 1, 0},
        {"a red scout three cells off, the way open",
         [&]() {
             tx = 13;
             at("scout", reds);
         },
         nullptr, true, 0, 0, 0},
        {"a red scout three cells off, no way toward it",
         [&]() {
             set_terrain_at(11, 8, ttype("cramped"));
             tx = 13;
             at("scout", reds);
         },
         nullptr, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        fresh();
        searcher = raider;
        tx = 11;
        ty = 8;
        c.setup();
        if (c.draw != nullptr)
            seed_where(c.draw);
        Look r = look(searcher, tx, ty);
        EXPECT_EQ(r.kept, c.kept) << c.what;
        EXPECT_EQ(r.count, c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(r.draws, c.draws) << c.what;
        if (c.kept) {
            EXPECT_EQ(r.flags, c.flags) << c.what;
            EXPECT_EQ(r.occ, c.occ) << c.what;
        }
    }
}

}  // namespace
}  // namespace victimstest
