// The field of the role and replanning tests: the roles-field module with
// its two sides, units placed with plans, a strategy record with theaters
// built by hand for the Ones, and readers of plans, goals and agendas.
#ifndef PELKO_TESTS_AI_ROLES_FIXTURE_H
#define PELKO_TESTS_AI_ROLES_FIXTURE_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "core/tables.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "tests/ai/agenda_text.h"
#include "tests/rules/rules_fixture.h"
#include "world/view.h"

namespace rolestest {

using movetest::Cell;

class RolesTest : public movetest::RulesTest {
  protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("roles-field");
        ones = side_n(1);
        twos = side_n(2);
        ASSERT_NE(ones, nullptr);
        ASSERT_NE(twos, nullptr);
    }
    void TearDown() override
    {
        free_strategy(ones);
        free_strategy(twos);
    }

    // A complete unit of the named type with a plan under machine control.
    a_unit *put(const char *type, a_side *side, int x, int y)
    {
        a_unit *u = place(utype(type), side, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        if (u->plan != nullptr)
            u->plan->aicontrol = 1;
        return u;
    }
    // A unit put inside a transport.
    a_unit *put_in(const char *type, a_unit *transport)
    {
        a_unit *u = put(type, transport->side, transport->x, transport->y);
        leave_cell(u);
        enter_transport(u, transport);
        EXPECT_EQ(u->transport, transport);
        return u;
    }

    // Sets one cell of a type table.
    static void set_table(const char *table, int i, int j, int value)
    {
        const int counts[] = {numutypes, nummtypes, numttypes, numatypes};
        for (int n = 0; tabledefns[n].name != nullptr; ++n)
            if (strcmp(tabledefns[n].name, table) == 0) {
                allocate_table(n, 0);
                const int columns = counts[tabledefns[n].index2];
                (*tabledefns[n].table)[i * columns + j] = static_cast<int16_t>(value);
                return;
            }
        ADD_FAILURE() << table;
    }

    // The side knows every cell as plains, except the cells listed, which
    // it has never seen.
    static void known_but(a_side *side, const std::vector<Cell> &unknown)
    {
        if (side->terrain_view == nullptr)
            init_view(side);
        ASSERT_NE(side->terrain_view, nullptr);
        memset(side->terrain_view, 1, static_cast<size_t>(area.width) * area.height);
        for (const Cell &c : unknown)
            side->terrain_view[cell_index(c.x, c.y)] = 0;
    }

    // An empty strategy record for the side, with its theater table and
    // per-cell ids.
    a_strategy *strategy(a_side *side)
    {
        if (side->ai == nullptr) {
            auto *s = static_cast<a_strategy *>(calloc(1, sizeof(a_strategy)));
            s->theatertable = static_cast<a_theater **>(calloc(MAXTHEATERS, sizeof(a_theater *)));
            s->areatheaters = static_cast<uint8_t *>(
                calloc(static_cast<size_t>(area.width) * area.height, 1));
            side->ai = reinterpret_cast<a_ai *>(s);
        }
        return side_strategy(side);
    }
    struct Box {
        int xmin, ymin, xmax, ymax;
    };
    // A new theater at the front of the side's list, covering the cells of
    // the box that lie in the area; its centre is the box's middle and its
    // size the number of those cells unless given.
    a_theater *theater(a_side *side, Box box, int unexplored = 0, int size = -1)
    {
        a_strategy *s = strategy(side);
        auto *t = static_cast<a_theater *>(calloc(1, sizeof(a_theater)));
        t->id = ++s->numtheaters;
        snprintf(t->name, sizeof t->name, "th%d", t->id);
        t->xmin = static_cast<int16_t>(box.xmin);
        t->ymin = static_cast<int16_t>(box.ymin);
        t->xmax = static_cast<int16_t>(box.xmax);
        t->ymax = static_cast<int16_t>(box.ymax);
        t->x = static_cast<int16_t>((box.xmin + box.xmax) / 2);
        t->y = static_cast<int16_t>((box.ymin + box.ymax) / 2);
        t->units_assigned = static_cast<int16_t *>(calloc(numutypes, sizeof(int16_t)));
        int cells = 0;
        for (int x = box.xmin; x <= box.xmax; ++x)
            for (int y = box.ymin; y <= box.ymax; ++y)
                if (in_area(x, y)) {
                    s->areatheaters[cell_index(x, y)] = static_cast<uint8_t>(t->id);
                    ++cells;
                }
        t->size = size >= 0 ? size : cells;
        t->unexplored = static_cast<int16_t>(unexplored);
        t->next = s->theaters;
        s->theaters = t;
        s->theatertable[t->id] = t;
        return t;
    }

    // The agenda as "type args;" per task, the first task first.
    static std::string agenda(const a_unit *u) { return agenda_text(u); }
    // The main goal as "type args;" (the first four arguments), "none".
    static std::string goal(const a_unit *u)
    {
        const a_goal *g = u->plan->goal;
        if (g == nullptr)
            return "none";
        std::string out = goaldefns[g->type].name;
        for (int i = 0; i < 4; ++i)
            out += " " + std::to_string(g->args[i]);
        return out;
    }
    static std::string plan(const a_unit *u) { return plantypenames[u->plan->type]; }

    a_side *ones = nullptr;
    a_side *twos = nullptr;
};

}  // namespace rolestest

#endif
