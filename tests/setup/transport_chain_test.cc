// Long chains of units read each inside the next: placement keeps every unit
// within the deepest transport nesting, a unit that would pass it standing
// in its transport's cell instead, and the chain can be killed from the
// outside without deep recursion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/limits.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "world/history.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Boxes carry one box each; a plains cell holds many boxes, a sea cell one.
const char *const chain_types = R"(
(unit-type box (capacity 1))
(terrain-type plains (capacity 1))
(terrain-type sea (capacity 1))
(table terrain-capacity-x (box plains 500))
(area 6 5 (terrain (by-name (plains 0) (sea 1)) "6a" "6a" "3a3b" "6a" "6a"))
(side 1 (name "North"))
)";

constexpr int levels_per_run = max_transport_depth + 1;

class TransportChainTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        modtest::init_engine("");
        warnings_logged = 0;
        modtest::read_text("types", chain_types);
    }
    void TearDown() override { reset_engine(); }

    // Units 1..n at (x, y), unit k inside unit k - 1, listed from the
    // innermost or from the outermost; placed by the validity check.
    static std::vector<std::string> place_chain(int n, bool innermost_first, int x = 2, int y = 2)
    {
        std::string text;
        for (int i = 0; i < n; ++i) {
            int k = innermost_first ? n - i : i + 1;
            text += "(box " + std::to_string(x) + " " + std::to_string(y) + " 1 (# "
                    + std::to_string(k) + ")";
            if (k > 1)
                text += " (in " + std::to_string(k - 1) + ")";
            text += ")\n";
        }
        modtest::read_text("chain", text);
        headless::clear();
        check_game_validity();
        return modtest::report_texts();
    }

    static int depth(const a_unit *unit)
    {
        int n = 0;
        for (const a_unit *t = unit->transport; t != nullptr; t = t->transport)
            ++n;
        return n;
    }
};

// Every unit is placed in the cell, none deeper than the bound; each unit
// refused by its transport heads a new run of the chain in the cell.  The
// outermost unit takes only its own run with it when it dies.
TEST_F(TransportChainTest, ChainsRestartInTheCellAtTheDeepestNesting)
{
    constexpr int n = 5000;
    constexpr int runs = (n + levels_per_run - 1) / levels_per_run;
    for (bool innermost_first : {true, false}) {
        SCOPED_TRACE(innermost_first ? "innermost first" : "outermost first");
        reset_engine();
        SetUp();
        std::vector<std::string> reports = place_chain(n, innermost_first);
        std::vector<std::string> want(runs - 1, "Transports nested more than 64 deep");
        EXPECT_EQ(reports, want);
        int tops = 0, deepest = 0, misplaced = 0;
        for (int id = 1; id <= n; ++id) {
            a_unit *unit = find_unit(id);
            ASSERT_NE(unit, nullptr) << id;
            if (unit->x != 2 || unit->y != 2)
                ++misplaced;
            deepest = std::max(deepest, depth(unit));
            if (unit->transport == nullptr)
                ++tops;
            else if (unit->transport->id != id - 1)
                ADD_FAILURE() << id << " in " << unit->transport->id;
        }
        EXPECT_EQ(misplaced, 0);
        EXPECT_EQ(deepest, max_transport_depth);
        EXPECT_EQ(tops, runs);
        int stack = 0;
        for (a_unit *unit = unit_at(2, 2); unit != nullptr; unit = unit->nexthere)
            ++stack;
        EXPECT_EQ(stack, runs);

        // Placed from the innermost (listed outermost first), the runs are
        // counted from the inside, so the outermost run is the short one.
        int first_run = innermost_first ? levels_per_run : n % levels_per_run;
        kill_unit(find_unit(1), H_UNIT_KILLED);
        int dead = 0;
        for (int id = 1; id <= n; ++id)
            if (!alive(find_unit_dead_or_alive(id)))
                ++dead;
        EXPECT_EQ(dead, first_run);
        EXPECT_EQ(unit_at(2, 2)->id, first_run + 1);
    }
}

// A unit its transport refuses for depth is put into the transport's cell
// as placement puts any unit; where the cell has no room it stays out,
// reported.
TEST_F(TransportChainTest, RefusedUnitGoesToTheTransportsCellWhenItCan)
{
    // In the sea a box lasts, but the cell holds one only.
    std::vector<std::string> reports = place_chain(levels_per_run + 1, true, 4, 2);
    a_unit *refused = find_unit(levels_per_run + 1);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->transport, nullptr);
    EXPECT_EQ(refused->x, -1);
    EXPECT_TRUE(alive(refused));
    EXPECT_EQ(find_unit(levels_per_run)->occupant, nullptr);
    std::vector<std::string> want = {"Transports nested more than 64 deep",
                                     "Can't put " + std::string(unit_desig(refused))
                                         + " at 4,2 (no room)"};
    EXPECT_EQ(reports, want);
}

}  // namespace
