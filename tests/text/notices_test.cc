// Notices as the front end receives them, date lines included: one date
// line per side and turn before its first notice, nothing for a side
// without a display, each side's own formatting, the cut and the
// resignation announcement with its draws.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"
#include "world/side.h"

namespace {

using Texts = std::vector<std::string>;

class NoticeTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        init_sides();
        for (int i = 0; i < 4; ++i)
            sides.push_back(create_side());
        ASSERT_NE(sides[3], nullptr);
        sides[1]->name = "Rome";
        sides[2]->plural_noun = "Gauls";
        sides[3]->noun = "Carthaginian";
        headless::clear();
    }
    void TearDown() override { reset_engine(); }

    // The notices to a side, whole.
    static Texts to(a_side *side) { return pelko_test::notice_texts_of(side); }

    std::vector<a_side *> sides;
};

TEST_F(NoticeTest, OneDateLinePerSideAndTurn)
{
    pelko_test::give_display(sides[1]);
    pelko_test::give_display(sides[2]);
    // None while the turn is 0.
    notify(sides[1], "before the start");
    set_g_turn(1);
    notify(sides[1], "first");
    notify(sides[1], "second");
    notify(sides[2], "%d. elsewhere", 3);
    set_g_turn(2);
    notify(sides[1], "next turn");
    EXPECT_EQ(to(sides[1]), (Texts{"Before the start", "Turn   1:", "First", "Second",
                                   "Turn   2:", "Next turn"}));
    EXPECT_EQ(to(sides[2]), (Texts{"Turn   1:", "3. elsewhere"}));
    EXPECT_EQ(sides[1]->last_notice_turn, 2);
    EXPECT_EQ(sides[2]->last_notice_turn, 1);
    EXPECT_STREQ(last_date_line(), "Turn   2:");
    // The helper of the older tests leaves the date lines out.
    EXPECT_EQ(pelko_test::undated_notice_texts_of(sides[1]),
              (Texts{"Before the start", "First", "Second", "Next turn"}));
}

TEST_F(NoticeTest, DateLinesFollowTheCalendar)
{
    set_g_calendar(read_form_from_string("(usual month)", nullptr, nullptr,
                                         static_cast<const char **>(nullptr)));
    set_g_initial_date("Nov 1940");
    pelko_test::give_display(sides[1]);
    set_g_turn(3);
    notify(sides[1], "winter");
    EXPECT_EQ(to(sides[1]), (Texts{"Jan 1941:", "Winter"}));
    EXPECT_EQ(pelko_test::undated_notice_texts(), Texts{"Winter"});
}

TEST_F(NoticeTest, NothingForASideWithoutADisplay)
{
    set_g_turn(5);
    sides[2]->last_notice_turn = 3;
    pelko_test::give_display(sides[1]);
    headless::set_active(sides[3], false);
    notify(sides[2], "unseen %s", "text");
    notify(sides[3], "unseen");
    notify(nullptr, "to nobody");
    notify_all("to %s", "all");
    EXPECT_EQ(pelko_test::notice_texts(), (Texts{"Turn   5:", "To all"}));
    EXPECT_EQ(headless::notices()[1].side, sides[1]);
    EXPECT_EQ(sides[2]->last_notice_turn, 3);
    EXPECT_EQ(sides[3]->last_notice_turn, 0);
    EXPECT_EQ(sides[0]->last_notice_turn, 0);
}

// Each side gets the whole text, numbers and texts alike: the arguments are
// walked anew for each.
TEST_F(NoticeTest, NotifyAllFormatsForEachSide)
{
    set_g_turn(1);
    for (int i = 1; i <= 3; ++i)
        pelko_test::give_display(sides[i]);
    notify_all("%s holds %d cities and %s", "the north", 12, "3 ports");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(to(sides[i]), (Texts{"Turn   1:", "The north holds 12 cities and 3 ports"}))
            << i;
    EXPECT_TRUE(to(sides[0]).empty());
}

TEST_F(NoticeTest, TextsArriveAsGivenCutAndCapitalised)
{
    pelko_test::give_display(sides[1]);
    std::string longtext(1000, 'x');
    notify(sides[1], "%s", longtext.c_str());
    notify(sides[1], "%s", "%s %d %n 100%");
    notify(sides[1], "%s", "9 lives");
    notify(sides[1], "%s", "Upper");
    notify(sides[1], "%s", "\xe9t\xe9");
    notify(sides[1], "%s", "");
    EXPECT_EQ(to(sides[1]), (Texts{"X" + std::string(253, 'x'), "%s %d %n 100%", "9 lives",
                                   "Upper", "\xe9t\xe9", ""}));
    // A date line is cut as well.
    std::string name(300, 'n');
    set_g_calendar(cons(intern_symbol("number"), cons(new_string(name.c_str()), lispnil)));
    set_g_turn(1);
    headless::clear();
    notify(sides[1], "x");
    ASSERT_EQ(to(sides[1]).size(), 2u);
    EXPECT_EQ(to(sides[1])[0], std::string(254, 'n'));
}

// One draw per other side, displayed or not; the word by its parity; the
// title and verb by the resigning side's names.
TEST_F(NoticeTest, Resignation)
{
    // Five sides, the independents included.
    sides.push_back(create_side());
    sides[4]->name = "Numidia";
    set_g_turn(1);
    init_xrandom(11);
    uint64_t before = random_draws;
    notify_all_of_resignation(sides[2], sides[1]);
    EXPECT_EQ(random_draws - before, 4u);
    EXPECT_TRUE(headless::notices().empty());

    struct Case {
        int resigning;
        const char *title;
        const char *verb;
    } cases[] = {
        {2, "he %s Gauls", "are"},
        {1, "%s Rome", "is"},
        {3, "he %s Carthaginians", "are"},
    };
    for (a_side *side : sides)
        pelko_test::give_display(side);
    std::set<std::string> chosen;
    for (const Case &c : cases) {
        headless::clear();
        for (a_side *side : sides)
            side->last_notice_turn = 0;
        init_xrandom(11 + c.resigning);
        // The words the draws will choose, side by side.
        std::vector<std::string> words;
        int32_t state = randstate;
        for (int i = 0; i < 4; ++i) {
            int draw = xrandom(257);
            words.push_back(draw % 2 == 0 ? "wimpy" : "cowardly");
            chosen.insert(words.back());
        }
        randstate = state;
        a_side *to_side = c.resigning == 1 ? nullptr : sides[1];
        notify_all_of_resignation(sides[c.resigning], to_side);
        int k = 0;
        for (int i = 0; i < 5; ++i) {
            if (i == c.resigning) {
                EXPECT_TRUE(to(sides[i]).empty());
                continue;
            }
            char title[100];
            snprintf(title, sizeof title, c.title, words[k++].c_str());
            std::string first = std::string(c.title[0] == 'h' ? "T" : "") + title;
            if (c.title[0] != 'h')
                first[0] = static_cast<char>(toupper(first[0]));
            Texts want{"Turn   1:", first + " " + c.verb + " giving up!"};
            if (to_side != nullptr)
                want.push_back("... and donating everything to Rome!");
            EXPECT_EQ(to(sides[i]), want) << c.resigning << " to " << i;
        }
    }
    // The seeds give both words.
    EXPECT_EQ(chosen.size(), 2u);
}

}  // namespace
