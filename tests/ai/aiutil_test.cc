// The utility predicates of the machine players: dice means and maxima,
// what one type could do to another and at what range under both combat
// models, what a side knows of a seen unit's occupants, who plans to hit or
// capture a cell, and whether a unit is full.
#include <climits>
#include <string>
#include <vector>

#include "ai/aiutil.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"
#include "world/view.h"

namespace movetest {
namespace {

class AiUtilTest : public RulesTest {
  protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("aiutil-types");
        hitter = unit("hitter");
        grabber = unit("grabber");
        other = unit("other-hitter");
        ASSERT_NE(hitter, nullptr);
        ASSERT_NE(grabber, nullptr);
        ASSERT_NE(other, nullptr);
    }
    // A task of the type with its first arguments.
    static a_task *task(int type, std::vector<int> args)
    {
        a_task *t = create_task(type);
        for (size_t i = 0; i < args.size(); ++i)
            t->args[i] = args[i];
        return t;
    }
    // The unit's agenda becomes the tasks, in order.
    static void agenda(a_unit *unit, std::vector<a_task *> tasks)
    {
        ASSERT_NE(unit->plan, nullptr);
        a_task *first = nullptr;
        for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
            (*it)->next = first;
            first = *it;
        }
        unit->plan->tasks = first;
    }
    a_unit *hitter = nullptr, *grabber = nullptr, *other = nullptr;
};

// A dice value is 16384..32767; everything else, negative numbers and those
// from 32768 up included, is a plain number given back as it is.  A die
// rolls 0..S-1, yet the mean keeps (N x S) / 2.
TEST(AiUtilDice, MeanAndMaximumOfPlainNumbersAndDice)
{
    struct Case {
        const char *what;
        int v, mean, max;
    };
    const Case cases[] = {
        {"plain 5", 5, 5, 5},
        {"plain 0", 0, 0, 0},
        {"highest plain below dice", 16383, 16383, 16383},
        {"2d6+1", 21249, 7, 11},
        {"1d15+127", 20479, 134, 141},
        {"7d15+127, the highest dice", 32767, 179, 225},
        {"3d4", make_dice(3, 4, 0), 6, 9},
        {"0d0, the lowest dice", 16384, 0, 0},
        {"3d0+5: a die of size 0 shows 0", make_dice(3, 0, 5), 5, 5},
        {"-1", -1, -1, -1},
        {"-3", -3, -3, -3},
        {"-16384, bit 14 set", -16384, -16384, -16384},
        {"-32768", -32768, -32768, -32768},
        {"32768", 32768, 32768, 32768},
        {"49152, bits 14 and 15 set", 49152, 49152, 49152},
        {"lowest int", INT_MIN, INT_MIN, INT_MIN},
        {"highest int", INT_MAX, INT_MAX, INT_MAX},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dice_roll_mean(c.v), c.mean) << c.what;
        EXPECT_EQ(dice_roll_max(c.v), c.max) << c.what;
    }
}

// What each type could do to another, and at what range, under the two
// combat models: the brawler only attacks (and cannot push a catcher below
// 2 hp), the archer only fires (its damage to huts falls back on the damage
// table), the catcher only captures, and nothing damages the rock.
TEST_F(AiUtilTest, DamageAndRangeTableUnderBothCombatModels)
{
    const int brawler = utype("brawler"), archer = utype("archer"), catcher = utype("catcher");
    const int rock = utype("rock"), hut = utype("hut");
    struct Case {
        int model, u1, u2;
        int by_attack, by_fire, damage, destroy;
        int attack_max, fire_max, damage_max, methods;
        int attack_range, fire_range, hit_range, ideal_fire, ideal_hit;
    };
    const Case cases[] = {
        // model 0
        {0, brawler, brawler, 1, 0, 1, 1, 11, 0, 11, 1, 1, 1, 1, 1, 1},
        {0, brawler, archer, 1, 0, 1, 1, 11, 0, 11, 1, 2, 1, 2, 1, 2},
        {0, brawler, catcher, 1, 0, 1, 0, 11, 0, 11, 1, 1, 1, 1, 1, 1},
        {0, brawler, rock, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
        {0, archer, brawler, 0, 1, 1, 1, 0, 3, 3, 2, 1, 3, 3, 2, 2},
        {0, archer, rock, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 2, 2},
        {0, archer, hut, 0, 1, 1, 0, 0, 2, 2, 2, 1, 3, 3, 2, 2},
        {0, catcher, hut, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
        {0, rock, brawler, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 5, 4, 4},
        // model 1: attacks by strength only, no fire, every attack at 1
        {1, brawler, brawler, 1, 0, 1, 1, 11, 0, 11, 1, 1, 0, 1, 0, 1},
        {1, brawler, archer, 1, 0, 1, 1, 11, 0, 11, 1, 1, 0, 1, 0, 1},
        {1, brawler, catcher, 1, 0, 1, 0, 11, 0, 11, 1, 1, 0, 1, 0, 1},
        {1, brawler, rock, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1},
        {1, archer, brawler, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1},
        {1, archer, hut, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1},
        {1, rock, brawler, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1},
    };
    for (const Case &c : cases) {
        set_g_combat_model(c.model);
        std::string what = "model " + std::to_string(c.model) + ": " + utypes[c.u1].name + " vs "
                           + utypes[c.u2].name;
        EXPECT_EQ(could_damage_by_attack(c.u1, c.u2), c.by_attack) << what;
        EXPECT_EQ(could_damage_by_fire(c.u1, c.u2), c.by_fire) << what;
        EXPECT_EQ(could_damage(c.u1, c.u2), c.damage) << what;
        EXPECT_EQ(could_destroy(c.u1, c.u2), c.destroy) << what;
        EXPECT_EQ(type_attack_damage_max(c.u1, c.u2), c.attack_max) << what;
        EXPECT_EQ(type_fire_damage_max(c.u1, c.u2), c.fire_max) << what;
        EXPECT_EQ(type_damage_max(c.u1, c.u2), c.damage_max) << what;
        EXPECT_EQ(type_possible_damage_methods(c.u1, c.u2), c.methods) << what;
        EXPECT_EQ(type_attack_range_max(c.u1, c.u2), c.attack_range) << what;
        EXPECT_EQ(type_ideal_attack_range_max(c.u1, c.u2), c.attack_range) << what;
        EXPECT_EQ(type_fire_range_max(c.u1, c.u2), c.fire_range) << what;
        EXPECT_EQ(type_hit_range_max(c.u1, c.u2), c.hit_range) << what;
        EXPECT_EQ(type_ideal_fire_range_max(c.u1, c.u2), c.ideal_fire) << what;
        EXPECT_EQ(type_ideal_hit_range_max(c.u1, c.u2), c.ideal_hit) << what;
    }
    EXPECT_TRUE(warning_texts().empty());
}

// The firing range of a type is its own, whatever the second type.
TEST_F(AiUtilTest, FireRangeIgnoresTheSecondType)
{
    const int archer = utype("archer");
    for (int u2 : {0, 3, -1, 99, INT_MAX}) {
        EXPECT_EQ(type_fire_range_max(archer, u2), 3) << u2;
        EXPECT_EQ(type_ideal_fire_range_max(archer, u2), 2) << u2;
    }
}

// The ideal firing range: the whole range when the falloff starts at or
// beyond it, else the falloff range, but never below the shortest range.
TEST_F(AiUtilTest, IdealFireRangeFollowsTheFalloff)
{
    const int archer = utype("archer");
    struct Case {
        int range, range_min, falloff, want;
    };
    const Case cases[] = {
        {3, 1, 2, 2}, {3, 1, 3, 3}, {3, 1, 9, 3}, {5, 4, 2, 4}, {5, 2, 2, 2}, {5, 0, 0, 0},
    };
    for (const Case &c : cases) {
        utypes[archer].range = static_cast<int16_t>(c.range);
        utypes[archer].range_min = static_cast<int16_t>(c.range_min);
        utypes[archer].hit_falloff_range = static_cast<int16_t>(c.falloff);
        EXPECT_EQ(type_ideal_fire_range_max(archer, 0), c.want)
            << c.range << " " << c.range_min << " " << c.falloff;
    }
}

// Capture by any means against any type of any side, the independents
// included: the catcher takes huts only from the independents, and only
// while capture actions count under the combat model.
TEST_F(AiUtilTest, CouldCaptureAnyOverTypesAndSides)
{
    const int brawler = utype("brawler"), archer = utype("archer"), catcher = utype("catcher");
    const int rock = utype("rock"), hut = utype("hut");
    struct Case {
        int model, u, want;
    };
    const Case cases[] = {
        {0, brawler, 1}, {0, archer, 0}, {0, catcher, 1}, {0, rock, 0},
        {1, brawler, 1}, {1, archer, 0}, {1, catcher, 0}, {1, rock, 0},
    };
    for (const Case &c : cases) {
        set_g_combat_model(c.model);
        EXPECT_EQ(could_capture_any(c.u), c.want) << c.model << " " << utypes[c.u].name;
    }
    set_g_combat_model(0);
    pelko_test::set_table("independent-capture-chance", catcher, hut, 0);
    EXPECT_EQ(could_capture_any(catcher), 0);
    EXPECT_EQ(could_capture_any(-1), 0);
    EXPECT_EQ(could_capture_any(numutypes), 0);
}

// What a side knows of the occupants of a unit it sees, the tests in their
// order: a type that carries nothing first, then the seen occupants.
TEST_F(AiUtilTest, OccupantStatusOfAView)
{
    const int barge = utype("barge"), hut = utype("hut"), rock = utype("rock");
    a_unit_view occ{};
    occ.type = static_cast<int16_t>(utype("catcher"));
    struct Case {
        const char *what;
        int type, see_all;
        bool with_occupant;
        a_occ_status want;
    };
    const Case cases[] = {
        {"carries nothing", rock, 0, false, cannot_have_occs},
        {"carries nothing, whatever is seen in it", rock, 1, true, cannot_have_occs},
        {"hides occupants", hut, 0, true, maybe_has_occs},
        {"hides occupants, none seen", hut, 0, false, maybe_has_occs},
        {"shows occupants", barge, 0, true, definitely_has_occs},
        {"shows occupants, none seen", barge, 0, false, maybe_has_occs},
        {"all seen, occupants", hut, 1, true, definitely_has_occs},
        {"all seen, none", hut, 1, false, definitely_has_no_occs},
        {"all seen, shows occupants, none", barge, 1, false, definitely_has_no_occs},
        {"bad type", -1, 1, true, cannot_have_occs},
    };
    for (const Case &c : cases) {
        set_g_see_all(c.see_all);
        a_unit_view view{};
        view.type = static_cast<int16_t>(c.type);
        view.occupant = c.with_occupant ? &occ : nullptr;
        EXPECT_EQ(occ_status(&view), c.want) << c.what;
    }
    EXPECT_EQ(occ_status(nullptr), cannot_have_occs);
}

// Hit-unit tasks aimed at the cell count as plans to hit the type when they
// name it or any type (-1); a capture task also counts as a plan to
// capture, a hit-unit task only when the unit's type may capture the type.
TEST_F(AiUtilTest, PlanningToHitOrCaptureOverAnAgenda)
{
    const int brawler = utype("brawler"), hut = utype("hut"), barge = utype("barge");
    agenda(hitter, {task(TASK_CAPTURE, {5, 5, hut, 2}), task(TASK_HIT_UNIT, {6, 6, -1, 2}),
                    task(TASK_HIT_UNIT, {7, 7, barge, 2}), task(TASK_MOVE_TO, {8, 8, 0, 0})});
    struct Case {
        const char *what;
        int u, x, y, hit, capture;
    };
    const Case cases[] = {
        {"any type at 6,6", hut, 6, 6, 1, 1},
        {"any type, no capture chance", brawler, 6, 6, 1, 0},
        {"exact type", barge, 7, 7, 1, 0},
        {"other type", hut, 7, 7, 0, 0},
        {"capture task only", hut, 5, 5, 0, 1},
        {"capture task of another type", barge, 5, 5, 0, 0},
        {"x and y swapped", hut, 6, 7, 0, 0},
        {"a move-to cell", hut, 8, 8, 0, 0},
        {"no task there", hut, 1, 1, 0, 0},
        {"bad type at an any-type cell", -1, 6, 6, 1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(planning_to_hit_type_at(hitter, c.u, c.x, c.y), c.hit) << c.what;
        EXPECT_EQ(planning_to_capture_type_at(hitter, c.u, c.x, c.y), c.capture) << c.what;
    }
    // The guards: no unit, no plan, not in play.
    EXPECT_EQ(planning_to_hit_type_at(nullptr, hut, 6, 6), 0);
    EXPECT_EQ(planning_to_capture_type_at(nullptr, hut, 5, 5), 0);
    a_plan *plan = hitter->plan;
    hitter->plan = nullptr;
    EXPECT_EQ(planning_to_hit_type_at(hitter, hut, 6, 6), 0);
    EXPECT_EQ(planning_to_capture_type_at(hitter, hut, 5, 5), 0);
    hitter->plan = plan;
    hitter->hp = 0;
    EXPECT_EQ(planning_to_hit_type_at(hitter, hut, 6, 6), 0);
    EXPECT_EQ(planning_to_capture_type_at(hitter, hut, 5, 5), 0);
    EXPECT_TRUE(warning_texts().empty());
}

// A side plans what any of its units plans; the counts add the units up.
TEST_F(AiUtilTest, SidePlanningCountsItsUnits)
{
    const int hut = utype("hut");
    a_side *ones = side_n(1), *twos = side_n(2);
    agenda(hitter, {task(TASK_HIT_UNIT, {6, 6, -1, 2})});
    agenda(grabber, {task(TASK_HIT_UNIT, {6, 6, hut, 2}), task(TASK_CAPTURE, {6, 6, hut, 2})});
    agenda(other, {task(TASK_CAPTURE, {6, 6, -1, 1}), task(TASK_CAPTURE, {9, 9, -1, 1})});
    struct Case {
        a_side *side;
        int x, y, side_hit, n_hit, side_capture, n_capture;
    };
    const Case cases[] = {
        // The hitter may capture huts by hitting; the grabber captures by
        // its capture task.
        {ones, 6, 6, 1, 2, 1, 2},
        {twos, 6, 6, 0, 0, 1, 1},
        {twos, 9, 9, 0, 0, 1, 1},
        {ones, 9, 9, 0, 0, 0, 0},
        {nullptr, 6, 6, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::string what = std::to_string(c.side != nullptr ? c.side->id : -1) + " at "
                           + std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(side_planning_to_hit_type_at(c.side, hut, c.x, c.y), c.side_hit) << what;
        EXPECT_EQ(n_planning_to_hit_type_at(c.side, hut, c.x, c.y), c.n_hit) << what;
        EXPECT_EQ(side_planning_to_capture_type_at(c.side, hut, c.x, c.y), c.side_capture)
            << what;
        EXPECT_EQ(n_planning_to_capture_type_at(c.side, hut, c.x, c.y), c.n_capture) << what;
    }
    // A dead unit stays in its side's list but plans nothing.
    hitter->hp = 0;
    EXPECT_EQ(n_planning_to_hit_type_at(ones, hut, 6, 6), 1);
}

// Full means exactly the storage: more is not full.  -1 asks about no
// material; a bad material or a missing unit is reported and answers 0.
TEST_F(AiUtilTest, FullAmountOfMaterial)
{
    const int fuel = mtype("fuel"), ammo = mtype("ammo");
    ASSERT_NE(hitter->supply, nullptr);
    struct Case {
        const char *what;
        int fuel, ammo, m;
        a_unit *unit;
        int want;
        const char *warning;
    };
    const Case cases[] = {
        {"at storage", 10, 0, fuel, hitter, 1, nullptr},
        {"below storage", 9, 0, fuel, hitter, 0, nullptr},
        {"above storage", 11, 0, fuel, hitter, 0, nullptr},
        {"other material short", 10, 0, ammo, hitter, 0, nullptr},
        {"no material", 0, 0, -1, hitter, 1, nullptr},
        {"no material, no unit", 0, 0, -1, nullptr, 1, nullptr},
        {"no unit", 10, 4, fuel, nullptr, 0, "Unexpected null pointer encountered."},
        {"material past the last", 10, 4, nummtypes, hitter, 0,
         "Reference to illegal material type."},
        {"material far past", 10, 4, INT_MAX, hitter, 0, "Reference to illegal material type."},
        {"material below -1", 10, 4, -2, hitter, 0, "Reference to illegal material type."},
        {"material far below", 10, 4, INT_MIN, hitter, 0, "Reference to illegal material type."},
    };
    for (const Case &c : cases) {
        headless::clear();
        hitter->supply[fuel] = static_cast<int16_t>(c.fuel);
        hitter->supply[ammo] = static_cast<int16_t>(c.ammo);
        EXPECT_EQ(has_full_amount_of_material(c.unit, c.m), c.want) << c.what;
        std::vector<std::string> want;
        if (c.warning != nullptr)
            want.push_back(c.warning);
        EXPECT_EQ(warning_texts(), want) << c.what;
    }
    // The grabber's type stores nothing: empty is full.
    EXPECT_EQ(has_full_amount_of_material(grabber, fuel), 1);
    // A unit without stocks is full of everything.
    int16_t *supply = hitter->supply;
    hitter->supply = nullptr;
    EXPECT_EQ(has_full_amount_of_material(hitter, fuel), 1);
    EXPECT_EQ(has_full_amount_of_all_materials(hitter), 1);
    hitter->supply = supply;
}

TEST_F(AiUtilTest, FullAmountOfAllMaterials)
{
    const int fuel = mtype("fuel"), ammo = mtype("ammo");
    struct Case {
        int fuel, ammo, want;
    };
    for (const Case &c : {Case{10, 4, 1}, Case{10, 3, 0}, Case{9, 4, 0}, Case{10, 5, 0}}) {
        hitter->supply[fuel] = static_cast<int16_t>(c.fuel);
        hitter->supply[ammo] = static_cast<int16_t>(c.ammo);
        EXPECT_EQ(has_full_amount_of_all_materials(hitter), c.want) << c.fuel << " " << c.ammo;
    }
    EXPECT_EQ(has_full_amount_of_all_materials(grabber), 1);
    EXPECT_TRUE(warning_texts().empty());
    EXPECT_EQ(has_full_amount_of_all_materials(nullptr), 0);
    EXPECT_EQ(warning_texts(),
              (std::vector<std::string>{"Unexpected null pointer encountered."}));
}

}  // namespace
}  // namespace movetest
