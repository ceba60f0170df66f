// Sides: making them, the independents, default colours, the side limit,
// finding sides, trust and control with their notices, designer mode,
// messages, revealing, the self unit, the start position and the control
// of units through other units, with its draws.
#include <cstring>
#include <string>
#include <vector>

#include "net/net.h"
#include "plans/plan.h"
#include "tests/world/side_fixture.h"
#include "world/view.h"

namespace side_test {
namespace {

using headless::ReportKind;

// A display for a side, as far as the side code looks at it.
a_ui *some_ui()
{
    // The display is static, so its address stays good after the call, and sides that are given it
    // share one object. A test can therefore tell sides apart only by the side recorded with a
    // call, not by their display.
    static a_ui display{1};
    return &display;
}

// The first create_side after init_sides takes number 0 and becomes indepside. It counts in
// numtotsides but not in numsides, so one side made leaves these at 1 and 0, with 1 as the next
// number to hand out.
TEST_F(SideTest, TheFirstSideIsTheIndependents)
{
    add_utypes({"infantry"});
    init_sides();
    a_side *side = create_side();
    ASSERT_EQ(side, indepside);
    EXPECT_EQ(side, sidelist);
    EXPECT_EQ(side->id, 0);
    EXPECT_STREQ(side->name, "Independents");
    EXPECT_STREQ(side->noun, "Independent");
    EXPECT_STREQ(side->plural_noun, "Independents");
    EXPECT_STREQ(side->adjective, "independent");
    EXPECT_STREQ(side->color, "black,black,white");
    EXPECT_STREQ(side->emblem_name, "none");
    EXPECT_STREQ(side->default_color, "lemon-chiffon");
    EXPECT_EQ(numsides, 0);
    EXPECT_EQ(numtotsides, 1);
    EXPECT_EQ(nextsideid, 1);
    EXPECT_EQ(side->ingame, 1);
    EXPECT_EQ(side->priority, -1);
    EXPECT_EQ(side->autofinish, 1);
    EXPECT_EQ(side->willingtosave, 1);
    EXPECT_EQ(side->startx, -1);
    EXPECT_EQ(side->init_center_y, -1);
    EXPECT_EQ(side->prefixarg, -1);
    EXPECT_EQ(side->next_numbers[0], 1);
    EXPECT_EQ(side->symbol, lispnil);
    // The unit list is a ring around a head record, and an empty list is a head whose next and
    // prev point to itself. put_unit in the fixture links through head->prev without a null check,
    // so it depends on this.
    ASSERT_NE(side->unithead, nullptr);
    EXPECT_EQ(side->unithead->next, side->unithead);
    EXPECT_EQ(side->unithead->prev, side->unithead);
    EXPECT_FALSE(side_has_units(side));
    EXPECT_TRUE(headless::reports().empty());
}

// Colours are taken from the first free slot, numbers are not. Once side 1 gives blue back, the
// next side made gets blue again, yet its id is 4, because numbers run on from the last one given.
TEST_F(SideTest, DefaultColoursAreDrawnInOrderAndComeBack)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(3);
    EXPECT_STREQ(sides[1]->default_color, "blue");
    EXPECT_STREQ(sides[1]->emblem_name, "blue");
    EXPECT_STREQ(sides[2]->default_color, "red");
    EXPECT_STREQ(sides[3]->default_color, "yellow");
    return_default_colorname(sides[1]);
    a_side *next = create_side();
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->default_color, "blue");
    EXPECT_EQ(next->id, 4);
    // The independents' colour is never taken from the others.
    return_default_colorname(sides[0]);
    EXPECT_EQ(default_color_used[0], 0);
}

TEST_F(SideTest, SidesPastTheFifteenthColourAreBlack)
{
    add_utypes({"infantry"});
    // The limit counts player sides alone, so 15 allows sides 1 to 15 beside the independents.
    // Slot 0 of the colour marks belongs to the independents, which is why side 15 ends up with
    // slot 15.
    set_g_sides_max(15);
    std::vector<a_side *> sides = make_sides(15, false);
    EXPECT_STREQ(sides[15]->default_color, "firebrick");
    // A colour given back is free again; with none free a side gets black.
    return_default_colorname(sides[15]);
    EXPECT_EQ(default_color_used[15], 0);
    // The loop starts at 1 to leave the independents' slot alone.
    for (int i = 1; i < NUMDEFAULTCOLORS; ++i)
        default_color_used[i] = 1;
    // A side with no default colour has nothing to give back. The loop has just marked slot 15 as
    // used, and the mark must still be 1 after the call, which also has to cope with the null
    // name.
    sides[15]->default_color = nullptr;
    return_default_colorname(sides[15]);
    EXPECT_EQ(default_color_used[15], 1);
}

// With a limit of 3, make_sides gives four records, the independents and three players. One more
// call returns null, reports a run error and leaves the counts and lastside as they were, so
// callers have to check the result of create_side.
TEST_F(SideTest, TheSideLimitMakesNoSide)
{
    add_utypes({"infantry"});
    set_g_sides_max(3);
    std::vector<a_side *> sides = make_sides(3);
    EXPECT_EQ(numsides, 3);
    EXPECT_EQ(create_side(), nullptr);
    EXPECT_EQ(numsides, 3);
    EXPECT_EQ(numtotsides, 4);
    EXPECT_EQ(lastside, sides[3]);
    ASSERT_EQ(headless::reports().size(), 1u);
    EXPECT_EQ(headless::reports()[0].kind, ReportKind::RunError);
    EXPECT_EQ(headless::reports()[0].text, "Cannot have more than 3 sides total!");
}

// The missing unit types are reported, but the call still goes on and returns a side. The report
// is thus no sign that create_side failed; only a null result is.
TEST_F(SideTest, ASideWithoutUnitTypesIsStillMade)
{
    init_sides();
    a_side *indep = create_side();
    ASSERT_NE(indep, nullptr);
    EXPECT_EQ(report_texts(),
              std::vector<std::string>{"Unit types must be defined before defining sides!"});
}

TEST_F(SideTest, TreasuryAndConversionRates)
{
    add_utypes({"infantry"});
    for (const char *name : {"food", "fuel", "ammo"})
        pelko_test::new_mtype(name);
    // Material 1 alone is marked for the treasury, so a player side starts with 70 of it and with
    // 0 of material 0.
    mtypes[1].treasury = 1;
    mtypes[1].initial_treasury = 70;
    // Two materials convert; the rates come from the last of them.
    set_table("conversion", 0, 1, 5);
    // Materials 0 and 2 each have a conversion entry, and the row of material 2 replaces that of
    // material 0. Its defaults are 0, 22 and 0, so the 11 that material 0 has for material 2 does
    // not survive in c_rates[2].
    set_table("conversion", 2, 0, 3);
    set_table("conversion-default", 0, 2, 11);
    set_table("conversion-default", 2, 1, 22);
    std::vector<a_side *> sides = make_sides(1);
    EXPECT_EQ(sides[0]->treasury[1], 0);
    EXPECT_EQ(sides[1]->treasury[1], 70);
    EXPECT_EQ(sides[1]->treasury[0], 0);
    EXPECT_EQ(sides[1]->c_rates[0], 0);
    EXPECT_EQ(sides[1]->c_rates[1], 22);
    EXPECT_EQ(sides[1]->c_rates[2], 0);

    set_g_indepside_has_treasury(1);
    // The treasury is filled when a side is made, so the setting has to be in place first.
    // init_sides starts the numbering afresh, and the next side created is the independents again,
    // this time with 70.
    init_sides();
    EXPECT_EQ(create_side()->treasury[1], 70);
}

// Text that begins with digits is read as a side number, and what follows the digits is ignored,
// so 3x means side 3. Number 0 finds nothing although the independents have id 0; they are reached
// by name or adjective. Numbers too large for any side, even beyond the integer range, give null
// too.
TEST_F(SideTest, SidesAreFoundByNumberAndName)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(3);
    sides[1]->name = "Blue Empire";
    sides[1]->adjective = "blue";
    sides[2]->name = "Reds";
    sides[2]->noun = "blue";
    sides[3]->plural_noun = "Greens";
    struct Case {
        const char *text;
        a_side *found;
    } cases[] = {
        {"0", nullptr},
        {"17", nullptr},
        {"4", nullptr},
        {"2", sides[2]},
        {"3x", sides[3]},
        {"99999999999999999999", nullptr},
        {"Independents", sides[0]},
        {"independent", sides[0]},
        {"blue", sides[1]},         // adjective of side 1 before noun of side 2
        {"Reds", sides[2]},
        {"Greens", sides[3]},
        {"", nullptr},
        {"nobody", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse_side_spec(c.text), c.found) << c.text;
    EXPECT_EQ(parse_side_spec(nullptr), nullptr);
    // An empty text must not match a side whose own name fields are unset or empty, and a null
    // text is accepted as finding nothing.
    EXPECT_EQ(find_side_by_name(""), nullptr);
    EXPECT_EQ(find_side_by_name(nullptr), nullptr);
    EXPECT_EQ(side_n(3), sides[3]);
    EXPECT_EQ(side_n(4), nullptr);
    EXPECT_EQ(side_number(sides[2]), 2);
}

TEST_F(SideTest, TrustIsToldOncePerChange)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(2);
    sides[1]->name = "Blues";
    sides[2]->name = "Reds";
    // The independents are switched off on the front end so that they add neither notices nor
    // display calls to the counts below.
    headless::set_active(sides[0], false);
    EXPECT_EQ(trusted_side(sides[1], sides[2]), 0);
    set_trust(sides[1], sides[2], 1);
    // Setting the value that already holds is no change. Without that check the expected list
    // would have the first notice twice, and the display calls would come to 12 instead of 8.
    set_trust(sides[1], sides[2], 1);
    EXPECT_EQ(trusted_side(sides[1], sides[2]), 1);
    // Trust runs one way, and each side's answer comes from its own trust array. After this one
    // setting side 1 counts side 2 as an ally while side 2 still counts side 1 as an enemy.
    EXPECT_EQ(trusted_side(sides[2], sides[1]), 0);
    EXPECT_TRUE(allied_side(sides[1], sides[2]));
    EXPECT_TRUE(enemy_side(sides[2], sides[1]));
    set_trust(sides[1], sides[2], 0);
    std::vector<std::string> expected = {"Blues now trusts Reds", "Blues no longer trusts Reds"};
    EXPECT_EQ(notices_of(sides[1]), expected);
    EXPECT_EQ(notices_of(sides[2]), expected);
    EXPECT_TRUE(notices_of(sides[0]).empty());
    // Two displays told of both sides, twice.
    EXPECT_EQ(count_calls("update_side_display"), 8);
    // A side trusts itself, even without a trust array; trust in itself is
    // never set.
    a_side bare{};
    // The zero-filled side has a null trust array. The question about itself has to be answered
    // before the array is looked at, and the one about another side has to take a missing array as
    // no trust.
    EXPECT_EQ(trusted_side(&bare, &bare), 1);
    EXPECT_EQ(trusted_side(&bare, sides[1]), 0);
    set_trust(sides[1], sides[1], 0);
    EXPECT_EQ(trusted_side(sides[1], sides[1]), 1);
    EXPECT_EQ(notices_of(sides[1]).size(), 2u);
}

TEST_F(SideTest, ControlOfSidesIsToldToEverybody)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(3);
    sides[1]->name = "Blues";
    sides[2]->plural_noun = "Reds";
    sides[3]->noun = "Green";
    // Control can be taken only of a side that has no controller, and given up only in the name of
    // the side that holds it. That is why side 2 can neither take side 1 over from side 3 nor
    // release it.
    set_controlled_by(sides[1], sides[3], 1);
    EXPECT_EQ(sides[1]->controlled_by, sides[3]);
    // The notice of the first change is dropped here, so that the empty list further down speaks
    // for the two refused calls alone.
    headless::clear();
    // Already controlled: nothing changes and nobody hears of it.
    set_controlled_by(sides[1], sides[2], 1);
    EXPECT_EQ(sides[1]->controlled_by, sides[3]);
    set_controlled_by(sides[1], sides[2], 0);
    EXPECT_EQ(sides[1]->controlled_by, sides[3]);
    EXPECT_TRUE(headless::notices().empty());
    set_controlled_by(sides[1], sides[3], 0);
    EXPECT_EQ(sides[1]->controlled_by, nullptr);
    // The wording depends on which names a side has: a plural noun is used with an article, a noun
    // alone gets an s (Green becomes The Greens), and a bare name stands without an article. Four
    // notices go out, one for each of the four sides, the independents among them.
    EXPECT_EQ(notices_of(sides[0]),
              std::vector<std::string>{"The Greens no longer control Blues now."});
    EXPECT_EQ(all_notices().size(), 4u);
    headless::clear();
    set_controlled_by(sides[3], sides[2], 1);
    EXPECT_EQ(notices_of(sides[1]), std::vector<std::string>{"The Reds control the Greens now."});
    EXPECT_TRUE(side_controls_side(sides[2], sides[3]));
    EXPECT_FALSE(side_controls_side(sides[3], sides[2]));
    // Neither a null controller nor the side itself disturbs the control that side 2 already
    // holds.
    set_controlled_by(sides[3], nullptr, 1);
    set_controlled_by(sides[3], sides[3], 0);
    EXPECT_EQ(sides[3]->controlled_by, sides[2]);
}

// A new side is willing to save and not willing to draw. The first call of each kind that repeats
// the starting value is therefore silent, and only the two real changes leave a notice.
TEST_F(SideTest, WillingnessIsToldOnChange)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(1);
    sides[1]->name = "Blues";
    set_willing_to_save(sides[1], 1);
    EXPECT_TRUE(headless::notices().empty());
    set_willing_to_save(sides[1], 0);
    set_willing_to_draw(sides[1], 0);
    set_willing_to_draw(sides[1], 1);
    EXPECT_EQ(notices_of(sides[1]),
              (std::vector<std::string>{"Blues is not willing to save the game.",
                                        "Blues is willing to declare the game a draw."}));
    EXPECT_EQ(sides[1]->willingtosave, 0);
    EXPECT_EQ(sides[1]->willingtodraw, 1);
}

TEST_F(SideTest, DesignerModeComesAndGoes)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(2);
    sides[1]->name = "Blues";
    // Side 2 sees everything before it becomes a designer, which makes it differ from side 1 twice
    // below: it gets no right to switch show_all, and it keeps show_all at 1 when it stops being a
    // designer.
    sides[2]->see_all = 1;
    become_designer(sides[1]);
    // The second call must do nothing, or numdesigners would reach 2 and the notice would appear
    // twice. The three side display calls come from one change told to the three active sides.
    become_designer(sides[1]);
    EXPECT_EQ(numdesigners, 1);
    EXPECT_EQ(compromised, 1);
    EXPECT_EQ(sides[1]->show_all, 1);
    EXPECT_EQ(sides[1]->may_set_show_all, 1);
    EXPECT_EQ(notices_of(sides[2]), std::vector<std::string>{"Blues IS NOW A DESIGNER."});
    EXPECT_EQ(count_calls("update_everything"), 1);
    EXPECT_EQ(count_calls("update_side_display"), 3);
    // A designer controls even an enemy's unit.
    sides[2]->name = "Reds";
    set_area_shape(10, 10, 1);
    a_unit *enemy = put_unit(0, sides[2], 5, 5);
    utypes[0].direct_control = 0;
    EXPECT_TRUE(side_controls_unit(sides[1], enemy));

    become_designer(sides[2]);
    EXPECT_EQ(sides[2]->may_set_show_all, 0);
    become_nondesigner(sides[1]);
    // Leaving twice must lower the count only once: it goes from 2 to 1, with side 2 still a
    // designer. The compromised mark stays set, since having had a designer cannot be undone.
    become_nondesigner(sides[1]);
    EXPECT_EQ(numdesigners, 1);
    EXPECT_EQ(compromised, 1);
    EXPECT_EQ(sides[1]->show_all, 0);
    EXPECT_EQ(sides[1]->may_set_show_all, 0);
    EXPECT_FALSE(side_controls_unit(sides[1], enemy));
    become_nondesigner(sides[2]);
    EXPECT_EQ(sides[2]->show_all, 1);
    EXPECT_EQ(notices_of(sides[0]).back(), "Reds is no longer a designer.");
}

TEST_F(SideTest, SettersCopyTheirTexts)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(2, false);
    // No side is made active here, and side 2 alone gets a display, so any display call the
    // setters cause has to be for side 2.
    sides[2]->ui = some_ui();
    char typed[32];
    strcpy(typed, "Westland");
    set_side_name(sides[2], sides[1], typed);
    strcpy(typed, "westish");
    set_side_adjective(sides[2], sides[1], typed);
    // The buffer is used for two setters and then overwritten. Had a setter kept the pointer
    // instead of a copy, the name or the adjective would now read scribble.
    strcpy(typed, "scribble");
    EXPECT_STREQ(sides[1]->name, "Westland");
    EXPECT_STREQ(sides[1]->adjective, "westish");
    set_side_colorscheme(sides[2], sides[1], "red,white");
    set_side_emblemname(sides[2], sides[1], "star");
    set_side_noun(sides[2], sides[1], "Westie");
    set_side_pluralnoun(sides[2], sides[1], "Westies");
    set_side_longname(sides[2], sides[1], "The Westland");
    set_side_shortname(sides[2], sides[1], "WL");
    EXPECT_STREQ(sides[1]->color, "red,white");
    EXPECT_STREQ(sides[1]->emblem_name, "star");
    EXPECT_STREQ(sides[1]->noun, "Westie");
    EXPECT_STREQ(sides[1]->plural_noun, "Westies");
    EXPECT_STREQ(sides[1]->long_name, "The Westland");
    EXPECT_STREQ(sides[1]->short_name, "WL");
    // Only the side with a display is told, once per setter.
    EXPECT_EQ(count_calls("update_side_display"), 8);
    for (const auto &c : headless::calls()) {
        if (c.name == "update_side_display") {
            EXPECT_EQ(c.side, sides[2]);
        }
    }
    set_autofinish(sides[1], 0);
    set_autoresearch(sides[1], 1);
    set_side_research(sides[1], 4);
    set_side_startx(sides[1], 7);
    set_side_starty(sides[1], 8);
    EXPECT_EQ(sides[1]->autofinish, 0);
    EXPECT_EQ(sides[1]->autoresearch, 1);
    EXPECT_EQ(sides[1]->current_advance, 4);
    EXPECT_EQ(sides[1]->startx, 7);
    EXPECT_EQ(sides[1]->starty, 8);
    EXPECT_TRUE(headless::notices().empty());
}

// The echo goes to the sender alone, and the sender is left out of the receivers even in a
// broadcast. A leading (anon) hides the sender from the receivers but stays in the echo; with no
// text after it, it is sent as an ordinary message with the sender shown.
TEST_F(SideTest, MessagesAndTheirEchoes)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(3);
    sides[1]->name = "Blues";
    sides[2]->name = "Reds";
    sides[3]->name = "Greens";
    for (a_side *side : sides)
        side->ui = some_ui();
    struct Case {
        int32_t mask;
        const char *text;
        std::string echo;
        std::vector<a_side *> receivers;
        a_side *sender;
    } cases[] = {
        {0, "hello", "You say nothing.", {}, nullptr},
        {side_bit(1), "hello", "You mumble to yourself.", {}, nullptr},
        {side_bit(1) | side_bit(2), "", "You say nothing.", {}, nullptr},
        {ALLSIDES, "hello", "You broadcast \"hello\" to all.",
         {sides[0], sides[2], sides[3]}, sides[1]},
        {side_bit(2) | side_bit(3), "hi", "You send \"hi\" to \"Reds, Greens\".",
         {sides[2], sides[3]}, sides[1]},
        {side_bit(2), "(anon)boo", "You send \"(anon)boo\" to \"Reds\".", {sides[2]},
         nullptr},
        {side_bit(3), "(anon)", "You send \"(anon)\" to \"Greens\".", {sides[3]}, sides[1]},
    };
    for (const Case &c : cases) {
        // Records are cleared for each case, because the checks compare the whole list of notices
        // and of receivers.
        headless::clear();
        send_message(sides[1], c.mask, c.text);
        EXPECT_EQ(all_notices(), std::vector<std::string>{c.echo}) << c.text;
        EXPECT_EQ(notices_of(sides[1]).size(), 1u);
        std::vector<a_side *> got;
        for (const auto &call : headless::calls()) {
            if (call.name != "update_message_display")
                continue;
            got.push_back(call.side);
            EXPECT_EQ(call.other, c.sender) << c.text;
            EXPECT_EQ(call.args, std::vector<int>{1});
        }
        EXPECT_EQ(got, c.receivers) << c.text;
    }
    headless::clear();
    // A null sender has nobody to echo to, so even the reply for an empty mask is left out.
    send_message(nullptr, 0, "x");
    EXPECT_TRUE(headless::notices().empty());
}

// Either kind of display will do: with neither ui nor remote_ui the message is not shown, and a
// remote one alone is enough to have it shown once.
TEST_F(SideTest, MessagesReachOnlySidesWithADisplay)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(2, false);
    send_message(sides[1], side_bit(2), "psst");
    EXPECT_EQ(count_calls("update_message_display"), 0);
    a_remote_ui remote{2};
    sides[2]->remote_ui = &remote;
    send_message(sides[1], side_bit(2), "psst");
    EXPECT_EQ(count_calls("update_message_display"), 1);
}

TEST_F(SideTest, RevealingShowsTerrainAndIsNeverDisplayed)
{
    add_utypes({"infantry"});
    int plain = create_terrain_type();
    default_terrain_type(plain);
    int sea = create_terrain_type();
    default_terrain_type(sea);
    set_area_shape(8, 6, 1);
    allocate_area_terrain();
    // Terrain alternates with the sum of x and y, so the real terrain of a cell can be worked out
    // by hand: (2, 3) sums to 5 and is sea, (2, 2) sums to 4 and is plain.
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            set_terrain_at(x, y, (x + y) % 2 ? sea : plain);
    std::vector<a_side *> sides = make_sides(2);
    size_t cells = static_cast<size_t>(area.width) * area.height;
    for (a_side *side : {sides[1], sides[2]}) {
        side->terrain_view = static_cast<uint8_t *>(xmalloc(cells));
        side->ui = some_ui();
    }
    // A view holds the terrain number plus one, with 0 for unknown. The values 5 to 9 match
    // neither of the two real terrains, so a copied view can be told from a look at the real cell.
    // At (4, 2) both sides know something, and the receiver's 5 has to stay.
    sides[1]->terrain_view[cell_index(3, 3)] = 9;
    sides[1]->terrain_view[cell_index(4, 2)] = 7;
    sides[2]->terrain_view[cell_index(4, 2)] = 5;
    // What the sender knows of the outer ring passes on as well.
    sides[1]->terrain_view[cell_index(0, 3)] = 6;
    sides[1]->terrain_view[cell_index(4, 0)] = 8;
    put_unit(0, sides[1], 2, 3);
    // This text is a command and not a message: it fills in the receiver's view and causes one
    // redraw of its area, with no message display call.
    send_message(sides[1], side_bit(2), "%reveal");
    EXPECT_EQ(sides[2]->terrain_view[cell_index(3, 3)], 9);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(0, 3)], 6);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(4, 0)], 8);
    // The cell of the sender's unit is seen as it is.
    EXPECT_EQ(sides[2]->terrain_view[cell_index(2, 3)], sea + 1);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(4, 2)], 5);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(2, 2)], 0);
    EXPECT_EQ(count_calls("update_message_display"), 0);
    ASSERT_EQ(count_calls("update_area_display"), 1);
    for (const auto &c : headless::calls()) {
        if (c.name == "update_area_display") {
            EXPECT_EQ(c.side, sides[2]);
        }
    }

    // A sender without a terrain view knows the real terrain of every cell
    // of the area, the outer ring included; a position outside the area's
    // hexagon stays unknown.
    headless::clear();
    free(sides[1]->terrain_view);
    sides[1]->terrain_view = nullptr;
    // The checks below rest on the shape of the 8 by 6 area: (3, 0) and (5, 5) lie inside it and
    // (0, 0) in a cut-off corner. If the shape came out otherwise they would prove nothing, so the
    // test stops here.
    ASSERT_TRUE(in_area(3, 0) && in_area(5, 5) && !in_area(0, 0));
    // Cells the receiver already knows are kept again: (0, 3) holds the 6 passed on earlier, and
    // (4, 2) its own 5. Only unknown cells inside the area are filled with the real terrain plus
    // one.
    reveal_side(sides[1], sides[2], nullptr);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(2, 2)], plain + 1);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(3, 2)], sea + 1);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(3, 0)], sea + 1);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(5, 5)], plain + 1);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(0, 3)], 6);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(0, 0)], 0);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(4, 2)], 5);

    // With everything seen there is nothing to reveal.
    headless::clear();
    set_g_see_all(1);
    reveal_side(sides[1], sides[2], nullptr);
    EXPECT_EQ(count_calls("update_area_display"), 0);
}

TEST_F(SideTest, TheSelfUnitMustBeCompleteAndInPlay)
{
    add_utypes({"city", "infantry"});
    utypes[0].can_be_self = 1;
    set_area_shape(10, 10, 1);
    std::vector<a_side *> sides = make_sides(1);
    set_g_self_required(1);
    // The completeness a unit needs, by type: the city is complete at 10, so with cp 0 it is
    // passed over at first. The array is local, so the global pointer to it has to be cleared
    // before the test ends.
    int16_t needed[2] = {10, 1};
    completenesses = needed;
    a_unit *infantry = put_unit(1, sides[1], 5, 5);
    a_unit *city = put_unit(0, sides[1], 4, 5);
    init_self_unit(sides[1]);
    EXPECT_EQ(sides[1]->self_unit, nullptr);
    city->cp = 10;
    init_self_unit(sides[1]);
    EXPECT_EQ(sides[1]->self_unit, city);
    // Not changeable while the old one is in play; any unit in play when
    // it is, complete or not.
    set_side_self_unit(sides[1], infantry);
    EXPECT_EQ(sides[1]->self_unit, city);
    // Whether a change is allowed depends on the type of the present self unit. The city now
    // permits it; the infantry that follows does not, but once its hp is 0 it is out of play and
    // may be replaced all the same.
    utypes[0].self_changeable = 1;
    infantry->cp = 0;
    set_side_self_unit(sides[1], infantry);
    EXPECT_EQ(sides[1]->self_unit, infantry);
    infantry->hp = 0;
    set_side_self_unit(sides[1], city);
    EXPECT_EQ(sides[1]->self_unit, city);
    // The city's type allows a change, yet a null unit is refused, so a self unit cannot be
    // dropped this way.
    set_side_self_unit(sides[1], nullptr);
    EXPECT_EQ(sides[1]->self_unit, city);
    // Never for the independents.
    put_unit(0, sides[0], 6, 6)->cp = 10;
    init_self_unit(sides[0]);
    EXPECT_EQ(sides[0]->self_unit, nullptr);
    completenesses = nullptr;
}

TEST_F(SideTest, StartPositionIsTheMeanOfUnitsInPlay)
{
    add_utypes({"infantry"});
    set_world_circumference(20);
    set_area_shape(20, 10, 1);
    std::vector<a_side *> sides = make_sides(2);
    put_unit(0, sides[1], 19, 3);
    put_unit(0, sides[1], 1, 4);
    put_unit(0, sides[1], 3, 6);
    put_unit(0, sides[1], 7, 0);  // on the edge row: not in play
    // The coordinates are averaged as they stand and rounded down: (19 + 1 + 3) / 3 gives 7 and (3
    // + 4 + 6) / 3 gives 4. Counting the unit on row 0 would still give x as 30 / 4 = 7 but would
    // make y 13 / 4 = 3, so y is what shows it was left out.
    calc_start_xy(sides[1]);
    EXPECT_EQ(sides[1]->startx, 7);
    EXPECT_EQ(sides[1]->starty, 4);
    // With no unit in play there is nothing to divide by, and the start position keeps its -1.
    calc_start_xy(sides[2]);
    EXPECT_EQ(sides[2]->startx, -1);
    EXPECT_EQ(sides[2]->starty, -1);
}

TEST_F(SideTest, SeeingUnitsAndImages)
{
    add_utypes({"infantry"});
    set_area_shape(10, 10, 1);
    std::vector<a_side *> sides = make_sides(2);
    a_unit *red = put_unit(0, sides[2], 5, 5);
    EXPECT_FALSE(side_sees_unit(sides[1], red));
    EXPECT_TRUE(side_sees_unit(sides[2], red));
    // The owner's trust is what opens its units to another side. Side 2 trusts side 1, so side 1
    // sees the red unit, while side 2 gains no sight of side 1's units until the game is over.
    set_trust(sides[2], sides[1], 1);
    EXPECT_TRUE(side_sees_unit(sides[1], red));
    EXPECT_FALSE(side_sees_unit(sides[2], put_unit(0, sides[1], 4, 4)));
    endofgame = 1;
    EXPECT_TRUE(side_sees_unit(sides[2], put_unit(0, sides[1], 4, 4)));
    EXPECT_FALSE(side_sees_unit(sides[2], nullptr));

    // Images follow a stricter rule than units: neither the trust set above nor the end of the
    // game lets side 1 see the image, and only show_all does.
    EXPECT_TRUE(side_sees_image(sides[2], red));
    EXPECT_FALSE(side_sees_image(sides[1], red));
    sides[1]->show_all = 1;
    EXPECT_TRUE(side_sees_image(sides[1], red));
    EXPECT_TRUE(headless::reports().empty());
    EXPECT_FALSE(side_sees_image(nullptr, red));
    EXPECT_EQ(report_texts(), std::vector<std::string>{"NULL side to side_sees_image"});
}

TEST_F(SideTest, ActionPointSums)
{
    add_utypes({"infantry"});
    set_area_shape(10, 10, 1);
    std::vector<a_side *> sides = make_sides(1);
    a_actorstate states[4] = {};
    a_plan plans[4] = {};
    // initacp, acp, asleep, reserve; the last unit is dead.
    int rows[4][4] = {{5, 3, 1, 0}, {7, 7, 0, 0}, {2, 1, 0, 1}, {9, 9, 1, 1}};
    // Dead units and units without an action state are skipped. That leaves 5 + 7 + 2 = 14 initial
    // points and 3 + 7 + 1 = 11 present ones. Reserved points are the present ones of units asleep
    // or in reserve, 3 + 1 = 4.
    for (int i = 0; i < 4; ++i) {
        a_unit *unit = put_unit(0, sides[1], 3 + i, 5);
        states[i].initacp = static_cast<int16_t>(rows[i][0]);
        states[i].acp = static_cast<int16_t>(rows[i][1]);
        plans[i].asleep = static_cast<int16_t>(rows[i][2]);
        plans[i].reserve = static_cast<int16_t>(rows[i][3]);
        unit->act = &states[i];
        unit->plan = &plans[i];
        if (i == 3)
            unit->hp = 0;
    }
    put_unit(0, sides[1], 2, 2);  // no action state
    EXPECT_EQ(side_initacp(sides[1]), 14);
    EXPECT_EQ(side_acp(sides[1]), 11);
    EXPECT_EQ(side_acp_reserved(sides[1]), 4);
    EXPECT_EQ(side_acp(sides[0]), 0);
}

// The tank's maximum is 5. With the independents and side 1 at 0 and 0, or at 5 and 0, the answer
// is yes; at 5 and 6 it is no.
TEST_F(SideTest, TechLevels)
{
    add_utypes({"infantry", "tank"});
    utypes[1].tech_max = 5;
    std::vector<a_side *> sides = make_sides(1);
    EXPECT_TRUE(using_tech_levels());
    sides[0]->tech[1] = 5;
    EXPECT_TRUE(using_tech_levels());
    sides[1]->tech[1] = 6;
    EXPECT_FALSE(using_tech_levels());
}

TEST_F(SideTest, RemovingASideTellsEveryDisplay)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(2);
    // The side is marked as out of the game but its record remains, and pointers to it can still
    // be read. The three calls are one for each active side, including the removed one.
    remove_side_from_game(sides[2]);
    EXPECT_EQ(sides[2]->ingame, 0);
    EXPECT_EQ(count_calls("update_side_display"), 3);
}

TEST_F(SideTest, TheResetForgetsSidesPlayersAndDoctrines)
{
    add_utypes({"infantry"});
    std::vector<a_side *> sides = make_sides(2);
    become_designer(sides[1]);
    add_player();
    new_doctrine(4);
    assignments[3].locked = 1;
    tmpside = sides[1];
    endofgame = 1;
    set_area_shape(10, 10, 1);
    // A unit under direct control would be settled without asking other units. This one needs the
    // search, so max_control_ranges exists before the reset and the later null check means
    // something.
    utypes[0].direct_control = 0;
    side_controls_unit(sides[2], put_unit(0, sides[2], 4, 4));
    ASSERT_NE(max_control_ranges, nullptr);
    reset_engine();
    EXPECT_EQ(sidelist, nullptr);
    EXPECT_EQ(lastside, nullptr);
    EXPECT_EQ(indepside, nullptr);
    EXPECT_EQ(numsides + numtotsides + nextsideid, 0);
    EXPECT_EQ(numdesigners + compromised + endofgame, 0);
    EXPECT_EQ(max_control_ranges, nullptr);
    EXPECT_EQ(tmpside, nullptr);
    EXPECT_EQ(assignments[3].locked, 0);
    for (int16_t used : default_color_used)
        EXPECT_EQ(used, 0);
    EXPECT_EQ(playerlist, nullptr);
    EXPECT_EQ(last_player, nullptr);
    EXPECT_EQ(numplayers + nextplayerid, 0);
    EXPECT_EQ(doctrine_list, nullptr);
    EXPECT_EQ(last_doctrine, nullptr);
    // Doctrine numbers start again at 1, unlike the side and player numbers, which go back to 0.
    EXPECT_EQ(next_doctrine_id, 1);
}

// ---- Control of units through other units ----

class ControlTest : public SideTest {
  protected:
    void SetUp() override
    {
        // The order matters: the base restarts the engine, so it must run before anything is
        // defined; unit types must exist before sides are made; and the area needs its size before
        // put_unit allocates the cell stacks.
        SideTest::SetUp();
        // The types get the numbers 0 for pawn, 1 for commander and 2 for relay. In the control
        // tables the first index is the controlling type and the second the controlled one, so (1,
        // 0) is a commander over a pawn.
        add_utypes({"pawn", "commander", "relay"});
        // Only commanders take orders directly.
        utypes[0].direct_control = 0;
        utypes[2].direct_control = 0;
        set_area_shape(16, 16, 1);
        sides = make_sides(2, false);
    }
    std::vector<a_side *> sides;
};

TEST_F(ControlTest, TwoUnitsDependingOnEachOtherInOneCell)
{
    // A pawn may control another pawn in its own cell at 50 percent, so nothing in the tables
    // rules control out here. Comparing the random state, and not just the answers, shows that no
    // roll was made and lost.
    set_table("unit-control-range", 0, 0, 0);
    set_table("unit-control-chance-at", 0, 0, 50);
    a_unit *a = put_unit(0, sides[1], 6, 6);
    a_unit *b = put_unit(0, sides[1], 6, 6);
    int32_t before = randstate;
    EXPECT_FALSE(side_controls_unit(sides[1], a));
    EXPECT_FALSE(side_controls_unit(sides[1], b));
    // Each question meets the other unit, whose own question meets the
    // first one again, which answers no without rolling: no draws at all.
    EXPECT_EQ(randstate, before);
}

TEST_F(ControlTest, UnitsInEachOthersRange)
{
    set_table("unit-control-range", 0, 0, 3);
    set_table("unit-control-chance", 0, 0, 100);
    set_table("unit-control-chance-adjacent", 0, 0, 100);
    set_table("unit-control-range", 1, 0, 12);
    set_table("unit-control-chance", 1, 0, 100);
    // A ring of pawns, each within range of the others, none controllable
    // on its own.
    std::vector<a_unit *> pawns;
    // The pawns stand at x 5, 7 and 9 on rows 5 and 8. With chances of 100 no roll can fail, so a
    // no can come only from the search finding no pawn that is controlled in its own right, and it
    // must also come to an end.
    for (int i = 0; i < 6; ++i)
        pawns.push_back(put_unit(0, sides[1], 5 + (i % 3) * 2, 5 + (i / 3) * 3));
    for (a_unit *pawn : pawns)
        EXPECT_FALSE(side_controls_unit(sides[1], pawn));
    // A search keeps its unit and side in these globals while it runs, and the outermost one has
    // to put back the nulls it found.
    EXPECT_EQ(tmpunit, nullptr);
    EXPECT_EQ(tmpside, nullptr);
    // One commander among them makes every pawn controllable.
    put_unit(1, sides[1], 11, 11);
    for (a_unit *pawn : pawns)
        EXPECT_TRUE(side_controls_unit(sides[1], pawn));
}

TEST_F(ControlTest, AChainRollsAsCountedByHand)
{
    set_table("unit-control-range", 1, 0, 1);
    set_table("unit-control-range", 2, 0, 1);
    set_table("unit-control-chance-at", 1, 0, 30);
    set_table("unit-control-chance-adjacent", 1, 0, 60);
    set_table("unit-control-chance-adjacent", 2, 0, 40);
    // Range 0 lets a commander control the relay only from the relay's own cell. The commanders in
    // the pawn's cell and to the west therefore add no rolls to the relay's question.
    set_table("unit-control-range", 1, 2, 0);
    set_table("unit-control-chance-at", 1, 2, 70);
    a_unit *pawn = put_unit(0, sides[1], 6, 6);
    put_unit(1, sides[2], 6, 6);              // an enemy commander: no roll
    put_unit(1, sides[1], 6, 6);              // at: 30
    put_unit(1, sides[1], 7, 6);              // east, under the relay: 60
    put_unit(2, sides[1], 7, 6);              // east, on top: needs its own roll of 70
    put_unit(1, sides[1], 5, 6);              // west: 60
    for (int seed : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        // The seed is set once for the search and again for the count by hand, so both draw the
        // same numbers in the same order. The first success ends the rolling.
        init_xrandom(seed);
        bool got = side_controls_unit(sides[1], pawn);
        int32_t after = randstate;
        init_xrandom(seed);
        // The cell's stack first (newest on top), then the directions from
        // north-east round; the relay east of the pawn asks its own cell
        // before its chance over the pawn is rolled.
        bool expected = probability(30) != 0;
        if (!expected) {
            // When the relay fails its own roll of 70, its roll of 40 over the pawn is not made at
            // all, and the next number goes to the commander beneath it.
            bool relay_controlled = probability(70) != 0;
            if (relay_controlled)
                expected = probability(40) != 0;
        }
        if (!expected)
            expected = probability(60) != 0;
        if (!expected)
            expected = probability(60) != 0;
        EXPECT_EQ(got, expected) << seed;
        // The answers could agree by luck with a roll too many or too few; equal random states
        // show that the number of draws agrees as well.
        EXPECT_EQ(after, randstate) << seed;
    }
}

// The chance of control from afar counts only from two cells away; nearer
// controllers use their own chances, here 0.
TEST_F(ControlTest, ControlFromAfarStartsTwoCellsAway)
{
    set_table("unit-control-range", 1, 0, 3);
    set_table("unit-control-chance", 1, 0, 100);
    set_table("unit-control-chance-at", 1, 0, 0);
    set_table("unit-control-chance-adjacent", 1, 0, 0);
    struct Case {
        int dx;
        // With a range of 3, distances 0 and 1 use the chances of 0, distances 2 and 3 use the
        // 100, and 4 is out of range.
        bool controlled;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}};
    a_unit *pawn = put_unit(0, sides[1], 6, 8);
    for (const Case &c : cases) {
        a_unit *commander = put_unit(1, sides[1], 6 + c.dx, 8);
        ASSERT_EQ(distance(6, 8, 6 + c.dx, 8), c.dx);
        EXPECT_EQ(side_controls_unit(sides[1], pawn), c.controlled) << "distance " << c.dx;
        // The commander is taken off its cell's stack so that it cannot help in the next case. It
        // stays in the side's unit list, which does no harm because the search goes by cells: at
        // distance 4 the answer is no despite the earlier commanders in that list.
        set_unit_at(6 + c.dx, 8, commander->nexthere);
    }
}

TEST_F(ControlTest, ANestedSearchLeavesTheOuterUnitInPlace)
{
    // The pawn is controlled by a relay three cells away, and the relay by
    // a commander three cells further.  The pawn's search asks the relay's
    // question, which makes its own search; after it, the pawn's chance
    // must still be read for the pawn.
    set_table("unit-control-range", 2, 0, 3);
    set_table("unit-control-chance", 2, 0, 100);
    set_table("unit-control-range", 1, 2, 3);
    set_table("unit-control-chance", 1, 2, 100);
    // This 0 is what would expose a mix-up: if the relay's search left the relay as the current
    // unit, the relay's chance would be read as relay over relay, 0, instead of relay over pawn,
    // 100.
    set_table("unit-control-chance", 2, 2, 0);
    a_unit *pawn = put_unit(0, sides[1], 4, 8);
    put_unit(2, sides[1], 7, 8);
    put_unit(1, sides[1], 10, 8);
    a_side *outer_side = sides[2];
    a_unit *outer_unit = put_unit(1, sides[2], 1, 14);
    // The globals are given values that differ from anything this search uses, so the checks
    // afterwards prove that they were restored and not merely cleared.
    tmpside = outer_side;
    tmpunit = outer_unit;
    EXPECT_TRUE(side_controls_unit(sides[1], pawn));
    EXPECT_EQ(tmpside, outer_side);
    EXPECT_EQ(tmpunit, outer_unit);
}

TEST_F(ControlTest, TheBasicRules)
{
    a_unit *commander = put_unit(1, sides[1], 6, 6);
    a_unit *pawn = put_unit(0, sides[1], 6, 6);
    EXPECT_FALSE(side_controls_unit(sides[1], nullptr));
    EXPECT_TRUE(side_controls_unit(sides[1], commander));
    EXPECT_FALSE(side_controls_unit(sides[2], commander));
    // The commander shares the pawn's cell, but no control range or chance was set for it, so
    // being together is not enough.
    EXPECT_FALSE(side_controls_unit(sides[1], pawn));
    // The self unit is always controlled.
    sides[1]->self_unit = pawn;
    EXPECT_TRUE(side_controls_unit(sides[1], pawn));
    // A controlling side controls the controlled side's units.
    set_controlled_by(sides[2], sides[1], 1);
    EXPECT_TRUE(side_controls_unit(sides[1], put_unit(1, sides[2], 3, 3)));
    // Without the tech to use it, nobody controls it.
    utypes[1].tech_to_use = 2;
    sides[1]->tech[1] = 1;
    EXPECT_FALSE(side_controls_unit(sides[1], commander));
    sides[1]->tech[1] = 2;
    EXPECT_TRUE(side_controls_unit(sides[1], commander));
}

TEST_F(ControlTest, DebuggingControlsAllOnlyOutsideANetworkedGame)
{
    a_unit *enemy = put_unit(1, sides[2], 6, 6);
    struct Case {
        int *flag;
        int remotes;
        bool controls;
    } cases[] = {
        {&Debug, 0, true},  {&DebugM, 0, true},  {&DebugG, 0, true},
        {&Debug, 2, false}, {&DebugM, 1, false}, {&DebugG, 3, false},
    };
    // Each flag is a global reached by pointer and is cleared after its case, so that one flag
    // alone is at work each time. A single remote player is already enough to switch the debugging
    // control off.
    for (const Case &c : cases) {
        *c.flag = 1;
        numremotes = c.remotes;
        EXPECT_EQ(side_controls_unit(sides[1], enemy), c.controls);
        *c.flag = 0;
    }
    numremotes = 0;
    EXPECT_FALSE(side_controls_unit(sides[1], enemy));
}

}  // namespace
}  // namespace side_test
