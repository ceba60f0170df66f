// The ring of help topics, the fixed topics, the licence, the text buffers
// and the instructions sent at launch.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/types.h"
#include "gdl/module.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/support/world_build.h"
#include "tests/text/help_support.h"
#include "text/help.h"
#include "text/nlang.h"
#include "world/side.h"

namespace {

using Texts = std::vector<std::string>;

// The topics form one circular list reached through global pointers, so each test gets a freshly
// started engine holding the fixed topics, and the engine is reset afterwards. The tests compare
// the whole ring, forwards through next and backwards through prev, or run a node's text function
// on a fresh buffer. Complaints are checked through the collected report texts.
class HelpTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        init_help();
    }
    void TearDown() override { reset_engine(); }

    // The ring read backwards from the last node, reversed: the same as the
    // keys forwards when the links agree.
    static Texts keys_backwards()
    {
        Texts keys;
        // Inserting at the front undoes the backward walk: for a ring A, B, C the nodes come as C,
        // B, A and the vector ends as A, B, C. Unlike ring_keys, this needs a non-empty ring and
        // non-null keys, since each key goes straight into a std::string.
        const a_helpnode *node = last_help_node;
        do {
            keys.insert(keys.begin(), node->key);
            node = node->prev;
        } while (node != last_help_node);
        return keys;
    }

    // A main module whose instructions are the value.
    static void set_instructions(a_obj *value)
    {
        // A fresh module on every call, so one test can try several values in turn without the
        // earlier instructions showing through.
        mainmodule = create_game_module("main");
        mainmodule->instructions = value;
    }

    static a_obj *list_of(std::initializer_list<a_obj *> items)
    {
        // Built from the back, because cons puts an item in front: for {a, b, c} it conses c, then
        // b, then a, and the list reads a, b, c. No items give lispnil.
        a_obj *list = lispnil;
        for (auto it = std::rbegin(items); it != std::rend(items); ++it)
            list = cons(*it, list);
        return list;
    }
};

TEST_F(HelpTest, RingAfterStartUp)
{
    EXPECT_EQ(helptest::ring_keys(),
              (Texts{"--- BASIC HELP ---", "help system", "news", "copyright", "warranty"}));
    EXPECT_EQ(keys_backwards(), helptest::ring_keys());
    EXPECT_EQ(help_system_node, first_help_node->next);
    EXPECT_STREQ(copying_help_node->key, "copyright");
    EXPECT_STREQ(warranty_help_node->key, "warranty");
    EXPECT_EQ(default_prev_help_node, copying_help_node);
    EXPECT_EQ(last_help_node, warranty_help_node);
    // A null text function is what makes a node a heading; render gives "" for such a node.
    EXPECT_EQ(first_help_node->text_fn, nullptr);
    EXPECT_EQ(help_system_node->text_fn, describe_help_system);
}

// With no predecessor a node goes just before "copyright", in the order
// added; with one, right after it.
TEST_F(HelpTest, AddingNodes)
{
    a_helpnode *a = add_help_node("a", describe_concepts, 7, nullptr);
    a_helpnode *b = add_help_node("b", nullptr, 0, nullptr);
    // Goes right behind a and so pushes b, which had been next to it, one place further.
    add_help_node("after a", nullptr, 0, a);
    // Placed behind the last node, this one has to move last_help_node as well; the checks below
    // also want the closing link from the header back to it.
    add_help_node("at the end", nullptr, 0, warranty_help_node);
    EXPECT_EQ(helptest::ring_keys(),
              (Texts{"--- BASIC HELP ---", "help system", "news", "a", "after a", "b", "copyright",
                     "warranty", "at the end"}));
    EXPECT_EQ(keys_backwards(), helptest::ring_keys());
    EXPECT_STREQ(last_help_node->key, "at the end");
    EXPECT_EQ(last_help_node, first_help_node->prev);
    EXPECT_EQ(a->arg, 7);
    EXPECT_EQ(a->kind, 0);
    EXPECT_EQ(b->text_fn, nullptr);
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
}

TEST_F(HelpTest, AnEmptyKeyIsARunErrorAndTheNodeIsLinked)
{
    add_help_node("", nullptr, 0, nullptr);
    add_help_node(nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(pelko_test::report_texts().size(), 2u);
    for (const std::string &text : pelko_test::report_texts())
        EXPECT_NE(text.find("empty help key"), std::string::npos) << text;
    // "(null)" is only how ring_keys writes a null key; the node itself holds the null pointer.
    EXPECT_EQ(helptest::ring_keys(), (Texts{"--- BASIC HELP ---", "help system", "news", "",
                                            "(null)", "copyright", "warranty"}));
}

// The game's topics: a heading per kind that has types, one topic per
// type with its kind and index, then the general concepts before the
// licence.
TEST_F(HelpTest, GameTopicsWithAndWithoutMaterialsAndAdvances)
{
    // What stands before and after the type topics is the same in both cases; only the middle part
    // changes with the types defined.
    const Texts head = {"--- BASIC HELP ---", "help system", "news", "--- MODULE INFO ---",
                        "instructions", "game overview", "scoring", "modules", "game setup",
                        "world"};
    const Texts tail = {"--- GENERAL INFO ---", "general concepts", "copyright", "warranty"};
    struct Case {
        bool materials, advances;
        Texts types;
    };
    // A kind without types has no heading either, so "--- MATERIALS ---" and "--- ADVANCES ---"
    // are missing from the first case. A type with a long name is keyed as the long name with the
    // short one in brackets, while one without has just its name.
    const Case cases[] = {
        {false, false,
         {"--- UNIT TYPES ---", "infantry", "Main Battle Tank (tank)", "--- TERRAIN TYPES ---",
          "plains", "sea"}},
        {true, true,
         {"--- UNIT TYPES ---", "infantry", "Main Battle Tank (tank)", "--- MATERIALS ---",
          "fuel", "--- TERRAIN TYPES ---", "plains", "sea", "--- ADVANCES ---", "writing",
          "bronze"}},
    };
    for (const Case &c : cases) {
        // The types and topics of the previous case must be gone before the next is set up, so
        // each case repeats the start-up that SetUp did.
        reset_engine();
        pelko_test::start_bare_engine();
        init_help();
        pelko_test::new_utype("infantry");
        int tank = pelko_test::new_utype("tank");
        // The long name has to be there before create_game_help_nodes runs, as the key of the
        // topic is made from it.
        utypes[tank].long_name = copy_game_text("Main Battle Tank");
        if (c.materials)
            pelko_test::new_mtype("fuel");
        pelko_test::new_ttype("plains");
        pelko_test::new_ttype("sea");
        if (c.advances) {
            for (const char *name : {"writing", "bronze"}) {
                int a = create_advance_type();
                default_advance_type(a);
                atypes[a].name = copy_game_text(name);
            }
        }
        pelko_test::close_types();
        // Planted on the header so that the check for null further down shows that making the game
        // topics drops a text the header already had.
        first_help_node->text = copy_game_text("kept");
        create_game_help_nodes();
        Texts expected = head;
        expected.insert(expected.end(), c.types.begin(), c.types.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        // The two flags change together, so printing one of them is enough to tell which case
        // failed.
        EXPECT_EQ(helptest::ring_keys(), expected) << c.materials;
        EXPECT_EQ(keys_backwards(), expected);
        EXPECT_EQ(last_help_node, warranty_help_node);
        EXPECT_EQ(helptest::find_node("general concepts")->next, copying_help_node);
        EXPECT_EQ(warranty_help_node->next, first_help_node);
        EXPECT_EQ(first_help_node->text, nullptr);
        a_helpnode *tank_node = helptest::find_node("Main Battle Tank (tank)");
        ASSERT_NE(tank_node, nullptr);
        EXPECT_EQ(tank_node->kind, HELP_UTYPE);
        EXPECT_EQ(tank_node->arg, tank);
        EXPECT_EQ(tank_node->text_fn, describe_utype);
        EXPECT_EQ(helptest::find_node("sea")->kind, HELP_TTYPE);
        // The arg is the index of the type: plains was made first and has 0, sea has 1. The text
        // function gets this number when the node is rendered.
        EXPECT_EQ(helptest::find_node("sea")->arg, 1);
        EXPECT_EQ(helptest::find_node("sea")->text_fn, describe_ttype);
        if (c.materials) {
            EXPECT_EQ(helptest::find_node("fuel")->kind, HELP_MTYPE);
            EXPECT_EQ(helptest::find_node("fuel")->text_fn, describe_mtype);
        }
        if (c.advances) {
            EXPECT_EQ(helptest::find_node("bronze")->kind, HELP_ATYPE);
            EXPECT_EQ(helptest::find_node("bronze")->arg, 1);
            EXPECT_EQ(helptest::find_node("bronze")->text_fn, describe_atype);
        }
        EXPECT_EQ(helptest::find_node("--- UNIT TYPES ---")->text_fn, nullptr);
        EXPECT_EQ(helptest::find_node("instructions")->text_fn, describe_instructions);
    }
}

TEST_F(HelpTest, HelpSystemAndGeneralConcepts)
{
    EXPECT_EQ(helptest::render(help_system_node),
              "This is the header node of the Pelko help system.\n"
              "Go forward or backward from here to see the online help.\n");
    EXPECT_EQ(helptest::render(describe_concepts),
              "Hit points (HP) represent the overall condition of the unit.\n"
              "Action points (ACP) are what a unit needs to be able to do anything at all.  "
              "Typically a unit will use 1 ACP to move 1 cell.\n"
              "Movement points (MP) represent varying costs of movement actions, such as a "
              "difficult-to-cross border.  The number of movement points is added up then "
              "divided by unit's speed to get the total number of acp used up by a move.\n"
              "No combat experience (CXP) in this game.\n"
              "No morale (MO) in this game.\n"
              "Each unit that can do anything has a plan, and a list of tasks to perform.\n");
}

TEST_F(HelpTest, News)
{
    // The news file is looked for along the library path, so a directory of the test's own is
    // added to it. While the directory holds no file, the topic is the bare "(no news)" without
    // the title line.
    pelko_test::TempDir dir;
    add_library_path(dir.path().c_str());
    const a_helpnode *news = helptest::find_node("news");
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(helptest::render(news), "(no news)");
    const std::string longline(600, 'n');
    struct Case {
        std::string file, text;
    };
    // CR LF becomes LF, but a CR with no LF after it stays, and a missing final newline is not
    // added. The line of 600 characters must come out unbroken. An empty file still gives the
    // title, which tells it from a missing file.
    const Case cases[] = {
        {"first line\nsecond line\n", "first line\nsecond line\n"},
        {longline + "\nafter\n", longline + "\nafter\n"},
        {"crlf one\r\ncrlf two\r\nlone\rcr", "crlf one\ncrlf two\nlone\rcr"},
        {"", ""},
    };
    for (const Case &c : cases) {
        // Binary mode keeps the line ends exactly as written. The stream is a temporary, closed at
        // the end of the statement, so the whole file is on disk before the topic is rendered.
        // Each pass replaces the file, and the same node must show the new contents.
        std::ofstream(dir.file("PelkoNews.txt"), std::ios::binary) << c.file;
        EXPECT_EQ(helptest::render(news), "PELKO NEWS\n\n" + c.text);
    }
}

TEST_F(HelpTest, Instructions)
{
    const a_helpnode *node = nullptr;
    create_game_help_nodes();
    node = helptest::find_node("instructions");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(helptest::render(node), "(no instructions supplied)");
    set_instructions(lispnil);
    EXPECT_EQ(helptest::render(node), "(no instructions supplied)");
    set_instructions(new_string("Take the capital."));
    EXPECT_EQ(helptest::render(node), "Take the capital. ");
    // Each string is followed by a space, an empty string becomes a newline, and an inner list is
    // read in place. The number adds nothing but a warning, so the pieces are "Move. ", a newline,
    // "Nested 100%s " and "Win. ". The percent sign must come out as it is.
    set_instructions(list_of({new_string("Move."), new_number(3), new_string(""),
                              list_of({new_string("Nested 100%s")}), new_string("Win.")}));
    EXPECT_EQ(helptest::render(node), "Move. \nNested 100%s Win. ");
    ASSERT_EQ(pelko_test::report_texts().size(), 1u);
    EXPECT_NE(pelko_test::report_texts()[0].find("notes not list or strings, ignoring"),
              std::string::npos);
}

TEST_F(HelpTest, Notes)
{
    auto notes = [](a_obj *value) {
        return helptest::render_with([&](a_textbuffer *buf) { append_notes(buf, value); });
    };
    EXPECT_EQ(notes(list_of({new_string("One."), new_string(""), new_string("Three.")})),
              "One. \nThree. ");
    // A lone string follows the same rules as one in a list, so an empty one is a newline and not
    // nothing.
    EXPECT_EQ(notes(new_string("")), "\n");
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
    EXPECT_EQ(notes(new_number(5)), "");
    EXPECT_EQ(pelko_test::report_texts().size(), 1u);
}

// Lists nested up to the bound are followed; deeper ones append nothing,
// with one warning for the whole value.
TEST_F(HelpTest, NotesNestedPastTheBound)
{
    // The innermost list counts as level 1 and each pass wraps one more around it: nested(3) is
    // ("x" ("x" ("deep"))), which reads "x x deep ".
    auto nested = [](int levels) {
        a_obj *value = list_of({new_string("deep")});
        for (int i = 1; i < levels; ++i)
            value = list_of({new_string("x"), value});
        return value;
    };
    auto notes = [](a_obj *value) {
        return helptest::render_with([&](a_textbuffer *buf) { append_notes(buf, value); });
    };
    std::string at_bound = notes(nested(max_value_depth));
    // Every level but the innermost adds the two characters of "x ", and "deep " adds five; a
    // bound of 3 would give 2 * 2 + 5 = 9.
    EXPECT_EQ(at_bound.size(), 2u * (max_value_depth - 1) + 5);
    EXPECT_EQ(at_bound.substr(at_bound.size() - 5), "deep ");
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
    // One more list around the value puts "deep" a level past the bound, while all the "x" lists
    // stay within it. The "end" after them shows that the reading goes on behind the part left
    // out.
    std::string past = notes(list_of({nested(max_value_depth), new_string("end")}));
    std::string expected;
    for (int i = 1; i < max_value_depth; ++i)
        expected += "x ";
    EXPECT_EQ(past, expected + "end ");
    ASSERT_EQ(pelko_test::report_texts().size(), 1u);
    EXPECT_NE(pelko_test::report_texts()[0].find("nested"), std::string::npos);
}

// The licence topics are the licence file, every line, and its sections
// 15 to 17.
TEST_F(HelpTest, LicenceTopics)
{
    const std::string copying = pelko_test::read_file(std::string(PELKO_SOURCE_DIR) + "/COPYING");
    ASSERT_FALSE(copying.empty());
    EXPECT_EQ(helptest::render(copying_help_node), copying);
    const size_t from = copying.find("  15. Disclaimer of Warranty.\n");
    const std::string last = "copy of the Program in return for a fee.\n";
    // Searched from the start of section 15, so the same words earlier in the file could not
    // match. The end found is where the last line begins, hence last.size() in the length below.
    const size_t to = copying.find(last, from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string warranty = helptest::render(warranty_help_node);
    EXPECT_EQ(warranty, copying.substr(from, to + last.size() - from));
    EXPECT_NE(warranty.find("  16. Limitation of Liability.\n"), std::string::npos);
    EXPECT_NE(warranty.find("  17. Interpretation of Sections 15 and 16.\n"), std::string::npos);
    // The topic is compared with the file itself, so only this count would notice a file that had
    // lost lines.
    EXPECT_EQ(pelko_test::lines_of(copying).size(), 674u);
}

TEST_F(HelpTest, BuffersTakeLongTextsAndPercentSigns)
{
    const std::string name(1000, 'q');
    // The null, the empty string and the formatted empty string add nothing, so the closing
    // bracket follows the number directly.
    std::string text = helptest::render_with([&](a_textbuffer *buf) {
        tbcat(buf, "<");
        tbprintf(buf, "%s and %d", name.c_str(), 12345);
        tbcat(buf, nullptr);
        tbcat(buf, "");
        tbprintf(buf, "%s", "");
        tbcat(buf, ">");
    });
    EXPECT_EQ(text, "<" + name + " and 12345>");
    // Many small appends across chunk ends.
    text = helptest::render_with([](a_textbuffer *buf) {
        for (int i = 0; i < 20000; ++i)
            tbprintf(buf, "%d,", i % 10);
    });
    ASSERT_EQ(text.size(), 40000u);
    // Each pass appends a digit and a comma, 40000 characters in all, and the last ten come from
    // passes 19995 to 19999.
    EXPECT_EQ(text.substr(39990), "5,6,7,8,9,");
    // Headings and notes are data, not formats, so their percent signs survive. An empty or null
    // heading leaves out the dashes and the blank line too.
    EXPECT_EQ(helptest::render_with([](a_textbuffer *buf) {
                  append_help_heading(buf, "%s %n 100%");
                  append_help_heading(buf, "");
                  append_help_heading(buf, nullptr);
                  append_notes(buf, new_string("%d%%"));
              }),
              "----- %s %n 100% -----\n\n%d%% ");
}

TEST_F(HelpTest, InstructionsAsNotices)
{
    init_sides();
    std::vector<a_side *> sides = pelko_test::create_sides(2);
    for (a_side *side : sides)
        pelko_test::give_display(side);
    struct Case {
        a_obj *instructions;
        Texts sent;
        size_t warnings;
    };
    // Each string is a notice of its own with its first letter made a capital, and an empty string
    // is an empty notice. A number inside a list is passed over silently here, whereas
    // append_notes warns of it; only a value that is neither list nor string is reported, and then
    // nothing is sent.
    const Case cases[] = {
        {lispnil, {"(no instructions supplied)"}, 0},
        {new_string("hold %s and 100%"), {"Hold %s and 100%"}, 0},
        {list_of({new_string("First."), new_number(4), new_string(""), new_string("last.")}),
         {"First.", "", "Last."},
         0},
        {new_number(7), {}, 1},
    };
    for (const Case &c : cases) {
        // Drops the notices and reports of the case before, so that the counts below belong to
        // this case alone.
        headless::clear();
        set_instructions(c.instructions);
        notify_instructions();
        for (a_side *side : sides)
            EXPECT_EQ(pelko_test::undated_notice_texts_of(side), c.sent);
        Texts reports = pelko_test::report_texts();
        ASSERT_EQ(reports.size(), c.warnings);
        if (c.warnings > 0) {
            EXPECT_NE(reports[0].find("Instructions are of wrong type"), std::string::npos);
        }
    }
}

}  // namespace
