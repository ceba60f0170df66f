// The field of the tests of failing tasks and carriers: the react-field
// module with the Reds run by the general player, units put with plans
// under machine control, theaters made by hand, generator states chosen
// for the draws a case wants, and readers of agendas.
#ifndef PELKO_TESTS_AI_REACT_FIXTURE_H
#define PELKO_TESTS_AI_REACT_FIXTURE_H

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "tests/ai/agenda_text.h"
#include "tests/ai/mplayer_support.h"
#include "tests/plans/plans_support.h"
#include "world/view.h"

namespace reacttest {

// What one draw must come out as, from the generator state v after it:
// xrandom (n) gives n x v / 134456 for that draw.
using Want = std::function<bool(int32_t)>;
inline int drawn(int n, int32_t v) { return static_cast<int>(int64_t{n} * v / 134456); }
const Want odd = [](int32_t v) { return drawn(257, v) % 2 == 1; };
const Want even = [](int32_t v) { return drawn(257, v) % 2 == 0; };
const Want yes80 = [](int32_t v) { return drawn(100, v) < 80; };  // probability (80) succeeds
const Want no80 = [](int32_t v) { return drawn(100, v) >= 80; };
inline Want both(Want a, Want b)
{
    return [a, b](int32_t v) { return a(v) && b(v); };
}

// A generator state whose next draws come out as wanted, in order.
inline int32_t state_for(const std::vector<Want> &wants)
{
    return planstest::state_where([&wants] {
        for (const Want &want : wants) {
            xrandom(1);
            if (!want(randstate))
                return false;
        }
        return true;
    });
}

class ReactTest : public movetest::MplayerTest {
  protected:
    void SetUp() override
    {
        MplayerTest::SetUp();
        start("react-field");
        trooper = utype("trooper");
        truck = utype("truck");
        barge = utype("barge");
        golem = utype("golem");
        post = utype("post");
        depot = utype("depot");
        plain = ttype("plain");
        peak = ttype("peak");
        sea = ttype("sea");
        pelko_test::set_table("zz-basic-hit-worth", trooper, trooper, 5);
        pelko_test::set_table("zz-basic-hit-worth", trooper, post, 0);
    }

    // A complete unit of the type with a plan of the type under machine
    // control.
    a_unit *put(int type, a_side *side, int x, int y, int plantype = PLAN_OFFENSIVE)
    {
        a_unit *u = place(type, side, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        EXPECT_NE(u->plan, nullptr);
        if (u->plan != nullptr) {
            u->plan->type = plantype;
            u->plan->aicontrol = 1;
        }
        return u;
    }
    // The same, carried by the transport.
    a_unit *put_in(int type, a_unit *transport)
    {
        a_unit *u = put(type, transport->side, transport->x, transport->y);
        leave_cell(u);
        enter_transport(u, transport);
        EXPECT_EQ(u->transport, transport);
        return u;
    }
    // The six neighbours of the unit's cell become terrain t.
    static void ring(const a_unit *u, int t)
    {
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx = 0, ny = 0;
            ASSERT_TRUE(point_in_dir(u->x, u->y, dir, &nx, &ny));
            set_terrain_at(nx, ny, t);
        }
    }
    // A theater of the side holding the one cell (x, y) (and the other
    // cells listed), never seen by the side.
    a_theater *theater_of(a_side *side, int x, int y, const std::vector<movetest::Cell> &more = {})
    {
        a_strategy *s = side_strategy(side);
        a_theater *t = create_theater(side);
        EXPECT_NE(t, nullptr);
        snprintf(t->name, sizeof t->name, "th%d", t->id);
        t->x = t->xmin = t->xmax = static_cast<int16_t>(x);
        t->y = t->ymin = t->ymax = static_cast<int16_t>(y);
        t->size = 1;
        s->areatheaters[cell_index(x, y)] = static_cast<uint8_t>(t->id);
        for (const movetest::Cell &c : more)
            s->areatheaters[cell_index(c.x, c.y)] = static_cast<uint8_t>(t->id);
        if (side->terrain_view == nullptr)
            init_view(side);
        if (side->terrain_view != nullptr)
            side->terrain_view[cell_index(x, y)] = 0;
        return t;
    }

    // The agenda as "type args;" per task, the first task first.
    static std::string agenda(const a_unit *u) { return agenda_text(u); }
    static std::string id(const a_unit *u) { return std::to_string(u->id); }

    int trooper = -1, truck = -1, barge = -1, golem = -1, post = -1, depot = -1;
    int plain = -1, peak = -1, sea = -1;
};

}  // namespace reacttest

#endif
