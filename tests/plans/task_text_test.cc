// The text forms of tasks: the designator, the reader of typed tasks with
// its locations, units, directions and numbers, and the order in which
// units are found by name.
#include <climits>
#include <string>
#include <vector>

#include "plans/plans.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"
#include "world/view.h"

namespace tasktext {
namespace {

using movetest::RulesTest;

std::string desig_of(int type, std::vector<int> args, int execnum = 0, int retrynum = 0)
{
    a_task *task = create_task(type);
    for (size_t i = 0; i < args.size(); ++i)
        task->args[i] = args[i];
    task->execnum = static_cast<int16_t>(execnum);
    task->retrynum = static_cast<int16_t>(retrynum);
    std::string text = task_desig(task);
    free_task(task);
    return text;
}

TEST_F(RulesTest, TaskDesignator)
{
    load("task-text");
    struct Case {
        const char *what;
        int type;
        std::vector<int> args;
        int execnum, retrynum;
        const char *want;
    };
    const Case cases[] = {
        {"never executed", TASK_SENTRY, {4}, 0, 0, "{sentry 4 x 0}"},
        {"executed and failed", TASK_MOVE_TO, {10, 20, 0, 1, 0}, 3, 1,
         "{move-to 10,20,0,1,0 x 3 fail 1}"},
        {"no letters", TASK_NONE, {5, 6}, 2, 0, "{none x 2}"},
        {"arguments past the letters", TASK_MOVE_DIR, {2, 3, 9, 9, 9, 9}, 0, 0,
         "{move-dir 2,3 x 0}"},
        {"six extreme arguments", TASK_BUILD, {INT32_MIN, INT32_MAX, -1, 0, 7, -8}, -32768, 32767,
         "{build -2147483648,2147483647,-1,0,7,-8 x -32768 fail 32767}"},
        {"no failures below 1", TASK_REPAIR, {}, 1, -4, "{repair x 1}"},
        {"type past the table", NUMTASKTYPES, {1, 2}, 2, 0, "{?16 x 2}"},
        {"negative type", -1, {}, 0, 3, "{?-1 x 0 fail 3}"},
        {"largest type", INT32_MAX, {}, 7, 0, "{?2147483647 x 7}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desig_of(c.type, c.args, c.execnum, c.retrynum), c.want) << c.what;
    EXPECT_STREQ(task_desig(nullptr), "no task");
    // One buffer, overwritten by the next call.
    a_task *a = create_sentry_task(nullptr, 1);
    a_task *b = create_sentry_task(nullptr, 2);
    const char *first = task_desig(a);
    EXPECT_EQ(task_desig(b), first);
    EXPECT_STREQ(first, "{sentry 2 x 0}");
}

class TextTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("task-text");
        ones = side_n(1);
        twos = side_n(2);
        threes = side_n(3);
        ASSERT_NE(threes, nullptr);
        // The Ones see the Twos' units but the hidden one, and the Threes'
        // units but their Lyon.
        make_unit_view_table(ones);
        for (const char *sym :
             {"twos-twin", "twos-lyon", "twos-ghost", "twos-rome", "threes-twin", "threes-rome",
              "far-post"})
            if (!side_sees_image(ones, unit(sym)))
                add_unit_view(ones, unit(sym));
        for (const char *sym : {"twos-twin", "twos-ghost", "twos-rome", "far-post"})
            ASSERT_TRUE(side_sees_image(ones, unit(sym))) << sym;
        ASSERT_FALSE(side_sees_image(ones, unit("twos-hidden")));
        ASSERT_FALSE(side_sees_image(ones, unit("threes-lyon")));
        for (a_side *side : {ones, twos, threes})
            pelko_test::give_display(side);
        headless::clear();
    }
    // The text the side is shown for a notice of that text.
    std::string as_notice(a_side *side, const std::string &text)
    {
        headless::clear();
        notify(side, "%s", text.c_str());
        std::vector<std::string> shown = pelko_test::notice_texts_of(side);
        headless::clear();
        return shown.empty() ? "(nothing shown)" : shown.back();
    }
    std::string id_of(const char *sym) { return std::to_string(unit(sym)->id); }
    a_side *ones = nullptr, *twos = nullptr, *threes = nullptr;
};

// A typed task: the task made (or none), the rest of the text (or a null
// result) and the notices the side was given.
TEST_F(TextTest, ParseTask)
{
    struct Case {
        std::string text;
        std::string want;  // designator, "none" for no task
        const char *rest;  // null for a null result
        std::vector<std::string> notices;
    };
    const std::string walker = std::to_string(utype("walker"));
    const std::string post = std::to_string(utype("post"));
    const Case cases[] = {
        {"sentry 5", "{sentry 5 x 0}", "", {}},
        {"sentry 5 and more", "{sentry 5 x 0}", " and more", {}},
        {"move-dir b 3", "{move-dir 3,3 x 0}", "", {}},
        {"move-dir SW 3", "{move-dir 3,3 x 0}", "", {}},
        {"move-to 12,7", "{move-to 12,7,0,0,0 x 0}", "", {}},
        {"move-to Paris rest", "{move-to 10,5,0,0,0 x 0}", " rest", {}},
        {"move-near Paris 2", "{move-to 10,5,0,2,0 x 0}", "", {}},
        {"move-near 5,4 far", "{move-to 5,4,0,0,0 x 0}", "", {"argument \"far\" not recognized"}},
        {"nothing", "none", "", {}},
        {"nil sentry 3", "none", " sentry 3", {}},
        {"fly 3", "none", nullptr, {"task type \"fly\" not recognized"}},
        {"", "none", nullptr, {"task type \"\" not recognized"}},
        {"none", "{none x 0}", "", {}},
        {"disband now", "{disband x 0}", " now", {}},
        {"hit-pos 3,4 2", "{hit-pos 3,4,2 x 0}", "", {}},
        {"collect 0 3,4", "{collect 0,3,4 x 0}", "", {}},
        {"hit-unit 30,8 post 3", "{hit-unit 30,8," + post + ",3 x 0}", "", {}},
        {"hit-unit 30,8 \"foot walker\" 3", "{hit-unit 30,8," + walker + ",3 x 0}", "", {}},
        {"hit-unit 30,8 dragon 3", "{hit-unit 30,8,0,3 x 0}", "",
         {"unit type \"dragon\" not recognized"}},
        {"build walker Paris 2 1 20,9", "{build " + walker + "," + id_of("paris") + ",2,1,20,9 x 0}",
         "", {}},
        {"resupply fuel Paris", "{resupply 0," + id_of("paris") + " x 0}", "",
         {"argument \"fuel\" not recognized"}},
        {"resupply -1 \"Far Post\"", "{resupply -1," + id_of("far-post") + " x 0}", "", {}},
        {"occupy Twin 4", "{occupy " + id_of("ones-twin") + ",4 x 0}", "", {}},
        {"pickup Nobody 1", "{pickup 0,1 x 0}", "", {"unit called \"Nobody\" not recognized"}},
        {"move-dir q 3", "{move-dir 0,3 x 0}", "", {"direction \"q\" not recognized"}},
        {"move-dir NE", "{move-dir 0,0 x 0}", "", {"argument \"\" not recognized"}},
        {"sentry soon", "{sentry 0 x 0}", "", {"argument \"soon\" not recognized"}},
        {"sentry -7", "{sentry -7 x 0}", "", {}},
        {"sentry -x", "{sentry 0 x 0}", "", {"argument \"-x\" not recognized"}},
        {"sentry 12abc", "{sentry 12 x 0}", "", {}},
        {"capture nowhere walker 1", "none", nullptr, {"location \"nowhere\" not recognized"}},
        {"capture 3, walker 1", "none", nullptr, {"location \"\" not recognized"}},
        {"capture 3,b walker 1", "none", nullptr, {"location \"b\" not recognized"}},
        {"capture 3 walker 1", "none", nullptr, {"location \"3\" not recognized"}},
        {"capture Paris walker 2", "{capture 10,5," + walker + ",2 x 0}", "", {}},
        {"capture -4,900 walker 2", "{capture -4,900," + walker + ",2 x 0}", "", {}},
        {"move-to Atlantis", "none", nullptr, {"location \"Atlantis\" not recognized"}},
        {"move-near Atlantis 2", "none", nullptr,
         {"location \"Atlantis\" not recognized", "task type \"Atlantis\" not recognized"}},
        // The word that is no location is taken for the task type.
        {"move-near sentry 2", "{sentry 2 x 0}", "", {"location \"sentry\" not recognized"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> want_notices;
        for (const std::string &n : c.notices)
            want_notices.push_back(as_notice(ones, n));
        a_task *task = reinterpret_cast<a_task *>(1);
        const char *rest = parse_task(ones, c.text.c_str(), &task);
        if (c.rest == nullptr)
            EXPECT_EQ(rest, nullptr);
        else if (rest == nullptr)
            ADD_FAILURE() << "null result";
        else
            EXPECT_STREQ(rest, c.rest);
        EXPECT_EQ(task != nullptr ? std::string(task_desig(task)) : std::string("none"), c.want);
        EXPECT_EQ(pelko_test::notice_texts_of(ones), want_notices);
        EXPECT_TRUE(pelko_test::report_texts().empty());
        headless::clear();
    }
}

// Directions by name and by letter.
TEST_F(TextTest, DirectionNamesAndLetters)
{
    const char *const names[] = {"NE", "E", "SE", "SW", "W", "NW"};
    const char *const letters[] = {"u", "l", "n", "b", "h", "y"};
    for (int dir = 0; dir < 6; ++dir) {
        for (const char *word : {names[dir], letters[dir]}) {
            SCOPED_TRACE(word);
            a_task *task = nullptr;
            std::string text = std::string("move-dir ") + word + " 2";
            ASSERT_NE(parse_task(ones, text.c_str(), &task), nullptr);
            ASSERT_NE(task, nullptr);
            EXPECT_EQ(task->args[0], dir);
            EXPECT_EQ(task->args[1], 2);
        }
        EXPECT_STREQ(dirnames[dir], names[dir]);
    }
    EXPECT_TRUE(pelko_test::notice_texts().empty());
}

// Numbers are read as 32-bit values, held at the limits.
TEST_F(TextTest, NumbersBeyondThirtyTwoBitsSaturate)
{
    struct Case {
        const char *word;
        int32_t want;
    };
    const Case cases[] = {
        {"2147483647", INT32_MAX},   {"2147483648", INT32_MAX},  {"99999999999", INT32_MAX},
        {"4294967301", INT32_MAX},   {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN},
        {"-99999999999", INT32_MIN}, {"0", 0},                   {"-0", 0},
        {"000000000000000000000042", 42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        a_task *task = nullptr;
        std::string text = std::string("produce ") + c.word + " " + c.word + " 1";
        ASSERT_NE(parse_task(ones, text.c_str(), &task), nullptr);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->args[0], c.want);
        EXPECT_EQ(task->args[1], c.want);
        EXPECT_EQ(task->args[2], 1);
    }
    EXPECT_TRUE(pelko_test::notice_texts().empty());
}

// Texts past 255 characters read as a short one would: long runs of
// blanks, long names and a long rest.
TEST_F(TextTest, TextsOverTwoHundredFiftyFiveCharacters)
{
    a_task *task = nullptr;
    std::string spaced = "sentry" + std::string(300, ' ') + "6";
    ASSERT_NE(parse_task(ones, spaced.c_str(), &task), nullptr);
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task_desig(task), "{sentry 6 x 0}");

    std::string longname(300, 'L');
    longname[299] = 'Z';
    copy_unit_name(unit("paris"), longname.c_str());
    std::string text = "move-near \"" + longname + "\" 3" + std::string(400, '.');
    const char *rest = parse_task(ones, text.c_str(), &task);
    ASSERT_NE(rest, nullptr);
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task_desig(task), "{move-to 10,5,0,3,0 x 0}");
    EXPECT_EQ(std::string(rest), "");  // the number's word ran to the end

    text = "occupy \"" + longname + "\" 1 " + std::string(400, 'r');
    rest = parse_task(ones, text.c_str(), &task);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string(rest), " " + std::string(400, 'r'));
    EXPECT_EQ(task->args[0], unit("paris")->id);
    EXPECT_TRUE(pelko_test::notice_texts().empty());

    // A long unknown name is told to the side, within a notice's length.
    text = "move-to " + std::string(600, 'q');
    EXPECT_EQ(parse_task(ones, text.c_str(), &task), nullptr);
    ASSERT_EQ(pelko_test::notice_texts_of(ones).size(), 1u);
    EXPECT_LT(pelko_test::notice_texts_of(ones)[0].size(), 256u);
}

// A unit by name: the side's own living units first, in the order of its
// list; then the living units of other sides whose side it knows, newest
// first.
TEST_F(TextTest, ParseUnitLooksAtTheOwnSideFirst)
{
    kill_unit(unit("own-ghost"), H_UNIT_KILLED);
    // The side's list in order of ids, the unit list newest first: they
    // disagree on which pair comes first.
    sort_units(1);
    std::vector<a_unit *> own = pelko_test::side_units(ones);
    a_unit *first_in_side = nullptr;
    for (a_unit *u : own)
        if (u->name != nullptr && std::string(u->name) == "Pair") {
            first_in_side = u;
            break;
        }
    a_unit *first_in_list = nullptr;
    for (a_unit *u = unitlist; u != nullptr && first_in_list == nullptr; u = u->unitlist_next)
        if (u->name != nullptr && std::string(u->name) == "Pair")
            first_in_list = u;
    ASSERT_NE(first_in_side, nullptr);
    ASSERT_NE(first_in_side, first_in_list);

    struct Case {
        a_side *side;
        const char *name;
        const char *want;  // symbol, null for none
    };
    const Case cases[] = {
        {ones, "Paris", "paris"},
        {ones, "Twin", "ones-twin"},      // though the others' are newer
        {twos, "Twin", "twos-twin"},
        {threes, "Twin", "threes-twin"},
        {ones, "Rome", "threes-rome"},    // both seen: the newer
        {ones, "Lyon", "twos-lyon"},      // the newer one is not seen
        {threes, "Lyon", "threes-lyon"},
        {ones, "Ghost", "twos-ghost"},    // its own is dead
        {ones, "Hidden", nullptr},
        {twos, "Hidden", "twos-hidden"},
        {ones, "Far Post", "far-post"},
        {ones, "Nobody", nullptr},
        {ones, "", nullptr},
        {ones, "paris", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(side_desig(c.side)) + " " + c.name);
        a_unit *want = c.want != nullptr ? unit(c.want) : nullptr;
        EXPECT_EQ(parse_unit(c.side, c.name), want);
    }
    EXPECT_EQ(parse_unit(ones, "Pair"), first_in_side);
    EXPECT_EQ(parse_unit(ones, nullptr), nullptr);
    kill_unit(unit("twos-ghost"), H_UNIT_KILLED);
    EXPECT_EQ(parse_unit(ones, "Ghost"), nullptr);
}

// A location: "x,y" with any numbers, or a unit's name for its cell.
TEST_F(TextTest, ParseLocation)
{
    struct Case {
        const char *text;
        int ok, x, y;
        const char *notice;  // what the notice names, null for none
    };
    const Case cases[] = {
        {"12,7", 1, 12, 7, nullptr},      {"-3,-4", 1, -3, -4, nullptr},
        {"0,900", 1, 0, 900, nullptr},    {"99999999999,2", 1, INT32_MAX, 2, nullptr},
        {"Paris", 1, 10, 5, nullptr},     {"Far Post", 1, 30, 8, nullptr},
        {"3", 0, 0, 0, "3"},              {"3,", 0, 0, 0, ""},
        {"3,x", 0, 0, 0, "x"},            {",4", 0, 0, 0, ",4"},
        {"", 0, 0, 0, ""},                {"Hidden", 0, 0, 0, "Hidden"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> want;
        if (c.notice != nullptr)
            want.push_back(as_notice(ones, std::string("location \"") + c.notice + "\" not recognized"));
        int x = -99, y = -99;
        EXPECT_EQ(parse_location(ones, c.text, &x, &y), c.ok);
        if (c.ok) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
        EXPECT_EQ(pelko_test::notice_texts_of(ones), want);
        headless::clear();
    }
}

// The standing-order command reads its task through the same reader.
TEST_F(TextTest, StandingOrdersTakeTheTypedTask)
{
    EXPECT_EQ(parse_standing_order(ones, "walker at 3,4 move-dir h 2"), 0);
    ASSERT_NE(ones->orders, nullptr);
    ASSERT_NE(ones->orders->task, nullptr);
    EXPECT_STREQ(task_desig(ones->orders->task), "{move-dir 4,2 x 0}");
    EXPECT_EQ(parse_standing_order(ones, "walker at 3,4 fly 2"), -3);
}

}  // namespace
}  // namespace tasktext
