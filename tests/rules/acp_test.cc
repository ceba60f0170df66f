// Tests of the action points: whether a unit or a type can pay, the supply
// needed to act, and paying down to "acp-min" and no further.
#include <climits>
#include <string>
#include <vector>

#include "tests/rules/exec_fixture.h"

namespace exec_test {
namespace {

// Table-driven checks of the action point arithmetic. One test places a fresh unit for each row,
// overwrites its hit points and fuel, runs a single operation on it, then compares the answer, the
// points left and the display calls recorded. Because points and calls are compared after the
// questions too, a query that spent or displayed something would fail. The other test feeds wide
// integers to the narrowing function and expects them held at the 16-bit limits.
class Acp : public ExecTest {};

// The module's types: soldier 4 per turn, acp-min 0, needs 2 fuel to act;
// scout 6 per turn, acp-min -3, acp-max 8; engineer 4 per turn capped at
// 2; surveyor the same with acp-max 6; sprite acp-independent with no
// points per turn; depot cannot act.
TEST_F(Acp, EdgeCases)
{
    enum Op { HAS_ENOUGH, CAN_HAVE, TYPE_CAN_HAVE, PAY, SUPPLY };
    // Lies outside the 16-bit range that points are stored in, so no real count can be mistaken
    // for it.
    constexpr int NO_STATE = INT_MIN;
    struct Case {
        const char *name;
        int type;
        int acp;     // NO_STATE: the unit has no action state
        int hp;
        // Zero in the paying rows as well, although a soldier needs 2 to act: the point functions
        // are expected to ignore supply, which only SUPPLY asks about.
        int fuel;
        Op op;
        int amount;
        int answer;  // of the question; for PAY unused
        // For the questions this equals the starting points, since asking must not spend.
        int acp_after;
        // 1 only where the payment really changes the points, otherwise 0.
        int displays;
    } cases[] = {
        {"2 left, min -3: can pay 5", SCOUT, 2, 1, 0, HAS_ENOUGH, 5, 1, 2, 0},
        {"2 left, min -3: cannot pay 6", SCOUT, 2, 1, 0, HAS_ENOUGH, 6, 0, 2, 0},
        {"2 left, min -3: paying 5 leaves -3", SCOUT, 2, 1, 0, PAY, 5, 0, -3, 1},
        {"2 left, min -3: paying 6 stops at -3", SCOUT, 2, 1, 0, PAY, 6, 0, -3, 1},
        {"2 left, min 0: paying 10 leaves 0", SOLDIER, 2, 1, 0, PAY, 10, 0, 0, 1},
        {"paying 0 changes nothing", SOLDIER, 2, 1, 0, PAY, 0, 0, 2, 0},
        {"paying -4 changes nothing", SOLDIER, 2, 1, 0, PAY, -4, 0, 2, 0},
        {"paying at acp-min changes nothing", SOLDIER, 0, 1, 0, PAY, 3, 0, 0, 0},
        {"below acp-min, paying adds nothing", SCOUT, -5, 1, 0, PAY, 1, 0, -5, 0},
        {"a dead unit pays nothing", SOLDIER, 4, 0, 0, PAY, 2, 0, 4, 0},
        {"without an action state nothing is paid", DEPOT, NO_STATE, 1, 0, PAY, 2, 0, NO_STATE, 0},
        {"an independent unit pays", SPRITE, 3, 1, 0, PAY, 2, 0, 1, 1},
        {"the largest cost stops at acp-min", SCOUT, 2, 1, 0, PAY, INT_MAX, 0, -3, 1},
        {"capped per turn: can ever pay 2", ENGINEER, 0, 1, 0, TYPE_CAN_HAVE, 2, 1, 0, 0},
        {"capped per turn: never 3", ENGINEER, 0, 1, 0, TYPE_CAN_HAVE, 3, 0, 0, 0},
        {"acp-max replaces the cap: 6", SURVEYOR, 0, 1, 0, TYPE_CAN_HAVE, 6, 1, 0, 0},
        {"acp-max replaces the cap: never 7", SURVEYOR, 0, 1, 0, TYPE_CAN_HAVE, 7, 0, 0, 0},
        {"acp-max 8 and acp-min -3: 11", SCOUT, 0, 1, 0, TYPE_CAN_HAVE, 11, 1, 0, 0},
        {"acp-max 8 and acp-min -3: never 12", SCOUT, 0, 1, 0, TYPE_CAN_HAVE, 12, 0, 0, 0},
        {"the unit's type decides", ENGINEER, 20, 1, 0, CAN_HAVE, 3, 0, 20, 0},
        {"independent types can always pay", SPRITE, 0, 1, 0, TYPE_CAN_HAVE, 32767, 1, 0, 0},
        {"a type that cannot act never pays 1", DEPOT, NO_STATE, 1, 0, TYPE_CAN_HAVE, 1, 0, NO_STATE, 0},
        {"nor does it pay 0", DEPOT, NO_STATE, 1, 0, TYPE_CAN_HAVE, 0, 1, NO_STATE, 0},
        {"the smallest cost does not wrap", SOLDIER, 0, 1, 0, TYPE_CAN_HAVE, INT_MIN, 1, 0, 0},
        {"the largest cost does not wrap", SOLDIER, 0, 1, 0, TYPE_CAN_HAVE, INT_MAX, 0, 0, 0},
        {"no action state: never enough", DEPOT, NO_STATE, 1, 0, HAS_ENOUGH, 0, 0, NO_STATE, 0},
        {"independent without points: enough", SPRITE, -30000, 1, 0, HAS_ENOUGH, 9, 1, -30000, 0},
        {"exactly down to acp-min is enough", SOLDIER, 3, 1, 0, HAS_ENOUGH, 3, 1, 3, 0},
        {"the smallest cost is enough", SOLDIER, 0, 1, 0, HAS_ENOUGH, INT_MIN, 1, 0, 0},
        {"the largest cost is not", SCOUT, 32767, 1, 0, HAS_ENOUGH, INT_MAX, 0, 32767, 0},
        {"fuel below material-to-act", SOLDIER, 4, 1, 1, SUPPLY, 0, 0, 4, 0},
        {"fuel at material-to-act", SOLDIER, 4, 1, 2, SUPPLY, 0, 1, 4, 0},
        {"no material needed", SCOUT, 4, 1, 0, SUPPLY, 0, 1, 4, 0},
    };
    // A few cells, so that no cell fills up.
    const int cells[4][2] = {{5, 5}, {6, 5}, {5, 4}, {6, 4}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Ten units go to each cell, so the four cells serve at most 40 rows; more rows need more
        // cells, or the index runs past the array.
        const int *cell = cells[n++ / 10];
        a_unit *unit = place(c.type, sides[1], cell[0], cell[1], c.acp == NO_STATE ? 0 : c.acp);
        ASSERT_EQ(unit->act == nullptr, c.acp == NO_STATE);
        // Set directly rather than by killing the unit, so that the row with 0 hit points still
        // has an action state whose points can be compared.
        unit->hp = static_cast<int16_t>(c.hp);
        unit->supply[FUEL] = static_cast<int16_t>(c.fuel);
        // Drops calls recorded while placing the unit, leaving only those of the operation below.
        headless::clear();
        switch (c.op) {
        case HAS_ENOUGH:
            EXPECT_EQ(has_enough_acp(unit, c.amount), c.answer);
            break;
        case CAN_HAVE:
            // Points in hand do not count here: the engineer holds 20, yet 3 is refused because
            // its type is capped at 2.
            EXPECT_EQ(can_have_enough_acp(unit, c.amount), c.answer);
            break;
        case TYPE_CAN_HAVE:
            EXPECT_EQ(type_can_have_enough_acp(c.type, c.amount), c.answer);
            break;
        case PAY:
            // Nothing is returned to compare; the effect shows in the points and displays below. A
            // scout with 2 paying 6 would reach -4 and is held at -3.
            use_up_acp(unit, c.amount);
            break;
        case SUPPLY:
            EXPECT_EQ(has_supply_to_act(unit), c.answer);
            break;
        }
        if (c.acp_after != NO_STATE) {
            ASSERT_NE(unit->act, nullptr);
            EXPECT_EQ(unit->act->acp, c.acp_after);
        }
        std::vector<std::string> displays;
        // The whole list is compared, so an extra call fails as surely as a missing one.
        for (int i = 0; i < c.displays; ++i)
            displays.push_back("update_unit_acp_display s1 u" + std::to_string(unit->id) + " 1");
        EXPECT_EQ(call_texts(), displays);
    }
}

// Values computed wider than 16 bits are stored saturated.
TEST_F(Acp, SaturatedStores)
{
    // Plain truncation would turn 70000 into 4464 and INT64_MAX into -1, so these rows tell
    // saturating from wrapping.
    struct Case {
        int64_t value;
        int16_t stored;
    } cases[] = {
        {0, 0},           {-5, -5},          {32767, 32767},   {32768, 32767},
        {-32768, -32768}, {-32769, -32768},  {INT64_MAX, 32767}, {INT64_MIN, -32768},
        {70000, 32767},   {-70000, -32768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(saturated_acp(c.value), c.stored);
    }
}

}  // namespace
}  // namespace exec_test
