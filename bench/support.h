// Helpers the benchmarks share: the start of the program, timing, peak
// memory, a fresh engine with its generator seeded, types made by hand and
// type-table entries set by name.  Each benchmark is a program of its own, so all of it is inline.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/rows.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "world/world.h"

namespace bench {

// The start of every benchmark's main: the engine's hooks installed, and
// init errors, warnings and the progress of lengthy steps shown on standard
// error, as in every program a user runs.
inline void start_program()
{
    install_engine_hooks();
    headless::set_user_reporting(true);
}

// Seconds since start; never 0, so that rates can be divided out.
inline double seconds_since(std::chrono::steady_clock::time_point start)
{
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s > 0 ? s : 1e-9;
}

// The largest resident size of the process so far, in kilobytes.
inline long peak_resident_kb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A freshly started engine with no types yet and the game's generator
// seeded; the front end only counts its display calls.
inline void start_engine(int seed)
{
    reset_engine();
    init_data_structures();
    headless::set_counting_only(true);
    init_xrandom(seed);
}

// A new unit type of that name with the default properties.
inline int new_utype(const char *name)
{
    int u = create_unit_type();
    default_unit_type(u);
    utypes[u].name = copy_string(name);
    return u;
}

// A new terrain type of that name, subtype and capacity.
inline int new_ttype(const char *name, int subtype, int capacity)
{
    int t = create_terrain_type();
    default_terrain_type(t);
    ttypes[t].name = copy_string(name);
    ttypes[t].subtype = static_cast<int16_t>(subtype);
    ttypes[t].capacity = static_cast<int16_t>(capacity);
    return t;
}

// A new material type of that name.
inline int new_mtype(const char *name)
{
    int m = create_material_type();
    default_material_type(m);
    mtypes[m].name = copy_string(name);
    return m;
}

// Sets one entry of the named type table, making the table first; a name
// that is no table ends the benchmark.
inline void set_table(const char *name, int i, int j, int value)
{
    int n = find_row<tabledefns>(name);
    if (n < 0) {
        fprintf(stderr, "no table %s\n", name);
        exit(1);
    }
    allocate_table(n, 0);
    int columns = numtypes_from_index_type(tabledefns[n].index2);
    (*tabledefns[n].table)[i * columns + j] = static_cast<int16_t>(value);
}

// The number after a command-line option, which must be positive; the
// program ends with status 2 otherwise.
inline int positive_option(const char *name, const char *value)
{
    int n = value != nullptr ? atoi(value) : 0;
    if (n <= 0) {
        fprintf(stderr, "%s needs a positive number\n", name);
        exit(2);
    }
    return n;
}

}  // namespace bench
