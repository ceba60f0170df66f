// The game-wide sections written from the engine's rows: type definitions,
// type tables in each of their three shapes (with dice cells), global
// variables and scorekeepers, each checked as text and read back into a
// fresh engine.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "turns/run.h"
#include "world/score.h"
#include "write_fixture.h"

namespace {

using write_test::WriteTest;

// A value as the printer shows it, for comparing values made by different
// engines.
std::string shown(a_obj *value)
{
    // A null pointer gets a text of its own, so it cannot crash the printer and stays distinct
    // from a value that was printed.
    if (value == nullptr)
        return "<null>";
    // The vector starts zeroed and the printer is told of one byte less than it holds, so the last
    // byte is kept for a terminator.
    std::vector<char> buf(100000);
    sprintlisp(buf.data(), value, (int)buf.size() - 1);
    return buf.data();
}

// Six unit types and two terrain types.
const char six_units[] = "(unit-type ua) (unit-type ub) (unit-type uc) (unit-type ud) "
                         "(unit-type ue) (unit-type uf) (terrain-type tp) (terrain-type tq)";

// Fixture for all the tests below. They share one pattern: read or set up the rows, capture what a
// writer prints, then load that text into a fresh engine and compare. Values to compare have to be
// taken out before fresh_engine(), because afterwards the globals describe the new engine.
class WriteTables : public WriteTest {
  protected:
    // Sets the table's cells row by row from values.
    static void fill(const char *table, int rows, int cols, const std::vector<int> &values)
    {
        // The values must hold rows * cols entries, since nothing checks the length. With 6 rows
        // and 2 columns, row 5 column 1 comes from values[11].
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                pelko_test::set_table(table, i, j, values[(size_t)i * cols + j]);
    }

    // The text of a table form with the given clauses.
    static std::string table_text(const char *name, int dflt,
                                  const std::vector<std::string> &clauses)
    {
        // The default stands behind a semicolon, as a comment in the form's first line, so the
        // newline before the first clause or the closing parenthesis is needed to end it. Without
        // clauses the result for acp-to-attack is "(table acp-to-attack  ; 1\n)\n".
        std::string text = std::string("(table ") + name + "  ; " + std::to_string(dflt);
        for (const std::string &c : clauses)
            text += "\n  " + c;
        return text + "\n)\n";
    }

    // Writes the tables, reads the types and the tables into a fresh
    // engine, and expects every cell of the table back.
    void expect_round_trip(const char *types, const char *table, int compress)
    {
        // The cells are copied first, since the fresh engine made below no longer has this table.
        std::vector<int> before = table_cells(table);
        std::string text = captured([&] { write_tables(compress); });
        fresh_engine();
        // The types go in front of the tables, because the clauses name them and a name has to be
        // defined before a clause can use it.
        read_back(std::string(types) + "\n" + text);
        EXPECT_EQ(table_cells(table), before) << text;
        // The message is evaluated only when the check fails, so warnings()[0] is not read from an
        // empty list.
        EXPECT_TRUE(warnings().empty()) << warnings()[0];
    }
};

// Tables
// ------

TEST_F(WriteTables, RowsByRowsWithTheirBaseAndExceptions)
{
    // Only row ua varies. The other five rows stay at the default 0 and must add no clause, so the
    // clauses listed are the whole content of the form.
    struct case_t {
        std::vector<int> first_row;   // of acp-to-build, default 0
        std::vector<std::string> clauses;
    } cases[] = {
        // Top count 4 reaches three quarters of six: base and one shared
        // exception list.
        {{5, 5, 5, 5, 0, 0}, {"(ua u* 5)", "(ua (ue uf) 0)"}},
        // Top count 3 is below the threshold: every column on its own.
        {{5, 5, 5, 0, 0, 1},
         {"(ua ua 5)", "(ua ub 5)", "(ua uc 5)", "(ua ud 0)", "(ua ue 0)", "(ua uf 1)"}},
        // All default: nothing.
        {{0, 0, 0, 0, 0, 0}, {}},
        // One value: the base alone.
        {{3, 3, 3, 3, 3, 3}, {"(ua u* 3)"}},
        // The base equals the default: only the exception.
        {{0, 0, 0, 0, 0, 9}, {"(ua uf 9)"}},
        // Exceptions with different values: one clause each.
        {{0, 0, 0, 0, 7, 9}, {"(ua ue 7)", "(ua uf 9)"}},
        {{2, 2, 2, 2, 2, 7}, {"(ua u* 2)", "(ua uf 7)"}},
    };
    // Three quarters of six is 4.5, and the first case shows that a count of 4 is already enough.
    // In the cases with a base of 0 the base clause is dropped, because the default already says
    // it, but the count still decides that the row is written as exceptions.
    for (const case_t &c : cases) {
        // A new engine for each case keeps the types and cells of the previous case, read back at
        // its end, out of this one.
        fresh_engine();
        read_back(six_units);
        std::vector<int> values(36, 0);
        for (int j = 0; j < 6; ++j)
            values[(size_t)j] = c.first_row[(size_t)j];
        // All 36 cells are set, defaults too. That makes the table exist, which is why the
        // all-zero case expects a bare form and not an empty text.
        fill("acp-to-build", 6, 6, values);
        // The whole output is compared, so a second table written by mistake would fail here as
        // well.
        EXPECT_EQ(captured([] { write_tables(1); }), table_text("acp-to-build", 0, c.clauses));
        expect_round_trip(six_units, "acp-to-build", 1);
    }
}

// Rows ub and uc are equal and adjacent, so they are named together in one clause. Row uf has the
// same base 2 but differs in one cell, so it gets its own base clause and an exception.
TEST_F(WriteTables, EqualNeighbouringRowsShareTheirClauses)
{
    read_back(six_units);
    std::vector<int> values(36, 0);
    for (int j = 0; j < 6; ++j) {
        values[(size_t)(6 + j)] = 2;    // ub
        values[(size_t)(12 + j)] = 2;   // uc
        // Row uf starts at index 5 * 6 = 30. Its first cell, column ua, is 4 and the other five
        // are 2, so the base is 2 and the exception is "(uf ua 4)".
        values[(size_t)(30 + j)] = j == 0 ? 4 : 2;   // uf
    }
    fill("acp-to-build", 6, 6, values);
    EXPECT_EQ(captured([] { write_tables(1); }),
              table_text("acp-to-build", 0, {"((ub uc) u* 2)", "(uf u* 2)", "(uf ua 4)"}));
    expect_round_trip(six_units, "acp-to-build", 1);
}

// With six rows and two columns the clauses are made per column: a column of one value becomes a
// single number for u*, a mixed one a list in row order, and a column of defaults is left out. The
// mixed column has four zeros out of six and is still a full list, so the base and exception shape
// of the rows is not used here.
TEST_F(WriteTables, TablesWithMoreRowsThanColumnsGoByColumns)
{
    struct case_t {
        std::vector<int> tp, tq;   // columns of attrition (u by t, default 0)
        std::vector<std::string> clauses;
    } cases[] = {
        {{3, 3, 3, 3, 3, 3}, {0, 1, 0, 2, 0, 0}, {"(u* tp 3)", "(u* tq (0 1 0 2 0 0))"}},
        {{0, 0, 0, 0, 0, 0}, {4, 4, 4, 4, 4, 4}, {"(u* tq 4)"}},
        {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {}},
    };
    for (const case_t &c : cases) {
        fresh_engine();
        read_back(six_units);
        std::vector<int> values;
        // The columns are woven into row order for fill(): tp of row i lands at index 2 * i and tq
        // at 2 * i + 1.
        for (int i = 0; i < 6; ++i) {
            values.push_back(c.tp[(size_t)i]);
            values.push_back(c.tq[(size_t)i]);
        }
        fill("attrition", 6, 2, values);
        EXPECT_EQ(captured([] { write_tables(1); }), table_text("attrition", 0, c.clauses));
        expect_round_trip(six_units, "attrition", 1);
    }
}

// Without compression even rows of defaults are written, one clause per row with the list running
// over the columns. This holds although the table has more rows than columns, the case that
// compression turns into columns.
TEST_F(WriteTables, UncompressedTablesWriteEveryRow)
{
    read_back(six_units);
    // Index 0 is the cell (ua, tp) and index 11 the cell (uf, tq), the two corners, so a mix-up of
    // rows and columns or a lost last row would show.
    std::vector<int> values(12, 0);
    values[0] = 7;
    values[11] = 2;
    fill("attrition", 6, 2, values);
    EXPECT_EQ(captured([] { write_tables(0); }),
              table_text("attrition", 0,
                         {"(ua t* (7 0))", "(ub t* (0 0))", "(uc t* (0 0))", "(ud t* (0 0))",
                          "(ue t* (0 0))", "(uf t* (0 2))"}));
    expect_round_trip(six_units, "attrition", 0);
}

TEST_F(WriteTables, TablesNeverMadeAreLeftOutAndUntouchedOnesAreBare)
{
    read_back(six_units);
    // Reading unit and terrain types alone makes no table, so there is nothing to write, not even
    // an empty form.
    EXPECT_EQ(captured([] { write_tables(1); }), "");
    int n = find_row<tabledefns>("acp-to-attack");
    // Now the table exists with each cell at its default, here 1, and the writer gives the form
    // without clauses.
    allocate_table(n, 0);
    EXPECT_EQ(captured([] { write_tables(1); }), table_text("acp-to-attack", 1, {}));
}

TEST_F(WriteTables, DiceCellsReadBackAsTheSameNumbers)
{
    read_back(six_units);
    // The mix covers cells written as dice and cells written as numbers: a zero addend is dropped,
    // giving 1d4 and not 1d4+0, while 16389 and 16384 must stay plain numbers. 32767 is written as
    // 7d15+127 and has to read back as 32767.
    const int cells[] = {make_dice(2, 6, 3), make_dice(1, 4, 0), 16389, 16384, 32767, 100};
    std::vector<int> values(36, 0);
    for (int j = 0; j < 6; ++j)
        values[(size_t)j] = cells[j];
    fill("damage", 6, 6, values);
    // The uncompressed shape puts the whole row into one list, which lets a single search check
    // all six spellings.
    std::string text = captured([] { write_tables(0); });
    EXPECT_TRUE(contains(text, "(ua u* (2d6+3 1d4 16389 16384 7d15+127 100))")) << text;
    expect_round_trip(six_units, "damage", 0);
    // The compressed shapes carry the same cells.
    fill("damage", 6, 6, values);
    expect_round_trip(six_units, "damage", 1);
}

// With two columns and two different values each value occurs once, so the counts tie. Three
// quarters of two is 1.5, and a count of 1 is enough for a base, in line with 4 being enough for
// six. The base is then the value in the earlier column: 1 for the row (1 2), and 2 for the row (2
// 1).
TEST_F(WriteTables, EquallyFrequentValuesTakeTheFirstMetAsTheBase)
{
    const char two_units[] = "(unit-type ua) (unit-type ub)";
    struct case_t {
        int a, b;
        std::vector<std::string> clauses;
    } cases[] = {
        {1, 2, {"(ua u* 1)", "(ua ub 2)"}},
        {2, 1, {"(ua u* 2)", "(ua ub 1)"}},
    };
    for (const case_t &c : cases) {
        fresh_engine();
        read_back(two_units);
        fill("acp-to-build", 2, 2, {c.a, c.b, 0, 0});
        EXPECT_EQ(captured([] { write_tables(1); }), table_text("acp-to-build", 0, c.clauses));
        expect_round_trip(two_units, "acp-to-build", 1);
    }
}

TEST_F(WriteTables, TablesOfManyTypesAreWrittenWhole)
{
    // More types of a kind than a fixed list of 500 entries would hold.
    constexpr int count = 520;
    std::string types;
    for (int u = 0; u < count; ++u)
        types += "(unit-type u" + std::to_string(u) + ")\n";
    types += "(terrain-type tp) (terrain-type tq) (terrain-type tr)\n";
    read_back(types);
    // The loops below address rows and columns by number up to count, so the test stops here if
    // any type was not made.
    ASSERT_EQ(numutypes, count);
    // In each row every fifth column holds i % 9 and the rest hold 1. Row 3, for example, has 3 in
    // columns 4, 9, 14 and so on, which is 104 exceptions against 416 ones, enough for a base of 1
    // with a long exception list. In attrition, column tq is mixed and needs a list of 520 values,
    // tr is 4 throughout, and tp is left at the default.
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j)
            pelko_test::set_table("acp-to-build", i, j, (i * 7 + j) % 5 == 0 ? i % 9 : 1);
        pelko_test::set_table("attrition", i, 1, i % 3);
        pelko_test::set_table("attrition", i, 2, 4);
    }
    // Two tables are compared after one reload, so this test does the steps of expect_round_trip()
    // itself and copies both tables before the engine is replaced.
    std::vector<int> build = table_cells("acp-to-build");
    std::vector<int> attrition = table_cells("attrition");
    std::string text = captured([] { write_tables(1); });
    fresh_engine();
    read_back(types + text);
    EXPECT_EQ(table_cells("acp-to-build"), build);
    EXPECT_EQ(table_cells("attrition"), attrition);
    EXPECT_TRUE(warnings().empty());
}

// Type definitions
// ----------------

const char typed_module[] =
    "(unit-type inf (name \"Infantry\") (hp-max 3) (acp-per-turn 2)"
    "  (notes (\"say \\\"hi\\\" \\\\ there\" |odd sym| x)) (help \"a\\\\b\"))\n"
    "(unit-type |two words| (acp-max 5))\n"
    "(unit-type tank)\n"
    "(material-type fuel (people 3))\n"
    "(terrain-type plains (char \".\") (liquid 0) (elevation-max 40))\n"
    "(terrain-type sea (name \"Deep Sea\") (liquid 1))\n"
    "(advance-type wheel (rp 10))\n";

// The value of every property of every type, as text, kind by kind.
std::vector<std::string> every_property()
{
    // Walks the same property rows for each kind, so a property added to a kind's rows is covered
    // without a change here. Each entry carries the kind, the type's index and the property name,
    // which makes a mismatch in the comparison name its place.
    std::vector<std::string> out;
    for (int kind = 0; kind < NUMTYPEKINDS; ++kind) {
        const a_typekind &desc = typekind(kind);
        for (int i = 0; i < *desc.count; ++i)
            for (const propertydefn *row = desc.rows; row->name != nullptr; ++row) {
                std::string value;
                // A row is read through the first getter it has, in the order integer, string,
                // object. A row with neither of the first two must have an object getter, since
                // that one is called without a check.
                if (row->intgetter != nullptr) {
                    value = std::to_string(row->intgetter(i));
                } else if (row->strgetter != nullptr) {
                    const char *s = row->strgetter(i);
                    // A null string and an empty one both become "", so this comparison does not
                    // tell them apart.
                    value = s != nullptr ? s : "";
                } else {
                    char buf[2000];
                    sprintlisp(buf, row->objgetter(i), sizeof buf - 1);
                    value = buf;
                }
                out.push_back(std::string(desc.name) + " " + std::to_string(i) + " "
                              + row->name + " " + value);
            }
    }
    return out;
}

// Unit inf keeps its head and writes its different name as a property. Terrain sea, whose name is
// set to Deep Sea, is written with that name as its head, quoted in bars for the space, and then
// needs no name line.
TEST_F(WriteTables, TypeDefinitionsLeaveOutDefaultsAndTheHeadName)
{
    read_back(typed_module);
    std::string text = captured([] { write_type_definitions(); });
    std::vector<std::string> lines = pelko_test::lines_of(text);
    struct expectation {
        const char *line;
        bool present;
    } cases[] = {
        {"(unit-type inf", true},
        {"  (name \"Infantry\")", true},
        {"  (hp-max 3)", true},
        {"  (acp-per-turn 2)", true},
        {"  (notes (\"say \\\"hi\\\" \\\\ there\" |odd sym| x))", true},
        {"  (help \"a\\\\b\")", true},
        {"(unit-type |two words|", true},
        {"  (acp-max 5)", true},
        {"(unit-type tank", true},
        {"(material-type fuel", true},
        {"  (people 3)", true},
        {"(terrain-type plains", true},
        {"  (char \".\")", true},
        {"  (elevation-max 40)", true},
        {"(terrain-type |Deep Sea|", true},
        {"  (liquid 1)", true},
        {"(advance-type wheel", true},
        {"  (rp 10)", true},
        // Defaults and names equal to the head stay out.
        {"  (name-internal \"inf\")", false},
        {"  (name \"tank\")", false},
        {"  (name \"fuel\")", false},
        {"  (name \"Deep Sea\")", false},
        {"  (liquid 0)", false},
        {"  (acp-max -1)", false},
        {"  (cp 1)", false},
    };
    // Lines are compared whole, including the indent of two spaces, so a line expected to be
    // absent is only missed if it stands exactly so. Searching the list also leaves the order of
    // the properties open.
    for (const expectation &e : cases) {
        bool found = false;
        for (const std::string &line : lines)
            found = found || line == e.line;
        EXPECT_EQ(found, e.present) << e.line << "\n" << text;
    }
    // Only forms, properties and the blank lines that end a form.
    for (const std::string &line : lines)
        EXPECT_TRUE(line.rfind("(", 0) == 0 || line.rfind("  (", 0) == 0 || line == " )") << line;
}

TEST_F(WriteTables, TypeDefinitionsReadBackAsTheSameTypes)
{
    read_back(typed_module);
    // This list includes properties that the writer leaves out, so the comparison also proves that
    // each omitted one returns to the same value by default.
    std::vector<std::string> before = every_property();
    std::string text = captured([] { write_type_definitions(); });
    fresh_engine();
    read_back(text);
    EXPECT_EQ(every_property(), before);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(WriteTables, DebugPropertiesOnlyWithDebugging)
{
    read_back("(terrain-type plains)");
    // The field is set directly, with no form read for it, so that there is a value to write
    // whatever the reader accepts.
    ttypes[0].zz_fr = 12;
    for (int debug : {0, 1}) {
        Debug = debug;
        std::string text = captured([] { write_type_definitions(); });
        EXPECT_EQ(contains(text, "(zz-fr 12)"), debug == 1) << text;
    }
    // Debug is a global and would otherwise stay on for the tests that follow.
    Debug = 0;
}

TEST_F(WriteTables, ANullPropertyValueIsReportedAndLeftOut)
{
    read_back("(unit-type inf (hp-max 2))");
    // This is a null pointer, not the empty list lispnil. The writer has to skip this one property
    // with a warning and go on, which the hp-max line below shows.
    utypes[0].notes = nullptr;
    std::string text = captured([] { write_type_definitions(); });
    EXPECT_FALSE(contains(text, "notes"));
    EXPECT_TRUE(contains(text, "(hp-max 2)"));
    // An assertion and not an expectation, because the next line reads the first warning.
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0], "Property \"notes\" has a bad value NULL, ignoring");
}

// Global variables
// ----------------

TEST_F(WriteTables, GlobalsDifferingFromTheirDefaults)
{
    // Each case gives a line that must be written, a name that must not appear, or both may be
    // null. A setting equal to its default, such as advantage-default 1 or the color saddle-brown,
    // counts as unchanged and is left out even though it was set explicitly.
    struct case_t {
        const char *setting;        // read before writing
        const char *line;           // expected among the written lines, or null
        const char *absent;         // expected nowhere in the text, or null
    } cases[] = {
        {"(set advantage-max 7)", "(set advantage-max 7)", nullptr},
        {"(set advantage-default 1)", nullptr, "advantage-default"},
        {"(set contour-color \"a \\\"b\\\" \\\\c\")", "(set contour-color \"a \\\"b\\\" \\\\c\")",
         nullptr},
        {"(set contour-color \"saddle-brown\")", nullptr, "contour-color"},
        {"(set calendar '(usual \"x y\" |odd name|))",
         "(set calendar '(usual \"x y\" |odd name|))", nullptr},
        // An empty value is written only for a row whose default is
        // computed, so that reading does not compute it again.
        {"(set calendar '())", nullptr, "calendar"},
        {"(set synthesis-methods '())", "(set synthesis-methods 'nil)", nullptr},
        {"(set synthesis-methods '(a b))", "(set synthesis-methods '(a b))", nullptr},
        // Not started: stays unwritten.
        {"(set elapsed-real-time -1)", nullptr, "elapsed-real-time"},
    };
    for (const case_t &c : cases) {
        fresh_engine();
        read_back(c.setting);
        // All integer variables are collected, not just the one set, so a setting that disturbs
        // another on the way through the text is noticed.
        std::vector<int> numbers;
        for (const vardefn *row = vardefns; row->name != nullptr; ++row)
            if (row->intgetter != nullptr)
                numbers.push_back(row->intgetter());
        const char *contour = g_contour_color();
        // Copied into strings now, because the comparison happens after the engine has been
        // replaced.
        std::string contour_text = contour != nullptr ? contour : "";
        std::string calendar = shown(g_calendar());
        std::string methods = shown(g_synth_methods());
        std::string text = captured([] { write_globals(); });
        if (c.line != nullptr) {
            bool found = false;
            for (const std::string &line : pelko_test::lines_of(text))
                found = found || line == c.line;
            EXPECT_TRUE(found) << c.setting << "\n" << text;
        }
        if (c.absent != nullptr) {
            EXPECT_FALSE(contains(text, c.absent)) << c.setting << "\n" << text;
        }
        // Read into a fresh engine, the same values come back.
        fresh_engine();
        read_back(text);
        std::vector<int> after;
        for (const vardefn *row = vardefns; row->name != nullptr; ++row)
            if (row->intgetter != nullptr)
                after.push_back(row->intgetter());
        EXPECT_EQ(after, numbers) << c.setting;
        EXPECT_STREQ(g_contour_color() != nullptr ? g_contour_color() : "", contour_text.c_str());
        EXPECT_EQ(shown(g_calendar()), calendar) << c.setting;
        // This variable's default is computed, so when the text does not carry it, the fresh
        // engine need not hold the same list and there is nothing to compare.
        if (contains(text, "synthesis-methods")) {
            EXPECT_EQ(shown(g_synth_methods()), methods) << c.setting;
        }
        EXPECT_TRUE(warnings().empty()) << c.setting;
    }
}

TEST_F(WriteTables, ElapsedRealTimeCountsFromTheStartOfTheGame)
{
    // Play began 100 seconds ago.
    beforestart = 0;
    set_g_elapsed_time(0);
    game_start_in_real_time = time(nullptr) - 100;
    std::string text = captured([] { write_globals(); });
    // Read after the write, because the stored value was 0 before it. The text must carry this
    // same number, whatever the clock says exactly.
    int written = g_elapsed_time();
    EXPECT_GE(written, 100);
    // The start was set 100 seconds back, and the 60 seconds above that leave room for a slow run.
    EXPECT_LE(written, 160);
    EXPECT_TRUE(contains(text, "(set elapsed-real-time " + std::to_string(written) + ")"));
    // A state dump leaves it out.
    debugging_state_sync = 1;
    text = captured([] { write_globals(); });
    // Cleared before the check, so the global does not carry over into later tests.
    debugging_state_sync = 0;
    EXPECT_FALSE(contains(text, "elapsed-real-time"));
}

// A game loaded and written again before its first turn, when the start of
// play has not been taken from the clock, keeps the time it was saved
// with; one that never counted time keeps -1.
TEST_F(WriteTables, ElapsedRealTimeBeforeTheFirstTurnIsKept)
{
    // These two lines check the state the test depends on: play has not begun and no start time
    // has been taken.
    ASSERT_EQ(beforestart, 1);
    ASSERT_EQ(game_start_in_real_time, 0);
    // 0 and -1 are different states here: 0 is a time and is written, while -1 means no counting
    // and is not. In all three cases writing must leave the held value alone; were it computed
    // from a start time of 0, it would come out as the whole clock value.
    for (int held : {0, 500, -1}) {
        set_g_elapsed_time(held);
        std::string text = captured([] { write_globals(); });
        EXPECT_EQ(g_elapsed_time(), held);
        EXPECT_EQ(contains(text, "(set elapsed-real-time " + std::to_string(held) + ")"), held != -1)
            << text;
    }
}

// Scorekeepers
// ------------

TEST_F(WriteTables, ScorekeepersWriteTheirOwnFieldsUnlessDefault)
{
    // The first scorekeeper keeps its defaults and must produce only its head and closing line.
    // The second sets each field that the writer can print, with quotes, backslashes and an odd
    // symbol to exercise the escaping.
    a_scorekeeper *plain = create_scorekeeper();
    a_scorekeeper *full = create_scorekeeper();
    full->title = "The \"best\" \\ score";
    full->when = read_form_from_string("(after-turn 3)", nullptr, nullptr, nullptr);
    full->applies_to = read_form_from_string("(1 2)", nullptr, nullptr, nullptr);
    full->known_to = read_form_from_string("(3)", nullptr, nullptr, nullptr);
    full->trigger = read_form_from_string("(> turn 5)", nullptr, nullptr, nullptr);
    full->body = read_form_from_string("(if (> x 1) win |odd sym|)", nullptr, nullptr, nullptr);
    full->triggered = 1;
    full->initial = 50;
    full->notes = read_form_from_string("(\"note \\\"q\\\"\")", nullptr, nullptr, nullptr);
    std::string text = captured([] { write_scorekeepers(); });
    std::vector<std::string> lines = pelko_test::lines_of(text);
    // Compared as a full list, so the order of the fields is fixed too. The ids come from the
    // objects, which frees the test from assuming how they are numbered. The body field appears
    // under the name do.
    std::vector<std::string> expected = {
        "(scorekeeper " + std::to_string(plain->id),
        " )",
        "(scorekeeper " + std::to_string(full->id),
        "  (title \"The \\\"best\\\" \\\\ score\")",
        "  (when (after-turn 3))",
        "  (applies-to (1 2))",
        "  (known-to (3))",
        "  (trigger (> turn 5))",
        "  (do (if (> x 1) win |odd sym|))",
        "  (triggered 1)",
        "  (initial 50)",
        "  (notes (\"note \\\"q\\\"\"))",
        " )",
    };
    EXPECT_EQ(lines, expected) << text;

    // Read back into a fresh engine, every field is the same.
    struct fields {
        // Holds the values as text and numbers, not as pointers, so they can be compared with
        // objects made by another engine.
        int id;
        std::string title;
        std::string when, applies_to, known_to, trigger, body, notes;
        int triggered, initial;
    };
    std::vector<fields> before;
    for (a_scorekeeper *sk = scorekeepers; sk != nullptr; sk = sk->next)
        before.push_back({sk->id, sk->title != nullptr ? sk->title : "",
                          shown(sk->when), shown(sk->applies_to), shown(sk->known_to),
                          shown(sk->trigger), shown(sk->body), shown(sk->notes),
                          sk->triggered, sk->initial});
    fresh_engine();
    read_back(text);
    size_t k = 0;
    for (a_scorekeeper *sk = scorekeepers; sk != nullptr; sk = sk->next, ++k) {
        // Stops before reading past the saved list if more scorekeepers came back than were
        // written. Too few are caught by the count after the loop.
        ASSERT_LT(k, before.size());
        const fields &f = before[k];
        EXPECT_EQ(sk->id, f.id);
        EXPECT_EQ(std::string(sk->title != nullptr ? sk->title : ""), f.title);
        EXPECT_EQ(shown(sk->when), f.when);
        EXPECT_EQ(shown(sk->applies_to), f.applies_to);
        EXPECT_EQ(shown(sk->known_to), f.known_to);
        EXPECT_EQ(shown(sk->trigger), f.trigger);
        EXPECT_EQ(shown(sk->body), f.body);
        EXPECT_EQ(shown(sk->notes), f.notes);
        EXPECT_EQ(sk->triggered, f.triggered);
        EXPECT_EQ(sk->initial, f.initial);
    }
    EXPECT_EQ(k, before.size());
}

// The two fields are set one at a time, first applies-to and then known-to. A writer that tested
// or printed one of them in place of the other would fail in at least one half.
TEST_F(WriteTables, KnownToIsWrittenFromItsOwnField)
{
    a_scorekeeper *sk = create_scorekeeper();
    sk->applies_to = read_form_from_string("(1)", nullptr, nullptr, nullptr);
    std::string text = captured([] { write_scorekeepers(); });
    EXPECT_TRUE(contains(text, "(applies-to (1))"));
    EXPECT_FALSE(contains(text, "known-to"));
    // Putting the empty list back makes applies-to a default again, so only known-to is left to be
    // written.
    sk->applies_to = lispnil;
    sk->known_to = read_form_from_string("(2)", nullptr, nullptr, nullptr);
    text = captured([] { write_scorekeepers(); });
    EXPECT_TRUE(contains(text, "(known-to (2))"));
    EXPECT_FALSE(contains(text, "applies-to"));
}

}  // namespace
