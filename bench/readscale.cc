// Scaling benchmark for reading, placing and playing large games: each
// shape is a module generated at a size n, read (and placed, and played
// where the shape says) on a fresh engine, at n, 2n, 4n and 8n.  For each
// size it prints the time, the time per item and the peak memory of the
// process so far; the time per item should stay about flat from n to 8n.
//
// Usage: bench_readscale [SHAPE ...] [--n N]
//   (every shape by default, each at its own n unless --n is given)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "rules/capture.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Types, terrain and an area shared by the shapes.  Plains hold any number
// of infantry and ships; a ship carries one infantry.  Guards control one
// another and none is under direct control.
const char *const common_text = R"(
(unit-type infantry (acp-per-turn 1))
(unit-type ship (acp-per-turn 1) (capacity 1))
(unit-type guard (acp-per-turn 1) (direct-control 0))
(terrain-type plains (capacity 4))
(table unit-size-in-terrain (infantry plains 0) (ship plains 0) (guard plains 0))
(table unit-control-chance-at (guard guard 50))
(table unit-control-chance-adjacent (guard guard 50))
(table unit-control-range (guard guard 1))
(table capture-chance (infantry infantry 100))
)";

const char *const sides_text = R"(
(side 1 (name "North"))
(side 2 (name "South"))
)";

// The area: 40 x 24 cells of plains.
std::string area_text()
{
    std::string text = "(area 40 24 (terrain (by-name (plains 0))";
    for (int y = 0; y < 24; ++y)
        text += " \"40a\"";
    return text + "))\n";
}

// A cell inside the area.
const char *const cell = "20 12";

std::string numbered_heads(long n)
{
    std::string text = "(infantry " + std::string(cell) + " 1 (nb 7))\n";
    for (long i = 0; i < n; ++i)
        text += "(infantry " + std::string(cell) + " 1)\n";
    for (long i = 0; i < n; ++i)
        text += "(unit 7 (cxp " + std::to_string(i % 1000) + "))\n";
    return text;
}

std::string transports_by_symbol(long n)
{
    std::string text;
    for (long i = 0; i < n; ++i)
        text += "(ship " + std::string(cell) + " 1 (sym s" + std::to_string(i) + "))\n";
    for (long i = 0; i < n; ++i)
        text += "(infantry " + std::string(cell) + " 1 (in s" + std::to_string(i) + "))\n";
    return text;
}

std::string named_specs(long n)
{
    std::string text = "(set create-units-from-specs false)\n";
    for (long i = 0; i < n; ++i)
        text += "(infantry " + std::string(cell) + " 1 (n \"u" + std::to_string(i) + "\"))\n";
    text += "(set create-units-from-specs true)\n";
    for (long i = 0; i < n; ++i)
        text += "(unit \"u" + std::to_string(i) + "\" (cxp 1))\n";
    return text;
}

std::string named_doctrines(long n)
{
    std::string text;
    for (long round = 0; round < 2; ++round)
        for (long i = 0; i < n; ++i)
            text += "(doctrine d" + std::to_string(i) + " (resupply-percent " + std::to_string(round) + "))\n";
    return text;
}

std::string one_cell(long n)
{
    std::string text;
    for (long i = 0; i < n; ++i)
        text += "(infantry " + std::string(cell) + " 1)\n";
    return text;
}

// k x k guards, one to a cell, k the square root of n.
std::string guard_block(long n)
{
    long k = 1;
    while ((k + 1) * (k + 1) <= n)
        ++k;
    std::string text;
    for (long y = 0; y < k; ++y)
        for (long x = 0; x < k; ++x)
            text += "(guard " + std::to_string(12 + x) + " " + std::to_string(4 + y) + " 1)\n";
    return text;
}

// Side 2 holds n infantry, side 1 one infantry to capture them with.
std::string captures(long n)
{
    std::string text = "(infantry " + std::string(cell) + " 1)\n";
    // Spread over the cells of rows 2 to 21, columns 14 to 29.
    for (long i = 0; i < n; ++i)
        text += "(infantry " + std::to_string(14 + i % 16) + " " + std::to_string(2 + (i / 16) % 20) + " 2)\n";
    return text;
}

// Asks whether side 1 controls each unit.
long ask_control()
{
    long yes = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        yes += side_controls_unit(side_n(1), unit) ? 1 : 0;
    return yes;
}

// Side 1's unit captures every unit of side 2.
long capture_all()
{
    a_unit *captor = nullptr;
    std::vector<a_unit *> targets;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->side == side_n(1))
            captor = unit;
        else if (unit->side == side_n(2))
            targets.push_back(unit);
    }
    for (a_unit *target : targets)
        capture_unit(captor, target, H_UNIT_CAPTURED);
    return static_cast<long>(targets.size());
}

struct shape {
    const char *name;
    const char *item;  // what n counts
    long n;
    std::string (*generate)(long n);
    bool place;                // place the units after reading
    long (*play)();            // what is done after placing, or null
};

const shape shapes[] = {
    {"number-heads", "head", 20000, numbered_heads, false, nullptr},
    {"transport-symbols", "unit", 10000, transports_by_symbol, true, nullptr},
    {"named-specs", "spec", 10000, named_specs, false, nullptr},
    {"named-doctrines", "doctrine", 20000, named_doctrines, false, nullptr},
    {"one-cell", "unit", 20000, one_cell, true, nullptr},
    {"control-block", "unit", 25, guard_block, true, ask_control},
    {"captures", "capture", 500, captures, true, capture_all},
};

// Reads the text as a module on a fresh engine, placing its units when
// asked.
void load(const std::string &text, bool place)
{
    bench::start_engine(1);
    warnings_logged = 0;
    headless::set_counting_only(true);
    actually_read_lisp = 1;
    init_sides();
    a_module *module = get_game_module("readscale");
    module->contents = copy_string(text.c_str());
    if (open_module(module, 1)) {
        read_forms(module);
        close_module(module);
    }
    if (place)
        check_game_validity();
}

}  // namespace

int main(int argc, char **argv)
{
    install_engine_hooks();
    std::vector<std::string> chosen;
    long forced_n = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--n") == 0 && i + 1 < argc) {
            forced_n = atol(argv[++i]);
            continue;
        }
        chosen.emplace_back(argv[i]);
    }
    for (const shape &s : shapes) {
        if (!chosen.empty()) {
            bool wanted = false;
            for (const std::string &c : chosen)
                wanted = wanted || c == s.name;
            if (!wanted)
                continue;
        }
        long base = forced_n > 0 ? forced_n : s.n;
        for (long factor = 1; factor <= 8; factor *= 2) {
            long n = base * factor;
            std::string text = std::string(common_text) + area_text() + sides_text + s.generate(n);
            auto start = std::chrono::steady_clock::now();
            load(text, s.place);
            long played = s.play != nullptr ? s.play() : 0;
            double secs = bench::seconds_since(start);
            printf("%-18s n %8ld  %8.3f s  %8.2f us/%s  units %8d  answer %6ld  reports %4zu  peak %7.1f MiB\n",
                   s.name, n, secs, secs * 1e6 / static_cast<double>(n), s.item, numunits, played,
                   headless::reports().size(), bench::peak_resident_kb() / 1024.0);
            if (!headless::reports().empty())
                printf("  first report: %s\n", headless::reports().front().text.c_str());
            fflush(stdout);
        }
    }
    reset_engine();
    return 0;
}
