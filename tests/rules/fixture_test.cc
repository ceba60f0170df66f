// The fixture modules themselves: what the movement tests rely on being
// in them.
#include "tests/rules/rules_fixture.h"

namespace movetest {
namespace {

// The tests here pin down starting positions, terrain and table entries, so a changed fixture
// fails here as well as in a test that merely depends on it.
class FixtureTest : public RulesTest {};

TEST_F(FixtureTest, BaseModuleHoldsTheGame)
{
    load();
    EXPECT_EQ(warning_texts(), std::vector<std::string>{});
    EXPECT_EQ(numutypes, 5);
    EXPECT_EQ(nummtypes, 2);
    EXPECT_EQ(numttypes, 7);
    EXPECT_EQ(numbordtypes, 1);
    EXPECT_EQ(numconntypes, 1);
    EXPECT_EQ(numcoattypes, 1);
    EXPECT_FALSE(area.xwrap);
    EXPECT_EQ(numsides, 3);
    // Trust is asked in both directions because the function takes an ordered pair: sides 1 and 2
    // trust each other, sides 1 and 3 do not.
    EXPECT_TRUE(trusted_side(side_n(1), side_n(2)));
    EXPECT_TRUE(trusted_side(side_n(2), side_n(1)));
    EXPECT_FALSE(trusted_side(side_n(1), side_n(3)));
    EXPECT_FALSE(trusted_side(side_n(3), side_n(1)));
    EXPECT_EQ(terrain_at(4, 3), ttype("hills"));
    EXPECT_EQ(terrain_at(5, 3), ttype("swamp"));
    EXPECT_EQ(terrain_at(6, 3), ttype("sea"));
    EXPECT_EQ(terrain_at(7, 3), ttype("sea"));
    EXPECT_EQ(terrain_at(8, 3), ttype("plains"));
    // One river edge seen from both its cells: 32 is bit 5 and 4 is bit 2, three apart as opposite
    // directions among six are. The road between (4,3) and (5,3) is held the same way, in bits 1
    // and 4.
    EXPECT_EQ(aux_terrain_at(9, 3, ttype("river")), 32);
    EXPECT_EQ(aux_terrain_at(8, 4, ttype("river")), 4);
    EXPECT_EQ(aux_terrain_at(4, 3, ttype("road")), 2);
    EXPECT_EQ(aux_terrain_at(5, 3, ttype("road")), 16);
    EXPECT_EQ(aux_terrain_at(3, 4, ttype("snow")), 1);
    struct Where {
        const char *sym;
        int x, y, side;
        const char *transport;
    } wheres[] = {
        {"red-infantry", 2, 3, 1, nullptr}, {"red-tank", 3, 3, 1, nullptr},
        {"red-ship", 6, 3, 1, nullptr},     {"red-sailor", 6, 3, 1, "red-ship"},
        {"red-base", 9, 5, 1, nullptr},     {"blue-infantry", 8, 5, 2, nullptr},
        {"green-infantry", 10, 3, 3, nullptr}, {"green-tank", 4, 5, 3, nullptr},
        {"lone-infantry", 2, 5, 0, nullptr},
    };
    for (const Where &w : wheres) {
        a_unit *u = unit(w.sym);
        // A missing unit has to end the test here, since the lines below dereference the pointer.
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->x, w.x) << w.sym;
        EXPECT_EQ(u->y, w.y) << w.sym;
        EXPECT_EQ(side_number(u->side), w.side) << w.sym;
        EXPECT_TRUE(in_play(u)) << w.sym;
        // A unit aboard another is still in play and reports its transport's cell, which is why
        // the sailor and the ship share (6,3).
        EXPECT_EQ(u->transport, w.transport ? unit(w.transport) : nullptr) << w.sym;
        EXPECT_EQ(acp(u), u_acp(u->type)) << w.sym;
    }
    EXPECT_EQ(unit("red-tank")->supply[mtype("fuel")], 10);
    EXPECT_EQ(u_wrecked_type(utype("tank")), utype("wreck"));
    // No type is written as -1 because 0 is already a real type number, that of infantry.
    EXPECT_EQ(u_wrecked_type(utype("infantry")), -1);
    // No zone tables: zones reach no farther than the unit's own cell; no
    // type detonates on approach.
    EXPECT_EQ(max_zoc_range, 0);
    EXPECT_EQ(max_detonate_on_approach_range, -1);
}

TEST_F(FixtureTest, WrappingVariantAndZoneModule)
{
    load("base", "((wrap true))");
    EXPECT_TRUE(area.xwrap);
    EXPECT_EQ(unit("red-tank")->x, 3);
    EXPECT_TRUE(inside_area(0, 3));
    // Columns 0 and 11 are neighbours across the seam, so the distance is 1 where a flat map would
    // give 11.
    EXPECT_EQ(distance(0, 3, 11, 3), 1);
}

TEST_F(FixtureTest, ZoneModuleDerivesItsRange)
{
    load("zones");
    EXPECT_EQ(warning_texts(), std::vector<std::string>{});
    // The maximum is the largest entry of the zone table, here the tank's 2 against infantry.
    EXPECT_EQ(max_zoc_range, 2);
    EXPECT_EQ(uu_zoc_range(utype("infantry"), utype("ship")), 1);
    EXPECT_EQ(uu_zoc_range(utype("tank"), utype("infantry")), 2);
    EXPECT_EQ(uu_zoc_range(utype("tank"), utype("tank")), 0);
}

}  // namespace
}  // namespace movetest

namespace movetest {
namespace {

// Covers the engine's global movement values, how they are cleared and derived, and the reading of
// table entries that name a type.
class MovementStateTest : public RulesTest {};

TEST_F(MovementStateTest, ResetRestoresTheMovementState)
{
    load("zones");
    // Has to come before the assignments, because it derives max_detonate_on_approach_range itself
    // and would overwrite the 5.
    calculate_globals();
    retreating = 1;
    retreating_from = 2;
    max_u_detonate_effect_range = 3;
    max_t_detonate_effect_range = 4;
    any_people_side_changes = 1;
    max_detonate_on_approach_range = 5;
    // This value comes from the module and is not set by hand; unless it is 2 here, the -1 after
    // the reset would prove nothing.
    ASSERT_EQ(max_zoc_range, 2);
    reset_engine();
    EXPECT_EQ(retreating, 0);
    EXPECT_EQ(retreating_from, -1);
    EXPECT_EQ(max_u_detonate_effect_range, -1);
    EXPECT_EQ(max_t_detonate_effect_range, -1);
    EXPECT_EQ(any_people_side_changes, -1);
    EXPECT_EQ(max_zoc_range, -1);
    EXPECT_EQ(max_detonate_on_approach_range, -1);
}

TEST_F(MovementStateTest, LargestRangesFromTheTypeTables)
{
    // No unit types at all: -1.  Such a design is refused by the check
    // before it derives the range, with an init error that is thrown here
    // rather than ending the test program.
    init_data_structures();
    headless::throw_init_errors(true);
    try {
        check_game_validity();
        // Records the failure without leaving the test, so the throwing mode is still switched off
        // below.
        ADD_FAILURE() << "a design without unit types passed";
    } catch (const headless::init_error_end &end) {
        EXPECT_EQ(end.text, "no unit types have been defined");
    }
    headless::throw_init_errors(false);
    calculate_globals();
    EXPECT_EQ(max_zoc_range, -1);
    EXPECT_EQ(max_detonate_on_approach_range, -1);
    reset_engine();
    load("zones");
    int inf = utype("infantry"), tank = utype("tank");
    // The check runs again after variants: the range follows the table.
    pelko_test::set_table("zoc-range", tank, inf, 5);
    pelko_test::set_table("detonate-on-approach-range", inf, tank, 0);
    // Writing to the table leaves the derived maximum alone, so it stays at 2 until the check runs
    // again.
    EXPECT_EQ(max_zoc_range, 2);
    check_game_validity();
    EXPECT_EQ(max_zoc_range, 5);
    // The two maxima are refreshed by different calls: the check derives the zone range, while the
    // approach range waits for calculate_globals().
    EXPECT_EQ(max_detonate_on_approach_range, -1);
    calculate_globals();
    // An entry of 0 is a real range and beats the -1 that stands for no entry.
    EXPECT_EQ(max_detonate_on_approach_range, 0);
}

TEST_F(MovementStateTest, TypeValuedEntries)
{
    load();
    struct Case {
        int kind, value, owner;
        int want;
        const char *warning;
    };
    // Each kind is tried around its type count: with 5 unit types, 4 is the last good number and 5
    // the first bad one. Both -1 and -7 give -1, but only -7 is warned about, as -1 is the regular
    // way to say none.
    const Case cases[] = {
        {UNIT_KIND, 0, -1, 0, nullptr},
        {UNIT_KIND, 4, -1, 4, nullptr},
        {UNIT_KIND, -1, 2, -1, nullptr},
        {UNIT_KIND, 5, 2, -1, "wrecked-type of tank is 5, not a unit type; taken as none"},
        {UNIT_KIND, -7, 2, -1, "wrecked-type of tank is -7, not a unit type; taken as none"},
        {MATERIAL_KIND, 1, -1, 1, nullptr},
        {MATERIAL_KIND, 2, -1, -1, "wrecked-type is 2, not a material type; taken as none"},
        {TERRAIN_KIND, 6, 0, 6, nullptr},
        {TERRAIN_KIND, 7, 0, -1, "wrecked-type of infantry is 7, not a terrain type; taken as none"},
    };
    for (const Case &c : cases) {
        // Drops the previous case's warnings, as the whole list is compared below.
        headless::clear();
        // An owner of -1 passes a null name, and the warning then leaves out its "of ..." part.
        EXPECT_EQ(type_valued(c.kind, c.value, "wrecked-type",
                              c.owner >= 0 ? u_type_name(c.owner) : nullptr),
                  c.want)
            << c.value;
        std::vector<std::string> want;
        if (c.warning != nullptr)
            want.push_back(c.warning);
        EXPECT_EQ(warning_texts(), want) << c.value;
    }
}

}  // namespace
}  // namespace movetest
