// Placement of read units into one crowded cell: a module puts every unit
// at the same cell, and the validity check places them, into the cell while
// it has room and then aboard a carrier of the cell or nowhere.  Prints the
// seconds of the check, the units of stacks looked at while placing and the
// units placed.
//
// Usage: bench_placement [units [layout]]
//   units:  units read into the cell (default 8000)
//   layout: "crowd"   half of them fit the cell, the other half fit neither
//                     the cell nor any unit there (the default);
//           "carrier" one carrier of room for all the others is placed first,
//                     and none of the others fits the cell;
//           "mutual"  every unit can carry one other of its type: the first
//                     half fill the cell, the second half go aboard them;
//           "mixed"   as "mutual" with three types of different room and
//                     stack order that carry one another, in turn.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/support.h"
#include "core/probe.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "setup/init.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

enum class layout { crowd, carrier, mutual, mixed };

const char *const layout_names[] = {"crowd", "carrier", "mutual", "mixed"};

const char *const five_plains =
    "(area 5 5 (terrain (by-name (plains 0)) \"5a\" \"5a\" \"5a\" \"5a\" \"5a\"))\n";

std::string module_text(int units, layout l)
{
    if (l == layout::mutual) {
        std::string t =
            "(unit-type raft (capacity 1))\n"
            "(terrain-type plains (capacity 0))\n"
            "(table terrain-capacity-x (raft plains " + std::to_string(units - units / 2) + "))\n"
            + five_plains + "(side 1 (name \"North\"))\n";
        for (int i = 0; i < units; ++i)
            t += "(raft 2 2 1)\n";
        return t;
    }
    if (l == layout::mixed) {
        std::string t =
            "(unit-type raft (capacity 1))\n"
            "(unit-type barge (capacity 3) (stack-order 1))\n"
            "(unit-type skiff (capacity 2))\n"
            "(terrain-type plains (capacity 0))\n"
            "(table terrain-capacity-x (u* plains " + std::to_string(units / 6) + "))\n"
            "(table unit-size-as-occupant (raft barge 2))\n"
            + five_plains + "(side 1 (name \"North\"))\n";
        const char *const types[] = {"raft", "barge", "skiff"};
        for (int i = 0; i < units; ++i)
            t += std::string("(") + types[i % 3] + " 2 2 1)\n";
        return t;
    }
    const bool carrier = l == layout::carrier;
    std::string t =
        "(unit-type post)\n"
        "(unit-type soldier)\n"
        "(unit-type depot (capacity " + std::to_string(units) + "))\n"
        "(terrain-type plains (capacity 0))\n"
        "(table terrain-capacity-x (post plains 32767) (depot plains 1))\n"
        "(area 5 5 (terrain (by-name (plains 0)) \"5a\" \"5a\" \"5a\" \"5a\" \"5a\"))\n"
        "(side 1 (name \"North\"))\n";
    for (int i = 0; i < units; ++i)
        t += (!carrier && i % 2 == 0) ? "(post 2 2 1)\n" : "(soldier 2 2 1)\n";
    // Read units are placed newest first: the carrier, read last, stands
    // in the cell before the others come.
    if (carrier)
        t += "(depot 2 2 1)\n";
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    int units = argc > 1 ? atoi(argv[1]) : 8000;
    layout l = layout::crowd;
    bool known = argc <= 2;
    for (int i = 0; i < 4 && !known; ++i) {
        if (strcmp(argv[2], layout_names[i]) == 0) {
            l = static_cast<layout>(i);
            known = true;
        }
    }
    if (units < 1 || units > 10000000 || !known) {
        fprintf(stderr, "usage: bench_placement [units [crowd|carrier|mutual|mixed]]\n");
        return 2;
    }
    bench::start_engine(1);
    a_module *module = get_game_module("placement");
    std::string text = module_text(units, l);
    module->contents = copy_string(text.c_str());
    if (open_module(module, 1)) {
        read_forms(module);
        close_module(module);
    }
    // The stack units looked at are counted through the test probe.
    a_test_probe probe;
    test_probe = &probe;
    auto start = std::chrono::steady_clock::now();
    check_game_validity();
    double seconds = bench::seconds_since(start);
    test_probe = nullptr;
    const int64_t visits =
        probe.counts[PROBE_CARRIER_VISITS] + probe.counts[PROBE_BOARDER_VISITS];
    int placed = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        placed += inside_area(unit->x, unit->y) ? 1 : 0;
    printf("units %d (%s): placement %.3f s, stack units looked at %lld, placed %d\n", units,
           layout_names[static_cast<int>(l)], seconds, static_cast<long long>(visits),
           placed);
    return 0;
}
