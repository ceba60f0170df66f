// Ids and counters at the ends of their ranges: unit ids and past-unit ids
// run out instead of wrapping, and a type whose parts or hp the module left
// below 1 divides as if they were 1.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "headless/frontend.h"
#include "tests/world/vision_fixture.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

class NumberLimits : public vision_test::VisionTest {
  protected:
    void begin()
    {
        foot = utype("foot");
        tank = utype("tank");
        start(2);
        init_history();
        start_history();
        headless::clear();
    }

    static int count_reports(const std::string &text)
    {
        int n = 0;
        for (const std::string &t : report_texts())
            n += t == text;
        return n;
    }

    static int past_unit_count()
    {
        int n = 0;
        for (a_pastunit *p = past_unit_list; p != nullptr; p = p->next)
            ++n;
        return n;
    }

    int foot = -1, tank = -1;
};

// From each starting point the ids go up to the highest one and stop there:
// no unit gets an id at or past INT32_MAX, a refusal takes no record and
// counts no unit, and the run is told once.
TEST_F(NumberLimits, UnitIdsStopAtTheHighestId)
{
    struct Case {
        int32_t start;
        int made;
    } cases[] = {
        {highest_unit_id - 2, 3},
        {highest_unit_id, 1},
        {INT32_MAX, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        reset_engine();
        SetUp();
        begin();
        nextid = c.start;
        std::vector<int32_t> ids;
        for (int i = 0; i < 6; ++i) {
            a_unit *unit = create_unit(foot, 0);
            if (unit == nullptr)
                continue;
            ids.push_back(unit->id);
            EXPECT_EQ(unit_with_id(unit->id), unit);
        }
        ASSERT_EQ(static_cast<int>(ids.size()), c.made);
        for (int i = 0; i < c.made; ++i)
            EXPECT_EQ(ids[i], c.start + i);
        EXPECT_EQ(numunits, c.made);
        EXPECT_EQ(numliveunits, c.made);
        EXPECT_EQ(numlivebytype[foot], c.made);
        EXPECT_EQ(nextid, c.made > 0 ? INT32_MAX : c.start);
        EXPECT_EQ(report_texts(), std::vector<std::string>{"No more unit ids"});
    }
}

// With no past-unit id left, a unit still dies, changes side, name and type;
// no past unit is made, its events name none, the losses still count, and
// the run is told once.
TEST_F(NumberLimits, PastUnitIdsStopAtTheLowestId)
{
    begin();
    a_unit *a = place(foot, sides[1], CX, CY);
    a_unit *b = place(foot, sides[1], CX + 1, CY);
    a_unit *c = place(foot, sides[1], CX - 1, CY);
    a_unit *d = place(foot, sides[1], CX, CY + 1);
    // The last id the counter hands out, then none.
    next_past_unit_id = INT32_MIN + 2;
    kill_unit(a, H_UNIT_KILLED);
    ASSERT_EQ(past_unit_count(), 1);
    EXPECT_EQ(past_unit_list->id, INT32_MIN + 2);
    kill_unit(b, H_UNIT_KILLED);
    ASSERT_EQ(past_unit_count(), 2);
    EXPECT_EQ(past_unit_list->next->id, INT32_MIN + 1);
    EXPECT_EQ(next_past_unit_id, INT32_MIN);
    headless::clear();
    int losses = total_loss(sides[1], foot);
    kill_unit(c, H_UNIT_KILLED);
    EXPECT_FALSE(alive(c));
    EXPECT_EQ(total_loss(sides[1], foot), losses + 1);
    change_unit_side(d, sides[2], H_UNIT_CAPTURED, nullptr);
    EXPECT_EQ(d->side, sides[2]);
    set_unit_name(sides[2], d, "Later");
    EXPECT_STREQ(d->name, "Later");
    change_unit_type(d, tank, H_UNIT_TYPE_CHANGED, nullptr);
    EXPECT_EQ(d->type, tank);
    EXPECT_EQ(past_unit_count(), 2);
    EXPECT_EQ(next_past_unit_id, INT32_MIN);
    EXPECT_EQ(count_reports("No more past unit ids"), 1);
    // The events of the four changes name no past unit.
    std::vector<int> kinds;
    for (a_histevent *e = history->next; e != history; e = e->next) {
        if (e->type == H_UNIT_KILLED && e->data[0] >= 0)
            kinds.push_back(e->type);
        if (e->type == H_UNIT_CAPTURED || e->type == H_UNIT_NAME_CHANGED
            || e->type == H_UNIT_TYPE_CHANGED) {
            EXPECT_EQ(e->data[0], 0);
            kinds.push_back(e->type);
        }
    }
    EXPECT_EQ(kinds, (std::vector<int>{H_UNIT_KILLED, H_UNIT_CAPTURED, H_UNIT_NAME_CHANGED,
                                       H_UNIT_TYPE_CHANGED}));
    for (a_pastunit *p = past_unit_list; p != nullptr; p = p->next)
        EXPECT_LT(p->id, 0);
}

// Ids given to past units move the counter below them; at the lowest id it
// stays, and then no automatic id is handed out.
TEST_F(NumberLimits, GivenPastIdsAtTheLimits)
{
    begin();
    struct Case {
        int32_t given;
        int32_t next;  // the counter afterwards
    } cases[] = {
        {-5, -6},
        {-32768, -32769},
        {-INT32_MAX, INT32_MIN},
        {INT32_MIN, INT32_MIN},
        {-3, INT32_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        a_pastunit *past = create_past_unit(foot, c.given);
        ASSERT_NE(past, nullptr);
        EXPECT_EQ(past->id, c.given);
        EXPECT_EQ(next_past_unit_id, c.next);
    }
    EXPECT_EQ(create_past_unit(foot, 0), nullptr);
    EXPECT_EQ(create_past_unit(tank, 0), nullptr);
    EXPECT_EQ(past_unit_count(), 5);
    EXPECT_EQ(report_texts(), std::vector<std::string>{"No more past unit ids"});
    // A new log starts the counter again and would warn again.
    init_history();
    a_pastunit *fresh = create_past_unit(foot, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->id, -2);
}

// Parts and hp below 1 (which a module can give, with a warning) divide as
// 1: completeness is the whole cp, and a type change from such a type keeps
// the hp scaled by the new type's hp-max.
TEST_F(NumberLimits, PartsAndHpBelowOneDivideAsOne)
{
    foot = utype("foot");
    tank = utype("tank");
    utypes[foot].parts_max = 0;
    utypes[foot].cp = 9;
    utypes[foot].hp_max = 0;
    utypes[tank].parts_max = -1;
    utypes[tank].cp = 7;
    utypes[tank].hp_max = 5;
    start(1);
    a_unit *unit = place(tank, sides[1], CX, CY);
    EXPECT_EQ(completenesses[foot], 9);
    EXPECT_EQ(completenesses[tank], 7);
    change_unit_type(unit, foot, -1, nullptr);
    ASSERT_EQ(unit->type, foot);
    unit->hp = 3;
    change_unit_type(unit, tank, -1, nullptr);
    ASSERT_EQ(unit->type, tank);
    EXPECT_EQ(unit->hp, 15);
}

}  // namespace
