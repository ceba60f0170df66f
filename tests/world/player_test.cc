// Players, doctrines, the doctrine command, the word splitter, standing
// orders with their command, notices and descriptions, and the
// designations of sides and players.
#include <cstring>
#include <string>
#include <vector>

#include "plans/plans.h"
#include "plans/task.h"
#include "tests/world/side_fixture.h"

namespace side_test {
namespace {

// Each test here starts from one prepared world of three unit types, a 16 by 16 area and two named
// sides. The tests call the game's own functions and compare what comes back: designations,
// doctrine fields, links in the order list, and the notices shown to a side. Commands go in as
// text, change the side's doctrines or its list of orders, and are read back through the notices
// and the description functions. Notices pile up between commands, so a test clears them with
// headless::clear() before it compares a later exact list.
class PlayerTest : public SideTest {
  protected:
    void SetUp() override
    {
        SideTest::SetUp();
        // The order of the names fixes the type numbers used below: infantry 0, armor 1, bomber 2.
        // "navy" is absent on purpose of the error cases, which need a word that is no type.
        add_utypes({"infantry", "armor", "bomber"});
        set_area_shape(16, 16, 1);
        sides = make_sides(2);
        // Sides are used from index 1, which agrees with the "s1" that the designation tests
        // expect for Blues.
        sides[1]->name = "Blues";
        sides[2]->name = "Reds";
    }
    a_side *blue() { return sides[1]; }

    // The standing orders of the side, described, first to last.
    std::vector<std::string> orders(a_side *side)
    {
        std::vector<std::string> out;
        // One buffer serves the whole list, because push_back copies the text into a string before
        // the next pass overwrites it.
        char buf[BUFSIZE + 1];
        for (a_standing_order *o = side->orders; o != nullptr; o = o->next)
            out.push_back(standing_order_desc(o, buf, BUFSIZE));
        return out;
    }

    std::vector<a_side *> sides;
};

// Ids count from 0 in the order of adding, and a new player is linked behind the earlier one, so
// player 1 is p->next and id 2 finds nothing.
TEST_F(PlayerTest, PlayerDesignations)
{
    a_player *p = add_player();
    EXPECT_EQ(p->id, 0);
    EXPECT_EQ(add_player()->id, 1);
    EXPECT_EQ(numplayers, 2);
    EXPECT_EQ(find_player(1), p->next);
    EXPECT_EQ(find_player(2), nullptr);
    // The expected form is name,ai/config@display+advantage. A null part leaves its place empty
    // but keeps its separator, and the plus sign is fixed text, so an advantage of -2 reads "+-2".
    struct Case {
        const char *name, *ai, *config, *display;
        int advantage;
        const char *desig;
    } cases[] = {
        {"ann", nullptr, nullptr, nullptr, 1, "ann,/@+1"},
        {"bo", "mplayer", "cfg", "here:0", 3, "bo,mplayer/cfg@here:0+3"},
        {nullptr, nullptr, nullptr, "", -2, ",/@+-2"},
    };
    for (const Case &c : cases) {
        p->name = c.name;
        p->ai_type_name = c.ai;
        p->config_name = c.config;
        p->display_name = c.display;
        p->initial_advantage = static_cast<int16_t>(c.advantage);
        EXPECT_STREQ(player_desig(p), c.desig);
    }
    EXPECT_STREQ(player_desig(nullptr), "nullplayer");
    // A 400 letter name alone overfills the result, which is cut to 254 characters. The player
    // holds only a pointer into longname, so the string must live through the call.
    std::string longname(400, 'n');
    p->name = longname.c_str();
    EXPECT_EQ(strlen(player_desig(p)), 254u);
}

TEST_F(PlayerTest, CanonicalPlayersHaveNoEmptyDisplayOrMachine)
{
    a_player *p = add_player();
    p->name = "ann";
    p->display_name = "";
    p->ai_type_name = "";
    p->initial_advantage = 1;
    // Empty strings become null while other text is kept. The designation is the same for both
    // forms, so the fields themselves are compared as well.
    canonicalize_player(p);
    EXPECT_EQ(p->display_name, nullptr);
    EXPECT_EQ(p->ai_type_name, nullptr);
    EXPECT_STREQ(player_desig(p), "ann,/@+1");
    p->display_name = "x";
    canonicalize_player(p);
    EXPECT_STREQ(p->display_name, "x");
    // There is nothing to compare for a null player; the call only has to return.
    canonicalize_player(nullptr);
}

// A side with a player takes the player's advantage as it stands, even 0 when the side's own is 5.
// A side without one uses its own, raised to at least 1: 0 and -4 both give 1, and 5 stays 5.
TEST_F(PlayerTest, ActualAdvantage)
{
    struct Case {
        bool player;
        int player_advantage, side_advantage, actual;
    } cases[] = {
        {true, 3, 1, 3}, {false, 0, 0, 1}, {false, 0, -4, 1}, {false, 0, 5, 5}, {true, 0, 5, 0},
    };
    a_player *p = add_player();
    for (const Case &c : cases) {
        blue()->player = c.player ? p : nullptr;
        p->initial_advantage = static_cast<int16_t>(c.player_advantage);
        blue()->advantage = static_cast<int16_t>(c.side_advantage);
        EXPECT_EQ(actual_advantage(blue()), c.actual);
    }
}

// The text grows with the self unit: its kind (capital or leader), then "is" or "was", then its
// handle. Each step below changes one thing and leaves the earlier changes in place.
TEST_F(PlayerTest, SideDesignations)
{
    EXPECT_STREQ(side_desig(nullptr), "nullside");
    EXPECT_STREQ(side_desig(blue()), "s1 Blues");
    // A type without speed makes its unit a capital. Type 1 is left alone here, so the king is
    // called a leader.
    utypes[0].speed = 0;
    a_unit *city = put_unit(0, blue(), 5, 5);
    a_unit *king = put_unit(1, blue(), 6, 6);
    // The cast only satisfies the type of the name field; the literal must not be written through
    // it.
    city->name = const_cast<char *>("Oslo");
    blue()->self_unit = city;
    EXPECT_EQ(std::string(side_desig(blue())), "s1 Blues (capital is Oslo)");
    blue()->self_unit = king;
    EXPECT_EQ(std::string(side_desig(blue())),
              std::string("s1 Blues (leader is ") + short_unit_handle(king) + ")");
    // Leaving the game turns "is" into "was" and keeps the unit in the text.
    blue()->ingame = 0;
    EXPECT_EQ(std::string(side_desig(blue())),
              std::string("s1 Blues (leader was ") + short_unit_handle(king) + ")");
    // An advanced type also counts as a capital, whatever its speed.
    utypes[1].advanced = 1;
    EXPECT_EQ(std::string(side_desig(blue())),
              std::string("s1 Blues (capital was ") + short_unit_handle(king) + ")");
    // A self unit with no hit points left is dropped from the text, though self_unit still points
    // to it.
    king->hp = 0;
    EXPECT_STREQ(side_desig(blue()), "s1 Blues");
    std::string longname(300, 'b');
    blue()->name = longname.c_str();
    EXPECT_EQ(strlen(side_desig(blue())), 254u);
}

TEST_F(PlayerTest, DoctrinesNumberOnFromTheLastGivenNumber)
{
    // A given number is taken as it is, and 0 asks for the next one: 5 is given, 0 then yields 6,
    // and 7 is left waiting.
    a_doctrine *d5 = new_doctrine(5);
    a_doctrine *d6 = new_doctrine(0);
    EXPECT_EQ(d5->id, 5);
    EXPECT_EQ(d6->id, 6);
    EXPECT_EQ(next_doctrine_id, 7);
    EXPECT_EQ(d5->resupply_percent, 50);
    EXPECT_EQ(d5->rearm_percent, 20);
    EXPECT_EQ(d5->repair_percent, 35);
    EXPECT_EQ(d5->repair_complete_percent, 100);
    EXPECT_EQ(d5->construction_run[2], 0);
    EXPECT_EQ(doctrine_list, d5);
    EXPECT_EQ(last_doctrine, d6);
    EXPECT_EQ(canaddutype, 0);
    set_doctrine_name(d6, "careful");
    EXPECT_EQ(find_doctrine_by_name("careful"), d6);
    EXPECT_EQ(find_doctrine_by_name("bold"), nullptr);
    // A null name matches nothing, not even d5, which was never named.
    EXPECT_EQ(find_doctrine_by_name(nullptr), nullptr);
    EXPECT_EQ(find_doctrine(5), d5);
    EXPECT_EQ(find_doctrine(1), nullptr);
}

// A doctrine given a lower number than one before it (a saved side naming
// its default doctrine 2 after doctrine 3 was read) leaves the next number
// alone, so no two doctrines share one; past the widest number, the lowest
// free one serves.
TEST_F(PlayerTest, DoctrineNumbersStayDistinct)
{
    // Traced: 3 moves the next number to 4, the lower 2 leaves it there, and so the 0 below
    // receives 4.
    a_doctrine *d3 = new_doctrine(3);
    a_doctrine *d2 = new_doctrine(2);
    a_doctrine *made = new_doctrine(0);
    EXPECT_EQ(d3->id, 3);
    EXPECT_EQ(d2->id, 2);
    EXPECT_EQ(made->id, 4);
    EXPECT_EQ(find_doctrine(3), d3);
    // With 2, 3, 4 and the widest number taken, the search for a free one gives 1 first, then
    // passes over 2 to 4 and gives 5.
    a_doctrine *widest = new_doctrine(INT16_MAX);
    EXPECT_EQ(widest->id, INT16_MAX);
    EXPECT_EQ(new_doctrine(0)->id, 1);
    EXPECT_EQ(new_doctrine(0)->id, 5);
}

TEST_F(PlayerTest, EveryTypeGetsTheDefaultDoctrine)
{
    a_doctrine *own = new_doctrine(0);
    // Only armor's entry is filled beforehand. init_doctrine must keep that one and point the
    // other types to the side's default.
    blue()->doctrines = static_cast<a_doctrine **>(xmalloc(sizeof(a_doctrine *) * numutypes));
    blue()->doctrines[1] = own;
    init_doctrine(blue());
    ASSERT_NE(blue()->default_doctrine, nullptr);
    EXPECT_EQ(blue()->doctrines[0], blue()->default_doctrine);
    EXPECT_EQ(blue()->doctrines[1], own);
    EXPECT_EQ(blue()->doctrines[2], blue()->default_doctrine);
    // Each side gets a default doctrine of its own, so changing one side's default cannot alter
    // the other's.
    init_doctrine(sides[2]);
    EXPECT_NE(sides[2]->default_doctrine, blue()->default_doctrine);
}

TEST_F(PlayerTest, TheDoctrineCommand)
{
    // This has to come first: it provides the doctrines array written to below and the default
    // doctrine named in the table.
    init_doctrine(blue());
    a_doctrine *named = new_doctrine(0);
    set_doctrine_name(named, "careful");
    a_doctrine *armor = new_doctrine(0);
    // Armor gets its own doctrine, so commands naming armor leave the default alone, while
    // infantry still shares the default.
    blue()->doctrines[1] = armor;
    // The rows run in order on the same doctrines, so values carry over: "careful" keeps its
    // resupply of 70 in the later repair row, and the default keeps its repair of 80 in the
    // infantry rows. The first word may be a doctrine name, a unit type or "default".
    struct Case {
        const char *command;
        a_doctrine *doctrine;
        // The percentages are 16 bits wide and are not limited to 100. 99999 wraps to -31073. The
        // far longer number gives -1, which is the low 16 bits of the largest int; its own low
        // bits would give 16383.
        int resupply, rearm, repair;
        std::vector<std::string> notices;
    } cases[] = {
        {"careful resupply 70", named, 70, 20, 35, {}},
        {"armor rearm 12", armor, 50, 12, 35, {}},
        {"default repair 80", blue()->default_doctrine, 50, 20, 80, {}},
        {"  \"careful\"  repair 5", named, 70, 20, 5, {}},
        {"infantry resupply 99999", blue()->default_doctrine, static_cast<int16_t>(99999), 20,
         80, {}},
        {"infantry resupply 99999999999999", blue()->default_doctrine, -1, 20, 80, {}},
        {"armor run 3", armor, 50, 12, 35, {"Can't modify construction runs yet"}},
        {"armor speed 3", armor, 50, 12, 35,
         {"\"speed\" not a known doctrine property",
          "Known ones are: ask, resupply, rearm, repair, run"}},
        {"armor", armor, 50, 12, 35,
         {"\"\" not a known doctrine property",
          "Known ones are: ask, resupply, rearm, repair, run"}},
        {"navy repair 1", nullptr, 0, 0, 0,
         {"\"navy\" not recognized as doctrine name or unit type."}},
    };
    for (const Case &c : cases) {
        headless::clear();
        set_doctrine(blue(), c.command);
        EXPECT_EQ(notices_of(blue()), c.notices) << c.command;
        // An unknown name reaches no doctrine, so the notice is all there is to check.
        if (c.doctrine == nullptr)
            continue;
        EXPECT_EQ(c.doctrine->resupply_percent, c.resupply) << c.command;
        EXPECT_EQ(c.doctrine->rearm_percent, c.rearm) << c.command;
        EXPECT_EQ(c.doctrine->repair_percent, c.repair) << c.command;
    }
    // A locked doctrine refuses the command with a notice and keeps its old resupply of 50.
    armor->locked = 1;
    headless::clear();
    set_doctrine(blue(), "armor resupply 1");
    EXPECT_EQ(notices_of(blue()), std::vector<std::string>{"This doctrine cannot be changed!"});
    EXPECT_EQ(armor->resupply_percent, 50);
}

TEST_F(PlayerTest, WordsAreSplitFromTheWholeText)
{
    std::string long_word(300, 'w');
    std::string long_text = "  " + long_word + " \"two words\"\tlast";
    // A quote groups words only at the start of a word; inside one, as in a"b, it is an ordinary
    // letter. An unclosed quote runs to the end of the text, and "" is a real, empty word. The
    // rest counts skipped blanks and quotes: four blanks and "one" make 7, and "Old Ironsides"
    // with its quotes makes 15.
    struct Case {
        std::string text;
        std::vector<std::string> words;
        size_t first_rest;  // where the text goes on after the first word
    } cases[] = {
        {"one two", {"one", "two"}, 3},
        {" \t\n\rone\r\ntwo  ", {"one", "two"}, 7},
        {"\"Old Ironsides\" at", {"Old Ironsides", "at"}, 15},
        {"\"unclosed quote", {"unclosed quote"}, 15},
        {"a\"b c", {"a\"b", "c"}, 3},
        {"\"\" x", {"", "x"}, 2},
        {long_text, {long_word, "two words", "last"}, 302},
        {"", {}, 0},
        {"   ", {}, 3},
    };
    for (const Case &c : cases) {
        std::string word;
        const char *text = c.text.c_str();
        EXPECT_EQ(static_cast<size_t>(get_next_arg(text, word) - text), c.first_rest) << c.text;
        std::vector<std::string> got;
        const char *rest = text;
        // No case has more than three words. The bound ends the test with a failure, not a hang,
        // should the splitter stop moving forward.
        for (int guard = 0; guard < 10; ++guard) {
            const char *p = rest;
            // An empty word is a valid result and cannot mark the end, so the loop looks past the
            // blanks itself to see whether text is left.
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
                ++p;
            if (*p == '\0')
                break;
            rest = get_next_arg(rest, word);
            got.push_back(word);
        }
        EXPECT_EQ(got, c.words) << c.text;
    }
}

TEST_F(PlayerTest, ListingOrders)
{
    EXPECT_EQ(parse_standing_order(blue(), "?"), 0);
    EXPECT_EQ(notices_of(blue()), std::vector<std::string>{"No standing orders in effect."});
    EXPECT_EQ(parse_standing_order(blue(), "all at 10,12 sentry 4"), 0);
    // A new order goes to the front, so this later one is listed first.
    EXPECT_EQ(parse_standing_order(blue(), "armor near 3 4,5 move-to 6,7"), 0);
    headless::clear();
    // Only the first character decides: whatever follows the question mark is ignored.
    EXPECT_EQ(parse_standing_order(blue(), "?what"), 0);
    EXPECT_EQ(notices_of(blue()),
              (std::vector<std::string>{"Current standing orders:",
                                        "  if armor within 3 4,5 Move to 6,7",
                                        "  if all at 10,12 Sentry 4"}));
    // A blank before the question mark makes it a unit type word.
    headless::clear();
    EXPECT_EQ(parse_standing_order(blue(), " ?"), -1);
    EXPECT_EQ(notices_of(blue()), std::vector<std::string>{"Unit type \"?\" not recognized"});
}

TEST_F(PlayerTest, TheOrderCommandAndItsResults)
{
    a_unit *ship = put_unit(1, blue(), 5, 5);
    // The name is set before reindexing, as the commands below refer to the ship by it.
    ship->name = const_cast<char *>("Old Ironsides");
    reindex_unit(ship);
    std::string ship_id = std::to_string(ship->id);
    struct Case {
        const char *command;
        // 0 means the order was made, -1 a bad unit type, -2 a bad condition or condition
        // argument, and -3 a bad task or location.
        int result;
        std::vector<std::string> notices;
        // Condition 1 is "at" or "@", 2 is "in", and 3 is "near" or "within". a1 and a2 hold the
        // place, except that "in" keeps the unit's id in a1; a3 holds the distance for condition
        // 3.
        int condtype, a1, a2, a3;
        int type_flagged;   // -2 none, -1 all
    } cases[] = {
        {"all at 10,12 sentry 4", 0, {"New standing order: if all at 10,12 Sentry 4"},
         1, 10, 12, 0, -1},
        {"armor near 3 10,12 sentry 2", 0,
         {"New standing order: if armor within 3 10,12 Sentry 2"}, 3, 10, 12, 3, 1},
        {"bomber @ 1,2 move-to 8,9", 0, {"New standing order: if bomber at 1,2 Move to 8,9"},
         1, 1, 2, 0, 2},
        {"infantry in \"Old Ironsides\" sentry 9", 0,
         {"New standing order: if infantry in Old Ironsides Sentry 9"}, 2, ship->id, 0, 0, 0},
        {"infantry within 2 \"Old Ironsides\" sentry 1", 0,
         {"New standing order: if infantry within 2 0,0 Sentry 1"}, 3, 0, 0, 2, 0},
        {"infantry at 7,8 disband", 0, {"New standing order: if infantry at 7,8 Disband"},
         1, 7, 8, 0, 0},
        {"navy at 1,1 sentry 1", -1, {"Unit type \"navy\" not recognized"}, 0, 0, 0, 0, -2},
        {"all beside 1,1 sentry 1", -2, {"Condition type \"beside\" not recognized"},
         0, 0, 0, 0, -2},
        {"all at nowhere sentry 1", -2, {"Condition argument \"nowhere\" not recognized"},
         0, 0, 0, 0, -2},
        {"all at 1, sentry 1", -2, {"Condition argument \"1,\" not recognized"},
         0, 0, 0, 0, -2},
        {"all at 1,1 dance", -3, {"Task type \"dance\" not recognized"}, 0, 0, 0, 0, -2},
        {"all at 1,1 move-to nowhere", -3, {"Location \"nowhere\" not recognized"},
         0, 0, 0, 0, -2},
        // A bad argument is told and read as 0; the order stands.
        {"all at 1,1 sentry soon", 0,
         {"Argument \"soon\" not recognized", "New standing order: if all at 1,1 Sentry 0"},
         1, 1, 1, 0, -1},
    };
    for (const Case &c : cases) {
        headless::clear();
        // New orders become the head of the list, so comparing heads tells whether one was added,
        // and the new head is the order to inspect.
        a_standing_order *before = blue()->orders;
        EXPECT_EQ(parse_standing_order(blue(), c.command), c.result) << c.command;
        EXPECT_EQ(notices_of(blue()), c.notices) << c.command;
        // A refused command must leave the list untouched. The zeros and the -2 in those rows are
        // only fillers and are not compared.
        if (c.result != 0) {
            EXPECT_EQ(blue()->orders, before) << c.command;
            continue;
        }
        a_standing_order *o = blue()->orders;
        ASSERT_NE(o, before) << c.command;
        EXPECT_EQ(o->condtype, c.condtype) << c.command;
        EXPECT_EQ(o->a1, c.a1) << c.command;
        EXPECT_EQ(o->a2, c.a2) << c.command;
        EXPECT_EQ(o->a3, c.a3) << c.command;
        for (int u = 0; u < numutypes; ++u)
            EXPECT_EQ(o->types[u] != 0, c.type_flagged == -1 || c.type_flagged == u)
                << c.command << " type " << u;
    }
    // Seven rows return 0. Since each went in front of the others, the last order is still the
    // first one made, at 10,12.
    EXPECT_EQ(orders(blue()).size(), 7u);
    EXPECT_EQ(blue()->last_order->condtype, 1);
    EXPECT_EQ(blue()->last_order->a1, 10);
}

TEST_F(PlayerTest, CancellingOrders)
{
    // Cancelling in an empty list gives a notice but still counts as success. Both "nil" and
    // "nothing" cancel.
    EXPECT_EQ(parse_standing_order(blue(), "all at 1,1 nil"), 0);
    EXPECT_EQ(notices_of(blue()), std::vector<std::string>{"No orders to cancel"});
    EXPECT_EQ(blue()->orders, nullptr);
    // As each goes to the front, the list then reads: bomber at 1,1, all at 1,1, armor at 2,2, all
    // at 3,3.
    parse_standing_order(blue(), "all at 3,3 sentry 3");
    parse_standing_order(blue(), "armor at 2,2 sentry 2");
    parse_standing_order(blue(), "all at 1,1 sentry 1");
    parse_standing_order(blue(), "bomber at 1,1 sentry 5");
    headless::clear();
    // Only the first of the two orders at 1,1 goes, whatever its types.
    EXPECT_EQ(parse_standing_order(blue(), "infantry at 1,1 nothing"), 0);
    EXPECT_EQ(notices_of(blue()),
              std::vector<std::string>{"Cancelled order `if bomber at 1,1 Sentry 5'"});
    EXPECT_EQ(orders(blue()), (std::vector<std::string>{"if all at 1,1 Sentry 1",
                                                        "if armor at 2,2 Sentry 2",
                                                        "if all at 3,3 Sentry 3"}));
    headless::clear();
    // When orders exist but none matches, the command is silent, unlike on an empty list.
    parse_standing_order(blue(), "all at 9,9 nil");
    EXPECT_TRUE(notices_of(blue()).empty());
    // Cancelling the last leaves the one before it last; an order added at
    // the end follows that one.
    parse_standing_order(blue(), "all at 3,3 nil");
    a_standing_order *tail = new_standing_order();
    tail->types[2] = 1;
    tail->condtype = 1;
    tail->a1 = tail->a2 = 4;
    tail->task = create_task(TASK_SENTRY);
    // The final 1 adds at the end, where the command would add at the front. The new task's
    // argument was never set, hence "Sentry 0".
    add_standing_order(blue(), tail, 1);
    EXPECT_EQ(orders(blue()), (std::vector<std::string>{"if all at 1,1 Sentry 1",
                                                        "if armor at 2,2 Sentry 2",
                                                        "if bomber at 4,4 Sentry 0"}));
    EXPECT_EQ(blue()->last_order, tail);
    // Cancel every order; adding at the end then starts the list anew.
    parse_standing_order(blue(), "all at 1,1 nil");
    parse_standing_order(blue(), "all at 2,2 nil");
    parse_standing_order(blue(), "all at 4,4 nil");
    EXPECT_EQ(blue()->orders, nullptr);
    // Both ends must be cleared together, or the order added next could be linked behind one
    // already cancelled.
    EXPECT_EQ(blue()->last_order, nullptr);
    a_standing_order *again = new_standing_order();
    again->types[2] = 1;
    again->task = create_task(TASK_SENTRY);
    add_standing_order(blue(), again, 1);
    EXPECT_EQ(blue()->orders, again);
    EXPECT_EQ(blue()->last_order, again);
}

TEST_F(PlayerTest, OrderDescriptions)
{
    a_unit *ship = put_unit(1, blue(), 5, 5);
    a_standing_order *o = new_standing_order();
    char buf[BUFSIZE + 1];
    // An order needs both a flagged type and a task to be described; with either missing the text
    // is "invalid".
    EXPECT_STREQ(standing_order_desc(o, buf, BUFSIZE), "invalid");
    o->types[1] = 1;
    EXPECT_STREQ(standing_order_desc(o, buf, BUFSIZE), "invalid");
    o->task = create_task(TASK_MOVE_TO);
    o->task->args[0] = 8;
    o->task->args[1] = 9;
    // The third argument does not show in the text, which gives only the place 8,9.
    o->task->args[2] = 1;
    // An unknown condition such as 7 ends the text at "unknown", without the task.
    struct Case {
        int condtype, a1, a2, a3;
        std::string desc;
    } cases[] = {
        {1, 3, 4, 0, "if armor at 3,4 Move to 8,9"},
        {3, 3, 4, 6, "if armor within 6 3,4 Move to 8,9"},
        {2, ship->id, 0, 0, std::string("if armor in ") + short_unit_handle(ship) + " Move to 8,9"},
        {7, 0, 0, 0, "if armor unknown"},
    };
    for (const Case &c : cases) {
        o->condtype = c.condtype;
        o->a1 = c.a1;
        o->a2 = c.a2;
        o->a3 = c.a3;
        EXPECT_EQ(std::string(standing_order_desc(o, buf, BUFSIZE)), c.desc);
    }
    o->condtype = 1;
    o->a1 = 3;
    o->a2 = 4;
    // With armor and bomber both flagged, only the first is named; "all" is for an order that
    // flags every type.
    o->types[2] = 1;
    o->task = create_task(TASK_BUILD);
    o->task->args[0] = 2;
    char taskbuf[BUFSIZE + 1];
    // The expected ending is taken from task_desc, so this checks that the order's text uses it
    // unchanged, not how a build task is worded.
    task_desc(taskbuf, BUFSIZE, nullptr, nullptr, o->task);
    EXPECT_EQ(std::string(standing_order_desc(o, buf, BUFSIZE)),
              std::string("if armor at 3,4 ") + taskbuf);
    // Cut to the buffer given.
    char small[12];
    EXPECT_STREQ(standing_order_desc(o, small, sizeof small), "if armor at");
    // This order was never added to a side, so the test has to free it itself.
    free_standing_order(o);
}

}  // namespace
}  // namespace side_test
