// A fresh engine with a terrain module of tests/setup/lib loaded and
// checked, an area of the asked shape and the world's derived globals, for
// the tests of the terrain methods and their fix-ups.
#ifndef PELKO_TESTS_SETUP_TERRAIN_FIXTURE_H
#define PELKO_TESTS_SETUP_TERRAIN_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/world.h"

namespace terrain_test {

class TerrainTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }

    // Loads the module and gives the area its shape: wrapping east-west
    // when wrap is set, else a hexagon.
    static void start(const char *module, int width, int height, bool wrap)
    {
        modtest::load_checked_module(module);
        headless::clear();
        if (wrap)
            set_world_circumference(width);
        ASSERT_EQ(set_area_shape(width, height, 1), 1);
        ASSERT_EQ(area.xwrap != 0, wrap);
        calculate_world_globals();
    }

    static int ttype(const char *name) { return pelko_test::ttype_named(name); }

    // The area cells, column by column.
    static std::vector<std::pair<int, int>> area_cells()
    {
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y))
                    out.push_back({x, y});
        return out;
    }

    // The reports the front end took in since the last clear.
    static std::vector<std::string> reports() { return pelko_test::report_texts(); }
};

}  // namespace terrain_test

#endif
