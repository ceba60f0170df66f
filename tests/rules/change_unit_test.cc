// Tests of the actions that change a unit itself: the checks of repair,
// disband, transfer-part and change-type row by row in the order they
// refuse, change-type with and without the turn start's upgrade, and the
// steps' hp, parts, materials, events and points.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/change_unit.h"
#include "rules/rules.h"
#include "tests/rules/making_fixture.h"
#include "turns/run.h"

namespace making_test {
namespace {

// A case of a check: what the row changes in a fresh game, and the result.
struct Row {
    const char *name;
    std::function<void()> setup;
    int expected;
};

class Change : public MakingTest {
  protected:
    void SetUp() override
    {
        MakingTest::SetUp();
        builder = place(BUILDER, sides[1], 5, 5, 8);
        builder->supply[ORE] = 5;
        builder->supply[FUEL] = 5;
        tank = place(TANK, sides[1], 6, 5, 4);
        tank->hp = tank->hp2 = 3;
        headless::clear();
    }
    void TearDown() override
    {
        at_turn_start = 0;
        MakingTest::TearDown();
    }
    // Runs check(row) for each row in a game started afresh and changed
    // by the row.
    template <class Check> void each_row(const std::vector<Row> &rows, Check check)
    {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            reset_engine();
            SetUp();
            row.setup();
            check(row);
        }
    }

    a_unit *builder = nullptr;
    a_unit *tank = nullptr;
};

// ---- Repair ----

TEST_F(Change, RepairCheckRefusesInOrder)
{
    const std::vector<Row> rows = {
        {"passes", [] {}, 36},
        {"target gone", [this] { tank->hp = 0; }, 37},
        {"no cost", [] { set_table("acp-to-repair", BUILDER, TANK, 0); }, 38},
        {"cost beyond a turn", [] { set_table("acp-to-repair", BUILDER, TANK, 9); }, 38},
        {"no hp per repair", [] { set_table("hp-per-repair", BUILDER, TANK, 0); }, 37},
        {"target whole", [this] { tank->hp = 12; }, 37},
        {"repairer too weak", [] { set_table("hp-to-repair", BUILDER, TANK, 5); }, 37},
        {"material to repair short", [] { set_table("material-to-repair", TANK, FUEL, 6); }, 41},
        {"consumption short", [this] { builder->supply[ORE] = 0; }, 41},
        {"materials tested before points", [this] {
             builder->supply[ORE] = 0; builder->act->acp = 0; }, 41},
        {"too few points", [this] { builder->act->acp = 1; }, 40},
        {"no distance limit", [this] {
             leave_cell(tank); ASSERT_EQ(enter_cell(tank, 8, 3), 1); }, 36},
    };
    each_row(rows, [this](const Row &row) {
        EXPECT_EQ(check_repair_action(builder, builder, tank), row.expected);
    });
    EXPECT_EQ(check_repair_action(builder, builder, nullptr), 37);
}

// "hp-per-repair" 250 restores 2, or 3 on the one draw of its fraction,
// never past "hp-max"; the repairer uses up its material and pays.
TEST_F(Change, RepairRestoresHp)
{
    int seen[4] = {};
    for (int i = 0; i < 40; ++i) {
        tank->hp = tank->hp2 = 3;
        builder->act->acp = 8;
        builder->supply[ORE] = 5;
        auto saved = randstate;
        int expected = prob_fraction(250);
        randstate = saved;
        EXPECT_EQ(do_repair_action(builder, builder, tank), 45);
        // The one draw was the fraction's.
        EXPECT_EQ(tank->hp, 3 + expected);
        EXPECT_EQ(tank->hp2, 3 + expected);
        ASSERT_TRUE(expected == 2 || expected == 3);
        ++seen[expected];
        EXPECT_EQ(builder->supply[ORE], 4);
        EXPECT_EQ(builder->act->acp, 6);
    }
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
    tank->hp = tank->hp2 = 11;
    do_repair_action(builder, builder, tank);
    EXPECT_EQ(tank->hp, 12);
    EXPECT_EQ(tank->hp2, 12);
}

// ---- Disband ----

TEST_F(Change, DisbandCheck)
{
    const std::vector<Row> rows = {
        {"passes", [] {}, 36},
        {"gone", [this] { builder->hp = 0; }, 37},
        {"no cost", [] { utypes[BUILDER].acp_to_disband = 0; }, 38},
        {"no hp per disband", [] { utypes[BUILDER].hp_per_disband = 0; }, 38},
        // No test whether a turn could ever pay: too costly now is 40.
        {"cost beyond any turn", [] { utypes[BUILDER].acp_to_disband = 99; }, 40},
        {"too few points", [this] { builder->act->acp = 0; }, 40},
    };
    each_row(rows, [this](const Row &row) {
        EXPECT_EQ(check_disband_action(builder, builder), row.expected);
    });
}

// A builder of 5 hp losing 2 a disband is taken apart on the third, and
// hands its recyclable fuel on; half its ore goes each time.
TEST_F(Change, DisbandStepByStep)
{
    builder->hp = builder->hp2 = 5;
    builder->supply[ORE] = 7;
    a_unit *taker = place(TOWN, sides[1], 5, 6);
    taker->supply[ORE] = 0;
    taker->supply[FUEL] = 0;
    a_histevent *mark = last_event();
    EXPECT_EQ(do_disband_action(builder, builder), 45);
    EXPECT_EQ(builder->hp, 3);
    EXPECT_EQ(builder->hp2, 3);
    EXPECT_EQ(builder->supply[ORE], 4);
    EXPECT_EQ(taker->supply[ORE], 3);
    EXPECT_EQ(builder->act->acp, 7);
    EXPECT_EQ(do_disband_action(builder, builder), 45);
    EXPECT_EQ(builder->hp, 1);
    EXPECT_EQ(builder->supply[ORE], 2);
    EXPECT_EQ(taker->supply[ORE], 5);
    EXPECT_TRUE(events_since(mark).empty());
    EXPECT_EQ(do_disband_action(builder, builder), 45);
    EXPECT_EQ(builder->hp, 0);
    EXPECT_EQ(taker->supply[ORE], 6);
    EXPECT_EQ(taker->supply[FUEL], 3);
    auto events = events_since(mark);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, H_UNIT_DISBANDED);
}

// A surplus nobody around takes goes back into the unit's own room.
TEST_F(Change, DisbandSurplusWithoutTakers)
{
    builder->supply[ORE] = 7;
    a_unit *stranger = place(TOWN, sides[2], 5, 6);
    // The tank beside it keeps no ore.
    set_table("unit-storage-x", TANK, ORE, 0);
    // The unit's own cell is one its side has seen.
    if (sides[1]->terrain_view != nullptr)
        sides[1]->terrain_view[cell_index(5, 5)] = PLAIN + 1;
    EXPECT_EQ(do_disband_action(builder, builder), 45);
    EXPECT_EQ(builder->supply[ORE], 7);
    EXPECT_EQ(stranger->supply[ORE], 0);
}

// ---- Transfer-part ----

TEST_F(Change, TransferPartCheckRefusesInOrder)
{
    const std::vector<Row> rows = {
        {"passes", [] {}, 36},
        {"gone", [this] { tank->hp = 0; }, 37},
        {"no parts", [] {}, 37},
        {"no cost", [] { utypes[TANK].acp_to_transfer_part = 0; }, 38},
        {"side may not build", [this] { sides[1]->canbuild[TANK] = 0; }, 38},
        {"side at its limit", [] { utypes[TANK].type_per_side_max = 0; }, 38},
        {"cost beyond a turn", [] { utypes[TANK].acp_to_transfer_part = 9; }, 38},
        {"one part only", [] { utypes[TANK].parts_max = 1; }, 37},
        {"too few points", [this] { builder->act->acp = 0; }, 40},
    };
    each_row(rows, [this](const Row &row) {
        int parts = std::string(row.name) == "no parts" ? 0 : 1;
        EXPECT_EQ(check_transfer_part_action(builder, tank, parts, nullptr), row.expected);
        // The receiver plays no part.
        EXPECT_EQ(check_transfer_part_action(builder, tank, parts, builder), row.expected);
    });
}

// Parts split into a new unit or a receiver; h is never more than the
// actee's hp, and is computed in 64 bits.
TEST_F(Change, TransferPartMovesHp)
{
    utypes[TANK].parts_max = 4;
    struct Case {
        const char *name;
        int hp, parts;
        bool to_receiver;
        int receiver_hp;
        int want_moved;  // hp taken from the actee
    };
    const std::vector<Case> cases = {
        {"two parts into a new unit", 12, 2, false, 0, 6},
        {"all into a new unit", 12, 4, false, 0, 12},
        {"two parts into a receiver", 12, 2, true, 2, 6},
        {"past the receiver's hp-max", 12, 3, true, 8, 9},
        {"a damaged unit hands on what it has", 4, 2, true, 2, 4},
        {"a count past 32 bits", 7, INT_MAX, true, 1, 7},
        {"a count past 32 bits, new unit", 7, INT_MAX, false, 0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        a_unit *actee = place(TANK, sides[2], 6, 5, 4);
        actee->hp = actee->hp2 = static_cast<int16_t>(c.hp);
        a_unit *receiver = nullptr;
        if (c.to_receiver) {
            receiver = place(TANK, sides[1], 6, 6, 4);
            receiver->hp = receiver->hp2 = static_cast<int16_t>(c.receiver_hp);
        }
        builder->act->acp = 8;
        int32_t before = numunits;
        a_histevent *mark = last_event();
        EXPECT_EQ(do_transfer_part_action(builder, actee, c.parts, receiver), 45);
        EXPECT_EQ(builder->act->acp, 7);
        EXPECT_EQ(actee->hp, std::max(c.hp - c.want_moved, 0));
        if (c.to_receiver) {
            EXPECT_EQ(numunits, before);
            EXPECT_EQ(receiver->hp, std::min(c.receiver_hp + c.want_moved, 12));
            EXPECT_EQ(receiver->hp2, receiver->hp);
        } else {
            ASSERT_EQ(numunits, before + 1);
            a_unit *made = unitlist;
            EXPECT_EQ(made->hp, c.want_moved);
            EXPECT_EQ(made->side, builder->side);
            EXPECT_EQ(made->origside, builder->origside);
            EXPECT_EQ(made->x, 6);
            EXPECT_NE(made->act, nullptr);
        }
        auto events = events_since(mark);
        if (c.want_moved >= c.hp) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].type, H_UNIT_MERGED);
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

// With parts-max below 1 each part is the whole hp-max.
TEST_F(Change, TransferPartWithPartsBelowOne)
{
    for (int parts : {0, -1, INT16_MIN}) {
        SCOPED_TRACE(parts);
        utypes[TANK].parts_max = static_cast<int16_t>(parts);
        a_unit *actee = place(TANK, sides[2], 6, 5, 4);
        a_unit *receiver = place(TANK, sides[1], 6, 6, 4);
        actee->hp = actee->hp2 = 12;
        receiver->hp = receiver->hp2 = 1;
        builder->act->acp = 8;
        EXPECT_EQ(do_transfer_part_action(builder, actee, 1, receiver), 45);
        EXPECT_EQ(actee->hp, 0);
        EXPECT_EQ(receiver->hp, 12);
    }
}

// A new part with no room in its cell stays out of the world after a
// warning; with no unit to be had the step refuses.
TEST_F(Change, TransferPartOffworldAndLimits)
{
    utypes[TANK].parts_max = 4;
    tank->hp = tank->hp2 = 12;
    set_terrain_at(6, 5, LEDGE);
    EXPECT_EQ(do_transfer_part_action(builder, tank, 1, nullptr), 45);
    EXPECT_EQ(unitlist->x, -1);
    EXPECT_EQ(report_texts(),
              std::vector<std::string>{"transfer_part complications, leaving unit offworld"});
    EXPECT_EQ(tank->hp, 9);
    utypes[TANK].type_in_game_max = 0;
    builder->act->acp = 8;
    EXPECT_EQ(do_transfer_part_action(builder, tank, 1, nullptr), 37);
    EXPECT_EQ(tank->hp, 9);
    EXPECT_EQ(builder->act->acp, 8);
}

// ---- Change-type ----

class ChangeType : public Change {
  protected:
    void SetUp() override
    {
        Change::SetUp();
        militia = place(MILITIA, sides[1], 4, 5, 4);
        headless::clear();
    }
    // Puts a new unit of the type of side 1 into the militia.
    void board(int u)
    {
        a_unit *occ = place(u, sides[1], 4, 5);
        leave_cell(occ);
        enter_transport(occ, militia);
        ASSERT_EQ(occ->transport, militia);
    }
    a_unit *militia = nullptr;
};

// Voluntary changes, and the upgrade while the turn starts, which passes
// only the "auto-upgrade-to" type and tests no points.
TEST_F(ChangeType, CheckRefusesInOrder)
{
    struct Case {
        const char *name;
        bool turn_start;
        int utype;
        std::function<void()> setup;
        int expected;
    };
    auto nothing = [] {};
    const std::vector<Case> cases = {
        {"passes", false, GUARD, nothing, 36},
        {"type out of range", false, numutypes, nothing, 37},
        {"not a change the type may make", false, ELITE, nothing, 38},
        {"no cost", false, GUARD, [] {
             set_table("acp-to-change-type", MILITIA, GUARD, 0); }, 38},
        {"no cost, independent of points", false, GUARD, [] {
             set_table("acp-to-change-type", MILITIA, GUARD, 0);
             utypes[MILITIA].acp_independent = 1; }, 36},
        {"too early", false, GUARD, [] {
             set_table("turn-to-change-type", MILITIA, GUARD, 5); }, 41},
        {"too early and too few points", false, GUARD, [this] {
             set_table("turn-to-change-type", MILITIA, GUARD, 5); militia->act->acp = 0; }, 41},
        {"type not allowed on the side", false, GUARD, [this] {
             type_allowed_on_side(GUARD, sides[1]);
             sides[1]->type_allowed[GUARD] = 0; }, 38},
        {"experience beyond the type's", false, GUARD, [] {
             set_table("cxp-to-change-type", MILITIA, GUARD, 11); }, 38},
        {"too few points", false, GUARD, [this] { militia->act->acp = 1; }, 40},
        {"too small", false, GUARD, [] {
             set_table("size-to-change-type", MILITIA, GUARD, 2); }, 41},
        {"too green", false, GUARD, [] {
             set_table("cxp-to-change-type", MILITIA, GUARD, 3); }, 41},
        {"seasoned enough", false, GUARD, [this] {
             set_table("cxp-to-change-type", MILITIA, GUARD, 3); militia->cxp = 3; }, 36},
        {"material short", false, GUARD, [] {
             set_table("material-to-change-type", MILITIA, FUEL, 1); }, 41},
        {"advance not discovered", false, GUARD, [] {
             set_table("advance-to-change-type", MILITIA, DRILL, 1); }, 41},
        {"advance discovered", false, GUARD, [this] {
             set_table("advance-to-change-type", MILITIA, DRILL, 1);
             sides[1]->advances_done[DRILL] = -2; }, 36},
        {"two occupants where one is wanted", false, GUARD, [this] {
             set_table("occupants-to-change-type", MILITIA, POST, 1);
             board(POST); board(POST); }, 41},
        {"one occupant where one is wanted", false, GUARD, [this] {
             set_table("occupants-to-change-type", MILITIA, POST, 1);
             board(POST); board(BARGE); }, 36},
        {"none where one is wanted", false, GUARD, [] {
             set_table("occupants-to-change-type", MILITIA, POST, 1); }, 41},
        // While the turn starts.
        {"upgrade passes without points", true, GUARD, [this] {
             set_table("acp-to-change-type", MILITIA, GUARD, 0);
             set_table("can-change-type-to", MILITIA, GUARD, 0);
             militia->act->acp = -5; }, 36},
        {"upgrade of a costly change without points", true, GUARD, [this] {
             militia->act->acp = 0; }, 36},
        {"only the upgrade type", true, ELITE, [] {
             set_table("can-change-type-to", MILITIA, ELITE, 1);
             set_table("acp-to-change-type", MILITIA, ELITE, 1); }, 38},
        {"no upgrade type", true, GUARD, [] {
             utypes[MILITIA].auto_upgrade_to = -1; }, 38},
        {"upgrade too early", true, GUARD, [] {
             set_table("turn-to-change-type", MILITIA, GUARD, 5); }, 41},
        {"upgrade too small", true, GUARD, [] {
             set_table("size-to-change-type", MILITIA, GUARD, 2); }, 41},
        {"upgrade too green", true, GUARD, [] {
             set_table("cxp-to-change-type", MILITIA, GUARD, 3); }, 41},
        {"upgrade needs its advance", true, GUARD, [] {
             set_table("advance-to-change-type", MILITIA, DRILL, 1); }, 41},
        {"upgrade counts occupants", true, GUARD, [this] {
             set_table("occupants-to-change-type", MILITIA, POST, 1);
             board(POST); board(POST); }, 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine();
        SetUp();
        set_g_turn(1);
        c.setup();
        at_turn_start = c.turn_start ? 1 : 0;
        EXPECT_EQ(check_change_type_action(militia, militia, c.utype), c.expected);
        at_turn_start = 0;
    }
}

// The guard's upgrade to the elite needs a turn, experience, ore, an
// advance and one post aboard; each missing gives 41, at turn start too.
TEST_F(ChangeType, UpgradeRequirements)
{
    struct Case {
        const char *name;
        int turn, cxp, ore, advance, posts;
        int expected;
    };
    const std::vector<Case> cases = {
        {"all met", 3, 5, 2, -2, 1, 36},
        {"too early", 2, 5, 2, -2, 1, 41},
        {"too green", 3, 4, 2, -2, 1, 41},
        {"short of ore", 3, 5, 1, -2, 1, 41},
        {"advance not discovered", 3, 5, 2, 0, 1, 41},
        {"no post", 3, 5, 2, -2, 0, 41},
        {"two posts", 3, 5, 2, -2, 2, 41},
    };
    for (int turn_start : {0, 1}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (turn_start ? " at turn start" : ""));
            reset_engine();
            SetUp();
            a_unit *guard = place(GUARD, sides[1], 4, 6, 8);
            set_g_turn(c.turn);
            guard->cxp = static_cast<int16_t>(c.cxp);
            guard->supply[ORE] = static_cast<int16_t>(c.ore);
            sides[1]->advances_done[DRILL] = static_cast<int16_t>(c.advance);
            for (int i = 0; i < c.posts; ++i) {
                a_unit *post = place(POST, sides[1], 4, 6);
                leave_cell(post);
                enter_transport(post, guard);
                ASSERT_EQ(post->transport, guard);
            }
            at_turn_start = turn_start;
            EXPECT_EQ(check_change_type_action(guard, guard, ELITE), c.expected);
            at_turn_start = 0;
        }
    }
}

// The charge is the cost rescaled from the acting unit's old type to the
// new type, and leaves the unit no lower than the new type's "acp-min".
TEST_F(ChangeType, ChargeRescaled)
{
    // From 4 points a turn to 8, at a cost of 2: 4 points.
    a_unit *twin = place(MILITIA, sides[1], 4, 6, 4);
    change_unit_type(twin, GUARD, -1, nullptr);
    int rescaled = twin->act->acp;
    a_histevent *mark = last_event();
    EXPECT_EQ(do_change_type_action(militia, militia, GUARD), 45);
    EXPECT_EQ(militia->type, GUARD);
    EXPECT_EQ(militia->act->acp, rescaled - 4);
    auto events = events_since(mark);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].type, H_UNIT_TYPE_CHANGED);

    // An acting elite (acp-min -2) pays for a militia becoming a guard
    // (acp-min 0): a large charge stops at the guard's floor.
    struct Case {
        int cost, acp, want;
    };
    for (Case c : {Case{20, 3, 0}, Case{1, 3, 2}, Case{3, 3, 0}}) {
        SCOPED_TRACE(c.cost);
        a_unit *payer = place(ELITE, sides[1], 3, 5, c.acp);
        a_unit *recruit = place(MILITIA, sides[1], 3, 6, 4);
        set_table("acp-to-change-type", MILITIA, GUARD, c.cost);
        EXPECT_EQ(do_change_type_action(payer, recruit, GUARD), 45);
        EXPECT_EQ(payer->act->acp, c.want);
    }
    // A payer independent of points pays nothing.
    utypes[ELITE].acp_independent = 1;
    a_unit *free_payer = place(ELITE, sides[1], 3, 5, 3);
    a_unit *recruit = place(MILITIA, sides[1], 3, 6, 4);
    EXPECT_EQ(do_change_type_action(free_payer, recruit, GUARD), 45);
    EXPECT_EQ(free_payer->act->acp, 3);
}

// Through the executor, as a prepared action.
TEST_F(ChangeType, PreparedAndExecuted)
{
    EXPECT_EQ(prep_change_type_action(militia, militia, GUARD), 1);
    EXPECT_EQ(militia->act->nextaction.type, ACTION_CHANGE_TYPE);
    a_action action = militia->act->nextaction;
    EXPECT_EQ(execute_action(militia, &action), 45);
    EXPECT_EQ(militia->type, GUARD);
    EXPECT_EQ(prep_repair_action(builder, builder, nullptr), 0);
    EXPECT_EQ(prep_repair_action(builder, builder, tank), 1);
    EXPECT_EQ(builder->act->nextaction.args[0], tank->id);
    EXPECT_EQ(prep_disband_action(builder, builder), 1);
    EXPECT_EQ(builder->act->nextaction.type, ACTION_DISBAND);
    builder->act->nextaction.args[1] = 77;
    EXPECT_EQ(prep_transfer_part_action(builder, tank, 2, nullptr), 1);
    EXPECT_EQ(builder->act->nextaction.type, ACTION_TRANSFER_PART);
    EXPECT_EQ(builder->act->nextaction.args[0], 2);
    EXPECT_EQ(builder->act->nextaction.args[1], 0);
    EXPECT_EQ(builder->act->nextaction.actee, tank->id);
    EXPECT_EQ(prep_transfer_part_action(builder, tank, 2, militia), 1);
    EXPECT_EQ(builder->act->nextaction.args[1], militia->id);
}

// The four checks draw nothing and change nothing.
TEST_F(ChangeType, ChecksArePure)
{
    auto state = [&] {
        std::vector<int64_t> s = {randstate, numunits};
        for (a_unit *u : {builder, tank, militia})
            s.insert(s.end(), {u->hp, u->hp2, u->type, u->supply[ORE], u->x,
                               u->act != nullptr ? u->act->acp : -99});
        return s;
    };
    for (int turn_start : {0, 1}) {
        at_turn_start = turn_start;
        auto before = state();
        headless::clear();
        EXPECT_EQ(check_repair_action(builder, builder, tank), 36);
        EXPECT_EQ(check_disband_action(builder, builder), 36);
        EXPECT_EQ(check_transfer_part_action(builder, tank, 1, nullptr), 36);
        EXPECT_EQ(check_change_type_action(militia, militia, GUARD), 36);
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(headless::calls().empty());
    }
}

}  // namespace
}  // namespace making_test
