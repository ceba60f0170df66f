// The game of the advanced-unit tests: tests/turns/lib/cities.g loaded with
// the Reds played at a display and the Blues by nobody, and helpers that
// name its types, set table entries and worths and read notices.
#ifndef PELKO_TESTS_TURNS_CITIES_FIXTURE_H
#define PELKO_TESTS_TURNS_CITIES_FIXTURE_H

#include <cctype>
#include <string>

#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/turns/turns_fixture.h"
#include "text/nlang.h"
#include "turns/advanced.h"
#include "world/view.h"

namespace turnstest {

class CitiesTest : public TurnsTest {
  protected:
    // Type indices in the module's order.
    static constexpr int CITY = 0, SETTLER = 1, WARRIOR = 2, SHIP = 3, FARM = 4;
    static constexpr int FOOD = 0, ORE = 1, GOLD = 2;
    static constexpr int POTTERY = 0, MASONRY = 1;
    static constexpr int PLAINS = 0, SEA = 1, ROAD = 2;

    void SetUp() override
    {
        TurnsTest::SetUp();
        load("cities");
        reds = side_n(1);
        blues = side_n(2);
        red = unit("red-city");
        blue = unit("blue-city");
        // Until play starts the sides may build nothing.
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            update_canbuild_vector(side);
    }

    static void table(const char *name, int i, int j, int value)
    {
        pelko_test::set_table(name, i, j, value);
    }

    // A complete unit of type u for the side, in the transport.
    static a_unit *occupant(int u, a_side *side, a_unit *transport)
    {
        a_unit *occ = create_unit(u, 1);
        EXPECT_NE(occ, nullptr);
        set_unit_side(occ, side);
        set_unit_origside(occ, side);
        enter_transport(occ, transport);
        EXPECT_EQ(occ->transport, transport);
        headless::clear();
        return occ;
    }

    // A complete unit of type u for the side standing at (x, y).
    static a_unit *place(int u, a_side *side, int x, int y)
    {
        return pelko_test::place_acting(u, side, x, y, 0);
    }

    // The notice the side gets about the unit: its handle, then the text.
    // The first letter is compared without case, since notices may be
    // capitalised.
    static bool got_notice(a_side *side, a_unit *unit, const std::string &rest)
    {
        std::string want = std::string(unit_handle(side, unit)) + rest;
        for (const std::string &n : pelko_test::notice_texts_of(side)) {
            if (n.size() != want.size() || n.empty())
                continue;
            if (std::tolower(static_cast<unsigned char>(n[0]))
                    == std::tolower(static_cast<unsigned char>(want[0]))
                && n.substr(1) == want.substr(1))
                return true;
        }
        return false;
    }

    // Every worth of every type back to 0.
    static void clear_worths()
    {
        for (int u = 0; u < numutypes; ++u) {
            utypes[u].zz_ow = utypes[u].zz_dw = utypes[u].zz_ew = utypes[u].zz_cw = 0;
            utypes[u].zz_fw = utypes[u].zz_sw = utypes[u].zz_rw = 0;
        }
    }

    a_side *reds = nullptr, *blues = nullptr;
    a_unit *red = nullptr, *blue = nullptr;
};

}  // namespace turnstest

#endif
