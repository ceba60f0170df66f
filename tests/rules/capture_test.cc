// Capture: the action's check, the chance and the ways to capture, one
// attempt with its gates, detonation, protections, slaughter and
// experience, and the taking over with occupants, liberation and knowledge.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "rules/capture.h"
#include "tests/rules/combat_fixture.h"
#include "world/view.h"

namespace movetest {
namespace {

// The fixture only holds two pointers, and the constructor leaves them null, so a test has to call
// setup() before it uses them. Tests that run through a table of cases call reset_engine() and
// sides.clear() before each new setup(). Without that, a table entry changed by one case would
// still be in force in the next, and the sides of the old board would still be listed.
class CaptureTest : public CombatTest {
  public:
    // Both pointers refer to units of the board that setup() loaded last. After reset_engine()
    // they are stale until setup() has run again.
    a_unit *captor = nullptr;
    a_unit *prey = nullptr;
    // Green infantry next to a red tank on open plains.
    void setup(const char *prey_type = "tank")
    {
        // The game has to be loaded first: the type names and the entries of sides used below are
        // looked up in what it loads.
        load_combat();
        captor = place(utype("infantry"), sides[3], 3, 2);
        prey = place(utype(prey_type), sides[1], 4, 2);
    }
    // Sets one entry of a table keyed by two unit types. The order of the two names matters and
    // depends on the table: "capture-chance" takes captor then target, while "detonate-on-capture"
    // and the protection tables take the target or the protector first. Tables keyed by a terrain
    // or a material need pelko_test::set_table directly, since both names are looked up as unit
    // types here.
    static void table(const char *name, const char *a, const char *b, int v)
    {
        pelko_test::set_table(name, utype(a), utype(b), v);
    }
    // The first xrandom(100) the generator will give, left untouched.
    static int next_roll()
    {
        // Drawing moves the generator on, so its state is put back afterwards. The next
        // xrandom(100) in the code under test then gives this same number, which lets a test know
        // the outcome beforehand.
        const int32_t saved = randstate;
        const int r = xrandom(100);
        randstate = saved;
        return r;
    }
    // Keeps the combat reports that begin with one of four kinds, in the order they were made.
    // Because only the beginning is compared, "resist/slaughter" passes as a "resist". Other
    // combat reports are dropped, so tests can compare the whole list.
    std::vector<std::string> capture_reports()
    {
        std::vector<std::string> out;
        for (const std::string &r : combat_reports())
            if (r.rfind("capture", 0) == 0 || r.rfind("resist", 0) == 0
                || r.rfind("liberate", 0) == 0 || r.rfind("escape", 0) == 0)
                out.push_back(r);
        return out;
    }
    // Gives the side a local display that is up.
    static void give_display(a_side *side) { headless::set_active(side, true); }
};

// Each case spoils one condition of an otherwise good capture and names the code that must come
// back. The untouched board gives 36, which ActionResultsAndPoints also requires before it carries
// the action out; the other codes are refusals.
TEST_F(CaptureTest, CheckTable)
{
    struct Case {
        const char *what;
        // The target is passed by reference, so that a case can point it at another unit, such as
        // the captor itself or a tank two cells away, while prey stays where it is.
        std::function<void(CaptureTest &, a_unit *&)> setup;
        int want;
    };
    const Case cases[] = {
        {"next door, with points", [](CaptureTest &, a_unit *&) {}, 36},
        {"the strength duel refuses it", [](CaptureTest &, a_unit *&) { set_g_combat_model(1); }, 37},
        {"itself", [](CaptureTest &t, a_unit *&tg) { tg = t.captor; }, 37},
        {"its own side",
         [](CaptureTest &t, a_unit *&tg) { tg = place(utype("tank"), t.sides[3], 4, 2); }, 37},
        {"a target out of play", [](CaptureTest &, a_unit *&tg) { tg->hp = 0; }, 37},
        {"no points to capture with",
         [](CaptureTest &, a_unit *&) { table("acp-to-capture", "infantry", "tank", 0); }, 38},
        {"no chance",
         [](CaptureTest &, a_unit *&) { table("capture-chance", "infantry", "tank", 0); }, 38},
        {"two cells away",
         [](CaptureTest &t, a_unit *&tg) { tg = place(utype("tank"), t.sides[1], 5, 2); }, 43},
        {"short of points", [](CaptureTest &t, a_unit *&) { set_acp(t.captor, -2); }, 40},
        {"short of a material to attack",
         [](CaptureTest &t, a_unit *&) {
             // The second key of this table is a material, so the two-unit-type helper cannot set
             // it.
             pelko_test::set_table("material-to-attack", utype("infantry"), mtype("ammo"), 9);
             (void)t;
         }, 41},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        a_unit *tg = prey;
        c.setup(*this, tg);
        // A check may be made without the action following, so it must not use up random numbers:
        // the state has to be the same before and after.
        const int32_t before = randstate;
        EXPECT_EQ(check_capture_action(captor, captor, tg), c.want) << c.what;
        EXPECT_EQ(randstate, before) << c.what;
    }
}

// These functions take types and a side, not units, so the board is loaded but no captor or prey
// is placed. In the cases listed, the chance is 0 exactly where all three ways are closed.
TEST_F(CaptureTest, ChanceAndWaysOverModels)
{
    struct Case {
        const char *what;
        bool independent_target;
        std::function<void()> setup;
        // The ways are expected one by one, because each has its own conditions; could_capture()
        // must then be true when at least one of them is.
        bool by_attack, by_fire, by_capture;
        int chance;
    };
    const Case cases[] = {
        {"table model, every way", false, [] {}, true, true, true, 60},
        {"an independent target uses its own entry", true, [] {}, true, true, true, 90},
        {"an independent entry of -1 uses the plain chance", true,
         [] { table("independent-capture-chance", "infantry", "tank", -1); }, true, true, true, 60},
        {"an independent entry of 0 closes every way", true,
         [] { table("independent-capture-chance", "infantry", "tank", 0); }, false, false, false, 0},
        {"duel model without attack strength", false, [] { set_g_combat_model(1); }, false,
         false, false, 0},
        {"duel model with attack strength", false,
         [] {
             // Under this model the attack strength opens the way by attack and nothing else.
             // Without it the chance reads 0, although the table still holds 60.
             set_g_combat_model(1);
             utypes[utype("infantry")].attack = 5;
         }, true, false, false, 60},
        {"no points of any kind", false,
         [] {
             // The three ways draw on three separate costs: two table entries and one property of
             // the type. All must be 0 to close every way, and a type marked as independent of
             // points, as in the next case, passes even then.
             table("acp-to-attack", "infantry", "tank", 0);
             table("acp-to-capture", "infantry", "tank", 0);
             utypes[utype("infantry")].acp_to_fire = 0;
         }, false, false, false, 0},
        {"no points, but independent of points", false,
         [] {
             table("acp-to-attack", "infantry", "tank", 0);
             table("acp-to-capture", "infantry", "tank", 0);
             utypes[utype("infantry")].acp_to_fire = 0;
             utypes[utype("infantry")].acp_independent = 1;
         }, true, true, true, 60},
        {"only the capture action's points", false,
         [] {
             // The capture action's own cost is left in place, so it stays open alone. This shows
             // that a missing cost closes only the way it belongs to.
             table("acp-to-attack", "infantry", "tank", 0);
             utypes[utype("infantry")].acp_to_fire = 0;
         }, false, false, true, 60},
        {"no chance to hit closes attack and fire", false,
         [] { table("hit-chance", "infantry", "tank", 0); }, false, false, true, 60},
        {"no base chance", false, [] { table("capture-chance", "infantry", "tank", 0); }, false,
         false, false, 0},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load_combat();
        c.setup();
        // The side matters only as the target's owner: for the independents the entry is 90
        // instead of 60. There, -1 means no entry of its own and falls back to 60, while 0 is a
        // real value and closes every way.
        a_side *side = c.independent_target ? indepside : sides[1];
        const int i = utype("infantry"), t = utype("tank");
        EXPECT_EQ(could_capture_by_attack(i, t, side), c.by_attack) << c.what;
        EXPECT_EQ(could_capture_by_fire(i, t, side), c.by_fire) << c.what;
        EXPECT_EQ(could_capture_by_capture(i, t, side), c.by_capture) << c.what;
        EXPECT_EQ(could_capture(i, t, side), c.by_attack || c.by_fire || c.by_capture) << c.what;
        EXPECT_EQ(capture_chance(i, t, side), c.chance) << c.what;
    }
}

// A gate that stops the attempt must do so before anything happens: no report, no experience and
// no random number drawn. The passing cases show that the same board otherwise leads to a capture.
TEST_F(CaptureTest, AttemptGates)
{
    struct Case {
        const char *what;
        std::function<void(CaptureTest &)> setup;
        bool captured;
    };
    const Case cases[] = {
        {"a sure capture", [](CaptureTest &) {}, true},
        {"without the tech to own the type",
         [](CaptureTest &) { utypes[utype("tank")].tech_to_own = 5; }, false},
        {"a dead captor", [](CaptureTest &t) { t.captor->hp = 0; }, false},
        {"no chance", [](CaptureTest &) { table("capture-chance", "infantry", "tank", 0); }, false},
        {"a captor that cannot stand on the terrain",
         [](CaptureTest &) {
             pelko_test::set_table("unit-size-in-terrain", utype("infantry"), ttype("plains"), 20);
         }, false},
        {"... unless the target bridges it",
         [](CaptureTest &) {
             // The captor is still too big for the plains, as in the case before. The bridge entry
             // of the target for the captor's type is what lets the attempt go on.
             pelko_test::set_table("unit-size-in-terrain", utype("infantry"), ttype("plains"), 20);
             table("bridge", "tank", "infantry", 1);
         }, true},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        // This is set before the case's own changes, so that the "no chance" case can override it
        // with 0. At 100 the capture does not hang on a roll.
        table("capture-chance", "infantry", "tank", 100);
        c.setup(*this);
        // Reports and calls made while the board was being set up are thrown away here, so the
        // lists compared below come from the attempt alone.
        headless::clear();
        const int32_t before = randstate;
        attempt_capture(captor, prey);
        EXPECT_EQ(prey->side == sides[3], c.captured) << c.what;
        std::vector<std::string> want;
        if (c.captured)
            want.push_back(report("capture", captor, prey));
        EXPECT_EQ(capture_reports(), want) << c.what;
        EXPECT_EQ(captor->cxp, c.captured ? 3 : 0) << c.what;
        // The state is compared only for failures, since a capture goes on to the taking over,
        // which can draw numbers of its own.
        if (!c.captured) {
            EXPECT_EQ(randstate, before) << c.what;
        }
    }
}

TEST_F(CaptureTest, DetonationChanceComesBeforeTheDetonatedFlag)
{
    // The base has gone off before: the detonation chance is still drawn,
    // then the capture chance; nothing goes off.
    setup("base");
    // Both chances lie strictly between 0 and 100, because a chance of 0 or 100 is settled without
    // a draw and the order of the two would not show.
    table("capture-chance", "infantry", "base", 50);
    table("detonate-on-capture", "base", "infantry", 50);
    prey->flags |= 1;
    const int32_t before = randstate;
    // The attempt is played out in advance: this first number stands for the detonation chance and
    // is thrown away, the second decides the capture. If the flag were looked at before the draw,
    // the attempt would use one number less and both the final state and the outcome could differ.
    xrandom(100);
    const bool want = xrandom(100) < 50;
    const int32_t after = randstate;
    randstate = before;
    attempt_capture(captor, prey);
    EXPECT_EQ(randstate, after);
    EXPECT_EQ(prey->side == sides[3], want);
    // hp2 carries the damage still pending, so equal values mean that the blast did not touch the
    // captor.
    EXPECT_EQ(captor->hp2, captor->hp);
}

TEST_F(CaptureTest, DetonationOnCaptureIsCommitted)
{
    struct Case {
        const char *what;
        int base_hp;
        bool captured;
    };
    // The base's blast hurts the infantry next door, and costs the base 2
    // hp; the damage is pending during the attempt and committed at its
    // end, so a base with 2 hp is taken over and then dies.
    const Case cases[] = {
        {"the base survives its blast and is taken", 10, true},
        {"the base dies of its blast once it is committed", 2, false},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup("base");
        table("detonate-on-capture", "base", "infantry", 100);
        // Both values are set together. If hp2 kept its old value, the difference would count as a
        // pending change and be committed with the blast.
        prey->hp = prey->hp2 = static_cast<int16_t>(c.base_hp);
        headless::clear();
        attempt_capture(captor, prey);
        EXPECT_TRUE(nothing_pending()) << c.what;
        EXPECT_LT(captor->hp, 4) << c.what;
        // With 10 hp the base loses 2 and stays in green hands. With 2 hp it is left with none, so
        // the test asks for life before it looks at the side.
        EXPECT_EQ(alive(prey) && prey->side == sides[3], c.captured) << c.what;
        EXPECT_EQ(alive(prey), c.base_hp > 2) << c.what;
    }
}

// Protections are percentages applied one after the other to a chance that starts at 100. For the
// friendly base, 70 against the captor gives 70, and 80 for the ship then gives 56.
TEST_F(CaptureTest, ProtectionsScaleTheChance)
{
    struct Case {
        const char *what;
        std::function<void(CaptureTest &)> setup;
        int chance;
    };
    const Case cases[] = {
        {"the ship alone", [](CaptureTest &) {}, 100},
        {"a complete occupant protects it",
         [](CaptureTest &t) {
             // An occupant is first placed in the ship's cell, then taken off the map and put
             // aboard; the later tests load their transports in the same order.
             a_unit *o = place(utype("infantry"), t.sides[1], 4, 2);
             leave_cell(o);
             enter_transport(o, t.prey);
         }, 80},
        {"an incomplete occupant does not",
         [](CaptureTest &t) {
             a_unit *o = place(utype("infantry"), t.sides[1], 4, 2);
             leave_cell(o);
             enter_transport(o, t.prey);
             o->cp = 0;
         }, 100},
        {"a unit of its side in the stack",
         [](CaptureTest &t) {
             place(utype("tank"), t.sides[1], 4, 2);
             table("stack-protection", "tank", "ship", 50);
         }, 50},
        {"a unit of a friendly side is no stack protection",
         [](CaptureTest &t) {
             // The same unit that would halve the chance on the ship's own side changes nothing on
             // a friendly one. Cellwide protection reaches further: the next case takes its base
             // from this very side.
             place(utype("tank"), t.sides[2], 4, 2);
             table("stack-protection", "tank", "ship", 50);
         }, 100},
        {"a friendly base guards the whole cell, against then for",
         [](CaptureTest &t) {
             place(utype("base"), t.sides[2], 4, 2);
             table("cellwide-protection-against", "base", "infantry", 70);
             table("cellwide-protection-for", "base", "ship", 80);
         }, 56},
        {"a base of a side that does not trust the ship's",
         [](CaptureTest &t) {
             place(utype("base"), t.sides[3], 4, 2);
             table("cellwide-protection-against", "base", "infantry", 70);
         }, 100},
        {"rounding follows each factor",
         [](CaptureTest &t) {
             // In whole numbers, 100 * 33 / 100 is 33 and 33 * 33 / 100 is 10, with the remainder
             // of 89 dropped.
             place(utype("tank"), t.sides[1], 4, 2);
             table("stack-protection", "tank", "ship", 33);
             table("cellwide-protection-for", "tank", "ship", 33);
         }, 10},
    };
    for (const Case &c : cases) {
        // The scaled chance cannot be read directly, so it is inferred from many rolls. With a
        // chance of 56, a roll of 60 must fail; code that missed the second factor would work with
        // 70 and capture.
        for (int seed = 1; seed <= 25; ++seed) {
            reset_engine();
            sides.clear();
            setup("ship");
            // The combat game asks for tech to own a ship.
            const int ship = utype("ship");
            ASSERT_NE(captor->side->tech, nullptr);
            // Without enough tech the attempt would stop at the gate shown in AttemptGates, before
            // any protection is looked at.
            captor->side->tech[ship] = static_cast<int16_t>(u_tech_to_own(ship));
            c.setup(*this);
            randstate = seed * 7919;
            // The roll is read after the case's setup and right before the attempt, so that it is
            // the very number the capture chance will draw.
            const int roll = next_roll();
            attempt_capture(captor, prey);
            const bool want = c.chance >= 100 || roll < c.chance;
            EXPECT_EQ(prey->side == sides[3], want) << c.what << " seed " << seed;
            // Experience is the same for success and failure, as long as the chance has not fallen
            // to 0.
            EXPECT_EQ(captor->cxp, 3) << c.what;
        }
    }
}

// A captor that came out of a transport and cannot stand on the target's land is lost when it
// fails; the other two only report that the target resisted. The unit's fate and the kind of
// report must agree.
TEST_F(CaptureTest, FailuresReportResistOrSlaughter)
{
    struct Case {
        const char *what;
        bool in_ship, unfit;
        const char *kind;
        bool dies;
    };
    const Case cases[] = {
        {"on its own feet", false, false, "resist", false},
        {"from a ship, fit to stand", true, false, "resist", false},
        {"from a ship, unable to stand on the land", true, true, "resist/slaughter", true},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        // Every attempt fails: the tank's own cellwide protection is total.
        table("cellwide-protection-for", "tank", "tank", 0);
        if (c.in_ship) {
            a_unit *ship = place(utype("ship"), sides[3], 3, 2);
            leave_cell(captor);
            enter_transport(captor, ship);
        }
        if (c.unfit) {
            // The infantry is too big for the plains, yet the tank bridges them for it. Without
            // the bridge entry the attempt would end at the terrain gate, with no report and no
            // slaughter.
            pelko_test::set_table("unit-size-in-terrain", utype("infantry"), ttype("plains"), 20);
            table("bridge", "tank", "infantry", 1);
        }
        headless::clear();
        attempt_capture(captor, prey);
        EXPECT_EQ(capture_reports(), std::vector<std::string>{report(c.kind, captor, prey)})
            << c.what;
        EXPECT_EQ(!alive(captor), c.dies) << c.what;
        EXPECT_EQ(prey->side, sides[1]) << c.what;
        // The chance fell to 0: no experience either way.
        EXPECT_EQ(captor->cxp, 0) << c.what;
    }
}

TEST_F(CaptureTest, ExperienceOnAFailedAttemptWithAChance)
{
    setup();
    table("capture-chance", "infantry", "tank", 50);
    prey->cxp = 10;    // the tank's "cxp-max": it gains nothing more
    captor->cxp = 19;  // below the infantry's 20: its whole gain counts
    randstate = 1;
    // Steps the generator until the coming roll is 50 or more, which makes the attempt at a chance
    // of 50 fail. The number drawn in the loop itself is of no interest.
    while (next_roll() < 50)
        xrandom(2);
    attempt_capture(captor, prey);
    EXPECT_EQ(prey->side, sides[1]);
    // 19 + 3 is 22: the limit decides whether a unit gains at all, but does not cut the gain down.
    // The tank, already at its limit, stays at 10.
    EXPECT_EQ(captor->cxp, 22);
    EXPECT_EQ(prey->cxp, 10);
    EXPECT_EQ(capture_reports(), std::vector<std::string>{report("resist", captor, prey)});
}

TEST_F(CaptureTest, TakingOverTable)
{
    struct Case {
        const char *what;
        std::function<void(CaptureTest &)> setup;
        // A target that dies in the taking over leaves no capture report, so a null here also
        // means that the list must be empty.
        const char *kind;   // report, or null when the target dies
        int side;           // the side it ends on
        int morale;
        int reason;         // the loss when it dies
    };
    const Case cases[] = {
        {"captured: morale halves", [](CaptureTest &) {}, "capture", 3, 2, 0},
        {"freed by a side that trusts its original side",
         [](CaptureTest &t) {
             // The prey is a sides[2] unit held by sides[3], and the captor moves to sides[1]. It
             // therefore ends on neither its holder's side nor the captor's, and its morale ends
             // at 7 instead of being halved.
             set_unit_origside(t.prey, t.sides[2]);
             set_unit_side(t.prey, t.sides[3]);
             set_unit_side(t.captor, t.sides[1]);
         }, "liberate", 2, 7, 0},
        {"scuttled", [](CaptureTest &) { table("scuttle-chance", "infantry", "infantry", 100); },
         nullptr, 1, 0, H_UNIT_DISBANDED},
        {"a side that may not have it",
         [](CaptureTest &) { utypes[utype("infantry")].type_per_side_max = 0; }, nullptr, 1, 0,
         H_UNIT_KILLED},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup("infantry");
        prey->morale = 4;
        c.setup(*this);
        headless::clear();
        // This is the taking over alone: the chance, the gates and the roll belong to
        // attempt_capture() and play no part here.
        capture_unit(captor, prey, H_UNIT_CAPTURED);
        if (c.kind != nullptr) {
            EXPECT_TRUE(alive(prey)) << c.what;
            EXPECT_EQ(capture_reports(), std::vector<std::string>{report(c.kind, captor, prey)})
                << c.what;
            EXPECT_EQ(prey->side, sides[c.side]) << c.what;
            EXPECT_EQ(prey->morale, c.morale) << c.what;
        } else {
            EXPECT_FALSE(alive(prey)) << c.what;
            EXPECT_TRUE(capture_reports().empty()) << c.what;
        }
    }
}

// A unit taken over keeps the share of its experience that its type's
// "cxp-on-capture-effect" says, never above its maximum.
TEST_F(CaptureTest, ExperienceOfAUnitTakenOver)
{
    // The product is divided by 100 and rounded down: 7 at 50 percent is 3.5 and becomes 3. Only
    // then is it held to the maximum: 3 at 300 percent is 9 and stays, while 8 gives 24 and
    // becomes 10.
    struct Case {
        int effect, cxp;
        int want;
    };
    // The tank's maximum is 10.
    const Case cases[] = {
        {50, 8, 4}, {50, 7, 3}, {100, 8, 8}, {0, 8, 0}, {300, 3, 9}, {300, 8, 10},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup("tank");
        // The expected values rest on this maximum, so a change in the game's data stops the test
        // here instead of giving puzzling numbers below.
        ASSERT_EQ(u_cxp_max(prey->type), 10);
        utypes[prey->type].cxp_on_capture_effect = static_cast<int16_t>(c.effect);
        prey->cxp = static_cast<int16_t>(c.cxp);
        capture_unit(captor, prey, H_UNIT_CAPTURED);
        ASSERT_TRUE(alive(prey));
        ASSERT_EQ(prey->side, sides[3]);
        EXPECT_EQ(prey->cxp, c.want) << c.effect << " on " << c.cxp;
    }
}

TEST_F(CaptureTest, OccupantsAtTwoDepths)
{
    // A red base holds a red ship holding red infantry; green infantry
    // takes the base.  The escape chance is the captor's against the
    // occupant: the ship's own entry for its sailor (100) plays no part.
    struct Case {
        const char *what;
        std::function<void()> setup;
        // The later fields depend on the earlier ones: the side of a dead unit is not looked at,
        // and a sailor that escaped is checked for its old side and an empty transport instead.
        bool ship_alive, ship_green, sailor_alive, sailor_green, sailor_escaped;
    };
    const Case cases[] = {
        {"both go over", [] { table("capture-chance", "infantry", "infantry", 100); }, true,
         true, true, true, false},
        {"the sailor cannot be taken and dies", [] {}, true, true, false, false, false},
        {"the ship scuttles", [] { table("scuttle-chance", "ship", "infantry", 100); }, false,
         false, false, false, false},
        {"the sailor escapes",
         [] {
             table("occupant-escape-chance", "infantry", "infantry", 100);
             table("capture-chance", "infantry", "infantry", 100);
         }, true, true, true, false, true},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup("base");
        // The nesting is built from the outside in: the ship enters the base, then the sailor
        // enters the ship. Only the ship is a direct occupant of the captured unit, so the sailor
        // tests the second depth.
        a_unit *ship = place(utype("ship"), sides[1], 4, 2);
        leave_cell(ship);
        enter_transport(ship, prey);
        a_unit *sailor = place(utype("infantry"), sides[1], 4, 2);
        leave_cell(sailor);
        enter_transport(sailor, ship);
        c.setup();
        headless::clear();
        capture_unit(captor, prey, H_UNIT_CAPTURED);
        EXPECT_EQ(prey->side, sides[3]) << c.what;
        EXPECT_EQ(alive(ship), c.ship_alive) << c.what;
        if (c.ship_alive) {
            EXPECT_EQ(ship->side == sides[3], c.ship_green) << c.what;
        }
        EXPECT_EQ(alive(sailor), c.sailor_alive) << c.what;
        if (c.sailor_alive && !c.sailor_escaped) {
            EXPECT_EQ(sailor->side == sides[3], c.sailor_green) << c.what;
        }
        if (c.sailor_escaped) {
            EXPECT_EQ(sailor->side, sides[1]) << c.what;
            EXPECT_EQ(sailor->transport, nullptr) << c.what;
            const auto reports = capture_reports();
            // The report is searched for in the list, since the taking over of the base and of the
            // ship can add reports of their own.
            EXPECT_NE(std::find(reports.begin(), reports.end(), report("escape", captor, sailor)),
                      reports.end())
                << c.what;
        }
    }
}

TEST_F(CaptureTest, TrustedOccupantsAreLeftAlone)
{
    setup("ship");
    // A blue sailor in the red ship; the captor's side is red's friend.
    set_unit_side(captor, sides[2]);
    // The ship now belongs to sides[3], while the sailor placed next shares the captor's new side,
    // sides[2].
    set_unit_side(prey, sides[3]);
    a_unit *sailor = place(utype("infantry"), sides[2], 4, 2);
    leave_cell(sailor);
    enter_transport(sailor, prey);
    // A certain scuttle makes the test sharp: an occupant treated like an enemy's would die here,
    // so a living sailor proves that it was passed over.
    table("scuttle-chance", "infantry", "infantry", 100);
    capture_unit(captor, prey, H_UNIT_CAPTURED);
    EXPECT_TRUE(alive(sailor));
    EXPECT_EQ(sailor->transport, prey);
}

TEST_F(CaptureTest, KnowledgeOfTheCapturedSide)
{
    // The captured tank shows where the red ship is; the ship always shows
    // itself, so the green coverage there grows by one, up to the limit.
    struct Case {
        const char *what;
        int coverage, want;
    };
    const Case cases[] = {
        {"unseen before", 0, 1},
        {"seen already", 2, 3},
        {"at the limit of the count", INT16_MAX, INT16_MAX},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup("tank");
        table("see-others-if-captured", "tank", "ship", 100);
        a_unit *ship = unit("red-ship");
        ASSERT_NE(ship, nullptr);
        give_display(sides[3]);
        // The coverage layer has to exist before a count can be written into it, so the view is
        // set up first.
        init_view(sides[3]);
        ASSERT_NE(sides[3]->coverage, nullptr);
        // The count is a 16-bit number. At INT16_MAX one more would wrap round to a negative
        // value, which is why the last case expects it to stay put.
        sides[3]->coverage[cell_index(ship->x, ship->y)] = static_cast<int16_t>(c.coverage);
        utypes[utype("ship")].see_always = 1;
        headless::clear();
        capture_unit(captor, prey, H_UNIT_CAPTURED);
        const auto notes = notice_texts();
        EXPECT_NE(std::find(notes.begin(), notes.end(), "Enemy information fell into your hands!"),
                  notes.end())
            << c.what;
        EXPECT_EQ(side_coverage_at(sides[3], ship->x, ship->y), c.want) << c.what;
    }
}

TEST_F(CaptureTest, NoKnowledgeFromIndependents)
{
    setup("tank");
    table("see-others-if-captured", "tank", "infantry", 100);
    // The entry of 100 would give knowledge for certain from an ordinary side. Only the change of
    // owner explains why no notice appears, while the capture itself still goes through.
    set_unit_side(prey, indepside);
    give_display(sides[3]);
    headless::clear();
    capture_unit(captor, prey, H_UNIT_CAPTURED);
    const auto notes = notice_texts();
    EXPECT_EQ(std::find(notes.begin(), notes.end(), "Enemy information fell into your hands!"),
              notes.end());
    EXPECT_EQ(prey->side, sides[3]);
}

TEST_F(CaptureTest, DrawSequenceWithOccupants)
{
    // A red ship holding two red sailors; each chance is set so that it
    // draws (1..99).  By hand: the ship's scuttle chance; per sailor its
    // escape chance, then (staying) its scuttle chance; the sailors go over
    // or die by their capture chance (no draw); morale draws for each
    // changed unit whose hundredths are not whole; the terrain chance once;
    // one chance per red unit still in play; the people are off.
    setup("ship");
    a_unit *s1 = place(utype("infantry"), sides[1], 4, 2);
    leave_cell(s1);
    enter_transport(s1, prey);
    a_unit *s2 = place(utype("infantry"), sides[1], 4, 2);
    leave_cell(s2);
    enter_transport(s2, prey);
    // A chance of 1 still costs a draw but hardly ever comes true, whereas the 100 for capturing
    // the sailors costs none. This makes the draws countable while the sailors go over.
    table("scuttle-chance", "ship", "infantry", 1);
    table("occupant-escape-chance", "infantry", "infantry", 1);
    table("scuttle-chance", "infantry", "infantry", 1);
    table("capture-chance", "infantry", "infantry", 100);
    utypes[utype("ship")].see_terrain_if_captured = 50;
    table("see-others-if-captured", "ship", "infantry", 50);
    s1->morale = 3;
    s2->morale = 3;
    // Find a state where no one escapes or scuttles.
    randstate = 11;
    // Looks for a state whose next five numbers are all at least 1. The draws are grouped
    // differently from the real order, which is harmless because all five face the same threshold
    // of 1. The || may skip a draw, but only when the state is rejected anyway.
    for (;;) {
        const int32_t start = randstate;
        const bool a = xrandom(100) < 1;
        const bool b = xrandom(100) < 1 || xrandom(100) < 1;
        const bool d = xrandom(100) < 1 || xrandom(100) < 1;
        randstate = start;
        if (!a && !b && !d)
            break;
        // The state was put back above, so it has to be moved on here or the loop would test the
        // same numbers for ever.
        xrandom(2);
    }
    const int32_t start = randstate;
    // Counted before the capture, while the red list is still complete. The two sailors are left
    // out because they have changed sides by the time the knowledge chances are drawn. With two
    // other infantry in play, for example, the total would be 1 + 4 + 1 + 2 = 8.
    int red_in_play = 0;
    for (a_unit *u = sides[1]->unithead->next; u != sides[1]->unithead; u = u->next)
        if (in_play(u) && u->type == utype("infantry") && u != s1 && u != s2)
            ++red_in_play;
    // 1 scuttle + 2 x (escape, scuttle) + morale: the sailors are red on a
    // green side, so it halves (no draw) + 1 terrain + one per red
    // infantry still in play (the other types have no chance: no draw).
    const int want = 1 + 2 * 2 + 1 + red_in_play;
    capture_unit(captor, prey, H_UNIT_CAPTURED);
    EXPECT_EQ(prey->side, sides[3]);
    EXPECT_EQ(s1->side, sides[3]);
    EXPECT_EQ(s2->side, sides[3]);
    EXPECT_EQ(draws_between(start, randstate), want);
}

// The check still answers 36 when the tank's cover is total, so protections count only once the
// action is carried out. The point is spent either way: 4 becomes 3 after success and after
// failure.
TEST_F(CaptureTest, ActionResultsAndPoints)
{
    struct Case {
        const char *what;
        int protection;
        int result;
    };
    const Case cases[] = {
        {"a sure capture", 100, 60},
        {"a capture the tank's own cover makes hopeless", 0, 59},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        table("capture-chance", "infantry", "tank", 100);
        table("cellwide-protection-for", "tank", "tank", c.protection);
        set_acp(captor, 4);
        ASSERT_EQ(check_capture_action(captor, captor, prey), 36) << c.what;
        EXPECT_EQ(do_capture_action(captor, captor, prey), c.result) << c.what;
        EXPECT_EQ(acp(captor), 3) << c.what;
    }
}

TEST_F(CaptureTest, PrepareStoresTheTarget)
{
    setup();
    // The refused call comes first, while the next action is still empty; after a successful one,
    // a type of 0 could no longer show that nothing was stored.
    EXPECT_EQ(prep_capture_action(captor, captor, nullptr), 0);
    EXPECT_EQ(captor->act->nextaction.type, 0);
    EXPECT_EQ(prep_capture_action(captor, captor, prey), 1);
    EXPECT_EQ(captor->act->nextaction.type, 7);
    // The target is kept by its id and not as a pointer, and the acted-upon unit is the captor
    // itself.
    EXPECT_EQ(captor->act->nextaction.args[0], prey->id);
    EXPECT_EQ(captor->act->nextaction.actee, captor->id);
}

// Garrisoning takes hit points from the captor, which has 4: a cost of 1 leaves 3, and a cost of 4
// uses it up. Control of the cell passes only when the tank's range there is 0 or more; at -1 it
// stays with side 1.
TEST_F(CaptureTest, GarrisonControlAndTheOldSidesLook)
{
    struct Case {
        const char *what;
        int garrison_hp, control_range;
        bool captor_stays, controlled;
    };
    const Case cases[] = {
        {"nothing left behind, no control", 0, -1, true, false},
        {"part of the captor stays behind", 1, -1, true, false},
        {"the whole captor garrisons it", 4, -1, false, false},
        {"the tank takes control of its cell", 0, 0, true, true},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        // The control layer must be allocated before a cell of it can be set. The cell starts
        // under the old side, so that a change to 3 can only come from the capture.
        allocate_area_control_sides();
        set_control_side_at(4, 2, 1);
        table("hp-to-garrison", "infantry", "tank", c.garrison_hp);
        pelko_test::set_table("control-range", utype("tank"), ttype("plains"), c.control_range);
        headless::clear();
        capture_unit(captor, prey, H_UNIT_CAPTURED);
        EXPECT_EQ(prey->side, sides[3]) << c.what;
        EXPECT_EQ(captor->x >= 0 && alive(captor), c.captor_stays) << c.what;
        if (c.captor_stays) {
            EXPECT_EQ(captor->hp, 4 - c.garrison_hp) << c.what;
        }
        EXPECT_EQ(control_side_at(4, 2), c.controlled ? 3 : 1) << c.what;
        // The old side looks at the cell again.
        bool redrawn = false;
        // The recorded calls are searched for a redraw of cell (4, 2) for the old side. The number
        // of arguments is tested before they are read, because calls of different kinds share this
        // list.
        for (const auto &call : headless::calls())
            if (call.name == "update_cell_display" && call.side == sides[1] && call.args.size() >= 2
                && call.args[0] == 4 && call.args[1] == 2)
                redrawn = true;
        EXPECT_TRUE(redrawn) << c.what;
    }
}

TEST_F(CaptureTest, TerrainKnowledgeOfTheCapturedSide)
{
    struct Case {
        const char *what;
        bool old_keeps_view;
        int want;  // the captor side's view of (8, 6) afterwards
    };
    const Case cases[] = {
        {"the old side's view passes on", true, 3},
        {"an old side without a view gives the present terrain", false, 0},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        // At 100 the terrain knowledge passes on for certain, without depending on a roll.
        utypes[utype("tank")].see_terrain_if_captured = 100;
        give_display(sides[3]);
        init_view(sides[3]);
        ASSERT_NE(sides[3]->terrain_view, nullptr);
        const int idx = cell_index(8, 6);
        // The green view of this cell is blanked after init_view(), so that whatever is found
        // there later was written by the capture.
        sides[3]->terrain_view[idx] = 0;
        // The view stores the terrain plus one, which leaves 0 free for a cell not seen. This is
        // the value expected when the old side has no view to hand on.
        int want = terrain_at(8, 6) + 1;
        if (c.old_keeps_view) {
            init_view(sides[1]);
            ASSERT_NE(sides[1]->terrain_view, nullptr);
            // When the old side has a view, its stored value must be copied as it is, even where
            // it differs from the present terrain.
            sides[1]->terrain_view[idx] = static_cast<uint8_t>(c.want);
            want = c.want;
        }
        headless::clear();
        capture_unit(captor, prey, H_UNIT_CAPTURED);
        EXPECT_EQ(sides[3]->terrain_view[idx], want) << c.what;
        const auto notes = notice_texts();
        EXPECT_NE(std::find(notes.begin(), notes.end(), "Enemy information fell into your hands!"),
                  notes.end())
            << c.what;
    }
}

}  // namespace
}  // namespace movetest
