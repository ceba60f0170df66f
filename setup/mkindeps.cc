// Independent units and people scattered over the whole area by terrain.
#include "setup/mkunits.h"

#include <vector>

#include "core/frontend.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/init.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// Places independent units, and people where needed, in one pass over the map. It first narrows
// the unit types to those with a density on some terrain, then draws once per candidate in each
// cell inside the area, so one cell can receive several units. Terrain must already exist, and
// nothing happens when runs is above zero.
int make_independent_units(int, int runs)
{
    if (runs > 0 || area.terrain == nullptr)
        return 0;
    // A type is a candidate when some terrain it does not vanish on gives
    // it a density.
    std::vector<int> candidates;
    for (int u = 0; u < numutypes; ++u)
        for (int t = 0; t < numttypes; ++t)
            if (ut_indep_density(u, t) > 0 && ut_vanishes_on(u, t) == 0) {
                candidates.push_back(u);
                break;
            }
    // People are placed only into a layer made here.
    bool place_people = false;
    if (area.people_sides == nullptr) {
        for (int t = 0; t < numttypes && !place_people; ++t)
            if (t_indep_people(t) > 0)
                place_people = true;
        if (place_people)
            allocate_area_people_sides();
        // If the allocation leaves no layer, people are dropped and only units are placed.
        place_people = place_people && area.people_sides != nullptr;
    }
    if (candidates.empty() && !place_people)
        return 0;
    announce_lengthy_process("Making independents");
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (!inside_area(x, y))
                continue;
            if (y == 1 && x % 5 == 0)
                announce_progress(static_cast<int>(int64_t{x} * 100 / area.width));
            const int t = terrain_at(x, y);
            for (int u : candidates) {
                // The draw is out of 10000, so a density of 50 passes in about one cell in 200
                // before the other tests. Coming first, it uses a random number for each candidate
                // in each visited cell; moving it would change the outcome for a given seed.
                if (xrandom(10000) < ut_indep_density(u, t) && type_survives_in_cell(u, x, y)
                    && type_can_occupy_cell(u, x, y) && unit_separation_ok(u, x, y)) {
                    a_unit *unit = create_unit(u, 1);
                    if (unit == nullptr)
                        continue;
                    init_supply(unit);
                    enter_cell(unit, x, y);
                }
            }
            if (place_people && people_side_at(x, y) == NOSIDE_CELL
                && probability(t_indep_people(t)))
                set_people_side_at(x, y, 0);
        }
    }
    finish_lengthy_process();
    return 1;
}
