// The task pool (blocks, reuse, clearing), clone_task, add_task's positions
// and refusals, the constructors' argument placement, the set and push
// forms, the build rules that keep, disband or salvage an unfinished unit,
// resume_build_task, the move-to destination check, and the tasks that the
// plan reader rejects or replaces going back to the pool.
#include <functional>
#include <string>
#include <vector>

#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"
#include "world/history.h"

namespace tasktest {
namespace {

using movetest::RulesTest;

int free_list_length()
{
    int n = 0;
    for (a_task *t = freetasks; t != nullptr; t = t->next)
        ++n;
    return n;
}

// The agenda as designators, first to last.
std::vector<std::string> agenda(const a_unit *unit)
{
    std::vector<std::string> out;
    if (unit->plan == nullptr)
        return {"no plan"};
    for (a_task *t = unit->plan->tasks; t != nullptr; t = t->next)
        out.push_back(task_desig(t));
    return out;
}

std::vector<int> args_of(const a_task *task) { return {task->args, task->args + 6}; }

a_task *task_of(int type, std::vector<int> args)
{
    a_task *task = create_task(type);
    for (size_t i = 0; i < args.size(); ++i)
        task->args[i] = args[i];
    return task;
}

class TaskTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("task-base");
        mason = unit("mason");
        ASSERT_NE(mason, nullptr);
        ASSERT_NE(mason->plan, nullptr);
        hut = utype("hut");
        tower = utype("tower");
        food = mtype("food");
        ore = mtype("ore");
    }
    // Gives the unit an agenda of three sentry tasks (1, 2, 3 turns).
    void three_tasks(a_unit *unit)
    {
        a_task *last = nullptr;
        for (int n = 3; n >= 1; --n) {
            a_task *t = create_sentry_task(unit, n);
            t->next = last;
            last = t;
        }
        unit->plan->tasks = last;
    }
    a_unit *mason = nullptr;
    int hut = -1, tower = -1, food = -1, ore = -1;
};

// The pool: the start-up block is used up before a second block of 100 is
// allocated; freed records come back last freed first; a record taken
// again is cleared whatever it held; the type is stored unchecked.
TEST_F(TaskTest, PoolAllocatesBlocksOfAHundredAndReusesLastFreedFirst)
{
    int free_at_start = free_list_length();
    ASSERT_GT(free_at_start, 0);
    int64_t before = totmalloc;
    std::vector<a_task *> taken;
    for (int i = 0; i < free_at_start; ++i)
        taken.push_back(create_task(TASK_SENTRY));
    EXPECT_EQ(freetasks, nullptr);
    EXPECT_EQ(totmalloc, before) << "no block while free records were left";
    a_task *extra = create_task(TASK_REPAIR);
    EXPECT_EQ(totmalloc - before, static_cast<int64_t>(TASK_BLOCK_SIZE * sizeof(a_task)));
    EXPECT_EQ(free_list_length(), TASK_BLOCK_SIZE - 1);
    for (a_task *t : taken)
        EXPECT_NE(t, extra);

    a_task *a = taken[0], *b = taken[1], *c = taken[2];
    free_task(a);
    free_task(b);
    free_task(c);
    EXPECT_EQ(create_task(TASK_NONE), c);
    EXPECT_EQ(create_task(TASK_NONE), b);
    EXPECT_EQ(create_task(TASK_NONE), a);

    // A record freed dirty comes back clean.
    for (int i = 0; i < 6; ++i)
        a->args[i] = 70 + i;
    a->execnum = 9;
    a->retrynum = 4;
    a->next = b;
    free_task(a);
    for (int type : {static_cast<int>(TASK_BUILD), NUMTASKTYPES + 3, -2}) {
        a_task *t = create_task(type);
        EXPECT_EQ(t, a);
        EXPECT_EQ(t->type, type);
        EXPECT_EQ(args_of(t), std::vector<int>(6, 0));
        EXPECT_EQ(t->execnum, 0);
        EXPECT_EQ(t->retrynum, 0);
        EXPECT_EQ(t->next, nullptr);
        t->args[2] = 5;
        t->next = c;
        free_task(t);
    }
    EXPECT_EQ(totmalloc - before, static_cast<int64_t>(TASK_BLOCK_SIZE * sizeof(a_task)));
}

// The pool starts empty after the reset; the first task makes a block.
TEST_F(RulesTest, FirstTaskAfterResetMakesABlock)
{
    EXPECT_EQ(freetasks, nullptr);
    a_task *t = create_task(TASK_SENTRY);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, TASK_SENTRY);
    int n = 0;
    for (a_task *f = freetasks; f != nullptr; f = f->next)
        ++n;
    EXPECT_EQ(n, TASK_BLOCK_SIZE - 1);
}

TEST_F(TaskTest, CloneKeepsTypeAndArgumentsAndStartsTheCountersAtZero)
{
    a_task *t = task_of(TASK_HIT_UNIT, {4, 5, hut, 2});
    t->execnum = 5;
    t->retrynum = 2;
    t->next = create_task(TASK_NONE);
    a_task *copy = clone_task(t);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, t);
    EXPECT_EQ(copy->type, TASK_HIT_UNIT);
    EXPECT_EQ(args_of(copy), args_of(t));
    EXPECT_EQ(copy->execnum, 0);
    EXPECT_EQ(copy->retrynum, 0);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(clone_task(nullptr), nullptr);
}

// Position 0 puts the task in front of the agenda, 99 frees the agenda
// first; any other position is refused with a run error and adds nothing,
// but the flags are cleared and the display refreshed all the same.
TEST_F(TaskTest, AddTaskPositions)
{
    struct Case {
        int position;
        std::vector<std::string> want;
        int freed;  // records back on the free list
        bool refused;
    };
    const Case cases[] = {
        {0, {"{disband x 0}", "{sentry 1 x 0}", "{sentry 2 x 0}", "{sentry 3 x 0}"}, 0, false},
        {99, {"{disband x 0}"}, 3, false},
        {1, {"{sentry 1 x 0}", "{sentry 2 x 0}", "{sentry 3 x 0}"}, 0, true},
        {98, {"{sentry 1 x 0}", "{sentry 2 x 0}", "{sentry 3 x 0}"}, 0, true},
        {-1, {"{sentry 1 x 0}", "{sentry 2 x 0}", "{sentry 3 x 0}"}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        clear_task_agenda(mason);
        three_tasks(mason);
        mason->plan->asleep = 1;
        mason->plan->reserve = 1;
        set_waiting_for_tasks(mason, 1);
        a_task *task = create_disband_task(mason);
        int free_before = free_list_length();
        headless::clear();
        add_task(mason, c.position, task);
        EXPECT_EQ(agenda(mason), c.want);
        EXPECT_EQ(free_list_length() - free_before, c.freed);
        EXPECT_EQ(mason->plan->asleep, 0);
        EXPECT_EQ(mason->plan->reserve, 0);
        EXPECT_EQ(mason->plan->waitingfortasks, 0);
        std::vector<std::string> errors;
        for (const auto &r : headless::reports())
            errors.push_back(r.text);
        if (c.refused)
            EXPECT_EQ(errors, std::vector<std::string>{"can't do this yet"});
        else
            EXPECT_TRUE(errors.empty());
        std::string refresh = "s1 u" + std::to_string(mason->id) + " 0";
        EXPECT_EQ(pelko_test::display_calls_of("update_unit_display").back(), refresh);
    }
}

// Units that are not in play, or complete and without a plan, are refused
// with a warning naming the task and the unit; their agenda stays as it
// was.
TEST_F(TaskTest, AddTaskRefusesUnitsNotInPlayOrWithoutAPlan)
{
    a_unit *carver = unit("carver");
    set_sentry_task(carver, 1);
    struct Case {
        const char *what;
        std::function<a_unit *()> make;
    };
    const Case cases[] = {
        {"no unit", [] { return static_cast<a_unit *>(nullptr); }},
        {"dead", [&] { carver->hp = 0; return carver; }},
        {"type out of range", [&] { carver->type = static_cast<int16_t>(numutypes); return carver; }},
        {"negative type", [&] { carver->type = -1; return carver; }},
        {"on the edge", [&] { carver->y = 0; return carver; }},
        {"in no cell", [&] { carver->x = carver->y = -1; return carver; }},
        {"complete without plan", [&] {
             a_unit *post = unit("marker");
             if (post->plan != nullptr) {
                 free_plan(post);
                 post->plan = nullptr;
             }
             return post;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const a_unit saved = *carver;
        a_unit *target = c.make();
        std::vector<std::string> before = target != nullptr ? agenda(target) : std::vector<std::string>{};
        a_task *task = create_move_dir_task(target, 2, 3);
        std::string want = std::string("Trying to do ") + task_desig(task) + " task with bad "
                           + unit_desig(target);
        headless::clear();
        add_task(target, 0, task);
        EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{want});
        if (target != nullptr) {
            EXPECT_EQ(agenda(target), before);
        }
        EXPECT_TRUE(pelko_test::display_calls_of("update_unit_display").empty());
        *carver = saved;
    }
    EXPECT_EQ(agenda(carver), std::vector<std::string>{"{sentry 1 x 0}"});
}

// An incomplete unit without a plan is given one before its task.
TEST_F(TaskTest, IncompleteUnitWithoutAPlanGetsOneFirst)
{
    a_unit *half = unit("half-hut");
    ASSERT_FALSE(completed(half));
    if (half->plan != nullptr) {
        free_plan(half);
        half->plan = nullptr;
    }
    headless::clear();
    set_sentry_task(half, 4);
    ASSERT_NE(half->plan, nullptr);
    EXPECT_EQ(agenda(half), std::vector<std::string>{"{sentry 4 x 0}"});
    EXPECT_TRUE(pelko_test::report_texts().empty());
}

// The machine-player debug line of add_task, with the count of tasks a
// set form clears.
TEST_F(TaskTest, AddTaskDebugLine)
{
    three_tasks(mason);
    std::string who = unit_desig(mason);
    std::string out = pelko_test::debug_output(dmfp, DebugM, [&] { set_sentry_task(mason, 7); });
    EXPECT_EQ(out, who + " add task {sentry 7 x 0} (cleared 3 existing tasks)\n");
    out = pelko_test::debug_output(dmfp, DebugM, [&] { push_sentry_task(mason, 8); });
    EXPECT_EQ(out, who + " add task {sentry 8 x 0}\n");
    // No line without the debug file, and nothing written for a refusal.
    DebugM = 1;
    FILE *saved = dmfp;
    dmfp = nullptr;
    push_sentry_task(mason, 9);
    dmfp = saved;
    DebugM = 0;
    EXPECT_EQ(agenda(mason).front(), "{sentry 9 x 0}");
    out = pelko_test::debug_output(dmfp, DebugM, [&] { push_sentry_task(nullptr, 1); });
    EXPECT_EQ(out, "");
}

// Every create form puts its arguments where the task type's letters say.
TEST_F(TaskTest, CreateFormsPlaceTheirArguments)
{
    a_unit *carver = unit("carver");
    struct Case {
        const char *form;
        std::function<a_task *()> make;
        int type;
        std::vector<int> args;
    };
    const Case cases[] = {
        {"build", [&] { return create_build_task(mason, hut, 3, 11, 12); }, TASK_BUILD,
         {hut, 0, 0, 3, 11, 12}},
        {"capture", [&] { return create_capture_task(mason, 11, 12, hut, 2); }, TASK_CAPTURE,
         {11, 12, hut, 2, 0, 0}},
        {"collect", [&] { return create_collect_task(mason, ore, 11, 12); }, TASK_COLLECT,
         {ore, 11, 12, 0, 0, 0}},
        {"disband", [&] { return create_disband_task(mason); }, TASK_DISBAND, {0, 0, 0, 0, 0, 0}},
        {"hit-unit", [&] { return create_hit_unit_task(mason, 11, 12, tower, 1); }, TASK_HIT_UNIT,
         {11, 12, tower, 1, 0, 0}},
        {"move-dir", [&] { return create_move_dir_task(mason, 4, 6); }, TASK_MOVE_DIR,
         {4, 6, 0, 0, 0, 0}},
        {"move-to", [&] { return create_move_to_task(mason, 11, 12, 2); }, TASK_MOVE_TO,
         {11, 12, 0, 2, 0, 0}},
        {"occupy", [&] { return create_occupy_task(mason, carver); }, TASK_OCCUPY,
         {carver->id, 0, 0, 0, 0, 0}},
        {"pickup", [&] { return create_pickup_task(mason, carver); }, TASK_PICKUP,
         {carver->id, 0, 0, 0, 0, 0}},
        {"produce", [&] { return create_produce_task(mason, food, 40); }, TASK_PRODUCE,
         {food, 40, 0, 0, 0, 0}},
        {"repair", [&] { return create_repair_task(mason); }, TASK_REPAIR, {0, 0, 0, 0, 0, 0}},
        {"develop", [&] { return create_develop_task(mason, tower, 7); }, TASK_DEVELOP,
         {tower, 7, 0, 0, 0, 0}},
        {"resupply", [&] { return create_resupply_task(mason, -1); }, TASK_RESUPPLY,
         {-1, 0, 0, 0, 0, 0}},
        {"sentry", [&] { return create_sentry_task(mason, 5); }, TASK_SENTRY, {5, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        // Records taken dirty from the pool still come out clean.
        a_task *dirty = create_task(TASK_NONE);
        for (int &a : dirty->args)
            a = -77;
        free_task(dirty);
        a_task *t = c.make();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type, c.type);
        EXPECT_EQ(args_of(t), c.args);
        EXPECT_EQ(t->execnum, 0);
        EXPECT_EQ(t->retrynum, 0);
        EXPECT_EQ(t->next, nullptr);
    }
    EXPECT_TRUE(pelko_test::report_texts().empty());
}

// A set form makes its task the whole agenda (the old tasks go back to
// the pool); a push form puts it in front of the old ones.
TEST_F(TaskTest, SetAndPushForms)
{
    a_unit *carver = unit("carver");
    struct Case {
        const char *form;
        std::function<void()> give;
        bool push;
        std::string want;
    };
    std::string carver_id = std::to_string(carver->id);
    const Case cases[] = {
        {"set_capture", [&] { set_capture_task(mason, 11, 12, hut, 2); }, false,
         "{capture 11,12," + std::to_string(hut) + ",2 x 0}"},
        {"set_collect", [&] { set_collect_task(mason, ore, 11, 12); }, false,
         "{collect " + std::to_string(ore) + ",11,12 x 0}"},
        {"set_disband", [&] { set_disband_task(mason); }, false, "{disband x 0}"},
        {"set_hit_unit", [&] { set_hit_unit_task(mason, 11, 12, hut, 1); }, false,
         "{hit-unit 11,12," + std::to_string(hut) + ",1 x 0}"},
        {"push_hit_unit", [&] { push_hit_unit_task(mason, 11, 12, hut, 1); }, true,
         "{hit-unit 11,12," + std::to_string(hut) + ",1 x 0}"},
        {"set_move_dir", [&] { set_move_dir_task(mason, 5, 2); }, false, "{move-dir 5,2 x 0}"},
        {"set_move_to", [&] { set_move_to_task(mason, 11, 12, 1); }, false,
         "{move-to 11,12,0,1,0 x 0}"},
        {"push_move_to", [&] { push_move_to_task(mason, 11, 12, 1); }, true,
         "{move-to 11,12,0,1,0 x 0}"},
        {"set_occupy", [&] { set_occupy_task(mason, carver); }, false,
         "{occupy " + carver_id + ",0 x 0}"},
        {"push_occupy", [&] { push_occupy_task(mason, carver); }, true,
         "{occupy " + carver_id + ",0 x 0}"},
        {"push_pickup", [&] { push_pickup_task(mason, carver); }, true,
         "{pickup " + carver_id + ",0 x 0}"},
        {"push_produce", [&] { push_produce_task(mason, food, 3); }, true,
         "{produce " + std::to_string(food) + ",3,0 x 0}"},
        {"set_repair", [&] { set_repair_task(mason); }, false, "{repair x 0}"},
        {"push_develop", [&] { push_develop_task(mason, tower, 2); }, true,
         "{develop " + std::to_string(tower) + ",2 x 0}"},
        {"set_resupply", [&] { set_resupply_task(mason, -1); }, false, "{resupply -1,0 x 0}"},
        {"set_sentry", [&] { set_sentry_task(mason, 4); }, false, "{sentry 4 x 0}"},
        {"push_sentry", [&] { push_sentry_task(mason, 4); }, true, "{sentry 4 x 0}"},
        {"set_build", [&] { set_build_task(mason, hut, 2, 11, 12); }, false,
         "{build " + std::to_string(hut) + ",0,0,2,11,12 x 0}"},
        {"push_build", [&] { push_build_task(mason, hut, 2, 11, 12); }, true,
         "{build " + std::to_string(hut) + ",0,0,2,11,12 x 0}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        clear_task_agenda(mason);
        three_tasks(mason);
        int free_before = free_list_length();
        c.give();
        std::vector<std::string> want{c.want};
        if (c.push)
            for (const char *old : {"{sentry 1 x 0}", "{sentry 2 x 0}", "{sentry 3 x 0}"})
                want.push_back(old);
        EXPECT_EQ(agenda(mason), want);
        // One record taken; a set form gives back the three it replaced.
        EXPECT_EQ(free_list_length() - free_before, c.push ? -1 : 2);
    }
    EXPECT_TRUE(pelko_test::report_texts().empty());
}

// The rules of set_build_task when the builder's current build task names
// an unfinished unit of another type, over every setting of the three
// globals: the unit is disbanded only when unfinished units may be
// disbanded and its side may disband it; then its cp are salvaged, or else
// its materials (the creation amount, then the amount per cp above the
// creation cp, each held to the room left), never both.
TEST_F(TaskTest, BuildTaskDisbandsAndSalvagesAnUnfinishedUnitOfAnotherType)
{
    struct Case {
        int disband, cps, materials;
        const char *unfinished;
        bool killed;
        int cp_stash, food, ore;
    };
    // The tower: cp 4, creation cp 1 for a builder; it uses 3 food and 4
    // ore on creation and 5 ore per cp.  The builder holds 8 of 10 food
    // and 5 of 20 ore, with 7 cp in its stash.  The relic's side may not
    // disband it.
    const Case cases[] = {
        {0, 0, 0, "half-tower", false, 7, 8, 5},
        {0, 1, 0, "half-tower", false, 7, 8, 5},
        {0, 0, 1, "half-tower", false, 7, 8, 5},
        {0, 1, 1, "half-tower", false, 7, 8, 5},
        {1, 0, 0, "half-tower", true, 7, 8, 5},
        {1, 1, 0, "half-tower", true, 11, 8, 5},
        {1, 0, 1, "half-tower", true, 7, 10, 20},
        {1, 1, 1, "half-tower", true, 11, 8, 5},
        {1, 1, 1, "half-relic", false, 7, 8, 5},
        {1, 0, 1, "half-relic", false, 7, 8, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.unfinished) + " disband " + std::to_string(c.disband) + " cps "
                     + std::to_string(c.cps) + " materials " + std::to_string(c.materials));
        load("task-base");
        mason = unit("mason");
        a_unit *old = unit(c.unfinished);
        old->cp = 4;
        ASSERT_FALSE(completed(old));
        set_g_disband_unfinished_units(c.disband);
        set_g_salvage_unfinished_cps(c.cps);
        set_g_salvage_unfinished_materials(c.materials);
        mason->cp_stash = 7;
        mason->supply[food] = 8;
        mason->supply[ore] = 5;
        mason->buildingdone = 3;
        resume_build_task(mason, old, 1, 30, 30);
        mason->buildingdone = 3;
        int id = old->id;
        start_history();
        set_build_task(mason, hut, 2, 21, 22);
        EXPECT_EQ(find_unit(id) == nullptr, c.killed);
        EXPECT_EQ(alive(old), !c.killed);
        if (c.killed) {
            ASSERT_NE(history, nullptr);
            EXPECT_EQ(history->prev->type, H_UNIT_DISBANDED);
        }
        EXPECT_EQ(mason->cp_stash, c.cp_stash);
        EXPECT_EQ(mason->supply[food], c.food);
        EXPECT_EQ(mason->supply[ore], c.ore);
        std::string want = "{build " + std::to_string(hut) + ",0,0,2,21,22 x 0}";
        EXPECT_EQ(agenda(mason), std::vector<std::string>{want});
        EXPECT_EQ(mason->buildingdone, 0);
    }
}

// Salvage never takes anything away and never passes its limits: cp below
// the creation cp add no material, a full store takes nothing, and the cp
// stash stops at 32767.
TEST_F(TaskTest, SalvageStaysWithinItsLimits)
{
    struct Case {
        const char *what;
        int cps, tower_cp, stash, food, ore;
        int want_stash, want_food, want_ore;
        int creation_cp = -1;  // of the tower for the builder, when set
    };
    const Case cases[] = {
        // Creation cp 3 of the builder for the tower (the tower's for the
        // builder stays 1): 4 ore, then 5 x (4 - 3).
        {"creation cp read as builder for the tower", 0, 4, 0, 0, 0, 0, 3, 9, 3},
        {"cp below creation cp", 0, 0, 0, 0, 0, 0, 3, 4},
        {"cp at creation cp", 0, 1, 0, 0, 0, 0, 3, 4},
        {"stores full", 0, 7, 0, 10, 20, 0, 10, 20},
        {"stores over full", 0, 7, 0, 12, 25, 0, 12, 25},
        {"ore room after creation", 0, 3, 0, 0, 8, 0, 3, 20},
        {"stash saturates", 1, 7, 32765, 0, 0, 32767, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("task-base");
        mason = unit("mason");
        a_unit *old = unit("half-tower");
        old->cp = static_cast<int16_t>(c.tower_cp);
        if (c.creation_cp >= 0)
            pelko_test::set_table("cp-on-creation", mason->type, tower, c.creation_cp);
        ASSERT_EQ(uu_creation_cp(tower, mason->type), 1);
        set_g_disband_unfinished_units(1);
        set_g_salvage_unfinished_cps(c.cps);
        set_g_salvage_unfinished_materials(1);
        resume_build_task(mason, old, 1, 30, 30);
        mason->cp_stash = static_cast<int16_t>(c.stash);
        mason->supply[food] = static_cast<int16_t>(c.food);
        mason->supply[ore] = static_cast<int16_t>(c.ore);
        set_build_task(mason, hut, 1, 21, 22);
        EXPECT_FALSE(alive(old));
        EXPECT_EQ(mason->cp_stash, c.want_stash);
        EXPECT_EQ(mason->supply[food], c.want_food);
        EXPECT_EQ(mason->supply[ore], c.want_ore);
    }
}

// A build task whose unfinished unit is of the type asked for is kept as
// it is, counters and all, whatever the globals; otherwise (no unit, a
// complete one, a dead one) the new task replaces it.
TEST_F(TaskTest, BuildTaskKeepsAnUnfinishedUnitOfTheSameType)
{
    set_g_disband_unfinished_units(1);
    set_g_salvage_unfinished_cps(1);
    a_unit *half = unit("half-hut");
    resume_build_task(mason, half, 3, 21, 20);
    a_task *kept = mason->plan->tasks;
    kept->execnum = 4;
    kept->retrynum = 1;
    kept->args[2] = 2;
    mason->buildingdone = 5;
    mason->cp_stash = 0;
    std::vector<int> args = args_of(kept);
    set_build_task(mason, hut, 1, 40, 10);
    push_build_task(mason, hut, 1, 40, 10);
    EXPECT_EQ(mason->plan->tasks, kept);
    EXPECT_EQ(kept->next, nullptr);
    EXPECT_EQ(args_of(kept), args);
    EXPECT_EQ(kept->execnum, 4);
    EXPECT_EQ(kept->retrynum, 1);
    EXPECT_EQ(mason->buildingdone, 5);
    EXPECT_TRUE(alive(half));
    EXPECT_EQ(mason->cp_stash, 0);

    struct Case {
        const char *what;
        std::function<int32_t()> named;  // the id the current task names
    };
    const Case cases[] = {
        {"no unit", [] { return 0; }},
        {"unknown id", [] { return 9999; }},
        {"complete unit", [&] { return unit("whole-hut")->id; }},
        {"dead unit", [&] {
             a_unit *other = unit("half-tower");
             kill_unit(other, H_UNIT_KILLED);
             return other->id;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_sentry_task(mason, 1);
        push_build_task(mason, hut, 1, 30, 30);
        int32_t named = c.named();
        mason->plan->tasks->args[1] = named;
        mason->buildingdone = 5;
        push_build_task(mason, hut, 2, 40, 10);
        std::string b = std::to_string(hut);
        std::vector<std::string> want{"{build " + b + ",0,0,2,40,10 x 0}",
                                      "{build " + b + "," + std::to_string(named)
                                          + ",0,1,30,30 x 0}",
                                      "{sentry 1 x 0}"};
        EXPECT_EQ(agenda(mason), want);
        EXPECT_EQ(mason->buildingdone, 0);
        EXPECT_EQ(mason->cp_stash, 0);
    }
    EXPECT_TRUE(alive(half));
}

// resume_build_task makes the build task for the unfinished unit's type and
// names the unit in it; the counter of units done goes back to 0.
TEST_F(TaskTest, ResumeBuildTaskNamesTheUnfinishedUnit)
{
    a_unit *half = unit("half-tower");
    three_tasks(mason);
    mason->buildingdone = 2;
    resume_build_task(mason, half, 3, 22, 21);
    std::string want = "{build " + std::to_string(tower) + "," + std::to_string(half->id)
                       + ",0,3,22,21 x 0}";
    EXPECT_EQ(agenda(mason), std::vector<std::string>{want});
    EXPECT_EQ(mason->buildingdone, 0);

    // Resuming another unfinished unit of the same type keeps the task
    // and turns it to the new unit.
    a_unit *second = create_unit(tower, 1);
    set_unit_side(second, mason->side);
    ASSERT_EQ(enter_cell(second, 21, 21), 1);
    second->cp = 1;
    ASSERT_FALSE(completed(second));
    a_task *first = mason->plan->tasks;
    resume_build_task(mason, second, 5, 0, 0);
    EXPECT_EQ(mason->plan->tasks, first);
    EXPECT_EQ(first->args[1], second->id);
    EXPECT_EQ(first->args[3], 3);
    EXPECT_TRUE(alive(half));
}

// A move-to destination outside the area is replaced by the centre of the
// area, with a warning; any cell of the area, edges included, is kept.
TEST_F(TaskTest, MoveToDestinationOutsideTheAreaIsReplacedByTheCentre)
{
    ASSERT_FALSE(area.xwrap);
    ASSERT_EQ(area.width, 60);
    ASSERT_EQ(area.height, 40);
    struct Case {
        int x, y;
        bool bad;
    };
    const Case cases[] = {
        {-5, 3, true},  {20, 0, false},  {19, 0, true},   {59, 0, false}, {60, 0, true},
        {0, 39, false}, {0, 40, true},   {41, 39, true},  {40, 39, false}, {30, -1, true},
        {0, 20, false}, {5, 14, true},   {59, 21, true},  {59, 20, false}, {30, 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        headless::clear();
        a_task *t = create_move_to_task(mason, c.x, c.y, 3);
        if (c.bad) {
            EXPECT_EQ(args_of(t), (std::vector<int>{30, 20, 0, 3, 0, 0}));
            std::string want = "move-to task with bad dest " + std::to_string(c.x) + ","
                               + std::to_string(c.y) + ", replacing";
            EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{want});
        } else {
            EXPECT_EQ(args_of(t), (std::vector<int>{c.x, c.y, 0, 3, 0, 0}));
            EXPECT_TRUE(pelko_test::report_texts().empty());
        }
    }
}

// A plan read with a task the reader rejects and with a second "tasks"
// binding keeps only the tasks of the last binding: the rejected task and
// the replaced ones go back to the pool.
TEST_F(TaskTest, PlanReaderGivesRejectedAndReplacedTasksBack)
{
    a_unit *carver = unit("carver");
    clear_task_agenda(carver);
    int free_before = free_list_length();
    a_obj *form = read_form_from_string(
        "(Passive 0 (tasks (sentry 0 0 3) (hit-pos 1 0 4 5 6) (move-dir 0 0 2 lots))"
        " (tasks (sentry 2 1 9) (repair 0 0)))",
        nullptr, nullptr, static_cast<const char **>(nullptr));
    headless::clear();
    interp_unit_plan(carver, form);
    EXPECT_EQ(agenda(carver), (std::vector<std::string>{"{sentry 9 x 2 fail 1}", "{repair x 0}"}));
    EXPECT_EQ(free_list_length(), free_before - 2);
    clear_task_agenda(carver);
    EXPECT_EQ(free_list_length(), free_before);
}

}  // namespace
}  // namespace tasktest
