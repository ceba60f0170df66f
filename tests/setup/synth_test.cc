// The synthesis driver: the default list of methods, the run of each method
// at most once in the order the game names them, the record of the counts
// in "synthesis-done" (taken over from a saved game), and the counts read
// back by keyword.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/read.h"
#include "setup/init.h"
#include "setup/synth.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "turns/run.h"
#include "world/world.h"

namespace {

std::string printed(a_obj *obj)
{
    char buf[2000];
    sprintlisp(buf, obj, sizeof buf);
    return buf;
}

class SynthTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }

    // The world fixture loaded and checked, its globals derived, the
    // generator seeded and the record of the load forgotten.
    static void load_world(const char *methods = nullptr, const char *done = nullptr)
    {
        modtest::load_checked_module("synth-world");
        calculate_globals();
        if (methods != nullptr)
            set_g_synth_methods(modtest::parse(methods));
        if (done != nullptr)
            set_g_synth_done(modtest::parse(done));
        init_xrandom(11);
        headless::clear();
    }
};

TEST_F(SynthTest, DefaultListNamesTheMethodsOnByDefaultInTableOrder)
{
    modtest::init_engine("");
    EXPECT_EQ(printed(g_synth_methods()),
              "(make-fractal-percentile-terrain make-rivers make-countries "
              "make-independent-units make-initial-materials name-units-randomly "
              "name-geographical-features make-roads make-weather)");
}

TEST_F(SynthTest, DefaultRunCallsEachMethodOnceAndRecordsItInListOrder)
{
    load_world();
    run_synth_methods();
    a_obj *done = g_synth_done();
    ASSERT_EQ(length(done), 9);
    a_obj *method = g_synth_methods();
    for (a_obj *rest = done; consp(rest); rest = cdr(rest), method = cdr(method)) {
        a_obj *entry = car(rest);
        SCOPED_TRACE(printed(entry));
        ASSERT_EQ(length(entry), 3);
        EXPECT_EQ(car(entry), car(method));
        EXPECT_EQ(c_number(cadr(entry)), 1);
    }
    // The starting-state methods of this world did their work.
    for (const char *name : {"make-initial-materials", "make-weather"}) {
        int calls = -1, runs = -1;
        ASSERT_EQ(get_synth_method_uses(keyword_code(name), &calls, &runs), 1) << name;
        EXPECT_EQ(calls, 1) << name;
        EXPECT_EQ(runs, 1) << name;
    }
    EXPECT_TRUE(cell_material_defined(pelko_test::mtype_named("food")));
    EXPECT_NE(area.clouds, nullptr);
    EXPECT_EQ(modtest::report_texts(), std::vector<std::string>{});
}

// The methods run in the order of the list, not of the table: the random
// date draws first or after the weather's draws.
TEST_F(SynthTest, MethodsRunInTheOrderTheGameNamesThem)
{
    auto date_after = [](const char *methods, bool by_hand_weather_first) {
        load_world(methods);
        set_g_initial_date_min("1");
        set_g_initial_date_max("60");
        std::string by_driver, by_hand;
        run_synth_methods();
        by_driver = g_initial_date();
        load_world(methods);
        set_g_initial_date_min("1");
        set_g_initial_date_max("60");
        if (by_hand_weather_first)
            make_weather(0, 0);
        make_random_date(0, 0);
        by_hand = g_initial_date();
        EXPECT_EQ(by_driver, by_hand) << methods;
        return by_driver;
    };
    std::string date_first = date_after("(make-random-date make-weather)", false);
    std::string weather_first = date_after("(make-weather make-random-date)", true);
    EXPECT_NE(date_first, weather_first);
}

// Counts of a loaded "synthesis-done" are taken over before anything runs:
// a method done before is not run again and keeps its counts; bad entries
// are reported and skipped.
TEST_F(SynthTest, SavedCountsAreTakenOverAndRebuilt)
{
    load_world("(make-weather make-initial-materials make-countries)",
               "((make-countries 1 1) (make-weather 1 0) (7 2 2) (no-such-method 3 3) "
               "(make-roads x 1))");
    run_synth_methods();
    EXPECT_EQ(printed(g_synth_done()),
              "((make-weather 1 0) (make-initial-materials 1 1) (make-countries 1 1))");
    // The weather did not run a second time.
    EXPECT_EQ(area.clouds, nullptr);
    EXPECT_EQ(area.winds, nullptr);
    std::vector<std::string> want = {
        "non-symbol in synthesis list",
        "bad synthesis method 7, ignoring",
        "bad synthesis method no-such-method, ignoring",
    };
    EXPECT_EQ(modtest::report_texts(), want);
    int calls = -1, runs = -1;
    ASSERT_EQ(get_synth_method_uses(K_MAKE_ROADS, &calls, &runs), 1);
    EXPECT_EQ(calls, 0);  // a count that is not a number reads as 0
    EXPECT_EQ(runs, 1);
}

// Bad elements of "synthesis-methods": an unknown symbol has an entry with
// no counts, anything else none; a method named twice runs once and has
// two entries.
TEST_F(SynthTest, BadAndRepeatedMethodsInTheList)
{
    load_world("(make-weather bogus \"text\" (make-roads) make-weather)");
    uint64_t before = random_draws;
    run_synth_methods();
    EXPECT_EQ(printed(g_synth_done()),
              "((make-weather 1 1) (bogus 0 0) (make-weather 1 1))");
    std::vector<std::string> want = {
        "bad synthesis method bogus, ignoring",
        "non-symbol in synthesis list",
        "bad synthesis method \"text\", ignoring",
        "non-symbol in synthesis list",
        "bad synthesis method (make-roads), ignoring",
    };
    EXPECT_EQ(modtest::report_texts(), want);
    // Once: one draw per hills cell for the clouds, one per cell for the
    // winds.
    int cells = 0, hills = 0;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y)) {
                ++cells;
                hills += terrain_at(x, y) == pelko_test::ttype_named("hills");
            }
    EXPECT_EQ(random_draws - before, static_cast<uint64_t>(cells + hills));
}

// A method that failed is not tried again, and once the game has run (a
// side added during play) nothing runs and the record is only rebuilt.
TEST_F(SynthTest, NothingRunsAgainAfterAFailureOrOnceTheGameHasRun)
{
    load_world("(make-random-date)");
    run_synth_methods();
    EXPECT_EQ(printed(g_synth_done()), "((make-random-date 1 0))");
    set_g_initial_date_min("1");
    set_g_initial_date_max("9");
    run_synth_methods();
    EXPECT_EQ(printed(g_synth_done()), "((make-random-date 1 0))");
    EXPECT_STREQ(g_initial_date(), "");

    // A side joins during play: the list has grown meanwhile, a saved
    // record lies about, yet nothing runs and the counts stay.
    load_world("(make-weather make-initial-materials)");
    run_synth_methods();
    EXPECT_EQ(printed(g_synth_done()), "((make-weather 1 1) (make-initial-materials 1 1))");
    gameinited = 1;
    set_g_synth_methods(modtest::parse("(make-weather make-random-date make-initial-materials)"));
    set_g_synth_done(modtest::parse("((make-weather 4 2))"));
    set_g_initial_date_min("1");
    set_g_initial_date_max("9");
    uint64_t before = random_draws;
    run_synth_methods();
    EXPECT_EQ(printed(g_synth_done()),
              "((make-weather 1 1) (make-random-date 0 0) (make-initial-materials 1 1))");
    EXPECT_EQ(random_draws, before);
    EXPECT_STREQ(g_initial_date(), "");
}

TEST_F(SynthTest, UsesAreReadByKeywordAndForgottenByTheReset)
{
    load_world("(make-roads make-weather make-random-date)");
    run_synth_methods();
    struct Case {
        int keyword;
        int answer, calls, runs;
    } cases[] = {
        {K_MAKE_WEATHER, 1, 1, 1},
        {K_MAKE_RANDOM_DATE, 1, 1, 0},
        {K_MAKE_INITIAL_MATERIALS, 1, 0, 0},
        {K_NAME, 0, -7, -7},
        {-1, 0, -7, -7},
    };
    for (const Case &c : cases) {
        int calls = -7, runs = -7;
        EXPECT_EQ(get_synth_method_uses(c.keyword, &calls, &runs), c.answer) << c.keyword;
        EXPECT_EQ(calls, c.calls) << c.keyword;
        EXPECT_EQ(runs, c.runs) << c.keyword;
    }
    int calls = -7, runs = -7;
    ASSERT_EQ(get_synth_method_uses(K_MAKE_ROADS, &calls, &runs), 1);
    EXPECT_EQ(calls, 1);
    reset_engine();
    ASSERT_EQ(get_synth_method_uses(K_MAKE_WEATHER, &calls, &runs), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(runs, 0);
}

}  // namespace
