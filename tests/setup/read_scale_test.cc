// Large games in the shapes that once made reading, placing and playing
// cost far more than the game's size: many forms naming a unit by number,
// units placed in transports named by symbol, units made from named specs,
// many named doctrines, scorekeepers and players, many units in one cell,
// units that control one another, and many captures.  Each is read to its
// end and checked for what it builds.  Alongside, the lookups that now go
// through indexes are checked against the order the lists give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lisp.h"
#include "core/limits.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "rules/capture.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Plains hold any number of infantry, ships and guards, and two trucks
// beyond the first, which takes no room.  A ship carries one infantry.
// Guards are not under direct control and control one another by chance.
const char *const types_text = R"(
(unit-type infantry (acp-per-turn 1))
(unit-type ship (acp-per-turn 1) (capacity 1))
(unit-type truck (acp-per-turn 1))
(unit-type guard (acp-per-turn 1) (direct-control 0))
(terrain-type plains (capacity 2))
(table unit-size-in-terrain (infantry plains 0) (ship plains 0) (guard plains 0))
(table terrain-capacity-x (truck plains 1))
(table unit-control-chance-at (guard guard 50))
(table unit-control-chance-adjacent (guard guard 50))
(table unit-control-range (guard guard 1))
(area 20 12 (terrain (by-name (plains 0))
  "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))
(side 1 (name "North"))
(side 2 (name "South"))
)";

class ReadScaleTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        modtest::init_engine("");
        warnings_logged = 0;
        modtest::read_text("types", types_text);
        headless::clear();
    }
    void TearDown() override { reset_engine(); }

    // The text repeated n times, each copy with its index in place of @.
    static std::string repeated(long n, const std::string &form)
    {
        std::string text;
        for (long i = 0; i < n; ++i) {
            std::string one = form;
            for (size_t at = one.find('@'); at != std::string::npos; at = one.find('@'))
                one.replace(at, 1, std::to_string(i));
            text += one + "\n";
        }
        return text;
    }

    static std::vector<std::string> read(const std::string &text)
    {
        headless::clear();
        modtest::read_text("forms", text);
        return modtest::report_texts();
    }

    static std::vector<std::string> place()
    {
        headless::clear();
        check_game_validity();
        return modtest::report_texts();
    }

    static long count_units()
    {
        long n = 0;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            ++n;
        return n;
    }
};

constexpr long many = 4000;

// Every head names the oldest unit by its number, behind many newer ones.
TEST_F(ReadScaleTest, ManyNumberHeads)
{
    std::vector<std::string> reports = read("(infantry 10 6 1 (nb 7))\n" + repeated(many, "(infantry 10 6 1)")
                                            + repeated(many, "(unit 7 (cxp @))"));
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    EXPECT_EQ(count_units(), many + 1);
    a_unit *seven = find_unit_by_number(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->id, 1);
    EXPECT_EQ(seven->cxp, many - 1);
}

// Each infantry goes into the ship whose symbol it names.
TEST_F(ReadScaleTest, ManyTransportsNamedBySymbol)
{
    constexpr long n = many / 2;
    std::vector<std::string> reports = read(repeated(n, "(ship 10 6 1 (sym s@))")
                                            + repeated(n, "(infantry 10 6 1 (in s@))"));
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    reports = place();
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    long aboard = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->type != utype_from_name("infantry"))
            continue;
        // Ships were read first: infantry i rides in ship i.
        ASSERT_NE(unit->transport, nullptr) << unit->id;
        EXPECT_EQ(unit->transport->id, unit->id - n);
        ++aboard;
    }
    EXPECT_EQ(aboard, n);
}

// Units made from specs found by name, each spec behind many others.
TEST_F(ReadScaleTest, ManyUnitsFromNamedSpecs)
{
    constexpr long n = many / 2;
    std::vector<std::string> reports = read("(set create-units-from-specs false)\n"
                                            + repeated(n, "(infantry 10 6 1 (n \"u@\") (nb @))")
                                            + "(set create-units-from-specs true)\n"
                                            + repeated(n, "(unit \"u@\" (cxp 3))"));
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    EXPECT_EQ(count_units(), n);
    for (long i : {0L, n / 2, n - 1}) {
        a_unit *unit = find_unit_by_name(("u" + std::to_string(i)).c_str());
        ASSERT_NE(unit, nullptr) << i;
        EXPECT_EQ(unit->number, i);
        EXPECT_EQ(unit->cxp, 3);
    }
}

// Doctrines, scorekeepers and players named again after many others.
TEST_F(ReadScaleTest, ManyNamedDoctrinesKeepersAndPlayers)
{
    constexpr long n = many;
    std::vector<std::string> reports = read(repeated(n, "(doctrine d@ (resupply-percent 10))")
                                            + repeated(n, "(doctrine d@ (rearm-percent 5))")
                                            + repeated(n / 4, "(scorekeeper 1@ (title first))")
                                            + repeated(n / 4, "(scorekeeper 1@ (initial 9))")
                                            + repeated(n / 4, "(player 1@ (name \"p\"))")
                                            + repeated(n / 4, "(player 1@ (initial-advantage 3))"));
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    long doctrines = 0;
    for (a_doctrine *d = doctrine_list; d != nullptr; d = d->next) {
        if (d->name == nullptr || d->name[0] != 'd')
            continue;
        EXPECT_EQ(d->resupply_percent, 10);
        EXPECT_EQ(d->rearm_percent, 5);
        ++doctrines;
    }
    EXPECT_EQ(doctrines, n);
    a_doctrine *d17 = find_doctrine_by_name("d17");
    ASSERT_NE(d17, nullptr);
    EXPECT_STREQ(d17->name, "d17");
    EXPECT_EQ(find_doctrine(d17->id), d17);
    // Ids 10, 11, ... 1(n/4 - 1): each made once and found the second time.
    int last_id = std::stoi("1" + std::to_string(n / 4 - 1));
    EXPECT_EQ(numscorekeepers, n / 4);
    a_scorekeeper *keeper = find_scorekeeper(last_id);
    ASSERT_NE(keeper, nullptr);
    EXPECT_STREQ(keeper->title, "first");
    EXPECT_EQ(keeper->initial, 9);
    EXPECT_EQ(numplayers, n / 4);
    a_player *player = find_player(last_id);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->initial_advantage, 3);
}

// Many units in one cell, then trucks up to what the cell holds: the first
// takes no room and two more fill it.
TEST_F(ReadScaleTest, ManyUnitsInOneCell)
{
    constexpr long n = many * 2;
    std::vector<std::string> reports = read(repeated(n, "(infantry 10 6 1)") + repeated(4, "(truck 10 6 1)"));
    EXPECT_TRUE(reports.empty()) << modtest::joined_reports();
    reports = place();
    ASSERT_EQ(reports.size(), 1u) << modtest::joined_reports();
    EXPECT_NE(reports[0].find("(no room)"), std::string::npos) << reports[0];
    // The stack holds every infantry and three trucks, in id order.
    long in_cell = 0;
    int32_t last_id = 0;
    for (a_unit *unit = unit_at(10, 6); unit != nullptr; unit = unit->nexthere) {
        EXPECT_GT(unit->id, last_id);
        last_id = unit->id;
        ++in_cell;
    }
    EXPECT_EQ(in_cell, n + 3);
    int truck = utype_from_name("truck");
    EXPECT_EQ(type_can_occupy_cell(truck, 10, 6), 0);
    EXPECT_EQ(type_can_occupy_cell(utype_from_name("infantry"), 10, 6), 1);
    // One truck leaving makes room for one again.
    a_unit *last = nullptr;
    for (a_unit *unit = unit_at(10, 6); unit != nullptr; unit = unit->nexthere)
        last = unit;
    ASSERT_EQ(last->type, truck);
    leave_cell(last);
    EXPECT_EQ(type_can_occupy_cell(truck, 10, 6), 1);
    EXPECT_EQ(enter_cell(last, 10, 6), 1);
    EXPECT_EQ(type_can_occupy_cell(truck, 10, 6), 0);
}

// Guards that control one another, none under direct control: every
// question ends at the budget with no, and one warning names the unit.
TEST_F(ReadScaleTest, GuardsThatControlOneAnother)
{
    struct Case {
        const char *what;
        std::string forms;
    } cases[] = {
        {"twelve in one cell", repeated(12, "(guard 10 6 1)")},
        {"a block of five by five", [] {
             std::string text;
             for (int y = 3; y < 8; ++y)
                 for (int x = 8; x < 13; ++x)
                     text += "(guard " + std::to_string(x) + " " + std::to_string(y) + " 1)\n";
             return text;
         }()},
    };
    for (const Case &c : cases) {
        SetUp();
        std::vector<std::string> reports = read(c.forms);
        reports = place();
        ASSERT_TRUE(reports.empty()) << c.what << modtest::joined_reports();
        a_unit *asked = unitlist;
        EXPECT_FALSE(side_controls_unit(side_n(1), asked)) << c.what;
        reports = modtest::report_texts();
        ASSERT_EQ(reports.size(), 1u) << c.what << modtest::joined_reports();
        EXPECT_EQ(reports[0], "More than " + std::to_string(max_control_checks)
                                  + " controller checks deciding whether a side controls "
                                  + unit_desig(asked) + ", answering no")
            << c.what;
    }
}

// Below the budget the answers stand: a guard next to a unit under direct
// control is controlled through it, with the draw that decides it.
TEST_F(ReadScaleTest, ControlThroughOthersBelowTheBudget)
{
    pelko_test::set_table("unit-control-chance-at", utype_from_name("infantry"), utype_from_name("guard"), 100);
    read("(infantry 10 6 1)\n(guard 10 6 1)\n(guard 4 3 1)\n");
    ASSERT_TRUE(place().empty()) << modtest::joined_reports();
    headless::clear();
    EXPECT_TRUE(side_controls_unit(side_n(1), find_unit(2)));
    EXPECT_FALSE(side_controls_unit(side_n(1), find_unit(3)));
    EXPECT_FALSE(side_controls_unit(side_n(2), find_unit(2)));
    EXPECT_TRUE(modtest::report_texts().empty()) << modtest::joined_reports();
}

// Many captures from a large side: the captor's side learns nothing when
// no type can be seen, and sees the ship far away when ships can be.
TEST_F(ReadScaleTest, ManyCaptures)
{
    constexpr long n = many / 20;
    for (int seen : {0, 100}) {
        SetUp();
        pelko_test::set_table("capture-chance", utype_from_name("infantry"), utype_from_name("infantry"), 100);
        if (seen != 0)
            pelko_test::set_table("see-others-if-captured", utype_from_name("infantry"), utype_from_name("ship"), seen);
        read("(infantry 10 6 1)\n(ship 4 3 2)\n" + repeated(n, "(infantry 10 6 2)"));
        ASSERT_TRUE(place().empty()) << modtest::joined_reports();
        headless::clear();
        a_unit *captor = find_unit(1);
        std::vector<a_unit *> targets;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            if (unit->side == side_n(2) && unit->type == captor->type)
                targets.push_back(unit);
        ASSERT_EQ(static_cast<long>(targets.size()), n);
        for (a_unit *target : targets)
            capture_unit(captor, target, H_UNIT_CAPTURED);
        for (a_unit *target : targets)
            ASSERT_EQ(target->side, side_n(1)) << seen;
        EXPECT_EQ(unit_view_at(side_n(1), 4, 3) != nullptr, seen != 0) << seen;
    }
}

// Spec lookups answer as the walk over the specs would: the first spec
// that names the unit, unless a malformed binding comes first.
TEST_F(ReadScaleTest, SpecLookupsFollowTheSpecsInOrder)
{
    read("(set create-units-from-specs false)\n"
         "(infantry (n \"a\") (nb 1))\n(infantry (n b) (nb 2))\n(ship (n \"a\") (nb 1))\n");
    a_obj *first = find_unit_spec_by_name("a");
    ASSERT_NE(first, lispnil);
    EXPECT_EQ(car(car(first)), intern_symbol("infantry"));
    EXPECT_EQ(find_unit_spec_by_number(1), first);
    EXPECT_NE(find_unit_spec_by_name("b"), lispnil);
    EXPECT_EQ(find_unit_spec_by_name("c"), lispnil);
    EXPECT_EQ(find_unit_spec_by_name(nullptr), lispnil);
    EXPECT_TRUE(modtest::report_texts().empty()) << modtest::joined_reports();
    // A malformed binding ends every search that reaches it.
    read("(ship (nb 3) (1 2) (n \"d\"))\n(ship (n \"e\"))\n");
    struct Case {
        const char *name;
        int number;
        bool found;
        bool warned;
    } cases[] = {
        {"a", 0, true, false}, {nullptr, 3, true, false}, {"d", 0, false, true},
        {"e", 0, false, true}, {nullptr, 9, false, true},
    };
    for (const Case &c : cases) {
        headless::clear();
        a_obj *spec = c.name != nullptr ? find_unit_spec_by_name(c.name) : find_unit_spec_by_number(c.number);
        EXPECT_EQ(spec != lispnil, c.found) << (c.name ? c.name : "") << c.number;
        std::vector<std::string> reports = modtest::report_texts();
        EXPECT_EQ(reports.size(), c.warned ? 1u : 0u) << modtest::joined_reports();
        if (c.warned && !reports.empty()) {
            EXPECT_NE(reports[0].find("property binding"), std::string::npos) << reports[0];
        }
    }
}

// Names, numbers and symbols follow the units as they change, die and are
// flushed: each lookup answers the newest unit that has the key now.
TEST_F(ReadScaleTest, UnitLookupsFollowChanges)
{
    read("(infantry 10 6 1 (n \"x\") (nb 4) (sym (a b)))\n"
         "(infantry 10 6 1 (n \"x\") (nb 4) (sym (a b)))\n"
         "(infantry 10 6 1 (n \"y\") (nb 5) (sym c))\n");
    a_unit *u1 = find_unit(1), *u2 = find_unit(2), *u3 = find_unit(3);
    a_obj *ab = modtest::parse("(a b)");
    EXPECT_EQ(find_unit_by_name("x"), u2);
    EXPECT_EQ(find_unit_by_number(4), u2);
    EXPECT_EQ(find_unit_by_symbol(ab), u2);
    set_unit_name(nullptr, u2, "z");
    set_unit_number(u2, 5);
    read("(unit \"z\" (sym c))\n");
    EXPECT_EQ(find_unit_by_name("x"), u1);
    EXPECT_EQ(find_unit_by_name("z"), u2);
    EXPECT_EQ(find_unit_by_number(4), u1);
    EXPECT_EQ(find_unit_by_number(5), u3);
    EXPECT_EQ(find_unit_by_symbol(ab), u1);
    EXPECT_EQ(find_unit_by_symbol(intern_symbol("c")), u3);
    // A dead unit is still found until flushed.
    kill_unit(u3, -1);
    EXPECT_EQ(find_unit_by_number(5), u3);
    flush_dead_units();
    EXPECT_EQ(find_unit_by_number(5), u2);
    EXPECT_EQ(find_unit_by_symbol(intern_symbol("c")), u2);
    EXPECT_EQ(find_unit_by_name("y"), nullptr);
    // A record made again from the pool is the newest unit.
    a_unit *fresh = create_unit(utype_from_name("infantry"), 0);
    set_unit_number(fresh, 4);
    EXPECT_EQ(find_unit_by_number(4), fresh);
    EXPECT_EQ(find_unit_by_name("y"), nullptr);
}

}  // namespace
