// The fixture of the plan-review tests: the review-field module loaded
// with a strategy record for the Reds, units put with plans under machine
// control, readers of plans and agendas, and the replay of coin flips.
#ifndef PELKO_TESTS_AI_REVIEW_SUPPORT_H
#define PELKO_TESTS_AI_REVIEW_SUPPORT_H

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/ai/agenda_text.h"
#include "tests/ai/mplayer_support.h"

namespace movetest {

class ReviewTest : public MplayerTest {
  protected:
    void SetUp() override
    {
        MplayerTest::SetUp();
        restart();
    }
    // A fresh game with a fresh strategy for the Reds.
    void restart(const char *module = "review-field")
    {
        TearDown();
        start(module);
        next_cell = 0;
    }

    // A complete unit of the type for the side, with a plan of that type
    // under machine control (or not), each in a cell of its own.
    a_unit *put(const char *type, int plantype, a_side *side = nullptr, bool aicontrol = true)
    {
        int x = 0, y = 0;
        free_cell(next_cell++, &x, &y);
        a_unit *u = place(utype(type), side != nullptr ? side : reds, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        EXPECT_NE(u->plan, nullptr) << type;
        u->plan->aicontrol = aicontrol ? 1 : 0;
        u->plan->type = plantype;
        return u;
    }
    // The n-th cell inside the area, row by row from the middle row.
    static void free_cell(int n, int *x, int *y)
    {
        for (int row = 0; row < area.height; ++row) {
            const int cy = area.height / 2 + (row % 2 == 0 ? row / 2 : -(row + 1) / 2);
            for (int cx = 0; cx < area.width; ++cx)
                if (inside_area(cx, cy) && n-- == 0) {
                    *x = cx;
                    *y = cy;
                    return;
                }
        }
        ADD_FAILURE() << "no room for another unit";
    }
    // A new main goal of the type for the unit, for its side.
    static a_goal *give_goal(a_unit *u, int goaltype, std::vector<int> args = {})
    {
        a_goal *goal = create_goal(goaltype, u->side, 1);
        for (size_t i = 0; i < args.size() && i < 6; ++i)
            goal->args[i] = args[i];
        set_unit_main_goal(u->side, u, goal);
        return goal;
    }
    // An incomplete unit of the type with cp points, in the builder's cell,
    // that the builder's build task works on.
    a_unit *project(a_unit *builder, const char *type, int cp)
    {
        a_unit *p = place(utype(type), builder->side, builder->x, builder->y);
        p->cp = static_cast<int16_t>(cp);
        resume_build_task(builder, p, 1, 0, 0);
        EXPECT_FALSE(completed(p));
        return p;
    }

    // What the side's review writes to the debug output.
    std::string review(void (*fn)(a_side *), a_side *side)
    {
        return pelko_test::debug_output(dmfp, DebugM, [&] { fn(side); });
    }

    // The agenda as "type args;" per task, the first task first.
    static std::string agenda(const a_unit *u) { return agenda_text(u); }
    static std::string plan(const a_unit *u) { return plantypenames[u->plan->type]; }
    static std::string desig(const a_unit *u) { return unit_desig(u); }
    // Replanned: a Passive plan with no agenda and no goal.
    static bool replanned(const a_unit *u)
    {
        return u->plan->type == PLAN_PASSIVE && u->plan->tasks == nullptr
               && u->plan->goal == nullptr;
    }

    // The coin flips that n draws of xrandom(257) from the state give
    // (true for odd); the generator is left as it was.
    static std::vector<bool> flips_from(int32_t state, uint64_t n)
    {
        const int32_t now = randstate;
        const uint64_t draws = random_draws;
        randstate = state;
        std::vector<bool> out;
        for (uint64_t i = 0; i < n; ++i)
            out.push_back(xrandom(257) % 2 == 1);
        randstate = now;
        random_draws = draws;
        return out;
    }

    // The units in the order of their side's list, which the reviews
    // follow.
    static std::vector<a_unit *> in_side_order(const std::vector<a_unit *> &units)
    {
        std::vector<a_unit *> out;
        if (units.empty())
            return out;
        for (a_unit *u : pelko_test::side_units(units[0]->side))
            if (std::find(units.begin(), units.end(), u) != units.end())
                out.push_back(u);
        EXPECT_EQ(out.size(), units.size());
        return out;
    }

    int next_cell = 0;
};

}  // namespace movetest

#endif
