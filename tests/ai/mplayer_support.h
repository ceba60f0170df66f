// The fixture of the general machine player's tests: one of the small
// two-side games of tests/ai/lib loaded, a strategy record made for a side
// by hand, and the records given back at the end.
#ifndef PELKO_TESTS_AI_MPLAYER_SUPPORT_H
#define PELKO_TESTS_AI_MPLAYER_SUPPORT_H

#include <string>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"
#include "plans/plan.h"
#include "tests/rules/rules_fixture.h"
#include "world/view.h"

namespace movetest {

class MplayerTest : public RulesTest {
  protected:
    // Loads the game and gives the first side a fresh strategy.
    void start(const char *module = "mplayer-field", const char *settings = nullptr)
    {
        load(module, settings);
        reds = side_n(1);
        blues = side_n(2);
        ASSERT_NE(reds, nullptr);
        ASSERT_NE(blues, nullptr);
        create_strategy(reds);
        strategy = side_strategy(reds);
        ASSERT_NE(strategy, nullptr);
    }
    void TearDown() override
    {
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            free_strategy(side);
    }
    // The name of the side's theater at the cell, "-" for none.
    static std::string theater_name(a_side *side, int x, int y)
    {
        a_theater *theater = theater_at(side, x, y);
        return theater != nullptr ? theater->name : "-";
    }
    // The side sees every cell, then the listed ones not.
    static void explored(a_side *side)
    {
        if (side->terrain_view == nullptr)
            init_view(side);
        ASSERT_NE(side->terrain_view, nullptr);
        memset(side->terrain_view, 1, static_cast<size_t>(area.width) * area.height);
    }
    a_side *reds = nullptr;
    a_side *blues = nullptr;
    a_strategy *strategy = nullptr;
};

}  // namespace movetest

#endif
