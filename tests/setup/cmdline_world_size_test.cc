// A world size on the command line without a width above 0 sets no size:
// it is reported as a warning where it is read, as the sizes an area
// refuses are, and the sizes that set a width are read without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/frontend.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/support/engine.h"

namespace {

class WorldSizeOption : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        throw_command_line_exits(true);
        headless::throw_init_errors(true);
    }
};

TEST_F(WorldSizeOption, NoWidthAboveZeroIsWarnedAndIgnored)
{
    struct Case {
        const char *arg;
        bool warned;
    } cases[] = {
        {"-5x10", true}, {"abcx10", true},    {"0", true},     {"x5", true},   {"-0x3W9", true},
        {"60", false},   {"80x40W320", false}, {"1x-4", false}, {"7abc", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arg);
        reset_engine();
        init_data_structures();
        std::vector<std::string> texts = {"p", "-M", c.arg};
        std::vector<char *> argv;
        for (std::string &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        for (int pass : {0, 1, 2})
            parse_command_line(static_cast<int>(texts.size()), argv.data(), pass);
        std::vector<std::string> warnings;
        for (const headless::Report &report : headless::reports())
            if (report.kind == headless::ReportKind::InitWarning)
                warnings.push_back(report.text);
        if (c.warned) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0],
                      std::string("world size \"") + c.arg + "\" has no width above 0, -M ignored");
            EXPECT_LE(option_world_width, 0);
        } else {
            EXPECT_TRUE(warnings.empty());
            EXPECT_GT(option_world_width, 0);
        }
    }
}

}  // namespace
