// Units leaving a side or the game: which types a side may own, the small
// setters, side changes with occupants and succession, wrecks, disbanding,
// deaths with occupants, flushing the dead and the designer's operations,
// checked through the units, the lists, the log and the front end's record.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/lisp.h"
#include "plans/plans.h"
#include "text/nlang.h"
#include "tests/world/vision_fixture.h"
#include "world/history.h"
#include "world/score.h"

namespace vision_test {
namespace {

// Table-driven tests in this fixture call SetUp() again for each row, so one test body runs
// against many fresh worlds. Tests on the log take a mark with newest() just before the action,
// then read back what followed it with events_after(), so events from the setting up stay out of
// the comparison.
class DeathTest : public VisionTest {
  protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        // With this at 0, a side that loses its self unit does not lose the game for it. The
        // succession table turns it on for the rows that need it, after its own call of SetUp().
        set_g_self_required(0);
    }

    // Starts the log after start() has made the area and sides.
    static void start_log()
    {
        init_history();
        start_history();
    }

    // The events recorded after mark, as "name p1 p2 ..." with one number
    // per parameter letter.
    static std::vector<std::string> events_after(a_histevent *mark)
    {
        // The log is a ring whose head is history itself, so the walk ends on reaching the head. A
        // mark that is the newest event gives an empty list, which is how tests show that nothing
        // was recorded.
        std::vector<std::string> out;
        for (a_histevent *e = mark->next; e != history; e = e->next) {
            std::string s = hevtdefns[e->type].name;
            // The description string has one letter for each parameter of that event type, so its
            // end tells how many entries of data belong to the event. An event with two letters
            // and data -2 and 7 becomes "name -2 7".
            for (int i = 0; hevtdefns[e->type].datadescs[i] != '\0'; ++i)
                s += " " + std::to_string(e->data[i]);
            out.push_back(s);
        }
        return out;
    }
    static a_histevent *newest() { return history->prev; }

    // Type restrictions such as possible_sides hold parsed Lisp, not text, so the tests turn their
    // expressions into objects here before storing them.
    static a_obj *form(const char *text)
    {
        return read_form_from_string(text, nullptr, nullptr, static_cast<const char **>(nullptr));
    }

    static int count_reports(const std::string &text)
    {
        // The whole text has to match, so a warning with extra words or other numbers in it is not
        // counted.
        int n = 0;
        for (const auto &r : headless::reports())
            if (r.text == text)
                ++n;
        return n;
    }

    static std::vector<int> unitlist_ids()
    {
        // This follows unitlist_next, the chain through the units of all sides, newest first. The
        // next field serves another chain, for example that of the freed records, and would give a
        // different answer here.
        std::vector<int> out;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            out.push_back(u->id);
        return out;
    }

    static int calls_for(const char *name, a_side *side, a_unit *unit = nullptr)
    {
        // A null unit counts the calls for the side whatever unit they were about. With a unit
        // given, both have to match.
        int n = 0;
        for (const auto &c : headless::calls())
            if (c.name == name && c.side == side && (unit == nullptr || c.unit == unit))
                ++n;
        return n;
    }
};

// ---- Which types a side may own ----

TEST_F(DeathTest, PossibleSidesAreComparedWithTheSideClasses)
{
    // The three answers are for side 0, for side 1 with class "red" and for side 2 with no class.
    // A side without a class matches no name, so it fails "red" but passes (not "red"). An
    // expression that is no class test, like 42, lets every side own the type and costs a warning
    // each time it is worked out.
    struct Case {
        const char *expr;  // "possible-sides", null for none
        int indep, red, classless;
        int warnings;
    } cases[] = {
        {nullptr, 1, 1, 1, 0},
        {"\"red\"", 0, 1, 0, 0},
        {"\"independent\"", 1, 0, 0, 0},
        {"(or \"red\" \"independent\")", 1, 1, 0, 0},
        {"(not \"red\")", 1, 0, 1, 0},
        {"(and \"red\" (not \"independent\"))", 0, 1, 0, 0},
        {"42", 1, 1, 1, 3},
    };
    for (const Case &c : cases) {
        SetUp();
        int u = utype("tank");
        if (c.expr != nullptr)
            utypes[u].possible_sides = form(c.expr);
        // The expression is in place before the first question is asked, since the answers are
        // worked out once and then kept.
        start(2);
        sides[1]->sideclass = "red";
        SCOPED_TRACE(c.expr != nullptr ? c.expr : "none");
        EXPECT_EQ(type_allowed_on_side(u, sides[0]), c.indep);
        EXPECT_EQ(type_allowed_on_side(u, sides[1]), c.red);
        EXPECT_EQ(type_allowed_on_side(u, sides[2]), c.classless);
        // Counted before the question with no side below, so the 3 for the garbled expression is
        // one warning for each of the three sides asked so far.
        EXPECT_EQ(count_reports("testing side against garbled class expression"), c.warnings);
        // With no side the leaves are compared with the independents.
        EXPECT_EQ(type_allowed_on_side(u, nullptr), c.indep);
        // The answers are kept: a later class does not change them.
        sides[2]->sideclass = "red";
        EXPECT_EQ(type_allowed_on_side(u, sides[2]), c.classless);
        // The world has a single unit type, so u + 1 is one past the last. The answer is 0 even
        // for the side that may own the real type.
        EXPECT_EQ(type_allowed_on_side(u + 1, sides[1]), 0);
    }
}

TEST_F(DeathTest, NewUnitsAreLimitedPerTypeAndPerSide)
{
    // A limit of -1 means none. Otherwise one more unit is allowed while the count is below the
    // limit: with type_max 2, one tank leaves room and two do not. The side limit takes all types
    // together, so 2 tanks and 1 jeep reach a side_max of 3 and both types are refused. In the
    // last row no tank exists, yet two jeeps fill the side.
    struct Case {
        int type_max, side_max;
        int tanks, jeeps;  // counted on the side already
        int tank_ok, jeep_ok;
    } cases[] = {
        {-1, -1, 9, 9, 1, 1},
        {2, -1, 1, 0, 1, 1},
        {2, -1, 2, 0, 0, 1},
        {-1, 3, 1, 1, 1, 1},
        {-1, 3, 2, 1, 0, 0},
        {5, 2, 0, 2, 0, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        int tank = utype("tank");
        int jeep = utype("jeep");
        utypes[tank].type_per_side_max = static_cast<int16_t>(c.type_max);
        start(1);
        set_g_units_per_side_max(c.side_max);
        // The counts are written straight into the side, so no units need to exist for the limits
        // to be tested.
        sides[1]->unit_counts[tank] = static_cast<int16_t>(c.tanks);
        sides[1]->unit_counts[jeep] = static_cast<int16_t>(c.jeeps);
        EXPECT_EQ(new_unit_allowed_on_side(tank, sides[1]), c.tank_ok);
        EXPECT_EQ(new_unit_allowed_on_side(jeep, sides[1]), c.jeep_ok);
        // A null unit is refused and not looked into.
        EXPECT_EQ(unit_allowed_on_side(nullptr, sides[1]), 0);
    }
}

TEST_F(DeathTest, UnitsTrustTheirOwnSideAndTheSidesItTrusts)
{
    // Trust runs one way: what counts is the entry a's side keeps for b's side. In the fourth row
    // only b's side trusts a's, and the answer stays 0.
    struct Case {
        int a_side, b_side;
        bool a_trusts_b, b_trusts_a;
        int want;
    } cases[] = {
        {1, 1, false, false, 1},
        {1, 2, false, false, 0},
        {1, 2, true, false, 1},
        {1, 2, false, true, 0},
        {0, 2, false, false, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        int u = utype("tank");
        start(2);
        a_unit *a = place(u, sides[c.a_side], CX, CY);
        a_unit *b = place(u, sides[c.b_side], CX, CY);
        // For the row with both units on side 1, this line and the next write 0 to the same entry,
        // so the 1 expected there comes from the sides being the same and not from a trust flag.
        sides[c.a_side]->trusts[c.b_side] = c.a_trusts_b ? 1 : 0;
        sides[c.b_side]->trusts[c.a_side] = c.b_trusts_a ? 1 : 0;
        EXPECT_EQ(unit_trusts_unit(a, b), c.want) << c.a_side << " " << c.b_side;
    }
}

// ---- Setters ----

TEST_F(DeathTest, SetUnitSideMovesTheRecordBetweenListsAndCounts)
{
    int tank = utype("tank");
    // Owning a tank lifts the owner's tech for it to at least 4. Side 1 starts lower and is raised
    // to 4; side 2 is given 9 further down and keeps it, so ownership never lowers tech.
    utypes[tank].tech_from_ownership = 4;
    start(2);
    a_unit *a = create_unit(tank, 0);
    a_unit *b = create_unit(tank, 0);
    // Each side caches its point value under this flag. It is set by hand here so that the test
    // can see a change of ownership clear it.
    sides[1]->point_value_valid = sides[2]->point_value_valid = 1;
    set_unit_side(a, sides[1]);
    set_unit_side(b, sides[1]);
    // A unit joins its new side at the head of the list, so the one moved last comes first.
    EXPECT_EQ(side_ids(sides[1]), (std::vector<int>{b->id, a->id}));
    EXPECT_EQ(sides[1]->unit_counts[tank], 2);
    EXPECT_EQ(sides[1]->tech[tank], 4);
    EXPECT_EQ(sides[1]->point_value_valid, 0);
    sides[1]->point_value_valid = 1;
    sides[2]->tech[tank] = 9;
    set_unit_side(a, sides[2]);
    EXPECT_EQ(side_ids(sides[1]), (std::vector<int>{b->id}));
    EXPECT_EQ(side_ids(sides[2]), (std::vector<int>{a->id}));
    EXPECT_EQ(sides[1]->unit_counts[tank], 1);
    EXPECT_EQ(sides[2]->unit_counts[tank], 1);
    EXPECT_EQ(sides[2]->tech[tank], 9);
    // The side that gives a unit up has to work out its value again too, not just the side that
    // gets it.
    EXPECT_EQ(sides[1]->point_value_valid, 0);
    // The same side changes nothing.
    set_unit_side(a, sides[2]);
    EXPECT_EQ(sides[2]->unit_counts[tank], 1);
    EXPECT_EQ(a->side, sides[2]);
    set_unit_origside(a, sides[1]);
    EXPECT_EQ(a->origside, sides[1]);
    // These setters only move records and counts. Telling the displays is left to callers such as
    // change_unit_side(), so no front end call may show up here.
    EXPECT_TRUE(headless::calls().empty());
}

TEST_F(DeathTest, HitPointsAreCappedBothWays)
{
    // Both values move by n and stop at hp_max, but nothing stops them at zero: 2 - 3 leaves hp2
    // at -1. In the third row 8 + 5 and 9 + 5 both stop at 10. In the last, 1 - 40000 is below
    // what 16 bits hold and sticks at INT16_MIN instead of wrapping round to a positive number.
    struct Case {
        int hp, hp2, n, hpmax;
        int want_hp, want_hp2;
    } cases[] = {
        {5, 2, -3, 10, 2, -1},
        {5, 2, 4, 10, 9, 6},
        {8, 9, 5, 10, 10, 10},
        {1, 1, -40000, 10, INT16_MIN, INT16_MIN},
    };
    for (const Case &c : cases) {
        SetUp();
        int u = utype("tank");
        utypes[u].hp_max = static_cast<int16_t>(c.hpmax);
        start(1);
        a_unit *unit = create_unit(u, 0);
        unit->hp = static_cast<int16_t>(c.hp);
        unit->hp2 = static_cast<int16_t>(c.hp2);
        add_to_unit_hp(unit, c.n);
        EXPECT_EQ(unit->hp, c.want_hp) << c.n;
        EXPECT_EQ(unit->hp2, c.want_hp2) << c.n;
    }
}

TEST_F(DeathTest, MoraleMovesWithinItsRangeAndRefreshesWhenChanged)
{
    // The amount is in hundredths of a morale point: 300 takes 3 to 6. Results are held between 0
    // and morale_max, so 3 + 9 stops at 10 and 3 - 5 at 0. The display is refreshed only when the
    // value really moved, which is why the last row, already at 10, expects no call.
    struct Case {
        int morale, sign, amount;
        int want;
        bool redraw;
    } cases[] = {
        {3, 1, 0, 3, false},
        {3, 1, 300, 6, true},
        {3, 1, 900, 10, true},
        {3, -1, 500, 0, true},
        {10, 1, 200, 10, false},
    };
    for (const Case &c : cases) {
        SetUp();
        int u = utype("tank");
        utypes[u].morale_max = 10;
        start(1);
        a_unit *unit = place(u, sides[1], CX, CY);
        unit->morale = static_cast<int16_t>(c.morale);
        // Drops the calls made while the unit was placed, so the count below is of change_morale()
        // alone.
        headless::clear();
        change_morale(unit, c.sign, c.amount);
        EXPECT_EQ(unit->morale, c.want);
        EXPECT_EQ(calls_for("update_side_display", sides[1]), c.redraw ? 1 : 0);
    }
}

TEST_F(DeathTest, NamesAreCopiedRecordedAndNeverFreed)
{
    int u = utype("tank");
    start(1);
    start_log();
    a_unit *unit = place(u, sides[1], CX, CY);
    a_histevent *mark = newest();
    headless::clear();
    // The unit has no name yet, so an empty or null name leaves things as they were: no event, no
    // display call.
    set_unit_name(sides[0], unit, "");
    set_unit_name(sides[0], unit, nullptr);
    EXPECT_TRUE(events_after(mark).empty());
    EXPECT_TRUE(headless::calls().empty());

    char typed[16];
    // One buffer is used for two texts. If the unit kept the pointer instead of a copy, its name
    // would turn into "Omega" with the second strcpy.
    strcpy(typed, "Alpha");
    set_unit_name(sides[0], unit, typed);
    strcpy(typed, "Omega");
    ASSERT_NE(unit->name, nullptr);
    EXPECT_STREQ(unit->name, "Alpha");
    EXPECT_EQ(calls_for("update_unit_display", sides[0], unit), 1);
    EXPECT_EQ(calls_for("update_unit_display", sides[1], unit), 1);
    char *first = unit->name;
    // Setting the text the unit already has keeps the old string and records nothing, which is why
    // only two events are expected after "Beta".
    set_unit_name(sides[1], unit, "Alpha");
    EXPECT_EQ(unit->name, first);
    set_unit_name(sides[1], unit, "Beta");
    EXPECT_STREQ(unit->name, "Beta");
    std::vector<std::string> events = events_after(mark);
    ASSERT_EQ(events.size(), 2u);
    // The second change moved the unit's id in the first event to its
    // past unit as well.
    EXPECT_EQ(events[0], "unit-name-changed -2 -3");
    EXPECT_EQ(events[1], "unit-name-changed -3 " + std::to_string(unit->id));
    // The past unit of the second change still reads the old text.
    a_pastunit *past = find_past_unit(-3);
    ASSERT_NE(past, nullptr);
    // The past unit holds the very pointer the unit had before. Freeing the old string on a rename
    // would leave the log with a dangling name, so old names have to live on.
    EXPECT_EQ(past->name, first);
    EXPECT_STREQ(past->name, "Alpha");
    // On a unit that has a name, the empty string is a real change: the name becomes null and a
    // third event is recorded.
    set_unit_name(sides[1], unit, "");
    EXPECT_EQ(unit->name, nullptr);
    EXPECT_EQ(events_after(mark).size(), 3u);
}

// ---- Side change ----

class CaptureTest : public DeathTest {
  protected:
    int ship = -1, plane = -1, gun = -1;
    // Has to follow SetUp(), which starts a new set of types, and in these tests it comes before
    // start(). The ship has the capacity to carry planes; the gun is given none and serves as
    // captor or killer.
    void make_types()
    {
        ship = utype("ship");
        plane = utype("plane");
        gun = utype("gun");
        utypes[ship].capacity = 10;
        utypes[plane].capacity = 10;
        roomy_ttype("sea");
    }
};

TEST_F(CaptureTest, ATransportsOccupantsChangeSideFirst)
{
    make_types();
    // A ship that acts, so that it has a plan to renew.
    utypes[ship].acp_per_turn = 1;
    start(2);
    views_for_all();
    start_log();
    a_unit *carrier = place(ship, sides[1], CX, CY);
    a_unit *p1 = place(plane, sides[1], CX, CY);
    a_unit *p2 = place(plane, sides[1], CX, CY);
    // place() puts a unit into a cell's stack, so it has to leave the cell before it can go
    // aboard. Units from loose_unit() were never in a cell and can skip this step.
    leave_cell(p1);
    enter_transport(p1, carrier);
    leave_cell(p2);
    enter_transport(p2, carrier);
    a_unit *captor = place(gun, sides[2], CX + 1, CY);
    ASSERT_EQ(ids_from(carrier->occupant), (std::vector<int>{p1->id, p2->id}));
    a_histevent *mark = newest();
    change_unit_side(carrier, sides[2], H_UNIT_CAPTURED, captor);
    // Each occupant went to the head of the list before the carrier did.
    EXPECT_EQ(side_ids(sides[2]), (std::vector<int>{carrier->id, p2->id, p1->id, captor->id}));
    EXPECT_TRUE(side_ids(sides[1]).empty());
    EXPECT_EQ(ids_from(carrier->occupant), (std::vector<int>{p1->id, p2->id}));
    // The log order differs from the list order: the carrier's event comes first, with past unit
    // -2, although its occupants join the new side before it does. The numbers are the past unit
    // showing the unit before the change, the captor and the new side.
    std::vector<std::string> want = {
        "unit-captured -2 " + std::to_string(captor->id) + " 2",
        "unit-captured -3 " + std::to_string(captor->id) + " 2",
        "unit-captured -4 " + std::to_string(captor->id) + " 2",
    };
    EXPECT_EQ(events_after(mark), want);
    EXPECT_EQ(find_past_unit(-2)->type, ship);
    // The gain and loss counts are flat arrays with one row of reasons for each unit type, so an
    // entry is found at type times the number of reasons plus the reason.
    EXPECT_EQ(sides[2]->gain_counts[ship * num_gain_reasons + capture_gain], 1);
    EXPECT_EQ(sides[1]->loss_counts[ship * num_loss_reasons + capture_loss], 1);
    EXPECT_EQ(sides[2]->gain_counts[plane * num_gain_reasons + capture_gain], 2);
    // Vision went with the units.
    EXPECT_EQ(side_coverage_at(sides[1], CX, CY), 0);
    EXPECT_GT(side_coverage_at(sides[2], CX, CY), 0);
    // A plan made for the old side is no use to the new one, so the captured ship has to end up
    // with one for its new owner.
    EXPECT_NE(carrier->plan, nullptr);
}

TEST_F(CaptureTest, UnitsNotInPlayRecordTheChangeButKeepTheirSide)
{
    make_types();
    start(2);
    start_log();
    // Loose units were never put into the area, so they are not in play. For them the change stops
    // after the event: the log names side 2 as the new owner, while the side field and the side
    // lists stay as they were.
    a_unit *carrier = loose_unit(ship, sides[1]);
    a_unit *rider = loose_unit(plane, sides[1]);
    enter_transport(rider, carrier);
    ASSERT_EQ(rider->transport, carrier);
    a_histevent *mark = newest();
    change_unit_side(carrier, sides[2], H_UNIT_ACQUIRED, nullptr);
    EXPECT_EQ(carrier->side, sides[1]);
    EXPECT_EQ(rider->side, sides[1]);
    // The rider was created after the carrier and so stands first. The same order after the call
    // shows that neither record was taken out and put back.
    EXPECT_EQ(side_ids(sides[1]), (std::vector<int>{rider->id, carrier->id}));
    EXPECT_EQ(events_after(mark), (std::vector<std::string>{"unit-acquired -2 2", "unit-acquired -3 2"}));
}

TEST_F(CaptureTest, ALostSideHandsOverQuietly)
{
    make_types();
    start(2);
    views_for_all();
    start_log();
    a_unit *unit = place(ship, sides[1], CX, CY);
    a_histevent *mark = newest();
    headless::clear();
    change_unit_side(unit, sides[2], H_SIDE_LOST, nullptr);
    EXPECT_EQ(unit->side, sides[2]);
    // The reason passed was H_SIDE_LOST, but what is logged is an acquisition by the new side. For
    // this reason the displays get no call for the unit either.
    EXPECT_EQ(events_after(mark), (std::vector<std::string>{"unit-acquired -2 2"}));
    EXPECT_EQ(count_calls("update_unit_display"), 0);
    // Without a reason nothing is recorded; the displays hear of it.
    mark = newest();
    // A reason of -1 means no event. The same value is used with kill_unit() in later tests where
    // the log does not matter.
    change_unit_side(unit, sides[1], -1, nullptr);
    EXPECT_EQ(unit->side, sides[1]);
    EXPECT_TRUE(events_after(mark).empty());
    EXPECT_EQ(calls_for("update_unit_display", sides[2], unit), 2);
    EXPECT_EQ(calls_for("update_unit_display", sides[1], unit), 1);
}

// A unit that dies on a side or goes over to another has left that side
// for the rest of the turn and the next one, whether its record is still
// there or was flushed; it has not left the side it went to, nor has a unit
// that stayed or one that went nowhere; and the engine's reset forgets it
// all.
TEST_F(CaptureTest, AUnitThatLeftItsSideIsKnownForThisTurnAndTheNext)
{
    make_types();
    start(3);
    views_for_all();
    a_unit *dead = place(ship, sides[1], CX, CY);
    a_unit *taken = place(ship, sides[1], CX + 1, CY);
    a_unit *twice = place(ship, sides[1], CX + 2, CY);
    a_unit *kept = place(ship, sides[1], CX + 3, CY);
    a_unit *loose = loose_unit(ship, sides[1]);
    // Saved now because flushing gives the record back and sets its id to -1, after which dead->id
    // no longer names the unit.
    const int32_t dead_id = dead->id;
    const int turn = g_turn();
    kill_unit(dead, H_UNIT_KILLED);
    flush_dead_units();
    change_unit_side(taken, sides[2], H_UNIT_CAPTURED, nullptr);
    change_unit_side(twice, sides[2], H_UNIT_CAPTURED, nullptr);
    change_unit_side(twice, sides[3], H_UNIT_CAPTURED, nullptr);
    change_unit_side(loose, sides[2], H_UNIT_ACQUIRED, nullptr);
    ASSERT_EQ(find_unit_dead_or_alive(dead_id), nullptr);
    ASSERT_EQ(loose->side, sides[1]);
    // The unit moved twice has left both side 1 and side 2 but not side 3, where it is now. The
    // loose one was never really handed over, so it has left nobody.
    struct case_t {
        int32_t id;
        int side;
        bool left;
    } cases[] = {
        {dead_id, 1, true},    {dead_id, 2, false}, {taken->id, 1, true}, {taken->id, 2, false},
        {twice->id, 1, true},  {twice->id, 2, true}, {twice->id, 3, false}, {kept->id, 1, false},
        {loose->id, 1, false}, {loose->id, 2, false},
    };
    // A departure counts in the turn it happened and in the one after, so the answer turns to
    // false two turns later for every unit.
    for (int later : {0, 1, 2}) {
        set_g_turn(turn + later);
        for (const case_t &c : cases) {
            SCOPED_TRACE("unit " + std::to_string(c.id) + " side " + std::to_string(c.side) + " "
                         + std::to_string(later) + " turns later");
            EXPECT_EQ(unit_lately_left_side(c.id, sides[c.side]), c.left && later < 2);
        }
    }
    // Back to the turn of the departures, where the answers were true a moment ago. The false
    // answers below can then come only from the reset and not from the passing of time.
    set_g_turn(turn);
    reset_unit_death();
    for (const case_t &c : cases)
        EXPECT_FALSE(unit_lately_left_side(c.id, sides[c.side]));
}

TEST_F(CaptureTest, ASideThatRefusesTheTypeTakesNothing)
{
    make_types();
    utypes[ship].possible_sides = form("\"navy\"");
    start(2);
    sides[1]->sideclass = "navy";
    start_log();
    a_unit *unit = place(ship, sides[1], CX, CY);
    a_histevent *mark = newest();
    // Side 2 has no class and so fails the "navy" test. The refusal comes before anything is
    // recorded: no event and no change of side.
    change_unit_side(unit, sides[2], H_UNIT_CAPTURED, nullptr);
    EXPECT_EQ(unit->side, sides[1]);
    EXPECT_TRUE(events_after(mark).empty());
}

TEST_F(CaptureTest, AWreckedTransportGoesOverWithoutItsOccupants)
{
    make_types();
    int hulk = utype("hulk");
    utypes[hulk].capacity = 10;
    // Only a side of class "pirate" may own the hulk, so the ship cannot stay with side 1 once it
    // is wrecked. This is what forces the change of side below.
    utypes[hulk].possible_sides = form("\"pirate\"");
    utypes[ship].wrecked_type = static_cast<int16_t>(hulk);
    start(2);
    sides[1]->sideclass = "navy";
    sides[2]->sideclass = "pirate";
    views_for_all();
    start_log();
    a_unit *carrier = place(ship, sides[1], CX, CY);
    a_unit *rider = place(plane, sides[1], CX, CY);
    leave_cell(rider);
    enter_transport(rider, carrier);
    a_unit *killer = place(gun, sides[2], CX + 1, CY);
    wreck_unit(carrier, H_UNIT_WRECKED, WRECK_KILLED, gun, killer);
    EXPECT_EQ(carrier->type, hulk);
    EXPECT_EQ(carrier->side, sides[2]);
    // Unlike a capture, the forced change takes the hull alone. The plane stays alive and aboard,
    // so a transport and its occupant can belong to different sides after a wreck.
    EXPECT_EQ(rider->side, sides[1]);
    EXPECT_EQ(rider->transport, carrier);
    EXPECT_TRUE(alive(rider));
}

// ---- Succession ----

class SuccessionTest : public DeathTest {
  protected:
    int palace = -1, king = -1, hut = -1;
    void make_types(bool resurrects)
    {
        palace = utype("palace");
        // Speed is the one property set differently for palace and king. A self unit that cannot
        // move is called a capital in the notices, one that can is called a leader.
        utypes[palace].speed = 0;
        utypes[palace].can_be_self = 1;
        utypes[palace].cp = 10;
        utypes[palace].self_resurrects = resurrects ? 1 : 0;
        king = utype("king");
        utypes[king].can_be_self = 1;
        utypes[king].cp = 10;
        utypes[king].self_resurrects = resurrects ? 1 : 0;
        hut = utype("hut");
        roomy_ttype("land");
    }
    // The sides get different kinds of names on purpose: side 1 only a plural noun and an
    // adjective, side 2 a name. This gives "THE REDS" and "BLURIA" in the notices.
    void name_sides()
    {
        sides[1]->plural_noun = "reds";
        sides[1]->adjective = "red";
        sides[2]->name = "Bluria";
        sides[2]->adjective = "blue";
        for (a_side *s : sides)
            headless::set_active(s, true);
    }
    a_unit *named(int type, a_side *side, const char *name, int x = CX, int y = CY)
    {
        a_unit *unit = place(type, side, x, y);
        // The name is assigned directly, since set_unit_name() would record an event and call the
        // displays.
        unit->name = copy_game_text(name);
        return unit;
    }
};

TEST_F(SuccessionTest, CaptureAndDeathNoticesInCapitals)
{
    // An heir helps only if the type resurrects: the fourth row has Refuge in play and still
    // loses. Without an heir the side loses only if a self unit is required, as the fifth and last
    // rows show. A side no longer in the game gets no notices at all, whatever happens to its self
    // unit.
    struct Case {
        bool capture;          // else a death
        bool capital;          // palace, else king
        bool resurrects;
        bool heir;             // a complete can-be-self unit in play
        bool required;         // "self-required"
        bool ingame;
        std::vector<std::string> notices;
        bool heir_is_self;
        bool loses;
    } cases[] = {
        {true, true, false, false, true, true,
         {"THE RED CAPITAL THRONE HAS BEEN CAPTURED BY BLURIA!",
          "THE REDS HAS BEEN DEFEATED BY BLURIA!"}, false, true},
        {true, false, false, false, true, true,
         {"THE RED LEADER OLAF HAS BEEN CAPTURED BY BLURIA!",
          "THE REDS HAS BEEN DEFEATED BY BLURIA!"}, false, true},
        {true, true, true, true, true, true,
         {"THE RED CAPITAL THRONE HAS BEEN CAPTURED BY BLURIA!",
          "THE RED GOVERNMENT ESCAPES TO REFUGE!"}, true, false},
        {true, true, false, true, true, true,
         {"THE RED CAPITAL THRONE HAS BEEN CAPTURED BY BLURIA!",
          "THE REDS HAS BEEN DEFEATED BY BLURIA!"}, false, true},
        {true, true, false, false, false, true,
         {"THE RED CAPITAL THRONE HAS BEEN CAPTURED BY BLURIA!"}, false, false},
        {true, true, false, false, true, false, {}, false, false},
        {false, true, false, false, true, true,
         {"THE RED CAPITAL THRONE HAS BEEN DESTROYED!", "THE REDS HAS LOST THE GAME!"},
         false, true},
        {false, false, true, true, false, true,
         {"THE RED LEADER OLAF HAS BEEN KILLED!", "THE NEW RED LEADER IS REFUGE!"}, true, false},
        {false, false, true, false, false, true, {"THE RED LEADER OLAF HAS BEEN KILLED!"},
         false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE("case " + std::to_string(n++));
        SetUp();
        make_types(c.resurrects);
        start(2);
        name_sides();
        views_for_all();
        start_log();
        set_g_self_required(c.required ? 1 : 0);
        int type = c.capital ? palace : king;
        a_unit *self = named(type, sides[1], c.capital ? "Throne" : "Olaf");
        // Candidates the search passes over: incomplete, or not able to
        // be a self unit.
        a_unit *heir = nullptr;
        if (c.heir)
            heir = named(type, sides[1], "Refuge", CX + 2, CY);
        // Both of these are made after Refuge. New units go to the head of a side's list, so a
        // search from the head meets them before the true heir and has to reject them: Unready for
        // its cp of 0, Shed for its type.
        named(type, sides[1], "Unready", CX + 2, CY)->cp = 0;
        named(hut, sides[1], "Shed", CX + 2, CY);
        // Nothing makes a unit the self unit by itself here, so the side is pointed at it by hand
        // once the candidates are in place.
        sides[1]->self_unit = self;
        sides[1]->ingame = c.ingame ? 1 : 0;
        a_unit *captor = named(hut, sides[2], "Raider", CX + 1, CY);
        headless::clear();
        if (c.capture)
            change_unit_side(self, sides[2], H_UNIT_CAPTURED, captor);
        else
            kill_unit(self, H_UNIT_KILLED);
        // Every active side hears the same, then the loss's own notice.
        std::vector<std::string> loser = c.notices, winner = c.notices;
        // The notice of the loss itself comes last and differs by reader: the loser is addressed
        // as "You", the others read the side's designation with its first letter raised.
        if (c.loses) {
            loser.push_back("You lost!");
            std::string desig = side_desig(sides[1]);
            // The cast to unsigned char is needed because toupper() is undefined for negative
            // values, which a plain char may hold.
            desig[0] = static_cast<char>(toupper(static_cast<unsigned char>(desig[0])));
            winner.push_back(desig + " lost!");
        }
        EXPECT_EQ(notice_texts(sides[1]), loser);
        EXPECT_EQ(notice_texts(sides[2]), winner);
        EXPECT_EQ(sides[1]->self_unit, c.heir_is_self ? heir : nullptr);
        EXPECT_EQ(sides[1]->status, c.loses ? -1 : 0);
        // The words were capitalised in copies.
        EXPECT_STREQ(sides[1]->adjective, "red");
        EXPECT_STREQ(sides[2]->name, "Bluria");
        EXPECT_STREQ(self->name, c.capital ? "Throne" : "Olaf");
    }
}

TEST_F(SuccessionTest, TheIndependentsCapitalKeepsTheirBuiltInAdjective)
{
    make_types(false);
    start(2);
    name_sides();
    // name_sides() gives side 0 no adjective, so the word in the notice is the built-in one. A
    // self unit is not required here, so the death brings one notice and no defeat.
    a_unit *self = named(palace, sides[0], "Keep");
    sides[0]->self_unit = self;
    kill_unit(self, H_UNIT_KILLED);
    EXPECT_EQ(notice_texts(sides[1]),
              (std::vector<std::string>{"THE INDEPENDENT CAPITAL KEEP HAS BEEN DESTROYED!"}));
    EXPECT_STREQ(side_adjective(sides[0]), "independent");
}

// ---- Wrecks ----

TEST_F(DeathTest, WreckKindsPickTheirTablesAndCheckTheirArguments)
{
    enum { PLAIN, NAMED };
    // NAMED stands for the husk found in the table for that kind of wreck, PLAIN for the tank's
    // own wrecked_type, the hulk. A killer type of -1 falls back to the hulk quietly, while an
    // index out of range falls back with a warning. Accident, terrain and side loss look at no
    // table, so their argument makes no difference.
    struct Case {
        int kind;
        int arg;          // -2 for the killer type, -3 the material, -4 the terrain
        int want;
        const char *warning;
    } cases[] = {
        {WRECK_KILLED, -2, NAMED, nullptr},
        {WRECK_KILLED, 0, PLAIN, nullptr},
        {WRECK_KILLED, -1, PLAIN, nullptr},
        {WRECK_KILLED, 99, PLAIN, "Invalid unit type argument in unit wrecking code."},
        {WRECK_STARVED, -3, NAMED, nullptr},
        {WRECK_STARVED, 7, PLAIN, "Invalid material type argument in unit wrecking code."},
        {WRECK_ATTRITED, -4, NAMED, nullptr},
        {WRECK_ATTRITED, 50, PLAIN, "Invalid terrain type argument in unit wrecking code."},
        {WRECK_ACCIDENT, -2, PLAIN, nullptr},
        {WRECK_TERRAIN, -4, PLAIN, nullptr},
        {WRECK_SIDE_LOST, -2, PLAIN, nullptr},
    };
    for (const Case &c : cases) {
        SetUp();
        int tank = utype("tank");
        int hulk = utype("hulk");
        int husk = utype("husk");
        int gun = utype("gun");
        int fuel = mtype("fuel");
        int land = roomy_ttype("land");
        int swamp = roomy_ttype("swamp");
        // The three types have different hp_max values, so the hit points after the wreck show
        // which type's maximum was used.
        utypes[tank].wrecked_type = static_cast<int16_t>(hulk);
        utypes[tank].hp_max = 4;
        utypes[hulk].hp_max = 7;
        utypes[husk].hp_max = 9;
        set_table("wrecked-type-if-killed", tank, gun, husk);
        set_table("wrecked-type-if-starved", tank, fuel, husk);
        set_table("wrecked-type-if-attrited", tank, swamp, husk);
        // The area is laid out with land while the table entry is for swamp. A husk in the
        // attrition row therefore proves that the terrain comes from the argument and not from the
        // cell the unit is in.
        start(1, 12, 10, land);
        a_unit *unit = place(tank, sides[1], CX, CY);
        // Nearly dead beforehand, so the checks below can tell a refill to the new type's maximum
        // from hit points merely carried over.
        unit->hp = 1;
        int arg = c.arg == -2 ? gun : c.arg == -3 ? fuel : c.arg == -4 ? swamp : c.arg;
        wreck_unit(unit, H_UNIT_WRECKED, c.kind, arg, nullptr);
        int want = c.want == NAMED ? husk : hulk;
        EXPECT_EQ(unit->type, want) << c.kind << " " << c.arg;
        EXPECT_EQ(unit->hp, utypes[want].hp_max);
        EXPECT_EQ(unit->hp2, utypes[want].hp_max);
        if (c.warning != nullptr)
            EXPECT_EQ(report_texts(), (std::vector<std::string>{c.warning}));
        else
            EXPECT_TRUE(report_texts().empty());
    }
    headless::clear();
    wreck_unit(nullptr, H_UNIT_WRECKED, WRECK_KILLED, 0, nullptr);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Tried to wreck a null unit."}));
}

// ---- Disbanding ----

TEST_F(DeathTest, DisbandingTakesTheFirstBranchThatApplies)
{
    // The rows follow the order of the checks. A designer removes any unit at once and unrecorded.
    // A side without control is refused, even for an incomplete unit. An incomplete unit goes at
    // once, recorded, though acp-to-disband is 0. A complete one needs both acp-to-disband and a
    // plan: the answer is then 1, but the unit is still alive when the call returns.
    struct Case {
        bool designer;
        bool other_side;   // asked by a side that does not control the unit
        bool can_disband;  // "acp-to-disband" above 0
        bool incomplete;
        bool plan;
        int result;
        bool dies;
        bool recorded;
    } cases[] = {
        {true, true, false, false, false, 1, true, false},
        {false, true, true, true, true, 0, false, false},
        {false, false, false, true, false, 1, true, true},
        {false, false, true, false, true, 1, false, false},
        {false, false, true, false, false, 0, false, false},
        {false, false, false, false, true, 0, false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE("case " + std::to_string(n++));
        SetUp();
        int u = utype("tank");
        utypes[u].cp = 10;
        utypes[u].acp_to_disband = static_cast<int16_t>(c.can_disband ? 1 : 0);
        start(2);
        start_log();
        // Only a tank that acts can have a plan.
        utypes[u].acp_per_turn = static_cast<int16_t>(c.plan ? 1 : 0);
        a_unit *unit = place(u, sides[1], CX, CY);
        if (c.incomplete)
            unit->cp = 0;
        if (c.plan)
            init_unit_plan(unit);
        else if (unit->plan != nullptr) {
            // Placing the unit may have given it a plan. The pointer has to be cleared after the
            // free, because the code under test looks at it to choose a branch.
            free_plan(unit);
            unit->plan = nullptr;
        }
        a_side *asker = c.other_side ? sides[2] : sides[1];
        asker->designer = c.designer ? 1 : 0;
        a_histevent *mark = newest();
        EXPECT_EQ(disband_unit(asker, unit), c.result);
        EXPECT_EQ(alive(unit), !c.dies);
        EXPECT_EQ(events_after(mark).size(), c.recorded ? 1u : 0u);
        if (c.recorded) {
            EXPECT_EQ(events_after(mark)[0], "unit-disbanded -2");
        }
    }
}

// ---- Death ----

TEST_F(DeathTest, OccupantsAtEveryDepthDieWithTheirTransport)
{
    int ship = utype("ship");
    int boat = utype("boat");
    int man = utype("man");
    utypes[ship].capacity = 10;
    utypes[boat].capacity = 10;
    roomy_ttype("sea");
    start(2);
    views_for_all();
    start_log();
    a_unit *carrier = place(ship, sides[1], CX, CY);
    a_unit *dinghy = loose_unit(boat, sides[1]);
    a_unit *sailor = loose_unit(man, sides[1]);
    a_unit *cook = loose_unit(man, sides[1]);
    // The nesting is two deep: the sailor is in the dinghy and the dinghy in the ship, with the
    // cook directly in the ship. A kill that looked only at the ship's own occupants would miss
    // the sailor.
    enter_transport(dinghy, carrier);
    enter_transport(sailor, dinghy);
    enter_transport(cook, carrier);
    // Same cell but not aboard, and of another side: this unit has to survive and be all that is
    // left in the stack.
    a_unit *bystander = place(man, sides[2], CX, CY);
    int live = numliveunits;
    int live_men = numlivebytype[man];
    a_histevent *mark = newest();
    // Nobody shows a display for the side; the counts and log move anyway.
    kill_unit(carrier, H_UNIT_KILLED);
    for (a_unit *u : {carrier, dinghy, sailor, cook})
        EXPECT_FALSE(alive(u)) << u->id;
    EXPECT_TRUE(alive(bystander));
    EXPECT_EQ(numliveunits, live - 4);
    EXPECT_EQ(numlivebytype[man], live_men - 2);
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{bystander->id}));
    // The dead keep their links.
    EXPECT_EQ(sailor->transport, dinghy);
    EXPECT_EQ(dinghy->transport, carrier);
    EXPECT_EQ(ids_from(carrier->occupant), (std::vector<int>{dinghy->id, cook->id}));
    std::vector<std::string> events = events_after(mark);
    ASSERT_EQ(events.size(), 4u);
    // A transport is recorded before what it carries, so the ship takes past unit -2 and the
    // dinghy -3. The two men follow.
    EXPECT_EQ(events[0], "unit-killed -2 -1");
    EXPECT_EQ(events[1], "unit-killed -3 -1");
    EXPECT_EQ(events[2], "unit-killed -4 -1");
    EXPECT_EQ(events[3], "unit-killed -5 -1");
    EXPECT_EQ(find_past_unit(-2)->type, ship);
    EXPECT_EQ(find_past_unit(-3)->type, boat);
    EXPECT_EQ(find_past_unit(-4)->type, man);
    // Side 2 has a unit in the very same cell, but the deaths are visible in the log only to the
    // side that lost the units.
    for (a_histevent *e = mark->next; e != history; e = e->next)
        EXPECT_EQ(e->observers, side_bit(1));
    EXPECT_EQ(sides[1]->loss_counts[man * num_loss_reasons + combat_loss], 2);
    EXPECT_EQ(side_coverage_at(sides[1], CX, CY), 0);
    // A second death of the dead changes nothing.
    kill_unit(carrier, H_UNIT_KILLED);
    EXPECT_EQ(numliveunits, live - 4);
    EXPECT_EQ(events_after(mark).size(), 4u);
}

TEST_F(DeathTest, ADeathLeavesTheActionVectorAndThePlan)
{
    int u = utype("tank");
    utypes[u].acp_per_turn = 2;
    start(1);
    a_unit *a = place(u, sides[1], CX, CY);
    a_unit *b = place(u, sides[1], CX, CY);
    init_unit_plan(a);
    // Both units wait in the side's action vector. Were the dead one left in it, the side would go
    // on to let a dead unit act.
    sides[1]->actionvector = make_unit_vector(4);
    sides[1]->actionvector = add_unit_to_vector(sides[1]->actionvector, a, 0);
    sides[1]->actionvector = add_unit_to_vector(sides[1]->actionvector, b, 0);
    sides[1]->point_value_valid = 1;
    kill_unit(a, -1);
    EXPECT_EQ(a->plan, nullptr);
    // Removal closes the gap: b moves up from the second slot to the first.
    ASSERT_EQ(sides[1]->actionvector->numunits, 1);
    EXPECT_EQ(sides[1]->actionvector->units[0].unit, b);
    EXPECT_EQ(sides[1]->point_value_valid, 0);
}

TEST_F(DeathTest, FlushingTheDeadKeepsListsAndIdIndexInStep)
{
    // The lists run from newest to oldest, so the rows cover removal at the head, at the tail, of
    // two neighbours plus the head, of all but the middle one and of everything. The first row
    // checks that a flush with no dead leaves the lists alone.
    struct Case {
        std::vector<bool> dead;  // by creation order
    } cases[] = {
        {{false, false, false, false, false}},
        {{false, false, false, false, true}},
        {{true, false, false, false, false}},
        {{false, true, true, false, true}},
        {{true, true, false, true, true}},
        {{true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        SetUp();
        int u = utype("tank");
        start(2);
        std::vector<a_unit *> made;
        std::vector<int> ids;
        for (size_t i = 0; i < c.dead.size(); ++i) {
            // Even positions go to side 1 and odd ones to side 2, so each flush has to mend the
            // global list and two side lists at once.
            made.push_back(place(u, sides[1 + i % 2], CX, CY));
            ids.push_back(made.back()->id);
        }
        for (size_t i = 0; i < made.size(); ++i)
            if (c.dead[i])
                kill_unit(made[i], -1);
        flush_dead_units();
        std::vector<int> want_list;
        // Testing before the decrement lets an unsigned index run down to 0 without wrapping
        // round. Going backwards gives the newest-first order of the lists.
        for (size_t i = made.size(); i-- > 0;)
            if (!c.dead[i])
                want_list.push_back(ids[i]);
        EXPECT_EQ(unitlist_ids(), want_list);
        std::vector<int> left1, left2;
        for (size_t i = made.size(); i-- > 0;)
            if (!c.dead[i])
                (i % 2 == 0 ? left1 : left2).push_back(ids[i]);
        EXPECT_EQ(side_ids(sides[1]), left1);
        EXPECT_EQ(side_ids(sides[2]), left2);
        for (size_t i = 0; i < made.size(); ++i) {
            if (c.dead[i]) {
                EXPECT_EQ(find_unit_dead_or_alive(ids[i]), nullptr);
                // The pointer can still be read because a flushed record is not returned to the
                // heap. It is marked with id -1 and kept on the freeunits chain for reuse.
                EXPECT_EQ(made[i]->id, -1);
                bool pooled = false;
                for (a_unit *f = freeunits; f != nullptr; f = f->next)
                    pooled = pooled || f == made[i];
                EXPECT_TRUE(pooled);
            } else {
                EXPECT_EQ(find_unit(ids[i]), made[i]);
            }
        }
        // A new unit takes a freed record but a new id.
        a_unit *fresh = create_unit(u, 0);
        // Ids are never handed out again, so an old id kept somewhere finds nothing, and not the
        // new unit that now sits in the same record.
        EXPECT_GT(fresh->id, ids.back());
        EXPECT_EQ(find_unit(fresh->id), fresh);
        for (size_t i = 0; i < made.size(); ++i)
            if (c.dead[i]) {
                EXPECT_EQ(find_unit_dead_or_alive(ids[i]), nullptr);
            }
    }
}

TEST_F(DeathTest, UsedCellsAreGivenBackWithinReach)
{
    int city = utype("city");
    utypes[city].advanced = 1;
    utypes[city].reach = 1;
    start(1);
    // The layer saying which unit uses which cell has to exist before it can be written, and it
    // needs the area that start() makes.
    allocate_area_users();
    a_unit *unit = place(city, sides[1], CX, CY);
    int32_t other = unit->id + 1;
    // With a reach of 1, the unit's own cell and its neighbours are given back. The cell two steps
    // away keeps the unit's id, and a neighbour used by another unit is left to that unit.
    struct Cell {
        int x, y;
        int32_t user;
        int32_t after;
    } cells[] = {
        {CX, CY, unit->id, 0},
        {CX + 1, CY, unit->id, 0},
        {CX, CY - 1, unit->id, 0},
        {CX + 2, CY, unit->id, unit->id},
        {CX - 1, CY, other, other},
    };
    for (const Cell &c : cells)
        set_user_at(c.x, c.y, c.user);
    // Set by hand, since the cells above were claimed without counting them. Freeing puts the
    // count at 0 although the cell out of reach still carries the id.
    unit->usedcells = 4;
    free_used_cells(unit);
    for (const Cell &c : cells)
        EXPECT_EQ(user_at(c.x, c.y), c.after) << c.x << "," << c.y;
    EXPECT_EQ(unit->usedcells, 0);

    // A death gives back the cells around the place the unit left.
    set_user_at(CX + 1, CY, unit->id);
    unit->usedcells = 1;
    kill_unit(unit, -1);
    EXPECT_EQ(user_at(CX + 1, CY), 0);
    EXPECT_EQ(user_at(CX + 2, CY), unit->id);
    EXPECT_EQ(unit->usedcells, 0);
}

// ---- Type change with real neighbours ----

TEST_F(DeathTest, ADoomedTypeChangeLeavesAPastUnitAndAVanishing)
{
    int tank = utype("tank");
    int boat = utype("boat");
    int land = roomy_ttype("land");
    // Land is all there is in this area, so turning the tank into a boat means it cannot survive
    // where it stands.
    set_table("vanishes-on", boat, land, 1);
    start(1, 12, 10, land);
    start_log();
    a_unit *unit = place(tank, sides[1], CX, CY);
    int id = unit->id;
    a_histevent *mark = newest();
    // This earlier event names the unit by its live id. Once the unit is gone the id would lead
    // nowhere, so the log has to rewrite it to the past unit, as the -2 in the expected text
    // shows.
    record_event(H_UNIT_CREATED, ALLSIDES, {1, id});
    change_unit_type(unit, boat, H_UNIT_TYPE_CHANGED, nullptr);
    EXPECT_FALSE(alive(unit));
    EXPECT_EQ(events_after(mark), (std::vector<std::string>{"unit-created 1 -2", "unit-vanished -2"}));
    a_pastunit *past = find_past_unit(-2);
    ASSERT_NE(past, nullptr);
    // The past unit and the loss count both speak of the tank, the type before the change. The
    // change itself is not logged, only the vanishing.
    EXPECT_EQ(past->type, tank);
    EXPECT_EQ(past->side, sides[1]);
    EXPECT_EQ(sides[1]->loss_counts[tank * num_loss_reasons + accident_loss], 1);
}

// ---- Designer operations ----

TEST_F(DeathTest, TheDesignerCreatesUnitsWhereTheyFit)
{
    int tank = utype("tank");
    int boat = utype("boat");
    int fort = utype("fort");
    utypes[fort].possible_sides = form("\"independent\"");
    int fuel = mtype("fuel");
    set_table("unit-initial-supply", tank, fuel, 5);
    // Storage is smaller than the initial supply, so the new tank starts with 3 fuel and not 5.
    set_table("unit-storage-x", tank, fuel, 3);
    int land = roomy_ttype("land");
    int rock = ttype("rock");
    ttypes[rock].capacity = 0;
    set_table("vanishes-on", boat, land, 1);
    start(2, 12, 10, land);
    set_terrain_at(CX + 2, CY, rock);
    sides[1]->designer = 1;
    // The asking side and the owning side are different: side 1 designs, and the tank belongs to
    // side 2 from the start, its original side included.
    a_unit *unit = designer_create_unit(sides[1], tank, 2, CX, CY);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->side, sides[2]);
    EXPECT_EQ(unit->origside, sides[2]);
    EXPECT_EQ(sides[2]->unit_counts[tank], 1);
    EXPECT_EQ(unit->supply[fuel], 3);
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{unit->id}));
    EXPECT_EQ(calls_for("update_unit_display", sides[1], unit), 1);
    EXPECT_EQ(cell_calls().back(), "s1 5 5 1");
    a_unit *indep = designer_create_unit(sides[1], fort, 0, CX, CY);
    ASSERT_NE(indep, nullptr);
    EXPECT_EQ(indep->side, sides[0]);
    EXPECT_EQ(indep->origside, sides[0]);

    // Arguments out of range are refused with a warning naming the value. Requests that are valid
    // but do not fit, by room, terrain or ownership, are refused in silence.
    struct Case {
        int u, sn, x, y;
        const char *warning;
    } refusals[] = {
        {-1, 1, CX, CY, "designer_create_unit refuses unit type -1"},
        {numutypes, 1, CX, CY, "designer_create_unit refuses unit type 3"},
        {tank, 9, CX, CY, "designer_create_unit refuses side number 9"},
        {tank, -1, CX, CY, "designer_create_unit refuses side number -1"},
        {tank, 1, 0, 0, "designer_create_unit refuses cell 0,0"},
        {tank, 1, CX + 2, CY, nullptr},  // no room
        {boat, 1, CX, CY, nullptr},      // would vanish
        {fort, 1, CX, CY, nullptr},      // not a type of the side
    };
    for (const Case &c : refusals) {
        headless::clear();
        // A refusal must not leave a half-made unit behind, so the number of units has to be the
        // same afterwards.
        int before = numunits;
        EXPECT_EQ(designer_create_unit(sides[1], c.u, c.sn, c.x, c.y), nullptr);
        EXPECT_EQ(numunits, before);
        if (c.warning != nullptr)
            EXPECT_EQ(report_texts(), (std::vector<std::string>{c.warning}));
        else
            EXPECT_TRUE(report_texts().empty());
    }
}

TEST_F(DeathTest, TheDesignerMovesUnitsIntoCellsAndTransports)
{
    int ship = utype("ship");
    int plane = utype("plane");
    utypes[ship].capacity = 10;
    utypes[plane].capacity = 10;
    roomy_ttype("sea");
    start(2);
    views_for_all();
    // Side 2 is the designer though both units belong to side 1: moving units about needs no
    // ownership, and the view checks below are for the designer's side.
    sides[2]->designer = 1;
    a_unit *carrier = place(ship, sides[1], CX, CY);
    a_unit *flyer = place(plane, sides[1], CX + 1, CY);
    headless::clear();
    EXPECT_EQ(designer_teleport(flyer, CX - 1, CY, nullptr), 1);
    EXPECT_EQ(flyer->x, CX - 1);
    EXPECT_EQ(stack_ids(CX - 1, CY), (std::vector<int>{flyer->id}));
    // The designer side looked at both cells exactly.
    EXPECT_EQ(view_ids_at(sides[2], CX - 1, CY), (std::vector<int>{flyer->id}));
    EXPECT_TRUE(view_ids_at(sides[2], CX + 1, CY).empty());

    EXPECT_EQ(designer_teleport(flyer, CX, CY, carrier), 1);
    EXPECT_EQ(flyer->transport, carrier);
    // Boarding moves the unit to the transport's position, and the cell it came from is emptied.
    EXPECT_EQ(flyer->x, CX);
    EXPECT_TRUE(stack_ids(CX - 1, CY).empty());

    // Into its own occupant: refused by the transport rules, and the unit
    // stays where it was.
    headless::clear();
    EXPECT_EQ(designer_teleport(carrier, CX, CY, flyer), 0);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Unit is trying to enter itself"}));
    // The carrier is in its cell exactly once: a failed move must neither drop it from the stack
    // nor add it a second time.
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{carrier->id}));
    EXPECT_EQ(flyer->transport, carrier);
    EXPECT_EQ(flyer->x, CX);

    // Into a dead transport: refused, and the unit stays in its own.
    a_unit *wreck = place(ship, sides[1], CX + 3, CY);
    kill_unit(wreck, -1);
    headless::clear();
    // The coordinates are good and only the transport is not, so the refusal has to come before
    // the flyer is taken out of the carrier.
    EXPECT_EQ(designer_teleport(flyer, CX + 3, CY, wreck), 0);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Unit is trying to enter dead transport"}));
    EXPECT_EQ(flyer->transport, carrier);
    EXPECT_EQ(ids_from(carrier->occupant), (std::vector<int>{flyer->id}));

    // A cell outside the interior.
    EXPECT_EQ(designer_teleport(carrier, 0, 0, nullptr), 0);
    EXPECT_EQ(carrier->x, CX);
}

TEST_F(DeathTest, TheDesignerGivesAwayAndRemovesWithoutHistory)
{
    int tank = utype("tank");
    start(2);
    views_for_all();
    // The log is running, so the empty list at the end shows that the designer's operations record
    // nothing, and not that there was no log to write to.
    start_log();
    a_unit *unit = place(tank, sides[1], CX, CY);
    a_histevent *mark = newest();
    headless::clear();
    // A null side is refused before anything is touched: the owner stays and no display is called.
    EXPECT_EQ(designer_change_side(unit, nullptr), 0);
    EXPECT_EQ(unit->side, sides[1]);
    EXPECT_TRUE(headless::calls().empty());
    EXPECT_EQ(designer_change_side(unit, sides[2]), 1);
    EXPECT_EQ(unit->side, sides[2]);
    // The loop includes the independents, so sides with no part in the exchange hear of it too.
    for (a_side *s : sides)
        EXPECT_GE(calls_for("update_unit_display", s, unit), 1) << s->id;
    // Unlike disband_unit(), this asks for no side and no plan. The unit dies within the call.
    EXPECT_EQ(designer_disband(unit), 1);
    EXPECT_FALSE(alive(unit));
    EXPECT_TRUE(events_after(mark).empty());
}

}  // namespace
}  // namespace vision_test
