// The game of the interface tests (tests/ui/lib/ui-game.g), loaded through
// the reader and the setup steps, with the first side shown and helpers
// that select units and run commands the way a front end does.
#ifndef PELKO_TESTS_UI_UI_FIXTURE_H
#define PELKO_TESTS_UI_UI_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/commands.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "plans/plan.h"
#include "tests/rules/rules_fixture.h"
#include "ui/cmd.h"
#include "ui/ui.h"

namespace uitest {

class UiTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("ui-game");
        ones = side_n(1);
        twos = side_n(2);
        threes = side_n(3);
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            headless::set_active(side, true);
        headless::clear();
    }
    void TearDown() override { packet_sender = send_packet; }

    // Runs a key with a prefix (-1: none) for the side, its unit selected.
    void key(int k, a_unit *selected = nullptr, int prefix = -1, a_side *side = nullptr)
    {
        side = side != nullptr ? side : ones;
        headless::select_units(selected != nullptr ? std::vector<a_unit *>{selected}
                                                   : std::vector<a_unit *>{});
        side->prefixarg = prefix;
        execute_command(side, k);
    }
    void line(const char *text, a_side *side = nullptr, int prefix = -1)
    {
        side = side != nullptr ? side : ones;
        side->prefixarg = prefix;
        execute_long_command(side, text);
    }
    // The notices of the run so far, and the cmd_error texts.
    static std::vector<std::string> notices() { return pelko_test::undated_notice_texts(); }
    static std::vector<std::string> errors()
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls())
            if (c.name == "cmd_error")
                out.push_back(c.text);
        return out;
    }

    a_side *ones = nullptr, *twos = nullptr, *threes = nullptr;
};

}  // namespace uitest

#endif
