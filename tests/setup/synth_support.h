// Helpers for the synthesis tests: a module loaded onto an area of a chosen
// shape, its interior cells and a digest of their layers.
#ifndef PELKO_TESTS_SETUP_SYNTH_SUPPORT_H
#define PELKO_TESTS_SETUP_SYNTH_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "headless/digest.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "world/world.h"

namespace synthtest {

// The fixture module name loaded onto a width x height area, hexagonal or
// wrapping east-west, checked and its globals derived; reports stay with
// the front end.
inline void load_on_area(const char *name, int width, int height, bool wrap)
{
    modtest::init_engine(modtest::fixture_lib());
    warnings_logged = 0;
    load_game_module(get_game_module(name), 1);
    std::string shape = "(area " + std::to_string(width) + " " + std::to_string(height) + ")";
    if (wrap)
        shape = "(world (circumference " + std::to_string(width) + ")) " + shape;
    modtest::read_text("shape", shape);
    check_game_validity();
    calculate_globals();
}

// The interior cells, column by column.
template <class F> void for_interior(F fn)
{
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            if (inside_area(x, y))
                fn(x, y);
}

inline std::vector<std::pair<int, int>> interior_cells()
{
    std::vector<std::pair<int, int>> out;
    for_interior([&](int x, int y) { out.emplace_back(x, y); });
    return out;
}

inline int interior_count()
{
    int n = 0;
    for_interior([&](int, int) { ++n; });
    return n;
}

// FNV-1a of the terrain, elevations and auxiliary layers of the interior
// cells only: the edge ring belongs to the edge step, not to the method.
inline uint64_t interior_digest()
{
    headless::fnv1a h;
    for_interior([&](int x, int y) {
        h.add(terrain_at(x, y));
        if (area.elevations != nullptr)
            h.add(elev_at(x, y));
        for (int t = 0; t < numttypes; ++t)
            if (aux_terrain_defined(t))
                h.add(aux_terrain_at(x, y, t));
    });
    return h.value;
}

// Builds the world twice with make (a fresh load, a seed and the method,
// answering the method's result) and checks that both runs give the
// recorded digest of the interior.
template <class F> void expect_recorded_digest(uint64_t recorded, F make)
{
    uint64_t digests[2];
    for (uint64_t &digest : digests) {
        ASSERT_EQ(make(), 1);
        digest = interior_digest();
    }
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_EQ(digests[0], recorded) << std::hex << digests[0];
}

}  // namespace synthtest

#endif
