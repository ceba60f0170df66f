// Stand-ins for game setup, behind setup/init.h.
#include "setup/init.h"

#include <cstdlib>

#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"

// Replaced by game setup's own, which makes the designator buffers exist.
void prealloc_debug() {}

// Replaced by the synthesis methods' own default list when game setup is
// built.
void default_synthesis_methods() { set_g_synth_methods(lispnil); }

// Replaced by game setup's validity check.
void check_game_validity()
{
    if (canaddutype)
        disallow_more_unit_types();
    if (canaddttype)
        disallow_more_terrain_types();
    canaddmtype = 0;
    canaddatype = 0;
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
}
