// A cell that holds units of several sides: the next unit of the cell
// ('i') passes over the units this side cannot make current, and giving a
// unit away ('G') says it was given only when its side will change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/actions.h"
#include "tests/sdl/command_fixture.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"

namespace {

// A fort of the Ones holding four of their units, two soldiers, a gun and
// a soldier, in that order; soldiers may change side, guns never.
const char *stack_game = R"(
(game-module "stack-game" (title "Stack"))
(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 4) (acp-to-change-side 1))
(unit-type gun (char "g") (hp-max 4) (acp-per-turn 4))
(unit-type fort (char "@") (hp-max 10) (acp-per-turn 4) (speed 0))
(terrain-type plains (char "+") (capacity 16))
(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x (fort (soldier gun) 6))
(set see-all true)
(area 12 8 (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))
(side 1 (name "Ones") (adjective "onish") (noun "Onian") (plural-noun "Onians"))
(side 2 (name "Twos") (adjective "twoish") (noun "Twoer") (plural-noun "Twoers"))
(side 3 (name "Threes") (adjective "threeish") (noun "Threer") (plural-noun "Threers"))
(fort 6 3 1 (sym keep))
(soldier 6 3 1 (sym first) (in keep))
(soldier 6 3 1 (sym second) (in keep))
(gun 6 3 1 (sym third) (in keep))
(soldier 6 3 1 (sym fourth) (in keep))
)";

class StackTest : public sdl_test::CommandTest {
  protected:
    const char *game_text() const override { return stack_game; }
    using texts = std::vector<std::string>;

    texts keys(const std::string &text)
    {
        capture();
        type(text);
        return lines(output());
    }

    // The units of the fort's cell in the order 'i' walks them, from the
    // fort on.
    static std::vector<a_unit *> cell_order()
    {
        a_unit *keep = unit("keep");
        std::vector<a_unit *> order = {keep};
        for (a_unit *u = find_next_occupant(keep); u != keep && order.size() < 10;
             u = find_next_occupant(u))
            order.push_back(u);
        return order;
    }

    // Gives the units of the cell, in its order, to the sides named by the
    // digits, the way a designer does it: each the current unit, with the
    // side's number before 'G' (a fort given away takes its occupants
    // along, and those given later come back).
    void arrange(const std::vector<a_unit *> &order, const std::string &sides)
    {
        ASSERT_EQ(order.size(), sides.size());
        become_designer(dside);
        for (size_t i = 0; i < order.size(); ++i) {
            select(order[i]);
            type(std::string(1, sides[i]) + "G");
        }
        for (size_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(order[i]->side, side_n(sides[i] - '0')) << i;
        become_nondesigner(dside);
        ASSERT_EQ(dside->designer, 0);
    }
};

// In a cell whose units belong to several sides, 'i' goes on along the
// cell's order to the next unit of this side, coming back round to the
// first; where no other unit of the cell is this side's it beeps and the
// current unit stays.
TEST_F(StackTest, NextUnitPassesOverUnitsOfOtherSides)
{
    const std::vector<a_unit *> order = cell_order();
    ASSERT_EQ(order, (std::vector<a_unit *>{unit("keep"), unit("first"), unit("second"),
                                            unit("third"), unit("fourth")}));
    struct a_case {
        const char *name;
        const char *sides;  // of the cell's units in its order
        const char *start;
        // The current unit after each 'i'; null: it beeps and stays.
        std::vector<const char *> visits;
    };
    const a_case cases[] = {
        {"the next unit is another side's", "11311", "first", {"third", "fourth", "keep", "first"}},
        {"the next two are another side's", "11331", "first", {"fourth", "keep", "first"}},
        {"the fort is another side's", "31111", "fourth", {"first", "second", "third", "fourth"}},
        {"round the cell past other sides'", "33111", "fourth", {"second", "third", "fourth"}},
        {"no other unit is this side's", "13333", "keep", {nullptr, nullptr}},
        {"none but an occupant is this side's", "32133", "second", {nullptr}},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        arrange(order, c.sides);
        select(unit(c.start));
        for (const char *sym : c.visits) {
            a_unit *before = screen->curunit;
            const texts said = keys("i");
            if (sym == nullptr) {
                EXPECT_EQ(said, (texts{"Beep!"}));
                EXPECT_EQ(screen->curunit, before);
                continue;
            }
            EXPECT_EQ(said, texts{});
            EXPECT_EQ(screen->curunit, unit(sym)) << "from " << unit_desig(before);
            EXPECT_EQ(screen->curunit_id, unit(sym)->id);
            EXPECT_EQ(unit(sym)->side, dside);
        }
        arrange(order, "11111");
    }
}

// 'G' tells of the gift only when the change of side will be done as
// ordered, and the unit is the other side's once the turn's passes have
// run; a unit that cannot change side, or cannot now, is refused with the
// reason, nothing is requested, and the unit is still this side's after
// the passes.
TEST_F(StackTest, GivingAUnitSaysWhyNotWhenItCannotChangeSide)
{
    start_first_turn();
    ASSERT_EQ(g_turn(), 1);
    // The first notice of a turn comes after its date: that is out before
    // the keys are typed.
    capture();
    notify(dside, "Ready.");
    ASSERT_EQ(lines(output()), (texts{"To 1: Turn   1:", "To 1: Ready."}));
    struct a_case {
        const char *sym;
        int acp;  // -1: as the turn gave it
        const char *keys;
        texts said;
        int side_after;
    };
    const a_case cases[] = {
        {"first", -1, "2G", {"To 1: You give your soldier to Twos."}, 2},
        {"second", -1, "0G", {"To 1: You give your soldier its independence."}, 0},
        {"third", -1, "2G", {"To 1: Your gun change side not valid: can never do", "Beep!"}, 1},
        {"fourth", 0, "3G",
         {"To 1: Your soldier change side not valid: insufficient acp", "Beep!"}, 1},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(std::string(c.sym) + " " + c.keys);
        a_unit *u = unit(c.sym);
        if (c.acp >= 0)
            u->act->acp = c.acp;
        select(u);
        EXPECT_EQ(keys(c.keys), c.said);
        EXPECT_EQ(u->act->nextaction.type, c.side_after != 1 ? ACTION_CHANGE_SIDE : ACTION_NONE);
        for (int i = 0; i < 20; ++i)
            run_game(10);
        EXPECT_EQ(g_turn(), 1);
        EXPECT_EQ(u->side, side_n(c.side_after));
    }
}

}  // namespace
