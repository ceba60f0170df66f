// The statistics file of a game played to its end without a screen: a
// module of three unit types that occur and one that never does, whose
// blues lose at once to the reds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/timestuff.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/driver.h"
#include "headless/startup.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"

namespace {

int64_t pinned_clock() { return 946684800; }

std::vector<std::string> split(const std::string &text, const std::string &by)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at = text.find(by); at != std::string::npos; at = text.find(by, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + by.size();
    }
    out.push_back(text.substr(from));
    return out;
}

std::vector<std::string> lines_of(const std::string &text) { return split(text, "\n"); }

// The numbers of the rows of a section's gains and losses table, column
// by column: the four gains, their sum, the seven losses, their sum and
// the total, a blank column read as 0.
std::vector<std::vector<int>> unit_table(const std::string &section)
{
    std::vector<std::vector<int>> rows;
    const std::vector<std::string> lines = lines_of(section);
    size_t i = 0;
    while (i < lines.size() && lines[i].rfind(" Unit Type ", 0) != 0)
        ++i;
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
        const std::string &line = lines[i];
        std::vector<int> row;
        size_t at = 11;  // after the type's name
        auto column = [&](size_t width) {
            row.push_back(std::atoi(line.substr(at, width).c_str()));
            at += width;
        };
        for (int r = 0; r < 4; ++r)
            column(4);
        column(7);  // "  %3d |"
        for (int r = 0; r < 7; ++r)
            column(4);
        column(7);
        column(5);
        rows.push_back(row);
    }
    return rows;
}

class StatsGameTest : public pelko_test::EngineTest {
  protected:
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir home;

    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("PELKO_HOME", home.path().c_str(), 1);
        unsetenv("PELKOSTATSFILE");
    }

    bool start()
    {
        std::vector<std::string> words = {"pelko", "-g", "stats", "-L",
                                          std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                          "-R", "5", "-r"};
        pelko_test::start_up_headless(words);
        wall_clock = pinned_clock;
        if (mainmodule == nullptr || !mainmodule->loaded)
            return false;
        return headless::launch_game() == 1;
    }
};

TEST_F(StatsGameTest, TheFileOfAGamePlayedToItsEnd)
{
    ASSERT_TRUE(start());
    statistics_wanted = 1;
    headless::drive_options options;
    options.max_passes = 2000;
    headless::drive_result r = headless::drive_game(options);
    EXPECT_FALSE(r.capped);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(statistics_dumped, 1);
    const std::string got = home.read("PelkoStats.txt");
    const std::string want =
        pelko_test::read_file(std::string(PELKO_TEST_DATA_DIR) + "/lib/stats-expected.txt");
    const std::vector<std::string> got_lines = lines_of(got), want_lines = lines_of(want);
    for (size_t i = 0; i < got_lines.size() && i < want_lines.size(); ++i)
        EXPECT_EQ(got_lines[i], want_lines[i]) << "line " << i + 1;
    EXPECT_EQ(got_lines.size(), want_lines.size());
    // Sections per side, after the game's; no form feed after the last.
    const std::vector<std::string> sections = split(got, "\f\n");
    int sides = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        ++sides;
    ASSERT_EQ(sections.size(), static_cast<size_t>(sides + 1));
    EXPECT_NE(got.substr(got.size() - 2), "\f\n");
    // Every count of the game's gains and losses table is the sum of the
    // sides' counts in its column.
    const std::vector<std::vector<int>> whole = unit_table(sections[0]);
    std::vector<std::vector<int>> summed(whole.size(), std::vector<int>(whole[0].size(), 0));
    for (size_t s = 1; s < sections.size(); ++s) {
        const std::vector<std::vector<int>> table = unit_table(sections[s]);
        ASSERT_EQ(table.size(), whole.size());
        for (size_t row = 0; row < table.size(); ++row)
            for (size_t col = 0; col < table[row].size(); ++col)
                summed[row][col] += table[row][col];
    }
    EXPECT_EQ(summed, whole);
}

}  // namespace
