// The action points of a turn: the base, damage, occupants, night, morale,
// temperature, the per-turn bounds and what carries over from the last
// turn, computed wide and stored saturated.
#include "tests/turns/turns_fixture.h"

#include <functional>

#include "core/tables.h"
#include "world/world.h"

namespace turnstest {
namespace {

// One row of the table: the state put in place before compute_acp runs, and the points and report
// it must leave behind.
struct acp_case {
    // Shown in the failure trace, and also searched for words that decide which unit is measured,
    // so its wording matters.
    const char *what;
    int per_turn;
    // Put into the unit's acp before the computation, as what the last turn left; a negative value
    // is a debt.
    int leftover;
    // May be null. It runs after acp_per_turn is set, so it can rely on that value or replace it.
    std::function<void(TurnsTest &, a_unit *)> setup;
    int expected;
    // The one report the computation must make; null means that it must make none.
    const char *warning;
};

class Acp : public TurnsTest {
  protected:
    // Puts the red soldier and scout into the red camp.
    static void board_camp()
    {
        a_unit *camp = unit("red-camp");
        for (const char *sym : {"red-soldier", "red-scout"}) {
            a_unit *u = unit(sym);
            leave_cell(u);
            enter_transport(u, camp);
        }
    }
    // Effect lists are written as text, in pairs of an input and the value it gives.
    static a_obj *list(const char *text) { return modtest::parse(text); }
};

TEST_F(Acp, CasesOfThePointsOfATurn)
{
    // The first rows are about carrying over: 4 + 2 stays 4 without a maximum, gives 6 under a
    // maximum of 10, and 4 + 8 is cut to 10. At the low end 1 - 20 is -19, which the minimum
    // raises to -3.
    const acp_case cases[] = {
        {"leftover does not accumulate without acp-max", 4, 2, nullptr, 4, nullptr},
        {"leftover accumulates up to acp-max", 4, 2,
         [](TurnsTest &, a_unit *u) { utypes[u->type].acp_max = 10; }, 6, nullptr},
        {"acp-max caps the sum", 4, 8,
         [](TurnsTest &, a_unit *u) { utypes[u->type].acp_max = 10; }, 10, nullptr},
        {"a debt reduces the points", 4, -2,
         [](TurnsTest &, a_unit *u) { utypes[u->type].acp_min = -3; }, 2, nullptr},
        {"acp-min raises the sum", 1, -20,
         [](TurnsTest &, a_unit *u) { utypes[u->type].acp_min = -3; }, -3, nullptr},
        {"incomplete unit gets nothing", 4, 3,
         [](TurnsTest &, a_unit *u) {
             // With 4 of the 5 completeness points needed, the unit gets neither its base of 4 nor
             // its leftover of 3.
             completenesses[u->type] = 5;
             u->cp = 4;
         },
         0, nullptr},
        {"two occupants at 50 percent quarter the points", 10, 0,
         [](TurnsTest &, a_unit *) {
             // Each occupant halves the points in turn: 10 becomes 5, then 2, with the fraction
             // dropped.
             pelko_test::set_table("acp-occupant-effect", 0, 2, 50);
             pelko_test::set_table("acp-occupant-effect", 1, 2, 50);
             board_camp();
         },
         2, nullptr},
        {"products past 32 bits saturate", 32767, 0,
         [](TurnsTest &, a_unit *) {
             // Each occupant multiplies by 327.67, so 32767 grows to about 3.5 billion, too much
             // for a signed 32-bit value; the stored result must stop at 32767 and not wrap.
             pelko_test::set_table("acp-occupant-effect", 0, 2, 32767);
             pelko_test::set_table("acp-occupant-effect", 1, 2, 32767);
             board_camp();
         },
         32767, nullptr},
        {"acp-per-turn-min holds at night", 4, 0,
         [](TurnsTest &, a_unit *u) {
             // A night effect of 0 percent takes all 4 points, and the per-turn minimum then
             // brings back 1. With both widths at zero there is no daylight or twilight to spare
             // the unit.
             utypes[u->type].acp_per_turn_min = 1;
             pelko_test::set_table("acp-night-effect", u->type, 0, 0);
             daynight = 1;
             world.daylight_width = world.twilight_width = 0;
         },
         1, nullptr},
        {"night in twilight does not count", 4, 0,
         [](TurnsTest &, a_unit *u) {
             // The same zero effect would leave nothing if it applied. The sun stands over the
             // unit with only a twilight width, so all 4 points remain.
             pelko_test::set_table("acp-night-effect", u->type, 0, 0);
             daynight = 1;
             sunx = u->x;
             suny = u->y;
             world.daylight_width = 0;
             world.twilight_width = 1;
         },
         4, nullptr},
        {"acp-per-turn-max caps the turn's points", 4, 0,
         [](TurnsTest &, a_unit *u) { utypes[u->type].acp_per_turn_max = 3; }, 3, nullptr},
        {"full hp uses the base", 2, 0,
         [](TurnsTest &, a_unit *u) {
             utypes[u->type].acp_damage_effect = list("((0 0) (4 40))");
             u->hp = 4;
         },
         2, nullptr},
        {"one hp less uses the damage list", 2, 0,
         [](TurnsTest &, a_unit *u) {
             // Between the pairs the value is interpolated: 3 of 4 hp gives 3 * 40 / 4 = 30, which
             // replaces the base of 2.
             utypes[u->type].acp_damage_effect = list("((0 0) (4 40))");
             u->hp = 3;
         },
         30, nullptr},
        {"hp outside the damage list uses the base", 2, 0,
         [](TurnsTest &, a_unit *u) {
             utypes[u->type].acp_damage_effect = list("((1 10) (2 20))");
             u->hp = 3;
         },
         2, "cannot get damaged acp for soldier at hp 3, using 2"},
        {"morale scales the points", 4, 0,
         [](TurnsTest &, a_unit *u) {
             utypes[u->type].acp_morale_effect = list("((0 50) (100 100))");
             u->morale = 0;
         },
         2, nullptr},
        {"morale outside the list leaves the points", 4, 0,
         [](TurnsTest &, a_unit *u) {
             utypes[u->type].acp_morale_effect = list("((10 50) (100 100))");
             u->morale = 0;
         },
         4, "Morale 0 out of bounds for acp-morale-effect"},
        {"temperature outside the list leaves the points", 4, 0,
         [](TurnsTest &, a_unit *u) {
             utypes[u->type].acp_temperature_effect = list("((10 50) (100 100))");
             allocate_area_temperatures();
             set_temperature_at(u->x, u->y, -5);
         },
         4, "Temperature -5 out of bounds for acp-temperature-effect"},
        {"temperature scales the points", 4, 0,
         [](TurnsTest &, a_unit *u) {
             utypes[u->type].acp_temperature_effect = list("((0 25) (100 100))");
             allocate_area_temperatures();
             set_temperature_at(u->x, u->y, 0);
         },
         1, nullptr},
    };
    for (const acp_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The setups change unit types, tables and world settings without undoing them, so each
        // case reloads first and looks up its unit afterwards.
        reload();
        a_unit *u = unit("red-soldier");
        utypes[u->type].acp_per_turn = static_cast<int16_t>(c.per_turn);
        if (c.setup)
            c.setup(*this, u);
        // The occupant cases measure the camp that carries the others, the rest the soldier. A new
        // case whose text has one of these phrases is measured on the camp too.
        a_unit *actor = std::string(c.what).find("occupant") != std::string::npos
                            || std::string(c.what).find("32 bits") != std::string::npos
                            ? unit("red-camp")
                            : u;
        if (actor != u)
            utypes[actor->type].acp_per_turn = static_cast<int16_t>(c.per_turn);
        actor->act->acp = static_cast<int16_t>(c.leftover);
        // A nonzero start value makes the reset to 0 visible.
        actor->act->actualmoves = 9;
        headless::clear();
        compute_acp(actor);
        EXPECT_EQ(actor->act->initacp, c.expected);
        EXPECT_EQ(actor->act->acp, c.expected);
        // The incomplete unit is the exception: its move count is not checked.
        if (c.expected != 0 || completed(actor)) {
            EXPECT_EQ(actor->act->actualmoves, 0);
        }
        if (c.warning != nullptr) {
            EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{c.warning});
        } else {
            EXPECT_TRUE(headless::reports().empty());
        }
    }
}

}  // namespace
}  // namespace turnstest
