// Tests of the history: the event table, recording with its checks, the
// notices and movies of the observing sides, past units and the rewrite of
// the log through the index of unit ids, the gain and loss counts and the
// statistics file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/world/vision_fixture.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Reads one Lisp object from its text, the way a game file would spell it. The cast fixes the type
// of the last argument as const char **, which a bare nullptr would leave open.
a_obj *form(const char *text)
{
    return read_form_from_string(text, nullptr, nullptr, static_cast<const char **>(nullptr));
}

// The log from oldest to newest, without its head.
std::vector<a_histevent *> log_events()
{
    // The log is a ring whose head is history itself, so the walk ends on coming back to the head
    // and an empty log gives an empty vector. It needs the head to exist: call it after
    // init_history and not after reset_engine, which leaves history null.
    std::vector<a_histevent *> out;
    for (a_histevent *e = history->next; e != history; e = e->next)
        out.push_back(e);
    return out;
}

// Fixture for the tests that record events. Most tests call begin, which leaves a running log
// whose first event is log-started, so a test's own events start at index 1 of log_events. A test
// of the time before recording has to do the steps of begin itself.
class HistoryTest : public vision_test::VisionTest {
  protected:
    // Two player sides, a unit type and recording on.
    void begin(int nsides = 2)
    {
        foot = utype("foot");
        tank = utype("tank");
        start(nsides);
        // init_history makes the empty log and start_history turns recording on, so they run in
        // this order. The clear comes last, so that calls and notices from the setup don't count
        // in the tests.
        init_history();
        start_history();
        headless::clear();
    }

    // Filters the front end's call record by name and keeps the order in which the calls were
    // made, not the order of the names. A call with text "sound drum" for side 1 becomes
    // "schedule_movie s1 sound drum"; a call without a side gets -1, and an empty text adds no
    // trailing space.
    std::vector<std::string> calls_named(std::initializer_list<const char *> names)
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls())
            for (const char *n : names)
                if (c.name == n)
                    out.push_back(c.name + " s" + std::to_string(c.side ? c.side->id : -1)
                                  + (c.text.empty() ? "" : " " + c.text));
        return out;
    }

    // Unit type numbers, -1 until a test sets them through utype.
    int foot = -1, tank = -1;
};

// The rows of the event table, in order, with their parameter letters.
TEST(HistoryTable, RowsNamesAndLetters)
{
    // The position in this list is the event's number, so a new event in the middle shifts the
    // ones after it. The letters decide how a parameter is treated: U and S are checked on
    // recording, and U slots are rewritten when a unit becomes a past unit.
    const std::vector<std::pair<const char *, const char *>> expected = {
        {"zz-undefined", ""}, {"zz-log-head", ""}, {"log-started", ""},
        {"log-ended", ""}, {"game-started", ""}, {"game-saved", ""},
        {"game-restarted", ""}, {"game-ended", ""}, {"side-joined", "S"},
        {"side-lost", "Ss"}, {"side-withdrew", "S"}, {"side-won", "Ss"},
        {"unit-created", "SU"}, {"unit-completed", "SU"}, {"unit-moved", "Uxy"},
        {"unit-assaulted", "UUxy"}, {"unit-damaged", "Unn"}, {"unit-captured", "UUS"},
        {"unit-acquired", "US"}, {"unit-revolted", "US"}, {"unit-surrendered", "UUS"},
        {"unit-killed", "Uu"}, {"unit-wrecked", "Uu"}, {"unit-died-in-accident", "U"},
        {"unit-wrecked-in-accident", "U"}, {"unit-vanished", "U"},
        {"unit-garrisoned", "UU"}, {"unit-disbanded", "U"}, {"unit-starved", "Um"},
        {"unit-died-from-temperature", "U"}, {"unit-died-from-attrition", "U"},
        {"unit-wrecked-from-attrition", "U"}, {"unit-merged", "U"},
        {"unit-left-world", "U"}, {"unit-type-changed", "UUu"},
        {"unit-name-changed", "UU"}, {"action-ok", ""}, {"action-error", ""},
        {"cannot-do", ""}, {"occ-cannot-do", ""}, {"insufficient-acp", ""},
        {"insufficient-material", ""}, {"insufficient-ammo", ""}, {"too-far", ""},
        {"too-near", ""}, {"action-done", ""}, {"insufficient-mp", ""},
        {"blocking-zoc", ""}, {"cannot-leave-world", ""}, {"destination-full", ""},
        {"unit-gone", ""}, {"no-path", ""}, {"attack-cannot-hit", ""},
        {"overrun-cannot-hit", ""}, {"overrun-failed", ""}, {"overrun-succeeded", ""},
        {"fire-blocked", ""}, {"fire-cannot-hit", ""}, {"fire-into-outside-world", ""},
        {"capture-failed", ""}, {"capture-succeeded", ""}, {"build-completed", ""},
        {"extract-no-source", ""},
    };
    // Both counts are asserted before the loop, because the loop indexes the expected list by the
    // table's count and would run past its end if the list were shorter.
    ASSERT_EQ(NUMHEVTTYPES, 63);
    ASSERT_EQ(expected.size(), 63u);
    for (int i = 0; i < NUMHEVTTYPES; ++i) {
        EXPECT_STREQ(hevtdefns[i].name, expected[i].first) << i;
        EXPECT_STREQ(hevtdefns[i].datadescs, expected[i].second) << i;
    }
    // One more row follows the 63 events, with null in both fields, as the end mark of the table.
    EXPECT_EQ(hevtdefns[NUMHEVTTYPES].name, nullptr);
    EXPECT_EQ(hevtdefns[NUMHEVTTYPES].datadescs, nullptr);
    // Pins two constants to their rows, one in the middle and the last one, so that constants and
    // table can't drift apart unnoticed.
    EXPECT_EQ(H_UNIT_NAME_CHANGED, 35);
    EXPECT_EQ(H_EXTRACT_NO_SOURCE, 62);
    // The text side finds the rows by name.
    init_lisp();
    // The lookup takes a Lisp object. A symbol that names no event and an object that is no symbol
    // both give -1 and not a valid row.
    EXPECT_EQ(find_event_type(intern_symbol("unit-starved")), H_UNIT_STARVED);
    EXPECT_EQ(find_event_type(intern_symbol("no-such-event")), -1);
    EXPECT_EQ(find_event_type(new_number(3)), -1);
}

TEST_F(HistoryTest, TheLogAndItsRecordingWindow)
{
    // Does the steps of begin one at a time, since the test has to look at the log between
    // init_history and start_history.
    foot = utype("foot");
    start(1);
    headless::set_active(sides[1], true);
    init_history();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->type, H_LOG_HEAD);
    EXPECT_EQ(history->start_date, -1);
    EXPECT_EQ(history->next, history);
    EXPECT_EQ(history->prev, history);
    // Past unit ids run downward from -2. That keeps them apart from -1, which the deaths below
    // store as a filler where the second parameter has no value.
    EXPECT_EQ(next_past_unit_id, -2);
    // Not recording yet.
    EXPECT_EQ(record_event(H_SIDE_WON, ALLSIDES, {1, 0}), nullptr);
    EXPECT_TRUE(headless::notices().empty());
    EXPECT_TRUE(log_events().empty());

    // A turn other than 0 makes the dates checked below telling: they must come from the current
    // turn and not from a zeroed field.
    set_g_turn(4);
    start_history();
    start_history();  // once only
    ASSERT_EQ(log_events().size(), 1u);
    EXPECT_EQ(log_events()[0]->type, H_LOG_STARTED);
    // The mask 6 has bits 1 and 2 set, and side 1 is the one with a display. The 9 names no side
    // but stands under the lower-case letter, so it is stored as given; the slots after it are 0.
    a_histevent *won = record_event(H_SIDE_WON, 6, {1, 9});
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(won->start_date, 4);
    EXPECT_EQ(won->end_date, 4);
    EXPECT_EQ(won->observers, 6);
    EXPECT_EQ(won->data[0], 1);
    EXPECT_EQ(won->data[1], 9);
    EXPECT_EQ(won->data[2], 0);
    EXPECT_EQ(history->prev, won);
    EXPECT_EQ(pelko_test::undated_notice_texts_of(sides[1]), std::vector<std::string>{"You won!"});

    // Ending the log appends a last event before recording stops, which makes three: started, won,
    // ended. The event tried afterwards leaves the count at three.
    end_history();
    ASSERT_EQ(log_events().size(), 3u);
    EXPECT_EQ(log_events()[2]->type, H_LOG_ENDED);
    headless::clear();
    EXPECT_EQ(record_event(H_SIDE_WON, ALLSIDES, {1, 0}), nullptr);
    EXPECT_TRUE(headless::notices().empty());
    EXPECT_EQ(log_events().size(), 3u);
    // Links run both ways through the head.
    std::vector<a_histevent *> events = log_events();
    // Walks the backward links against the reversed forward list. After the oldest event the walk
    // must land on the head, which shows that the ring is closed in both directions.
    a_histevent *back = history->prev;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        EXPECT_EQ(back, *it);
        back = back->prev;
    }
    EXPECT_EQ(back, history);
}

TEST_F(HistoryTest, ParametersFollowTheLettersAndBadOnesAreWarnedButKept)
{
    begin();
    a_unit *unit = place(foot, sides[1], CX, CY);
    // One row per call: the parameters passed, all four stored slots, and the warnings in the
    // order of the parameters.
    struct Case {
        int type;
        std::vector<int32_t> parms;
        std::vector<int32_t> stored;
        std::vector<std::string> warnings;
    };
    // With begin's two player sides and the independents the valid side numbers are 0 to 2, so 3
    // is the first one too high and -1 the first one too low.
    const std::vector<Case> cases = {
        {H_UNIT_MOVED, {unit->id, 3, 4}, {unit->id, 3, 4, 0}, {}},
        // Fewer parameters than letters: the rest are 0, and 0 is no unit.
        {H_UNIT_ASSAULTED, {unit->id}, {unit->id, 0, 0, 0}, {}},
        // More than letters: the extra ones are not stored.
        {H_SIDE_JOINED, {2, 77, 88}, {2, 0, 0, 0}, {}},
        {H_SIDE_JOINED, {3}, {3, 0, 0, 0}, {"invalid side number 3 in hist event"}},
        {H_SIDE_JOINED, {-1}, {-1, 0, 0, 0}, {"invalid side number -1 in hist event"}},
        // The lower-case side letter is not checked.
        {H_SIDE_LOST, {0, 99}, {0, 99, 0, 0}, {}},
        {H_UNIT_KILLED, {4242, 1}, {4242, 1, 0, 0},
         {"invalid unit/pastunit id 4242 in hist event"}},
        {H_UNIT_CAPTURED, {unit->id, -77, 5}, {unit->id, -77, 5, 0},
         {"invalid unit/pastunit id -77 in hist event", "invalid side number 5 in hist event"}},
        {H_GAME_SAVED, {1, 2}, {0, 0, 0, 0}, {}},
    };
    for (const Case &c : cases) {
        headless::clear();
        a_histevent *event = nullptr;
        // A braced list has its length fixed in the source, so each vector length in the table
        // needs a call of its own. A row with another length fails the test and isn't skipped.
        switch (c.parms.size()) {
        case 1: event = record_event(c.type, ALLSIDES, {c.parms[0]}); break;
        case 2: event = record_event(c.type, ALLSIDES, {c.parms[0], c.parms[1]}); break;
        case 3: event = record_event(c.type, ALLSIDES, {c.parms[0], c.parms[1], c.parms[2]}); break;
        default: FAIL();
        }
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(history->prev, event) << hevtdefns[c.type].name;
        EXPECT_EQ(std::vector<int32_t>(event->data, event->data + 4), c.stored)
            << hevtdefns[c.type].name;
        EXPECT_EQ(report_texts(), c.warnings) << hevtdefns[c.type].name;
    }
    // A past unit's id is a valid reference.
    a_pastunit *past = create_past_unit(foot, 0);
    headless::clear();
    // The id is negative like the -77 above, yet draws no warning: the check asks whether a past
    // unit has the id, and doesn't go by the sign.
    record_event(H_UNIT_VANISHED, ALLSIDES, {past->id});
    EXPECT_TRUE(report_texts().empty());
    // An unknown type is warned about and stored all the same.
    a_histevent *odd = create_historical_event(70);
    EXPECT_EQ(odd->type, 70);
    // No mask was given, so the event starts out seen by all sides.
    EXPECT_EQ(odd->observers, ALLSIDES);
    EXPECT_EQ(report_texts().back(), "unknown hist event type 70");
}

TEST_F(HistoryTest, ObservingSidesWithADisplayAreToldInOrder)
{
    // Sides 1 and 3 get displays and side 2 none, so the two conditions for being told, observing
    // and having a display, can be told apart.
    begin(3);
    headless::set_active(sides[1], true);
    headless::set_active(sides[3], true);
    set_g_event_movies(form("((side-won \"Fanfare\") (side-lost (sound \"drum\")))"));
    // Observed by sides 0, 1 and 2; side 2 has no display, side 3 does not
    // observe.
    record_event(H_SIDE_WON, side_bit(0) | side_bit(1) | side_bit(2), {1, 0});
    // A movie that is a plain string is shown as a further notice, after the built-in one. It
    // schedules nothing, which is why the display update is the one call left here.
    EXPECT_EQ(calls_named({"update_event_display", "schedule_movie", "play_movies"}),
              std::vector<std::string>{"update_event_display s1"});
    EXPECT_EQ(notice_texts(sides[1]), (std::vector<std::string>{"You won!", "Fanfare"}));
    EXPECT_TRUE(notice_texts(sides[2]).empty());
    EXPECT_TRUE(notice_texts(sides[3]).empty());

    headless::clear();
    record_event(H_SIDE_LOST, ALLSIDES, {2, 0});
    // Side 1 is served completely, with update, schedule and play, before side 3 begins.
    // play_movies carries no side, hence s-1; whom it is for stands in the mask in its first
    // argument, which is checked next.
    EXPECT_EQ(calls_named({"update_event_display", "schedule_movie", "play_movies"}),
              (std::vector<std::string>{"update_event_display s1", "schedule_movie s1 sound drum",
                                        "play_movies s-1", "update_event_display s3",
                                        "schedule_movie s3 sound drum", "play_movies s-1"}));
    std::vector<int> masks;
    for (const auto &c : headless::calls())
        if (c.name == "play_movies")
            masks.push_back(c.args[0]);
    EXPECT_EQ(masks, (std::vector<int>{side_bit(1), side_bit(3)}));
    std::string two = side_desig(sides[2]);
    // The notice starts with the side's name, so the expected text needs a capital too. The cast
    // to unsigned char matters because toupper is undefined for negative char values.
    two[0] = static_cast<char>(toupper(static_cast<unsigned char>(two[0])));
    EXPECT_EQ(notice_texts(sides[1]), std::vector<std::string>{two + " lost!"});

    // Observers 0: no one is told.
    headless::clear();
    record_event(H_SIDE_WON, 0, {1, 0});
    EXPECT_TRUE(headless::notices().empty());
    EXPECT_TRUE(calls_named({"update_event_display"}).empty());
}

TEST_F(HistoryTest, BuiltInNotices)
{
    begin(2);
    // Side 0 gets a display as well. It is left out of the mask below, so its silence there is due
    // to the mask and not to a missing display.
    for (a_side *s : sides)
        headless::set_active(s, true);
    a_unit *unit = place(foot, sides[2], CX, CY);
    // Notices begin with a capital.
    std::string d2 = side_desig(sides[2]);
    d2[0] = static_cast<char>(toupper(static_cast<unsigned char>(d2[0])));
    // The same handle is expected in both texts, that for the owner and that for side 1.
    std::string h1 = unit_handle(sides[2], unit);
    // An empty to1 or to2 means that the side gets no notice. Side 2 is the actor in the side
    // events and in the unit's creation and completion, so it reads "You" where side 1 reads the
    // side's name.
    struct Case {
        int type;
        int32_t p0, p1;
        std::string to1, to2;
    };
    const std::vector<Case> cases = {
        {H_SIDE_WON, 2, 0, d2 + " won!", "You won!"},
        {H_SIDE_LOST, 2, 0, d2 + " lost!", "You lost!"},
        {H_UNIT_CREATED, 2, unit->id, d2 + " created " + h1 + ".", "You created " + h1 + "."},
        {H_UNIT_COMPLETED, 2, unit->id, d2 + " completed " + h1 + ".",
         "You completed " + h1 + "."},
        {H_SIDE_WITHDREW, 2, 0, "", ""},
        {H_UNIT_MOVED, unit->id, 0, "", ""},
    };
    for (const Case &c : cases) {
        headless::clear();
        record_event(c.type, side_bit(1) | side_bit(2), {c.p0, c.p1});
        auto one = notice_texts(sides[1]), two = notice_texts(sides[2]);
        EXPECT_EQ(one.empty() ? "" : one[0], c.to1) << hevtdefns[c.type].name;
        EXPECT_EQ(two.empty() ? "" : two[0], c.to2) << hevtdefns[c.type].name;
        EXPECT_LE(one.size(), 1u);
        EXPECT_TRUE(notice_texts(sides[0]).empty());
    }
    // A unit that is not alive is not announced.
    unit->hp = 0;
    headless::clear();
    record_event(H_UNIT_CREATED, ALLSIDES, {2, unit->id});
    EXPECT_TRUE(headless::notices().empty());
}

TEST_F(HistoryTest, EventNoticeEntries)
{
    begin(2);
    for (a_side *s : sides)
        headless::set_active(s, true);
    a_unit *unit = place(foot, sides[1], CX, CY);
    a_unit *other = place(tank, sides[1], CX + 1, CY);
    // Entries that don't fit are passed over and the search goes on: the killed tank fails the
    // typed pattern and is taken by the later (unit-killed) one. A list under a plain name is
    // printed as it stands, while the lists under bracketed patterns are joined piece by piece,
    // with numbers as argument references.
    set_g_event_notices(form(
        "((unit-created \"Another unit\")"
        " (side-won (a b c))"
        " ((unit-starved tank) \"Tank starved\")"
        " ((unit-killed tank) \"never: only vanished and starved units have a type\")"
        " ((unit-killed) (\"Lost \" 0 \" of type \" 1))"
        " ((unit-moved foot) \"never\")"
        " (\"junk\" \"never\")"
        " ((unit-moved) (\"Moved to \" 1 \",\" 2))"
        " ((unit-vanished) (\"Gone: \" 0 \"/\" 3)))"));
    // An entry replaces the built-in notice. For the killed unit the pieces are "Lost ", nothing,
    // " of type " and nothing, which gives two spaces in the middle. For the vanished unit the
    // references 0 and 3 both stand for the unit, and an id without a past unit shows as the
    // number with a question mark.
    struct Case {
        int type;
        std::vector<int32_t> parms;
        std::string want;
    };
    // Argument references name something only for vanished and starved
    // units; elsewhere they add nothing.
    const std::vector<Case> cases = {
        {H_UNIT_CREATED, {1, unit->id}, "Another unit"},
        {H_SIDE_WON, {2, 0}, "(a b c)"},
        {H_UNIT_KILLED, {other->id, tank}, "Lost  of type "},
        {H_UNIT_MOVED, {unit->id, 7, 8}, "Moved to ,"},
        {H_UNIT_MOVED, {other->id, 7, 8}, "Moved to ,"},
        // No past unit with the id.
        {H_UNIT_VANISHED, {4242, 0}, "Gone: 4242?/4242?"},
        // No entry: the built-in notice.
        {H_SIDE_LOST, {1, 0}, "You lost!"},
    };
    for (const Case &c : cases) {
        headless::clear();
        if (c.parms.size() == 2)
            record_event(c.type, side_bit(1), {c.parms[0], c.parms[1]});
        else
            record_event(c.type, side_bit(1), {c.parms[0], c.parms[1], c.parms[2]});
        EXPECT_EQ(notice_texts(sides[1]), std::vector<std::string>{c.want})
            << hevtdefns[c.type].name;
    }
    // A string entry is the same for every observing side.
    headless::clear();
    record_event(H_UNIT_CREATED, ALLSIDES, {1, unit->id});
    for (a_side *s : sides)
        EXPECT_EQ(notice_texts(s), std::vector<std::string>{"Another unit"});
    // A death names the past unit, whose type the pattern compares, and a
    // list names it as each side sees it.
    headless::clear();
    // The past unit has to exist before the notice is made, since the pattern's tank is compared
    // with the past unit's type. The event goes to the owner, side 1, so side 2 hears nothing.
    record_unit_death(other, H_UNIT_STARVED);
    EXPECT_EQ(notice_texts(sides[1]), std::vector<std::string>{"Tank starved"});
    EXPECT_TRUE(notice_texts(sides[2]).empty());
    headless::clear();
    record_unit_death(unit, H_UNIT_VANISHED);
    // The handles below are asked for this past unit, so the test stops here if the death made
    // none.
    ASSERT_NE(last_past_unit, nullptr);
    for (a_side *s : sides)
        if (!notice_texts(s).empty()) {
            std::string phrase = past_unit_handle(s, last_past_unit);
            EXPECT_EQ(notice_texts(s),
                      std::vector<std::string>{"Gone: " + phrase + "/"
                                               + past_unit_handle(s, last_past_unit)});
        }
    // The loop above skips sides without a notice and would pass if no side had one. This line
    // makes sure that it checked at least the owner.
    EXPECT_FALSE(notice_texts(sides[1]).empty());
    // A notice that is not a string is cut to 50 characters.
    set_g_event_notices(form(
        "((side-won (aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffff)))"));
    headless::clear();
    record_event(H_SIDE_WON, side_bit(1), {1, 0});
    ASSERT_EQ(notice_texts(sides[1]).size(), 1u);
    // Printed in full the list would have 61 characters: five words of ten, one of four, five
    // spaces and two brackets. The first 12, compared next, show that the cut is made at the end.
    EXPECT_LE(notice_texts(sides[1])[0].size(), 50u);
    EXPECT_EQ(notice_texts(sides[1])[0].substr(0, 12), "(aaaaaaaaaa ");
}

TEST_F(HistoryTest, EventMovieEntries)
{
    begin(1);
    headless::set_active(sides[1], true);
    // The notices column holds just what the movie adds; the calls column holds what is scheduled
    // and played for it.
    struct Case {
        const char *movies;
        std::vector<std::string> notices;  // after the built-in "You won!"
        std::vector<std::string> calls;
    };
    // The first entry that matches ends the search, so "Later" is not shown after the bell. A
    // pattern with two event names matches nothing here. Of the lists, the one with the symbol
    // sound and a string is played; another symbol, a number in place of the string, or a bare
    // number does nothing and gives no error.
    const std::vector<Case> cases = {
        {"((side-won \"Hurrah\"))", {"Hurrah"}, {}},
        {"(((side-won) \"Listed\"))", {"Listed"}, {}},
        {"(((side-won side-lost) \"Two\"))", {}, {}},
        {"((side-lost \"No\") (side-won (sound \"bell\")) (side-won \"Later\"))", {},
         {"schedule_movie s1 sound bell", "play_movies s-1"}},
        {"((side-won (noise \"bell\")))", {}, {}},
        {"((side-won (sound 3)))", {}, {}},
        {"((side-won 12))", {}, {}},
        {"(junk (side-won \"After junk\"))", {"After junk"}, {}},
    };
    for (const Case &c : cases) {
        set_g_event_movies(form(c.movies));
        headless::clear();
        record_event(H_SIDE_WON, ALLSIDES, {1, 0});
        // Unlike a notice entry, a movie does not replace the built-in notice: that one comes
        // first in each case, even when the movie is unusable.
        std::vector<std::string> want = {"You won!"};
        want.insert(want.end(), c.notices.begin(), c.notices.end());
        EXPECT_EQ(notice_texts(sides[1]), want) << c.movies;
        EXPECT_EQ(calls_named({"schedule_movie", "play_movies"}), c.calls) << c.movies;
    }
}

TEST_F(HistoryTest, PastUnitsAndTheirIds)
{
    begin();
    // An id of 0 asks for the next free one, and the counter then goes down by one.
    a_pastunit *a = create_past_unit(foot, 0);
    EXPECT_EQ(a->id, -2);
    EXPECT_EQ(next_past_unit_id, -3);
    // A given id below the counter pulls the counter to one below itself, here from -3 to -11.
    // Without that, ids handed out later would sooner or later reach -10 a second time.
    a_pastunit *b = create_past_unit(tank, -10);
    EXPECT_EQ(b->id, -10);
    EXPECT_EQ(next_past_unit_id, -11);
    // A given id above the next one leaves it alone.
    a_pastunit *c = create_past_unit(tank, -5);
    EXPECT_EQ(next_past_unit_id, -11);
    a_pastunit *d = create_past_unit(foot, 0);
    EXPECT_EQ(d->id, -11);
    // The list keeps the order of creation and not that of the ids: -2, -10, -5, -11. A search
    // can't stop early by comparing ids.
    EXPECT_EQ(past_unit_list, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, d);
    EXPECT_EQ(last_past_unit, d);
    EXPECT_EQ(find_past_unit(-10), b);
    EXPECT_EQ(find_past_unit(-5), c);
    // The ids passed over by the jump to -10 stay unused, so looking one up gives null, as does a
    // positive number.
    EXPECT_EQ(find_past_unit(-3), nullptr);
    EXPECT_EQ(find_past_unit(7), nullptr);
    // A given id equal to the next one takes it, and the next is lower.
    ASSERT_EQ(next_past_unit_id, -12);
    // The edge case of the counter's rule. If just ids strictly below the counter moved it, it
    // would stay at -12 and the next unit would get the same id as this one.
    a_pastunit *e = create_past_unit(tank, -12);
    EXPECT_EQ(e->id, -12);
    EXPECT_EQ(next_past_unit_id, -13);
    a_pastunit *f = create_past_unit(foot, 0);
    EXPECT_EQ(f->id, -13);
    EXPECT_EQ(find_past_unit(-12), e);
    EXPECT_EQ(find_past_unit(-13), f);
}

TEST_F(HistoryTest, NameChangesMakeAPastUnitEach)
{
    begin();
    a_unit *unit = place(foot, sides[1], CX, CY);
    // The name field points to writable characters, so the test uses local arrays and not
    // literals. The past unit shares the pointer, so the array has to outlive its use there.
    char first[] = "Alpha";
    unit->name = first;
    record_event(H_UNIT_MOVED, ALLSIDES, {unit->id, 1, 2});
    // Makes a past unit with the old name, turns the unit's earlier references into that past id,
    // and then records the change from the past id to the living one. It must run before the new
    // name is set, which the test does itself afterwards.
    record_unit_name_change(unit, "Beta");
    ASSERT_NE(past_unit_list, nullptr);
    EXPECT_EQ(past_unit_list->id, -2);
    EXPECT_EQ(past_unit_list->name, first);  // the pointer, shared
    char second[] = "Beta";
    unit->name = second;
    record_unit_name_change(unit, "Gamma");
    EXPECT_EQ(last_past_unit->id, -3);
    EXPECT_EQ(last_past_unit->name, second);
    // After log-started come the move and the two changes. The first change is recorded as -2 and
    // the living id; the second makes -3, turns that living id into -3 and records -3 and the
    // living id. The log thus reads as a chain from each identity to the next.
    std::vector<a_histevent *> events = log_events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1]->data[0], -2);  // the move names the first identity
    EXPECT_EQ(events[2]->type, H_UNIT_NAME_CHANGED);
    EXPECT_EQ(events[2]->observers, ALLSIDES);
    EXPECT_EQ(events[2]->data[0], -2);
    EXPECT_EQ(events[2]->data[1], -3);  // rewritten by the second change
    EXPECT_EQ(events[3]->data[0], -3);
    EXPECT_EQ(events[3]->data[1], unit->id);
    // The past unit is a snapshot with the type, place, side and number the unit had at the
    // change.
    EXPECT_EQ(last_past_unit->type, foot);
    EXPECT_EQ(last_past_unit->x, CX);
    EXPECT_EQ(last_past_unit->y, CY);
    EXPECT_EQ(last_past_unit->side, sides[1]);
    EXPECT_EQ(last_past_unit->number, unit->number);
}

// The log after random events and rewrites equals a plain scan of a copy.
TEST_F(HistoryTest, IndexedRewriteEqualsAFullScan)
{
    begin(2);
    std::vector<a_unit *> units;
    // Twelve units on twelve different cells, columns 4 to 7 and rows 3 to 5. Even ones are tanks
    // of side 1 and odd ones are foot of side 2.
    for (int i = 0; i < 12; ++i)
        units.push_back(place(i % 2 ? foot : tank, sides[1 + i % 2], 4 + i % 4, 3 + i / 4));
    // The plain model of a logged event. It is kept by scanning everything, so it shares no index
    // with the code it is compared with.
    struct Ref {
        int type;
        int32_t data[4];
    };
    std::vector<Ref> ref;
    // The types differ in how many unit slots they have and where: side-lost has none, unit-moved
    // one, unit-assaulted two.
    const int types[] = {H_UNIT_MOVED, H_UNIT_ASSAULTED, H_UNIT_CAPTURED, H_UNIT_DAMAGED,
                         H_UNIT_TYPE_CHANGED, H_SIDE_LOST, H_UNIT_GARRISONED};
    // The fixed seed repeats the same run with the same C library, so a mismatch can be
    // reproduced.
    srand(12345);
    headless::clear();
    for (int step = 0; step < 3000; ++step) {
        // Of ten rolls, 0 to 6 record an event and 7 to 9 turn a unit into a past unit.
        int roll = rand() % 10;
        if (roll < 7) {
            int type = types[rand() % 7];
            // All four values start as unit ids, also those beyond the type's letters. The model
            // keeps 0 in those slots, so storing an extra value would show as a mismatch.
            int32_t p[4];
            for (int32_t &v : p)
                v = units[rand() % units.size()]->id;
            // Side letters get side numbers; other letters small numbers.
            const char *letters = hevtdefns[type].datadescs;
            // Values 0 to 2 are valid side numbers with two player sides, so no event draws a
            // warning; the check after the loop relies on that.
            for (int i = 0; letters[i] != '\0'; ++i)
                if (letters[i] != 'U')
                    p[i] = rand() % 3;
            record_event(type, ALLSIDES, {p[0], p[1], p[2], p[3]});
            Ref r{type, {0, 0, 0, 0}};
            for (int i = 0; letters[i] != '\0'; ++i)
                r.data[i] = p[i];
            ref.push_back(r);
        } else {
            a_unit *unit = units[rand() % units.size()];
            // The unit stays in the list and keeps its living id, so later events name it again
            // and a later round gives it another past id. Just the references made since the last
            // change may move.
            a_pastunit *past = change_unit_to_past_unit(unit);
            for (Ref &r : ref) {
                const char *letters = hevtdefns[r.type].datadescs;
                // Goes through all letters without stopping at a hit, because the ids are drawn at
                // random and one event can name the same unit twice.
                for (int i = 0; letters[i] != '\0'; ++i)
                    if (letters[i] == 'U' && r.data[i] == unit->id)
                        r.data[i] = past->id;
            }
        }
    }
    EXPECT_TRUE(report_texts().empty());
    std::vector<a_histevent *> events = log_events();
    ASSERT_EQ(events.size(), ref.size() + 1);  // and "log-started"
    int mismatches = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        a_histevent *e = events[i + 1];
        if (e->type != ref[i].type || !std::equal(e->data, e->data + 4, ref[i].data))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // Some events still name living units and some name past units.
    int living = 0, past = 0;
    for (a_histevent *e : events) {
        const char *letters = hevtdefns[e->type].datadescs;
        for (int i = 0; letters[i] != '\0'; ++i) {
            if (letters[i] != 'U')
                continue;
            if (e->data[i] < 0)
                ++past;
            else
                ++living;
        }
    }
    EXPECT_GT(living, 0);
    EXPECT_GT(past, 0);
}

TEST_F(HistoryTest, ExplicitIdRewritesKeepTheIndexInStep)
{
    begin();
    a_unit *unit = place(foot, sides[1], CX, CY);
    int32_t id = unit->id;
    record_event(H_UNIT_MOVED, ALLSIDES, {id, 1, 1});
    // The saved-game reader's way in: an event filled in by hand.
    a_histevent *loaded = create_historical_event(H_UNIT_GARRISONED);
    loaded->data[0] = 900;
    loaded->data[1] = id;
    // The slots are filled before the append, so the ids are there when the event joins the log
    // and later rewrites can find them.
    append_historical_event(loaded);
    // The living id stands in two events, as the first parameter of the move and the second of the
    // garrison; both must become 500. The 900 is no unit's id, and the rewrite doesn't ask for
    // one.
    replace_unit_id_in_history(id, 500);
    replace_unit_id_in_history(900, 501);
    EXPECT_EQ(log_events()[1]->data[0], 500);
    EXPECT_EQ(loaded->data[0], 501);
    EXPECT_EQ(loaded->data[1], 500);
    // The moved references follow later rewrites of their new id.
    replace_unit_id_in_history(500, -40);
    // This works if the first rewrite also filed the references under 500. If they were still
    // indexed under the old id, the lookup of 500 would find nothing and both slots would keep
    // 500.
    EXPECT_EQ(log_events()[1]->data[0], -40);
    EXPECT_EQ(loaded->data[1], -40);
    EXPECT_EQ(loaded->data[0], 501);
    // Non-unit parameters are never touched.
    EXPECT_EQ(log_events()[1]->data[1], 1);
    // The 1 in the move is a coordinate and not a unit. A rewrite that went by the value alone,
    // without the letters, would make it 2.
    replace_unit_id_in_history(1, 2);
    EXPECT_EQ(log_events()[1]->data[1], 1);
}

TEST_F(HistoryTest, DeathsAreSeenByTheUnitsSideAndCountedByCause)
{
    begin(2);
    // Pairs each cause of death with the one loss count that must go up by one.
    struct Case {
        int reason;
        int loss;
    };
    const std::vector<Case> cases = {
        {H_UNIT_KILLED, combat_loss},
        {H_UNIT_WRECKED, combat_loss},
        {H_UNIT_DIED_IN_ACCIDENT, accident_loss},
        {H_UNIT_WRECKED_IN_ACCIDENT, accident_loss},
        {H_UNIT_VANISHED, accident_loss},
        {H_UNIT_DISBANDED, disband_loss},
        {H_UNIT_STARVED, starvation_loss},
        {H_UNIT_DIED_FROM_ATTRITION, attrition_loss},
        {H_UNIT_WRECKED_FROM_ATTRITION, attrition_loss},
        {H_UNIT_DIED_FROM_TEMPERATURE, other_loss},
        {H_UNIT_MERGED, other_loss},
        {H_UNIT_LEFT_WORLD, other_loss},
        {H_UNIT_GARRISONED, other_loss},
    };
    a_unit *base = place(tank, sides[2], CX + 2, CY);
    for (const Case &c : cases) {
        a_unit *unit = place(foot, sides[2], CX, CY);
        record_event(H_UNIT_MOVED, ALLSIDES, {unit->id, 1, 1});
        a_histevent *move = history->prev;
        std::vector<int16_t> before(sides[2]->loss_counts,
                                    sides[2]->loss_counts + numutypes * num_loss_reasons);
        // A global that hands the other unit's id to record_unit_death, so it has to be set before
        // the call. The garrison event alone stores it; the other causes must ignore it though it
        // is set.
        tmphevtdata1 = base->id;
        headless::clear();
        record_unit_death(unit, c.reason);
        a_histevent *death = history->prev;
        ASSERT_EQ(death->type, c.reason);
        EXPECT_EQ(death->observers, side_bit(2)) << hevtdefns[c.reason].name;
        EXPECT_EQ(death->data[0], last_past_unit->id);
        // The earlier move named the living unit and now has to name the past unit, the same one
        // as the death event.
        EXPECT_EQ(move->data[0], last_past_unit->id);
        const char *letters = hevtdefns[c.reason].datadescs;
        int32_t second = c.reason == H_UNIT_GARRISONED ? base->id : -1;
        // The letters decide: a type with one letter leaves 0 here, the garrison has the base's
        // id, and other types with a second letter, such as unit-killed and unit-starved, get the
        // filler -1.
        EXPECT_EQ(death->data[1], letters[1] != '\0' ? second : 0) << hevtdefns[c.reason].name;
        EXPECT_TRUE(report_texts().empty()) << report_texts()[0];
        // Compares all of the foot type's reasons and not just the expected one, so a loss counted
        // twice under different reasons is caught. The comparison adds 1 for the matching reason
        // and 0 for the rest.
        for (int r = 0; r < num_loss_reasons; ++r)
            EXPECT_EQ(sides[2]->loss_counts[foot * num_loss_reasons + r],
                      before[foot * num_loss_reasons + r] + (r == c.loss))
                << hevtdefns[c.reason].name << " reason " << r;
    }
    EXPECT_EQ(total_loss(sides[2], foot), static_cast<int>(cases.size()));
    EXPECT_EQ(total_loss(sides[1], foot), 0);
    // A unit without a side is seen by side 0 and counts for no one.
    a_unit *stray = loose_unit(foot, sides[1]);
    stray->side = nullptr;
    record_unit_death(stray, H_UNIT_KILLED);
    EXPECT_EQ(history->prev->observers, side_bit(0));
}

TEST_F(HistoryTest, SideChangesRecordBothSidesAndCount)
{
    begin(3);
    // The column recorded can differ from the reason: a side's loss is not a unit event, so the
    // unit's change is logged as unit-acquired.
    struct Case {
        int reason;
        bool with_capturer;
        int recorded;
        int loss, gain;
        std::vector<int32_t> tail;  // after the past unit's id; capturer id is 99 here
    };
    // Captured and surrendered units store the capturer, or 0 without one, and then the new side.
    // The others have no slot for a capturer and store the new side right after the unit. In the
    // last row the capturer therefore shows in the mask alone.
    const std::vector<Case> cases = {
        {H_UNIT_CAPTURED, true, H_UNIT_CAPTURED, capture_loss, capture_gain, {99, 2}},
        {H_UNIT_SURRENDERED, false, H_UNIT_SURRENDERED, capture_loss, capture_gain, {0, 2}},
        {H_UNIT_REVOLTED, false, H_UNIT_REVOLTED, other_loss, other_gain, {2, 0}},
        {H_SIDE_LOST, false, H_UNIT_ACQUIRED, other_loss, other_gain, {2, 0}},
        {H_UNIT_ACQUIRED, true, H_UNIT_ACQUIRED, other_loss, other_gain, {2, 0}},
    };
    // The capturer belongs to side 3, which neither loses nor gains the unit, so its bit in the
    // mask can come from nowhere else.
    a_unit *capturer = place(tank, sides[3], CX + 2, CY);
    for (const Case &c : cases) {
        a_unit *unit = place(foot, sides[1], CX, CY);
        int32_t id = unit->id;
        record_event(H_UNIT_MOVED, ALLSIDES, {id, 1, 1});
        a_histevent *move = history->prev;
        // Read afresh for each case, because several cases share the same pair of counts.
        int lost = sides[1]->loss_counts[foot * num_loss_reasons + c.loss];
        int got = sides[2]->gain_counts[foot * num_gain_reasons + c.gain];
        record_unit_side_change(unit, sides[2], c.reason, c.with_capturer ? capturer : nullptr);
        a_histevent *e = history->prev;
        EXPECT_EQ(e->type, c.recorded) << hevtdefns[c.reason].name;
        int32_t mask = side_bit(1) | side_bit(2) | (c.with_capturer ? side_bit(3) : 0);
        EXPECT_EQ(e->observers, mask) << hevtdefns[c.reason].name;
        EXPECT_EQ(e->data[0], last_past_unit->id);
        EXPECT_EQ(move->data[0], last_past_unit->id);
        // The past unit keeps the side the unit is leaving, while the event stores the one it goes
        // to.
        EXPECT_EQ(last_past_unit->side, sides[1]);
        std::vector<int32_t> tail(e->data + 1, e->data + 3);
        std::vector<int32_t> want = c.tail;
        // The capturer's id is not known when the table is written, so 99 stands for it and is
        // replaced here.
        if (want[0] == 99)
            want[0] = capturer->id;
        EXPECT_EQ(tail, want) << hevtdefns[c.reason].name;
        EXPECT_EQ(sides[1]->loss_counts[foot * num_loss_reasons + c.loss], lost + 1);
        EXPECT_EQ(sides[2]->gain_counts[foot * num_gain_reasons + c.gain], got + 1);
    }
    EXPECT_EQ(total_gain(sides[2], foot), static_cast<int>(cases.size()));
}

TEST_F(HistoryTest, CountsRefuseBadReasonsAndTypes)
{
    begin();
    struct Case {
        bool gain;
        int u, reason;
        const char *error;
    };
    // The two types have the numbers 0 and 1, so 2 is the first bad one. There are four gain and
    // seven loss reasons, so 4 and 7 are the first bad reasons.
    const std::vector<Case> cases = {
        {true, foot, 4, "Invalid gain reason given for historical record."},
        {true, foot, -1, "Invalid gain reason given for historical record."},
        {true, 2, 0, "Invalid unit type given for historical record."},
        {true, -1, 0, "Invalid unit type given for historical record."},
        {false, foot, 7, "Invalid loss reason given for historical record."},
        {false, foot, -1, "Invalid loss reason given for historical record."},
        {false, 5, 1, "Invalid unit type given for historical record."},
        // The reason is checked first.
        {false, 9, 9, "Invalid loss reason given for historical record."},
    };
    for (const Case &c : cases) {
        headless::clear();
        if (c.gain)
            count_gain(sides[1], c.u, c.reason);
        else
            count_loss(sides[1], c.u, c.reason);
        ASSERT_EQ(headless::reports().size(), 1u);
        EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunError);
        EXPECT_EQ(headless::reports()[0].text, c.error);
    }
    // The refused calls must have left the counts alone; the reports by themselves don't show
    // that.
    for (int u : {foot, tank}) {
        EXPECT_EQ(total_gain(sides[1], u), 0);
        EXPECT_EQ(total_loss(sides[1], u), 0);
    }
    count_gain(sides[1], tank, build_gain);
    count_gain(sides[1], tank, build_gain);
    count_gain(sides[1], tank, initial_gain);
    // A null side is accepted and counts for no one, so the total below stays at 3: two built and
    // one initial.
    count_gain(nullptr, tank, initial_gain);
    EXPECT_EQ(sides[1]->gain_counts[tank * num_gain_reasons + build_gain], 2);
    EXPECT_EQ(total_gain(sides[1], tank), 3);
    // Counts are 16-bit and stay at the highest count.
    sides[1]->loss_counts[foot * num_loss_reasons + other_loss] = 32766;
    sides[1]->gain_counts[foot * num_gain_reasons + capture_gain] = 32767;
    // Two rounds, to reach the limit and to push against it. The loss goes from 32766 to 32767 and
    // stays; the gain starts at the limit. A plain increment would wrap round to -32768.
    for (int i = 0; i < 2; ++i) {
        count_loss(sides[1], foot, other_loss);
        count_gain(sides[1], foot, capture_gain);
    }
    EXPECT_EQ(sides[1]->loss_counts[foot * num_loss_reasons + other_loss], 32767);
    EXPECT_EQ(sides[1]->gain_counts[foot * num_gain_reasons + capture_gain], 32767);
}

TEST_F(HistoryTest, RecordingAsksForTheAfterEventKeepersOnlyWhilePlaying)
{
    begin();
    struct Case {
        int any, inited, over, want;
    };
    // The flag must go up in the first row alone: there are such scores, the game is set up and it
    // is not over. Each other row breaks one of the three conditions.
    for (const Case &c : std::vector<Case>{{1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0},
                                           {1, 1, 1, 0}}) {
        any_post_event_scores = c.any;
        gameinited = c.inited;
        endofgame = c.over;
        need_post_event_scores = 0;
        record_event(H_GAME_SAVED, ALLSIDES);
        EXPECT_EQ(need_post_event_scores, c.want) << c.any << c.inited << c.over;
    }
    // Not recording: nothing asked.
    any_post_event_scores = gameinited = 1;
    endofgame = 0;
    need_post_event_scores = 0;
    end_history();
    // Cleared a second time because end_history records an event of its own while recording is
    // still on, which may raise the flag.
    need_post_event_scores = 0;
    record_event(H_GAME_SAVED, ALLSIDES);
    EXPECT_EQ(need_post_event_scores, 0);
}

TEST_F(HistoryTest, DebugLineOfARecordedEvent)
{
    begin();
    // Searches for the line and doesn't compare the whole output, so other debug text around it
    // does no harm.
    std::string out = debug_output([] { record_event(H_SIDE_JOINED, 6, {1}); });
    EXPECT_NE(out.find("Recorded event side-joined (observed by 6)"), std::string::npos) << out;
}

class StatisticsTest : public HistoryTest {
  protected:
    // The test sets an environment variable, which belongs to the whole process. Members of the
    // fixture exist from before the test body until after it.
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir dir;
};

TEST_F(StatisticsTest, BlocksPerSideSeparatedByFormFeeds)
{
    begin(2);
    std::string path = dir.file("stats.txt");
    setenv("PELKOSTATSFILE", path.c_str(), 1);
    // Not wanted: no file.
    dump_statistics();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(statistics_dumped, 0);

    statistics_wanted = 1;
    // One gain and one loss on different sides make the blocks differ, so blocks written in the
    // wrong order would be noticed.
    count_gain(sides[1], foot, build_gain);
    count_loss(sides[2], tank, combat_loss);
    dump_statistics();
    EXPECT_EQ(statistics_dumped, 1);
    std::string text = pelko_test::read_file(path);
    // The game block and one block per side (three with the independents),
    // with a form-feed line after every block but the last.
    std::vector<std::string> blocks;
    // Cuts the text at each form feed with its newline; the 2 steps over both characters. What
    // follows the last separator is the last block, which must not be empty.
    size_t start = 0, at;
    while ((at = text.find("\f\n", start)) != std::string::npos) {
        blocks.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    blocks.push_back(text.substr(start));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_FALSE(blocks.back().empty());
    EXPECT_NE(text.substr(text.size() - 2), "\f\n");
    // Each block is what the three section writers give for it.
    std::vector<a_side *> order = {nullptr, sides[0], sides[1], sides[2]};
    for (size_t i = 0; i < order.size(); ++i) {
        // Calls the three writers in the order used in the file and reads the result back. The
        // position after writing is the length, so it has to be taken before the rewind.
        FILE *fp = tmpfile();
        write_side_results(fp, order[i]);
        write_unit_record(fp, order[i]);
        write_combat_results(fp, order[i]);
        long size = ftell(fp);
        rewind(fp);
        std::string want(static_cast<size_t>(size), '\0');
        ASSERT_EQ(fread(want.data(), 1, want.size(), fp), want.size());
        fclose(fp);
        EXPECT_EQ(blocks[i], want) << "block " << i;
    }

    // A file that cannot be opened is a warning.
    statistics_dumped = 0;
    // The directories don't exist, so the file can't be created. The flag was set back to 0
    // before, and its staying 0 shows that a failed dump doesn't count as done.
    std::string bad = dir.file("no/such/dir/stats");
    setenv("PELKOSTATSFILE", bad.c_str(), 1);
    headless::clear();
    dump_statistics();
    EXPECT_EQ(report_texts(),
              std::vector<std::string>{"Can't open statistics file \"" + bad + "\""});
    EXPECT_EQ(statistics_dumped, 0);
}

TEST_F(HistoryTest, TheResetForgetsTheLog)
{
    begin();
    a_unit *unit = place(foot, sides[1], CX, CY);
    record_event(H_UNIT_MOVED, ALLSIDES, {unit->id, 1, 1});
    // Gives the reset something to undo: the list of past units is no longer empty and the next id
    // has moved on from -2.
    change_unit_to_past_unit(unit);
    statistics_wanted = 1;
    tmphevtdata1 = 5;
    reset_engine();
    EXPECT_EQ(history, nullptr);
    EXPECT_EQ(past_unit_list, nullptr);
    EXPECT_EQ(last_past_unit, nullptr);
    EXPECT_EQ(next_past_unit_id, -2);
    EXPECT_EQ(history_recording, 0);
    EXPECT_EQ(statistics_wanted, 0);
    EXPECT_EQ(tmphevtdata1, 0);
    // The id -2 was in use before the reset, so finding nothing shows that no stale entry is left,
    // and that the search copes with an empty list.
    EXPECT_EQ(find_past_unit(-2), nullptr);
}

}  // namespace
