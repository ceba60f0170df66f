// The English phrases: notices and their bounds, names and titles of sides,
// side masks, capitals, plurals, ordinals and the handles of units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Checks the English wording built for sides, side masks, nouns, numbers and units, and the
// notices carrying such text to the front end. The fixture makes a bare engine with one unit type
// and four sides, then clears the headless front end so that only notices sent by the test itself
// are counted. Tests write names straight into the sides or a hand-made unit and compare the
// returned text, while the notice tests switch displays on and read what the front end recorded.
class PhraseTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        warnings_logged = 0;
        init_lisp();
        init_types();
        init_globals();
        // HandlesOfUnits gives its unit type 0 and expects "tank", so this must stay the first
        // type made, and the only one if type 7 is to remain unknown there.
        int u = create_unit_type();
        default_unit_type(u);
        utypes[u].name = "tank";
        init_sides();
        // The first side stands for the independents: mask 0x03 in SideMasks reads "Independents,
        // Blues". Tests therefore name sides 1 to 3.
        for (int i = 0; i < 4; ++i)
            sides.push_back(create_side());
        // A fatal failure in SetUp also keeps the test body from running, so no test goes on to
        // use a missing side.
        ASSERT_NE(sides[3], nullptr);
        headless::clear();
    }
    // Keeps the order of arrival but drops the receiving side, which the tests check separately
    // through headless::notices().
    static std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const auto &n : headless::notices())
            out.push_back(n.text);
        return out;
    }
    std::vector<a_side *> sides;
};

TEST_F(PhraseTest, NoticesGoOnlyToActiveDisplaysCapitalised)
{
    // No display is active yet, so the text is dropped, not kept for later: it is still absent
    // once side 1 is switched on.
    notify(sides[1], "nobody sees this");
    EXPECT_TRUE(headless::notices().empty());
    headless::set_active(sides[1], true);
    headless::set_active(sides[3], true);
    notify(sides[1], "%s moved %d cells", "the tank", 3);
    // The percent sign travels as an argument, so it is plain text and not a directive. The empty
    // text after it still counts as a notice, while the null side adds none, which makes three.
    notify(sides[1], "%s", "100% sure");
    notify(sides[1], "%s", "");
    notify(nullptr, "to nobody");
    ASSERT_EQ(headless::notices().size(), 3u);
    EXPECT_EQ(headless::notices()[0].side, sides[1]);
    EXPECT_EQ(texts(), (std::vector<std::string>{"The tank moved 3 cells", "100% sure", ""}));
    headless::clear();
    // Sides 0 and 2 have no active display, so two notices arrive, in the order of the sides.
    notify_all("all %s", "hear this");
    ASSERT_EQ(headless::notices().size(), 2u);
    EXPECT_EQ(headless::notices()[0].side, sides[1]);
    EXPECT_EQ(headless::notices()[1].side, sides[3]);
    EXPECT_EQ(texts(), (std::vector<std::string>{"All hear this", "All hear this"}));
}

TEST_F(PhraseTest, LongNoticesAreCut)
{
    headless::set_active(sides[2], true);
    // Both ways of sending cut at 254 characters: the capital X and 253 more.
    std::string text(1000, 'x');
    notify(sides[2], "%s", text.c_str());
    notify_all("%s", text.c_str());
    ASSERT_EQ(headless::notices().size(), 2u);
    for (const auto &n : headless::notices())
        EXPECT_EQ(n.text, "X" + std::string(253, 'x'));
}

TEST_F(PhraseTest, NamesAndTitlesOfSides)
{
    // A null field is passed over, but an empty one counts as set: the third row has the name ""
    // and yields "" although the noun is "Blue". Without a name, the adjective comes before the
    // nouns in side_name, while the title prefers "the" with a plural, made from the noun if need
    // be, and falls back to "the blue side".
    struct Case {
        const char *name, *noun, *plural, *adjective;
        const char *side_name, *adjective_out, *title;
        int plural_p;
    } cases[] = {
        {"Blues", "Blue", "Blues", "blue", "Blues", "blue", "Blues", 0},
        {nullptr, "Blue", "Blues", "blue", "blue", "blue", "the Blues", 1},
        {"", "Blue", "", "", "", "", "", 0},
        {nullptr, nullptr, "Blues", nullptr, "Blues", "Blues", "the Blues", 1},
        {"Blues", nullptr, nullptr, nullptr, "Blues", "Blues", "Blues", 0},
        {nullptr, nullptr, nullptr, "blue", "blue", "blue", "the blue side", 0},
        {nullptr, "Blue", nullptr, nullptr, "Blue", "Blue", "the Blues", 1},
        {nullptr, nullptr, nullptr, nullptr, "", "", " - ", 0},
    };
    a_side *side = sides[1];
    for (const Case &c : cases) {
        // One side serves all rows, so each row sets all four fields, nulls too; otherwise a name
        // from the row before would win.
        side->name = c.name;
        side->noun = c.noun;
        side->plural_noun = c.plural;
        side->adjective = c.adjective;
        EXPECT_STREQ(side_name(side), c.side_name);
        EXPECT_STREQ(side_adjective(side), c.adjective_out);
        EXPECT_STREQ(short_side_title(side), c.title);
        // Plural only when the title is built from a noun. The name "Blues" is singular, however
        // it looks.
        EXPECT_EQ(short_side_title_plural_p(side), c.plural_p);
    }
    EXPECT_STREQ(side_name(nullptr), "");
    EXPECT_STREQ(short_side_title(nullptr), "");
}

TEST_F(PhraseTest, SideMasks)
{
    sides[1]->name = "Blues";
    sides[2]->plural_noun = "Reds";
    sides[3]->name = "Greens";
    struct Case {
        // Bit i stands for side i: 0x0c is bits 2 and 3, hence "the Reds, Greens". Leaving out
        // only the independents, as 0x0e does, still reads "all".
        int32_t mask;
        const char *desc;
    } cases[] = {
        {ALLSIDES, "all"},
        {0x1f, "all"},
        {0x0f, "all"},
        {0x02, "Blues"},
        {0x0e, "all"},
        {0x0c, "the Reds, Greens"},
        {0x03, "Independents, Blues"},
        {0x30, "all"},
        {0, ""},
    };
    char buf[BUFSIZE + 1];
    for (const Case &c : cases)
        EXPECT_STREQ(sidemask_desc(buf, BUFSIZE, c.mask), c.desc) << c.mask;
    // Mask 0x0a picks sides 1 and 3, so two names of 200 letters and a separator must be cut to
    // 254 characters.
    std::string longname(200, 'n');
    sides[1]->name = longname.c_str();
    sides[3]->name = longname.c_str();
    EXPECT_EQ(strlen(sidemask_desc(buf, BUFSIZE, 0x0a)), 254u);
    // Here the caller's size is the limit: six bytes hold five letters and the terminator.
    char small[6];
    EXPECT_STREQ(sidemask_desc(small, sizeof small, 0x0a), "nnnnn");
}

TEST_F(PhraseTest, CapitalsOnlyInTheCallersText)
{
    sides[1]->name = "Blues";
    char buf[BUFSIZE + 1];
    // all_capitals changes its argument in place, so it gets a copy; the side's own name must
    // still read "Blues" afterwards.
    snprintf(buf, sizeof buf, "%s", side_name(sides[1]));
    EXPECT_STREQ(all_capitals(buf), "BLUES");
    EXPECT_STREQ(sides[1]->name, "Blues");
    char mixed[] = "a1-b_Zé";
    all_capitals(mixed);
    // Only the six ASCII characters are compared, leaving open what becomes of the bytes of the
    // accented letter.
    EXPECT_EQ(std::string(mixed).substr(0, 6), "A1-B_Z");
    EXPECT_EQ(all_capitals(nullptr), nullptr);
}

TEST_F(PhraseTest, Plurals)
{
    // Nouns ending in s, h or se come back unchanged; the others get a bare s with no change of
    // spelling, so "city" gives "citys". The empty noun gives "s".
    struct Case {
        const char *noun, *plural;
    } cases[] = {
        {"tank", "tanks"}, {"bus", "bus"},     {"church", "church"}, {"horse", "horse"},
        {"base", "base"},  {"city", "citys"},  {"e", "es"},          {"", "s"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(plural_form(c.noun), c.plural) << c.noun;
    // None of the rows may raise a report, not even the empty noun, so the single report counted
    // below comes from the null.
    EXPECT_TRUE(headless::reports().empty());
    EXPECT_STREQ(plural_form(nullptr), "");
    ASSERT_EQ(headless::reports().size(), 1u);
    EXPECT_EQ(headless::reports()[0].text, "plural_form given NULL string");
    std::string longnoun(400, 'k');
    EXPECT_EQ(strlen(plural_form(longnoun.c_str())), 254u);
}

TEST_F(PhraseTest, Ordinals)
{
    // The last digit decides, except that 11, 12 and 13 at the end take "th": 101 gives "st", but
    // 111 gives "th". Negative numbers take "th" whatever their digits.
    struct Case {
        int n;
        const char *suffix;
    } cases[] = {
        {0, "th"},   {1, "st"},   {2, "nd"},    {3, "rd"},    {4, "th"},    {11, "th"},
        {12, "th"},  {13, "th"},  {21, "st"},   {22, "nd"},   {23, "rd"},   {101, "st"},
        {111, "th"}, {112, "th"}, {1002, "nd"}, {-1, "th"},   {-12, "th"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(ordinal_suffix(c.n), c.suffix) << c.n;
}

TEST_F(PhraseTest, HandlesOfUnits)
{
    sides[1]->adjective = "blue";
    // The unit lives on the stack and is filled by hand, so the handles can depend only on the
    // fields set here.
    a_unit unit{};
    unit.type = 0;
    unit.side = sides[1];
    unit.number = 22;
    unit.hp = 1;
    EXPECT_STREQ(short_unit_handle(&unit), "22nd tank");
    EXPECT_STREQ(unit_handle(sides[1], &unit), "your 22nd tank");
    EXPECT_STREQ(unit_handle(sides[2], &unit), "the blue 22nd tank");
    // A name replaces the ordinal. The short handle is then the name alone, while the long one
    // keeps the type before it.
    unit.name = const_cast<char *>("Rex");
    EXPECT_STREQ(short_unit_handle(&unit), "Rex");
    EXPECT_STREQ(unit_handle(sides[2], &unit), "the blue tank Rex");
    // The handles share one buffer: the first is copied before the second
    // is asked for.
    std::string both = unit_handle(sides[1], &unit);
    both += std::string("/") + short_unit_handle(&unit);
    EXPECT_EQ(both, "your tank Rex/Rex");
    EXPECT_STREQ(short_unit_handle(nullptr), "???");
    // No such type exists, so the word "unit" stands in for its name. With no side asking, the
    // owner's adjective is used instead of "your".
    unit.type = 7;
    EXPECT_STREQ(unit_handle(nullptr, &unit), "the blue unit Rex");
}

}  // namespace
