// The command table: its rows, dispatch by key and by name, and the
// splitting of a command line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ui/ui_fixture.h"

namespace {

using uitest::UiTest;

TEST_F(UiTest, LoadProbe)
{
    EXPECT_NE(unit("trooper"), nullptr);
    EXPECT_NE(unit("marine"), nullptr);
    EXPECT_EQ(unit("marine")->transport, unit("cutter"));
    EXPECT_EQ(unit("cutter")->transport, unit("flattop"));
    EXPECT_TRUE(trusted_side(ones, twos));
    EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{});
}

}  // namespace
