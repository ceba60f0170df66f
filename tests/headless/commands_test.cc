// The headless front end's commands: each records its call and does
// nothing else; cmd_error records its bounded message and tells the side;
// the selection is what a test chose, and the reset forgets it.
#include <gtest/gtest.h>

#include <string>

#include "core/frontend.h"
#include "core/util.h"
#include "headless/commands.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "ui/cmd.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Each test gets a bare engine with one side whose display is active. The records are cleared as
// the last step of the set-up, so the counts and indexes in a test start from its own first call.
class HeadlessCommands : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        init_sides();
        side = create_side();
        headless::set_active(side, true);
        headless::clear();
    }
    a_side *side = nullptr;
};

TEST_F(HeadlessCommands, OwnCommandsOnlyRecord)
{
    // The prefix argument is set once and shows up as 12 in both calls, so running the first
    // command leaves it in place. A command typed by name has no key, hence the 0 where the first
    // call has 'm'. The blanks around "Big Bertha" are stripped, the one inside is kept.
    side->prefixarg = 12;
    execute_command(side, 'm');
    execute_long_command(side, "name  Big Bertha ");
    ASSERT_EQ(headless::calls().size(), 2u);
    const headless::Call &first = headless::calls()[0];
    EXPECT_EQ(first.name, "do_move_to");
    EXPECT_EQ(first.side, side);
    EXPECT_EQ(first.args, (std::vector<int>{'m', 12}));
    EXPECT_EQ(first.text, "");
    const headless::Call &second = headless::calls()[1];
    EXPECT_EQ(second.name, "do_name");
    EXPECT_EQ(second.args, (std::vector<int>{0, 12}));
    EXPECT_EQ(second.text, "Big Bertha");
    EXPECT_TRUE(headless::notices().empty());
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(HeadlessCommands, ErrorsAreBoundedRecordedAndTold)
{
    std::string long_text(1000, 'z');
    cmd_error(side, "%s and %d", long_text.c_str(), 5);
    cmd_error(side, "%s", "");
    ASSERT_EQ(headless::calls().size(), 2u);
    EXPECT_EQ(headless::calls()[0].name, "cmd_error");
    // The 1000 letters alone overrun the buffer, so " and 5" is cut off and BUFSIZE - 1 letters
    // remain. This holds only while BUFSIZE is at most 1001.
    EXPECT_EQ(headless::calls()[0].text, std::string(BUFSIZE - 1, 'z'));
    EXPECT_EQ(headless::calls()[1].text, "");
    // The empty message is recorded but not told.
    ASSERT_EQ(headless::notices().size(), 1u);
    EXPECT_EQ(headless::notices()[0].side, side);
}

TEST_F(HeadlessCommands, SelectionUntilTheReset)
{
    EXPECT_EQ(get_selected_units(side)->numunits, 0);
    // Only the address matters: the pointer is stored and compared, never followed. The null entry
    // counts as a selected unit too, so numunits is 2.
    a_unit *fake = reinterpret_cast<a_unit *>(&side);
    headless::select_units({fake, nullptr});
    a_unitvector *v = get_selected_units(side);
    ASSERT_EQ(v->numunits, 2);
    EXPECT_EQ(v->units[0].unit, fake);
    EXPECT_EQ(v->units[1].unit, nullptr);
    reset_frontend();
    EXPECT_EQ(get_selected_units(side)->numunits, 0);
}

}  // namespace
