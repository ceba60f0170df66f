// Tests of making units: the checks of create-in, create-at and build row
// by row in the order they refuse, the material steps with the treasury,
// the placements of a new unit, completion, garrisoning and the spreading
// of a build's consumption over its steps.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/create.h"
#include "rules/rules.h"
#include "tests/rules/making_fixture.h"
#include "text/nlang.h"
#include "turns/run.h"

namespace making_test {
namespace {

class Create : public MakingTest {
  protected:
    // A builder of side 1 at (5, 5) with 8 points, 5 ore and 5 fuel.
    void SetUp() override
    {
        MakingTest::SetUp();
        builder = new_builder(5, 5);
    }
    // A builder of side 1 with 8 points, 5 ore and 5 fuel.
    a_unit *new_builder(int x, int y)
    {
        a_unit *unit = place(BUILDER, sides[1], x, y, 8);
        unit->supply[ORE] = 5;
        unit->supply[FUEL] = 5;
        headless::clear();
        return unit;
    }
    a_unit *builder = nullptr;
};

using Setup = std::function<void(a_unit *builder, int &utype, int &x, a_side *side)>;

struct CheckCase {
    const char *name;
    Setup setup;
    int expected;
};

// The create check refuses for the first condition that fails, in its
// order; each row breaks one condition (or two, the earlier winning).
TEST_F(Create, CreateAtCheckRefusesInOrder)
{
    const std::vector<CheckCase> cases = {
        {"passes", [](a_unit *, int &, int &, a_side *) {}, 36},
        {"creator dead", [](a_unit *b, int &, int &, a_side *) { b->hp = 0; }, 37},
        {"type below range", [](a_unit *, int &u, int &, a_side *) { u = -1; }, 37},
        {"type past range", [](a_unit *, int &u, int &, a_side *) { u = numutypes; }, 37},
        {"no cost", [](a_unit *, int &, int &, a_side *) {
             set_table("acp-to-create", BUILDER, TANK, 0); }, 38},
        {"cost beyond a turn", [](a_unit *, int &, int &, a_side *) {
             set_table("acp-to-create", BUILDER, TANK, 9); }, 38},
        {"side may not build", [](a_unit *, int &, int &, a_side *s) {
             s->canbuild[TANK] = 0; }, 38},
        {"side at its limit", [](a_unit *, int &, int &, a_side *) {
             utypes[TANK].type_per_side_max = 0; }, 38},
        {"tooling short", [](a_unit *, int &, int &, a_side *) {
             set_table("tp-to-build", BUILDER, TANK, 1); }, 37},
        {"tooling short and too far", [](a_unit *, int &, int &x, a_side *) {
             set_table("tp-to-build", BUILDER, TANK, 1); x = 8; }, 37},
        {"beyond create-range", [](a_unit *, int &, int &x, a_side *) {
             set_table("create-range", BUILDER, TANK, 2); x = 8; }, 43},
        {"too few points now", [](a_unit *b, int &, int &, a_side *) { b->act->acp = 1; }, 40},
        {"too few points and no ore", [](a_unit *b, int &, int &, a_side *) {
             b->act->acp = 1; b->supply[ORE] = 0; }, 40},
        {"no storage for the consumption", [](a_unit *b, int &, int &, a_side *) {
             set_table("unit-storage-x", BUILDER, FUEL, 0); b->supply[FUEL] = 0; }, 38},
        {"no storage for the material to create", [](a_unit *, int &, int &, a_side *) {
             set_table("material-to-create", BUILDER, FUEL, 21); }, 38},
        {"stock below the material to create", [](a_unit *b, int &, int &, a_side *) {
             set_table("material-to-create", BUILDER, FUEL, 6); b->supply[FUEL] = 5; }, 41},
        {"stock below the consumption", [](a_unit *b, int &, int &, a_side *) {
             b->supply[ORE] = 2; }, 41},
        {"treasury covers the shortfall", [](a_unit *b, int &, int &, a_side *s) {
             b->supply[ORE] = 2; s->treasury[ORE] = 1; }, 36},
        {"treasury too small", [](a_unit *b, int &, int &, a_side *s) {
             b->supply[ORE] = 1; s->treasury[ORE] = 1; }, 41},
        {"type takes nothing from the treasury", [](a_unit *b, int &, int &, a_side *s) {
             b->supply[ORE] = 2; s->treasury[ORE] = 9;
             set_table("takes-from-treasury", BUILDER, ORE, 0); }, 41},
        {"no treasury of fuel", [](a_unit *b, int &, int &, a_side *s) {
             b->supply[FUEL] = 0; s->treasury[FUEL] = 9; }, 41},
        {"treasury only, enough", [](a_unit *b, int &, int &, a_side *s) {
             set_table("unit-storage-x", BUILDER, ORE, 0); b->supply[ORE] = 0;
             s->treasury[ORE] = 3; }, 36},
        {"treasury only, short", [](a_unit *b, int &, int &, a_side *s) {
             set_table("unit-storage-x", BUILDER, ORE, 0); b->supply[ORE] = 9;
             s->treasury[ORE] = 2; }, 41},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine();
        SetUp();
        int utype = TANK, x = 5;
        c.setup(builder, utype, x, sides[1]);
        EXPECT_EQ(check_create_at_action(builder, builder, utype, x, 5, 0), c.expected);
        // The common part of create-in answers the same for the barge's cell.
        EXPECT_EQ(check_create_common(builder, builder, utype, x, 5), c.expected);
    }
}

// The occupant rule: a creator inside a transport that forbids its
// occupants to construct is refused.
TEST_F(Create, OccupantMayNotConstruct)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    leave_cell(builder);
    enter_transport(builder, barge);
    ASSERT_EQ(builder->transport, barge);
    EXPECT_EQ(check_create_at_action(builder, builder, TANK, 6, 5, 0), 36);
    set_table("occupant-can-construct", BARGE, BUILDER, 0);
    EXPECT_EQ(check_create_at_action(builder, builder, TANK, 6, 5, 0), 37);
}

// The create range is measured from the performing unit; the build range
// from the acting unit.
TEST_F(Create, RangesAreMeasuredFromDifferentUnits)
{
    set_table("create-range", BUILDER, TANK, 2);
    set_table("build-range", BUILDER, TANK, 2);
    a_unit *far = new_builder(8, 5);
    // The cell 3 away from the creator is too far; 0 away from the actee is not.
    EXPECT_EQ(check_create_at_action(builder, builder, TANK, 8, 5, 0), 43);
    EXPECT_EQ(check_create_at_action(builder, far, TANK, 8, 5, 0), 36);
    a_unit *tank = place(TANK, sides[1], 8, 5);
    tank->cp = 2;
    EXPECT_EQ(check_build_action(builder, builder, tank), 37);
    // The performer stands beside the tank, but the acting unit is 3 away.
    EXPECT_EQ(check_build_action(builder, far, tank), 37);
    EXPECT_EQ(check_build_action(far, builder, tank), 36);
}

// The create-at cell rule: an interior cell with room; a full cell only
// when the creator could board the new unit or be used up by it.
TEST_F(Create, CreateAtCellRules)
{
    set_terrain_at(6, 5, LEDGE);
    set_table("create-range", BUILDER, BARGE, 1);
    // The outer ring is refused before anything else.
    builder->act->acp = 0;
    EXPECT_EQ(check_create_at_action(builder, builder, TANK, 0, 5, 0), 37);
    builder->act->acp = 8;
    EXPECT_EQ(check_create_at_action(builder, builder, TANK, 6, 5, 0), 36);
    a_unit *other = new_builder(6, 5);
    EXPECT_EQ(check_create_at_action(builder, builder, TANK, 6, 5, 0), 37);
    // The ledge is full with the other builder; as the performer it makes
    // room, and a barge could carry it.
    EXPECT_EQ(check_create_at_action(builder, other, BARGE, 6, 5, 0), 36);
    EXPECT_EQ(check_create_at_action(builder, other, TANK, 6, 5, 0), 37);
    // A post that uses its creator up takes its place.
    set_table("acp-to-create", BUILDER, POST, 2);
    EXPECT_EQ(check_create_at_action(builder, other, POST, 6, 5, 0), 37);
    set_table("hp-to-garrison", BUILDER, POST, 4);
    EXPECT_TRUE(creation_garrisons_creator(BUILDER, POST));
    EXPECT_EQ(check_create_at_action(builder, other, POST, 6, 5, 0), 36);
    // A type that would not survive there is refused.
    set_table("vanishes-on", POST, LEDGE, 1);
    EXPECT_EQ(check_create_at_action(builder, other, POST, 6, 5, 0), 37);
}

TEST_F(Create, CreateInCheck)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    EXPECT_EQ(check_create_in_action(builder, builder, TANK, nullptr), 37);
    EXPECT_EQ(check_create_in_action(builder, builder, TANK, barge), 36);
    // The common refusals come first.
    builder->act->acp = 1;
    EXPECT_EQ(check_create_in_action(builder, builder, TANK, barge), 40);
    builder->act->acp = 8;
    // A full barge has no room.
    place(TANK, sides[1], 6, 5);
    a_unit *t1 = place(TANK, sides[1], 6, 5);
    a_unit *t2 = place(TANK, sides[1], 6, 5);
    for (a_unit *t : {t1, t2}) {
        leave_cell(t);
        enter_transport(t, barge);
    }
    EXPECT_EQ(check_create_in_action(builder, builder, TANK, barge), 37);
    barge->hp = 0;
    EXPECT_EQ(check_create_in_action(builder, builder, TANK, barge), 37);
}

// An advanced unit inside a transport of its own new type makes the
// transport grow, whether or not it has room, and nothing else happens.
TEST_F(Create, GrowthCase)
{
    a_unit *town = place(TOWN, sides[1], 6, 5);
    leave_cell(builder);
    enter_transport(builder, town);
    utypes[TOWN].capacity = 1;
    ASSERT_FALSE(type_can_occupy(TOWN, town));
    EXPECT_EQ(check_create_in_action(builder, builder, TOWN, town), 36);
    int32_t units_before = numunits;
    a_histevent *mark = last_event();
    headless::clear();
    EXPECT_EQ(do_create_in_action(builder, builder, TOWN, town), 45);
    EXPECT_EQ(town->size, 2);
    EXPECT_EQ(numunits, units_before);
    EXPECT_EQ(builder->act->acp, 6);
    EXPECT_EQ(builder->supply[ORE], 5);
    EXPECT_EQ(builder->transport, town);
    EXPECT_TRUE(events_since(mark).empty());
    EXPECT_EQ(call_texts()[0], "update_unit_display s1 u" + std::to_string(town->id) + " 1");
    // Used up by the growth, the builder goes with it.
    set_table("hp-to-garrison", BUILDER, TOWN, 4);
    EXPECT_EQ(do_create_in_action(builder, builder, TOWN, town), 45);
    EXPECT_EQ(town->size, 3);
    EXPECT_EQ(builder->hp, 0);
    EXPECT_EQ(types_of(events_since(mark)), std::vector<int>{H_UNIT_GARRISONED});
}

// A town inside a town makes the outer one larger: the creator is an
// advanced unit of the type it makes.
TEST_F(Create, AdvancedUnitGrowsItsTransport)
{
    a_unit *outer = place(TOWN, sides[1], 6, 5, 2);
    a_unit *inner = place(TOWN, sides[1], 6, 5, 2);
    leave_cell(inner);
    enter_transport(inner, outer);
    ASSERT_EQ(inner->transport, outer);
    EXPECT_EQ(check_create_in_action(inner, inner, TOWN, outer), 36);
    int32_t units_before = numunits;
    EXPECT_EQ(do_create_in_action(inner, inner, TOWN, outer), 45);
    EXPECT_EQ(outer->size, 2);
    EXPECT_EQ(inner->size, 1);
    EXPECT_EQ(inner->act->acp, 1);
    EXPECT_EQ(numunits, units_before);
    // From outside the town it is an ordinary creation.
    a_unit *beside = place(TOWN, sides[1], 6, 5, 2);
    EXPECT_EQ(do_create_in_action(beside, beside, TOWN, outer), 45);
    EXPECT_EQ(outer->size, 2);
    EXPECT_EQ(numunits, units_before + 2);
    EXPECT_EQ(find_unit(beside->creation_id)->transport, outer);
}

// A create step: the materials consumed, the new unit's cp, hp, supplies,
// number, side and morale, the creation event for its side alone, the
// gain, and the points paid by the acting unit.
TEST_F(Create, CreateInMakesAnIncompleteUnit)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    builder->morale = 60;
    a_unit *payer = new_builder(5, 5);
    a_histevent *mark = last_event();
    EXPECT_EQ(do_create_in_action(payer, builder, TANK, barge), 45);
    a_unit *tank = find_unit(builder->creation_id);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->type, TANK);
    EXPECT_EQ(tank->transport, barge);
    EXPECT_EQ(tank->cp, 2);
    EXPECT_EQ(tank->hp, 1);
    EXPECT_EQ(tank->hp2, 1);
    EXPECT_EQ(tank->side, sides[1]);
    EXPECT_EQ(tank->origside, sides[1]);
    EXPECT_EQ(tank->supply[FUEL], 2);
    EXPECT_EQ(tank->supply[ORE], 0);
    EXPECT_EQ(tank->act, nullptr);
    // 60 of 100 at 100 percent of a maximum of 50.
    EXPECT_EQ(tank->morale, 30);
    EXPECT_EQ(builder->supply[ORE], 2);
    EXPECT_EQ(builder->supply[FUEL], 4);
    EXPECT_EQ(payer->act->acp, 6);
    EXPECT_EQ(builder->act->acp, 8);
    EXPECT_EQ(events_since(mark),
              (std::vector<Event>{{H_UNIT_CREATED, side_bit(1), 1, tank->id}}));
    EXPECT_EQ(total_gain(sides[1], TANK), 1);
}

// The new unit's morale follows the creator's ratio in 64 bits; a value
// past 16 bits is kept at the largest.
TEST_F(Create, CreatedMorale)
{
    struct Case {
        int creator_max, creator_morale, percent, new_max;
    };
    const std::vector<Case> cases = {
        {100, 60, 100, 50}, {100, 60, 50, 50}, {0, 7, 100, 50}, {100, 60, 100, 0},
        {1, 30000, 30000, 30000}, {3, 2, 100, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.creator_morale);
        utypes[BUILDER].morale_max = static_cast<int16_t>(c.creator_max);
        utypes[TANK].morale_max = static_cast<int16_t>(c.new_max);
        set_table("morale-on-creation", BUILDER, TANK, c.percent);
        builder->morale = static_cast<int16_t>(c.creator_morale);
        a_unit *tank = create_unit(TANK, 0);
        tank->morale = -5;
        init_created_unit(tank, builder, sides[2]);
        int64_t want = -5;
        if (c.new_max > 0 && c.creator_max <= 0)
            want = c.new_max;
        else if (c.new_max > 0) {
            int64_t m = int64_t{c.creator_morale} * 100 / c.creator_max;
            m = m * c.percent / 100;
            m = m * c.new_max / 100;
            want = std::min<int64_t>(m, INT16_MAX);
        }
        EXPECT_EQ(tank->morale, want);
        EXPECT_EQ(tank->side, sides[2]);
    }
}

// The three placements of create-at, and the unit left unplaced when none
// can be made.
TEST_F(Create, CreateAtPlacements)
{
    set_table("acp-to-create", BUILDER, POST, 2);
    set_table("create-range", BUILDER, POST, 1);
    // Plain entry into the cell.
    EXPECT_EQ(do_create_at_action(builder, builder, TANK, 6, 5, 0), 45);
    a_unit *tank = find_unit(builder->creation_id);
    EXPECT_EQ(tank->x, 6);
    EXPECT_EQ(tank->transport, nullptr);
    // On a full ledge the creator boards the barge it made.
    set_terrain_at(4, 5, LEDGE);
    a_unit *b2 = new_builder(4, 5);
    EXPECT_EQ(do_create_at_action(b2, b2, BARGE, 4, 5, 0), 45);
    a_unit *barge = find_unit(b2->creation_id);
    EXPECT_EQ(barge->x, 4);
    EXPECT_EQ(b2->transport, barge);
    EXPECT_EQ(unit_at(4, 5), barge);
    // A post that uses up its creator takes its place.
    set_terrain_at(5, 6, LEDGE);
    set_table("hp-to-garrison", BUILDER, POST, 4);
    a_unit *b3 = new_builder(5, 6);
    a_histevent *mark = last_event();
    EXPECT_EQ(do_create_at_action(b3, b3, POST, 5, 6, 0), 45);
    a_unit *post = find_unit(b3->creation_id);
    EXPECT_EQ(unit_at(5, 6), post);
    EXPECT_EQ(b3->hp, 0);
    EXPECT_TRUE(completed(post));
    EXPECT_EQ(post->hp, 2);
    EXPECT_EQ(types_of(events_since(mark)),
              (std::vector<int>{H_UNIT_GARRISONED, H_UNIT_COMPLETED}));
    // Nothing fits: the unit stays out of the world after a run error.
    set_terrain_at(7, 5, LEDGE);
    a_unit *b4 = new_builder(7, 5);
    place(BUILDER, sides[1], 6, 6);
    headless::clear();
    EXPECT_EQ(do_create_at_action(b4, b4, TANK, 7, 5, 0), 45);
    a_unit *lost = find_unit(b4->creation_id);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->x, -1);
    EXPECT_EQ(report_texts(), std::vector<std::string>{"construction/occupation complications"});
    EXPECT_EQ(b4->act->acp, 6);
}

// A step that finds a material missing warns, refuses with 37, and keeps
// the shortfalls it already moved out of the treasury.
TEST_F(Create, MaterialWarnings)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    const std::string handle = short_unit_handle(builder);
    struct Case {
        const char *name;
        std::function<void()> setup;
        bool create_in;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"storage", [&] { set_table("unit-storage-x", BUILDER, FUEL, 0);
                          set_table("takes-from-treasury", BUILDER, FUEL, 0); },
         true, " unable to create tank due to lack of enough storage space for fuel."},
        {"uncovered shortfall in create-in", [&] { builder->supply[FUEL] = 0; },
         true, " unable to create tank due to unexpected lack of fuel."},
        {"uncovered shortfall in create-at", [&] { builder->supply[FUEL] = 0; },
         false, " unable to create tank due to unexpected lack of fuel."},
        {"treasury only in create-in", [&] { set_table("unit-storage-x", BUILDER, ORE, 0); },
         true, " unable to create tank due to unexpected lack of ore."},
        {"treasury only in create-at", [&] { set_table("unit-storage-x", BUILDER, ORE, 0); },
         false, " unable to build tank due to unexpected lack of ore."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_table("unit-storage-x", BUILDER, ORE, 20);
        set_table("unit-storage-x", BUILDER, FUEL, 20);
        set_table("takes-from-treasury", BUILDER, FUEL, 1);
        builder->supply[ORE] = 1;
        builder->supply[FUEL] = 5;
        sides[1]->treasury[ORE] = 2;
        c.setup();
        int32_t units_before = numunits;
        headless::clear();
        int result = c.create_in ? do_create_in_action(builder, builder, TANK, barge)
                                 : do_create_at_action(builder, builder, TANK, 6, 5, 0);
        EXPECT_EQ(result, 37);
        EXPECT_EQ(report_texts(), std::vector<std::string>{handle + c.text});
        EXPECT_EQ(numunits, units_before);
        EXPECT_EQ(builder->act->acp, 8);
    }
    // The ore shortfall moved before the fuel failed stays moved.
    EXPECT_EQ(builder->supply[ORE], 1);
    set_table("unit-storage-x", BUILDER, ORE, 20);
    builder->supply[ORE] = 1;
    builder->supply[FUEL] = 0;
    sides[1]->treasury[ORE] = 2;
    EXPECT_EQ(do_create_in_action(builder, builder, TANK, barge), 37);
    EXPECT_EQ(builder->supply[ORE], 3);
    EXPECT_EQ(sides[1]->treasury[ORE], 0);
}

// A treasury-only material comes out of the treasury; a covered shortfall
// passes through the creator's stock.
TEST_F(Create, TreasuryConsumption)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    set_table("unit-storage-x", BUILDER, ORE, 0);
    builder->supply[ORE] = 0;
    sides[1]->treasury[ORE] = 7;
    EXPECT_EQ(do_create_in_action(builder, builder, TANK, barge), 45);
    EXPECT_EQ(sides[1]->treasury[ORE], 4);
    EXPECT_EQ(builder->supply[ORE], 0);
    set_table("unit-storage-x", BUILDER, ORE, 20);
    builder->supply[ORE] = 1;
    builder->act->acp = 8;
    EXPECT_EQ(do_create_at_action(builder, builder, TANK, 5, 5, 0), 45);
    EXPECT_EQ(sides[1]->treasury[ORE], 2);
    EXPECT_EQ(builder->supply[ORE], 0);
}

// A side keeps a treasury of a treasury material; the independents only
// when the game says so.  A type draws on it alone when it stores none.
TEST_F(Create, WhoKeepsATreasury)
{
    struct Case {
        int side, m, indep_flag, storage;
        bool has, only;
    };
    const std::vector<Case> cases = {
        {1, ORE, 0, 20, true, false}, {1, FUEL, 0, 0, false, false},
        {1, ORE, 0, 0, true, true},   {0, ORE, 0, 0, false, false},
        {0, ORE, 1, 0, true, true},   {0, ORE, 1, 5, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.m << " " << c.indep_flag << " "
                                        << c.storage);
        set_g_indepside_has_treasury(c.indep_flag);
        set_table("unit-storage-x", BUILDER, c.m, c.storage);
        a_unit *unit = place(BUILDER, sides[c.side], 4, 4, 8);
        EXPECT_EQ(side_has_treasury(sides[c.side], c.m) != 0, c.has);
        EXPECT_EQ(treasury_only(unit, c.m) != 0, c.only);
        set_table("takes-from-treasury", BUILDER, c.m, 0);
        EXPECT_EQ(treasury_only(unit, c.m), 0);
        set_table("takes-from-treasury", BUILDER, c.m, 1);
    }
}

// The unit limits refuse the new unit after the materials were readied.
TEST_F(Create, UnitLimitRefuses)
{
    utypes[TANK].type_in_game_max = 0;
    builder->supply[ORE] = 1;
    sides[1]->treasury[ORE] = 5;
    EXPECT_EQ(do_create_at_action(builder, builder, TANK, 5, 5, 0), 37);
    EXPECT_EQ(builder->supply[ORE], 3);
    EXPECT_EQ(builder->act->acp, 8);
}

// Salvaged cp fill the new unit up to its type's cp.
TEST_F(Create, ReusedCp)
{
    set_table("builder-can-reuse-cp", BUILDER, TANK, 1);
    struct Case {
        int stash, creation_cp, want_cp, want_stash;
    };
    // A stash of 6 for a unit 8 short; one of 9 for a unit 8 short; a unit
    // made above its type's cp takes nothing and gives nothing back.
    const std::vector<Case> cases = {{6, 2, 8, 0}, {9, 2, 10, 1}, {4, 12, 12, 4}, {0, 2, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stash);
        builder->cp_stash = static_cast<int16_t>(c.stash);
        builder->supply[ORE] = 5;
        builder->supply[FUEL] = 5;
        builder->act->acp = 8;
        set_table("cp-on-creation", BUILDER, TANK, c.creation_cp);
        ASSERT_EQ(do_create_at_action(builder, builder, TANK, 5, 5, 0), 45);
        a_unit *tank = find_unit(builder->creation_id);
        ASSERT_NE(tank, nullptr);
        EXPECT_EQ(tank->cp, c.want_cp);
        EXPECT_EQ(builder->cp_stash, c.want_stash);
    }
}

// ---- Building ----

class Build : public Create {
  protected:
    void SetUp() override
    {
        Create::SetUp();
        tank = place(TANK, sides[1], 6, 5);
        tank->cp = 2;
        tank->hp = tank->hp2 = 1;
        free(tank->act);
        tank->act = nullptr;
        headless::clear();
    }
    a_unit *tank = nullptr;
};

TEST_F(Build, CheckRefusesInOrder)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        int expected;
    };
    const std::vector<Case> cases = {
        {"passes", [] {}, 36},
        {"target gone", [this] { tank->hp = 0; }, 37},
        {"no cost", [this] { set_table("acp-to-build", BUILDER, TANK, 0); }, 38},
        {"cost beyond a turn", [this] { set_table("acp-to-build", BUILDER, TANK, 9); }, 38},
        {"no cp per build", [this] { set_table("cp-per-build", BUILDER, TANK, 0); }, 37},
        {"tooling short", [this] { set_table("tp-to-build", BUILDER, TANK, 1); }, 37},
        {"complete in two parts", [this] { tank->cp = 5; }, 37},
        {"complete and short of points", [this] {
             tank->cp = 5; builder->act->acp = 0; }, 37},
        {"beyond build-range", [this] { set_table("build-range", BUILDER, TANK, 0); }, 37},
        {"too few points", [this] { builder->act->acp = 1; }, 40},
        {"no storage", [this] { set_table("unit-storage-x", BUILDER, ORE, 0);
                                     set_table("takes-from-treasury", BUILDER, ORE, 0); }, 38},
        {"no storage for the material to build", [this] {
             set_table("material-to-build", BUILDER, FUEL, 21); }, 38},
        {"stock below the material to build", [this] {
             set_table("material-to-build", BUILDER, FUEL, 6); }, 41},
        {"stock below the step", [this] { builder->supply[ORE] = 0; }, 41},
        {"treasury covers the step", [this] {
             builder->supply[ORE] = 0; sides[1]->treasury[ORE] = 1; }, 36},
        {"treasury only, empty", [this] {
             set_table("unit-storage-x", BUILDER, ORE, 0); builder->supply[ORE] = 9; }, 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine();
        SetUp();
        c.setup();
        EXPECT_EQ(check_build_action(builder, builder, tank), c.expected);
    }
    EXPECT_EQ(check_build_action(builder, builder, nullptr), 37);
}

// A builder inside a complete transport that forbids construction is
// refused; inside an incomplete one it is not.
TEST_F(Build, OccupantOfACompleteTransport)
{
    a_unit *barge = place(BARGE, sides[1], 5, 5);
    leave_cell(builder);
    enter_transport(builder, barge);
    set_table("occupant-can-construct", BARGE, BUILDER, 0);
    EXPECT_EQ(check_build_action(builder, builder, tank), 37);
    utypes[BARGE].cp = 4;
    barge->cp = 1;
    completenesses[BARGE] = 4;
    EXPECT_EQ(check_build_action(builder, builder, tank), 36);
}

// cp-per-build 3 at cp 8 of 10 gains 2 and completes; a type in two parts
// completes at half its cp with half its hp.
TEST_F(Build, StepsAndCompletion)
{
    utypes[TANK].parts_max = 1;
    completenesses[TANK] = 10;
    set_table("cp-per-build", BUILDER, TANK, 3);
    set_table("consumption-per-build", TANK, ORE, 0);
    tank->cp = 8;
    EXPECT_EQ(do_build_action(builder, builder, tank), 61);
    EXPECT_EQ(tank->cp, 10);
    EXPECT_EQ(tank->hp, 12);
    EXPECT_EQ(builder->act->acp, 6);

    utypes[TANK].parts_max = 2;
    completenesses[TANK] = 5;
    a_unit *half = place(TANK, sides[1], 6, 5);
    half->cp = 3;
    // Short of 2 to its completeness of 5, it gains 2, not 3.
    EXPECT_EQ(do_build_action(builder, builder, half), 61);
    EXPECT_EQ(half->cp, 5);
    EXPECT_EQ(half->hp, 6);
}

// A module may leave parts-max below 1 (with a warning); such a type
// completes as a type of one part, at its whole cp and hp.
TEST_F(Build, PartsBelowOneCountAsOne)
{
    for (int parts : {0, -1, INT16_MIN}) {
        SCOPED_TRACE(parts);
        utypes[TANK].parts_max = static_cast<int16_t>(parts);
        tank->cp = 2;
        tank->hp = tank->hp2 = 1;
        make_unit_complete(tank);
        EXPECT_EQ(tank->cp, u_cp(TANK));
        EXPECT_EQ(tank->hp, u_hp_max(TANK));
        EXPECT_EQ(tank->hp2, u_hp_max(TANK));
    }
}

TEST_F(Build, TwoPartTypeCompletesAtHalf)
{
    set_table("consumption-per-build", TANK, ORE, 0);
    tank->cp = 4;
    EXPECT_EQ(check_build_action(builder, builder, tank), 36);
    EXPECT_EQ(do_build_action(builder, builder, tank), 61);
    EXPECT_EQ(tank->cp, 5);
    EXPECT_EQ(tank->hp, 6);
    EXPECT_EQ(tank->hp2, 6);
    // Complete, it is built on no more.
    EXPECT_EQ(check_build_action(builder, builder, tank), 37);
}

// "consumption-per-build" 5 over a type of cp 10 built 1 cp a step costs 0
// or 1 a step and 5 in all, the step's share read at its cp before it.
TEST_F(Build, ConsumptionSpreadOverTheBuild)
{
    utypes[TANK].parts_max = 1;
    completenesses[TANK] = 10;
    tank->cp = 0;
    builder->supply[ORE] = 20;
    int used = 0, steps = 0, result = 45;
    while (result == 45) {
        builder->act->acp = 8;
        int before = builder->supply[ORE];
        int share = build_step_consumption(BUILDER, TANK, ORE, tank->cp);
        result = do_build_action(builder, builder, tank);
        ASSERT_NE(result, 37);
        EXPECT_TRUE(before - builder->supply[ORE] == 0 || before - builder->supply[ORE] == 1);
        EXPECT_EQ(before - builder->supply[ORE], share);
        used += before - builder->supply[ORE];
        ++steps;
    }
    EXPECT_EQ(result, 61);
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(used, 5);
    // A type of no cp spreads nothing.
    utypes[TANK].cp = 0;
    EXPECT_EQ(build_step_consumption(BUILDER, TANK, ORE, 0), 0);
}

// The build step's material shortfalls and their warnings.
TEST_F(Build, StepWarnings)
{
    const std::string handle = short_unit_handle(builder);
    builder->supply[ORE] = 0;
    EXPECT_EQ(do_build_action(builder, builder, tank), 37);
    EXPECT_EQ(tank->cp, 2);
    set_table("unit-storage-x", BUILDER, ORE, 0);
    EXPECT_EQ(do_build_action(builder, builder, tank), 37);
    set_table("takes-from-treasury", BUILDER, ORE, 0);
    EXPECT_EQ(do_build_action(builder, builder, tank), 37);
    EXPECT_EQ(report_texts(),
              (std::vector<std::string>{
                  handle + " unable to build tank due to unexpected lack of ore.",
                  handle + " unable to build tank due to unexpected lack of ore.",
                  handle + " unable to create tank due to lack of enough storage space for ore."}));
    // A treasury-only step takes from the treasury.
    set_table("takes-from-treasury", BUILDER, ORE, 1);
    sides[1]->treasury[ORE] = 3;
    int share = build_step_consumption(BUILDER, TANK, ORE, tank->cp);
    ASSERT_GT(share, 0);
    EXPECT_EQ(do_build_action(builder, builder, tank), 45);
    EXPECT_EQ(sides[1]->treasury[ORE], 3 - share);
}

// ---- Garrisoning and completing ----

// A user that loses less than its hp lives; otherwise its occupants go
// into the unit, the unit's transport or the cell, in turn, and those that
// fit nowhere die with it.
TEST_F(Create, GarrisonBranches)
{
    a_unit *post = place(POST, sides[1], 5, 5);
    set_table("hp-to-garrison", BUILDER, POST, 3);
    garrison_unit(builder, post);
    EXPECT_EQ(builder->hp, 1);
    EXPECT_EQ(builder->hp2, 1);

    // The unit used for is a barge in a town; the user, a builder beside
    // them, carries three militia, a town and a tank.
    a_unit *town = place(TOWN, sides[1], 6, 5);
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    leave_cell(barge);
    enter_transport(barge, town);
    a_unit *user = new_builder(6, 5);
    std::vector<a_unit *> occs;
    for (int u : {MILITIA, MILITIA, MILITIA, TANK}) {
        a_unit *occ = place(u, sides[1], 6, 5);
        leave_cell(occ);
        enter_transport(occ, user);
        occs.push_back(occ);
    }
    // Barges carry two militia; the town takes the third; tanks fit
    // neither and the ledge keeps them out.
    set_table("unit-capacity-x", BARGE, MILITIA, 2);
    utypes[BARGE].capacity = 0;
    set_table("unit-capacity-x", TOWN, TANK, 0);
    set_table("hp-to-garrison", BUILDER, BARGE, 4);
    set_terrain_at(6, 5, LEDGE);
    set_table("terrain-capacity-x", MILITIA, LEDGE, 0);
    utypes[TOWN].capacity = 2;
    a_histevent *mark = last_event();
    garrison_unit(user, barge);
    EXPECT_EQ(user->hp, 0);
    EXPECT_EQ(occs[0]->transport, barge);
    EXPECT_EQ(occs[1]->transport, barge);
    EXPECT_EQ(occs[2]->transport, town);
    EXPECT_EQ(occs[2]->hp, 4);
    EXPECT_EQ(occs[3]->hp, 0);
    auto events = events_since(mark);
    ASSERT_FALSE(events.empty());
    // The user's death names the unit it went into.
    EXPECT_EQ(events[0].type, H_UNIT_GARRISONED);
    EXPECT_EQ(events[0].d1, barge->id);
}

// A user that carries the unit puts it into its own cell first; its other
// occupants may then go to the cell.
TEST_F(Create, GarrisonFromInsideTheUser)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    a_unit *post = place(POST, sides[1], 6, 5);
    a_unit *militia = place(MILITIA, sides[1], 6, 5);
    for (a_unit *occ : {post, militia}) {
        leave_cell(occ);
        enter_transport(occ, barge);
    }
    set_table("hp-to-garrison", BARGE, POST, 6);
    garrison_unit(barge, post);
    EXPECT_EQ(barge->hp, 0);
    EXPECT_EQ(post->transport, nullptr);
    EXPECT_EQ(post->x, 6);
    EXPECT_EQ(militia->transport, nullptr);
    EXPECT_EQ(militia->x, 6);
    EXPECT_EQ(militia->hp, 4);
}

// The sequence of a completion: cp, hp, supplies, points, the action
// vector, the event for the side and those it trusts, the displays.
TEST_F(Create, MakeUnitCompleteSequence)
{
    set_trust(sides[1], sides[2], 1);
    set_trust(sides[1], sides[3], 1);
    give_display(sides[1]);
    give_display(sides[2]);
    a_unit *tank = create_unit(TANK, 0);
    init_created_unit(tank, builder, sides[1]);
    enter_cell(tank, 6, 5);
    a_histevent *mark = last_event();
    headless::clear();
    std::string debug = debug_output([&] { make_unit_complete(tank); });
    // The event reaches the observers that have a display: sides 1 and 2.
    EXPECT_EQ(call_texts(), (std::vector<std::string>{"update_event_display s1 1",
                                                      "update_event_display s2 1"}));
    EXPECT_EQ(tank->cp, 5);
    EXPECT_EQ(tank->hp, 6);
    EXPECT_EQ(tank->hp2, 6);
    EXPECT_EQ(tank->supply[FUEL], 6);
    ASSERT_NE(tank->act, nullptr);
    EXPECT_EQ(tank->act->initacp, u_acp(TANK));
    EXPECT_EQ(tank->act->acp, u_acp(TANK));
    EXPECT_NE(tank->plan, nullptr);
    ASSERT_NE(sides[1]->actionvector, nullptr);
    EXPECT_GE(sides[1]->actionvector->size, 100);
    ASSERT_EQ(sides[1]->actionvector->numunits, 1);
    EXPECT_EQ(sides[1]->actionvector->units[0].unit, tank);
    EXPECT_EQ(events_since(mark),
              (std::vector<Event>{{H_UNIT_COMPLETED, side_bit(1) | side_bit(2) | side_bit(3), 1,
                                   tank->id}}));
    const std::string line = std::string(unit_desig(tank)) + " is completed\n";
    ASSERT_GE(debug.size(), line.size());
    EXPECT_EQ(debug.substr(debug.size() - line.size()), line);
    // Supplies stay within storage; a unit without points at the start of
    // its turn joins no vector.
    utypes[TANK].acp_per_turn = 0;
    utypes[TANK].acp_independent = 1;
    set_table("supply-on-completion", TANK, FUEL, 40);
    a_unit *second = create_unit(TANK, 0);
    init_created_unit(second, builder, sides[1]);
    make_unit_complete(second);
    EXPECT_EQ(second->supply[FUEL], 10);
    EXPECT_EQ(sides[1]->actionvector->numunits, 1);
}

// A vector that has to grow is the one the side keeps.
TEST_F(Create, ActionVectorKeptWhenItGrows)
{
    std::vector<a_unit *> made;
    for (int i = 0; i < 120; ++i) {
        a_unit *tank = create_unit(TANK, 0);
        init_created_unit(tank, builder, sides[2]);
        // Points are given only to units inside the area.
        tank->x = builder->x;
        tank->y = builder->y;
        make_unit_complete(tank);
        made.push_back(tank);
    }
    a_unitvector *vec = sides[2]->actionvector;
    ASSERT_EQ(vec->numunits, 120);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(vec->units[i].unit, made[i]);
}

// A create that completes the unit at once garrisons the creator first,
// then completes; a live creator counts the gain.
TEST_F(Create, CompleteAtOnceInATransport)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    set_table("acp-to-create", BUILDER, POST, 2);
    set_table("create-range", BUILDER, POST, 1);
    a_histevent *mark = last_event();
    EXPECT_EQ(do_create_in_action(builder, builder, POST, barge), 45);
    a_unit *post = find_unit(builder->creation_id);
    EXPECT_EQ(post->transport, barge);
    EXPECT_EQ(post->hp, 2);
    EXPECT_EQ(types_of(events_since(mark)), std::vector<int>{H_UNIT_COMPLETED});
    EXPECT_EQ(total_gain(sides[1], POST), 1);
    // A creator used up counts no gain.
    set_table("hp-to-garrison", BUILDER, POST, 4);
    EXPECT_EQ(do_create_in_action(builder, builder, POST, barge), 45);
    EXPECT_EQ(builder->hp, 0);
    EXPECT_EQ(total_gain(sides[1], POST), 1);
}

// The checks draw nothing and change nothing, passing or not.
TEST_F(Build, ChecksArePure)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    sides[1]->treasury[ORE] = 4;
    auto state = [&] {
        std::vector<int64_t> s = {randstate, sides[1]->treasury[ORE], numunits};
        for (a_unit *u : {builder, tank, barge})
            s.insert(s.end(), {u->hp, u->cp, u->supply[ORE], u->supply[FUEL], u->x,
                               u->act != nullptr ? u->act->acp : -99});
        return s;
    };
    for (int acp : {8, 1}) {
        builder->act->acp = static_cast<int16_t>(acp);
        auto before = state();
        headless::clear();
        check_create_in_action(builder, builder, TANK, barge);
        check_create_at_action(builder, builder, TANK, 6, 5, 0);
        check_build_action(builder, builder, tank);
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(headless::calls().empty());
        EXPECT_TRUE(headless::reports().empty());
    }
}

// The prepare operations store the action or refuse a missing unit.
TEST_F(Create, PrepareOperations)
{
    a_unit *barge = place(BARGE, sides[1], 6, 5);
    EXPECT_EQ(prep_create_in_action(builder, builder, TANK, nullptr), 0);
    EXPECT_EQ(builder->act->nextaction.type, 0);
    EXPECT_EQ(prep_create_in_action(builder, builder, TANK, barge), 1);
    EXPECT_EQ(builder->act->nextaction.type, ACTION_CREATE_IN);
    EXPECT_EQ(builder->act->nextaction.args[1], barge->id);
    EXPECT_EQ(prep_create_at_action(builder, barge, POST, 6, 5, 2), 1);
    EXPECT_EQ(builder->act->nextaction.type, ACTION_CREATE_AT);
    EXPECT_EQ(builder->act->nextaction.args[3], 2);
    EXPECT_EQ(builder->act->nextaction.actee, barge->id);
    EXPECT_EQ(prep_build_action(builder, builder, nullptr), 0);
    EXPECT_EQ(prep_build_action(builder, builder, barge), 1);
    EXPECT_EQ(builder->act->nextaction.type, ACTION_BUILD);
    // Through the executor, a build that completes answers 61.
    a_unit *tank = place(TANK, sides[1], 6, 5);
    tank->cp = 4;
    builder->act->acp = 8;
    a_action build = make_action(ACTION_BUILD, tank->id);
    EXPECT_EQ(execute_action(builder, &build), 61);
    EXPECT_TRUE(completed(tank));
}

}  // namespace
}  // namespace making_test
