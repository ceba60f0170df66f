// The interface's orders for the current unit, typed and clicked through
// the main loop: their refusals and texts, the request each makes, and
// the questions they ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/sdl/command_fixture.h"
#include "world/history.h"

namespace {

using sdl_test::CommandTest;

// Most tests here select a unit, type or click, and then look at what was left on it: a request
// for a single action, or a task at the head of its plan. The run loop does not take the requests
// up in between, so they stay readable until fresh() clears them.
class OrderTest : public CommandTest {
  protected:
    // Refers to the unit's own slot, so each call sees the request as it is at that moment.
    // ACTION_NONE there means that nothing was ordered.
    static const a_action &action(const a_unit *u) { return u->act->nextaction; }
    // The first task, or null both for a unit without a plan and for an empty plan.
    static const a_task *task(const a_unit *u) { return u->plan != nullptr ? u->plan->tasks : nullptr; }
    // Types a key with the output captured; answers the output's lines.
    std::vector<std::string> keys(const std::string &text)
    {
        capture();
        type(text);
        return lines(output());
    }
    // Takes map cells, not pixels, and like keys() answers only what this one click printed.
    std::vector<std::string> clicked(int x, int y, int button = 1)
    {
        capture();
        click(x, y, button);
        return lines(output());
    }
    using texts = std::vector<std::string>;
    // Asks the same conversion that direction keys are read by, so the tests need not spell out
    // direction numbers. The second direction and the modifier are dropped.
    static int dir_of(int ch)
    {
        int dir = -1, dir2 = -1, mod = 0;
        char_to_dir(ch, &dir, &dir2, &mod);
        return dir;
    }
    // The unit has no request pending, as after the run loop took the last.
    static void fresh(a_unit *u)
    {
        // Both parts are reset: the busy mark and the request itself. Otherwise a later check
        // could pass on the request of an earlier step.
        u->busy = 0;
        u->act->nextaction = a_action{};
    }
};

TEST_F(OrderTest, RefusalsBeepOncePerKey)
{
    EXPECT_EQ(keys("a"), (texts{"To 1: No current unit to command!", "Beep!"}));
    // A second refusal of the same key is told without a beep.
    capture();
    type("v");
    // Called directly, with no key in between, so it counts as a second refusal of "v": the text
    // is told and the beep left out.
    cmd_error(dside, "%s", "Again");
    EXPECT_EQ(lines(output()), (texts{"To 1: Not implemented.", "Beep!", "To 1: Again"}));
    // The next key counts again.
    EXPECT_EQ(keys("+"), (texts{"To 1: Not implemented.", "Beep!"}));
}

TEST_F(OrderTest, OnlyAUnitStillThereAndOursIsCommanded)
{
    a_unit *enemy = unit("enemy");
    select(enemy);
    // The refusal leaves the selection alone: a unit of another side may be looked at, only not
    // commanded.
    EXPECT_EQ(keys("a"), (texts{"To 1: The unit is not yours to command!", "Beep!"}));
    EXPECT_EQ(screen->curunit, enemy);
    // A unit whose id no longer matches is forgotten.
    a_unit *trooper = unit("trooper");
    select(trooper);
    // The pointer still leads to the trooper but the id no longer agrees, which is how the
    // interface notices that a unit is gone. Both halves are then cleared together.
    screen->curunit_id = trooper->id + 1000;
    EXPECT_EQ(keys("m"), (texts{"To 1: No current unit to command!", "Beep!"}));
    EXPECT_EQ(screen->curunit, nullptr);
    EXPECT_EQ(screen->curunit_id, 0);
    // After the end of the game nothing is ordered.
    select(trooper);
    // The trooper is selected again first, since the mismatch above dropped it. The refusal is
    // thus due to the end of the game and not to a missing unit.
    endofgame = 1;
    EXPECT_EQ(keys("a"), (texts{"To 1: Cannot do after game is over!", "Beep!"}));
    EXPECT_FALSE(asking());
}

TEST_F(OrderTest, AttackAsksWhereAndAttacksTheUnitThere)
{
    a_unit *trooper = unit("trooper"), *enemy = unit("enemy");
    select(trooper);
    EXPECT_EQ(keys("a"), (texts{"To 1: Attack where? [click to set]"}));
    EXPECT_TRUE(asking());
    // The question remembers the unit by its id, so the answer can be checked against the unit as
    // it is by then.
    EXPECT_EQ(screen->cmd_unit_id, trooper->id);
    // Help, and the key is also taken as the answer: the pointer rests on
    // an empty cell.
    point_at(6, 2);
    EXPECT_EQ(keys("?"), (texts{"To 1: Click on a location", "To 1: Nothing to attack!", "Beep!"}));
    EXPECT_FALSE(asking());
    // By a click on the enemy.
    type("a");
    // The command takes the cell from the click and finds the unit standing there; the request
    // then names that unit and not the place.
    EXPECT_EQ(clicked(enemy->x, enemy->y), texts{});
    EXPECT_FALSE(asking());
    EXPECT_EQ(action(trooper).type, ACTION_ATTACK);
    EXPECT_EQ(action(trooper).args[0], enemy->id);
    EXPECT_EQ(action(trooper).args[1], 100);
    // By a key with the pointer on the enemy.
    fresh(trooper);
    // The question opens before the pointer moves: the cell that counts is the one under the
    // pointer when the answering key arrives.
    type("a");
    point_at(enemy->x, enemy->y);
    EXPECT_EQ(keys(" "), texts{});
    EXPECT_EQ(action(trooper).type, ACTION_ATTACK);
}


TEST_F(OrderTest, DistanceToAPlace)
{
    a_unit *trooper = unit("trooper");
    EXPECT_EQ(keys("#"), (texts{"To 1: No current unit to command!", "Beep!"}));
    select(trooper);
    EXPECT_EQ(keys("#"), (texts{"To 1: Distance to where? [click to set]"}));
    // Here help asks again and the question stays, unlike the attack's, where the help key is also
    // the answer.
    EXPECT_EQ(keys("?"), (texts{"To 1: Pick a location to which you want the distance.",
                                "To 1: Distance to where? [click to set]"}));
    EXPECT_TRUE(asking());
    // The trooper stands at 5,3 and the click is on 8,3, three columns along the same row.
    EXPECT_EQ(clicked(8, 3), (texts{"To 1: Distance from the current unit is 3 cells."}));
    EXPECT_FALSE(asking());
    // By a key, the pointer on the cell; the unit gone meanwhile.
    type("#");
    point_at(5, 6);
    // The unit dies while its question is open. The answer must then report a failure instead of
    // measuring from a unit that no longer exists.
    kill_unit(trooper, H_UNIT_DISBANDED);
    EXPECT_EQ(keys(" "), (texts{"To 1: Measurement failed.", "Beep!"}));
}

// Each terrain subtype, added and removed by the engineer next door or at
// its own cell.
TEST_F(OrderTest, AddingAndRemovingTerrainOfEachSubtype)
{
    a_unit *sapper = unit("sapper");  // at 4,5
    int swamp = ttype("swamp"), wall = ttype("wall"), road = ttype("road"),
        snow = ttype("snow");
    select(sapper);
    EXPECT_EQ(keys("A"), (texts{"ask_terrain_type Type to add: [~|=*]"}));
    // A character outside the list is refused but does not close the question, so the help and the
    // choice that follow still belong to it.
    EXPECT_EQ(keys("+"), (texts{"To 1: Must type a terrain type char or <esc>", "Beep!"}));
    EXPECT_EQ(keys("?"), (texts{"To 1: Type a key to select terrain type.",
                                "To 1:   ~ swamp, | wall, = road, * snow, ? for this help info"}));
    EXPECT_EQ(keys("~"), (texts{"To 1: Add swamp where? [click to set]"}));
    // The chosen type is kept on the screen while the second question, the place, is being asked.
    EXPECT_EQ(screen->cmd_ttype, swamp);
    EXPECT_EQ(keys("?"), (texts{"To 1: Pick a location to add swamp.",
                                "To 1: Add swamp where? [click to set]"}));
    EXPECT_EQ(clicked(5, 5), texts{});
    EXPECT_FALSE(asking());
    // Cell terrain is altered at the clicked cell itself, so the request holds x, y and type and
    // has no direction.
    EXPECT_EQ(action(sapper).type, ACTION_ALTER_TERRAIN);
    EXPECT_EQ(action(sapper).args[0], 5);
    EXPECT_EQ(action(sapper).args[1], 5);
    EXPECT_EQ(action(sapper).args[2], swamp);

    // A border needs a neighbouring cell: the own cell is refused and the
    // question stays.
    struct subtype_case {
        // The keys open the question and choose the type, x and y are the cell clicked, and the
        // rest is the request expected. Here dir is compared with the third argument and type with
        // the fourth.
        const char *keys;
        int x, y;
        int action;
        int dir;
        int type;
    };
    // The sapper stands at 4,5, so a click on 5,5 is a step of (1, 0) and one on 4,4 a step of (0,
    // -1). Removing the wall by a click on its own cell gives -1. The snow rows expect 1 although
    // their cells are two away, which shows that snow needs no neighbour.
    const subtype_case cases[] = {
        {"A|", 5, 5, ACTION_ADD_TERRAIN, closest_dir(1, 0), wall},
        {"A=", 4, 4, ACTION_ADD_TERRAIN, closest_dir(0, -1), road},
        {"A*", 6, 5, ACTION_ADD_TERRAIN, 1, snow},
        {"R|", 4, 5, ACTION_REMOVE_TERRAIN, -1, wall},
        {"R=", 3, 5, ACTION_REMOVE_TERRAIN, closest_dir(-1, 0), road},
        {"R*", 2, 5, ACTION_REMOVE_TERRAIN, 1, snow},
    };
    for (const subtype_case &c : cases) {
        // Clears the previous row's request, which the checks could otherwise mistake for this
        // one's.
        fresh(sapper);
        type(c.keys);
        ASSERT_TRUE(asking()) << c.keys;
        // Adding a wall or a road needs a neighbour, so the own cell is tried first and must bring
        // the prompt back. Removals skip this step: the "R|" row is answered by the own cell
        // itself.
        if (c.action == ACTION_ADD_TERRAIN && t_subtype(c.type) != 3) {
            std::string prompt = std::string("To 1: Add ") + t_type_name(c.type) + " where? [click to set]";
            EXPECT_EQ(clicked(4, 5), (texts{"Beep!", "To 1: Pick an adjacent location.", prompt}));
            ASSERT_TRUE(asking());
        }
        EXPECT_EQ(clicked(c.x, c.y), texts{}) << c.keys;
        EXPECT_FALSE(asking());
        EXPECT_EQ(action(sapper).type, c.action) << c.keys;
        // The first two arguments are the sapper's own cell, 4,5, in each of these rows, wherever
        // the click was.
        EXPECT_EQ(action(sapper).args[0], 4) << c.keys;
        EXPECT_EQ(action(sapper).args[1], 5) << c.keys;
        EXPECT_EQ(action(sapper).args[2], c.dir) << c.keys;
        EXPECT_EQ(action(sapper).args[3], c.type) << c.keys;
    }
    // Cell terrain cannot be removed.
    fresh(sapper);
    EXPECT_EQ(keys("R"), (texts{"ask_terrain_type Type to remove: [~|=*]"}));
    // Two keys in one go: help, which leaves the question open, and then the type, which leads on
    // to the place.
    EXPECT_EQ(keys("?~"), (texts{"To 1: Type a key to select terrain type to remove.",
                                 "To 1:   ~ swamp, | wall, = road, * snow, ? for this help info",
                                 "To 1: Remove where? [click to set]"}));
    EXPECT_EQ(keys("?"), (texts{"To 1: Pick a location to remove swamp.",
                                "To 1: Remove where? [click to set]"}));
    // The refusal comes only after the place is given. Choosing swamp still leads to the second
    // question, and no request is left behind.
    EXPECT_EQ(clicked(5, 5), (texts{"To 1: Can't remove cell terrain!", "Beep!"}));
    EXPECT_EQ(action(sapper).type, ACTION_NONE);

    // One type: no type question.  None: refused.
    a_unit *mole = unit("mole");
    select(mole);
    // The mole can add just one type, so "A" goes straight to the place and the type is already
    // filled in.
    EXPECT_EQ(keys("A"), (texts{"To 1: Add road where? [click to set]"}));
    EXPECT_EQ(clicked(8, 4), texts{});
    EXPECT_EQ(action(mole).type, ACTION_ADD_TERRAIN);
    EXPECT_EQ(action(mole).args[2], closest_dir(1, 0));
    select(unit("trooper"));
    // With nothing to choose from, the key is refused at once and no question is opened.
    EXPECT_EQ(keys("A"), (texts{"To 1: Your soldier cannot add or alter terrain!", "Beep!"}));
    EXPECT_EQ(keys("R"), (texts{"To 1: Your soldier cannot remove terrain!", "Beep!"}));
}

TEST_F(OrderTest, MovingInADirection)
{
    a_unit *trooper = unit("trooper");  // at 5,3
    select(trooper);
    // A single step is requested directly as a move to the neighbouring cell: from 5,3 one to the
    // left is 4,3. No task is needed for it.
    EXPECT_EQ(keys("h"), texts{});
    EXPECT_EQ(action(trooper).type, ACTION_MOVE);
    EXPECT_EQ(action(trooper).args[0], 4);
    EXPECT_EQ(action(trooper).args[1], 3);
    // A count makes a task of it; upper case moves as far as it goes.
    EXPECT_EQ(keys("3l"), texts{});
    ASSERT_NE(task(trooper), nullptr);
    EXPECT_EQ(task(trooper)->type, TASK_MOVE_DIR);
    // A task stores the direction and the number of cells, where the single step above stores the
    // target cell.
    EXPECT_EQ(task(trooper)->args[0], dir_of('l'));
    EXPECT_EQ(task(trooper)->args[1], 3);
    // A count of two is two cells, not one nor the whole way.
    EXPECT_EQ(keys("2l"), texts{});
    // The newest order is at the head of the plan, so the task seen here is the second one and no
    // longer the 3 from before.
    EXPECT_EQ(task(trooper)->type, TASK_MOVE_DIR);
    EXPECT_EQ(task(trooper)->args[0], dir_of('l'));
    EXPECT_EQ(task(trooper)->args[1], 2);
    EXPECT_EQ(keys("Y"), texts{});
    EXPECT_EQ(task(trooper)->type, TASK_MOVE_DIR);
    EXPECT_EQ(task(trooper)->args[0], dir_of('y'));
    // With no count given, 9999 stands for as far as it goes.
    EXPECT_EQ(task(trooper)->args[1], 9999);
    // A count lasts for one command only, so none may be left for the next key.
    EXPECT_EQ(screen->prefix, -1);
    // Without action points: the reason and a beep.
    fresh(trooper);
    // Without action points the single step cannot be requested. The wording of the reason is left
    // open; only the addressee, the one beep and the missing request are fixed.
    trooper->act->acp = 0;
    capture();
    type("h");
    std::vector<std::string> out = lines(output());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rfind("To 1: ", 0), 0u);
    EXPECT_EQ(out[1], "Beep!");
    EXPECT_EQ(action(trooper).type, ACTION_NONE);
    // Another side's unit.
    select(unit("distant"));
    EXPECT_EQ(keys("b"), (texts{"To 1: The unit is not yours to command!", "Beep!"}));
}

TEST_F(OrderTest, ChangingTypeWithNoneOneOrSeveralChoices)
{
    select(unit("trooper"));
    EXPECT_EQ(keys("c"), (texts{"To 1: Cannot change to any type right now!", "Beep!"}));
    a_unit *sentinel = unit("sentinel");
    select(sentinel);
    // With exactly one type to change into there is nothing to ask, and the key gives the order
    // itself.
    EXPECT_EQ(keys("c"), (texts{"To 1: Your guard changes into a ranger."}));
    EXPECT_EQ(action(sentinel).type, ACTION_CHANGE_TYPE);
    EXPECT_EQ(action(sentinel).args[0], utype("ranger"));
    a_unit *minuteman = unit("minuteman");
    select(minuteman);
    EXPECT_EQ(keys("c"), (texts{"ask_unit_type Type to change into: [Gr]"}));
    // A wrong letter is refused with a beep while the question stays open; help and then "r" still
    // answer it.
    EXPECT_EQ(keys("x"), (texts{"To 1: Must type a unit type char from the list, or <esc>", "Beep!"}));
    EXPECT_EQ(keys("?"), (texts{"To 1: Type a key or click in the unit list to select new type (or "
                                "hit <esc> to cancel).",
                                "To 1:   G guard, r ranger, ? for this help info"}));
    EXPECT_EQ(keys("r"), (texts{"To 1: Your militia changes into a ranger."}));
    EXPECT_FALSE(asking());
    EXPECT_EQ(action(minuteman).type, ACTION_CHANGE_TYPE);
    EXPECT_EQ(action(minuteman).args[0], utype("ranger"));
    // A type picked in the unit list, then a click.
    fresh(minuteman);
    type("c");
    // Stands in for a choice made in the unit list. The click that follows confirms that choice,
    // so the cell clicked does not matter for the result.
    screen->chosen_utype = static_cast<int16_t>(utype("guard"));
    EXPECT_EQ(clicked(8, 5), (texts{"To 1: Your militia changes into a guard."}));
    EXPECT_EQ(action(minuteman).args[0], utype("guard"));
    // Escape cancels.
    fresh(minuteman);
    type("c");
    EXPECT_EQ(keys("\x1b"), (texts{"To 1: Cancelled."}));
    EXPECT_FALSE(asking());
    // Giving up the question must leave no request, and fresh() had cleared the earlier one so
    // that this can be seen.
    EXPECT_EQ(action(minuteman).type, ACTION_NONE);
    // Another side's unit.
    select(unit("ally"));
    EXPECT_EQ(keys("c"), (texts{"To 1: The unit is not yours to command!", "Beep!"}));
}

TEST_F(OrderTest, FireTakesItsTargetFromThePointer)
{
    a_unit *cannon = unit("cannon");  // at 6,3, range 3
    a_unit *enemy = unit("enemy");
    select(cannon);
    struct fire_case {
        int x, y;
        const char *told;
    };
    // An empty cell, the cannon's own cell, and the cell of the trooper, who is on the same side.
    // Each has its own reason, told with one beep.
    const fire_case refusals[] = {
        {7, 2, "To 1: Nothing there to fire at!"},
        {6, 3, "To 1: You can't fire at yourself!"},
        {5, 3, "To 1: You can't fire at one of your own units!"},
    };
    for (const fire_case &c : refusals) {
        point_at(c.x, c.y);
        EXPECT_EQ(keys("f"), (texts{c.told, "Beep!"})) << c.x << "," << c.y;
    }
    // The cannon is at 6,3 with range 3, so 1,6 is too far, five columns away. A unit stands
    // there, since an empty cell would have been refused with other words.
    point_at(1, 6);
    capture();
    type("f");
    std::string out = output();
    // Only the beginning is compared, because the reason after the colon comes from the rules for
    // the action.
    EXPECT_EQ(out.rfind("To 1: Your gun fire at unit not valid: ", 0), 0u) << out;
    EXPECT_EQ(action(cannon).type, ACTION_NONE);
    // Outside the area.
    screen->mousex = screen->map->x + 1;
    screen->mousey = screen->map->y + 1;
    EXPECT_EQ(keys("f"), (texts{"To 1: Cannot fire outside the world!", "Beep!"}));
    point_at(enemy->x, enemy->y);
    // Unlike attacking, this key asks nothing: the unit under the pointer is the target at once.
    EXPECT_EQ(keys("f"), texts{});
    EXPECT_EQ(action(cannon).type, ACTION_FIRE_AT);
    EXPECT_EQ(action(cannon).args[0], enemy->id);
    EXPECT_EQ(action(cannon).args[1], -1);
    // Typed as a command line, it asks.
    fresh(cannon);
    type("o");
    // The pointer still rests on the enemy, yet the typed command does not use it and waits for a
    // place.
    EXPECT_EQ(keys("fire\r"), (texts{"To 1: Fire at what unit? [click to set]"}));
    EXPECT_EQ(clicked(enemy->x, enemy->y), texts{});
    EXPECT_EQ(action(cannon).type, ACTION_FIRE_AT);
}

TEST_F(OrderTest, FireIntoAPlace)
{
    a_unit *cannon = unit("cannon");
    select(cannon);
    point_at(4, 0);  // on the edge
    // Control-F. Cells on the edge of the map count as outside the world, even though the pointer
    // can rest on them.
    EXPECT_EQ(keys("\x06"), (texts{"To 1: Cannot fire outside the world!", "Beep!"}));
    point_at(1, 6);
    capture();
    type("\x06");
    std::string out = output();
    // The place is within the world but beyond the cannon's range. The message names the cell,
    // since there need be no unit in it.
    EXPECT_EQ(out.rfind("To 1: Your gun fire into 1,6 not valid: ", 0), 0u) << out;
    point_at(7, 2);
    // The same empty cell that "f" refuses for want of a target is a proper target here, and the
    // request holds its coordinates instead of a unit's id.
    EXPECT_EQ(keys("\x06"), texts{});
    EXPECT_EQ(action(cannon).type, ACTION_FIRE_INTO);
    EXPECT_EQ(action(cannon).args[0], 7);
    EXPECT_EQ(action(cannon).args[1], 2);
    fresh(cannon);
    type("o");
    EXPECT_EQ(keys("fire-into\r"), (texts{"To 1: Fire into which location? [click to set]"}));
    point_at(6, 2);
    EXPECT_EQ(keys(" "), texts{});
    EXPECT_EQ(action(cannon).type, ACTION_FIRE_INTO);
    EXPECT_EQ(action(cannon).args[0], 6);
}

TEST_F(OrderTest, FormationSetAndCleared)
{
    a_unit *trooper = unit("trooper"), *ally = unit("ally");
    select(trooper);
    EXPECT_EQ(keys("F"), (texts{"To 1: Form up on who? [click to set]"}));
    // Help repeats the prompt and leaves the question open, so the click below still answers the
    // first "F".
    EXPECT_EQ(keys("?"), (texts{"To 1: Click on a unit that you want to follow.",
                                "To 1: Form up on who? [click to set]"}));
    // Another side's unit that the side does not trust is nobody to form on.
    EXPECT_EQ(clicked(5, 2), (texts{"To 1: Nobody here to form on!", "Beep!"}));
    type("F");
    capture();
    click(ally->x, ally->y);
    std::vector<std::string> out = lines(output());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "To 1: Your soldier to keep formation with the twoish soldier.");
    // Two parts are kept on the plan: the formation task and the leader it follows.
    ASSERT_NE(trooper->plan->formation, nullptr);
    EXPECT_EQ(trooper->plan->leader, ally);
    type("F");
    // The cell is empty and the trooper is in formation, so the answer ends the formation instead
    // of being refused.
    EXPECT_EQ(clicked(7, 2), (texts{"To 1: Your soldier no longer keeping formation."}));
    EXPECT_EQ(trooper->plan->formation, nullptr);
}

TEST_F(OrderTest, GivingAUnitAway)
{
    a_unit *trooper = unit("trooper");
    select(trooper);
    // A count names the side at once.
    EXPECT_EQ(keys("2G"), (texts{"To 1: You give your soldier to Twos."}));
    // Giving away is itself a request for the unit to carry out. Its argument is the number of the
    // new side, with 0 for independence.
    EXPECT_EQ(action(trooper).type, ACTION_CHANGE_SIDE);
    EXPECT_EQ(action(trooper).args[0], 2);
    fresh(trooper);
    EXPECT_EQ(keys("0G"), (texts{"To 1: You give your soldier its independence."}));
    EXPECT_EQ(action(trooper).args[0], 0);
    // Its own side: nothing.
    fresh(trooper);
    // The trooper already belongs to side 1. Naming that side is no error, so there is neither a
    // notice nor a beep, but no request either.
    EXPECT_EQ(keys("1G"), texts{});
    EXPECT_EQ(action(trooper).type, ACTION_NONE);
    // Otherwise it asks; "nobody" is independence.
    EXPECT_EQ(keys("G"), (texts{"ask_side To whom do you wish to give the unit? nobody"}));
    // Return accepts the proposed "nobody", which comes to the same as the count 0 above.
    EXPECT_EQ(keys("\r"), (texts{"To 1: You give your soldier its independence."}));
    fresh(trooper);
    // Six backspaces clear "nobody"; then the first letters of a name are enough, and "Thr" finds
    // Threes, side 3.
    type("G\b\b\b\b\b\bThr");
    EXPECT_TRUE(asking());
    EXPECT_EQ(keys("\r"), (texts{"To 1: You give your soldier to Threes."}));
    EXPECT_EQ(action(trooper).args[0], 3);
}

TEST_F(OrderTest, MovingToAPlace)
{
    select(unit("hometown"));
    // A unit that can never move is turned away before the question, so no place is asked for in
    // vain.
    EXPECT_EQ(keys("m"), (texts{"To 1: Your town cannot move at all!", "Beep!"}));
    a_unit *trooper = unit("trooper");
    select(trooper);
    EXPECT_EQ(keys("m"), (texts{"To 1: Move to where? [click to set]"}));
    EXPECT_EQ(clicked(9, 5), (texts{"To 1: Your soldier will move to (9,5)."}));
    EXPECT_FALSE(asking());
    ASSERT_NE(task(trooper), nullptr);
    // A move to a place is a task holding the target's coordinates, whatever the distance. Only
    // the direction keys request a single step directly.
    EXPECT_EQ(task(trooper)->type, TASK_MOVE_TO);
    EXPECT_EQ(task(trooper)->args[0], 9);
    EXPECT_EQ(task(trooper)->args[1], 5);
    // By a key; a place off the map asks again.
    type("m");
    screen->mousex = screen->map->x + 1;
    screen->mousey = screen->map->y + 1;
    // The invalid place is refused and the question asked again, so the next key needs no new "m".
    EXPECT_EQ(keys(" "), (texts{"Beep!", "To 1: Invalid position. Please pick a new destination.",
                                "To 1: Move to where? [click to set]"}));
    point_at(6, 5);
    EXPECT_EQ(keys(" "), (texts{"To 1: Your soldier will move to (6,5)."}));
    EXPECT_EQ(task(trooper)->args[0], 6);
}

TEST_F(OrderTest, TheNextUnitInTheStack)
{
    a_unit *trooper = unit("trooper");
    select(trooper);
    // The trooper has no other unit in its stack, so the key beeps without a notice and the
    // selection stays.
    EXPECT_EQ(keys("i"), (texts{"Beep!"}));
    EXPECT_EQ(screen->curunit, trooper);
    select(unit("ark"));
    EXPECT_EQ(keys("i"), texts{});
    EXPECT_EQ(screen->curunit, unit("stowaway"));
    // The id has to change together with the pointer. A pair that disagrees is treated as a lost
    // unit, and the next order would find no current unit.
    EXPECT_EQ(screen->curunit_id, unit("stowaway")->id);
}

TEST_F(OrderTest, ProducingMaterial)
{
    select(unit("trooper"));
    EXPECT_EQ(keys("p"), (texts{"To 1: Cannot do active production", "Beep!"}));
    a_unit *hometown = unit("hometown");
    select(hometown);
    // The count is the amount to make. The material is not asked for; it is type 0 here.
    EXPECT_EQ(keys("3p"), texts{});
    ASSERT_NE(task(hometown), nullptr);
    EXPECT_EQ(task(hometown)->type, TASK_PRODUCE);
    EXPECT_EQ(task(hometown)->args[0], 0);
    EXPECT_EQ(task(hometown)->args[1], 3);
    EXPECT_EQ(keys("p"), texts{});
    // Without a count the task gets 9999, just as moving does when no number of cells is given.
    EXPECT_EQ(task(hometown)->args[1], 9999);
}

TEST_F(OrderTest, BuildingUnits)
{
    // An immobile builder builds at once, with the count.
    a_unit *hometown = unit("hometown");
    select(hometown);
    // The town neither asks what to build nor where: it takes the soldier and finds the cell 8,3
    // by itself.
    EXPECT_EQ(keys("5P"), (texts{"To 1: Your town will build 5 soldier at (8,3)."}));
    EXPECT_FALSE(asking());
    ASSERT_NE(task(hometown), nullptr);
    EXPECT_EQ(task(hometown)->type, TASK_BUILD);
    EXPECT_EQ(task(hometown)->args[0], utype("soldier"));
    EXPECT_EQ(task(hometown)->args[3], 5);
    // -1 means that no type is chosen. It has to be restored after each build, or the next
    // question would start with this one's choice.
    EXPECT_EQ(screen->chosen_utype, -1);
    // A mobile one asks for the type and the place.
    a_unit *sapper = unit("sapper");
    select(sapper);
    EXPECT_EQ(keys("P"), (texts{"ask_unit_type Type to build: [s@]"}));
    EXPECT_EQ(keys("q"), (texts{"To 1: Must type a unit type char from the list, or <esc>", "Beep!"}));
    EXPECT_EQ(keys("?"), (texts{"To 1: Type a key or click on a unit type to select build (or hit "
                                "<esc> to cancel).",
                                "To 1:   s soldier, @ town, ? for this help info"}));
    EXPECT_EQ(keys("@"), (texts{"To 1: Build town where? [click to set]"}));
    // While the place is asked the chosen type waits here, which is why both ways out, the answer
    // and Escape, have to clear it.
    EXPECT_EQ(screen->chosen_utype, utype("town"));
    EXPECT_EQ(keys("?"), (texts{"To 1: Pick a location where you would like to build (or hit <esc> "
                                "to cancel).",
                                "To 1: Build town where? [click to set]"}));
    screen->mousex = screen->map->x + 1;
    screen->mousey = screen->map->y + 1;
    // A bad place costs only that answer. The type stays chosen and the place is asked for again.
    EXPECT_EQ(keys(" "), (texts{"Beep!", "To 1: Invalid position. Please pick a new location.",
                                "To 1: Build town where? [click to set]"}));
    // No count was typed, so a single town is built.
    EXPECT_EQ(clicked(5, 5), (texts{"To 1: Your engineer will build 1 town at (5,5)."}));
    EXPECT_FALSE(asking());
    EXPECT_EQ(screen->chosen_utype, -1);
    ASSERT_NE(task(sapper), nullptr);
    EXPECT_EQ(task(sapper)->type, TASK_BUILD);
    EXPECT_EQ(task(sapper)->args[0], utype("town"));
    // A place question given up leaves no type behind for the next type
    // question.
    EXPECT_EQ(keys("P@"), (texts{"ask_unit_type Type to build: [s@]",
                                 "To 1: Build town where? [click to set]"}));
    EXPECT_EQ(keys("\x1b"), (texts{"To 1: Cancelled."}));
    EXPECT_EQ(screen->chosen_utype, -1);
    a_unit *minuteman = unit("minuteman");
    select(minuteman);
    // The militia's question must take "G" as typed. A type still chosen from the abandoned build
    // could be taken instead, as a choice in the unit list is in the test of changing types.
    type("cG");
    EXPECT_EQ(action(minuteman).type, ACTION_CHANGE_TYPE);
    EXPECT_EQ(action(minuteman).args[0], utype("guard"));
    // Inside a boat that does not let it build.
    select(unit("stowaway"));
    // Both refusals come before any question, and they differ: this engineer could build
    // elsewhere, while the soldier below cannot build at all.
    EXPECT_EQ(keys("P"), (texts{"To 1: Your engineer can't build anything while inside "
                                "another unit!",
                                "Beep!"}));
    select(unit("trooper"));
    EXPECT_EQ(keys("P"), (texts{"To 1: Your soldier can't build anything!", "Beep!"}));
}

TEST_F(OrderTest, RepairCollectAndNaming)
{
    a_unit *trooper = unit("trooper");
    select(trooper);
    // Control-P.
    EXPECT_EQ(keys("\x10"), (texts{"To 1: No repair possible right now", "Beep!"}));
    capture();
    // The three lines share one capture. The last succeeds without a word, so the expected output
    // holds only the two refusals with their beeps.
    line("collect");
    line("collect gold");
    line("collect food");
    EXPECT_EQ(lines(output()), (texts{"To 1: No material name given", "Beep!",
                                      "To 1: `gold' is not a recognized material name", "Beep!"}));
    ASSERT_NE(task(trooper), nullptr);
    EXPECT_EQ(task(trooper)->type, TASK_COLLECT);
    EXPECT_EQ(task(trooper)->args[0], 0);
    // No place was given, so collecting is centred on where the trooper stands.
    EXPECT_EQ(task(trooper)->args[1], trooper->x);
    // A name typed in, with what would be a format.
    capture();
    line("name");
    EXPECT_EQ(lines(output()), (texts{"ask_string New name for your soldier: "}));
    // Seven backspaces cover the seven letters of "trooper", so nothing of the old name is left in
    // front of the new one. The format signs must reach the unit unchanged.
    type("\b\b\b\b\b\b\bRex %s%n\r");
    EXPECT_FALSE(asking());
    EXPECT_STREQ(trooper->name, "Rex %s%n");
}

// An answer finds its unit again: one that died, or went to another side,
// meanwhile is not ordered.
TEST_F(OrderTest, AnswersApplyOnlyToAUnitStillOurs)
{
    a_unit *trooper = unit("trooper");
    select(trooper);
    type("m");
    // The side changes between the question and its answer, so the check made when "m" was typed
    // no longer holds and has to be repeated.
    change_unit_side(trooper, side_n(2), -1, nullptr);
    EXPECT_EQ(clicked(9, 5), (texts{"To 1: The twoish 1st soldier is no longer yours to command!"}));
    EXPECT_FALSE(asking());
    // The answer closes the question but may not leave a task on a unit that another side now
    // commands.
    EXPECT_EQ(task(trooper), nullptr);
    a_unit *sapper = unit("sapper");
    select(sapper);
    type("A~");
    // The unit dies after the type is chosen and before the place is given, so the second of the
    // two questions must look the unit up again as well.
    kill_unit(sapper, H_UNIT_DISBANDED);
    EXPECT_EQ(clicked(5, 5), (texts{"To 1: Unit is gone!"}));
    EXPECT_FALSE(asking());
}

// Places answered by a key, with the pointer resting on the cell.
TEST_F(OrderTest, PlacesAnsweredByKeys)
{
    a_unit *sapper = unit("sapper");
    select(sapper);
    type("A|");
    point_at(4, 5);
    // Keys obey the same rule as clicks: the sapper's own cell, 4,5, is no neighbour, and the
    // question is put again.
    EXPECT_EQ(keys(" "), (texts{"Beep!", "To 1: Pick an adjacent location.",
                                "To 1: Add wall where? [click to set]"}));
    point_at(4, 4);
    EXPECT_EQ(keys(" "), texts{});
    EXPECT_EQ(action(sapper).type, ACTION_ADD_TERRAIN);
    // From 4,5 the cell 4,4 is a step of (0, -1), and the request keeps that direction.
    EXPECT_EQ(action(sapper).args[2], closest_dir(0, -1));
    a_unit *trooper = unit("trooper"), *ally = unit("ally");
    select(trooper);
    type("F");
    point_at(ally->x, ally->y);
    EXPECT_EQ(keys(" "), (texts{"To 1: Your soldier to keep formation with the twoish soldier."}));
    EXPECT_EQ(trooper->plan->leader, ally);
}

}  // namespace

namespace {

// The wheel's steps, as SDL hands them to the loop, in either mode and
// over a cell, a panel's button and a pending question: no order, no
// choice, no focus, no answer and nothing said.
TEST_F(OrderTest, WheelStepsGiveNoOrders)
{
    a_unit *trooper = unit("trooper");  // at 5,3
    a_unit *cannon = unit("cannon");
    // Builds the event by hand and passes it to the loop's own handler, so that everything between
    // the event and a command is tested. A wheel step arrives as the press of a button with its
    // own number, which is why it could be mistaken for a click.
    auto roll = [&](int x, int y, Uint8 button) {
        int sx = 0, sy = 0;
        cell_pixel(x, y, &sx, &sy);
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = button;
        event.button.state = SDL_PRESSED;
        event.button.x = static_cast<Uint16>(sx);
        event.button.y = static_cast<Uint16>(sy);
        capture();
        handle_event(event);
        return lines(output());
    };
    for (int mode : {CURSOR_SURVEY, CURSOR_MOVE}) {
        for (Uint8 button : {Uint8{SDL_BUTTON_WHEELUP}, Uint8{SDL_BUTTON_WHEELDOWN}}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " button " << int{button});
            // Each pass starts anew: the same unit selected, no request pending, and the mode set
            // by hand.
            select(trooper);
            fresh(trooper);
            screen->mode = mode;
            // The focus is placed away from the cells rolled over, so that any recentring would
            // show.
            set_view_focus(screen->map->vp, 2, 2);
            EXPECT_EQ(roll(7, 5, button), texts{});
            EXPECT_EQ(action(trooper).type, ACTION_NONE);
            EXPECT_EQ(task(trooper), nullptr);
            EXPECT_EQ(trooper->x, 5);
            EXPECT_EQ(trooper->y, 3);
            EXPECT_EQ(screen->curunit, trooper);
            EXPECT_EQ(screen->map->vp->focus_x, 2);
            EXPECT_EQ(screen->map->vp->focus_y, 2);
            // Over another unit of ours: it is not chosen.
            EXPECT_EQ(roll(cannon->x, cannon->y, button), texts{});
            EXPECT_EQ(screen->curunit, trooper);
            // A pending question is still waiting for its answer.
            type("m");
            ASSERT_TRUE(asking());
            EXPECT_EQ(roll(9, 5, button), texts{});
            EXPECT_TRUE(asking());
            EXPECT_EQ(task(trooper), nullptr);
            // Closes the question so that the next pass does not begin with one still open.
            type("\x1b");
            EXPECT_FALSE(asking());
        }
    }
    // The same event with the left button in move mode does order.
    screen->mode = CURSOR_MOVE;
    // The counterpart to the silence above: the same helper with the left button does give an
    // order, so the wheel's events were reaching the handler too.
    EXPECT_EQ(roll(6, 3, SDL_BUTTON_LEFT), texts{});
    EXPECT_EQ(action(trooper).type, ACTION_MOVE);
}

// The build buttons' "Stop": the current unit's building ends, and it says
// so; without building it says that too.
TEST_F(OrderTest, StopButtonEndsBuilding)
{
    a_unit *town = unit("hometown");
    select(town);
    // Comes after the selection, because the panel's buttons are made up for the unit that is
    // current at the time.
    update_unit_info(screen);
    EXPECT_EQ(press_button("Stop"), (texts{"To 1: Your town is not building anything."}));
    // The build button orders one soldier at 8,3, the same cell that the key "P" finds for this
    // town.
    EXPECT_EQ(press_button("s"), (texts{"To 1: Your town will build 1 soldier at (8,3)."}));
    ASSERT_NE(task(town), nullptr);
    EXPECT_EQ(task(town)->type, TASK_BUILD);
    EXPECT_EQ(press_button("Stop"), (texts{"To 1: Your town will stop building."}));
    EXPECT_EQ(task(town), nullptr);
    // Other tasks are left alone.
    push_produce_task(town, 0, 2);
    EXPECT_EQ(press_button("Stop"), (texts{"To 1: Your town is not building anything."}));
    ASSERT_NE(task(town), nullptr);
    EXPECT_EQ(task(town)->type, TASK_PRODUCE);
}

// Over the unit panel's build buttons the wheel presses nothing.
TEST_F(OrderTest, WheelStepsPressNoButtons)
{
    a_unit *town = unit("hometown");
    select(town);
    update_unit_info(screen);
    a_panel *panel = screen->panels;
    a_button *build = panel->buttons[0];
    // These checks make sure that the point used below really is on a working build button.
    // Otherwise the wheel could pass by hitting nothing.
    ASSERT_TRUE(build->visible);
    ASSERT_EQ(build->callback, build_from_button);
    // A button's position is relative to its panel, so both are added, and two pixels more to be
    // inside its border.
    int sx = panel->x + build->x + 2, sy = panel->y + build->y + 2;
    int old_h = panel->h;
    for (int button : {SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN}) {
        capture();
        handle_mouse_click(screen, sx, sy, button);
        // Nothing may be said and nothing built. An order from this button would leave a task on
        // the town.
        EXPECT_EQ(output(), "");
        EXPECT_EQ(town->plan->tasks, nullptr);
        // Nor does it fold the panel by its corner.
        handle_mouse_click(screen, panel->x + panel->w - 5, panel->y + panel->h - 5, button);
        // The height is compared with the one taken before the loop, so a fold by either wheel
        // direction is noticed.
        EXPECT_EQ(panel->h, old_h);
    }
    capture();
    // The left button at the same point does build, which shows that the wheel steps were ignored
    // because of their button and not their place.
    handle_mouse_click(screen, sx, sy, SDL_BUTTON_LEFT);
    output();
    EXPECT_NE(town->plan->tasks, nullptr);
}

}  // namespace
