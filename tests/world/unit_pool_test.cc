// Unit records: the pool, creation under the unit limits, the per-unit
// arrays and the change of a unit into another type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plans/plan.h"
#include "tests/world/unit_fixture.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/view.h"

namespace unit_test {
namespace {

using PoolTest = UnitTest;

// The live counts of a run of creations and deaths against the limits.
TEST_F(PoolTest, LimitsRefuseAtTheCountAndAllowAgainAfterADeath)
{
    // A maximum of -1 means no limit, while 0 is a real limit that refuses the very first unit. In
    // {5, 2, 2} both limits are set and the lower one, the type's, stops the run at 2.
    struct Case {
        int game_max;   // "units-in-game-max"
        int type_max;   // "type-in-game-max" of the first type
        int made_first; // units of the first type made before a refusal
    } cases[] = {
        {0, -1, 0},
        {-1, 2, 2},
        {3, -1, 3},
        {5, 2, 2},
        {1, 4, 1},
    };
    for (const Case &c : cases) {
        // gtest calls SetUp once before the body, so each row calls it again to begin with no
        // types, units or counts left from the row before.
        SetUp();
        int a = utype("infantry");
        int b = utype("armor");
        utypes[a].type_in_game_max = static_cast<int16_t>(c.type_max);
        start();
        set_g_units_in_game_max(c.game_max);
        std::vector<a_unit *> made;
        // Ten tries exceed the largest limit in the table, so the loop ends through a refusal in
        // every row and not by running out of tries.
        for (int i = 0; i < 10; ++i) {
            a_unit *unit = create_unit(a, 0);
            if (unit == nullptr)
                break;
            made.push_back(unit);
        }
        SCOPED_TRACE(c.game_max * 100 + c.type_max);
        ASSERT_EQ(static_cast<int>(made.size()), c.made_first);
        // The refused call must leave the counters alone: after {3, -1, 3} the fourth try fails
        // and both live counts still read 3.
        EXPECT_EQ(numliveunits, c.made_first);
        EXPECT_EQ(numlivebytype[a], c.made_first);
        if (made.empty())
            continue;
        // One death makes room for exactly one more.
        kill_unit(made[0], H_UNIT_KILLED);
        EXPECT_EQ(numliveunits, c.made_first - 1);
        a_unit *again = create_unit(a, 0);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(create_unit(a, 0), nullptr);
        // numunits counts records taken, not live units, so the death is not subtracted and the
        // refusal just above adds nothing. For {3, -1, 3} that is 3 made plus 1 replacement, 4,
        // while only 3 are alive.
        EXPECT_EQ(numunits, c.made_first + 1);
        // The other type is held only by the game's limit.
        a_unit *other = create_unit(b, 0);
        // The first type is back at made_first live units here. With {5, 2, 2} the game still has
        // room (5 > 2) and the second type gets its unit; with {3, -1, 3} the game itself is full
        // and it gets none.
        EXPECT_EQ(other != nullptr, c.game_max < 0 || c.game_max > c.made_first);
    }
}

// The pool grows by whole blocks of UNIT_BLOCK_SIZE records, and only when the free list is empty
// at the moment a unit is asked for.
TEST_F(PoolTest, TheTwoHundredFirstUnitTakesASecondBlock)
{
    int a = utype("infantry");
    start();
    // start() has already allocated the first block, so using up its 200 records must print
    // nothing. The ASSERT inside the lambda leaves only the lambda, not the test.
    std::string first = debug_output([&] {
        for (int i = 0; i < UNIT_BLOCK_SIZE; ++i)
            ASSERT_NE(create_unit(a, 0), nullptr);
    });
    EXPECT_EQ(first, "");
    // The list is empty after the 200th unit and no new block has been fetched yet; the next
    // request triggers that.
    EXPECT_EQ(freeunits, nullptr);
    a_unit *extra = nullptr;
    std::string second = debug_output([&] { extra = create_unit(a, 0); });
    EXPECT_EQ(second, "Allocated space for 200 units.\n");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->id, 201);
    // The rest of the new block is free and chained in address order.
    int free_count = 0;
    // A free record is marked by id -1 and reuses its next field as the free-list link. Comparing
    // with u + 1 works because the remaining records lie in one contiguous block.
    for (a_unit *u = freeunits; u != nullptr; u = u->next) {
        EXPECT_EQ(u->id, -1);
        if (u->next != nullptr) {
            EXPECT_EQ(u->next, u + 1);
        }
        ++free_count;
    }
    // The block brought 200 records and the extra unit took one, which leaves 199.
    EXPECT_EQ(free_count, UNIT_BLOCK_SIZE - 1);
    EXPECT_EQ(numunits, 201);
}

// Covers both the values copied from the type (hp, cp, reach) and the fixed defaults. Position -1,
// -1 means the unit is in no cell yet; creation alone does not place it.
TEST_F(PoolTest, ANewUnitStartsAsTheRecordSays)
{
    int m1 = mtype("food");
    int m2 = mtype("fuel");
    int a = utype("city");
    utypes[a].hp_max = 7;
    utypes[a].cp = 6;
    utypes[a].parts_max = 3;
    utypes[a].reach = 2;
    start();
    a_unit *unit = create_unit(a, 0);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->id, 1);
    EXPECT_EQ(nextid, 2);
    EXPECT_EQ(unit->type, a);
    EXPECT_EQ(unit->name, nullptr);
    EXPECT_EQ(unit->number, 0);
    EXPECT_EQ(unit->x, -1);
    EXPECT_EQ(unit->y, -1);
    EXPECT_EQ(unit->side, indepside);
    EXPECT_EQ(unit->origside, indepside);
    EXPECT_EQ(unit->hp, 7);
    EXPECT_EQ(unit->hp2, 7);
    EXPECT_EQ(unit->cp, 6);
    // The per-material arrays exist from creation and can be indexed at once, unlike the action
    // state and plan, which stay null here.
    ASSERT_NE(unit->supply, nullptr);
    ASSERT_NE(unit->production, nullptr);
    EXPECT_EQ(unit->supply[m1], 0);
    EXPECT_EQ(unit->supply[m2], 0);
    EXPECT_EQ(unit->act, nullptr);
    EXPECT_EQ(unit->plan, nullptr);
    // Lisp-valued fields use lispnil as their empty value, so a test against nullptr would not
    // recognise an unset one.
    EXPECT_EQ(unit->transport_spec, lispnil);
    EXPECT_EQ(unit->prevx, -1);
    EXPECT_EQ(unit->prevy, -1);
    EXPECT_EQ(unit->size, 1);
    EXPECT_EQ(unit->reach, 2);
    EXPECT_EQ(unit->maxcells, 1);
    EXPECT_EQ(unit->usedcells, 0);
    EXPECT_EQ(unit->curadvance, -1);
    EXPECT_EQ(unit->population, 1);
    // Complete at cp / parts-max.
    EXPECT_EQ(completenesses[a], 2);
    // The threshold is 6 / 3 = 2 completion points, so 1 is still incomplete and 2 is just enough,
    // although the type's full cp is 6.
    unit->cp = 1;
    EXPECT_FALSE(completed(unit));
    unit->cp = 2;
    EXPECT_TRUE(completed(unit));
}

TEST_F(PoolTest, NewUnitsGoBehindTheIndependentsHeadAndFirstInTheList)
{
    int a = utype("infantry");
    start();
    a_unit *u1 = create_unit(a, 0);
    a_unit *u2 = create_unit(a, 0);
    a_unit *u3 = create_unit(a, 0);
    // Insertion happens directly behind the head, so the newest unit comes first: 3, 2, 1.
    EXPECT_EQ(side_ids(indepside), (std::vector<int>{u3->id, u2->id, u1->id}));
    std::vector<int> listed;
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        listed.push_back(u->id);
    EXPECT_EQ(listed, (std::vector<int>{3, 2, 1}));
    // The side list runs both ways.
    EXPECT_EQ(indepside->unithead->prev, u1);
    EXPECT_EQ(u1->next, indepside->unithead);
    EXPECT_EQ(u3->prev, indepside->unithead);
    unlink_unit(u2);
    EXPECT_EQ(side_ids(indepside), (std::vector<int>{u3->id, u1->id}));
    // Removing the middle unit has to mend both directions; the forward walk above would not
    // notice a stale prev link.
    EXPECT_EQ(u1->prev, u3);
}

// A record recycled by hand: taken out of both lists, given id -1 and put
// back on the free list, as the flushing of dead units does.
TEST_F(PoolTest, AReusedRecordComesBackReset)
{
    int m = mtype("food");
    int a = utype("infantry");
    utypes[a].acp_per_turn = 3;
    utypes[a].opinion_max = 5;
    start();
    // Created with a second argument of 1 and a type that has action points, so the record also
    // owns an action state that the recycling must deal with.
    a_unit *old = create_unit(a, 1);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(old->act, nullptr);
    // Every value set from here to the priority differs from its fresh value, so a field that
    // create_unit forgot to reset would show up below.
    old->cxp = 4;
    old->morale = 9;
    old->tracking = 6;
    old->flags = 1;
    old->supply_flow = 2;
    old->supply_connectedness = 3;
    old->supply[m] = 50;
    old->z = 4;
    old->creation_id = 12;
    old->busy = 1;
    old->cp_stash = 3;
    init_unit_tooling(old);
    init_unit_opinions(old, 2);
    init_unit_extras(old);
    old->extras->priority = 8;
    // Kept to check later that the supply array stays with the record and is cleared in place, not
    // allocated anew.
    int16_t *supply = old->supply;
    kill_unit(old, H_UNIT_KILLED);
    // Moving the list head on is enough only because this is the sole unit and therefore first in
    // unitlist. unlink_unit handles the side's ring, so both steps are needed.
    unitlist = old->unitlist_next;
    unlink_unit(old);
    // Must come before the id is overwritten, while the record still carries the id it was indexed
    // under.
    unindex_unit_id(old);
    old->id = -1;
    // next served as the side-list link until unlink_unit, so it may become the free-list link
    // only after the unit has left its side.
    old->next = freeunits;
    freeunits = old;

    a_unit *unit = create_unit(a, 0);
    // The record was pushed at the front of the free list and is taken from the front again, hence
    // the same address.
    ASSERT_EQ(unit, old);
    // Ids are not recycled with the records: the dead unit had 1, so its successor in the same
    // memory gets 2.
    EXPECT_EQ(unit->id, 2);
    EXPECT_EQ(unit->supply, supply);
    EXPECT_EQ(unit->supply[m], 0);
    EXPECT_EQ(unit->cxp, 0);
    EXPECT_EQ(unit->morale, 0);
    EXPECT_EQ(unit->tracking, 0);
    EXPECT_EQ(unit->flags, 0);
    EXPECT_EQ(unit->supply_flow, 0);
    EXPECT_EQ(unit->supply_connectedness, 0);
    EXPECT_EQ(unit->z, 0);
    EXPECT_EQ(unit->creation_id, 0);
    EXPECT_EQ(unit->busy, 0);
    EXPECT_EQ(unit->cp_stash, 0);
    EXPECT_EQ(unit->tooling, nullptr);
    EXPECT_EQ(unit->opinions, nullptr);
    EXPECT_EQ(unit->act, nullptr);
    EXPECT_EQ(unit->plan, nullptr);
    // Unlike tooling and opinions, which return to null, the extras block stays attached to the
    // record and has its fields set back to their unset values.
    ASSERT_NE(unit->extras, nullptr);
    EXPECT_EQ(unit->extras->priority, -1);
    EXPECT_EQ(unit->extras->point_value, -1);
    EXPECT_EQ(unit->extras->sym, lispnil);
    EXPECT_EQ(unit->hp, u_hp_max(a));
    // The kill took the count from 1 to 0 and the new unit brings it back to 1; putting the record
    // on the free list by hand does not count a second time.
    EXPECT_EQ(numliveunits, 1);
    EXPECT_EQ(side_ids(indepside), (std::vector<int>{2}));
}

TEST_F(PoolTest, OpinionArrays)
{
    int flat = utype("rock");
    int moody = utype("peasant");
    utypes[moody].opinion_min = -3;
    utypes[moody].opinion_max = 3;
    start(3);
    ASSERT_EQ(numsides, 3);

    a_unit *rock = create_unit(flat, 0);
    // A leftover array on a unit whose type has no opinion range: asking for opinions must end
    // with a null pointer, whatever the requested size.
    rock->opinions = static_cast<int16_t *>(xmalloc(4 * sizeof(int16_t)));
    init_unit_opinions(rock, 8);
    EXPECT_EQ(rock->opinions, nullptr);

    a_unit *unit = create_unit(moody, 0);
    init_unit_opinions(unit, 2);
    ASSERT_NE(unit->opinions, nullptr);
    EXPECT_EQ(unit->opinions[0], 0);
    EXPECT_EQ(unit->opinions[1], 0);
    unit->opinions[0] = 1;
    unit->opinions[1] = 2;
    // No larger than numsides: the array stays as it is.
    int16_t *same = unit->opinions;
    // The request is compared with numsides: 3 is not above 3, so the same pointer must come back
    // with its contents untouched.
    init_unit_opinions(unit, 3);
    EXPECT_EQ(unit->opinions, same);
    EXPECT_EQ(unit->opinions[1], 2);

    // Larger: a new array with the first numsides values copied.
    a_unit *big = create_unit(moody, 0);
    init_unit_opinions(big, 3);
    big->opinions[0] = 4;
    big->opinions[1] = 5;
    big->opinions[2] = 6;
    // 6 is above numsides (3), so the growing path runs: the first 3 values are carried over and
    // the 3 added slots are zero.
    init_unit_opinions(big, 6);
    ASSERT_NE(big->opinions, nullptr);
    EXPECT_EQ((std::vector<int>(big->opinions, big->opinions + 6)),
              (std::vector<int>{4, 5, 6, 0, 0, 0}));
}

// An array made while there were few sides keeps its values when more
// sides come and the unit asks for a larger one.
TEST_F(PoolTest, OpinionsSurviveNewSides)
{
    int moody = utype("peasant");
    utypes[moody].opinion_min = -3;
    utypes[moody].opinion_max = 3;
    start(1);
    a_unit *unit = create_unit(moody, 0);
    init_unit_opinions(unit, numsides);
    ASSERT_NE(unit->opinions, nullptr);
    unit->opinions[0] = -2;
    unit->opinions[1] = 3;
    create_side();
    create_side();
    ASSERT_EQ(numsides, 3);
    // Asks for 4 with numsides now 3, so the array grows. numsides itself was 1 when the old array
    // was made, so the copy must not bring in stray values for the later sides: those slots have
    // to read 0.
    init_unit_opinions(unit, numsides + 1);
    EXPECT_EQ((std::vector<int>(unit->opinions, unit->opinions + 4)),
              (std::vector<int>{-2, 3, 0, 0}));
}

// A unit has an action state only if its cp is not negative and its type either has action points
// per turn or is marked acp-independent. A cp of 0 still acts; -2 does not, even for an
// independent type.
TEST_F(PoolTest, ActorStateFollowsAcpAndCompletionPoints)
{
    struct Case {
        int acp;
        int independent;
        int cp;
        bool acts;
    } cases[] = {
        {3, 0, 1, true},  {0, 0, 1, false}, {0, 1, 1, true},
        {3, 0, 0, true},  {3, 0, -1, false}, {0, 1, -2, false},
    };
    for (const Case &c : cases) {
        SetUp();
        int a = utype("unit");
        utypes[a].acp_per_turn = static_cast<int16_t>(c.acp);
        utypes[a].acp_independent = static_cast<int16_t>(c.independent);
        // With the reset flag set, acp starts one below the type's minimum: -4 - 1 = -5. Both acp
        // and initacp get that value, which lies outside the range the type allows.
        utypes[a].acp_min = -4;
        start();
        a_unit *unit = create_unit(a, 0);
        unit->cp = static_cast<int16_t>(c.cp);
        init_unit_actorstate(unit, 1);
        SCOPED_TRACE(c.acp * 100 + c.independent * 10 + c.cp);
        ASSERT_EQ(unit->act != nullptr, c.acts);
        if (!c.acts)
            continue;
        EXPECT_EQ(unit->act->acp, -5);
        EXPECT_EQ(unit->act->initacp, -5);
        EXPECT_EQ(unit->act->nextaction.type, 0);
        // Without the reset an existing state is cleared to zero.
        unit->act->acp = 7;
        unit->act->actualmoves = 2;
        unit->act->nextaction.type = 3;
        // The pointer is kept to show that the state is cleared in place, so the second call does
        // not allocate a new one.
        a_actorstate *before = unit->act;
        init_unit_actorstate(unit, 0);
        EXPECT_EQ(unit->act, before);
        EXPECT_EQ(unit->act->acp, 0);
        EXPECT_EQ(unit->act->actualmoves, 0);
        EXPECT_EQ(unit->act->nextaction.type, 0);
        // And freed when the unit waits outside the world.
        unit->cp = -1;
        init_unit_actorstate(unit, 0);
        EXPECT_EQ(unit->act, nullptr);
    }
}

// The second argument of create_unit asks for action state and plan, but it has an effect only for
// types that can act. With 0 even a type with action points gets neither.
TEST_F(PoolTest, ActorsGetStateAndPlan)
{
    int a = utype("infantry");
    utypes[a].acp_per_turn = 2;
    int b = utype("wall");
    start();
    a_unit *actor = create_unit(a, 1);
    ASSERT_NE(actor->act, nullptr);
    ASSERT_NE(actor->plan, nullptr);
    EXPECT_EQ(actor->act->acp, u_acp_min(a) - 1);
    // A type without action points has nothing to plan.
    a_unit *still = create_unit(b, 1);
    EXPECT_EQ(still->act, nullptr);
    EXPECT_EQ(still->plan, nullptr);
    a_unit *passive = create_unit(a, 0);
    EXPECT_EQ(passive->act, nullptr);
    EXPECT_EQ(passive->plan, nullptr);
}

// The extras block is made on demand: a unit on a fresh record has none, so code has to test the
// pointer or call init_unit_extras first. Inside it -1 marks an unset number and lispnil an unset
// Lisp value.
TEST_F(PoolTest, ExtrasStartUnset)
{
    int a = utype("infantry");
    start();
    a_unit *unit = create_unit(a, 0);
    EXPECT_EQ(unit->extras, nullptr);
    init_unit_extras(unit);
    ASSERT_NE(unit->extras, nullptr);
    const a_unit_extras &x = *unit->extras;
    EXPECT_EQ((std::vector<int>{x.point_value, x.appear, x.appear_dx, x.appear_dy, x.disappear,
                                x.priority}),
              (std::vector<int>(6, -1)));
    EXPECT_EQ(x.sym, lispnil);
    EXPECT_EQ(x.sides, lispnil);
}

// ---- Type change ----

using TypeChangeTest = UnitTest;

// The new hit points are hp * newmax / oldmax, rounded down and then raised to at least 1. For {3,
// 10, 2, 6} that is 20 / 3 = 6; for {10, 5, 1, 1} it is 5 / 10 = 0, lifted to 1 so that the change
// itself does not leave a live unit without hit points.
TEST_F(TypeChangeTest, HitPointsScaleWithAFloorOfOne)
{
    struct Case {
        int oldmax, newmax, hp, expect;
    } cases[] = {
        {10, 3, 5, 1}, {10, 5, 1, 1}, {10, 20, 10, 20}, {10, 10, 7, 7}, {3, 10, 2, 6},
    };
    for (const Case &c : cases) {
        SetUp();
        int a = utype("old");
        int b = utype("new");
        utypes[a].hp_max = static_cast<int16_t>(c.oldmax);
        utypes[b].hp_max = static_cast<int16_t>(c.newmax);
        utypes[b].cp = 9;
        start();
        a_unit *unit = create_unit(a, 0);
        // The unit has to stand in a cell, since a type change also decides whether the new type
        // can stay where the unit is.
        ASSERT_EQ(enter_cell(unit, CX, CY), 1);
        unit->hp = static_cast<int16_t>(c.hp);
        change_unit_type(unit, b, H_UNIT_TYPE_CHANGED, nullptr);
        SCOPED_TRACE(c.hp);
        EXPECT_EQ(unit->type, b);
        EXPECT_EQ(unit->hp, c.expect);
        EXPECT_EQ(unit->hp2, c.expect);
        // Completion points are not scaled like hit points; they are taken straight from the new
        // type.
        EXPECT_EQ(unit->cp, 9);
    }
}

TEST_F(TypeChangeTest, ActionPointsFollowTheNewCeiling)
{
    // A type's ceiling is acp-max, or acp-per-turn when acp-max is -1. A unit with points left
    // keeps its share of the ceiling: in the first row 4 of 8 becomes 12 * 4 / 8 = 6, in the third
    // 5 of 10 becomes 6 * 5 / 10 = 3. A unit with none left, or below zero, starts with the new
    // acp-per-turn instead, which is why the fourth row gives 10 and not 12. An old ceiling of 0
    // cannot be divided by and counts as a full share.
    struct Case {
        bool had_act;   // the unit acts before the change
        int oldmax, oldacp; // old "acp-max" and "acp-per-turn"
        int left;        // acp left before the change
        int newmax, newacp, newindep;
        bool acts;       // action state after
        int initacp, acp;
    } cases[] = {
        {true, -1, 8, 4, 12, 10, 0, true, 12, 6},
        {true, -1, 8, 8, -1, 4, 0, true, 4, 4},
        {true, 10, 8, 5, -1, 6, 0, true, 6, 3},
        {true, -1, 8, 0, 12, 10, 0, true, 10, 10},
        {true, -1, 8, -3, -1, 5, 0, true, 5, 5},
        {true, -1, 8, 4, -1, 0, 0, false, 0, 0},
        {true, -1, 8, 4, -1, 0, 1, true, 0, 0},
        {false, -1, 0, 0, -1, 7, 0, true, 7, 7},
        {false, -1, 0, 0, -1, 0, 0, false, 0, 0},
        // An old type that held no acp at all: the unit was full.
        {true, 0, 8, 3, 9, 5, 0, true, 9, 9},
    };
    for (const Case &c : cases) {
        SetUp();
        int a = utype("old");
        int b = utype("new");
        utypes[a].acp_max = static_cast<int16_t>(c.oldmax);
        utypes[a].acp_per_turn = static_cast<int16_t>(c.oldacp);
        utypes[b].acp_max = static_cast<int16_t>(c.newmax);
        utypes[b].acp_per_turn = static_cast<int16_t>(c.newacp);
        utypes[b].acp_independent = static_cast<int16_t>(c.newindep);
        start();
        a_unit *unit = create_unit(a, 0);
        if (c.had_act) {
            // Called without the reset flag so that the state starts at zero; the points left and
            // a pending action are then set by hand.
            init_unit_actorstate(unit, 0);
            ASSERT_NE(unit->act, nullptr);
            unit->act->acp = static_cast<int16_t>(c.left);
            unit->act->nextaction.type = 2;
        }
        ASSERT_EQ(enter_cell(unit, CX, CY), 1);
        change_unit_type(unit, b, -1, nullptr);
        // c is a reference into the array, so the pointer difference is the row's index, which
        // names the failing case.
        SCOPED_TRACE(&c - cases);
        ASSERT_EQ(unit->act != nullptr, c.acts);
        if (!c.acts)
            continue;
        EXPECT_EQ(unit->act->initacp, c.initacp);
        EXPECT_EQ(unit->act->acp, c.acp);
        // The pending action was chosen for the old type and must not survive the change.
        EXPECT_EQ(unit->act->nextaction.type, 0);
    }
}

// Changing to the current type returns before any effect: no rescaled hit points, no display
// calls, no gain or loss counted.
TEST_F(TypeChangeTest, TheSameTypeDoesNothing)
{
    int a = utype("infantry");
    utypes[a].hp_max = 4;
    start();
    // With see_all set, the owner would be shown a redraw, so the empty call list below is a real
    // check. The calls made by entering the cell are cleared away first.
    indepside->see_all = 1;
    a_unit *unit = create_unit(a, 0);
    ASSERT_EQ(enter_cell(unit, CX, CY), 1);
    unit->hp = 2;
    headless::clear();
    change_unit_type(unit, a, H_UNIT_TYPE_CHANGED, nullptr);
    EXPECT_EQ(unit->hp, 2);
    EXPECT_TRUE(headless::calls().empty());
    // The counts are flat arrays with one row per unit type, indexed as type * number of reasons +
    // reason.
    EXPECT_EQ(indepside->gain_counts[a * num_gain_reasons + other_gain], 0);
    EXPECT_EQ(indepside->loss_counts[a * num_loss_reasons + other_loss], 0);
}

TEST_F(TypeChangeTest, ANullUnitIsReported)
{
    utype("infantry");
    start();
    change_unit_type(nullptr, 0, -1, nullptr);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Tried to change the type of a null unit."}));
}

// Where the changed unit ends up: staying in its transport, moved into the
// transport's cell, staying in its cell, or gone.
TEST_F(TypeChangeTest, StayMoveOutOrVanish)
{
    // A unit whose new type still fits in its transport stays there and the terrain is never
    // asked, as the first row shows with both cell flags false. Otherwise it needs both room in
    // the cell and terrain it survives in; missing either one kills it.
    struct Case {
        bool in_transport;
        bool fits_transport; // the new type fits in the transport
        bool fits_cell;      // the new type fits in the cell
        bool survives;       // the new type survives in the terrain
        const char *expect;  // "transport", "cell" or "dead"
    } cases[] = {
        {true, true, false, false, "transport"},
        {true, false, true, true, "cell"},
        {true, false, true, false, "dead"},
        {true, false, false, true, "dead"},
        {false, false, true, true, "cell"},
        {false, false, true, false, "dead"},
        {false, false, false, true, "dead"},
    };
    for (const Case &c : cases) {
        SetUp();
        int plain = ttype("plain");
        int ship = utype("ship");
        int a = utype("old");
        int b = utype("new");
        // With no general capacity, the only room comes from the per-type slots below, so the
        // row's flag alone decides whether the new type fits.
        utypes[ship].capacity = 0;
        set_table("unit-capacity-x", ship, a, 1);
        set_table("unit-capacity-x", ship, b, c.fits_transport ? 1 : 0);
        ttypes[plain].capacity = 4;
        // The terrain holds 4, so a size of 1 fits and a size of 9 cannot fit even in an empty
        // cell.
        set_table("unit-size-in-terrain", b, plain, c.fits_cell ? 1 : 9);
        set_table("vanishes-on", b, plain, c.survives ? 0 : 1);
        start();
        a_unit *unit = create_unit(a, 0);
        a_unit *carrier = nullptr;
        if (c.in_transport) {
            carrier = create_unit(ship, 0);
            ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
            enter_transport(unit, carrier);
            ASSERT_EQ(unit->transport, carrier);
        } else {
            ASSERT_EQ(enter_cell(unit, CX, CY), 1);
        }
        change_unit_type(unit, b, H_UNIT_TYPE_CHANGED, nullptr);
        SCOPED_TRACE(&c - cases);
        // Death is tested first, so a dead unit is not classed by its transport pointer.
        std::string where = !alive(unit)             ? "dead"
                            : unit->transport != nullptr ? "transport"
                                                         : "cell";
        EXPECT_EQ(where, c.expect);
        if (where == "dead") {
            EXPECT_EQ(unit->type, a);  // the change never happened
            EXPECT_EQ(unit->x, -1);
        } else {
            EXPECT_EQ(unit->type, b);
            EXPECT_EQ(unit->x, CX);
            EXPECT_EQ(unit->y, CY);
        }
        if (where == "cell") {
            std::vector<int> stack = stack_ids(CX, CY);
            EXPECT_NE(std::find(stack.begin(), stack.end(), unit->id), stack.end());
        }
        if (carrier != nullptr) {
            // A unit that left or died must also be gone from the carrier's occupant list; a stale
            // pointer there would outlive the move.
            EXPECT_EQ(carrier->occupant == unit, where == "transport");
        }
    }
}

// Out of a full transport into its cell: the unit enters the cell still
// as its old type, so an old type that finds no room there loses the unit
// rather than leaving it alive in no cell.
TEST_F(TypeChangeTest, MovingOutNeedsRoomForTheOldType)
{
    for (int old_size : {1, 9}) {
        SetUp();
        int plain = ttype("plain");
        int ship = utype("ship");
        int a = utype("old");
        int b = utype("new");
        ttypes[plain].capacity = 4;
        // Only the old type gets a slot in the ship, which forces the unit out when it changes.
        set_table("unit-capacity-x", ship, a, 1);
        set_table("unit-size-in-terrain", a, plain, old_size);
        start();
        a_unit *carrier = create_unit(ship, 0);
        ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
        a_unit *unit = create_unit(a, 0);
        // The unit goes aboard straight from creation without entering the cell, because with size
        // 9 against a capacity of 4 it could never have stood there.
        enter_transport(unit, carrier);
        ASSERT_EQ(unit->transport, carrier);
        change_unit_type(unit, b, H_UNIT_TYPE_CHANGED, nullptr);
        SCOPED_TRACE(old_size);
        EXPECT_EQ(carrier->occupant, nullptr);
        if (old_size == 1) {
            EXPECT_TRUE(alive(unit));
            EXPECT_EQ(unit->type, b);
            EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{carrier->id, unit->id}));
        } else {
            EXPECT_FALSE(alive(unit));
            EXPECT_EQ(unit->x, -1);
            EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{carrier->id}));
        }
    }
}

// A type that may not stay on its side goes to the given side, else to
// the independents, as the transport allows; else it vanishes.
TEST_F(TypeChangeTest, SideFallback)
{
    // The given side is tried first, then the independents, and each must match the new type's
    // allowed class. Aboard a transport the new side must also be acceptable to the carrier: a
    // player's carrier needs its side to trust the new one, an independent carrier needs the
    // can-enter-independent entry unless the unit turns independent too. The row with "blue"
    // matches no side at all and dies.
    struct Case {
        const char *allowed;   // "possible-sides" class of the new type
        bool give_newside;
        const char *transport; // "" none, "indep", "player" (side 1)
        bool player_trusts;    // side 1 trusts the target side
        bool enter_indep;      // "can-enter-independent" new type -> ship
        const char *expect;    // "s2", "s0", "dead"
    } cases[] = {
        {"red", true, "", false, false, "s2"},
        {"red", false, "", false, false, "dead"},
        {"independent", false, "", false, false, "s0"},
        {"independent", true, "", false, false, "s0"},
        {"blue", true, "", false, false, "dead"},
        {"red", true, "player", true, false, "s2"},
        {"red", true, "player", false, false, "dead"},
        {"red", true, "indep", false, true, "s2"},
        {"red", true, "indep", false, false, "dead"},
        {"independent", true, "indep", false, false, "s0"},
        {"independent", true, "player", true, false, "s0"},
        {"independent", true, "player", false, false, "dead"},
    };
    for (const Case &c : cases) {
        SetUp();
        int a = utype("old");
        int b = utype("new");
        int ship = utype("ship");
        // Both types have room in the ship, so a death in the transport rows comes from the side
        // rules and not from lack of space.
        set_table("unit-capacity-x", ship, a, 2);
        set_table("unit-capacity-x", ship, b, 2);
        set_table("can-enter-independent", b, ship, c.enter_indep ? 1 : 0);
        utypes[b].possible_sides = new_string(c.allowed);
        start(2);
        a_side *player = sides[1];
        a_side *red = sides[2];
        // The classes can be set only now, as the sides come into being in start(). The player's
        // "green" matches none of the allowed classes, so the unit can never simply stay with its
        // owner.
        player->sideclass = "green";
        red->sideclass = "red";
        a_unit *unit = create_unit(a, 0);
        change_unit_side(unit, player, -1, nullptr);
        std::string tr = c.transport;
        if (tr.empty()) {
            ASSERT_EQ(enter_cell(unit, CX, CY), 1);
            change_unit_side(unit, player, -1, nullptr);
        } else {
            a_unit *carrier = create_unit(ship, 0);
            ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
            if (tr == "player")
                change_unit_side(carrier, player, -1, nullptr);
            enter_transport(unit, carrier);
            change_unit_side(unit, player, -1, nullptr);
            if (c.player_trusts) {
                // Trust is granted after boarding, so it bears on the type change alone. Both
                // possible targets are trusted, red and the independents.
                player->trusts[red->id] = 1;
                player->trusts[indepside->id] = 1;
            }
        }
        ASSERT_EQ(unit->side, player);
        change_unit_type(unit, b, -1, c.give_newside ? red : nullptr);
        SCOPED_TRACE(&c - cases);
        std::string got = alive(unit) ? "s" + std::to_string(unit->side->id) : "dead";
        EXPECT_EQ(got, c.expect);
    }
}

// The steps of a type change as seen from outside: the owner's coverage
// leaves the cell, every side that sees all looks at it, the coverage comes
// back, the sides look again, and the side's display is updated last; the
// counts move and the unit gets its number, stocks and plan.
TEST_F(TypeChangeTest, TheStepsInOrder)
{
    int m = mtype("food");
    int a = utype("infantry");
    int b = utype("armor");
    // A range of 0 keeps the coverage to the unit's own cell, so the recorded redraws all concern
    // that one cell.
    utypes[a].vision_range = 0;
    utypes[b].vision_range = 0;
    utypes[b].opinion_max = 2;
    utypes[b].acp_per_turn = 1;
    // The initial supply of 30 is more than the storage of 20, so the unit must end up with 20.
    set_table("unit-initial-supply", b, m, 30);
    set_table("unit-storage-x", b, m, 20);
    start(2);
    a_side *own = sides[1];
    a_side *watcher = sides[2];
    watcher->see_all = 1;
    own->coverage = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * area.width * area.height));
    a_unit *unit = create_unit(a, 0);
    ASSERT_EQ(enter_cell(unit, CX, CY), 1);
    change_unit_side(unit, own, -1, nullptr);
    ASSERT_EQ(unit->side, own);
    int number_before = unit->number;
    // Set by hand so that the test can see the change mark the cached point value as stale.
    own->point_value_valid = 1;
    headless::clear();
    change_unit_type(unit, b, H_UNIT_TYPE_CHANGED, nullptr);
    std::string s1 = " s" + std::to_string(own->id);
    std::string s2 = " s" + std::to_string(watcher->id);
    std::string cell = " " + std::to_string(CX) + " " + std::to_string(CY);
    // The owner's coverage redraws, the watcher's looks and the side
    // display, in order; the looks and flushes that coverage brings with it
    // are left out.
    std::vector<std::string> steps;
    // rfind with position 0 is a prefix test. The owner's redraws are matched in full including
    // the last argument, while the watcher's calls are kept for whatever cell and argument they
    // carry, so an extra look would break the comparison.
    for (const std::string &call : call_texts())
        if (call == "update_cell_display" + s1 + cell + " 4" ||
            call.rfind("update_cell_display" + s2, 0) == 0 ||
            call.rfind("update_side_display", 0) == 0)
            steps.push_back(call);
    EXPECT_EQ(steps, (std::vector<std::string>{
                                "update_cell_display" + s1 + cell + " 4",
                                "update_cell_display" + s2 + cell + " 1",
                                "update_cell_display" + s1 + cell + " 4",
                                "update_cell_display" + s2 + cell + " 1",
                                "update_side_display" + s1 + " 1",
                            }));
    // Taking the coverage off and putting it back must balance: a missed removal would leave 2
    // here, a missed return 0.
    EXPECT_EQ(own->coverage[cell_index(CX, CY)], 1);
    EXPECT_EQ(own->point_value_valid, 0);
    EXPECT_EQ(own->loss_counts[a * num_loss_reasons + other_loss], 1);
    EXPECT_EQ(own->gain_counts[b * num_gain_reasons + other_gain], 1);
    EXPECT_EQ(number_before, 1);
    EXPECT_EQ(unit->number, 1);
    EXPECT_EQ(unit->supply[m], 20);
    // The old type had neither an opinion range nor action points, so the array and the plan can
    // only come from the type change.
    ASSERT_NE(unit->opinions, nullptr);
    ASSERT_NE(unit->plan, nullptr);
    EXPECT_EQ(unit->plan->type, PLAN_PASSIVE);
    EXPECT_EQ(numlivebytype[a], 0);
    EXPECT_EQ(numlivebytype[b], 1);
    // A wreck counts as a combat loss.
    change_unit_type(unit, a, H_UNIT_WRECKED, nullptr);
    EXPECT_EQ(own->loss_counts[b * num_loss_reasons + combat_loss], 1);
}

// When the new type cannot live in the cell, the unit dies as its old type: the old type's live
// count drops, the new one's never rises.
TEST_F(TypeChangeTest, ADoomedUnitIsReportedInTheDebugOutput)
{
    int t = ttype("sea");
    int a = utype("ship");
    int b = utype("truck");
    set_table("vanishes-on", b, t, 1);
    // The last argument makes the ground sea, the terrain on which the truck vanishes and the ship
    // does not.
    start(1, 12, 10, t);
    a_unit *unit = create_unit(a, 0);
    ASSERT_EQ(enter_cell(unit, CX, CY), 1);
    unit_desig(unit);  // the short type names are made before the capture
    std::string out = debug_output([&] { change_unit_type(unit, b, H_UNIT_TYPE_CHANGED, nullptr); });
    EXPECT_FALSE(alive(unit));
    EXPECT_EQ(unit->type, a);
    // The designation can be built after the death because the record still exists and still has
    // its old type.
    EXPECT_EQ(out, std::string(unit_desig(unit)) +
                       " killed by type change since new type truck could not sit in (5, 5)");
    EXPECT_EQ(numlivebytype[a], 0);
    EXPECT_EQ(numlivebytype[b], 0);
    EXPECT_EQ(stack_ids(CX, CY), std::vector<int>{});
}

// Runs the setup steps by hand instead of through start(), so that the output of init_units alone
// can be captured. The independents' head must exist before that call and must be the same record
// after it.
TEST_F(PoolTest, InitUnitsStartsAFreshBlockAndTheIndependentsHead)
{
    utype("infantry");
    count_terrain_subtypes();
    disallow_more_unit_types();
    init_sides();
    create_side();
    a_unit *head = indepside->unithead;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->id, -1);
    // An empty side list is a head that points to itself, not a null pointer.
    EXPECT_EQ(head->next, head);
    std::string out = debug_output([] { init_units(); });
    EXPECT_EQ(out, "Allocated space for 200 units.\n");
    EXPECT_EQ(indepside->unithead, head);
    EXPECT_EQ(unitlist, nullptr);
    int free_count = 0;
    for (a_unit *u = freeunits; u != nullptr; u = u->next)
        ++free_count;
    EXPECT_EQ(free_count, UNIT_BLOCK_SIZE);
    // A bare record keeps what it had but its type and id.
    a_unit *bare = create_bare_unit(0);
    EXPECT_EQ(bare->id, -1);
    // create_bare_unit takes one record off the free list, 200 down to 199, but assigns no id. The
    // count is taken again by walking the list, since free_count dates from before the call.
    EXPECT_EQ(free_count - 1, [] {
        int n = 0;
        for (a_unit *u = freeunits; u != nullptr; u = u->next)
            ++n;
        return n;
    }());
}

// The advanced fields are started afresh only when a unit turns from a plain type into an advanced
// one. Reach comes from the new type (3), the others get fixed starting values, so the village's
// size 5 and population 40 are dropped.
TEST_F(TypeChangeTest, AdvancedUnitsStartTheirAdvancedFields)
{
    int a = utype("village");
    int b = utype("town");
    int c = utype("city");
    utypes[b].advanced = 1;
    utypes[c].advanced = 1;
    utypes[b].reach = 3;
    start();
    a_unit *unit = create_unit(a, 0);
    ASSERT_EQ(enter_cell(unit, CX, CY), 1);
    unit->size = 5;
    unit->population = 40;
    unit->autobuild = 1;
    unit->cp_stash = 2;
    change_unit_type(unit, b, -1, nullptr);
    EXPECT_EQ((std::vector<int>{unit->size, unit->reach, unit->population, unit->autobuild,
                                unit->cp_stash, unit->curadvance}),
              (std::vector<int>{1, 3, 1, 0, 0, -1}));
    // Advanced to advanced keeps them.
    unit->size = 6;
    change_unit_type(unit, c, -1, nullptr);
    EXPECT_EQ(unit->size, 6);
}

}  // namespace
}  // namespace unit_test
