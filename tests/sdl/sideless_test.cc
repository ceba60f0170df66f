// A copy of the game program that shows no side of its own (no display
// side, as for a copy the game gave no side) can still quit: "Q" ends the
// program with status 0, and every other key does nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "setup/cmdline.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/child.h"

namespace {

using sdl_test::SdlTest;

class SidelessTest : public SdlTest {
  protected:
    void SetUp() override
    {
        SdlTest::SetUp();
        open_window(400, 300);
        open_screen();
        dside = nullptr;
    }
};

TEST_F(SidelessTest, OnlyQuitWorksWithoutADisplaySide)
{
    struct Case {
        const char *keys;
        int status;  // 7: the program did not end
    } cases[] = {{"S", 7}, {"x ", 7}, {"Q", 0}, {"SQ", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        pelko_test::ChildRun run = pelko_test::run_in_child([&] {
            throw_command_line_exits(true);
            int status = 7;
            try {
                for (const char *k = c.keys; *k != '\0'; ++k)
                    handle_key(*k);
            } catch (const command_line_exit &end) {
                status = end.status;
            }
            fflush(stdout);
            _exit(status);
        });
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
    }
}

}  // namespace
