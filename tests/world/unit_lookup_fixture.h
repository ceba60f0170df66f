// A world with unit types, the independents and the unit pool, for the
// tests of unit lookups, designations, vectors and capabilities.
#ifndef PELKO_TESTS_WORLD_UNIT_LOOKUP_FIXTURE_H
#define PELKO_TESTS_WORLD_UNIT_LOOKUP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "tests/world/world_fixture.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace world_test {

class UnitsTest : public WorldTest {
  protected:
    // A unit type with its name and display character ("" for none).
    static int add_utype(const char *name, const char *ch = "")
    {
        int u = pelko_test::new_utype(name);
        utypes[u].char_ = copy_game_text(ch);
        return u;
    }

    // Closes the types and starts the sides (the independents) and units.
    static void start_units()
    {
        disallow_more_unit_types();
        disallow_more_material_types();
        disallow_more_terrain_types();
        init_sides();
        ASSERT_EQ(create_side(), indepside);
        init_units();
    }

    static void set_table(const char *name, int i, int j, int value)
    {
        pelko_test::set_table(name, i, j, value);
    }

    // A new unit of the type, moved to the side's list.
    static a_unit *make_unit(int type, a_side *side = nullptr)
    {
        a_unit *unit = create_unit(type, 0);
        EXPECT_NE(unit, nullptr);
        if (unit != nullptr && side != nullptr && side != unit->side) {
            unlink_unit(unit);
            insert_unit_after(side->unithead, unit);
            unit->side = side;
        }
        return unit;
    }

    // What fn writes to a debug stream (dfp with Debug, dmfp with DebugM)
    // while that switch is on.
    template <typename Fn>
    static std::string debug_output(FILE *&stream, int &flag, Fn fn)
    {
        return pelko_test::debug_output(stream, flag, fn);
    }

    // The units of the side's list in order.
    static std::vector<a_unit *> side_units(const a_side *side)
    {
        return pelko_test::side_units(side);
    }
};

}  // namespace world_test

#endif
