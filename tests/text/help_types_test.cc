// The help topics of unit, material, terrain and advance types, from a
// module whose types open each part of a topic in one type and leave it
// closed in another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "tests/text/help_support.h"
#include "text/help.h"
#include "world/side.h"
#include "world/world.h"

namespace {

using Texts = std::vector<std::string>;

// The texts from here on are whole topics compared for equality, so every space and blank line in
// them counts. This type opens the least: no action points, no movement and no combat part. "Can
// never see other units" stands for vision range -1.
const char *const utype_rubble =
    "----- what is left -----\n"
    "\n"
    "     (point value 1)\n"
    "Does not act.\n"
    "Does not move.\n"
    "Hit Points (HP): 1.\n"
    "\n"
    "Vision:\n"
    "0% chance to be seen at outset of game.\n"
    "0% chance to be seen at outset of game if independent.\n"
    "Not always seen even if terrain has been seen.\n"
    "Occupants not seen even if unit has been seen.\n"
    "Can never see other units.\n"
    "\n"
    "Material Handling:\n"
    "  fuel (none)\n"
    "  ammo (none)\n"
    "\n"
    "Required advances to build: None.\n"
    "\n";

// The rock cannot act, yet it has a combat part, because it becomes rubble when destroyed;
// WreckedTypeOutOfRange relies on that being the only reason for the part. Vision range 0 gives
// the sentence about its own location, and the notes come between the point value and the
// abilities.
const char *const utype_rock =
    "     (point value 3)\n"
    "Notes:\n"
    "Heavy. \n"
    "\n"
    "\n"
    "Does not act.\n"
    "Cannot be controlled directly by side.\n"
    "MP to enter cell: 1  all terrain types.\n"
    "Uses 1 ACP to move.\n"
    "Hit Points (HP): 5.\n"
    "\n"
    "Combat:\n"
    "Hit chances are 0% vs all unit types.\n"
    "Damage is 0 vs all unit types.\n"
    "Becomes rubble when destroyed.\n"
    "\n"
    "Vision:\n"
    "0% chance to be seen at outset of game.\n"
    "0% chance to be seen at outset of game if independent.\n"
    "Not always seen even if terrain has been seen.\n"
    "Occupants not seen even if unit has been seen.\n"
    "Can see other units at own location.\n"
    "\n"
    "Material Handling:\n"
    "  fuel (none)\n"
    "  ammo (none)\n"
    "\n"
    "Required advances to build: None.\n"
    "\n"
    "\n"
    "Fate if side loses:  100% chance to vanish.\n";

// A table with the same value for all types is told in one phrase, "vs all unit types"; otherwise
// the common value comes first and the exceptions after it, as in "1 by default, 5  sea". Speed
// 100 and vision range 1 are the ordinary values and get no sentence. The sea makes this type
// vanish, where the runner is wrecked.
const char *const utype_walker =
    "     (point value 1)\n"
    "Gets 1 action point (ACP) each turn.\n"
    "MP to enter cell: 1 by default, 5  sea.\n"
    "Uses 1 ACP to move.\n"
    "Hit Points (HP): 10.\n"
    "Vanishes if in: false by default, true  sea.\n"
    "Combat experience (CXP) maximum: 20.\n"
    "Morale maximum: 10, recover 2 each turn.\n"
    "\n"
    "Combat:\n"
    "Can attack (ACP 1 vs all unit types).\n"
    "Hit chances are 0% by default, 50% vs runner.\n"
    "Effect of attacker's terrain is *1.00 by default, *1.50 in plains.\n"
    "Damage is 0 by default, 1 vs runner.\n"
    "Can capture (ACP 0 by default, 1 vs rock).\n"
    "Chance to capture: 0% by default, 30% vs rock.\n"
    "\n"
    "Vision:\n"
    "50% chance to be seen at outset of game.\n"
    "0% chance to be seen at outset of game if independent.\n"
    "Always seen if terrain has been seen.\n"
    "Occupants not seen even if unit has been seen.\n"
    "\n"
    "Material Handling:\n"
    "  fuel, 10 storage (4 at start of game), receive from up to 3 cells away\n"
    "  ammo (none)\n"
    "\n"
    "Required advances to build: wheel.\n"
    "\n"
    "\n"
    "Fate if side loses:  100% chance to wreck.\n";

// Speed 150 is shown as the ratio 1.50. Firing without hit chances or damages of its own is told
// as the same as regular combat. The fuel entry has no part about the start of the game, because
// the runner starts with none. The partial fates share one line, the chance to surrender being a
// table over unit types.
const char *const utype_runner =
    "     (point value 1)\n"
    "Gets 3 action points (ACP) each turn.\n"
    "Normal speed (MP/ACP ratio) is 1.50.\n"
    "MP to enter cell: 1 by default, 2  sea.\n"
    "Uses 1 ACP to move.\n"
    "Hit Points (HP): 4.  Recovers by 0.50 HP each turn, if over 2 HP.\n"
    "Immediate wreck if in: false by default, true  sea.\n"
    "\n"
    "Combat:\n"
    "Can fire (1 ACP), at ranges up to 3.\n"
    "Hit chances are 0% by default, 60% vs walker.\n"
    "Hit chances if firing same as for regular combat.\n"
    "Damage is 0 vs all unit types.\n"
    "Damages if firing same as for regular combat.\n"
    "If attacked, effect of own terrain is *1.00 by default, *0.75 in plains.\n"
    "\n"
    "Vision:\n"
    "0% chance to be seen at outset of game.\n"
    "0% chance to be seen at outset of game if independent.\n"
    "Not always seen even if terrain has been seen.\n"
    "Occupants not seen even if unit has been seen.\n"
    "Can see units up to 5 cells away.\n"
    "Vision is line-of-sightbending by 50%.\n"
    "\n"
    "Material Handling:\n"
    "  fuel, 6 storage, send up to 2 cells away\n"
    "  ammo, needs 1 (weapons or equipment) to fire\n"
    "\n"
    "Required advances to build: None.\n"
    "\n"
    "10% chance to spy, on units up to 2 away.\n"
    "1.50% chance of revolt.\n"
    "\n"
    "Fate if side loses:  25% chance to vanish  1% chance to revolt  chance to surrender to nearby unit, 0% by default, 20% to walker.\n";

// The ability to detonate is enough to open the detonation lines, even though its damages and
// ranges are all 0. Such tables are then written out as 0 for all unit types and not left out.
const char *const utype_bomb =
    "     (point value 1)\n"
    "Gets 2 action points (ACP) each turn.\n"
    "MP to enter cell: 1  all terrain types.\n"
    "Uses 1 ACP to move.\n"
    "Hit Points (HP): 5.\n"
    "\n"
    "Combat:\n"
    "Hit chances are 0% vs all unit types.\n"
    "Damage is 0 vs all unit types.\n"
    "Can detonate self (1 ACP).\n"
    "Detonation damage at ground zero is 0  all unit types.\n"
    "Detonation damage to adjacent units is 0  all unit types.\n"
    "Range of detonation effect on units is 0  all unit types.\n"
    "Always destroyed by detonation.\n"
    "\n"
    "Vision:\n"
    "0% chance to be seen at outset of game.\n"
    "0% chance to be seen at outset of game if independent.\n"
    "Not always seen even if terrain has been seen.\n"
    "Occupants not seen even if unit has been seen.\n"
    "\n"
    "Material Handling:\n"
    "  fuel (none)\n"
    "  ammo (none)\n"
    "\n"
    "Required advances to build: None.\n"
    "\n";

// Having action points does not imply movement: this type gets 2 and still does not move, so the
// lines on entering cells are missing. Creating and building have an exception for the walker
// only. The auto-repair line comes last, and UnitTypeVariants appends the designers' part straight
// after it.
const char *const utype_factory =
    "     (point value 1)\n"
    "Gets 2 action points (ACP) each turn.\n"
    "Does not move.\n"
    "Hit Points (HP): 1.\n"
    "Generic capacity for units is 4.\n"
    "Construction points (CP): 10.\n"
    "\n"
    "Construction:\n"
    "ACP to create: 0 by default, 1  walker.\n"
    "ACP to build: 0 by default, 1  walker.\n"
    "Can finish building self at 5 cp, will add 2 cp per action.\n"
    "Can build at own location.\n"
    "\n"
    "Vision:\n"
    "0% chance to be seen at outset of game.\n"
    "0% chance to be seen at outset of game if independent.\n"
    "Not always seen even if terrain has been seen.\n"
    "Occupants not seen even if unit has been seen.\n"
    "\n"
    "Material Handling:\n"
    "  fuel (none)\n"
    "  ammo, 2 basic production, 20 storage (20 at start of game), receive from up to 1 cells away, send up to 1 cells away\n"
    "\n"
    "Required advances to build: wheel.\n"
    "\n"
    "Can auto-repair lost HP of other units: 0 by default, 50% chance of 2 (otherwise 1)  walker.\n";

// The same rules as in the unit topics, seen from the material: storage of 10 and 6, and receiving
// from 3 cells away. A list without entries reads "(none)", and a dash marks a direction without a
// distance. The initial quantities name units that start with something other than their full
// storage: the walker has 4 of 10 and the runner 0 of 6.
const char *const mtype_fuel =
    "1 of this represents 3 individuals.\n"
    "\n"
    "Base production: (none)\n"
    "\n"
    "Base consumption: (none)\n"
    "\n"
    "Storage: walker:10 runner:6 \n"
    "\n"
    "Consumption percentage as occupant: (none)\n"
    "\n"
    "Production as occupant: (none)\n"
    "\n"
    "ACP to extract: (none)\n"
    "\n"
    "\n"
    "Minimum required by a unit for the following activities.\n"
    "\n"
    "To act: (none)\n"
    "\n"
    "To move: (none)\n"
    "\n"
    "To attack: (none)\n"
    "\n"
    "To fire: (none)\n"
    "\n"
    "\n"
    "In addition to basic consumption.\n"
    "\n"
    "Consumption per move: (none)\n"
    "\n"
    "Consumption per attack: (none)\n"
    "\n"
    "Consumption per fire: (none)\n"
    "\n"
    "\n"
    "Any unit building another unit,\n"
    "needs (but does not necessarily use)\n"
    "the following minimum amounts for the given unit.\n"
    "Needed to create : (none)\n"
    "\n"
    "Needed to build : (none)\n"
    "\n"
    "\n"
    "Any building unit consumes as follows\n"
    "\n"
    "On creation of: (none)\n"
    "\n"
    "Per build of: (none)\n"
    "\n"
    "\n"
    "Any unit repairing other units needs/uses these amounts\n"
    "\n"
    "To be able to repair : (none)\n"
    "\n"
    "Consumption per repair of 1 HP for: (none)\n"
    "\n"
    "Distances that a unit can send or receive this material.\n"
    "Format is unit:send:receive.\n"
    "(NB Distances are free of terrain effects)\n"
    "walker:-:3 \n"
    "\n"
    "Initial unit quantities at game start:walker:4 runner:0 \n"
    "\n";

// With no number of individuals to tell, the first line stays blank. The factory is missing from
// the initial quantities because it starts with its full storage, 20 of 20. The runner is listed
// for firing, in step with its own topic, where ammo is needed to fire.
const char *const mtype_ammo =
    "\n"
    "\n"
    "Base production: factory:2 \n"
    "\n"
    "Base consumption: (none)\n"
    "\n"
    "Storage: factory:20 \n"
    "\n"
    "Consumption percentage as occupant: (none)\n"
    "\n"
    "Production as occupant: (none)\n"
    "\n"
    "ACP to extract: (none)\n"
    "\n"
    "\n"
    "Minimum required by a unit for the following activities.\n"
    "\n"
    "To act: (none)\n"
    "\n"
    "To move: (none)\n"
    "\n"
    "To attack: (none)\n"
    "\n"
    "To fire: runner:1 \n"
    "\n"
    "\n"
    "In addition to basic consumption.\n"
    "\n"
    "Consumption per move: (none)\n"
    "\n"
    "Consumption per attack: (none)\n"
    "\n"
    "Consumption per fire: (none)\n"
    "\n"
    "\n"
    "Any unit building another unit,\n"
    "needs (but does not necessarily use)\n"
    "the following minimum amounts for the given unit.\n"
    "Needed to create : (none)\n"
    "\n"
    "Needed to build : (none)\n"
    "\n"
    "\n"
    "Any building unit consumes as follows\n"
    "\n"
    "On creation of: (none)\n"
    "\n"
    "Per build of: (none)\n"
    "\n"
    "\n"
    "Any unit repairing other units needs/uses these amounts\n"
    "\n"
    "To be able to repair : (none)\n"
    "\n"
    "Consumption per repair of 1 HP for: (none)\n"
    "\n"
    "Distances that a unit can send or receive this material.\n"
    "Format is unit:send:receive.\n"
    "(NB Distances are free of terrain effects)\n"
    "factory:1:1 \n"
    "\n"
    "Initial unit quantities at game start:(none)\n"
    "\n";

// The multipliers are those of the unit topics turned round: the walker attacks at 1.50 from here
// and the runner defends at 0.75. Units at the ordinary 1.00 are not listed. Unlike in the
// material topics, an empty list is just a blank line, as with the units that vanish or wreck.
const char *const ttype_plains =
    "----- open land -----\n"
    "\n"
    "Generic unit capacity is 1.\n"
    "fuel:  Can store up to 10 (normally starts game with 10).\n"
    "  Sides will always know current amount accurately.\n"
    "Coatings:\n"
    "ice coats, depths 1 up to 4\n"
    "If exhausted of fuel, 25% chance to change to sea.\n"
    "\n"
    "\n"
    "Units able to enter, with given MP cost.\n"
    "walker:1 runner:1 bomb:1 \n"
    "\n"
    "Units able to leave, with given MP cost.\n"
    "rock:0 walker:0 runner:0 bomb:0 \n"
    "\n"
    "An attacker in this terrain, attacking the given units,\n"
    "has the following multiplier, ( > 1 = advantage).\n"
    "walker:*1.50 \n"
    "\n"
    "A defender in this terrain,\n"
    "has the following multiplier, ( < 1 = advantage).\n"
    "runner:*0.75 \n"
    "\n"
    "The following units vanish in this terrain.\n"
    "\n"
    "\n"
    "The following units wreck in this terrain.\n"
    "\n"
    "\n";

// No sentence on exhaustion appears, since the type named for it is not a terrain type. There is
// no fuel entry either, and both multiplier lists are blank. The walker, which would pay 5 MP and
// vanish here, is not among the units able to enter.
const char *const ttype_sea =
    "\n"
    "Notes:\n"
    "Wet. \n"
    "\n"
    "Represents water or other liquid.\n"
    "Generic unit capacity is 1.\n"
    "Coatings:\n"
    "ice coats, depths 0 up to 0\n"
    "\n"
    "\n"
    "Units able to enter, with given MP cost.\n"
    "runner:2 bomb:1 \n"
    "\n"
    "Units able to leave, with given MP cost.\n"
    "rock:0 walker:0 runner:0 bomb:0 \n"
    "\n"
    "An attacker in this terrain, attacking the given units,\n"
    "has the following multiplier, ( > 1 = advantage).\n"
    "\n"
    "\n"
    "A defender in this terrain,\n"
    "has the following multiplier, ( < 1 = advantage).\n"
    "\n"
    "\n"
    "The following units vanish in this terrain.\n"
    "walker \n"
    "\n"
    "The following units wreck in this terrain.\n"
    "runner \n"
    "\n";

// The three advances form a chain: fire leads to wheel, and both lead to cart. Fire is the start
// of it, so it has no prerequisites, and it names both of the others as needing it.
const char *const atype_fire =
    "Research points needed for discovery: 1.\n"
    "\n"
    "No prerequisites.\n"
    "\n"
    "Needed for: wheel, cart.\n"
    "\n"
    "Does not enable any new unit types.\n";

// The middle of the chain has both directions filled in. The types it enables are the two whose
// own topics name wheel as a required advance.
const char *const atype_wheel =
    "Research points needed for discovery: 1.\n"
    "\n"
    "Prerequisites: fire.\n"
    "\n"
    "Needed for: cart.\n"
    "\n"
    "Enables: walker, factory.\n";

// The end of the chain: prerequisites are listed, while the other two parts take their negative
// sentences.
const char *const atype_cart =
    "Research points needed for discovery: 1.\n"
    "\n"
    "Prerequisites: fire, wheel.\n"
    "\n"
    "Not needed for any further advances.\n"
    "\n"
    "Does not enable any new unit types.\n";


// There is no SetUp here that starts an engine, because the module differs between tests. Each
// test has to begin with load, or with the same steps done by hand as in StandardGame, before it
// reads a type or renders a topic. The engine is reset afterwards, so changed types and game-wide
// flags do not reach the next test.
class HelpTypesTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }

    // The warning count is set to zero after the engine has started and before the module is read.
    // The reports are cleared last, after the validity check, so what a test finds in report_texts
    // comes from making the topics and not from loading.
    static void load(const char *name)
    {
        modtest::init_engine();
        warnings_logged = 0;
        modtest::load_main_module(name);
        check_game_validity();
        headless::clear();
    }

    // An unknown name fails the test without stopping it, as a fatal assertion cannot be used in a
    // function that returns a value. Index 0 is returned so that the caller can go on with a real
    // type.
    static int type_named(const char *name)
    {
        for (int u = 0; u < numutypes; ++u)
            if (std::string(u_type_name(u)) == name)
                return u;
        ADD_FAILURE() << "no unit type " << name;
        return 0;
    }

    static std::string unit_text(const char *name)
    {
        return helptest::render(describe_utype, type_named(name));
    }

    // The text with the part from the first from up to (not including)
    // to taken out.
    static std::string without(const std::string &text, const std::string &from,
                               const std::string &to)
    {
        // The end is searched from the start of the cut, so an earlier match of it is not taken.
        // If the start is missing, the search for the end begins at 0, and each missing mark is
        // reported by itself. Cutting "abXcdY" from "X" to "Y" leaves "abY".
        size_t a = text.find(from);
        size_t b = text.find(to, a == std::string::npos ? 0 : a);
        EXPECT_NE(a, std::string::npos) << from;
        EXPECT_NE(b, std::string::npos) << to;
        if (a == std::string::npos || b == std::string::npos)
            return text;
        return text.substr(0, a) + text.substr(b);
    }
};

// Each type's whole topic: no action points (combat through a wreck type
// only), one and three action points, speed 100 and 150, vision ranges
// -1, 0, 1 and 5, a certain and partial fates, detonation, construction
// with self-build, and auto-repair.
TEST_F(HelpTypesTest, UnitTypes)
{
    load("help-types");
    struct Case {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"rubble", utype_rubble}, {"rock", utype_rock}, {"walker", utype_walker},
        {"runner", utype_runner}, {"bomb", utype_bomb}, {"factory", utype_factory},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(unit_text(c.name), c.expected) << c.name;
        // Rendering twice must give the same text, which would show anything a first call left
        // behind for the second.
        EXPECT_EQ(unit_text(c.name), unit_text(c.name)) << c.name;
    }
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
}

// See-all takes out the vision part, no economy the material part; with
// designers the internal names close the topic.
TEST_F(HelpTypesTest, UnitTypeVariants)
{
    load("help-types");
    set_g_see_all(1);
    // Both marks begin with a newline, so the blank line before the vision part goes with it and
    // the one before the material part stays.
    EXPECT_EQ(unit_text("walker"), without(utype_walker, "\nVision:\n", "\nMaterial Handling:\n"));
    EXPECT_EQ(unit_text("rubble"), without(utype_rubble, "\nVision:\n", "\nMaterial Handling:\n"));
    // Each flag goes back before the next is tried, so that every text differs from the plain one
    // in a single respect.
    set_g_see_all(0);
    set_g_economy(0);
    EXPECT_EQ(unit_text("runner"),
              without(utype_runner, "\nMaterial Handling:\n", "\nRequired advances"));
    set_g_economy(1);
    numdesigners = 1;
    EXPECT_EQ(unit_text("factory"), std::string(utype_factory)
                                        + "FOR DESIGNERS:\n"
                                          "Internal name is \"factory\".\n"
                                          "Short name is \"F\".\n"
                                          "New units get assigned a number.\n");
    // Self-units, sides and limits open the topic.
    int u = type_named("bomb");
    utypes[u].can_be_self = 1;
    utypes[u].self_changeable = 1;
    utypes[u].self_resurrects = 1;
    utypes[u].type_in_game_max = 4;
    utypes[u].type_per_side_max = 2;
    // This rule of the game, and not a field of the type, adds the words in brackets about always
    // having a self-unit.
    set_g_self_required(1);
    numdesigners = 0;
    const std::string text = unit_text("bomb");
    // "Gets 2" opens the ordinary part of this topic, so only what comes before it is compared
    // here. The rest is covered by UnitTypes.
    EXPECT_EQ(text.substr(0, text.find("Gets 2")),
              "     (point value 1)\n"
              "Can be self-unit; side may choose another to be self-unit; if dies, another "
              "becomes self-unit (must always have a self-unit during game).\n"
              "At most 4 allowed in a game.\n"
              "At most 2 allowed on each side in a game.\n");
}

// A wrecked type that names no unit type counts as none, with a warning:
// the rock then has no combat part at all.
TEST_F(HelpTypesTest, WreckedTypeOutOfRange)
{
    load("help-types");
    // Far past the last unit type of the module. The cut leaves everything outside the combat part
    // as it was, and the single report shows that one rendering complains once.
    utypes[type_named("rock")].wrecked_type = 500;
    EXPECT_EQ(unit_text("rock"), without(utype_rock, "\nCombat:\n", "\nVision:\n"));
    ASSERT_EQ(pelko_test::report_texts().size(), 1u);
    EXPECT_NE(pelko_test::report_texts()[0].find("wrecked-type"), std::string::npos);
}

// Nothing listed, firing-only lists, send-only and receive-only distances,
// initial quantities.
TEST_F(HelpTypesTest, Materials)
{
    load("help-types");
    EXPECT_EQ(helptest::render(describe_mtype, 0), mtype_fuel);
    EXPECT_EQ(helptest::render(describe_mtype, 1), mtype_ammo);
    // Units whose value equals the fifth argument are left out. With 6, the runner, which stores
    // 6, is missing and the zeros are printed; with 0, the walker and the runner remain, both at
    // 1. The ammo topic lists only the runner under "To fire", because the walker cannot fire.
    EXPECT_EQ(helptest::render_with([](a_textbuffer *buf) {
                  list_um_values(buf, "Storage", um_storage_x, 0, 6, 0);
                  list_um_values(buf, "Fire", um_to_fire, 1, 0, 0);
              }),
              "Storage: rubble:0 rock:0 walker:10 bomb:0 factory:0 \n\n"
              "Fire: walker:1 runner:1 \n\n");
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
}

// The exhaustion type of the sea names no terrain type: no sentence, and
// the warning of the rules.
TEST_F(HelpTypesTest, Terrain)
{
    load("help-types");
    EXPECT_EQ(helptest::render(describe_ttype, 0), ttype_plains);
    // Checked before the sea is rendered, so the one report counted after it can only come from
    // the sea.
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
    EXPECT_EQ(helptest::render(describe_ttype, 1), ttype_sea);
    ASSERT_EQ(pelko_test::report_texts().size(), 1u);
    EXPECT_NE(pelko_test::report_texts()[0].find("terrain-exhaustion-type"), std::string::npos);
    const std::string ice = helptest::render(describe_ttype, 2);
    // The kind of terrain stands where the heading would be. The 45 characters are the 18 of the
    // first line with its newline and the 27 of the capacity sentence; "border" is a letter
    // shorter than "coating", hence 44 for the river.
    EXPECT_EQ(ice.substr(0, 45), " (a coating type)\nGeneric unit capacity is 1.");
    const std::string river = helptest::render(describe_ttype, 3);
    EXPECT_EQ(river.substr(0, 44), " (a border type)\nGeneric unit capacity is 1.");
}

// Elevation, temperature, wind and clouds each under its game-wide flag;
// the designers' part names the river and road kinds.
TEST_F(HelpTypesTest, TerrainVariationAndDesigners)
{
    load("help-types");
    // The fields are changed directly after loading, which leaves the game-wide flags as they
    // were. The first text below therefore gains only the thickness, although elevation,
    // temperature, wind and clouds are filled in as well.
    ttype &plains = ttypes[0];
    plains.elevation_min = 0;
    plains.elevation_max = 100;
    plains.thickness = 2;
    plains.temperature_min = -10;
    plains.temperature_max = 30;
    plains.temperature_average = 15;
    plains.temperature_variability = 5;
    plains.wind_force_min = 1;
    plains.wind_force_max = 3;
    plains.wind_force_average = 2;
    plains.wind_force_variability = 10;
    plains.wind_variability = 20;
    plains.clouds_min = 0;
    plains.clouds_max = 2;
    const std::string capacity = "Generic unit capacity is 1.\n";
    // Gives the part between the capacity line and the list of units able to enter. Three newlines
    // stand before that list and the mark takes the last two, so the part keeps the newline that
    // ends its own last line.
    auto after_capacity = [&](int t) {
        std::string text = helptest::render(describe_ttype, t);
        size_t at = text.find(capacity);
        EXPECT_NE(at, std::string::npos);
        return text.substr(at + capacity.size(), text.find("\n\nUnits able") - at - capacity.size());
    };
    EXPECT_EQ(after_capacity(0),
              "Thickness is 2.\n"
              "fuel:  Can store up to 10 (normally starts game with 10).\n"
              "  Sides will always know current amount accurately.\n"
              "Coatings:\n"
              "ice coats, depths 1 up to 4\n"
              "If exhausted of fuel, 25% chance to change to sea.\n");
    // With a second coating type, each entry has its own line.
    ttypes[3].subtype = 3;
    // The number of coating types is a count kept apart from the types, so it has to be taken
    // again after a subtype is changed by hand. Terrain 3, the river, now counts as a coating
    // beside the ice.
    count_terrain_subtypes();
    ASSERT_EQ(numcoattypes, 2);
    EXPECT_EQ(after_capacity(0),
              "Thickness is 2.\n"
              "fuel:  Can store up to 10 (normally starts game with 10).\n"
              "  Sides will always know current amount accurately.\n"
              "Coatings:\n"
              "ice coats, depths 1 up to 4\n"
              "river coats, depths 0 up to 0\n"
              "If exhausted of fuel, 25% chance to change to sea.\n");
    // Makes the river a border again and counts anew, so that ice is the only coating in the texts
    // that follow.
    ttypes[3].subtype = 1;
    count_terrain_subtypes();
    // With the flags set, the values given to the plains appear, and types without variation get a
    // sentence too.
    any_elev_variation = 1;
    any_temp_variation = 1;
    any_wind_variation = 1;
    any_clouds = 1;
    // The 394 characters end with the fuel line; the sentences after it were compared above and do
    // not depend on these flags.
    EXPECT_EQ(after_capacity(0).substr(0, 394),
              "Elevations fall between 0 and 100.\n"
              "Thickness is 2.\n"
              "Temperatures fall between -10 and 30, averaging 15.\n"
              "Temperature varies randomly, up to 5 each turn.\n"
              "Wind forces fall between 1 and 3, averaging 2.\n"
              "10% chance each turn that wind force will change.\n"
              "20% chance each turn that wind direction will change.\n"
              "Cloud cover falls between 0 and 2\n"
              "fuel:  Can store up to 10 (normally starts game with 10).\n");
    // A minimum equal to the maximum is told as "is always". The river has 0 for both throughout,
    // and these four lines are 97 characters long, which is where the checks below begin.
    EXPECT_EQ(after_capacity(3).substr(0, 97),
              "Elevation is always 0.\n"
              "Temperature is always 0.\n"
              "Wind force is always 0.\n"
              "Cloud cover is always 0.\n");
    numdesigners = 1;
    const std::string designers = "\nFOR DESIGNERS:\n";
    // The heading for designers appears even when the terrain is of neither the river nor the road
    // kind; only the sentence below it is then missing.
    EXPECT_EQ(after_capacity(3).substr(97), "Coatings:\nice coats, depths 0 up to 0\n" + designers);
    // The river and road kinds are the numbers bound to river-x and road-x.
    ttypes[3].subtype_x = static_cast<int16_t>(c_number(symbol_value(intern_symbol("river-x"))));
    EXPECT_EQ(after_capacity(3).substr(97), "Coatings:\nice coats, depths 0 up to 0\n" + designers
                                                + "Considered to be a type of river.\n");
    // Only the kind has changed since the check before, so the sentence must follow subtype_x and
    // not the name of the type, which is still river.
    ttypes[3].subtype_x = static_cast<int16_t>(c_number(symbol_value(intern_symbol("road-x"))));
    EXPECT_EQ(after_capacity(3).substr(97), "Coatings:\nice coats, depths 0 up to 0\n" + designers
                                                + "Considered to be a type of road.\n");
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
}

TEST_F(HelpTypesTest, Advances)
{
    load("help-types");
    EXPECT_EQ(helptest::render(describe_atype, 0), atype_fire);
    EXPECT_EQ(helptest::render(describe_atype, 1), atype_wheel);
    EXPECT_EQ(helptest::render(describe_atype, 2), atype_cart);
}

// Every type of the standard game has its topic, without a warning.
TEST_F(HelpTypesTest, StandardGame)
{
    // Started by hand because this game needs the real library directory; the steps after it are
    // those of load.
    modtest::init_engine(std::string(PELKO_SOURCE_DIR) + "/lib");
    warnings_logged = 0;
    modtest::load_main_module("standard");
    check_game_validity();
    headless::clear();
    create_game_help_nodes();
    int topics = 0;
    // Starts behind the header and stops on coming back to it, so each other node is visited once.
    // The type topics are told from the rest by their kind, and headings fall under HELP_GENERAL
    // with the other general nodes.
    for (a_helpnode *node = first_help_node->next; node != first_help_node; node = node->next) {
        if (node->kind == HELP_GENERAL)
            continue;
        ++topics;
        EXPECT_FALSE(helptest::render(node).empty()) << node->key;
    }
    // The sum over the four tables would show a type left without a topic as well as one given
    // two.
    EXPECT_EQ(topics, numutypes + nummtypes + numttypes + numatypes);
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
}

}  // namespace
