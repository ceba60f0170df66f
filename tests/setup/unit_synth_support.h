// Helpers of the country and independent-unit tests.
#ifndef PELKO_TESTS_SETUP_UNIT_SYNTH_SUPPORT_H
#define PELKO_TESTS_SETUP_UNIT_SYNTH_SUPPORT_H

#include <utility>
#include <vector>

#include "world/world.h"

namespace unit_synth_test {

// Every interior cell, column by column.
inline std::vector<std::pair<int, int>> interior_cells()
{
    std::vector<std::pair<int, int>> out;
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            if (inside_area(x, y))
                out.emplace_back(x, y);
    return out;
}

}  // namespace unit_synth_test

#endif
