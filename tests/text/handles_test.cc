// Names of sides, players, scores and units as a side sees them, and the
// small texts: dice, ordinals of negative numbers, missing images.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Checks the texts that name sides, players, scores and units against exact expected strings,
// mostly on records filled in by hand. Each fixture test starts from a bare engine with four unit
// types and three sides, then changes those shared types, sides and globals in place, so later
// checks in a test often rest on what earlier lines left behind. The engine is reset after each
// test. Units are plain local records that the engine does not list, so a pointer to one stored in
// a side has to be taken out again. The last test instead loads a module and reads the phrases its
// own formats give.
class HandleTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        infantry = pelko_test::new_utype("infantry");
        fort = pelko_test::new_utype("fort");
        // Fort and temple each meet one half of the capital test: the fort cannot move, while the
        // temple is advanced. Infantry is left with the defaults and so serves as the leader case.
        utypes[fort].speed = 0;
        temple = pelko_test::new_utype("temple");
        utypes[temple].advanced = 1;
        scout = pelko_test::new_utype("scout");
        init_sides();
        // The first side made after init_sides is the independents, so sides[1] and sides[2] are
        // the two ordinary sides the tests use.
        for (int i = 0; i < 3; ++i)
            sides.push_back(create_side());
        ASSERT_NE(sides[2], nullptr);
        sides[1]->name = "Rome";
        sides[1]->adjective = "Roman";
        // Gauls has an adjective but no name, and the adjective ends in an apostrophe. That makes
        // it the possessive case, which reads "Gauls' infantry" without a "the".
        sides[2]->adjective = "Gauls'";
        headless::clear();
    }
    void TearDown() override { reset_engine(); }

    // A unit record of the side, alive, outside the engine's lists.
    a_unit make(int type, a_side *side, int number, const char *name = nullptr)
    {
        // Fields not set below are zero or null. The number also fixes the id, so number 2 gives
        // 42, as in "dead #42", and number 0 means the unit has no ordinal. The name is not
        // copied: it points at the caller's string, usually a literal, and must not be written
        // through.
        a_unit unit{};
        unit.type = static_cast<int16_t>(type);
        unit.id = 40 + number;
        unit.side = side;
        unit.number = number;
        unit.name = const_cast<char *>(name);
        unit.hp = 1;
        unit.x = 4;
        unit.y = 7;
        return unit;
    }

    int infantry = 0, fort = 0, temple = 0, scout = 0;
    std::vector<a_side *> sides;
};

TEST_F(HandleTest, SidePhrasesOverEveryCombinationOfNames)
{
    // The first four columns are the inputs, null meaning not given, and the 16 rows cover every
    // combination. They pin the order of fallback: side_name takes name, adjective, plural, noun,
    // while side_adjective takes adjective, noun, plural, name. The title adds an "s" to the noun
    // when there is no plural, and plural_p is 1 just where the title is built on a noun or
    // plural.
    struct Case {
        const char *name, *adjective, *noun, *plural;
        const char *side_name, *side_adjective, *title, *wimpy_title;
        int plural_p;
        const char *shortest;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "", "", " - ", " - ", 0, "(#1)"},
        {nullptr, nullptr, nullptr, "Legionaries", "Legionaries", "Legionaries", "the Legionaries", "the wimpy Legionaries", 1, "Legionaries"},
        {nullptr, nullptr, "Legion", nullptr, "Legion", "Legion", "the Legions", "the wimpy Legions", 1, "Legion"},
        {nullptr, nullptr, "Legion", "Legionaries", "Legionaries", "Legion", "the Legionaries", "the wimpy Legionaries", 1, "Legion"},
        {nullptr, "Roman", nullptr, nullptr, "Roman", "Roman", "the Roman side", "the wimpy Roman side", 0, "Roman"},
        {nullptr, "Roman", nullptr, "Legionaries", "Roman", "Roman", "the Legionaries", "the wimpy Legionaries", 1, "Roman"},
        {nullptr, "Roman", "Legion", nullptr, "Roman", "Roman", "the Legions", "the wimpy Legions", 1, "Roman"},
        {nullptr, "Roman", "Legion", "Legionaries", "Roman", "Roman", "the Legionaries", "the wimpy Legionaries", 1, "Roman"},
        {"Rome", nullptr, nullptr, nullptr, "Rome", "Rome", "Rome", "wimpy Rome", 0, "Rome"},
        {"Rome", nullptr, nullptr, "Legionaries", "Rome", "Legionaries", "Rome", "wimpy Rome", 0, "Rome"},
        {"Rome", nullptr, "Legion", nullptr, "Rome", "Legion", "Rome", "wimpy Rome", 0, "Rome"},
        {"Rome", nullptr, "Legion", "Legionaries", "Rome", "Legion", "Rome", "wimpy Rome", 0, "Rome"},
        {"Rome", "Roman", nullptr, nullptr, "Rome", "Roman", "Rome", "wimpy Rome", 0, "Rome"},
        {"Rome", "Roman", nullptr, "Legionaries", "Rome", "Roman", "Rome", "wimpy Rome", 0, "Rome"},
        {"Rome", "Roman", "Legion", nullptr, "Rome", "Roman", "Rome", "wimpy Rome", 0, "Rome"},
        {"Rome", "Roman", "Legion", "Legionaries", "Rome", "Roman", "Rome", "wimpy Rome", 0, "Rome"},
    };
    a_side *side = sides[1];
    // Deliberately small. "Legionaries" does not fit in 8 bytes yet is expected whole from
    // shortest_side_title, so that text cannot come from this buffer. The sidemask_desc check at
    // the end does use it and is cut to 7 characters and the terminator.
    char buf[8];
    for (const Case &c : cases) {
        // Names the failing row by what is set: "-AO-" is the row with only an adjective and a
        // noun.
        SCOPED_TRACE(std::string(c.name ? "N" : "-") + (c.adjective ? "A" : "-")
                     + (c.noun ? "O" : "-") + (c.plural ? "P" : "-"));
        side->name = c.name;
        side->adjective = c.adjective;
        side->noun = c.noun;
        side->plural_noun = c.plural;
        EXPECT_STREQ(side_name(side), c.side_name);
        EXPECT_STREQ(side_adjective(side), c.side_adjective);
        EXPECT_STREQ(short_side_title(side), c.title);
        EXPECT_STREQ(short_side_title_with_adjective(side, "wimpy"), c.wimpy_title);
        // An empty adjective must give the plain title, with no extra space left in it.
        EXPECT_STREQ(short_side_title_with_adjective(side, ""), c.title);
        EXPECT_EQ(short_side_title_plural_p(side), c.plural_p);
        EXPECT_STREQ(shortest_side_title(side, buf, sizeof buf), c.shortest);
    }
    // Only the independents' bit: their title.
    EXPECT_STREQ(sidemask_desc(buf, sizeof buf, 1), "Indepen");
}

TEST_F(HandleTest, PlayerTitles)
{
    a_player player{};
    player.name = "ann";
    player.display_name = "here";
    player.ai_type_name = "mplayer";
    // The long title says "You" only when the player's rid is my_rid and the display name passed
    // equals the player's own. The simple title looks at the rid alone, so rows two and three
    // still give "You + mplayer".
    struct Case {
        int rid;
        const char *display_name;
        const char *long_title, *simple_title;
    } cases[] = {
        {0, "here", "ann@You(& AI mplayer)", "You + mplayer"},
        {0, "there", "ann@here(& AI mplayer)", "You + mplayer"},
        {0, nullptr, "ann@here(& AI mplayer)", "You + mplayer"},
        {3, "here", "ann@here(& AI mplayer)", "ann + mplayer"},
    };
    char buf[BUFSIZE + 1];
    for (const Case &c : cases) {
        my_rid = 0;
        player.rid = c.rid;
        EXPECT_STREQ(long_player_title(buf, sizeof buf, &player, c.display_name), c.long_title);
        EXPECT_STREQ(simple_player_title(buf, sizeof buf, &player), c.simple_title);
    }
    // The last row left player.rid at 3, so this makes the same player the local one and
    // "ann@here" turns into "ann@You".
    my_rid = 3;
    EXPECT_STREQ(long_player_title(buf, sizeof buf, &player, "here"), "ann@You(& AI mplayer)");
    player.name = nullptr;
    // The rid must differ from my_rid, still 3, so that the titles fall back to the display name
    // instead of "You". The lines below then take away one part at a time until only "-" is left.
    player.rid = 2;
    player.ai_type_name = nullptr;
    EXPECT_STREQ(long_player_title(buf, sizeof buf, &player, "x"), "here");
    EXPECT_STREQ(simple_player_title(buf, sizeof buf, &player), "here");
    player.display_name = nullptr;
    EXPECT_STREQ(long_player_title(buf, sizeof buf, &player, "x"), "-");
    EXPECT_STREQ(simple_player_title(buf, sizeof buf, &player), "-");
    player.ai_type_name = "iplayer";
    EXPECT_STREQ(long_player_title(buf, sizeof buf, &player, "x"), "AI iplayer");
    EXPECT_STREQ(simple_player_title(buf, sizeof buf, &player), "iplayer");
    EXPECT_STREQ(long_player_title(buf, sizeof buf, nullptr, "x"), "");
    EXPECT_STREQ(simple_player_title(buf, sizeof buf, nullptr), "");
    // Room for three characters and the terminator, so "AI iplayer" is cut to "AI ".
    char small[4];
    EXPECT_STREQ(long_player_title(small, sizeof small, &player, "x"), "AI ");
    my_rid = 0;
}

TEST_F(HandleTest, ScoreTexts)
{
    a_side *rome = sides[1], *gauls = sides[2];
    // Every side, the independents included, is marked in game with a valid point value, so the
    // numbers set by hand below are the ones the texts show.
    for (a_side *side : sides) {
        side->ingame = 1;
        side->point_value_valid = 1;
    }
    rome->point_value = 30;
    gauls->point_value = 12;
    // The independents' 5 must stay out of the alliance sum further down: 30 + 12 gives 42, not
    // 47.
    indepside->point_value = 5;
    int16_t scores[2] = {7, -3};
    // The side now points into a local array, so the pointer is cleared at the end of the test,
    // before the array goes away.
    rome->scores = scores;
    numscores = 2;

    a_scorekeeper keeper{};
    keeper.id = 4;
    keeper.body = intern_symbol(keyword_name(K_LAST_SIDE_WINS));
    char buf[BUFSIZE + 1];
    // The count decides the label: a lone keeper reads "Score", while with two the keeper's id is
    // added, as in "Score 4". A title that is not empty replaces both.
    numscorekeepers = 1;
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Score: 30");
    numscorekeepers = 2;
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Score 4: 30");
    keeper.title = "";
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Score 4: 30");
    keeper.title = "Points";
    keeper.body = intern_symbol(keyword_name(K_LAST_ALLIANCE_WINS));
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Points: 30");
    // The same alliance keeper showed a plain 30 just before. Once this trust is set, the text
    // gives the joint total with the side's own share in brackets.
    set_trust(gauls, rome, 1);
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Points: 42 (30 alone)");
    // Numeric keepers show the side's score by its index, or nothing.
    keeper.body = lispnil;
    keeper.scorenum = 1;
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Points: -3");
    keeper.scorenum = 0;
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Points: 7");
    // Valid indexes run from 0 to numscores - 1, here 0 and 1. The values -1 and 2 lie just
    // outside each end and leave the number blank.
    keeper.scorenum = -1;
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Points: ");
    keeper.scorenum = 2;
    EXPECT_STREQ(side_score_desc(buf, sizeof buf, rome, &keeper), "Points: ");
    rome->scores = nullptr;
}

TEST_F(HandleTest, UnitHandles)
{
    a_side *rome = sides[1], *gauls = sides[2];
    a_unit numbered = make(infantry, rome, 3);
    a_unit named = make(infantry, gauls, 2, "Vix");
    a_unit nameless = make(infantry, gauls, 0);
    struct Case {
        a_side *viewer;
        a_unit *unit;
        const char *handle, *medium;
    } cases[] = {
        {rome, &numbered, "your 3rd infantry", "Roman 3rd infantry"},
        {gauls, &numbered, "the Roman 3rd infantry", "Roman 3rd infantry"},
        {nullptr, &numbered, "the Roman 3rd infantry", "Roman 3rd infantry"},
        // A possessive adjective takes no "the".
        {rome, &named, "Gauls' infantry Vix", "Gauls' infantry Vix"},
        {gauls, &named, "your infantry Vix", "Gauls' infantry Vix"},
        {rome, &nameless, "Gauls' infantry", "Gauls' infantry"},
    };
    // The handle depends on who is looking, with a null viewer treated like a foreign side. The
    // medium handle has no viewer and always names the side by its adjective.
    for (const Case &c : cases) {
        EXPECT_STREQ(unit_handle(c.viewer, c.unit), c.handle);
        EXPECT_STREQ(medium_long_unit_handle(c.unit), c.medium);
    }
    // Seen as though it belonged to another side.
    EXPECT_STREQ(apparent_unit_handle(rome, &named, rome), "your infantry Vix");
    EXPECT_STREQ(apparent_unit_handle(rome, &named, nullptr), "null side2 in apparent_unit_handle?");
    EXPECT_STREQ(apparent_unit_handle(rome, nullptr, rome), "???");
    EXPECT_STREQ(unit_handle(rome, nullptr), "null side2 in apparent_unit_handle?");
    EXPECT_STREQ(short_unit_handle(nullptr), "???");
    EXPECT_STREQ(medium_long_unit_handle(nullptr), "???");

    // Short handles use the short name when there is one.
    EXPECT_STREQ(short_unit_handle(&numbered), "3rd infantry");
    // The short name belongs to the type, so it changes the numbered and the nameless unit at
    // once. A unit with its own name still shows just that name.
    utypes[infantry].short_name = "inf";
    EXPECT_STREQ(short_unit_handle(&numbered), "3rd inf");
    EXPECT_STREQ(short_unit_handle(&nameless), "inf");
    EXPECT_STREQ(short_unit_handle(&named), "Vix");

    char buf[BUFSIZE + 1];
    EXPECT_STREQ(name_or_number(&named, buf, sizeof buf), "Vix");
    EXPECT_STREQ(name_or_number(&numbered, buf, sizeof buf), "3rd");
    EXPECT_STREQ(name_or_number(&nameless, buf, sizeof buf), "");

    // Dead units, hit points of 0 included, in every handle.
    named.hp = 0;
    EXPECT_STREQ(unit_handle(rome, &named), "dead #42");
    EXPECT_STREQ(short_unit_handle(&named), "dead #42");
    EXPECT_STREQ(medium_long_unit_handle(&named), "dead #42");
    named.hp = -4;
    EXPECT_STREQ(apparent_unit_handle(rome, &named, rome), "dead #42");
}

// A side's self unit is its capital when it hardly moves or is advanced,
// else its leader; the side's designation uses the same test.
TEST_F(HandleTest, SelfUnits)
{
    a_side *rome = sides[1];
    // Row by row: no speed, advanced, neither, and an empty name. On the empty name the two
    // handles differ: unit_handle prints it as a name, leaving "your leader " with its space,
    // while the medium handle falls back to the type.
    struct Case {
        int type;
        const char *name;
        int number;
        const char *handle, *medium;
    } cases[] = {
        {fort, "Roma", 1, "your capital Roma", "Roman capital Roma"},
        {temple, nullptr, 2, "your capital 2nd temple", "Roman capital 2nd temple"},
        {infantry, nullptr, 0, "your leader infantry", "Roman leader infantry"},
        {infantry, "", 0, "your leader ", "Roman leader infantry"},
    };
    for (const Case &c : cases) {
        a_unit unit = make(c.type, rome, c.number, c.name);
        rome->self_unit = &unit;
        EXPECT_EQ(self_unit_is_capital(c.type), c.type != infantry);
        EXPECT_STREQ(unit_handle(rome, &unit), c.handle);
        EXPECT_STREQ(medium_long_unit_handle(&unit), c.medium);
        // The unit lives only for one pass of the loop, so the side must let go of it here. It
        // also leaves Rome with no self unit for the check below, where a fort reads "fort" and
        // not "capital".
        rome->self_unit = nullptr;
    }
    a_unit other = make(fort, rome, 1, "Ostia");
    EXPECT_STREQ(unit_handle(sides[2], &other), "the Roman fort Ostia");
}

TEST_F(HandleTest, DescriptionFormats)
{
    a_side *rome = sides[1], *gauls = sides[2];
    // Strings in the form are copied and symbols replaced. The brackets and bars make it plain in
    // the result which piece came from which symbol.
    utypes[scout].description_format = read_form_from_string(
        "(\"[\" name \"|\" position \"|\" side \"|\" type \"|\" side-name \"|\" side-adjective "
        "\"]\")",
        nullptr, nullptr, static_cast<const char **>(nullptr));
    a_unit unit = make(scout, rome, 1);
    EXPECT_STREQ(unit_handle(rome, &unit), "[anon|4,7|your|scout|Rome|Roman]");
    unit.name = const_cast<char *>("Eye");
    EXPECT_STREQ(unit_handle(gauls, &unit), "[Eye|4,7|the Roman|scout|Rome|Roman]");
    // Only the "side" piece follows the side the unit is seen as. "side-name" and "side-adjective"
    // still come from the unit's real side, Rome.
    EXPECT_STREQ(apparent_unit_handle(rome, &unit, gauls), "[Eye|4,7|Gauls'|scout|Rome|Roman]");
    // A name holding "%" is copied as it is.
    unit.name = const_cast<char *>("100%s");
    EXPECT_STREQ(unit_handle(rome, &unit), "[100%s|4,7|your|scout|Rome|Roman]");
    // Anything but the six symbols and strings is a bad element.
    utypes[scout].description_format = read_form_from_string(
        "(\"a\" colour 5 (side) \"b\")", nullptr, nullptr, static_cast<const char **>(nullptr));
    // The three bad elements, colour, 5 and (side), each leave one marker, and "b" still follows,
    // so a bad element does not end the text. Four question marks stand where two markers meet.
    EXPECT_STREQ(unit_handle(rome, &unit),
                 "a??description-format????description-format????description-format??b");
    // A long format is cut at 254 characters.
    std::string form = "(";
    // 40 pieces of 10 characters make 400, well past the limit.
    for (int i = 0; i < 40; ++i)
        form += " \"0123456789\"";
    form += ")";
    utypes[scout].description_format =
        read_form_from_string(form.c_str(), nullptr, nullptr, static_cast<const char **>(nullptr));
    EXPECT_EQ(std::string(unit_handle(rome, &unit)).size(), 254u);
}

TEST_F(HandleTest, PastUnitHandles)
{
    a_side *rome = sides[1], *gauls = sides[2];
    a_pastunit past{};
    past.type = static_cast<int16_t>(infantry);
    past.side = gauls;
    // 11 checks the ordinal's exception: "11th", not "11st". The number stays set when the name is
    // given below, which shows that the name wins over it.
    past.number = 11;
    EXPECT_STREQ(past_unit_handle(rome, &past), "Gauls' 11th infantry");
    EXPECT_STREQ(past_unit_handle(gauls, &past), "your 11th infantry");
    past.side = rome;
    EXPECT_STREQ(past_unit_handle(gauls, &past), "the Roman 11th infantry");
    past.side = nullptr;
    EXPECT_STREQ(past_unit_handle(gauls, &past), "the 11th infantry");
    past.name = const_cast<char *>("Rex");
    EXPECT_STREQ(past_unit_handle(gauls, &past), "the infantry Rex");
    past.name = nullptr;
    past.number = 0;
    EXPECT_STREQ(past_unit_handle(gauls, &past), "the infantry");
    EXPECT_STREQ(past_unit_handle(gauls, nullptr), "???");
    // Its buffer is its own: a unit handle does not overwrite it.
    a_unit unit = make(infantry, rome, 1);
    // Keeps the returned pointer without copying the text, so the next call would change what is
    // compared if the two functions shared a buffer.
    const char *text = past_unit_handle(gauls, &past);
    unit_handle(rome, &unit);
    EXPECT_STREQ(text, "the infantry");
}

TEST_F(HandleTest, SmallTexts)
{
    // Negative numbers take "th" whatever their last digit, and INT_MIN is included because it has
    // no positive counterpart in an int. INT_MAX ends in 47, while 2147483641 ends in 41 and so
    // takes "st".
    struct Ordinal {
        int n;
        const char *suffix;
    } ordinals[] = {{-1, "th"}, {-2, "th"}, {-3, "th"}, {-11, "th"}, {-21, "th"},
                    {INT_MIN, "th"}, {INT_MAX, "th"}, {2147483641, "st"}};
    for (const Ordinal &o : ordinals)
        EXPECT_STREQ(ordinal_suffix(o.n), o.suffix) << o.n;

    // A value from 16384 to 32767 is packed dice: the count from bit 11, the sides from bit 7, and
    // the addition in the low 7 bits. So 21249 is 16384 + 2 * 2048 + 6 * 128 + 1, or "2d6+1".
    // Values outside that range, negative ones too, print as plain numbers.
    struct Dice {
        int value;
        const char *text;
    } dice[] = {
        {16384, "0d0"},    {21249, "2d6+1"}, {100, "100"},   {-1, "-1"},
        {16383, "16383"},  {32767, "7d15+127"}, {32768, "32768"}, {0, "0"},
        {INT_MIN, "-2147483648"}, {16384 | 3 << 11 | 4 << 7, "3d4"},
    };
    char buf[BUFSIZE + 1];
    for (const Dice &d : dice) {
        dice_desc(buf, sizeof buf, d.value);
        EXPECT_STREQ(buf, d.text) << d.value;
    }
    char small[3];
    dice_desc(small, sizeof small, 21249);
    EXPECT_STREQ(small, "2d");

    // Only ASCII letters change case: the byte 0xE9 stays as it is, at the start of a word or
    // inside one, and so does the underscore.
    char capital[] = "\xe9t\xe9 and more";
    EXPECT_STREQ(capitalize(capital), "\xe9t\xe9 and more");
    char lower[] = "rome";
    EXPECT_STREQ(capitalize(lower), "Rome");
    char mixed[] = "b\xe9z_q";
    EXPECT_STREQ(all_capitals(mixed), "B\xe9Z_Q");
}

TEST_F(HandleTest, MissingImages)
{
    // Starts with a known text so the next lines can show that a result of 0 leaves the buffer
    // alone.
    char buf[BUFSIZE + 1] = "untouched";
    EXPECT_EQ(missing_images(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "untouched");
    for (const char *name : {"a", "b", "c", "d", "e", "f", "g"})
        record_missing_image(0, name);
    EXPECT_EQ(missing_images(buf, sizeof buf), 1);
    // All seven are counted, but only the first five names are listed before the dots.
    EXPECT_STREQ(buf, " 7 unit images - a,b,c,d,e,...");
    // Drops the names recorded so far, which would otherwise add to the counts of the next part.
    reset_text();
    record_missing_image(1, "x");
    record_missing_image(2, "t");
    record_missing_image(3, "flag");
    record_missing_image(2, "u");
    EXPECT_EQ(missing_images(buf, sizeof buf), 1);
    // Counts go by kind, while the names follow in the order they were recorded, whatever their
    // kind. A kind with no records, here 0, gets no phrase.
    EXPECT_STREQ(buf, " 2 terrain images 1 emblems - x,t,flag,u");
    reset_text();
    std::string longname(300, 'n');
    record_missing_image(0, longname.c_str());
    EXPECT_EQ(missing_images(buf, sizeof buf), 1);
    // The text before the name takes 17 characters, so 237 of the 300 letters remain.
    EXPECT_EQ(std::string(buf).size(), 254u);
    EXPECT_EQ(std::string(buf).substr(0, 18), " 1 unit images - n");
}

}  // namespace

namespace {

// Unit phrases as a module shapes them with "description-format".
TEST(ModulePhrases, DescriptionFormatsFromAModule)
{
    // This test has no fixture, so it loads its own game and resets the engine itself on its last
    // line.
    modtest::load_checked_module("phrases");
    EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{});
    a_side *rome = side_n(1), *gauls = side_n(2), *caesar = side_n(3);
    a_unit *brutus = nullptr, *scout = nullptr, *odd = nullptr;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        // Picks the slot by side, with a unit of neither Rome nor the Gauls going to odd. Should a
        // side have several units, the last in the list is kept, so the module is expected to hold
        // one for each.
        a_unit *&slot = unit->side == rome ? brutus : unit->side == gauls ? scout : odd;
        slot = unit;
    }
    ASSERT_NE(brutus, nullptr);
    ASSERT_NE(scout, nullptr);
    ASSERT_NE(odd, nullptr);
    EXPECT_STREQ(unit_handle(rome, brutus), "your soldier Brutus");
    EXPECT_STREQ(unit_handle(gauls, brutus), "the Roman soldier Brutus");
    EXPECT_STREQ(unit_handle(rome, scout), "<anon> of the Gaul at 2,2, scout, Gauls/Gaul");
    EXPECT_STREQ(unit_handle(gauls, scout), "<anon> of your at 2,2, scout, Gauls/Gaul");
    EXPECT_STREQ(unit_handle(rome, odd), "odd ??description-format????description-format??");
    EXPECT_STREQ(short_side_title(gauls), "the Gauls");
    EXPECT_STREQ(short_side_title(caesar), "the Caesar's side");
    // The format belongs to the type, so giving this unit the soldier's type swaps its broken
    // format for the soldier's phrasing, and its possessive adjective again takes no "the".
    odd->type = brutus->type;
    EXPECT_STREQ(unit_handle(rome, odd), "Caesar's soldier");
    reset_engine();
}

}  // namespace
