// Tests of the action notices and movies (which entry matches an action,
// what its text becomes, what a movie plays) and of the one-line
// description of an action.
#include <cstring>
#include <string>
#include <vector>

#include "core/util.h"
#include "tests/rules/exec_fixture.h"
#include "world/history.h"

namespace exec_test {
namespace {

class Notices : public ExecTest {
  protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        give_display(sides[1]);
        give_display(sides[2]);
        soldier = place(SOLDIER, sides[1], 5, 5);
        scout = place(SCOUT, sides[2], 6, 5);
        gone = place(SOLDIER, sides[2], 7, 5);
        kill_unit(gone, H_UNIT_KILLED);
        headless::clear();
    }
    a_unit *soldier = nullptr;
    a_unit *scout = nullptr;
    a_unit *gone = nullptr;
};

enum Actor { BY_SOLDIER, BY_SCOUT };
enum Performer { SELF, OTHER, GONE };

// Entry shapes: a bare symbol, a head list with type items (a type name,
// u*, a symbol bound to a type name, an index or a type), missing items;
// the first match wins; entries that are not lists are passed with a
// warning.  The notice goes to the acting unit's side.
TEST_F(Notices, EntryShapesAndTypeItems)
{
    struct Case {
        const char *notices;
        Actor actor;
        Performer performer;
        int type;
        std::vector<std::string> texts;
        std::vector<std::string> reports;
    } cases[] = {
        {"((attack \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {"Hit."}, {}},
        {"((attack \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_CAPTURE, {}, {}},
        {"(((attack u* u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {"Hit."}, {}},
        {"(((attack u* u*) \"Hit.\"))", BY_SCOUT, SELF, ACTION_ATTACK, {"Hit."}, {}},
        {"(((attack u* u*) \"Hit.\"))", BY_SOLDIER, GONE, ACTION_ATTACK, {}, {}},
        {"(((attack) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"(((attack u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"(((attack soldier u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {"Hit."}, {}},
        {"(((attack soldier u*) \"Hit.\"))", BY_SCOUT, OTHER, ACTION_ATTACK, {}, {}},
        {"(((attack u* soldier) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"(((attack u* soldier) \"Hit.\"))", BY_SOLDIER, SELF, ACTION_ATTACK, {"Hit."}, {}},
        {"(((attack u* recon) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {"Hit."}, {}},
        {"(((attack trooper u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {"Hit."}, {}},
        {"(((attack trooper u*) \"Hit.\"))", BY_SCOUT, OTHER, ACTION_ATTACK, {}, {}},
        {"(((attack second-type u*) \"Hit.\"))", BY_SCOUT, OTHER, ACTION_ATTACK, {"Hit."}, {}},
        {"(((attack second-type u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"(((attack nobody u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"(((attack 0 u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"(((attack \"soldier\" u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"(((5 u* u*) \"Hit.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"((attack \"First.\") ((attack u* u*) \"Second.\"))", BY_SOLDIER, OTHER,
         ACTION_ATTACK, {"First."}, {}},
        {"(((attack scout u*) \"First.\") (attack \"Second.\"))", BY_SOLDIER, OTHER,
         ACTION_ATTACK, {"Second."}, {}},
        {"(7 \"text\" (attack \"After.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {"After."},
         {"Non-list in action-notices", "Non-list in action-notices"}},
        {"(() (attack \"After.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {"After."}, {}},
        {"((attack \"100% %s %n\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {"100% %s %n"}, {}},
        {"((attack 5) (attack \"Later.\"))", BY_SOLDIER, OTHER, ACTION_ATTACK, {}, {}},
        {"((attack))", BY_SOLDIER, OTHER, ACTION_ATTACK, {""}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.notices) + " by " + std::to_string(c.actor) + " on "
                     + std::to_string(c.performer));
        set_g_action_notices(form(c.notices));
        a_unit *actor = c.actor == BY_SOLDIER ? soldier : scout;
        a_unit *other = c.actor == BY_SOLDIER ? scout : soldier;
        int actee = c.performer == SELF ? 0 : c.performer == OTHER ? other->id : gone->id;
        a_action action = make_action(c.type, 0, 0, 0, 0, actee);
        headless::clear();
        show_action_notice(actor, &action);
        EXPECT_EQ(notice_texts(), c.texts);
        for (const auto &n : headless::notices())
            EXPECT_EQ(n.side, actor->side);
        EXPECT_EQ(report_texts(), c.reports);
    }
}

// Elements that are not lists are warned about the first time a search
// meets them and never read again: a list of n numbers costs n warnings
// and about n cells read however many actions look in it, and a number
// past the match is met only when a later search goes past it.  (The
// smallest list keeps its warnings under the log's cap for one source, so
// that each is seen.)
TEST_F(Notices, NonListsWarnOnceAndAreNotWalkedPerAction)
{
    const int actions = 40;
    for (int numbers : {50, 2000, 40000}) {
        SCOPED_TRACE(numbers);
        std::string text = "(";
        for (int i = 0; i < numbers; ++i)
            text += std::to_string(i) + " ";
        text += "(attack \"Hit.\") 7 (capture \"Taken.\") 8)";
        set_g_action_notices(form(text.c_str()));
        headless::clear();
        const int64_t read_before = action_notice_cells_read();
        a_action attack = make_action(ACTION_ATTACK, 0, 0, 0, 0, scout->id);
        for (int i = 0; i < actions; ++i)
            show_action_notice(soldier, &attack);
        EXPECT_EQ(notice_texts(), std::vector<std::string>(actions, "Hit."));
        if (numbers < 100) {
            EXPECT_EQ(report_texts(),
                      std::vector<std::string>(numbers, "Non-list in action-notices"));
        }
        // The list once, then one entry looked at per action.
        EXPECT_LE(action_notice_cells_read() - read_before, numbers + 1 + 2 * actions);
        // The capture goes one number further; the end of the list one more.
        // (A source of its own, so that the log's cap on the many warnings
        // above hides none of these.)
        warning_source_scope fresh;
        headless::clear();
        a_action capture = make_action(ACTION_CAPTURE, 0, 0, 0, 0, scout->id);
        a_action detonate = make_action(ACTION_DETONATE);
        for (int i = 0; i < actions; ++i) {
            show_action_notice(soldier, &capture);
            show_action_notice(soldier, &detonate);
        }
        EXPECT_EQ(notice_texts(), std::vector<std::string>(actions, "Taken."));
        EXPECT_EQ(report_texts(), std::vector<std::string>(2, "Non-list in action-notices"));
        EXPECT_LE(action_notice_cells_read() - read_before, numbers + 4 + 8 * actions);
    }
    // The movies pass over the same elements without a word, as cheaply.
    std::string movies = "(";
    for (int i = 0; i < 5000; ++i)
        movies += "9 ";
    movies += "(attack \"Boom.\"))";
    set_g_action_movies(form(movies.c_str()));
    headless::clear();
    const int64_t read_before = action_notice_cells_read();
    a_action attack = make_action(ACTION_ATTACK);
    for (int i = 0; i < actions; ++i)
        play_action_movie(soldier, &attack);
    EXPECT_EQ(notice_texts(), std::vector<std::string>(actions, "Boom."));
    EXPECT_EQ(report_texts(), std::vector<std::string>{});
    EXPECT_LE(action_notice_cells_read() - read_before, 5001 + 2 * actions);
}

// A list is composed item by item: strings, the handles of the acting and
// the performing unit as the acting side sees them, numbers, and
// placeholders for other symbols and for anything else.
TEST_F(Notices, ComposedTextsAndPlaceholders)
{
    struct Case {
        const char *notices;
        Performer performer;
        std::string text;
    } cases[] = {
        {"((attack (\"By \" unit \" on \" actee \".\")))", OTHER,
         "By your soldier on the  light scout."},
        {"((attack (unit \" alone, \" actee)))", SELF, "Your soldier alone, your soldier"},
        {"((attack (\"On [\" actee \"]\")))", GONE, "On []"},
        {"((attack (\"n=\" 3 \",\" -12)))", SELF, "N=3,-12"},
        {"((attack (\"x\" foo \"y\")))", SELF, "X ??foo?? y"},
        {"((attack (\"x\" (1 2) \"y\" ())))", SELF, "X ????? y ????? "},
        {"((attack (\"%s%n\" %d)))", SELF, "%s%n ??%d?? "},
        {"((attack ()))", SELF, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notices);
        set_g_action_notices(form(c.notices));
        int actee = c.performer == SELF ? 0 : c.performer == OTHER ? scout->id : gone->id;
        a_action action = make_action(ACTION_ATTACK, 0, 0, 0, 0, actee);
        headless::clear();
        show_action_notice(soldier, &action);
        EXPECT_EQ(notice_texts(), std::vector<std::string>{c.text});
    }
    // The composition itself, before the notice capitalises it.
    EXPECT_EQ(format_action_notice(form("(unit \" and \" actee)"), sides[2], soldier, scout),
              "the  soldier and your light scout");
    EXPECT_EQ(format_action_notice(form("(actee)"), sides[1], soldier, nullptr), "");
}

// The type-item test on its own: a name, u*, bound symbols; nothing else.
TEST_F(Notices, TypeItems)
{
    struct Case {
        const char *item;
        bool soldier;
        bool scout;
    } cases[] = {
        {"soldier", true, false},   {"u*", true, true},         {"trooper", true, false},
        {"second-type", false, true}, {"recon", false, true},   {"scout", false, true},
        {"nobody", false, false},   {"\"soldier\"", false, false}, {"0", false, false},
        {"(soldier)", false, false}, {"()", false, false},      {"fuel", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        a_obj *item = form(c.item);
        EXPECT_EQ(action_notice_types_match(item, soldier), c.soldier);
        EXPECT_EQ(action_notice_types_match(item, scout), c.scout);
        EXPECT_EQ(action_notice_types_match(item, nullptr), 0);
    }
}

// Movies: a text is a notice; a sound is scheduled for the acting side and
// played for that side's bit only (bit 0 for the independents); a head
// list with nothing after the action matches every unit; entries that are
// not lists are passed silently; any other movie does nothing, yet still
// is the match.
TEST_F(Notices, MovieShapesAndTheSoundMask)
{
    a_unit *indep = place(SCOUT, sides[0], 4, 5);
    give_display(sides[0]);
    enum Who { SOLDIER1, SCOUT2, INDEP0 };
    struct Case {
        const char *movies;
        Who who;
        std::vector<std::string> calls;
        std::vector<std::string> texts;
    } cases[] = {
        {"((disband \"Thud.\"))", SOLDIER1, {}, {"Thud."}},
        {"((disband (sound \"boom\")))", SOLDIER1,
         {"schedule_movie s1 sound boom", "play_movies s-1 2"}, {}},
        {"((disband (sound \"boom\")))", SCOUT2,
         {"schedule_movie s2 sound boom", "play_movies s-1 4"}, {}},
        {"((disband (sound \"boom\")))", INDEP0,
         {"schedule_movie s0 sound boom", "play_movies s-1 1"}, {}},
        {"(((disband) (sound \"all\")))", SCOUT2,
         {"schedule_movie s2 sound all", "play_movies s-1 4"}, {}},
        {"(((disband soldier) \"Mine.\"))", SOLDIER1, {}, {"Mine."}},
        {"(((disband soldier) \"Mine.\"))", SCOUT2, {}, {}},
        {"(((disband recon) \"Scout.\") (disband \"Any.\"))", SOLDIER1, {}, {"Any."}},
        {"(5 \"text\" (disband \"After.\"))", SOLDIER1, {}, {"After."}},
        {"((disband (sound 5)) (disband \"Later.\"))", SOLDIER1, {}, {}},
        {"((disband (noise \"x\")))", SOLDIER1, {}, {}},
        {"((disband (sound)))", SOLDIER1, {}, {}},
        {"((disband 7))", SOLDIER1, {}, {}},
        {"((attack \"Other.\"))", SOLDIER1, {}, {}},
        {"((disband \"%s%n\"))", SOLDIER1, {}, {"%s%n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.movies) + " by " + std::to_string(c.who));
        set_g_action_movies(form(c.movies));
        a_unit *actor = c.who == SOLDIER1 ? soldier : c.who == SCOUT2 ? scout : indep;
        a_action action = make_action(ACTION_DISBAND);
        headless::clear();
        play_action_movie(actor, &action);
        EXPECT_EQ(call_texts(), c.calls);
        EXPECT_EQ(notice_texts(), c.texts);
        for (const auto &n : headless::notices())
            EXPECT_EQ(n.side, actor->side);
        EXPECT_EQ(report_texts(), std::vector<std::string>{});
    }
}

// A notice reaches only a side whose display is up.
TEST_F(Notices, NoNoticeWithoutAnActiveDisplay)
{
    headless::set_active(sides[1], false);
    set_g_action_notices(form("((attack \"Hit.\"))"));
    set_g_action_movies(form("((attack \"Boom.\"))"));
    a_action action = make_action(ACTION_ATTACK);
    show_action_notice(soldier, &action);
    play_action_movie(soldier, &action);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{});
    show_action_notice(scout, &action);
    play_action_movie(scout, &action);
    std::vector<std::string> expected = {"Hit.", "Boom."};
    EXPECT_EQ(notice_texts(), expected);
}

// The description: the transfer example, type 0, no action, a gone unit,
// a type outside the table, and a text cut at 254 characters in the one
// shared buffer.
TEST_F(Notices, ActionDescriptions)
{
    a_unit *receiver = place(SOLDIER, sides[1], 3, 5);
    set_unit_id(receiver, 17);
    std::string receiver_desig = unit_desig(receiver);
    EXPECT_EQ(receiver_desig, "s1 so 17 (3,5)");
    struct Case {
        a_action action;
        std::string text;
    } cases[] = {
        {make_action(ACTION_TRANSFER, 2, 5, 17, 0, 9), "[transfer 2 5 \"s1 so 17 (3,5)\" (#9)]"},
        {make_action(ACTION_NONE, 1, 2, 3, 4, 5), "[]"},
        {make_action(ACTION_ENTER, gone->id), "[enter \"no unit\"]"},
        {make_action(ACTION_ENTER, 999), "[enter \"no unit\"]"},
        {make_action(ACTION_MOVE, 3, -4, 0, 6), "[move 3 -4 0]"},
        {make_action(ACTION_CHANGE_SIDE, 2, 0, 0, 0, -3), "[change-side 2 (#-3)]"},
        {make_action(ACTION_DISBAND, 1, 1, 1, 1), "[disband]"},
        {make_action(NUMACTIONTYPES), "[?25]"},
        {make_action(-1), "[?-1]"},
        {make_action(INT_MIN), "[?-2147483648]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(action_desig(&c.action)), c.text);
    }
    EXPECT_STREQ(action_desig(nullptr), "?null action?");
    // One buffer, overwritten by the next call.
    a_action first = make_action(ACTION_MOVE, 1, 2, 3);
    a_action second = make_action(ACTION_MOVE, 4, 5, 6);
    const char *one = action_desig(&first);
    const char *two = action_desig(&second);
    EXPECT_EQ(one, two);
    EXPECT_STREQ(one, "[move 4 5 6]");
}

// A description longer than the buffer is cut at 254 characters.
TEST_F(Notices, LongDescriptionsAreCut)
{
    // Two long type names that differ only at their ends make the short
    // names, and so the unit's designation, long.
    std::string stem(240, 'w');
    utypes[SPRITE].name = copy_game_text((stem + "a").c_str());
    utypes[DEPOT].name = copy_game_text((stem + "b").c_str());
    // The short names are worked out again (the units placed so far are
    // forgotten by the lookups; this case uses none of them).
    reset_unit_lookups();
    a_unit *unit = place(DEPOT, sides[1], 3, 5);
    std::string desig = unit_desig(unit);
    ASSERT_GT(desig.size(), 240u);
    a_action action = make_action(ACTION_CREATE_IN, 3, unit->id, 0, 0, 12);
    std::string full = "[create-in 3 \"" + desig + "\" (#12)]";
    ASSERT_GT(full.size(), 254u);
    std::string text = action_desig(&action);
    EXPECT_EQ(text.size(), 254u);
    EXPECT_EQ(text, full.substr(0, 254));
}

}  // namespace
}  // namespace exec_test
