// The synthesis methods through the driver: a module naming the other
// terrain methods gets the first one's terrain and the later ones find it
// made; a saved game synthesises nothing again when it is loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "world/world.h"

namespace {

// Runs the synthesis methods on a loaded module and checks two things: what they record and what
// they leave on the map. Each test loads the world, seeds the generator and only then calls
// run_synth_methods, since the methods draw from that generator. The record and the terrain are
// turned into strings, so a state taken before a save can still be compared after the engine is
// set up afresh.
std::string printed(a_obj *obj)
{
    char buf[2000];
    sprintlisp(buf, obj, sizeof buf);
    return buf;
}

// One line per y, one letter per cell: terrain type 0 prints as 'a', 2 as 'c'. Cells outside the
// area print as blanks, so the columns stay aligned and terrain_at is not asked about them.
std::string terrain_rows()
{
    std::string rows;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x)
            rows += in_area(x, y) ? static_cast<char>('a' + terrain_at(x, y)) : ' ';
        rows += '\n';
    }
    return rows;
}

class SynthDriver : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }

    // Null methods leaves the list of methods as the load set it.
    static void load_open_world(const char *methods)
    {
        modtest::load_checked_module("driver-open");
        calculate_globals();
        if (methods != nullptr)
            set_g_synth_methods(modtest::parse(methods));
        init_xrandom(5);
    }
};

TEST_F(SynthDriver, TheFirstTerrainMethodMakesTheWorldAndTheOthersFindIt)
{
    load_open_world("(make-random-terrain make-maze-terrain make-fractal-percentile-terrain "
                    "make-earthlike-terrain)");
    ASSERT_EQ(area.terrain, nullptr);
    run_synth_methods();
    // Each entry is the method, its calls and its successful runs: "1 0" means called once without
    // making terrain.
    EXPECT_EQ(printed(g_synth_done()),
              "((make-random-terrain 1 1) (make-maze-terrain 1 0) "
              "(make-fractal-percentile-terrain 1 0) (make-earthlike-terrain 1 0))");
    ASSERT_NE(area.terrain, nullptr);
    // The random method ends with the edge step: the outer ring is sea.
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            // In the area but not inside it means the edge ring.
            if (in_area(x, y) && !inside_area(x, y)) {
                EXPECT_EQ(terrain_at(x, y), 0) << x << "," << y;
            }
        }
    }
}

TEST_F(SynthDriver, ASavedGameSynthesisesNothingAgain)
{
    pelko_test::TempDir dir;
    load_open_world(nullptr);
    run_synth_methods();
    // Kept as text because init_engine below discards the live record.
    std::string done = printed(g_synth_done());
    EXPECT_NE(done.find("(make-fractal-percentile-terrain 1 1)"), std::string::npos) << done;
    std::string world = terrain_rows();
    std::string path = dir.path() + "/game.plk";
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);

    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    modtest::init_engine();
    modtest::read_text("saved-open", text.str());
    check_game_validity();
    calculate_globals();
    init_xrandom(5);
    // Read after seeding, so only draws made by run_synth_methods can change the count.
    uint64_t draws = random_draws;
    run_synth_methods();
    EXPECT_EQ(random_draws, draws) << "a method ran again";
    EXPECT_EQ(printed(g_synth_done()), done);
    EXPECT_EQ(terrain_rows(), world);
}

}  // namespace
