// The PostScript writer's text helpers: the width tables against the font
// metric files they are made from, string widths, escaping, the terrain
// pattern maker's refusals and the placement of unit legends in a
// neighbouring cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/text.h"
#include "tests/support/world_build.h"
#include "ui/ps.h"

namespace {

using PsTextTest = pelko_test::EngineTest;

// The WX widths of the coded characters of one metrics file.
std::map<int, int> afm_widths(const std::string &path)
{
    std::map<int, int> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        int code = 0, width = 0;
        if (std::sscanf(line.c_str(), "C %d ; WX %d ;", &code, &width) == 2)
            out[code] = width;
    }
    return out;
}

std::vector<std::string> afm_files()
{
    std::vector<std::string> out;
    std::stringstream all(PELKO_AFM_FILES);
    std::string path;
    while (std::getline(all, path, ':'))
        out.push_back(path);
    return out;
}

int width_of(int font, char c) { return ps_char_widths[font][c - ps_first_width_char]; }

TEST_F(PsTextTest, WidthTablesMatchTheMetricFiles)
{
    std::vector<std::string> files = afm_files();
    ASSERT_EQ(files.size(), 3u);
    for (int font = 0; font < 3; ++font) {
        std::map<int, int> afm = afm_widths(files[font]);
        ASSERT_GE(afm.size(), 95u) << files[font];
        for (char c : std::string(" !(),.09:AMWXZ\\^_aimwz{|}~"))
            EXPECT_EQ(width_of(font, c), afm.at(c)) << files[font] << " '" << c << "'";
    }
    // The published widths of the three fonts, for a few letters.
    EXPECT_EQ(width_of(0, 'A'), 547);
    EXPECT_EQ(width_of(1, 'A'), 667);
    EXPECT_EQ(width_of(2, 'A'), 722);
    EXPECT_EQ(width_of(1, ' '), 278);
    EXPECT_EQ(width_of(2, 'i'), 278);
    EXPECT_EQ(width_of(1, 'm'), 833);
}

TEST_F(PsTextTest, StringWidths)
{
    const int X = width_of(1, 'X');
    struct Case {
        const char *text;
        int font, width;
    };
    const Case cases[] = {
        {"", 1, 0},
        {"AW", 0, width_of(0, 'A') + width_of(0, 'W')},
        {"AW", 1, width_of(1, 'A') + width_of(1, 'W')},
        {"AW", 2, width_of(2, 'A') + width_of(2, 'W')},
        // The backslash of an escape is not counted; one at the end ends
        // the text.
        {"\\(a\\)", 1, 2 * width_of(1, '(') + width_of(1, 'a')},
        {"a\\", 1, width_of(1, 'a')},
        // Control characters and DEL count as "X".
        {"\t\x7f", 1, 2 * X},
        // A font out of range is Helvetica.
        {"m", 7, width_of(1, 'm')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ps_string_width(c.text, c.font), c.width) << c.text << " " << c.font;
    EXPECT_TRUE(headless::reports().empty());
    // A byte above 127 (a negative char on this machine) is warned about
    // and counts as "X".
    EXPECT_EQ(ps_string_width("a\xc3\xa9", 1), width_of(1, 'a') + 2 * X);
    EXPECT_EQ(pelko_test::report_texts(),
              (std::vector<std::string>{"disallowed char 195 in PS string",
                                        "disallowed char 169 in PS string"}));
}

TEST_F(PsTextTest, EscapedStrings)
{
    struct Case {
        std::string text, escaped;
    };
    std::string many(200, '('), cut, odd = "x";
    for (int i = 0; i < 126; ++i)
        cut += "\\(";
    for (int i = 0; i < 125; ++i)
        odd += "\\(";
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a(b)c\\d", "a\\(b\\)c\\\\d"},
        {std::string(300, 'a'), std::string(252, 'a')},
        // Cut at 252 characters, never between a backslash and what it
        // escapes.
        {many, cut},
        {"x" + many, odd},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::string(ps_escape_string(c.text.c_str())), c.escaped) << c.text;
    EXPECT_EQ(std::string(ps_escape_string(nullptr)), "");
}

TEST_F(PsTextTest, PatternsOnlyForEightByEightTiles)
{
    uint64_t before = random_draws;
    EXPECT_EQ(make_ps_pattern(nullptr, 8, 8, 1, 0, 1), "00");
    EXPECT_EQ(make_ps_pattern("", 8, 8, 1, 0, 1), "00");
    // A picture that is not an 8 by 8 tile goes through unchanged.
    EXPECT_EQ(make_ps_pattern("0f0f", 8, 2, 0, 0, 1), "0f0f");
    EXPECT_EQ(make_ps_pattern("0f0f0f0f", 16, 2, 1, 0, 1), "0f0f0f0f");
    // An 8 by 8 tile needs 16 digits.
    EXPECT_EQ(make_ps_pattern("ffffffffffffff", 8, 8, 1, 0, 1), "00");
    EXPECT_EQ(random_draws, before);
    // A full tile at level 0 fills the hexagon, one draw a bit; at level 16
    // it keeps nothing, at the same draws.
    std::string full = make_ps_pattern("ffffffffffffffff", 8, 8, 1, 0, 1);
    uint64_t draws = random_draws - before;
    ASSERT_EQ(full.size(), 256u);
    int bits = 0;
    for (char c : full)
        bits += __builtin_popcount(std::stoul(std::string(1, c), nullptr, 16));
    EXPECT_EQ(static_cast<uint64_t>(bits), draws);
    // Rows 8 to 23 are inside the hexagon from edge to edge.
    EXPECT_EQ(full.substr(8 * 8, 8 * 16), std::string(8 * 16, 'f'));
    EXPECT_EQ(full.substr(0, 8), "00018000");
    EXPECT_EQ(full.substr(8 * 31, 8), "00018000");
    before = random_draws;
    EXPECT_EQ(make_ps_pattern("ffffffffffffffff", 8, 8, 1, 16, 1), std::string(256, '0'));
    EXPECT_EQ(random_draws - before, draws);
}

// The legends of a unit in the neighbour in each direction, from the box
// origin (0, 0), and the slots they take.
TEST_F(PsTextTest, UnitLegendSlots)
{
    struct Case {
        const char *name, *counts;
        uint8_t flags;
        int dir;
        int result;
        uint8_t flags_after;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // E, both free: the name up (raised by 2), the counts below it.
        {"Ann", "(+ 1 s)", 0x10, 1, 1, 0x13,
         {"gsave 28 2.3094 translate (Ann) nlu grestore",
          "gsave 28 -1.1547 translate ((+ 1 s)) nld grestore"}},
        // NE raises the name by 3.
        {"Ann", "c", 0x00, 0, 1, 0x03,
         {"gsave 16 30.0222 translate (Ann) nlu grestore",
          "gsave 16 26.5581 translate (c) nld grestore"}},
        // A name alone goes low, but high in the cells below.
        {"Ann", "", 0x00, 1, 1, 0x02, {"gsave 28 0 translate (Ann) nld grestore"}},
        {"Ann", "", 0x00, 2, 1, 0x01, {"gsave 16 -23.094 translate (Ann) nlu grestore"}},
        {"Ann", "", 0x00, 3, 1, 0x01, {"gsave -16 -23.094 translate (Ann) nru grestore"}},
        // A slot taken: the other one.
        {"Ann", "", 0x01, 4, 1, 0x03, {"gsave -28 0 translate (Ann) nrd grestore"}},
        {"Ann", "", 0x02, 5, 1, 0x03, {"gsave -16 26.5581 translate (Ann) nru grestore"}},
        // The name low under a taken upper slot: no room left for counts.
        {"Ann", "c", 0x01, 1, 1, 0x03, {"gsave 28 0 translate (Ann) nld grestore"}},
        // No room for the name: nothing at all.
        {"Ann", "c", 0x03, 5, 0, 0x03, {}},
        // Counts alone.
        {"", "c", 0x00, 3, 1, 0x01, {"gsave -16 -23.094 translate (c) nru grestore"}},
        {"", "c", 0x03, 3, 1, 0x03, {}},
    };
    for (const Case &c : cases) {
        FILE *fp = std::tmpfile();
        ASSERT_NE(fp, nullptr);
        uint8_t flags = c.flags;
        EXPECT_EQ(print_unit_legends(fp, c.name, c.counts, &flags, c.dir, 0, 0), c.result)
            << c.name << " " << c.dir;
        EXPECT_EQ(flags, c.flags_after) << c.name << " " << c.dir;
        std::rewind(fp);
        std::string text;
        char buf[256];
        while (std::fgets(buf, sizeof buf, fp) != nullptr)
            text += buf;
        std::fclose(fp);
        EXPECT_EQ(pelko_test::lines_of(text), c.lines) << c.name << " " << c.dir;
    }
}

}  // namespace
