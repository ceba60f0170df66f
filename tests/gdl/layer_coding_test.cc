// The run-length text coding of cell layers: decoding rows, the
// descriptors that choose a character table or a transform, bad
// characters, the limits on what a row can ask for, writing runs and rows,
// and the reshape mapping.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "area_fixture.h"
#include "tests/support/clocks.h"

namespace {

using area_test::AreaTest;
using headless::ReportKind;

// Every call of the recording setter, and the last value per cell (x
// reduced on a wrapping area).
struct recorded_t {
    std::vector<std::tuple<int, int, int>> calls;
    std::map<std::pair<int, int>, int> cells;
} rec;

void record(int x, int y, int v)
{
    rec.calls.push_back({x, y, v});
    rec.cells[{wrapx(x), y}] = v;
}

// Values for the getter of the writing tests, by cell.
std::map<std::pair<int, int>, int> source;
int getter_calls = 0;

int source_at(int x, int y)
{
    ++getter_calls;
    auto it = source.find({x, y});
    return it == source.end() ? 0 : it->second;
}

class LayerCoding : public AreaTest {
  protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        rec = recorded_t();
        source.clear();
        getter_calls = 0;
    }

    // Reads a layer text given as one list.
    void decode(const char *text) { read_layer(form(text), record); }

    // The row at y as width values, -1 for cells never set.
    static std::vector<int> row(int y)
    {
        std::vector<int> out;
        for (int x = 0; x < area.width; ++x) {
            auto it = rec.cells.find({x, y});
            out.push_back(it == rec.cells.end() ? -1 : it->second);
        }
        return out;
    }
};

TEST_F(LayerCoding, RowsDecodeRunByRun)
{
    // A wrapping area, so that every cell of a row belongs to it.
    make_area(10, 3, true);
    const int U = -1;
    struct case_t {
        const char *row;
        std::vector<int> cells;
    } cases[] = {
        {"3b2c", {1, 1, 1, 2, 2, U, U, U, U, U}},
        {"ab", {0, 1, U, U, U, U, U, U, U, U}},
        {"a~:[", {0, 29, 30, 63, U, U, U, U, U, U}},
        {"7,", {7, U, U, U, U, U, U, U, U, U}},
        {"-7,b", {-7, 1, U, U, U, U, U, U, U, U}},
        {"100,c", {100, 2, U, U, U, U, U, U, U, U}},
        {"3*7,", {7, 7, 7, U, U, U, U, U, U, U}},
        {"3*-7,", {-7, -7, -7, U, U, U, U, U, U, U}},
        // A star without a value, and a value whose character is not a
        // comma: the character decides.
        {"3*b", {1, 1, 1, U, U, U, U, U, U, U}},
        {"3*7b", {1, 1, 1, U, U, U, U, U, U, U}},
        {"2*5,b", {5, 5, 1, U, U, U, U, U, U, U}},
        // The minus counts only before a comma.
        {"-3a", {0, 0, 0, U, U, U, U, U, U, U}},
        {"0ab", {1, U, U, U, U, U, U, U, U, U}},
        // Malformed runs drop the rest of the row.
        {"b-3*a", {1, U, U, U, U, U, U, U, U, U}},
        {"b-xc", {1, U, U, U, U, U, U, U, U, U}},
        {"b3*", {1, U, U, U, U, U, U, U, U, U}},
        {"b5", {1, U, U, U, U, U, U, U, U, U}},
        {"b3*-c", {1, U, U, U, U, U, U, U, U, U}},
        // Characters beyond the row length are ignored.
        {"aaaaaaaaaabbb", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // A run past the last column goes on at column 0.
        {"8a4b", {1, 1, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"-2147483648,", {INT32_MIN, U, U, U, U, U, U, U, U, U}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        rec = recorded_t();
        headless::clear();
        std::string text = std::string("(\"") + c.row + "\")";
        decode(text.c_str());
        EXPECT_EQ(row(2), c.cells);
        EXPECT_EQ(row(1), std::vector<int>(10, U));
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(LayerCoding, RowsRunFromTheTopAndSkipWhatIsNotText)
{
    make_area(4, 3, true);
    decode("(\"b\" 5 \"d\" \"e\")");
    EXPECT_EQ(row(2), (std::vector<int>{1, -1, -1, -1}));
    EXPECT_EQ(row(1), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(row(0), (std::vector<int>{3, -1, -1, -1}));
    // The number gives a type warning and an empty row; the fourth row has
    // no place.
    EXPECT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(texts_of(ReportKind::RunWarning).size(), 1u);
    // A symbol row reads as its name.
    rec = recorded_t();
    decode("(\"a\" ccc)");
    EXPECT_EQ(row(1), (std::vector<int>{2, 2, 2, -1}));
}

TEST_F(LayerCoding, CellsOutsideAHexagonAreDropped)
{
    // Halfheight 3: the top row holds x = 0..7, the bottom row x = 3..9.
    make_area(10, 6, false);
    decode("(\"10b\" \"\" \"\" \"\" \"\" \"10c\")");
    std::vector<int> top_xs, bottom_xs;
    for (auto [x, y, v] : rec.calls) {
        EXPECT_TRUE(in_area(x, y));
        (y == 5 ? top_xs : bottom_xs).push_back(x);
    }
    EXPECT_EQ(top_xs, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(bottom_xs, (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(LayerCoding, RestrictedAreaReadsTheWholeWorldsRows)
{
    // A hexagonal 4 x 3 window at (2, 1) of a 7 x 5 world: rows are 7
    // cells wide and there are five of them.
    make_area(4, 3, false);
    area.fullwidth = 7;
    area.fullheight = 5;
    area.fullx = 2;
    area.fully = 1;
    const char *rows[5] = {"abcdefg", "hijklmn", "opqrstu", "vwxyz{|", "}~:;<=>"};
    decode("(\"abcdefg\" \"hijklmn\" \"opqrstu\" \"vwxyz{|\" \"}~:;<=>\")");
    EXPECT_EQ(layer_area_w, 7);
    EXPECT_EQ(layer_area_h, 5);
    // Text row r is world row 4 - r; world cell (x, y) is area cell
    // (x - 2, y - 1), stored only when that lies in the area.
    std::map<std::pair<int, int>, int> expected;
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 7; ++x)
            if (in_area(x - 2, 4 - r - 1)) {
                char c = rows[r][x];
                expected[{x - 2, 4 - r - 1}] = c >= 'a' ? c - 'a' : c - 28;
            }
    std::map<std::pair<int, int>, int> got;
    for (auto [x, y, v] : rec.calls)
        got[{x, y}] = v;
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size(), 10u);
    EXPECT_EQ((got[{0, 2}]), 9);   // world (2, 3): "hijklmn"[2]
    EXPECT_EQ((got[{3, 0}]), 26);  // world (5, 1): "vwxyz{|"[5]
}

TEST_F(LayerCoding, ByCharTables)
{
    make_area(8, 3, true);
    struct case_t {
        const char *text;
        std::vector<int> cells;
    } cases[] = {
        // Star, comma and full stop become cells 0, 1 and 2; a count and a
        // star is then three cells of 0.
        {"((by-char \"*,.\") \"3*,.b\")", {0, 0, 0, 1, 2, 1, -1, -1}},
        // The table starts as the default alphabet; a later position wins.
        {"((by-char \"xyx\") \"xyb\")", {2, 1, 1, -1, -1, -1, -1, -1}},
        // Digits in the table still start numbers.
        {"((by-char \"x3\") \"3x\")", {0, 0, 0, -1, -1, -1, -1, -1}},
        // Without a star or comma in the table both keep their meaning.
        {"((by-char \"xy\") \"2*7,y\")", {7, 7, 1, -1, -1, -1, -1, -1}},
        // A character table without an entry gives 0, not a warning.
        {"((by-char \"xy\") \"!y\")", {0, 1, -1, -1, -1, -1, -1, -1}},
        // Codes above 127 are ordinary table entries.
        {"((by-char \"x\xe9\") \"\xe9x\")", {1, 0, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        rec = recorded_t();
        headless::clear();
        decode(c.text);
        EXPECT_EQ(row(2), c.cells);
        EXPECT_TRUE(texts().empty());
    }
    // The special meaning of star and comma returns with the next layer.
    rec = recorded_t();
    decode("(\"2*7,\")");
    EXPECT_EQ(row(2), (std::vector<int>{7, 7, -1, -1, -1, -1, -1, -1}));
}

TEST_F(LayerCoding, ByNameTables)
{
    make_area(8, 3, true);
    int plains = add_ttype("plains");
    int sea = add_ttype("sea");
    ASSERT_EQ(plains, 0);
    ASSERT_EQ(sea, 1);
    struct case_t {
        const char *text;
        std::vector<int> cells;
        std::vector<std::string> warnings;
    } cases[] = {
        {"((by-name (sea 0) (plains 1)) \"abab\")", {1, 0, 1, 0, -1, -1, -1, -1}, {}},
        {"((by-name sea plains) \"abab\")", {1, 0, 1, 0, -1, -1, -1, -1}, {}},
        // A string gives the characters; positions count into it.
        {"((by-name \"xy\" sea plains) \"xyb\")", {1, 0, 1, -1, -1, -1, -1, -1}, {}},
        {"((by-name \"xy\" (plains 0) (sea 1)) \"xy\")", {0, 1, -1, -1, -1, -1, -1, -1}, {}},
        // Numbers evaluate to themselves.
        {"((by-name (40 0) (41 1)) \"ab\")", {40, 41, -1, -1, -1, -1, -1, -1}, {}},
        // Position 64 is the backslash; from 69 on the letters are replaced.
        {"((by-name (sea 64) (9 69)) \"\\\\ab\")", {1, 9, 1, -1, -1, -1, -1, -1}, {}},
        // Position 227 is the last with a character of its own.
        {"((by-name (sea 227)) \"\xff" "b\")", {1, 1, -1, -1, -1, -1, -1, -1}, {}},
        // Garbage entries are skipped with a warning.
        {"((by-name 5 sea) \"a\")",
         {1, -1, -1, -1, -1, -1, -1, -1},
         {"garbage by-name subdesc, ignoring"}},
        {"((by-name (sea -1) (plains 2)) \"ac\")",
         {0, 0, -1, -1, -1, -1, -1, -1},
         {"garbage by-name subdesc, ignoring"}},
        {"((by-name (sea 228) (9 0)) \"a\")",
         {9, -1, -1, -1, -1, -1, -1, -1},
         {"garbage by-name subdesc, ignoring"}},
        {"((by-name \"xy\" (9 2) (sea 1)) \"xy\")",
         {0, 1, -1, -1, -1, -1, -1, -1},
         {"garbage by-name subdesc, ignoring"}},
        // Type errors abandon the whole layer.
        {"((by-name (sea x)) \"bb\")",
         {-1, -1, -1, -1, -1, -1, -1, -1},
         {"type error in `x' - by-name explicit value is not a number"}},
        {"((by-name (\"sea\" 0)) \"bb\")",
         {-1, -1, -1, -1, -1, -1, -1, -1},
         {"type error in `\"sea\"' - by-name index is not a number or type"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        rec = recorded_t();
        headless::clear();
        decode(c.text);
        EXPECT_EQ(row(2), c.cells);
        EXPECT_EQ(texts_of(ReportKind::InitWarning), c.warnings);
    }
}

TEST_F(LayerCoding, OtherDescriptors)
{
    make_area(6, 3, true);
    const int U = -1;
    struct case_t {
        const char *text;
        std::vector<int> cells;
        std::vector<std::string> warnings;
    } cases[] = {
        {"((xform 1 -100) \"bc\")", {-99, -98, U, U, U, U}, {}},
        {"((xform 3 2) \"b7,\")", {5, 23, U, U, U, U}, {}},
        {"((by-bits) \"b\")", {1, U, U, U, U, U}, {}},
        {"((constant 5) \"bbb\")", {U, U, U, U, U, U}, {"Constant layers not supported yet"}},
        {"((subarea 1 2) \"b\")", {1, U, U, U, U, U}, {"Layer subareas not supported yet"}},
        {"((frob 1) \"b\")", {1, U, U, U, U, U},
         {"Ignoring garbage terrain description (frob 1)"}},
        // Other elements before the rows are passed over silently.
        {"(5 foo ((1) 2) \"b\")", {1, U, U, U, U, U}, {}},
        // No string: nothing is stored.
        {"((xform 2 0))", {U, U, U, U, U, U}, {}},
        {"((xform x 0) \"b\")", {1, U, U, U, U, U}, {"type error in `x' - not a number"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        rec = recorded_t();
        headless::clear();
        decode(c.text);
        EXPECT_EQ(row(2), c.cells);
        EXPECT_EQ(texts_of(ReportKind::InitWarning), c.warnings);
    }
    // The transform lasts for one layer only.
    rec = recorded_t();
    decode("(\"b\")");
    EXPECT_EQ(row(2)[0], 1);
}

TEST_F(LayerCoding, BadCharacters)
{
    make_area(10, 3, true);
    decode("(\"!b\xe9\" \"#$%&(b\")");
    EXPECT_EQ(row(2), (std::vector<int>{0, 1, 0, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(row(1), (std::vector<int>{0, 0, 0, 0, 0, 1, -1, -1, -1, -1}));
    std::vector<std::string> expected = {
        "Bad char '!' (0x21) in layer, using NUL instead",
        // A lone byte from 0x80 is no UTF-8: a warning shows it as '?',
        // and its code names it.
        "Bad char '?' (0xe9) in layer, using NUL instead",
        "Bad char '#' (0x23) in layer, using NUL instead",
        "Bad char '$' (0x24) in layer, using NUL instead",
        "Bad char '%' (0x25) in layer, using NUL instead",
        "Additional bad chars will not be reported individually",
        "A total of 7 bad chars were present",
    };
    EXPECT_EQ(texts_of(ReportKind::InitWarning), expected);
    // The count starts again with the next layer.
    headless::clear();
    decode("(\"!\")");
    EXPECT_EQ(texts_of(ReportKind::InitWarning),
              (std::vector<std::string>{"Bad char '!' (0x21) in layer, using NUL instead",
                                        "A total of 1 bad chars were present"}));
}

TEST_F(LayerCoding, OutsizedNumbersDropTheRestOfTheRow)
{
    make_area(10, 3, true);
    const int U = -1;
    struct case_t {
        const char *text;
        std::vector<int> cells;
    } cases[] = {
        {"(\"b99999999999c\")", {1, U, U, U, U, U, U, U, U, U}},
        {"(\"b2147483648c\")", {1, U, U, U, U, U, U, U, U, U}},
        {"(\"b2*3000000000,c\")", {1, U, U, U, U, U, U, U, U, U}},
        {"(\"b3000000000,c\")", {1, U, U, U, U, U, U, U, U, U}},
        {"(\"b-2147483649,c\")", {1, U, U, U, U, U, U, U, U, U}},
        {"(\"b99999999999999999999999999999999,c\")", {1, U, U, U, U, U, U, U, U, U}},
        {"((xform 100000 0) \"b30000,c\")", {100000, U, U, U, U, U, U, U, U, U}},
        {"((xform 1 2147483647) \"ab\")", {INT32_MAX, U, U, U, U, U, U, U, U, U}},
        {"((xform -1 0) \"-2147483648,b\")", {U, U, U, U, U, U, U, U, U, U}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        rec = recorded_t();
        decode(c.text);
        EXPECT_EQ(row(2), c.cells);
    }
    // Later rows are still read.
    rec = recorded_t();
    decode("(\"3000000000,\" \"b\")");
    EXPECT_EQ(row(1)[0], 1);
}

TEST_F(LayerCoding, LongRunsDoBoundedWork)
{
    make_area(10, 3, true);
    // A walk over the whole run, not the row, would take seconds of work.
    const double start = pelko_test::thread_seconds();
    decode("(\"2147483647c\" \"b2147483647d\")");
    EXPECT_LT(pelko_test::thread_seconds() - start, 1.0);
    EXPECT_EQ(row(2), std::vector<int>(10, 2));
    EXPECT_EQ(row(1), std::vector<int>(10, 3));
    // At most the rest of the row and one more turn.
    EXPECT_LE(rec.calls.size(), 20u + 20u);
    // On a hexagon the cells past the edge are simply not stored.
    fresh_world();
    make_area(10, 6, false);
    rec = recorded_t();
    decode("(\"2147483647c\")");
    EXPECT_EQ(rec.calls.size(), 8u);
}

TEST_F(LayerCoding, RunsAreWrittenInTheShortestForm)
{
    struct case_t {
        int count;
        int value;
        const char *text;
    } cases[] = {
        {1, 0, "a"},      {12, 0, "12a"},     {1, 29, "~"},         {1, 30, ":"},
        {1, 63, "["},     {2, 5, "2f"},       {1, 64, "64,"},       {1, 100, "100,"},
        {5, 100, "5*100,"}, {1, -7, "-7,"},   {3, -7, "3*-7,"},     {0, 1, "b"},
        {1, INT32_MIN, "-2147483648,"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(written_run(c.count, c.value), c.text);
    }
    // With no output nothing happens.
    write_output = nullptr;
    write_layer_run(3, 4);
}

TEST_F(LayerCoding, RowsAreWrittenTopFirst)
{
    make_area(6, 3, true);
    int values[6] = {0, 0, 0, 70, 70, 5};
    for (int x = 0; x < 6; ++x)
        source[{x, 2}] = values[x];
    source[{0, 0}] = -3;
    EXPECT_EQ(written(source_at, 0, -1, 1), "  \"3a2*70,f\"\n  \"6a\"\n  \"-3,5a\"\n");
    EXPECT_EQ(written(source_at, 0, -1, 0),
              "  \"aaa70,70,f\"\n  \"aaaaaa\"\n  \"-3,aaaaa\"\n");
    EXPECT_TRUE(texts().empty());
    // Each cell is read once.
    getter_calls = 0;
    written(source_at, 0, -1, 1);
    EXPECT_EQ(getter_calls, 18);
}

TEST_F(LayerCoding, WritingClampsAndCountsOnlyAreaCells)
{
    // On a hexagon, cells outside the area are written as 0 and neither
    // read nor clamped.
    make_area(4, 4, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source[{x, y}] = 9;
    source[{2, 2}] = 70;
    std::string text = written(source_at, 5, 8, 1);
    // Rows y = 3..0; halfheight 2: row 3 holds x 0..2, row 0 holds x 2..3.
    EXPECT_EQ(text, "  \"3ia\"\n  \"4i\"\n  \"a3i\"\n  \"2a2i\"\n");
    int cells = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            cells += in_area(x, y);
    EXPECT_EQ(getter_calls, cells);
    EXPECT_EQ(texts_of(ReportKind::RunWarning),
              std::vector<std::string>{
                  std::to_string(cells) + " values not between 5 and 8"});
    // Without bounds nothing is clamped.
    headless::clear();
    EXPECT_EQ(written(source_at, 1, 0, 1), "  \"3ja\"\n  \"2j70,j\"\n  \"a3j\"\n  \"2a2j\"\n");
    EXPECT_TRUE(texts().empty());
}

TEST_F(LayerCoding, NoOutputWritesNothing)
{
    make_area(4, 4, false);
    write_output = nullptr;
    write_layer(source_at, 0, 10, 1);
    EXPECT_EQ(getter_calls, 0);
}

TEST_F(LayerCoding, ReshapeMapsBothWays)
{
    make_area(20, 10, true);
    a_module *m = create_game_module("reshaped");
    m->subarea_x = 4;
    m->subarea_y = 2;
    m->subarea_width = 10;
    m->subarea_height = 6;
    m->scaled_width = 5;
    m->scaled_height = 3;
    m->out_x = 1;
    m->out_y = 7;
    reshaping_module = m;
    struct case_t {
        int x, y, ox, oy;
    } forward[] = {
        {4, 2, 1, 7}, {14, 8, 6, 10}, {5, 3, 1, 7}, {6, 4, 2, 8}, {0, 0, -1, 6}, {3, 1, 1, 7},
    };
    for (const auto &c : forward) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int ox = -99, oy = -99;
        reshape_xy(c.x, c.y, &ox, &oy);
        EXPECT_EQ(ox, c.ox);
        EXPECT_EQ(oy, c.oy);
    }
    struct back_t {
        int ox, oy, x, y, interior;
    } backward[] = {
        {1, 7, 4, 2, 1}, {6, 10, 14, 8, 1}, {2, 8, 6, 4, 1}, {0, 6, 2, 0, 0}, {1, 12, 4, 12, 0},
    };
    for (const auto &c : backward) {
        SCOPED_TRACE(std::to_string(c.ox) + "," + std::to_string(c.oy));
        int x = -99, y = -99;
        EXPECT_EQ(unreshape_xy(c.ox, c.oy, &x, &y), c.interior);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // Divisors of 0 or less leave cells where they are.
    int bad[4][4] = {{0, 6, 5, 3}, {10, -1, 5, 3}, {10, 6, 0, 3}, {10, 6, 5, -2}};
    for (auto &b : bad) {
        m->subarea_width = b[0];
        m->subarea_height = b[1];
        m->scaled_width = b[2];
        m->scaled_height = b[3];
        int x = -99, y = -99;
        reshape_xy(7, 3, &x, &y);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 3);
        EXPECT_EQ(unreshape_xy(8, 5, &x, &y), 1);
        EXPECT_EQ(x, 8);
        EXPECT_EQ(y, 5);
    }
}

TEST_F(LayerCoding, ReshapedOutputTakesTheFinalSizeAndSourceCells)
{
    make_area(8, 4, true);
    a_module *m = create_game_module("halved");
    m->subarea_width = 8;
    m->subarea_height = 4;
    m->scaled_width = 4;
    m->scaled_height = 2;
    m->final_width = 4;
    m->final_height = 2;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            source[{x, y}] = x + 10 * y;
    reshaping_module = m;
    reshaping_output = 1;
    // Output cell (x, y) shows area cell (2x, 2y).
    EXPECT_EQ(written(source_at, 0, -1, 0), "  \"uwy{\"\n  \"aceg\"\n");
    EXPECT_EQ(getter_calls, 8);
    reset_layer_coding();
    EXPECT_EQ(reshaping_output, 0);
    EXPECT_EQ(reshaping_module, nullptr);
}

TEST_F(LayerCoding, ResetRestoresAFreshState)
{
    make_area(6, 3, true);
    decode("((xform 2 3) (by-char \"*\") \"!\")");
    EXPECT_EQ(layer_multiplier, 2);
    EXPECT_EQ(ignore_specials, 1);
    write_output = stdout;
    reset_layer_coding();
    EXPECT_EQ(layer_multiplier, 1);
    EXPECT_EQ(layer_adder, 0);
    EXPECT_EQ(ignore_specials, 0);
    EXPECT_EQ(layer_area_w, 0);
    EXPECT_EQ(layer_area_h, 0);
    EXPECT_EQ(layer_area_x, 0);
    EXPECT_EQ(layer_area_y, 0);
    EXPECT_EQ(write_output, nullptr);
    // Rows read straight after a reset use the default alphabet and no
    // bad characters are carried over.
    headless::clear();
    layer_area_w = 6;
    layer_area_h = 3;
    rec = recorded_t();
    read_layer_rows(form("(\"!b\")"), record, nullptr);
    EXPECT_EQ(row(2)[0], 0);
    EXPECT_EQ(row(2)[1], 1);
    EXPECT_EQ(texts_of(ReportKind::InitWarning).back(), "A total of 1 bad chars were present");
}

}  // namespace
