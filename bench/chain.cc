// Transport chain benchmark: a module whose units stand each inside the
// next, listed from the innermost or from the outermost, is read, its units
// placed by the validity check, and the outermost unit killed.  Placement
// keeps every unit within the deepest transport nesting, so the chain comes
// apart into runs that stand side by side in one cell; each step should
// take time linear in the chain's length.
//
// Usage: bench_chain [UNITS ...]   (default 25000 50000 100000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A fresh engine with the sides started; display calls only counted.
void start_engine()
{
    bench::start_engine(1);
    init_sides();
    headless::set_counting_only(true);
}

// Boxes carry one box each; the middle cell holds as many as a chain of
// the largest size needs side by side.
std::string module_text(int n, bool innermost_first)
{
    std::string t =
        "(game-module \"chain\")\n"
        "(unit-type box (capacity 1))\n"
        "(terrain-type plains (capacity 1))\n"
        "(table terrain-capacity-x (box plains 32767))\n"
        "(area 6 5 (terrain (by-name (plains 0)) \"6a\" \"6a\" \"6a\" \"6a\" \"6a\"))\n"
        "(side 1 (name \"North\"))\n";
    t.reserve(t.size() + static_cast<size_t>(n) * 32);
    for (int i = 0; i < n; ++i) {
        int k = innermost_first ? n - i : i + 1;
        t += "(box 2 2 1 (# " + std::to_string(k) + ")";
        if (k > 1)
            t += " (in " + std::to_string(k - 1) + ")";
        t += ")\n";
    }
    return t;
}

int depth(const a_unit *unit)
{
    int n = 0;
    for (const a_unit *t = unit->transport; t != nullptr; t = t->transport)
        ++n;
    return n;
}

int run(int n, bool innermost_first)
{
    start_engine();
    std::string text = module_text(n, innermost_first);
    auto t0 = clock_type::now();
    a_module *module = get_game_module("chain");
    module->contents = copy_string(text.c_str());
    if (open_module(module, 1)) {
        read_forms(module);
        close_module(module);
    }
    double read_secs = bench::seconds_since(t0);

    t0 = clock_type::now();
    check_game_validity();
    double place_secs = bench::seconds_since(t0);

    int placed = 0, deepest = 0, tops = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->x == 2 && unit->y == 2)
            ++placed;
        deepest = std::max(deepest, depth(unit));
        if (unit->transport == nullptr)
            ++tops;
    }

    t0 = clock_type::now();
    kill_unit(find_unit(1), H_UNIT_KILLED);
    double kill_secs = bench::seconds_since(t0);
    int dead = n - numliveunits;

    printf("%-16s %7d units  read %7.3f s  place %7.3f s  kill %8.5f s"
           "  (%d placed, %d runs, deepest %d, %d killed, %zu reports)\n",
           innermost_first ? "innermost first" : "outermost first", n, read_secs, place_secs,
           kill_secs, placed, tops, deepest, dead, headless::reports().size());
    return placed == n ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    bench::start_program();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        long v = strtol(argv[i], nullptr, 10);
        if (v < 1 || v > 1000000) {
            fprintf(stderr, "usage: %s [UNITS ...] (1 to 1000000 each)\n", argv[0]);
            return 2;
        }
        sizes.push_back(static_cast<int>(v));
    }
    if (sizes.empty())
        sizes = {25000, 50000, 100000};
    int failed = 0;
    for (int n : sizes)
        for (bool innermost_first : {true, false})
            failed |= run(n, innermost_first);
    printf("peak resident %ld kB\n", bench::peak_resident_kb());
    return failed;
}
