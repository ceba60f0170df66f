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
#include "tests/plans/plans_support.h"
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
        return planstest::carried(utype(type), side, transport);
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
// The same after one draw of any kind.
bool later_odd()
{
    xrandom(2);
    return odd();
}
bool later_even()
{
    xrandom(2);
    return even();
}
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
        {"1-2 attack and fire, fire does more: the fire hit chance 30, then + 30/2",
         [&]() {
             utypes[rdr].acp_to_fire = 1;
             set_table("fire-hit-chance", rdr, scout, 30);
             set_table("fire-damage", rdr, scout, 2);
             return next();
         },
         0, 0, 45},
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

// ---------------------------------------------------------------- best so far

// Two views rated alike at one cell: the later replaces the earlier on an
// odd coin, the one draw of the cell test; the counter counts
// improvements only.
TEST_F(VictimTest, TieIsSettledByACoin)
{
    for (bool (*coin)() : {odd, even}) {
        fresh();
        seen(put("scout", reds, 11, 8));
        seen(put("scout", indepside, 11, 8));
        a_unit_view *first = unit_view_at(blues, 11, 8);
        ASSERT_NE(first, nullptr);
        a_unit_view *second = unit_view_next(blues, 11, 8, first);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(unit_view_next(blues, 11, 8, second), nullptr);
        ASSERT_NE(first->siden, second->siden);
        const bool replaced = coin == odd;
        const int kept_side = (replaced ? second : first)->siden;
        seed_where(coin);
        Look r = look(raider, 11, 8);
        EXPECT_EQ(r.rating, 90);
        EXPECT_EQ(r.draws, 1u);
        EXPECT_EQ(r.count, replaced ? 2 : 1);
        EXPECT_EQ(victim_sidenum, kept_side);
    }
}

// A view rated below the best so far draws nothing, whichever comes
// first: a lab the raider hits one time in five rates 20 + 10.
TEST_F(VictimTest, ALowerRatingDrawsNothing)
{
    set_table("hit-chance", utype("raider"), utype("lab"), 20);
    seen(put("lab", reds, 11, 8));
    seen(put("scout", reds, 11, 8));
    const bool lab_first = unit_view_at(blues, 11, 8)->type == utype("lab");
    Look r = look(raider, 11, 8);
    EXPECT_EQ(r.draws, 0u);
    EXPECT_EQ(r.rating, 90);
    EXPECT_EQ(victim_utype, utype("scout"));
    EXPECT_EQ(r.count, lab_first ? 2 : 1);
}

// The coin between equals comes before the way toward a victim out of
// reach, which only a kept view asks for: toward (12, 9) two ways compare
// equal and choosing costs a draw of its own.
TEST_F(VictimTest, TheTieCoinComesBeforeTheWay)
{
    const uint64_t before = random_draws;
    ASSERT_NE(choose_move_direction(raider, 12, 9, 1), -1);
    const uint64_t way = random_draws - before;
    ASSERT_EQ(way, 1u);
    // The first view's way is drawn before the coin.
    for (bool (*coin)() : {later_odd, later_even}) {
        fresh();
        seen(put("scout", reds, 12, 9));
        seen(put("scout", indepside, 12, 9));
        seed_where(coin);
        Look r = look(raider, 12, 9);
        const bool replaced = coin == later_odd;
        EXPECT_EQ(r.draws, way + 1 + (replaced ? way : 0));
        EXPECT_EQ(r.count, replaced ? 2 : 1);
    }
}

// What the search leaves for the pursuit: the cell, rating, type, side,
// occupancy, flags and the ways the searcher can damage it.  The tower
// only shoots: 70 + 70/2.
TEST_F(VictimTest, TheBestIsLeftInTheGlobals)
{
    a_unit *tower = put("tower", blues, 10, 8);
    seen(put("scout", reds, 13, 8));
    Look r = look(tower, 13, 8);
    ASSERT_TRUE(r.kept);
    EXPECT_EQ(victim_x, 13);
    EXPECT_EQ(victim_y, 8);
    EXPECT_EQ(victim_rating, 105);
    EXPECT_EQ(victim_utype, utype("scout"));
    EXPECT_EQ(victim_sidenum, 2);
    EXPECT_EQ(victim_occstatus, 0);
    EXPECT_EQ(victim_flags, 0);
    EXPECT_EQ(victim_dmgtypes, 2);
}

// The machine players' debug lines name each view kept with its rating,
// its flags and its occupancy; a rejected view writes nothing.  The red
// camp: 60 + capture 40 + building 1 of 8 types 12 = 112 = B; + 2B for
// what it may hold = 336; + 50% of (4 / 2) * 112 for its construction =
// 448; + 112/2 = 504.
TEST_F(VictimTest, DebugLinesNameWhatIsKept)
{
    seen(put("scout", greens, 11, 8));
    seen(put("scout", reds, 11, 8));
    seen(put("camp", reds, 12, 8));
    const std::string out = pelko_test::debug_output(dmfp, DebugM, [&]() {
        look(raider, 11, 8);
        int count = 0;
        ai_victim_here(12, 8, &count);
    });
    EXPECT_EQ(out,
              "\n\t...considering scout at 11,8; assigned rating 90"
              "\n\t...considering camp at 12,8; assigned rating 504"
              "\n\t\tflags = { capturable  }"
              "\n\t\toccupancy status = maybe_has_occs");
}

// ---------------------------------------------------------------- parts

// Attack or fire when both are open, for a tower that also attacks
// scouts.  The scout reaches 1, the tower fires 3 ideally, so f = 2; the
// attack range gives a = range - 1; dd = attack damage - fire damage.
TEST_F(VictimTest, ChooseDamageMethod)
{
    const int tower = utype("tower"), scout = utype("scout"), rdr = utype("raider");
    struct Case {
        const char *what;
        int attack_range, attack_damage, fire_damage;
        int method;
    };
    const Case cases[] = {
        {"a = f, dd 0", 3, 2, 2, 1},
        {"a = f, dd 1", 3, 3, 2, 1},
        {"a = f, dd -1", 3, 1, 2, 2},
        {"a > f, dd 0", 5, 2, 2, 1},
        {"a > f, dd -4: -4 / 2 = -2", 5, 1, 5, 2},
        {"a > f, dd -3: -3 / 2 = -1", 5, 2, 5, 1},
        {"a < f, dd 0", 1, 2, 2, 2},
        {"a < f, dd 4: 4 / -2 = -2", 1, 6, 2, 1},
        {"a < f, dd 3: 3 / -2 = -1", 1, 5, 2, 2},
    };
    for (const Case &c : cases) {
        set_table("hit-chance", tower, scout, 50);
        set_table("attack-range", tower, scout, c.attack_range);
        set_table("damage", tower, scout, c.attack_damage);
        set_table("fire-damage", tower, scout, c.fire_damage);
        ASSERT_EQ(type_possible_damage_methods(tower, scout), 3) << c.what;
        EXPECT_EQ(choose_damage_method(tower, scout), c.method) << c.what;
    }
    EXPECT_EQ(choose_damage_method(rdr, scout), 1) << "attack only";
    set_table("hit-chance", tower, scout, 0);
    EXPECT_EQ(choose_damage_method(tower, scout), 2) << "fire only";
    EXPECT_EQ(choose_damage_method(scout, rdr), 0) << "neither";
}

// How strong a type is against the raider (4 hit points) compared with the
// raider against it.  A brute does 4 of its 8 hit points' worth to the
// raider's 1: 32 / 4.
TEST_F(VictimTest, ThreatRatio)
{
    const int brute = utype("brute"), rdr = utype("raider"), scout = utype("scout");
    // A die of one face rolls 0 at most: 1d1 + 0.
    const int one_face = (1 << 14) | (1 << 11) | (1 << 7);
    struct Case {
        const char *what;
        std::function<void()> setup;
        int victim;
        int ratio;
    };
    const Case cases[] = {
        {"a scout that cannot hurt it", [] {}, scout, 0},
        {"a brute", [] {}, brute, 8},
        {"a brute against a raider down to 1", [&] { raider->hp2 = 1; }, brute, 32},
        {"a brute the raider cannot damage", [&] { set_table("damage", rdr, brute, 0); }, brute,
         2147483647},
        {"a brute against a raider with nothing left", [&] { raider->hp2 = 0; }, brute,
         2147483647},
        {"a brute whose damage rolls 0 at most",
         [&] { set_table("damage", brute, rdr, one_face); }, brute, 0},
        {"a brute that cannot destroy it", [&] { set_table("hp-min", brute, rdr, 1); }, brute,
         0},
    };
    for (const Case &c : cases) {
        fresh();
        c.setup();
        EXPECT_EQ(threat_ratio(raider, c.victim), c.ratio) << c.what;
    }
}

// The best capture chance of any type against a type of a side.
TEST_F(VictimTest, BestCaptureChance)
{
    const int lab = utype("lab"), camp = utype("camp"), scout = utype("scout");
    EXPECT_EQ(best_capture_chance(lab, reds), 30);
    EXPECT_EQ(best_capture_chance(camp, reds), 40);
    EXPECT_EQ(best_capture_chance(scout, reds), 0);
    set_table("acp-to-capture", utype("raider"), lab, 1);
    set_table("capture-chance", utype("raider"), lab, 50);
    EXPECT_EQ(best_capture_chance(lab, reds), 50);
    set_table("independent-capture-chance", utype("raider"), lab, 70);
    EXPECT_EQ(best_capture_chance(lab, indepside), 70);
    EXPECT_EQ(best_capture_chance(lab, reds), 50);
}

// The worth of what a red barge is seen to hold: a red scout (60), a
// scout of the trusted greens (-60 when the raider's way of damage hurts
// it), a red camp (60, + 40 capture when capturable, + half for building)
// and a red beast the raider cannot hurt (0 becomes 2, tripled for a self
// unit).  The raider cannot fire, so by fire every enemy counts 2 before
// building and capture.
TEST_F(VictimTest, OccupantsRating)
{
    utypes[utype("beast")].can_be_self = 1;
    a_unit *barge = put("barge", reds, 11, 8);
    put_in("scout", reds, barge);
    put_in("scout", greens, barge);
    put_in("camp", reds, barge);
    put_in("beast", reds, barge);
    a_unit_view *v = seen(barge);
    int n = 0;
    for (a_unit_view *o = v->occupant; o != nullptr; o = o->nexthere)
        ++n;
    ASSERT_EQ(n, 4);
    tmpunit = raider;
    struct Case {
        int methods, flags;
        int rating;
    };
    const Case cases[] = {
        {1, 0, 60 - 60 + 90 + 6},
        {1, 1, 60 - 60 + 150 + 6},
        {2, 0, 2 + 3 + 6},
        {2, 1, 2 + 60 + 6},
        {0, 0, 2 + 3 + 6},
    };
    for (const Case &c : cases) {
        const uint64_t before = random_draws;
        EXPECT_EQ(occupants_rating(v, 2, c.flags, c.methods), c.rating)
            << c.methods << " " << c.flags;
        EXPECT_EQ(random_draws, before);
    }
}

// Whether attacking a red barge of 16 hit points is likely to shake its
// occupants out: the raider needs 16 hits on it and repairs (35% by
// default) make hits worth 16 * 35 / 100 = 5; the shake is off once the
// occupants take that many hits (twice as many for a trusted one).  Only
// an unknown cargo, or a victim the raider cannot damage, draws.
TEST_F(VictimTest, WorthShakingOccupants)
{
    const int barge = utype("barge"), scout = utype("scout");
    // The reds' doctrine for barges repairs the percent; their default
    // doctrine the opposite.
    auto repair = [this, barge](int percent) {
        init_doctrine(reds);
        reds->default_doctrine->repair_percent = static_cast<int16_t>(100 - percent);
        reds->doctrines[barge] = new_doctrine(7);
        reds->doctrines[barge]->repair_percent = static_cast<int16_t>(percent);
    };
    auto only_scouts_fit = [&]() {
        for (int t = 0; t < numutypes; ++t)
            set_table("occupant-max", barge, t, t == scout ? -1 : 0);
    };
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, int>> cargo;   // type, side number
        std::function<void()> setup;
        const char *victim;
        int occ;
        bool (*draw)();
        int answer;
        uint64_t draws;
    };
    const Case cases[] = {
        {"two red scouts: 2 + 2 hits", {{"scout", 2}, {"scout", 2}}, [] {}, "barge", 2, nullptr,
         1, 0},
        {"a red and a green scout: 2 + 4 hits", {{"scout", 2}, {"scout", 3}}, [] {}, "barge", 2,
         nullptr, 0, 0},
        {"a red brute: 8 hits", {{"brute", 2}}, [] {}, "barge", 2, nullptr, 0, 0},
        {"a red and a green scout, full repairs: 6 of 16", {{"scout", 2}, {"scout", 3}},
         [&] { repair(100); }, "barge", 2, nullptr, 1, 0},
        {"maybe holding, every type fits: a barge's 16 hits", {}, [] {}, "barge", 1, nullptr, 0,
         0},
        {"maybe holding only scouts, the coin says no", {}, only_scouts_fit, "barge", 1,
         heads50, 0, 1},
        {"maybe holding only scouts, the coin says yes", {}, only_scouts_fit, "barge", 1,
         tails50, 1, 1},
        {"known to hold nothing", {}, [] {}, "barge", 3, nullptr, 1, 0},
        {"known to hold nothing, no repairs", {}, [&] { repair(0); }, "barge", 3, nullptr, 0, 0},
        {"cannot hold anything", {}, [] {}, "barge", 0, nullptr, 1, 0},
        {"a beast it cannot damage, the coin says no", {}, [] {}, "beast", 0, heads50, 0, 1},
        {"a beast it cannot damage, the coin says yes", {}, [] {}, "beast", 0, tails50, 1, 1},
    };
    for (const Case &c : cases) {
        fresh();
        c.setup();
        a_unit *victim = put(c.victim, reds, 11, 8);
        for (const auto &[type, sidenum] : c.cargo)
            put_in(type, side_n(sidenum), victim);
        a_unit_view *v = seen(victim);
        if (c.draw != nullptr)
            seed_where(c.draw);
        const uint64_t before = random_draws;
        EXPECT_EQ(worth_shaking_occupants(raider, v, c.occ), c.answer) << c.what;
        EXPECT_EQ(random_draws - before, c.draws) << c.what;
    }
}

// ---------------------------------------------------------------- moved targets

// A hit target that moved is looked for around its task's cell, out to the
// target type's action points per turn plus 1, among views of the task's
// type and side.  A task whose type or side names nothing is given up
// without a search (a search draws its turn first).
TEST_F(VictimTest, AlternateHitTarget)
{
    const int scout = utype("scout");
    struct Case {
        const char *what;
        std::function<void()> setup;
        int type, side;
        int found, x, y;
    };
    const Case cases[] = {
        {"a red scout 3 off, scouts have 2 acp", [&] { seen(put("scout", reds, 14, 8)); }, scout,
         2, 1, 14, 8},
        {"a red scout 4 off", [&] { seen(put("scout", reds, 15, 8)); }, scout, 2, 0, 0, 0},
        {"a red scout 4 off, scouts have 3 acp",
         [&] {
             utypes[scout].acp_per_turn = 3;
             seen(put("scout", reds, 15, 8));
         },
         scout, 2, 1, 15, 8},
        {"a green scout", [&] { seen(put("scout", greens, 13, 8)); }, scout, 2, 0, 0, 0},
        {"a red brute", [&] { seen(put("brute", reds, 12, 8)); }, scout, 2, 0, 0, 0},
        {"an unseen red scout", [&] { put("scout", reds, 12, 8); }, scout, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        fresh();
        c.setup();
        a_task *t = create_task(TASK_HIT_UNIT);
        t->args[0] = 11;
        t->args[1] = 8;
        t->args[2] = c.type;
        t->args[3] = c.side;
        int x = 0, y = 0;
        const uint64_t before = random_draws;
        EXPECT_EQ(find_alternate_hit_target(raider, t, &x, &y), c.found) << c.what;
        EXPECT_GT(random_draws, before) << c.what;
        if (c.found) {
            EXPECT_EQ(x, c.x) << c.what;
            EXPECT_EQ(y, c.y) << c.what;
        }
        free_task(t);
    }
    seen(put("scout", reds, 12, 8));
    const int nowhere[][2] = {{-1, 2}, {numutypes, 2}, {scout, 9}, {scout, -1}};
    for (const auto &n : nowhere) {
        a_task *t = create_task(TASK_HIT_UNIT);
        t->args[0] = 11;
        t->args[1] = 8;
        t->args[2] = n[0];
        t->args[3] = n[1];
        int x = -7, y = -7;
        const uint64_t before = random_draws;
        EXPECT_EQ(find_alternate_hit_target(raider, t, &x, &y), 0) << n[0] << " " << n[1];
        EXPECT_EQ(random_draws, before) << n[0] << " " << n[1];
        EXPECT_EQ(x, -7);
        free_task(t);
    }
}

// ---------------------------------------------------------------- the search

// The search around the raider stops at the fifth improvement, not at the
// fifth rated view.  Scouts lose rating to blue planners (60 / n + 30):
// ring 1 holds one with 5 (42); ring 2 six with 6 (40, rated but no
// improvement) and one with 4 (45); rings 3, 4 and 5 one each with 3, 2
// and none (50, 60, 90).  A beast (150) waits in ring 6.
TEST_F(VictimTest, SearchStopsAtTheFifthImprovement)
{
    const int scout = utype("scout");
    struct Spot {
        int x, y, ring, planners;
    };
    const Spot spots[] = {
        {11, 8, 1, 5},
        {12, 8, 2, 6}, {8, 8, 2, 6}, {10, 10, 2, 6}, {10, 6, 2, 6}, {12, 6, 2, 6}, {8, 10, 2, 6},
        {11, 9, 2, 4},
        {13, 8, 3, 3},
        {14, 8, 4, 2},
        {15, 8, 5, 0},
    };
    for (int limit : {5, 6}) {
        fresh();
        std::vector<a_unit *> planners;
        for (int i = 0; i < 6; ++i)
            planners.push_back(put("raider", blues, 3, 12));
        for (const Spot &s : spots) {
            ASSERT_EQ(distance(10, 8, s.x, s.y), s.ring) << s.x << "," << s.y;
            seen(put("scout", reds, s.x, s.y));
            for (int i = 0; i < s.planners; ++i)
                plan_hit(planners[i], s.x, s.y, scout, 2);
        }
        seen(put("beast", reds, 16, 8));
        tmpunit = raider;
        victim_rating = 0;
        int x = -1, y = -1;
        EXPECT_EQ(limited_search_around(10, 8, 6, ai_victim_here, &x, &y, 1, limit), 0);
        if (limit == 5) {
            EXPECT_EQ(victim_rating, 90);
            EXPECT_EQ(victim_x, 15);
            EXPECT_EQ(victim_y, 8);
        } else {
            EXPECT_EQ(victim_rating, 150);
            EXPECT_EQ(victim_utype, utype("beast"));
        }
    }
}

// A victim that could take the blue camps around it doubles its rating
// once for each; the rating holds at the largest int instead of wrapping.
TEST_F(VictimTest, ManyValuableUnitsNearAVictimSaturate)
{
    const int scout = utype("scout"), camp = utype("camp");
    const int around[][2] = {{11, 9}, {12, 8}, {12, 7}, {11, 7}, {10, 8}, {10, 9}};
    struct Case {
        int camps;
        int rating;
    };
    const Case cases[] = {
        {0, 90},
        {3, 60 * 8 + 30},
        {24, 60 * (1 << 24) + 30},
        {25, 2013265950},
        {26, INT_MAX},
        {40, INT_MAX},
    };
    for (const Case &c : cases) {
        fresh();
        set_table("acp-to-capture", scout, camp, 1);
        set_table("capture-chance", scout, camp, 20);
        for (int i = 0; i < c.camps; ++i)
            ASSERT_NE(put("camp", blues, around[i % 6][0], around[i % 6][1]), nullptr);
        seen(put("scout", reds, 11, 8));
        Look r = look(raider, 11, 8);
        EXPECT_TRUE(r.kept) << c.camps;
        EXPECT_EQ(r.rating, c.rating) << c.camps;
    }
}

// The engine's reset clears the victim of the last search.
TEST_F(VictimTest, ResetClearsTheVictim)
{
    victim_x = victim_y = victim_rating = victim_utype = 5;
    victim_sidenum = victim_occstatus = victim_flags = victim_dmgtypes = 3;
    reset_engine();
    for (int v : {victim_x, victim_y, victim_rating, victim_utype, victim_sidenum,
                  victim_occstatus, victim_flags, victim_dmgtypes})
        EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace victimstest
