// The questions a command asks: unit and terrain types, places, yes or no,
// typed text and sides, answered by keys and clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/sdl/command_fixture.h"

namespace {

using sdl_test::CommandTest;

// The handler the questions install; each call counts.
int handled = 0;
// The tests compare screen->modal_handler with this function's address to see that a question has
// installed it. They then call the grok functions directly instead of going through the handler.
void count_answer(a_screen *, int) { ++handled; }

// A test here plays both ends of a question: an ask function puts it up, press or a screen field
// stands for the player's input, and the matching grok function reads the answer. A grok result of
// 0 means there is no answer yet, except in grok_bool, where it means no.
class QuestionTest : public CommandTest {
  protected:
    void SetUp() override
    {
        // The base fixture goes first because the tests use the screen it provides. The counter is
        // a global that outlives a test, so it is cleared for each one.
        CommandTest::SetUp();
        handled = 0;
    }
    // The key as the answer's handler sees it.
    void press(int ch) { screen->key = static_cast<char>(ch); }
    // Builds the flag array the type questions take: count entries, with 1 at each listed index.
    // Every index must be from 0 to count - 1, since the subscript is unchecked. Keep the vector
    // in a variable while its data() pointer is in use.
    std::vector<int32_t> only(std::initializer_list<int> types, int count)
    {
        std::vector<int32_t> allowed(count, 0);
        for (int t : types)
            allowed[t] = 1;
        return allowed;
    }
};

TEST_F(QuestionTest, AUnitTypeQuestionAsksOnlyForTwoOrMoreChoices)
{
    int soldier = utype("soldier"), gun = utype("gun"), engineer = utype("engineer");
    capture();
    std::vector<int32_t> one = only({gun}, numutypes);
    EXPECT_EQ(ask_unit_type(screen, "Type to build:", one.data(), count_answer), 1);
    EXPECT_FALSE(asking());
    // With a single choice there is nothing to ask, but the choice is still recorded, so the type
    // can be found without a key.
    EXPECT_EQ(screen->utype_choices, std::vector<int16_t>{static_cast<int16_t>(gun)});
    std::vector<int32_t> none = only({}, numutypes);
    EXPECT_EQ(ask_unit_type(screen, "Type to build:", none.data(), count_answer), 0);
    EXPECT_FALSE(asking());
    // The capture began before both calls, so neither the single choice nor the empty list may
    // print a prompt.
    EXPECT_EQ(output(), "");

    capture();
    std::vector<int32_t> three = only({soldier, gun, engineer}, numutypes);
    EXPECT_EQ(ask_unit_type(screen, "Type to build:", three.data(), count_answer), 3);
    // The flags carry no order of their own: the letters follow the type numbers, as in the full
    // list sged@bmGr further down.
    EXPECT_EQ(output(), "ask_unit_type Type to build: [sge]\n");
    EXPECT_EQ(screen->modal_handler, count_answer);

    // A key not in the list complains and answers nothing.
    int type = 99;
    capture();
    press('x');
    EXPECT_EQ(grok_unit_type(screen, &type), 0);
    // The variable started at 99, so the -1 must have been written by the refused call.
    EXPECT_EQ(type, -1);
    EXPECT_EQ(output(), "To 1: Must type a unit type char from the list, or <esc>\n");
    // No key at all (a click away from the types) is weird.
    capture();
    press(0);
    EXPECT_EQ(grok_unit_type(screen, &type), 0);
    EXPECT_EQ(output(), "To 1: Weird\n");
    // The second choice's key gives the second type and empties the list.
    press('g');
    // The question was not asked again after the two refusals, so a bad key must leave the list in
    // place.
    EXPECT_EQ(grok_unit_type(screen, &type), 1);
    EXPECT_EQ(type, gun);
    EXPECT_EQ(screen->utype_chars, "");

    // A type picked by clicking wins over the key, once.
    ask_unit_type(screen, "Type to build:", three.data(), count_answer);
    screen->chosen_utype = static_cast<int16_t>(engineer);
    // The key stands for the soldier and the click for the engineer, so the result shows which of
    // them was used.
    press('s');
    EXPECT_EQ(grok_unit_type(screen, &type), 1);
    EXPECT_EQ(type, engineer);
    // -1 means no click is waiting. If the engineer stayed here, it would override the key given
    // to the next question.
    EXPECT_EQ(screen->chosen_utype, -1);

    // No list: every type.
    capture();
    EXPECT_EQ(ask_unit_type(screen, "Any:", nullptr, count_answer), numutypes);
    EXPECT_EQ(output(), "ask_unit_type Any: [sged@bmGr]\n");
}

TEST_F(QuestionTest, TheChoicesAreListedFourToALine)
{
    capture();
    ask_unit_type(screen, "Any:", nullptr, count_answer);
    press('?');
    int type = 0;
    EXPECT_EQ(grok_unit_type(screen, &type), 0);
    // Nine types break after the fourth and the eighth name; the help phrase follows the ninth on
    // the last line. The full lines keep their trailing comma and space.
    EXPECT_EQ(lines(output()),
              (std::vector<std::string>{
                  "ask_unit_type Any: [sged@bmGr]",
                  "To 1:   s soldier, g gun, e engineer, d digger, ",
                  "To 1:   @ town, b boat, m militia, G guard, ",
                  "To 1:   r ranger, ? for this help info",
              }));
    // Exactly four: the help goes on the full line.
    std::vector<int32_t> four = only({0, 1, 2, 3}, numutypes);
    ask_unit_type(screen, "Four:", four.data(), count_answer);
    capture();
    // The key is still the '?' pressed earlier, as reading an answer does not clear it. The
    // capture starts after the question, so the prompt is not part of the expected text.
    EXPECT_EQ(grok_unit_type(screen, &type), 0);
    EXPECT_EQ(output(), "To 1:   s soldier, g gun, e engineer, d digger, ? for this help info\n");
    // Nothing to choose: the help line alone.
    std::vector<int32_t> none(numttypes, 0);
    ask_terrain_type(screen, "None:", none.data(), count_answer);
    capture();
    EXPECT_EQ(grok_terrain_type(screen, &type), 0);
    EXPECT_EQ(output(), "To 1: ? for this help info\n");
}

TEST_F(QuestionTest, ATerrainTypeQuestion)
{
    std::vector<int32_t> allowed = only({ttype("swamp"), ttype("road")}, numttypes);
    capture();
    EXPECT_EQ(ask_terrain_type(screen, "Type to add:", allowed.data(), count_answer), 2);
    EXPECT_EQ(output(), "ask_terrain_type Type to add: [~=]\n");
    EXPECT_EQ(screen->modal_handler, count_answer);
    int type = 0;
    capture();
    press('+');
    EXPECT_EQ(grok_terrain_type(screen, &type), 0);
    EXPECT_EQ(type, -1);
    press('?');
    EXPECT_EQ(grok_terrain_type(screen, &type), 0);
    // One capture spans both keys, so the complaint about '+' comes before the help.
    EXPECT_EQ(lines(output()), (std::vector<std::string>{
                                   "To 1: Must type a terrain type char or <esc>",
                                   "To 1:   ~ swamp, = road, ? for this help info",
                               }));
    press('=');
    EXPECT_EQ(grok_terrain_type(screen, &type), 1);
    EXPECT_EQ(type, ttype("road"));
    std::vector<int32_t> one = only({ttype("snow")}, numttypes);
    EXPECT_EQ(ask_terrain_type(screen, "Type to add:", one.data(), count_answer), 1);
}

TEST_F(QuestionTest, APlaceIsACellOfTheArea)
{
    capture();
    ask_position(screen, "Move to where?", count_answer);
    EXPECT_EQ(output(), "To 1: Move to where? [click to set]\n");
    EXPECT_EQ(screen->modal_handler, count_answer);
    struct place {
        int x, y;
        bool inside;
    };
    // 12 by 8, a hexagon: x + y runs from 4 to 15.
    const place places[] = {
        {5, 3, true},  {0, 4, true},  {11, 0, true}, {11, 4, true}, {4, 0, true},
        {3, 0, false}, {0, 3, false}, {11, 5, false}, {12, 2, false}, {-1, 6, false},
        {5, -1, false}, {5, 8, false},
    };
    a_unit *trooper = unit("trooper");
    // The last four places have sums within 4 to 15 and fail only on x or y itself: (12, 2) adds
    // up to 14 but is one column too far. (3, 0) and (11, 5), with sums 3 and 16, fail on the cut
    // corners.
    for (const place &p : places) {
        // As the main loop records a key or a click at a cell.
        screen->key_x = static_cast<int16_t>(p.x);
        screen->key_y = static_cast<int16_t>(p.y);
        // The unit is set for the outside places too, so the null expected there shows that a
        // refused place gives no unit either.
        screen->event_unit = trooper;
        int x = 0, y = 0;
        a_unit *there = nullptr;
        EXPECT_EQ(grok_position(screen, &x, &y, &there), p.inside ? 1 : 0) << p.x << "," << p.y;
        EXPECT_EQ(x, p.inside ? p.x : -1);
        EXPECT_EQ(y, p.inside ? p.y : -1);
        EXPECT_EQ(there, p.inside ? trooper : nullptr);
        // The unit is optional.
        EXPECT_EQ(grok_position(screen, &x, &y, nullptr), p.inside ? 1 : 0);
    }
}

TEST_F(QuestionTest, YesOrNoAgainstTheDefault)
{
    capture();
    ask_bool(screen, "Do you really want to quit?", 1, count_answer);
    EXPECT_EQ(output(), "ask_bool_mode Do you really want to quit? 1\n");
    EXPECT_EQ(screen->modal_handler, count_answer);
    struct answer {
        int dflt;
        int key;
        int result;
    };
    // Only the letter for the opposite answer, in either case, changes the result. Enter, other
    // keys and no key at all give the default.
    const answer answers[] = {
        {1, 'n', 0}, {1, 'N', 0}, {1, 'y', 1}, {1, 'Y', 1}, {1, 13, 1}, {1, 'q', 1},
        {0, 'y', 1}, {0, 'Y', 1}, {0, 'n', 0}, {0, 13, 0}, {0, 'x', 0}, {0, 0, 0},
    };
    for (const answer &a : answers) {
        // The default is set directly, so the question need not be asked again for each row.
        screen->bool_default = a.dflt;
        press(a.key);
        EXPECT_EQ(grok_bool(screen), a.result) << a.dflt << " " << a.key;
    }
}

TEST_F(QuestionTest, TypedTextIsEditedAndEndsWithTheLine)
{
    capture();
    // The literal is split because \x takes as many hex digits as follow: "\x07b" would be the
    // single character 0x7b.
    ask_string(screen, "New name for \x1b[2Jx:", "Bo\x07" "b", count_answer);
    // Control characters are shown as '?', so text cannot send escape sequences to the terminal;
    // the answer itself keeps the raw byte.
    EXPECT_EQ(output(), "ask_string New name for ?[2Jx: Bo?b\n");
    EXPECT_STREQ(screen->answer, "Bo\x07" "b");
    char *text = nullptr;
    // Both 8 and 127 take back one character. Three of them cut the four-character default to "B",
    // then a and l make "Bal", 127 leaves "Ba" and x gives "Bax".
    for (int ch : {8, 127, 8, int{'a'}, int{'l'}, 127, int{'x'}}) {
        press(ch);
        EXPECT_EQ(grok_string(screen, &text), 0);
    }
    EXPECT_STREQ(screen->answer, "Bax");
    // Taking back more than there is leaves the answer empty.
    for (int i = 0; i < 5; ++i) {
        press(i % 2 == 0 ? 8 : 127);
        EXPECT_EQ(grok_string(screen, &text), 0);
    }
    EXPECT_STREQ(screen->answer, "");
    press('%');
    grok_string(screen, &text);
    press('s');
    grok_string(screen, &text);
    press(13);
    ASSERT_EQ(grok_string(screen, &text), 1);
    // The typed characters come back as they are, not used as a format.
    EXPECT_STREQ(text, "%s");
    // The finished text belongs to the caller, who must free it.
    free(text);
    // A newline ends it too, and a null default is an empty answer.
    ask_string(screen, "Command:", nullptr, count_answer);
    press(10);
    ASSERT_EQ(grok_string(screen, &text), 1);
    EXPECT_STREQ(text, "");
    free(text);
}

TEST_F(QuestionTest, KeysPastTheLongestAnswerAreIgnoredWithABeep)
{
    std::string long_default(300, 'n');
    capture();
    ask_string(screen, "Name:", long_default.c_str(), count_answer);
    output();
    // The default of 300 characters is cut to the same limit of 256 that typing has.
    EXPECT_EQ(strlen(screen->answer), 256u);
    capture();
    char *text = nullptr;
    press('z');
    EXPECT_EQ(grok_string(screen, &text), 0);
    EXPECT_EQ(output(), "Beep!\n");
    EXPECT_EQ(std::string(screen->answer), std::string(256, 'n'));
    // Room again after a backspace.
    press(8);
    grok_string(screen, &text);
    press('z');
    grok_string(screen, &text);
    EXPECT_EQ(std::string(screen->answer), std::string(255, 'n') + "z");
    // The side question's answer is held the same way.
    ask_side(screen, "To whom?", nullptr, count_answer);
    // A null default fills in "nobody", 6 characters, so 250 more reach the limit of 256 and the
    // next key must beep.
    for (int i = 0; i < 256 - 6; ++i) {
        press('q');
        a_side *side = nullptr;
        grok_side(screen, &side);
    }
    capture();
    press('q');
    a_side *side = nullptr;
    EXPECT_EQ(grok_side(screen, &side), 0);
    EXPECT_EQ(output(), "Beep!\n");
    EXPECT_EQ(strlen(screen->answer), 256u);
}

TEST_F(QuestionTest, ASideByNumberOrByAPartOfItsNames)
{
    capture();
    ask_side(screen, "To whom?", nullptr, count_answer);
    ask_side(screen, "To whom?", side_n(2), count_answer);
    EXPECT_EQ(output(), "ask_side To whom? nobody\nask_side To whom? Twos\n");
    EXPECT_EQ(screen->modal_handler, count_answer);
    struct answer {
        const char *text;
        int side;      // -1: no side
        int answered;
        const char *told;
    };
    // Matching is case-sensitive and takes part of a name, but "nobody" must be typed whole: "nob"
    // is refused. The twenty-digit number is too large for 64 bits and must be refused, not
    // wrapped round to some side.
    const answer answers[] = {
        {"2", 2, 1, ""},
        {"0", 0, 1, ""},
        {"3", 3, 1, ""},
        {"", -1, 1, ""},
        {"nobody", -1, 1, ""},
        // A part of a name, then an adjective, a plural noun and a noun.
        {"wos", 2, 1, ""},
        {"threeish", 3, 1, ""},
        {"Onians", 1, 1, ""},
        {"Twoer", 2, 1, ""},
        // Not "nobody": the plural noun "Nobles" of side 3.
        {"Nob", 3, 1, ""},
        {"nob", -1, 0, "Beep!\nTo 1: \"nob\" is not recognized as a side name\n"},
        {"9", -1, 0, "Beep!\nTo 1: \"9\" is not a valid side number\n"},
        {"99999999999999999999", -1, 0,
         "Beep!\nTo 1: \"99999999999999999999\" is not a valid side number\n"},
        {"%s%n", -1, 0, "Beep!\nTo 1: \"%s%n\" is not recognized as a side name\n"},
    };
    for (const answer &a : answers) {
        ask_side(screen, "To whom?", nullptr, count_answer);
        // Removes the "nobody" that the null default put there; otherwise the typed text would be
        // added to it.
        screen->answer[0] = '\0';
        // Starts as a real side, so in the rows without one the null must come from grok_side.
        a_side *side = side_n(1);
        for (const char *p = a.text; *p != '\0'; ++p) {
            press(*p);
            ASSERT_EQ(grok_side(screen, &side), 0);
        }
        // Capturing from here compares only what Enter prints.
        capture();
        press(13);
        EXPECT_EQ(grok_side(screen, &side), a.answered) << a.text;
        EXPECT_EQ(side, a.side < 0 ? nullptr : side_n(a.side)) << a.text;
        EXPECT_EQ(output(), a.told) << a.text;
    }
    // Help, and editing.
    capture();
    press('?');
    a_side *side = nullptr;
    EXPECT_EQ(grok_side(screen, &side), 0);
    EXPECT_EQ(output(), "To 1:   Type in the name or number of a side,\n"
                        "To 1:   or \"nobody\" to answer with no side.\n");
    // Replaces whatever the earlier keys left. The 127 then cuts "Twox" to "Two", which is part of
    // side 2's names.
    snprintf(screen->answer, sizeof screen->answer, "%s", "Twox");
    press(127);
    grok_side(screen, &side);
    press(13);
    EXPECT_EQ(grok_side(screen, &side), 1);
    EXPECT_EQ(side, side_n(2));
}

}  // namespace
