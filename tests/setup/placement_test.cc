// Placing the units a module or a saved game defines: the validity check
// puts each read unit into its cell or its transport and settles its
// number, action state, plan and formation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/lisp.h"
#include "core/types.h"
#include "plans/plan.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Plains hold two units a cell; the east half is sea, where only ships
// last.  Trucks carry two infantry; walls carry nothing.
const char *const types_text = R"(
(unit-type infantry (acp-per-turn 4) (acp-min -2))
(unit-type ship (acp-per-turn 2) (capacity 4))
(unit-type truck (acp-per-turn 1) (capacity 2))
(unit-type wall)
(unit-type fort (cp 5) (acp-per-turn 1))
(terrain-type plains (capacity 2))
(terrain-type sea (capacity 4))
(table vanishes-on (infantry sea 1) (truck sea 1) (wall sea 1) (fort sea 1) (ship plains 1))
(table unit-size-in-terrain (truck plains 2))
(table unit-size-as-occupant (wall truck 99))
(area 10 6 (terrain (by-name (plains 0) (sea 1)) "10a" "10a" "5a5b" "5a5b" "5a5b" "10a"))
(side 1 (name "North"))
(side 2 (name "South"))
(side 3 (name "East") (trusts 0 1))
)";

class PlacementTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        modtest::init_engine("");
        warnings_logged = 0;
        modtest::read_text("types", types_text);
    }
    void TearDown() override { reset_engine(); }

    // Reads the unit forms and runs the check; the reports it made.
    static std::vector<std::string> place(const std::string &units)
    {
        modtest::read_text("units", units);
        headless::clear();
        check_game_validity();
        return modtest::report_texts();
    }

    static int type(const char *name) { return utype_from_name(name); }

    // Every unit's cell, transport, number and action points.
    static std::string positions()
    {
        std::string all;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            all += std::to_string(unit->id) + "@" + std::to_string(unit->x) + ","
                   + std::to_string(unit->y) + " in "
                   + std::to_string(unit->transport ? unit->transport->id : 0) + " nb "
                   + std::to_string(unit->number) + " acp "
                   + std::to_string(unit->act ? unit->act->acp : -99) + "\n";
        return all;
    }
};

// Units go into their cells and transports, numbers raise their side's next
// numbers, complete units get action points and plans; a second check
// changes nothing.
TEST_F(PlacementTest, CellsTransportsNumbersAndActionStates)
{
    std::vector<std::string> reports = place(R"(
(ship 7 3 1 (# 10) (nb 2))
(infantry 7 3 1 (# 11) (in 10) (nb 7))
(infantry 2 2 1 (# 12) (nb 3) (acp -3) (acp0 1))
(fort 3 2 1 (# 13) (cp 2))
(infantry 4 2 2 (# 14) (acp 2) (acp0 3) (am 1))
)");
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    a_unit *ship = find_unit(10), *aboard = find_unit(11), *walker = find_unit(12);
    a_unit *fort = find_unit(13), *south = find_unit(14);
    ASSERT_TRUE(ship && aboard && walker && fort && south);
    EXPECT_EQ(ship->x, 7);
    EXPECT_EQ(ship->y, 3);
    EXPECT_EQ(unit_at(7, 3), ship);
    EXPECT_EQ(aboard->transport, ship);
    EXPECT_EQ(ship->occupant, aboard);
    EXPECT_EQ(aboard->x, 7);
    EXPECT_EQ(aboard->y, 3);
    EXPECT_EQ(walker->x, 2);
    EXPECT_EQ(walker->y, 2);
    EXPECT_EQ(unit_at(2, 2), walker);
    EXPECT_EQ(walker->prevx, -1);
    EXPECT_EQ(walker->prevy, -1);
    EXPECT_EQ(fort->x, 3);

    a_side *north = side_n(1);
    ASSERT_NE(north->next_numbers, nullptr);
    EXPECT_GE(north->next_numbers[type("infantry")], 8);
    EXPECT_GE(north->next_numbers[type("ship")], 3);

    // Made for a complete unit without one, or raised when below acp-min;
    // kept when read within bounds.
    ASSERT_NE(aboard->act, nullptr);
    EXPECT_EQ(aboard->act->acp, u_acp(type("infantry")));
    EXPECT_EQ(aboard->act->initacp, u_acp(type("infantry")));
    ASSERT_NE(walker->act, nullptr);
    EXPECT_EQ(walker->act->acp, u_acp(type("infantry")));
    EXPECT_EQ(walker->act->initacp, u_acp(type("infantry")));
    ASSERT_NE(south->act, nullptr);
    EXPECT_EQ(south->act->acp, 2);
    EXPECT_EQ(south->act->initacp, 3);
    EXPECT_EQ(south->act->actualmoves, 1);
    EXPECT_NE(aboard->plan, nullptr);
    EXPECT_NE(ship->plan, nullptr);
    // An incomplete unit is placed but gets neither.
    EXPECT_EQ(fort->act, nullptr);
    EXPECT_EQ(fort->plan, nullptr);

    std::string first = positions();
    headless::clear();
    check_game_validity();
    EXPECT_EQ(positions(), first);
    EXPECT_TRUE(modtest::report_texts().empty()) << modtest::joined_reports();
}

// A unit read where it cannot last goes aboard a unit of that cell that
// trusts it and can carry it; an untrusting one does not take it.
TEST_F(PlacementTest, AboardAFriendlyUnitOfTheCell)
{
    struct Case {
        int ship_side;
        bool aboard;
    };
    for (const Case &c : {Case{1, true}, Case{3, true}, Case{2, false}}) {
        SCOPED_TRACE(c.ship_side);
        reset_engine();
        modtest::init_engine("");
        warnings_logged = 0;
        modtest::read_text("types", types_text);
        std::string units = "(infantry 7 3 1 (# 2))\n(ship 7 3 " + std::to_string(c.ship_side)
                            + " (# 1))\n";
        std::vector<std::string> reports = place(units);
        a_unit *infantry = find_unit(2), *ship = find_unit(1);
        ASSERT_TRUE(infantry && ship);
        EXPECT_EQ(ship->x, 7);
        if (c.aboard) {
            EXPECT_EQ(infantry->transport, ship);
            EXPECT_EQ(infantry->x, 7);
            EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
        } else {
            EXPECT_EQ(infantry->transport, nullptr);
            EXPECT_EQ(infantry->x, -1);
            std::vector<std::string> want = {"Can't put " + std::string(unit_desig(infantry))
                                             + " at 7,3 (deadly terrain)"};
            EXPECT_EQ(reports, want);
        }
        EXPECT_EQ(infantry->prevx, -1);
    }
}

// A unit without room takes aboard the units of the cell that its side
// trusts and that it can carry, then enters; when that makes no room they
// go back and the unit is reported.  A truck fills a plains cell alone.
TEST_F(PlacementTest, TakingTheCellsUnitsAboard)
{
    struct Case {
        const char *others;  // read after the truck (#1), so placed before it
        bool placed;
        std::vector<int> aboard, in_cell;
    };
    const Case cases[] = {
        {"(infantry 3 2 1 (# 2))", true, {2}, {}},
        {"(infantry 3 2 1 (# 2)) (infantry 3 2 1 (# 3))", true, {2, 3}, {}},
        {"(infantry 3 2 1 (# 2)) (wall 3 2 1 (# 3))", false, {}, {2, 3}},
        {"(infantry 3 2 2 (# 2))", false, {}, {2}},
        {"(wall 3 2 1 (# 2))", false, {}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.others);
        reset_engine();
        modtest::init_engine("");
        warnings_logged = 0;
        modtest::read_text("types", types_text);
        std::vector<std::string> reports = place(std::string("(truck 3 2 1 (# 1))\n") + c.others);
        a_unit *truck = find_unit(1);
        EXPECT_EQ(truck->x, c.placed ? 3 : -1);
        EXPECT_EQ(unit_at(3, 2) == truck, c.placed);
        for (int id : c.aboard) {
            EXPECT_EQ(find_unit(id)->transport, truck) << id;
            EXPECT_EQ(find_unit(id)->x, 3) << id;
        }
        for (int id : c.in_cell) {
            EXPECT_EQ(find_unit(id)->transport, nullptr) << id;
            EXPECT_EQ(find_unit(id)->x, 3) << id;
            bool found = false;
            for (a_unit *here = unit_at(3, 2); here != nullptr; here = here->nexthere)
                found = found || here == find_unit(id);
            EXPECT_TRUE(found) << id;
        }
        std::vector<std::string> want;
        if (!c.placed)
            want.push_back("Can't put " + std::string(unit_desig(truck)) + " at 3,2 (no room)");
        EXPECT_EQ(reports, want);
        EXPECT_EQ(truck->prevx, -1);
    }
}

// What cannot be placed is reported and left where it was.
TEST_F(PlacementTest, UnitsThatCannotBePlaced)
{
    struct Case {
        const char *form;
        std::string (*want)(a_unit *);
    };
    const Case cases[] = {
        {"(infantry 2 2 1 (# 5) (in 99))",
         [](a_unit *u) { return "could not find a transport id 99 for " + std::string(unit_desig(u)); }},
        {"(infantry 2 2 1 (# 5) (in \"Nobody\"))",
         [](a_unit *u) { return "could not find a transport named \"Nobody\" for " + std::string(unit_desig(u)); }},
        {"(infantry 2 2 1 (# 5) (in nobody))",
         [](a_unit *u) { return "could not find a transport with sym \"nobody\" for " + std::string(unit_desig(u)); }},
        {"(infantry 2 2 1 (# 5) (in (1 2)))",
         [](a_unit *u) { return "could not find transport (1 2) for " + std::string(unit_desig(u)); }},
        {"(infantry 0 0 1 (# 5))",
         [](a_unit *u) { return std::string(unit_desig(u)) + " is at offworld location, left there"; }},
        // No construction point yet is not yet waiting: it is left outside too.
        {"(infantry 0 0 1 (# 5) (cp 0))",
         [](a_unit *u) { return std::string(unit_desig(u)) + " is at offworld location, left there"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        reset_engine();
        modtest::init_engine("");
        warnings_logged = 0;
        modtest::read_text("types", types_text);
        std::vector<std::string> reports = place(c.form);
        a_unit *unit = find_unit(5);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->x, -1);
        EXPECT_EQ(unit->transport, nullptr);
        std::vector<std::string> want = {c.want(unit)};
        EXPECT_EQ(reports, want);
    }
    // Left outside the world, the unit (the last case's, of cp 0) waits
    // outside from then on.
    EXPECT_EQ(find_unit(5)->cp, -1);
}

// A transport named by a symbol bound to an id, by a name or by a symbol.
TEST_F(PlacementTest, TransportsByEveryKindOfName)
{
    std::vector<std::string> reports = place(R"(
(ship 7 3 1 (# 10) (n "Ark") (sym ark))
(infantry 7 3 1 (# 11) (in "Ark"))
(infantry 7 3 1 (# 12) (in ark))
(define flagship 10)
(infantry 7 3 1 (# 13) (in flagship))
)");
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    for (int id : {11, 12, 13})
        EXPECT_EQ(find_unit(id)->transport, find_unit(10)) << id;
}

// Dead units are taken out of cells and transports, and are not placed.
TEST_F(PlacementTest, DeadUnitsAreNotPlaced)
{
    std::vector<std::string> reports =
        place("(ship 7 3 1 (# 10))\n(infantry 7 3 1 (# 11) (in 10) (hp 0))\n(infantry 2 2 1 (# 12) (hp 0))\n");
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    a_unit *dead = find_unit_dead_or_alive(11);
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->transport, nullptr);
    EXPECT_EQ(find_unit(10)->occupant, nullptr);
    EXPECT_EQ(find_unit_dead_or_alive(12)->x, -1);
    EXPECT_EQ(unit_at(2, 2), nullptr);
    EXPECT_EQ(find_unit_dead_or_alive(12)->act, nullptr);
}

// A formation keeps its leader when the leader exists; otherwise it is
// cancelled with a warning.
TEST_F(PlacementTest, FormationLeaders)
{
    std::vector<std::string> reports = place(R"(
(infantry 2 2 1 (# 5) (plan Passive 0 (formation 1 1 keep-formation 6 0 0 0 0)))
(infantry 3 2 1 (# 6))
(infantry 4 2 1 (# 7) (plan Passive 0 (formation 1 1 keep-formation 77 0 0 0 0)))
)");
    a_unit *follower = find_unit(5), *stray = find_unit(7);
    ASSERT_NE(follower->plan, nullptr);
    EXPECT_EQ(follower->plan->leader, find_unit(6));
    EXPECT_NE(follower->plan->formation, nullptr);
    ASSERT_NE(stray->plan, nullptr);
    EXPECT_EQ(stray->plan->formation, nullptr);
    EXPECT_EQ(stray->plan->leader, nullptr);
    std::vector<std::string> want = {std::string(unit_desig(stray))
                                     + " missing leader #77, cancelling formation"};
    EXPECT_EQ(reports, want);
}

// The ids a side form names become the side's player, controller and self
// unit.
TEST_F(PlacementTest, SideIdsResolved)
{
    place("(player 4 (name \"Ann\"))\n(side 2 (player 4) (controlled-by 1) (self-unit 9))\n"
          "(infantry 2 2 2 (# 9))\n");
    a_side *side = side_n(2);
    ASSERT_NE(side->player, nullptr);
    EXPECT_EQ(side->player->id, 4);
    EXPECT_EQ(side->controlled_by, side_n(1));
    EXPECT_EQ(side->self_unit, find_unit(9));
}

// The four kinds of types are closed.
TEST_F(PlacementTest, TypeCountsFrozen)
{
    place("");
    EXPECT_TRUE(modtest::design_checked());
}

}  // namespace

namespace {

// A unit is never put into itself, into a unit it carries or into a dead
// unit; each is reported and the unit stays out.
TEST_F(PlacementTest, TransportsThatCannotTakeTheUnit)
{
    struct Case {
        const char *units;
        int refused, transport;
    };
    const Case cases[] = {
        {"(truck 2 2 1 (# 5) (in 5))", 5, 5},
        {"(truck 2 2 1 (# 5) (in 6))\n(truck 2 2 1 (# 6) (in 5))", 5, 6},
        {"(truck 2 2 1 (# 6) (n \"Dead\") (hp 0))\n(infantry 2 2 1 (# 5) (in \"Dead\"))", 5, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        reset_engine();
        modtest::init_engine("");
        warnings_logged = 0;
        modtest::read_text("types", types_text);
        std::vector<std::string> reports = place(c.units);
        a_unit *unit = find_unit(c.refused);
        a_unit *transport = find_unit_dead_or_alive(c.transport);
        ASSERT_TRUE(unit && transport);
        EXPECT_NE(unit->transport, transport);
        std::vector<std::string> want = {"could not put " + std::string(unit_desig(unit)) + " into "
                                         + unit_desig(transport)};
        EXPECT_EQ(reports, want);
    }
}

}  // namespace
