// Stand-ins for game setup, behind setup/init.h.
#include "setup/init.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "core/tables.h"
#include "world/side.h"
#include "world/unit.h"

// Replaced by game setup's own, which makes the designator buffers exist.
void prealloc_debug() {}

// Replaced by the synthesis methods' own default list when game setup is
// built.
void default_synthesis_methods() { set_g_synth_methods(lispnil); }

int max_zoc_range = -1;
int max_detonate_on_approach_range = -1;

namespace {

// The largest entry of a unit-by-unit table, -1 without unit types.
int largest_uu_entry(int (*table)(int, int))
{
    int most = -1;
    for (int u1 = 0; u1 < numutypes; ++u1)
        for (int u2 = 0; u2 < numutypes; ++u2)
            most = std::max(most, table(u1, u2));
    return most;
}

void compute_max_zoc_range() { max_zoc_range = largest_uu_entry(uu_zoc_range); }

}  // namespace

// Replaced by game setup's validity check.
void check_game_validity()
{
    if (canaddutype)
        disallow_more_unit_types();
    if (canaddttype)
        disallow_more_terrain_types();
    canaddmtype = 0;
    canaddatype = 0;
    compute_max_zoc_range();
}

// Replaced by game setup's own.
void calculate_globals()
{
    max_detonate_on_approach_range = largest_uu_entry(uu_detonate_approach_range);
}

// Replaced by the name that game setup's init_library_path sets.
const char *standard_game_name = "standard";

// Replaced by game setup's library list: the directories in search order.
a_library_path *pelko_libs = nullptr;
// Replaced by game setup's own: the last directory given on the command line.
a_library_path *last_user_pelko_lib = nullptr;

namespace {

a_library_path *new_library_path(const char *dir)
{
    auto *lib = static_cast<a_library_path *>(xmalloc(sizeof(a_library_path)));
    lib->path = copy_string(dir);
    return lib;
}

}  // namespace

// Replaced by game setup's own: the library and images directories.
void init_library_path(const char *dir)
{
    const char *env = getenv("ZODUVEVO");
    const char *libdir;
    if (env && *env)
        libdir = env;
    else if (dir && *dir)
        libdir = dir;
    else
        libdir = default_library_pathname();
    pelko_libs = new_library_path(libdir);
    pelko_libs->next = new_library_path(default_images_pathname(libdir));
    last_user_pelko_lib = nullptr;
    const char *standard = getenv("PELKOSTANDARDGAME");
    standard_game_name = copy_string(standard && *standard ? standard : "standard");
}

// Replaced by game setup's own: adds a command-line directory; null empties.
void add_library_path(const char *dir)
{
    if (dir == nullptr) {
        pelko_libs = nullptr;
        last_user_pelko_lib = nullptr;
        return;
    }
    a_library_path *lib = new_library_path(dir);
    if (last_user_pelko_lib) {
        lib->next = last_user_pelko_lib->next;
        last_user_pelko_lib->next = lib;
    } else {
        lib->next = pelko_libs;
        pelko_libs = lib;
    }
    last_user_pelko_lib = lib;
}

// Replaced by game setup's own.
void init_supply(a_unit *unit)
{
    if (unit->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m)
        unit->supply[m] = static_cast<int16_t>(
            std::min(um_initial(unit->type, m), um_storage_x(unit->type, m)));
}

// Replaced by game setup's own.
void assign_unit_number(a_unit *unit)
{
    a_side *side = unit->side;
    if (side == nullptr || side == indepside || !u_assign_number(unit->type)
        || side->next_numbers == nullptr) {
        unit->number = 0;
        return;
    }
    unit->number = side->next_numbers[unit->type]++;
}

// Replaced by game setup's own; without namers no name is made up.
void make_up_unit_name(a_unit *) {}

int name_in_use(a_side *side, const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    for (a_side *side2 = sidelist; side2 != nullptr; side2 = side2->next) {
        if (side2 == side)
            continue;
        for (const char *text : {side2->name, side2->noun, side2->plural_noun,
                                 side2->adjective, side2->color})
            if (text != nullptr && strcmp(text, name) == 0)
                return 1;
    }
    return 0;
}

a_obj *namerlist = nullptr;

a_obj *make_namer(a_obj *symbol, a_obj *method)
{
    // The pointer object keeps the method form in its data word.
    a_obj *namer = new_pointer(symbol, reinterpret_cast<char *>(method));
    a_obj *cell = cons(namer, lispnil);
    if (namerlist == nullptr || namerlist == lispnil) {
        namerlist = cell;
    } else {
        a_obj *last = namerlist;
        while (consp(cdr(last)))
            last = cdr(last);
        set_cdr(last, cell);
    }
    return namer;
}

namespace {

void free_library_paths(a_library_path *lib)
{
    while (lib != nullptr) {
        a_library_path *next = lib->next;
        free(lib->path);
        free(lib);
        lib = next;
    }
}

}  // namespace

void reset_setup()
{
    free_library_paths(pelko_libs);
    pelko_libs = nullptr;
    last_user_pelko_lib = nullptr;
    standard_game_name = "standard";
    namerlist = nullptr;
    max_zoc_range = -1;
    max_detonate_on_approach_range = -1;
}
