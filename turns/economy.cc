// The economy of a turn and the sharing rule between two units.
#include "turns/economy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "rules/material.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// In these three flags -1 means not yet worked out, and 0 or 1 is the kept answer. They are
// computed once from the rule tables, so a change of tables needs reset_economy before the next
// run.
short any_unit_production = -1;
short any_terrain_production = -1;
short any_people_production = -1;

// What is left to give or to get in the search under way. The search callbacks receive only a
// cell, so these two, with tmpunit and tmpmtype, carry the rest of the state between them.
int tmpexcess = 0;
int tmpneed = 0;

namespace {

// What production pushed beyond a capacity, and what the cut to capacity
// discarded, per material; kept only while debugging.
struct a_tally {
    std::vector<int64_t> terrain, units;
};

int16_t stock_of(int64_t value) { return saturated<int16_t>(value); }

void compute_lazy_flags()
{
    // Both production tables are consulted because produce_in_units may use either one, depending
    // on whether the unit is inside a transport.
    if (any_unit_production < 0) {
        any_unit_production = 0;
        for (int u = 0; u < numutypes; ++u)
            for (int m = 0; m < nummtypes; ++m)
                if (std::max(um_base_production(u, m), um_occ_production(u, m)) > 0)
                    any_unit_production = 1;
        if (Debug)
            debug_printf("Any unit production: %d\n", any_unit_production);
    }
    if (any_terrain_production < 0) {
        any_terrain_production = 0;
        for (int t = 0; t < numttypes; ++t)
            for (int m = 0; m < nummtypes; ++m)
                if (tm_production(t, m) > 0)
                    any_terrain_production = 1;
        if (Debug)
            debug_printf("Any terrain production: %d\n", any_terrain_production);
    }
    if (any_people_production < 0) {
        any_people_production = 0;
        for (int p = 0; p < nummtypes; ++p)
            if (m_people(p) > 0)
                for (int m = 0; m < nummtypes; ++m)
                    if (mm_people_production(p, m) > 0)
                        any_people_production = 1;
        if (Debug)
            debug_printf("Any people production: %d\n", any_people_production);
    }
}

// Calls fn(x, y) for every cell of the area, column by column.
template <typename Fn> void for_each_area_cell(Fn fn)
{
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                fn(x, y);
}

bool independent(const a_unit *unit) { return unit->side == nullptr || unit->side == indepside; }

// ---- Production ----

void produce_in_cells(a_tally *tally)
{
    for (int m = 0; m < nummtypes; ++m) {
        if (!cell_material_defined(m))
            continue;
        for_each_area_cell([m, tally](int x, int y) {
            // The amount before production is kept for the tally, which must not count stock that
            // was already over capacity.
            const int before = material_at(x, y, m);
            int64_t amount = before;
            if (any_terrain_production) {
                int made = tm_production(terrain_at(x, y), m);
                if (made > 0)
                    amount = std::min<int64_t>(amount + made, 32767);
            }
            if (any_people_production) {
                for (int p = 0; p < nummtypes; ++p) {
                    int made = m_people(p) > 0 ? mm_people_production(p, m) : 0;
                    if (made > 0)
                        amount = std::min<int64_t>(amount + made, 32767);
                }
            }
            // The new amount may exceed the cell's storage; cut_cells_to_capacity brings it down
            // later in the turn.
            set_material_at(x, y, m, static_cast<int>(amount));
            if (tally != nullptr) {
                const int cap = tm_storage_x(terrain_at(x, y), m);
                // Only what this production pushed over is counted. With capacity 40 and a final
                // amount of 60, a cell that began at 30 adds 20, and one that began at 50 adds 10.
                tally->terrain[m] += std::max<int64_t>(0, amount - std::max(before, cap));
            }
        });
    }
}

// The productivity percent of the unit's type for material m: on its own
// cell, and the best of the cells around it; both held to the type's bounds.
int clamp_productivity(int u, int m, int percent)
{
    // The upper bound is raised to the lower one where the table has them reversed, since
    // std::clamp requires ordered bounds. A minimum of 50 with a maximum of 20 yields 50.
    return std::clamp(percent, static_cast<int>(um_productivity_min(u, m)),
                      std::max(um_productivity_min(u, m), um_productivity_max(u, m)));
}

void produce_in_units(a_tally *tally)
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || !completed(unit) || unit->supply == nullptr)
            continue;
        const int u = unit->type;
        for (int m = 0; m < nummtypes; ++m) {
            int b = um_base_production(u, m);
            // Inside a transport the occupant rate replaces the base rate, even when it is 0,
            // which stops production. A negative rate means that the base rate still applies.
            if (unit->transport != nullptr && um_occ_production(u, m) >= 0)
                b = um_occ_production(u, m);
            if (b <= 0)
                continue;
            const int t = terrain_at(unit->x, unit->y);
            const int own = clamp_productivity(u, m, ut_productivity(u, t));
            // Starting from 0 means that a unit with no neighbouring cells, or only poor ones,
            // still gets its type's minimum from the clamp below.
            int best = 0;
            for (int dir = 0; dir < NUMDIRS; ++dir) {
                int nx, ny;
                if (point_in_dir(unit->x, unit->y, dir, &nx, &ny))
                    best = std::max<int>(best, ut_productivity_adj(u, terrain_at(nx, ny)));
            }
            const int adjacent = clamp_productivity(u, m, best);
            // One draw each, in this order.
            int64_t made = prob_fraction(static_cast<int>(int64_t{b} * own));
            // The product is in hundredths: a rate of 3 at 150 percent is 450, standing for 4.5
            // units. The two parts are drawn separately, so merging them would change the sequence
            // of random draws.
            made += prob_fraction(static_cast<int>(int64_t{b} * adjacent));
            const int before = unit->supply[m];
            // The gain is held to the room left in 16 bits: 32000 in stock with 1000 made takes
            // 767 and ends at 32767. Storage capacity is not applied yet, so that push_surplus can
            // hand the excess on.
            const int64_t stock = before + std::min<int64_t>(made, 32767 - before);
            unit->supply[m] = stock_of(stock);
            if (tally != nullptr) {
                const int cap = um_storage_x(u, m);
                tally->units[m] += std::max<int64_t>(0, stock - std::max(before, cap));
            }
        }
    }
}

// ---- Sharing ----

int64_t moves_on_stock(a_unit *unit, int m)
{
    // A measure for comparing two units, in spans of three turns at full speed: a stock of 60, 2
    // per move and speed 5 give 60 / 30 = 2. A unit that uses none for moving divides by 1, so its
    // whole stock is the answer.
    const int64_t use = int64_t{um_consumption_per_move(unit->type, m)} * u_speed(unit->type) * 3;
    return unit->supply[m] / std::max<int64_t>(1, use);
}

// The sharing rule; answers what moved.
int share_material(a_unit *from, a_unit *to, int m)
{
    if (from == nullptr || to == nullptr || from == to || from->supply == nullptr
        || to->supply == nullptr || m < 0 || m >= nummtypes)
        return 0;
    // The receiver's reach is what counts, even when the giver is pushing a surplus out over its
    // own longer outlength.
    if (distance(from->x, from->y, to->x, to->y) > um_inlength(to->type, m))
        return 0;
    const int from_cap = um_storage_x(from->type, m), to_cap = um_storage_x(to->type, m);
    const int from_stock = from->supply[m], to_stock = to->supply[m];
    int64_t amount = 0;
    // An unfinished unit gets only what the giver holds above capacity: with room for 5 and 10
    // over, 5 move.
    if (!completed(to)) {
        if (from_stock <= from_cap || to_stock >= to_cap)
            return 0;
        amount = std::min(to_cap - to_stock, from_stock - from_cap);
    } else {
        const int room = to_cap - to_stock;
        if (room <= 0)
            return 0;
        // A giver is generous if it produces more than it consumes, if the receiver has under
        // three turns of supply, or if its own storage is at least a quarter of the receiver's.
        const bool generous = um_base_production(from->type, m) > um_base_consumption(from->type, m)
                              || supply_turns_left(to) < 3 || from_cap >= to_cap / 4;
        if (generous) {
            // Full room is tried first, then half, then the bare excess. With room for 40, a stock
            // of 100 gives 40 and a stock of 60 gives 20; a stock of 30 over a capacity of 20
            // gives 10.
            const int half = std::max(1, room / 2);
            if (can_spare(from, m, room))
                amount = room;
            else if (can_spare(from, m, half))
                amount = half;
            else if (from_stock > from_cap)
                amount = from_stock - from_cap;
            else
                return 0;
        } else {
            // A small store that does not produce gives only to a unit with less movement left in
            // its stock, which keeps the two from passing material back and forth.
            if (moves_on_stock(from, m) <= moves_on_stock(to, m))
                return 0;
            // About a ninth of the stock, rounded up by the added 8: a stock of 20 with capacity
            // 90 gives 28 / 9 = 3. Capacity limits the basis, so one below 9 gives nothing.
            amount = std::min(room, std::min(from_stock + 8, from_cap) / 9);
        }
    }
    return transfer_supply(from, to, m, amount);
}

void give_excess(a_unit *from, a_unit *to, int m)
{
    // The gift is sized by the receiver's room, not by the excess, so this can fall below zero.
    // Tests on it must therefore ask for more than zero, not for inequality.
    tmpexcess -= share_material(from, to, m);
}

void fill_need(a_unit *from, a_unit *to, int m)
{
    tmpneed -= share_material(from, to, m);
}

int excess_left(int, int) { return tmpexcess > 0; }
int need_left(int, int) { return tmpneed > 0; }

// Calls fn for the units of the cell's stack that pass the test, then for
// the occupants at every depth of those units that pass it too.
template <typename Test, typename Fn> void for_stack_then_occupants(int x, int y, Test test, Fn fn)
{
    // Two passes let the units standing in the cell be served before anything they carry.
    for (a_unit *v = unit_at(x, y); v != nullptr; v = v->nexthere)
        if (test(v))
            fn(v);
    for (a_unit *v = unit_at(x, y); v != nullptr; v = v->nexthere) {
        // A stack unit that fails the test also hides its occupants, even those that would pass by
        // themselves.
        if (!test(v))
            continue;
        walk_unit_and_occupants(v, [&](a_unit *occ) {
            if (occ != v && test(occ))
                fn(occ);
        });
    }
}

void give_excess_in_cell(int x, int y)
{
    if (tmpexcess <= 0)
        return;
    a_unit *giver = tmpunit;
    const int m = tmpmtype;
    for_stack_then_occupants(
        x, y, [giver](a_unit *v) { return in_play(v) && v->side == giver->side; },
        [giver, m](a_unit *v) { give_excess(giver, v, m); });
}

void fill_need_in_cell(int x, int y)
{
    a_unit *needy = tmpunit;
    const int m = tmpmtype;
    // Trust is asked of the giver towards the needy unit, not the other way round, so units of
    // another side can supply it as well.
    for_stack_then_occupants(
        x, y, [needy](a_unit *v) { return in_play(v) && unit_trusts_unit(v, needy) != 0; },
        [needy, m](a_unit *v) { fill_need(v, needy, m); });
}

// ---- Surplus, capacities and needs ----

// Calls fn(unit, m, capacity) for each material of each unit in play that
// is not independent, in the order of the unit list.
template <typename Fn> void for_each_trading_stock(Fn fn)
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || independent(unit) || unit->supply == nullptr)
            continue;
        for (int m = 0; m < nummtypes; ++m)
            fn(unit, m, static_cast<int>(um_storage_x(unit->type, m)));
    }
}

// Runs the ring search of the unit for material m to the distance.
void search_for(a_unit *unit, int m, int dist, cell_test_fn test, cell_apply_fn apply)
{
    // Both must be set before the search starts, because the cell callbacks read the unit and
    // material from them.
    tmpunit = unit;
    tmpmtype = static_cast<int16_t>(m);
    int rx, ry;
    search_and_apply(unit->x, unit->y, dist, test, &rx, &ry, 1, apply);
}

void push_surplus()
{
    for_each_trading_stock([](a_unit *unit, int m, int cap) {
        const int u = unit->type;
        tmpexcess = unit->supply[m] - cap;
        // A negative outlength keeps the surplus at home; 0 still searches the unit's own cell, so
        // its transport and neighbours in the stack can take some.
        if (tmpexcess > 0 && um_outlength(u, m) >= 0)
            search_for(unit, m, um_outlength(u, m), excess_left, give_excess_in_cell);
        // Nothing caps the treasury here but its own width.
        if (tmpexcess > 0 && m_treasury(m) && um_gives_to_treasury(u, m) != 0 && cap <= 0
            && unit->side->treasury != nullptr) {
            int32_t &treasury = unit->side->treasury[m];
            // Only a type with no storage for the material reaches this point, so other units have
            // been offered the material before the treasury takes the rest. The sum is formed in
            // 64 bits and held to the treasury's 32.
            treasury = saturated<int32_t>(int64_t{treasury} + tmpexcess);
            unit->supply[m] = stock_of(int64_t{unit->supply[m]} - tmpexcess);
            tmpexcess = 0;
        }
    });
}

// This runs after push_surplus; what is still above storage here is lost.
void cut_cells_to_capacity(a_tally *tally)
{
    for (int m = 0; m < nummtypes; ++m) {
        if (!cell_material_defined(m))
            continue;
        for_each_area_cell([m, tally](int x, int y) {
            const int amount = material_at(x, y, m);
            const int cap = tm_storage_x(terrain_at(x, y), m);
            if (amount > cap) {
                set_material_at(x, y, m, cap);
                if (tally != nullptr)
                    tally->terrain[m] += amount - cap;
            }
        });
    }
}

void cut_units_to_capacity(a_tally *tally)
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        // Units that are not in play are cut too, unlike in the trading passes; only a valid type
        // and a supply array are needed.
        if (unit->type < 0 || unit->type >= numutypes || unit->supply == nullptr)
            continue;
        for (int m = 0; m < nummtypes; ++m) {
            const int cap = um_storage_x(unit->type, m);
            if (unit->supply[m] > cap) {
                if (tally != nullptr)
                    tally->units[m] += unit->supply[m] - cap;
                // The narrowing loses nothing at the upper end, because the capacity is below a
                // stock that already fits in 16 bits.
                unit->supply[m] = static_cast<int16_t>(cap);
            }
        }
    }
}

void fill_needs()
{
    for_each_trading_stock([](a_unit *unit, int m, int cap) {
        // A full unit, or one with a negative inlength, asks for nothing. The others ask in unit
        // list order, so earlier units have first call on shared stocks.
        if (unit->supply[m] >= cap || um_inlength(unit->type, m) < 0)
            return;
        tmpneed = cap - unit->supply[m];
        search_for(unit, m, um_inlength(unit->type, m), need_left, fill_need_in_cell);
    });
}

void raise_supply_alarms()
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        // The low-supply mark is turned into an alarm once and then cleared. A unit past its
        // halfway point keeps the mark unchanged for a later turn.
        if (!in_play(unit) || unit->plan == nullptr || !unit->plan->supply_is_low
            || past_halfway_point(unit))
            continue;
        unit->plan->supply_alarm = 1;
        unit->plan->supply_is_low = 0;
        update_unit_display(unit->side, unit, 1);
    }
}

void print_amounts(const std::vector<int64_t> &amounts)
{
    for (int64_t n : amounts)
        debug_printf(" %lld", static_cast<long long>(n));
}

void print_tally(const a_tally &overflow, const a_tally &discarded)
{
    debug_printf("Overflow is:");
    debug_printf("  (for terrain)");
    print_amounts(overflow.terrain);
    debug_printf("  (for units)");
    print_amounts(overflow.units);
    debug_printf("\n");
    debug_printf("Discarded ");
    debug_printf("  (from terrain)");
    print_amounts(discarded.terrain);
    debug_printf("  (from units)");
    print_amounts(discarded.units);
    debug_printf("\n");
}

}  // namespace

// The order matters: production may overfill stores, surplus is handed on before the cut discards
// it, and needs are filled from what remains. Alarms come last, after the turn's supplies have
// been moved.
void run_economy()
{
    if (nummtypes == 0)
        return;
    // This must come before the flags are tested, because an unset -1 would count as true.
    compute_lazy_flags();
    if (Debug)
        debug_printf("Running economy\n");
    const bool tallying = Debug != 0;
    const size_t n = static_cast<size_t>(nummtypes);
    // The tallies are built in each run but filled only while debugging; a null pointer tells the
    // passes to skip the counting.
    a_tally overflow{std::vector<int64_t>(n), std::vector<int64_t>(n)};
    a_tally discarded{std::vector<int64_t>(n), std::vector<int64_t>(n)};
    if ((any_terrain_production || any_people_production) && area.material != nullptr
        && area.terrain != nullptr)
        produce_in_cells(tallying ? &overflow : nullptr);
    if (any_unit_production)
        produce_in_units(tallying ? &overflow : nullptr);
    push_surplus();
    if (area.material != nullptr && area.terrain != nullptr)
        cut_cells_to_capacity(tallying ? &discarded : nullptr);
    cut_units_to_capacity(tallying ? &discarded : nullptr);
    if (tallying)
        print_tally(overflow, discarded);
    fill_needs();
    raise_supply_alarms();
}

void try_sharing(a_unit *from, a_unit *to, int m) { share_material(from, to, m); }

// The scarcest material decides. A stock of 20 with consumption 5 and production 4 at 50 percent
// loses 3 a turn and lasts 6 full turns. The value 99999 stands for no supply array or no material
// running down.
int supply_turns_left(a_unit *unit)
{
    if (unit == nullptr || unit->supply == nullptr)
        return 99999;
    const int u = unit->type;
    // A unit outside the area has no terrain of its own, so terrain type 0 stands in for the
    // productivity lookup.
    const int t = in_area(unit->x, unit->y) ? terrain_at(unit->x, unit->y) : 0;
    int64_t least = 99999;
    for (int m = 0; m < nummtypes; ++m) {
        const int64_t net = um_base_consumption(u, m)
                            - int64_t{ut_productivity(u, t)} * um_base_production(u, m) / 100;
        // Materials in balance or in surplus are skipped, which also keeps the division from
        // meeting zero.
        if (net > 0)
            least = std::min<int64_t>(least, unit->supply[m] / net);
    }
    return static_cast<int>(least);
}

// The amount must be strictly below half the stock, rounded down: with 10 or 11 in stock, 4 can be
// spared but 5 cannot.
bool can_spare(a_unit *unit, int m, int amount) { return amount < unit->supply[m] / 2; }

// Setting the flags to -1 makes the next run_economy scan the rule tables again.
void reset_economy()
{
    any_unit_production = -1;
    any_terrain_production = -1;
    any_people_production = -1;
    tmpexcess = 0;
    tmpneed = 0;
}
