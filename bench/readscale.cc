// Scaling benchmark for reading, placing and playing large games: each
// shape is a module generated at a size n, read (and placed, and played
// where the shape says) on a fresh engine, at n, 2n, 4n and 8n.  For each
// size it prints the time, the time per item and the peak memory while
// reading it (the process's so far where the system cannot tell); the
// time per item should stay about flat from n to 8n.
//
// Usage: bench_readscale [SHAPE ...] [--n N]
//   (every shape by default, each at its own n unless --n is given)

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "headless/frontend.h"
#include "rules/capture.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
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

// The side of the smallest square of at least n cells, and at least 2.
long square_side(long n)
{
    long side = 2;
    while (side * side < n)
        ++side;
    return side;
}

// A module of its own: three terrain types and a 1024 x 1024 area that n
// forms each paint whole, far past what one load may write.
std::string area_forms(long n)
{
    std::string text = "(terrain-type sea)\n(terrain-type plains)\n(terrain-type forest)\n"
                       "(area 1024 1024)\n";
    for (long i = 0; i < n; ++i)
        text += std::string("(area add 0 0 4096 4096 terrain ") + (i % 2 ? "forest" : "plains")
                + ")\n";
    return text;
}

// A module of its own: a thousand unit types and n table forms, each
// starting the table afresh over all of them.
std::string table_blocks(long n)
{
    const long types = 1000;
    std::string text;
    for (long u = 0; u < types; ++u)
        text += "(unit-type kind-" + std::to_string(u) + ")\n";
    for (long k = 1; k <= n; ++k)
        text += "(table hit-chance (kind-" + std::to_string(k % types) + " kind-"
                + std::to_string(k * 7 % types) + " " + std::to_string(k % 100 + 1) + "))\n";
    return text;
}

// A module of its own: fifteen sides, each with a terrain view, on a square
// area of about n cells with eight materials the terrain hides; no side's
// material layers are ever written.
std::string many_sides(long n)
{
    long width = square_side(n);
    std::string text = "(unit-type scout)\n(terrain-type plain)\n";
    for (int m = 1; m <= 8; ++m)
        text += "(material-type ore" + std::to_string(m) + ")\n";
    text += "(table terrain-storage-x (plain m* 10))\n"
            "(table see-material-always (plain m* 0))\n"
            "(set see-terrain-always 0)\n";
    text += "(area " + std::to_string(width) + " " + std::to_string(width) + ")\n";
    for (int s = 1; s <= 15; ++s)
        text += "(side " + std::to_string(s) + " (terrain-view-dates \"b\"))\n";
    return text;
}

// A module of its own: n infantry of three sides, one to a cell, filling a
// square area, so the density stays the same at every size.
std::string spread_units(long n)
{
    long width = square_side(n);
    long rows = (n + width - 1) / width;
    std::string text = common_text;
    std::string row = " \"" + std::to_string(width) + "a\"";
    text += "(area " + std::to_string(width) + " " + std::to_string(rows + 2)
            + " (terrain (by-name (plains 0))";
    for (long y = 0; y < rows + 2; ++y)
        text += row;
    text += "))\n(side 1 (name \"North\"))\n(side 2 (name \"South\"))\n(side 3 (name \"West\"))\n";
    for (long i = 0; i < n; ++i)
        text += "(infantry " + std::to_string(i % width) + " " + std::to_string(1 + i / width) + " "
                + std::to_string(1 + i % 3) + ")\n";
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

// How many sides have a terrain view.
long sides_with_views()
{
    long with = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        with += side != indepside && side->terrain_view != nullptr ? 1 : 0;
    return with;
}

// Every side sees every unit of the others; the game is saved, read back
// into a fresh engine, and each side looks for its views of every unit.
long views_saved_and_read()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side == indepside)
            continue;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            if (unit->side != side)
                add_unit_view(side, unit);
    }
    std::string path = "/tmp/bench_readscale_" + std::to_string(getpid()) + ".g";
    mainmodule = get_game_module("readscale");
    init_write();
    if (!write_entire_game_state(path.c_str())) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
    bench::start_engine(1);
    init_sides();
    clear_game_modules();
    init_write();
    a_module *module = create_game_module(nullptr);
    module->filename = copy_string(path.c_str());
    mainmodule = module;
    load_game_module(module, 1);
    check_game_validity();
    remove(path.c_str());
    long found = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side == indepside)
            continue;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            found += unit_view_at(side, unit->x, unit->y) != nullptr ? 1 : 0;
    }
    return found;
}

// Empties the engine, gives the freed memory back to the system and starts
// the process's peak resident size afresh from what is left, so that each
// size's peak is its own; false where the system cannot.
bool restart_peak()
{
    reset_engine();
    malloc_trim(0);
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return static_cast<bool>(refs);
}

// The peak resident size since the last restart, in kilobytes.
long peak_kb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return atol(line.c_str() + 6);
    return bench::peak_resident_kb();
}

struct shape {
    const char *name;
    const char *item;  // what n counts
    long n;
    std::string (*generate)(long n);
    bool place;                // place the units after reading
    long (*play)();            // what is done after placing, or null
    bool whole = false;        // the text generated is the whole module
};

const shape shapes[] = {
    {"number-heads", "head", 20000, numbered_heads, false, nullptr},
    {"transport-symbols", "unit", 10000, transports_by_symbol, true, nullptr},
    {"named-specs", "spec", 10000, named_specs, false, nullptr},
    {"named-doctrines", "doctrine", 20000, named_doctrines, false, nullptr},
    {"one-cell", "unit", 20000, one_cell, true, nullptr},
    {"control-block", "unit", 25, guard_block, true, ask_control},
    {"captures", "capture", 500, captures, true, capture_all},
    {"area-forms", "form", 200, area_forms, false, nullptr, true},
    {"table-blocks", "form", 200, table_blocks, false, nullptr, true},
    {"many-sides", "cell", 100000, many_sides, true, sides_with_views, true},
    {"unit-views", "unit", 5000, spread_units, true, views_saved_and_read, true},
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
    bench::start_program();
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
        auto module_text = [&s](long n) {
            return s.whole ? s.generate(n)
                           : std::string(common_text) + area_text() + sides_text + s.generate(n);
        };
        // A small run first, untimed, so that the first size does not pay
        // for what any first run pays (pages, caches, the allocator).
        load(module_text(std::max(1L, base / 4)), s.place);
        if (s.play != nullptr)
            s.play();
        for (long factor = 1; factor <= 8; factor *= 2) {
            long n = base * factor;
            std::string text = module_text(n);
            bool own_peak = restart_peak();
            auto start = std::chrono::steady_clock::now();
            load(text, s.place);
            long played = s.play != nullptr ? s.play() : 0;
            double secs = bench::seconds_since(start);
            printf("%-18s n %8ld  %8.3f s  %8.2f us/%s  units %8d  answer %6ld  reports %4zu  peak %7.1f MiB%s\n",
                   s.name, n, secs, secs * 1e6 / static_cast<double>(n), s.item, numunits, played,
                   headless::reports().size(), peak_kb() / 1024.0,
                   own_peak ? "" : " (of the process)");
            if (!headless::reports().empty())
                printf("  first report: %s\n", headless::reports().front().text.c_str());
            fflush(stdout);
        }
    }
    reset_engine();
    return 0;
}
