// Read units placed into one cell that look for a carrier among the units
// already there.  The search goes on where the last one for a unit of the
// same type and side stopped; it must choose, every time, what the walk of
// the whole stack would choose then, and cost work in proportion to the
// units placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/util.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/probe.h"
#include "tests/support/reference_walks.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

struct placed {
    int64_t visits = 0;  // stack units asked whether they carry a unit
    int64_t boarders = 0;  // stack units asked whether it could carry them
    int64_t steps = 0;   // stack and occupant list entries looked at
    std::string where;   // every unit's place and every list's order
    std::string reports;
    // Carriers chosen, those the walk of the whole stack would not have
    // chosen (the first of them told), and the stack units the walk asked.
    int64_t choices = 0, differences = 0, walk_visits = 0;
    std::string first_difference;
};

// Each stack of the area from its first unit, each unit followed by its
// occupants in their list's order.
void dump_list(const a_unit *first, int depth, std::string &out)
{
    for (const a_unit *u = first; u != nullptr; u = u->nexthere) {
        out += std::string(static_cast<size_t>(depth), ' ') + std::to_string(u->id) + "\n";
        dump_list(u->occupant, depth + 1, out);
    }
}

std::string dump_places()
{
    std::string out;
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        out += std::to_string(u->id) + " hp " + std::to_string(u->hp) + " at "
               + std::to_string(u->x) + "," + std::to_string(u->y) + " in "
               + std::to_string(u->transport != nullptr ? u->transport->id : 0) + "\n";
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (inside_area(x, y) && unit_at(x, y) != nullptr) {
                out += "cell " + std::to_string(x) + "," + std::to_string(y) + "\n";
                dump_list(unit_at(x, y), 1, out);
            }
    return out;
}

// Reads the module text on a fresh engine, ready to place its units.
void read_module(const std::string &text)
{
    reset_engine();
    modtest::init_engine("");
    warnings_logged = 0;
    modtest::read_text("cell", text);
    headless::clear();
}

// What the placement being checked chose, against the walk.
placed *checked = nullptr;

void compare_with_walk(a_unit *unit, int x, int y, a_unit *carrier)
{
    placed &p = *checked;
    ++p.choices;
    a_unit *walked = pelko_test::plain_first_carrier(unit, x, y, &p.walk_visits);
    if (walked != carrier && p.differences++ == 0)
        p.first_difference = "unit " + std::to_string(unit->id) + " at " + std::to_string(x) + ","
                             + std::to_string(y) + " went into "
                             + std::to_string(carrier != nullptr ? carrier->id : 0)
                             + ", the walk finds "
                             + std::to_string(walked != nullptr ? walked->id : 0);
}

// Places the units of the module text with their work counted; then
// places them again, each carrier chosen compared with the walk of the
// whole stack at that moment (whose own questions would count as work),
// and the two placements compared.
placed place(const std::string &text)
{
    placed p;
    read_module(text);
    {
        pelko_test::probe_scope probe;
        check_game_validity();
        p.visits = probe[PROBE_CARRIER_VISITS];
        p.boarders = probe[PROBE_BOARDER_VISITS];
        p.steps = probe[PROBE_UNIT_LIST_STEPS];
    }
    p.where = dump_places();
    p.reports = modtest::joined_reports();
    read_module(text);
    {
        pelko_test::probe_scope probe;
        probe.on_carrier_chosen(compare_with_walk);
        checked = &p;
        check_game_validity();
        checked = nullptr;
    }
    EXPECT_EQ(dump_places(), p.where);
    EXPECT_EQ(modtest::joined_reports(), p.reports);
    return p;
}

const char *const plains_area =
    "(terrain-type plains (capacity 0))\n"
    "(area 5 5 (terrain (by-name (plains 0)) \"5a\" \"5a\" \"5a\" \"5a\" \"5a\"))\n";

std::string n_text(int n) { return std::to_string(n); }

struct crowd_shape {
    const char *name;
    std::function<std::string(int)> module;  // the module for about n units
    int aboard;  // units of the module for 1000 that go aboard a unit of the cell
    // Whether the walk of the stack looks at n squared units; else the
    // n squared work was the transport rule's walk of the occupants.
    bool walk_grows = true;
};

// Units in one cell where every unit could carry others.  Read units are
// placed newest first, so the forms read last stand in the cell first.
const crowd_shape crowd_shapes[] = {
    // Each raft carries one other; half of them fill the cell, the other
    // half go aboard them, each into the first raft still empty.
    {"one type", [](int n) {
         std::string t = std::string("(unit-type raft (capacity 1))\n") + plains_area
                         + "(table terrain-capacity-x (raft plains " + n_text(n / 2) + "))\n"
                         + "(side 1 (name \"North\"))\n";
         for (int i = 0; i < n; ++i)
             t += "(raft 2 2 1)\n";
         return t;
     }, 500},
    // Three types of different room and stack order carry one another, a
    // barge taking a raft for two.
    {"mixed types", [](int n) {
         std::string t = std::string("(unit-type raft (capacity 1))\n"
                                     "(unit-type barge (capacity 3) (stack-order 1))\n"
                                     "(unit-type skiff (capacity 2))\n")
                         + plains_area + "(table terrain-capacity-x (u* plains " + n_text(n / 6)
                         + "))\n(table unit-size-as-occupant (raft barge 2))\n"
                           "(side 1 (name \"North\"))\n";
         const char *const types[] = {"raft", "barge", "skiff"};
         for (int i = 0; i < n; ++i)
             t += std::string("(") + types[i % 3] + " 2 2 1)\n";
         return t;
     }, 502},
    // A quarter of the units stand in the cell with room for two each; the
    // soldiers fill them all, and the last quarter finds every one full.
    {"full carriers", [](int n) {
         std::string t = std::string("(unit-type raft (capacity 2))\n(unit-type soldier)\n")
                         + plains_area + "(table terrain-capacity-x (raft plains " + n_text(n / 4)
                         + "))\n(side 1 (name \"North\"))\n";
         for (int i = 0; i < n - n / 4; ++i)
             t += "(soldier 2 2 1)\n";
         for (int i = 0; i < n / 4; ++i)
             t += "(raft 2 2 1)\n";
         return t;
     }, 500},
    // Two sides that do not trust each other, their rafts alternating in
    // the cell: a raft goes only aboard a raft of its own side.
    {"untrusted sides", [](int n) {
         std::string t = std::string("(unit-type raft (capacity 1))\n") + plains_area
                         + "(table terrain-capacity-x (raft plains " + n_text(n / 2) + "))\n"
                         + "(side 1 (name \"North\"))\n(side 2 (name \"South\"))\n";
         for (int i = 0; i < n / 2; ++i)
             t += std::string("(raft 2 2 ") + (i % 3 == 0 ? "2" : "1") + ")\n";
         for (int i = 0; i < n / 2; ++i)
             t += std::string("(raft 2 2 ") + (i % 2 == 0 ? "1" : "2") + ")\n";
         return t;
     }, 126},
    // Hulks that bring chains of links 62, 63 or (most) 64 deep: the
    // deepest would be carried more than max_transport_depth deep in any
    // raft.
    {"depth limits", [](int n) {
         std::string t = std::string("(unit-type raft (capacity 32767))\n"
                                     "(unit-type hulk (capacity 0))\n"
                                     "(unit-type link (capacity 0))\n")
                         + plains_area + "(table terrain-capacity-x (raft plains "
                         + n_text(n / 2) + "))\n"
                           "(table unit-capacity-x (hulk link 1) (link link 1))\n"
                           "(side 1 (name \"North\"))\n";
         int id = 1;
         for (int chains = 0; chains < n / 128; ++chains) {
             const int links = chains % 4 == 0 ? 62 + chains % 8 / 4 : 64;
             int carrier = id++;
             t += "(hulk 2 2 1 (# " + n_text(carrier) + "))\n";
             for (int i = 0; i < links; ++i, carrier = id++)
                 t += "(link 2 2 1 (# " + n_text(id) + ") (in " + n_text(carrier) + "))\n";
         }
         for (int i = 0; i < n / 2; ++i)
             t += "(raft 2 2 1 (# " + n_text(id++) + "))\n";
         return t;
     }, 2},
    // One depot stands in the cell with room for all the soldiers.
    {"one carrier", [](int n) {
         std::string t = std::string("(unit-type depot (capacity 32767))\n(unit-type soldier)\n")
                         + plains_area + "(table terrain-capacity-x (depot plains 1))\n"
                         + "(side 1 (name \"North\"))\n";
         for (int i = 0; i < n - 1; ++i)
             t += "(soldier 2 2 1)\n";
         return t + "(depot 2 2 1)\n";
     }, 999, false},
};

// The search costs a few looks per unit placed, at n units as at 4n,
// where the walk of the stack looks at every unit there for each; every
// carrier it chooses is the walk's.
TEST(CarrierSearch, CrowdedCellCostsWorkInProportionToItsUnits)
{
    for (const crowd_shape &shape : crowd_shapes) {
        SCOPED_TRACE(shape.name);
        for (int n : {1000, 4000}) {
            SCOPED_TRACE(n);
            placed p = place(shape.module(n));
            EXPECT_EQ(p.differences, 0) << p.first_difference;
            EXPECT_GE(p.choices, shape.aboard);
            EXPECT_GT(p.visits, 0);
            EXPECT_LE(p.visits + p.boarders, 2 * int64_t{n});
            EXPECT_LE(p.steps, 8 * int64_t{n});
            // The shape is one where walking the stack costs n squared.
            if (shape.walk_grows) {
                EXPECT_GE(p.walk_visits, int64_t{n} * n / 512);
            }
        }
    }
    // The search found the carriers each shape has.
    for (const crowd_shape &shape : crowd_shapes) {
        place(shape.module(1000));
        int aboard = 0, foreign = 0;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next) {
            aboard += u->transport != nullptr && u->transport->transport == nullptr
                      && inside_area(u->transport->x, u->transport->y);
            foreign += u->transport != nullptr && u->transport->side != u->side;
        }
        EXPECT_EQ(aboard, shape.aboard) << shape.name;
        // No side trusts another: no unit is aboard one of another side.
        EXPECT_EQ(foreign, 0) << shape.name;
    }
}

// Small random designs and crowds: types of random room, limits, stack
// order and completion; sides that trust or not; units in two cells with
// ids in any order, some dead, some incomplete, some named into another
// unit.  The search chooses every carrier as the walk does.
TEST(CarrierSearch, RandomCrowdsPlacedAsTheWalkPlacesThem)
{
    std::mt19937 rng(71);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int64_t compared = 0;
    int aboard_total = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const int ntypes = pick(2, 4);
        std::string t;
        for (int u = 0; u < ntypes; ++u) {
            t += "(unit-type t" + n_text(u) + " (capacity " + n_text(pick(0, 4)) + ")";
            t += " (stack-order " + n_text(pick(0, 2)) + ")";
            if (pick(0, 3) == 0)
                t += " (occupant-total-max " + n_text(pick(0, 3)) + ")";
            if (pick(0, 3) == 0)
                t += " (facility 1)";
            if (pick(0, 3) == 0)
                t += " (facility-total-max " + n_text(pick(0, 2)) + ")";
            if (pick(0, 3) == 0)
                t += " (speed 0)";
            if (pick(0, 3) == 0)
                t += " (mobile-total-max " + n_text(pick(0, 2)) + ")";
            t += " (cp " + n_text(pick(0, 2) == 0 ? 4 : 1) + "))\n";
        }
        t += std::string("(terrain-type plains (capacity ") + n_text(pick(0, 3)) + "))\n";
        t += "(area 5 5 (terrain (by-name (plains 0)) \"5a\" \"5a\" \"5a\" \"5a\" \"5a\"))\n";
        std::string sizes, xcaps, occmax, cellx;
        for (int u = 0; u < ntypes; ++u) {
            cellx += " (t" + n_text(u) + " plains " + n_text(pick(0, 4)) + ")";
            for (int w = 0; w < ntypes; ++w) {
                const std::string pair = " (t" + n_text(w) + " t" + n_text(u) + " ";
                if (pick(0, 2) == 0)
                    sizes += pair + n_text(pick(0, 3)) + ")";
                const std::string carrier_first = " (t" + n_text(u) + " t" + n_text(w) + " ";
                if (pick(0, 3) == 0)
                    xcaps += carrier_first + n_text(pick(0, 2)) + ")";
                if (pick(0, 3) == 0)
                    occmax += carrier_first + n_text(pick(0, 2)) + ")";
            }
        }
        t += "(table terrain-capacity-x" + cellx + ")\n";
        if (!sizes.empty())
            t += "(table unit-size-as-occupant" + sizes + ")\n";
        if (!xcaps.empty())
            t += "(table unit-capacity-x" + xcaps + ")\n";
        if (!occmax.empty())
            t += "(table occupant-max" + occmax + ")\n";
        const int nsides = pick(1, 3);
        for (int s = 1; s <= nsides; ++s) {
            t += "(side " + n_text(s) + " (trusts 0";
            for (int o = 1; o <= nsides; ++o)
                t += pick(0, 1) == 0 ? " 0" : " 1";
            t += "))\n";
        }
        const int nunits = pick(10, 60);
        std::vector<int> ids(static_cast<size_t>(nunits));
        for (int i = 0; i < nunits; ++i)
            ids[static_cast<size_t>(i)] = 3 * i + 1;
        std::shuffle(ids.begin(), ids.end(), rng);
        for (int i = 0; i < nunits; ++i) {
            const int x = pick(0, 3) == 0 ? 3 : 2;
            t += "(t" + n_text(pick(0, ntypes - 1)) + " " + n_text(x) + " 2 "
                 + n_text(pick(1, nsides)) + " (# " + n_text(ids[static_cast<size_t>(i)]) + ")";
            if (pick(0, 9) == 0)
                t += " (in " + n_text(ids[static_cast<size_t>(pick(0, nunits - 1))]) + ")";
            if (pick(0, 19) == 0)
                t += " (hp 0)";
            if (pick(0, 9) == 0)
                t += " (cp 2)";
            t += ")\n";
        }
        placed p = place(t);
        int aboard = 0;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            aboard += u->transport != nullptr;
        ASSERT_EQ(p.differences, 0) << p.first_difference << "\n" << t;
        EXPECT_LE(p.visits, p.walk_visits);
        aboard_total += aboard;
        compared += p.choices;
    }
    // Carriers were looked for many times.
    EXPECT_GE(compared, 1000);
    // The designs put many units aboard, not only into cells.
    EXPECT_GE(aboard_total, 500);
}

}  // namespace
