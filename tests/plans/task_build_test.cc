// The build and develop tasks: the finished run, the tech a builder raises
// first or cannot raise, tooling up, which unit the builder goes on with
// (its last creation, the task's unit, its own cell for a player's builder,
// its build range for the machine's), starting a new unit inside itself, at
// the target cell or next to itself from a random direction, resting for
// want of material, the retry limit, and tasks whose arguments lie outside
// the game, made here or read from a saved game.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace buildtest {
namespace {

using planstest::next_action;

class BuildTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        open("build-works");
    }
    void TearDown() override
    {
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            side->remote_ai = nullptr;
        RulesTest::TearDown();
    }

    // Loads the module; the reds play at a display with steel in the
    // factory unless a test says otherwise.
    void open(const char *module)
    {
        load(module);
        reds = side_n(1);
        blues = side_n(2);
        factory = utype("factory");
        yard = utype("yard");
        robot = utype("robot");
        barge = utype("barge");
        tank = utype("tank");
        jet = utype("jet");
        rocket = utype("rocket");
        ship = utype("ship");
        raft = utype("raft");
        bunker = utype("bunker");
        steel = mtype("steel");
        works = unit("works");
        works->supply[steel] = 20;
        show(reds);
    }

    // A complete builder of the type, with steel and full action points.
    a_unit *builder(int type, int x, int y, a_side *side = nullptr)
    {
        a_unit *u = place(type, side != nullptr ? side : reds, x, y);
        u->supply[steel] = 20;
        if (u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }
    // An incomplete unit of the type (cp 1 of 3).
    a_unit *unfinished(int type, a_side *side, int x, int y)
    {
        a_unit *u = place(type, side, x, y);
        u->cp = 1;
        return u;
    }
    static a_task *build_task(int u, int run, int x, int y)
    {
        a_task *task = create_task(TASK_BUILD);
        task->args[0] = u;
        task->args[3] = run;
        task->args[4] = x;
        task->args[5] = y;
        return task;
    }
    static a_task *develop_task(int u, int level)
    {
        a_task *task = create_task(TASK_DEVELOP);
        task->args[0] = u;
        task->args[1] = level;
        return task;
    }
    // One execution through the task table, counted as the task runner
    // counts it; the draws it made go to draws.
    a_taskoutcome run(a_unit *unit, a_task *task) { return planstest::run_counted(unit, task, &draws); }
    static void forget_action(a_unit *unit) { unit->act->nextaction = a_action{}; }
    // The first direction xrandom(6) will give, the generator left as it
    // was.
    static int coming_direction()
    {
        int32_t state = randstate;
        uint64_t count = random_draws;
        int dir = xrandom(6);
        randstate = state;
        random_draws = count;
        return dir;
    }
    static std::string create_at(int u, int x, int y)
    {
        return "create-at " + std::to_string(u) + "," + std::to_string(x) + ","
               + std::to_string(y) + ",0";
    }
    static std::string create_in(int u, const a_unit *in)
    {
        return "create-in " + std::to_string(u) + "," + std::to_string(in->id);
    }
    static std::string build_on(const a_unit *target) { return "build " + std::to_string(target->id); }
    // Every cell plain again.
    void fill_all_plain()
    {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y))
                    set_terrain_at(x, y, ttype("plain"));
    }

    a_side *reds = nullptr, *blues = nullptr;
    int factory = -1, yard = -1, robot = -1, barge = -1, tank = -1, jet = -1, rocket = -1,
        ship = -1, bunker = -1, raft = -1, steel = -1;
    a_unit *works = nullptr;
    int draws = -1;
    a_remote_ai remote{};
    // A check that keeps failing, over four executions: waits twice, then
    // fails.
    const std::vector<a_taskoutcome> retried = {TASK_IS_INCOMPLETE, TASK_IS_INCOMPLETE,
                                                TASK_FAILED, TASK_FAILED};
};

// A run whose count is reached ends at once, whatever the type or the
// rest, and the builder forgets its creation; a run not yet done goes on.
TEST_F(BuildTest, RunDoneCompletesFirst)
{
    const int tanks = -100;  // stands for the tank type
    struct Case {
        int done, run, type;
        a_taskoutcome want;
    };
    const Case cases[] = {
        {3, 3, tanks, TASK_IS_COMPLETE},  {5, 3, tanks, TASK_IS_COMPLETE},
        {0, 0, -1, TASK_IS_COMPLETE},     {4, 2, 32767, TASK_IS_COMPLETE},
        {0, -5, 9, TASK_IS_COMPLETE},     {2, 3, tanks, TASK_PREPPED_ACTION},
    };
    for (const Case &c : cases) {
        forget_action(works);
        works->creation_id = 12345;
        a_task *task = build_task(c.type == tanks ? tank : c.type, c.run, works->x, works->y);
        task->args[2] = c.done;
        EXPECT_EQ(run(works, task), c.want) << c.done << "/" << c.run;
        EXPECT_EQ(draws, 0);
        if (c.want == TASK_IS_COMPLETE) {
            EXPECT_EQ(works->creation_id, 0);
            EXPECT_EQ(next_action(works), "none");
        } else {
            EXPECT_EQ(next_action(works), create_in(tank, works));
        }
        free_task(task);
    }
}

// Types outside the game fail both tasks before anything is read or
// drawn; nothing is prepared and the agenda is left alone.
TEST_F(BuildTest, TypesOutsideTheGameFail)
{
    for (int u : {-1, -32768, (int)numutypes, 32767, INT_MAX, INT_MIN}) {
        a_task *build = build_task(u, 1, works->x, works->y);
        works->creation_id = 0;
        EXPECT_EQ(run(works, build), TASK_FAILED) << u;
        EXPECT_EQ(draws, 0) << u;
        a_task *develop = develop_task(u, 3);
        EXPECT_EQ(run(works, develop), TASK_FAILED) << u;
        EXPECT_EQ(draws, 0) << u;
        EXPECT_EQ(next_action(works), "none") << u;
        EXPECT_EQ(works->plan->tasks, nullptr) << u;
        free_task(build);
        free_task(develop);
    }
    EXPECT_TRUE(notice_texts().empty());
    EXPECT_TRUE(warning_texts().empty());
}

// Missing tech the builder can develop: a develop task to the level goes
// in front and the build waits; developing it and then building follow.
TEST_F(BuildTest, MissingTechIsDevelopedFirst)
{
    set_build_task(works, jet, 1, works->x, works->y);
    a_task *build = works->plan->tasks;
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(run(works, build), TASK_IS_INCOMPLETE);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(next_action(works), "none");
    a_task *first = works->plan->tasks;
    ASSERT_NE(first, build);
    EXPECT_EQ(first->type, TASK_DEVELOP);
    EXPECT_EQ(first->args[0], jet);
    EXPECT_EQ(first->args[1], 3);
    EXPECT_EQ(first->next, build);
    EXPECT_TRUE(notice_texts().empty());

    // Each develop action raises the tech by one level until the goal.
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(run(works, first), TASK_PREPPED_ACTION) << level;
        EXPECT_EQ(next_action(works), "develop " + std::to_string(jet));
        a_action action = works->act->nextaction;
        forget_action(works);
        execute_action(works, &action);
        set_acp(works, 8);
    }
    EXPECT_EQ(reds->tech[jet], 3);
    EXPECT_EQ(run(works, first), TASK_IS_COMPLETE);
    EXPECT_EQ(run(works, build), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(works), create_in(jet, works));
}

// Missing tech the builder cannot develop: the side hears both notices and
// the task fails, with nothing pushed.
TEST_F(BuildTest, MissingTechNobodyCanDevelopFails)
{
    reds->tech[rocket] = 1;
    set_build_task(works, rocket, 2, works->x, works->y);
    a_task *build = works->plan->tasks;
    EXPECT_EQ(run(works, build), TASK_FAILED);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(works->plan->tasks, build);
    EXPECT_EQ(build->next, nullptr);
    EXPECT_EQ(next_action(works), "none");
    std::vector<std::string> got = notice_texts();
    headless::clear();
    notify(reds, "You need tech of %d to build %s, but are only at %d.", 2,
           u_type_name(rocket), 1);
    notify(reds, "%s cannot develop %s, so build task failed.", unit_handle(reds, works),
           u_type_name(rocket));
    ASSERT_EQ(notice_texts().size(), 2u);
    EXPECT_EQ(got, notice_texts());

    // At the level needed the tech is no obstacle (the side, set up
    // without it, is let build rockets too).
    reds->tech[rocket] = 2;
    ASSERT_NE(reds->canbuild, nullptr);
    reds->canbuild[rocket] = 1;
    headless::clear();
    EXPECT_EQ(run(works, build), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(works), create_in(rocket, works));
    EXPECT_TRUE(notice_texts().empty());
}

// Tooling: below the points needed a toolup is prepared, or the task waits
// and then fails when the toolup cannot be done now, or fails at once when
// the builder can never tool up; at the points needed building starts.
TEST_F(BuildTest, ToolingUpComesBeforeBuilding)
{
    a_task *task = build_task(ship, 1, works->x, works->y);
    EXPECT_TRUE(works->tooling == nullptr || works->tooling[ship] == 0);
    EXPECT_EQ(run(works, task), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(works), "toolup " + std::to_string(ship));
    for (int i = 0; i < 2; ++i) {
        a_action action = works->act->nextaction;
        forget_action(works);
        execute_action(works, &action);
        set_acp(works, 8);
        if (i == 0) {
            EXPECT_EQ(run(works, task), TASK_PREPPED_ACTION);
        }
    }
    ASSERT_NE(works->tooling, nullptr);
    EXPECT_EQ(works->tooling[ship], 2);
    EXPECT_EQ(run(works, task), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(works), create_in(ship, works));
    free_task(task);

    // Without action points the toolup check fails: twice incomplete, then
    // failed.
    a_unit *idle = builder(factory, 7, 3);
    set_acp(idle, 0);
    a_task *waiting = build_task(ship, 1, idle->x, idle->y);
    for (a_taskoutcome w : retried) {
        EXPECT_EQ(run(idle, waiting), w) << waiting->execnum;
        EXPECT_EQ(next_action(idle), "none");
    }
    free_task(waiting);

    // Nobody can tool up for bunkers: failed on the first try.
    a_task *bunkers = build_task(bunker, 1, works->x, works->y);
    forget_action(works);
    EXPECT_EQ(run(works, bunkers), TASK_FAILED);
    EXPECT_EQ(next_action(works), "none");
    EXPECT_EQ(draws, 0);
    free_task(bunkers);
}

// Which unit under construction the builder goes on with: its last
// creation unless it acts without action points, else the task's unit;
// a creation that cannot be found is not replaced by the task's unit.
TEST_F(BuildTest, LookupOfTheUnitUnderConstruction)
{
    a_unit *first = unfinished(tank, reds, 6, 3);
    a_unit *second = unfinished(tank, reds, 5, 4);
    const int bogus = 9999;
    struct Case {
        const char *what;
        bool independent;
        int creation;   // 1 first, 2 second, 9 bogus, 0 none
        int named;      // the same for argument 1
        int want;       // 1 first, 2 second, 0 a new unit inside the builder
    };
    const Case cases[] = {
        {"creation first", false, 1, 2, 1},
        {"independent takes the task's", true, 1, 2, 2},
        {"no creation", false, 0, 2, 2},
        {"creation alone", false, 1, 0, 1},
        {"independent, no creation", true, 0, 1, 1},
        {"creation gone", false, 9, 2, 0},
        {"independent, creation gone", true, 9, 2, 2},
    };
    auto id_of = [&](int which) {
        return which == 1 ? first->id : which == 2 ? second->id : which == 9 ? bogus : 0;
    };
    for (const Case &c : cases) {
        a_unit *b = builder(c.independent ? robot : factory, 5, 3);
        b->creation_id = id_of(c.creation);
        a_task *task = build_task(tank, 1, b->x, b->y);
        task->args[1] = id_of(c.named);
        EXPECT_EQ(run(b, task), TASK_PREPPED_ACTION) << c.what;
        EXPECT_EQ(draws, 0) << c.what;
        if (c.want == 0) {
            EXPECT_EQ(next_action(b), create_in(tank, b)) << c.what;
            EXPECT_EQ(b->creation_id, 0) << c.what;
        } else {
            a_unit *target = c.want == 1 ? first : second;
            EXPECT_EQ(next_action(b), build_on(target)) << c.what;
            EXPECT_EQ(task->args[1], target->id) << c.what;
        }
        free_task(task);
        kill_unit(b, 0);
    }
}

// A creation that is done counts toward the run: the run may be over, or
// a new unit is started; one of another type is dropped uncounted.
TEST_F(BuildTest, FinishedOrForeignCreation)
{
    a_unit *done = place(tank, reds, 6, 3);
    a_unit *other = unfinished(jet, reds, 5, 4);
    struct Case {
        const char *what;
        a_unit *creation;
        int run;
        a_taskoutcome want;
        int counted;
    };
    const Case cases[] = {
        {"last of the run", done, 1, TASK_IS_COMPLETE, 1},
        {"more to come", done, 2, TASK_PREPPED_ACTION, 1},
        {"another type", other, 1, TASK_PREPPED_ACTION, 0},
    };
    for (const Case &c : cases) {
        forget_action(works);
        works->creation_id = c.creation->id;
        a_task *task = build_task(tank, c.run, works->x, works->y);
        task->args[1] = c.creation->id;
        EXPECT_EQ(run(works, task), c.want) << c.what;
        EXPECT_EQ(task->args[2], c.counted) << c.what;
        EXPECT_EQ(works->creation_id, 0) << c.what;
        if (c.want == TASK_PREPPED_ACTION) {
            EXPECT_EQ(next_action(works), create_in(tank, works)) << c.what;
        } else {
            EXPECT_EQ(task->args[1], 0) << c.what;
            EXPECT_EQ(next_action(works), "none") << c.what;
        }
        free_task(task);
    }
}

// A player's builder looks only in its target cell, through the stack and
// the occupants; the machine's (or an autobuilder, a side nobody watches,
// a builder that acts without action points) looks within its build
// range.
TEST_F(BuildTest, PlayerAndMachineSearches)
{
    a_unit *near = unfinished(tank, reds, 6, 3);
    struct Case {
        const char *what;
        std::function<void(a_unit *)> setup;
        bool independent;
        bool finds;
    };
    const Case cases[] = {
        {"player", [](a_unit *) {}, false, false},
        {"machine player", [&](a_unit *) { reds->remote_ai = &remote; }, false, true},
        {"machine player, plan not under its control",
         [&](a_unit *b) {
             reds->remote_ai = &remote;
             b->plan->aicontrol = 0;
         },
         false, false},
        {"autobuild", [](a_unit *b) { b->autobuild = 1; }, false, true},
        {"nobody watches", [&](a_unit *) { reds->ui = nullptr; }, false, true},
        {"acp-independent", [](a_unit *) {}, true, true},
    };
    for (const Case &c : cases) {
        show(reds);
        reds->remote_ai = nullptr;
        a_unit *b = builder(c.independent ? robot : factory, 5, 3);
        c.setup(b);
        a_task *task = build_task(tank, 1, b->x, b->y);
        EXPECT_EQ(run(b, task), TASK_PREPPED_ACTION) << c.what;
        if (c.finds) {
            EXPECT_EQ(next_action(b), build_on(near)) << c.what;
            EXPECT_EQ(task->args[1], near->id) << c.what;
            // The search's own draws: which way round, then the first ring.
            EXPECT_EQ(draws, 2) << c.what;
        } else {
            EXPECT_EQ(next_action(b), c.independent ? create_at(tank, 5, 3) : create_in(tank, b))
                << c.what;
            EXPECT_EQ(task->args[1], 0) << c.what;
            EXPECT_EQ(draws, 0) << c.what;
        }
        free_task(task);
        kill_unit(b, 0);
    }
}

// The player's builder finds its unit inside a transport in the target
// cell, and passes over another side's and finished units there.
TEST_F(BuildTest, PlayerSearchGoesIntoOccupants)
{
    place(tank, reds, 6, 3);
    unfinished(tank, blues, 6, 3);
    a_unit *boat = place(barge, reds, 6, 3);
    a_unit *inside = create_unit(tank, 1);
    set_unit_side(inside, reds);
    enter_transport(inside, boat);
    inside->cp = 1;
    a_task *task = build_task(tank, 1, 6, 3);
    EXPECT_EQ(run(works, task), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(works), build_on(inside));
    EXPECT_EQ(task->args[1], inside->id);
    EXPECT_EQ(draws, 0);

    // Without it the builder starts a new unit in the target cell.
    kill_unit(inside, 0);
    forget_action(works);
    task->args[1] = 0;
    EXPECT_EQ(run(works, task), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(works), create_at(tank, 6, 3));
    free_task(task);
}

// The unit to complete, in order: the task's unit of any side, the
// builder's occupants, its cell, its build range; none for a type outside
// the game or a range of 0, and none of another side in range.
TEST_F(BuildTest, UnitToCompleteOrder)
{
    a_unit *enemy = unfinished(tank, blues, 9, 3);
    a_unit *neighbour = unfinished(tank, reds, 6, 3);
    a_unit *stacked = unfinished(tank, reds, 5, 3);
    a_unit *aboard = create_unit(tank, 1);
    set_unit_side(aboard, reds);
    enter_transport(aboard, works);
    aboard->cp = 1;
    a_task *task = build_task(tank, 1, 0, 0);

    auto found = [&](int named) {
        task->args[1] = named;
        uint64_t before = random_draws;
        a_unit *u = find_unit_to_complete(works, task);
        draws = static_cast<int>(random_draws - before);
        return u;
    };
    EXPECT_EQ(found(enemy->id), enemy);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(found(0), aboard);
    EXPECT_EQ(draws, 0);
    aboard->cp = 3;
    EXPECT_EQ(found(0), stacked);
    kill_unit(stacked, 0);
    EXPECT_EQ(found(neighbour->id + 1000), neighbour);
    EXPECT_EQ(draws, 2);
    kill_unit(neighbour, 0);
    // The enemy's tank lies within range too, but is not the builder's.
    ASSERT_LE(distance(works->x, works->y, enemy->x, enemy->y), 4);
    pelko_test::set_table("build-range", factory, tank, 4);
    EXPECT_EQ(found(0), nullptr);
    pelko_test::set_table("build-range", factory, tank, 0);
    EXPECT_EQ(found(0), nullptr);
    EXPECT_EQ(draws, 0);
    // A raft in one of its two parts is finished, below its cp though it is.
    a_unit *half = place(raft, reds, 6, 3);
    half->cp = 2;
    ASSERT_TRUE(completed(half));
    task->args[0] = raft;
    EXPECT_EQ(found(half->id), nullptr);
    EXPECT_EQ(found(0), nullptr);
    half->cp = 1;
    EXPECT_EQ(found(0), half);
    for (int u : {-1, 32767}) {
        task->args[0] = u;
        EXPECT_EQ(found(enemy->id), nullptr) << u;
        EXPECT_EQ(draws, 0) << u;
    }
    free_task(task);
}

// Starting a new unit: inside the builder when the target is its own cell
// and it has room, else at the target, else next to the builder from a
// random direction on, one draw whenever that search is reached; lack of
// material at the builder's own or the target cell rests the builder.
TEST_F(BuildTest, StartingANewUnit)
{
    struct Case {
        const char *what;
        bool is_yard;
        int tx, ty;          // target, relative to the builder
        bool far;            // the target is (tx, ty) relative, else absolute
        std::vector<int> rock;  // neighbour directions made rock, counted from the draw
        int steel;
        a_taskoutcome want;
        int dir;             // where the new unit goes, counted from the draw; -1 none
        bool inside;
        int draws;
        bool reserve;
    };
    const Case cases[] = {
        {"own cell, inside", false, 0, 0, true, {}, 20, TASK_PREPPED_ACTION, -1, true, 0, false},
        {"off the map", false, -40, 900, false, {}, 20, TASK_PREPPED_ACTION, -1, true, 0, false},
        {"no room inside, own cell", true, 0, 0, true, {}, 20, TASK_PREPPED_ACTION, -1, false, 0,
         false},
        {"next cell", false, 1, 0, true, {}, 20, TASK_PREPPED_ACTION, -1, false, 0, false},
        {"too far: random start", false, 3, 0, true, {}, 20, TASK_PREPPED_ACTION, 0, false, 1,
         false},
        {"too far: next directions", false, 3, 0, true, {0, 1}, 20, TASK_PREPPED_ACTION, 2,
         false, 1, false},
        {"too far: wrapping round", false, 3, 0, true, {0, 1, 2, 3, 4}, 20,
         TASK_PREPPED_ACTION, 5, false, 1, false},
        {"too far: all rock", false, 3, 0, true, {0, 1, 2, 3, 4, 5}, 20, TASK_FAILED, -1, false,
         1, false},
        {"no steel inside", false, 0, 0, true, {}, 0, TASK_IS_INCOMPLETE, -1, false, 0, true},
        {"no steel at the target", true, 0, 0, true, {}, 0, TASK_IS_INCOMPLETE, -1, false, 0,
         true},
        {"no steel, too far", false, 3, 0, true, {}, 0, TASK_FAILED, -1, false, 1, false},
    };
    const int bx = 6, by = 3;
    for (const Case &c : cases) {
        fill_all_plain();
        a_unit *b = builder(c.is_yard ? yard : factory, bx, by);
        b->supply[steel] = static_cast<int16_t>(c.steel);
        b->creation_id = 9999;
        int start = coming_direction();
        for (int d : c.rock) {
            int nx = 0, ny = 0;
            ASSERT_TRUE(point_in_dir(bx, by, (start + d) % 6, &nx, &ny));
            set_terrain_at(nx, ny, ttype("rock"));
        }
        int tx = c.far ? bx + c.tx : c.tx, ty = c.far ? by + c.ty : c.ty;
        a_task *task = build_task(tank, 1, tx, ty);
        EXPECT_EQ(run(b, task), c.want) << c.what;
        EXPECT_EQ(draws, c.draws) << c.what;
        EXPECT_EQ(b->creation_id, 0) << c.what;
        EXPECT_EQ(b->plan->reserve != 0, c.reserve) << c.what;
        std::string want = "none";
        if (c.want == TASK_PREPPED_ACTION) {
            if (c.inside) {
                want = create_in(tank, b);
            } else if (c.dir < 0) {
                want = create_at(tank, c.far ? tx : bx, c.far ? ty : by);
            } else {
                int nx = 0, ny = 0;
                point_in_dir(bx, by, (start + c.dir) % 6, &nx, &ny);
                want = create_at(tank, nx, ny);
            }
        }
        EXPECT_EQ(next_action(b), want) << c.what;
        EXPECT_EQ(task->next, nullptr) << c.what;
        free_task(task);
        kill_unit(b, 0);
    }
}

// A build that keeps failing its check waits twice and fails from the
// third execution on; the unit it is for is remembered meanwhile.
TEST_F(BuildTest, RetryLimitOfTheBuildCheck)
{
    a_unit *target = unfinished(tank, reds, 5, 3);
    set_acp(works, 0);
    a_task *task = build_task(tank, 1, works->x, works->y);
    for (a_taskoutcome w : retried) {
        EXPECT_EQ(run(works, task), w) << task->execnum;
        EXPECT_EQ(task->args[1], target->id);
        EXPECT_EQ(next_action(works), "none");
        EXPECT_EQ(draws, 0);
    }
    free_task(task);
}

// A whole run: each unit is started inside a factory, built up to its
// completeness and counted when the next execution finds it done; the run
// ends complete with the creation forgotten.  A raft, in two parts, is
// done at half its cp.
TEST_F(BuildTest, FinishedRun)
{
    struct Case {
        int type, count;
        std::vector<std::string> one;  // the actions for one unit
        std::vector<int> results;      // and what they gave
        int execs;
    };
    const Case cases[] = {
        {tank, 3, {"create-in", "build", "build"},
         {H_ACTION_DONE, H_ACTION_DONE, H_BUILD_COMPLETED}, 10},
        {raft, 2, {"create-in", "build"}, {H_ACTION_DONE, H_BUILD_COMPLETED}, 5},
    };
    for (const Case &c : cases) {
        a_unit *b = builder(factory, 6, 3);
        set_build_task(b, c.type, c.count, b->x, b->y);
        a_task *task = b->plan->tasks;
        ASSERT_NE(task, nullptr);
        std::vector<std::string> steps;
        std::vector<int> results;
        a_taskoutcome outcome = TASK_UNKNOWN;
        for (int i = 0; i < 20; ++i) {
            set_acp(b, 8);
            outcome = run(b, task);
            if (outcome != TASK_PREPPED_ACTION)
                break;
            a_action action = b->act->nextaction;
            steps.push_back(actiondefns[action.type].name);
            forget_action(b);
            results.push_back(execute_action(b, &action));
        }
        EXPECT_EQ(outcome, TASK_IS_COMPLETE) << c.type;
        std::vector<std::string> want;
        std::vector<int> want_results;
        for (int i = 0; i < c.count; ++i) {
            want.insert(want.end(), c.one.begin(), c.one.end());
            want_results.insert(want_results.end(), c.results.begin(), c.results.end());
        }
        EXPECT_EQ(steps, want) << c.type;
        EXPECT_EQ(results, want_results) << c.type;
        EXPECT_EQ(task->args[2], c.count) << c.type;
        EXPECT_EQ(task->execnum, c.execs) << c.type;
        EXPECT_EQ(b->creation_id, 0) << c.type;
        int made = 0;
        for (a_unit *occ = b->occupant; occ != nullptr; occ = occ->nexthere)
            if (occ->type == c.type && completed(occ))
                ++made;
        EXPECT_EQ(made, c.count) << c.type;
    }
}

// The develop task: done at the level, failed without a side or a way to
// develop, a prepared develop action, the retry limit, and a tech above
// the type's most reported and gone on from.
TEST_F(BuildTest, DevelopTask)
{
    struct Case {
        const char *what;
        int type, tech, level, acp;
        bool no_side;
        std::vector<a_taskoutcome> want;  // one per execution
        bool prepped;
    };
    const Case cases[] = {
        {"at the level", 0, 3, 3, 8, false, {TASK_IS_COMPLETE}, false},
        {"above the level", 0, 4, 3, 8, false, {TASK_IS_COMPLETE}, false},
        {"develops", 0, 1, 3, 8, false, {TASK_PREPPED_ACTION, TASK_PREPPED_ACTION}, true},
        {"no action points", 0, 0, 3, 0, false, retried, false},
        {"cannot develop", 1, 0, 2, 8, false, {TASK_FAILED}, false},
        {"no side", 0, 0, 3, 8, true, {TASK_FAILED}, false},
    };
    for (const Case &c : cases) {
        int u = c.type == 0 ? jet : rocket;
        forget_action(works);
        reds->tech[u] = static_cast<int16_t>(c.tech);
        set_acp(works, c.acp);
        if (c.no_side)
            works->side = nullptr;
        a_task *task = develop_task(u, c.level);
        for (a_taskoutcome w : c.want) {
            EXPECT_EQ(run(works, task), w) << c.what << " " << task->execnum;
            EXPECT_EQ(draws, 0) << c.what;
        }
        works->side = reds;
        EXPECT_EQ(next_action(works), c.prepped ? "develop " + std::to_string(u) : "none")
            << c.what;
        free_task(task);
    }
    EXPECT_TRUE(warning_texts().empty());

    // Above the type's most: the run error, then on as usual.
    reds->tech[jet] = 9;
    a_task *task = develop_task(jet, 3);
    EXPECT_EQ(run(works, task), TASK_IS_COMPLETE);
    EXPECT_EQ(warning_texts(),
              std::vector<std::string>{"s1 tech for u" + std::to_string(jet) + " is 9"});
    free_task(task);
}

// Tasks as a saved game holds them, with types below, at and beyond the
// count of types and cells and ids outside the game: each is read as
// written and fails or acts cleanly.
TEST_F(BuildTest, OddTasksFromASavedGame)
{
    open("build-saved");
    struct Case {
        const char *sym;
        int type;
        int args[6];
        a_taskoutcome want;
        const char *action;   // "in" create-in inside itself, "none"
    };
    const Case cases[] = {
        {"below", TASK_BUILD, {-1, 0, 0, 1, 0, 0}, TASK_FAILED, "none"},
        {"at-count", TASK_BUILD, {10, 0, 0, 1, 0, 0}, TASK_FAILED, "none"},
        {"far-beyond", TASK_BUILD, {32767, 0, 0, 1, 0, 0}, TASK_FAILED, "none"},
        {"off-map", TASK_BUILD, {4, 0, 0, 1, -40, 900}, TASK_PREPPED_ACTION, "in"},
        {"odd-ids", TASK_BUILD, {4, -7, 0, 2, 32767, -32768}, TASK_PREPPED_ACTION, "in"},
        {"done-bad", TASK_BUILD, {32767, 0, 4, 2, 0, 0}, TASK_IS_COMPLETE, "none"},
        {"dev-below", TASK_DEVELOP, {-1, 3}, TASK_FAILED, "none"},
        {"dev-count", TASK_DEVELOP, {10, 3}, TASK_FAILED, "none"},
        {"dev-beyond", TASK_DEVELOP, {32767, 1}, TASK_FAILED, "none"},
        {"dev-low-goal", TASK_DEVELOP, {5, -5}, TASK_IS_COMPLETE, "none"},
    };
    ASSERT_EQ(numutypes, 10);
    ASSERT_EQ(tank, 4);
    for (const Case &c : cases) {
        a_unit *b = unit(c.sym);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->plan, nullptr) << c.sym;
        a_task *task = b->plan->tasks;
        ASSERT_NE(task, nullptr) << c.sym;
        EXPECT_EQ(task->type, c.type) << c.sym;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(task->args[i], c.args[i]) << c.sym << " arg " << i;
        b->supply[steel] = 20;
        EXPECT_EQ(run(b, task), c.want) << c.sym;
        EXPECT_EQ(draws, 0) << c.sym;
        EXPECT_EQ(next_action(b), std::string(c.action) == "in" ? create_in(tank, b) : "none")
            << c.sym;
    }
}

}  // namespace
}  // namespace buildtest
