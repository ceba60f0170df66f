// Map redraw benchmark: the standard game on a 360 x 180 world that wraps,
// with six sides and its see-all variant, so that every cell and unit is
// drawn, in a 1280 x 1024 window on SDL's dummy video driver.  For each
// zoom power 0-6 the main map is centred on the area's middle and the whole
// screen is redrawn (redraw_screen, then a forced update_screen) again and
// again for at least the given seconds, first in the flat projection, then
// in the isometric one.
//
// Usage: bench_redraw [seconds] [libdir]
//        (default 2 seconds and the source tree's lib)
//
// Per power and projection it prints the cell size; the cells whose
// terrain the main map visits per redraw, and all the maps' (the overview
// is redrawn with the panels); redraws per second; the mean and slowest
// redraw in milliseconds; and the peak resident memory so far.  The last
// lines give the processor count and the load average, since other work on
// the machine slows the figures down.
#include <stdlib.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/support.h"
#include "core/frontend.h"
#include "core/util.h"
#include "gdl/module.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "ui/ui.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Updates are never held back by the clock: each redraw draws once, when
// forced.
Uint32 frozen_ticks() { return 0; }

// Starts the game as the program does, up to an open screen.
void start_game(const char *libdir)
{
    std::vector<std::string> words = {"bench_redraw", "-g", "standard", "-M", "360x180W360",
                                      "-e", "5", "-V", "-R", "4711", "-L", libdir};
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    clear_game_modules();
    init_data_structures();
    init_library_path(nullptr);
    for (int pass : {0, 1, 2, 4})
        parse_command_line(argc, argv.data(), pass);
    initial_ui_init();
    option_popup_new_game_dialog = 0;
    start_game_load_stage();
    load_all_modules();
    check_game_validity();
    set_variants_from_options();
    start_player_pre_setup_stage();
    set_players_from_options();
    start_player_setup_stage();
    start_game_ready_stage();
    calculate_globals();
    run_synth_methods();
    final_init();
    assign_players_to_sides();
    if (dside == nullptr) {
        fprintf(stderr, "no side has a display\n");
        exit(1);
    }
    init_display();
    open_screen();
    dside->ui->active = 1;
    resize_screen(sscreen, 1280, 1024);
}

struct figures {
    int cell_w = 0, cell_h = 0;
    double main_cells = 0, all_cells = 0;
    double rate = 0, mean_ms = 0, slowest_ms = 0;
    long peak_kb = 0;
};

figures measure(int power, bool isometric, double seconds)
{
    a_map *map = sscreen->map;
    a_vp *vp = map->vp;
    vp->isometric = isometric ? 1 : 0;
    set_view_power(vp, power);
    set_view_focus(vp, area.width / 2, area.height / 2);
    center_on_focus(vp);
    figures f;
    f.cell_w = vp->cell_width;
    f.cell_h = vp->cell_height;
    // The main map alone, once.
    a_vp *scratch = map->scratch_vp;
    int16_t *terrain_flags = scratch->terrain_flags, *material_flags = scratch->material_flags,
            *contour_cache = scratch->contour_cache;
    *scratch = *vp;
    scratch->terrain_flags = terrain_flags;
    scratch->material_flags = material_flags;
    scratch->contour_cache = contour_cache;
    int64_t before = map_cells_visited;
    draw_map(map);
    f.main_cells = static_cast<double>(map_cells_visited - before);
    using clock = std::chrono::steady_clock;
    int64_t cells_before = map_cells_visited;
    int count = 0;
    double slowest = 0;
    clock::time_point start = clock::now();
    double elapsed = 0;
    do {
        clock::time_point t0 = clock::now();
        redraw_screen(sscreen);
        update_screen(sscreen, 1);
        double ms = bench::seconds_since(t0) * 1000;
        slowest = std::max(slowest, ms);
        ++count;
        elapsed = bench::seconds_since(start);
    } while (elapsed < seconds);
    f.all_cells = static_cast<double>(map_cells_visited - cells_before) / count;
    f.rate = count / elapsed;
    f.mean_ms = elapsed * 1000 / count;
    f.slowest_ms = slowest;
    f.peak_kb = bench::peak_resident_kb();
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    double seconds = argc > 1 ? bench::positive_option("seconds", argv[1]) : 2;
    std::string libdir = argc > 2 ? argv[2] : PELKO_SOURCE_DIR "/lib";
    install_engine_hooks();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    start_game(libdir.c_str());
    sdl_ticks = frozen_ticks;
    printf("Standard game, %dx%d world (wrapping %d), %d sides, %d units, window %dx%d\n",
           area.width, area.height, area.xwrap, numsides, numliveunits, mscreen->w, mscreen->h);
    printf("%5s %7s | %-58s | %s\n", "power", "cell", "flat", "isometric");
    printf("%5s %7s | %8s %8s %8s %8s %8s %9s | %8s %8s %8s %8s %8s %9s\n", "", "", "main",
           "all", "per s", "mean ms", "max ms", "peak KB", "main", "all", "per s", "mean ms",
           "max ms", "peak KB");
    for (int power = 0; power <= 6; ++power) {
        figures flat = measure(power, false, seconds);
        figures iso = measure(power, true, seconds);
        printf("%5d %3dx%-3d | %8.0f %8.0f %8.1f %8.2f %8.2f %9ld | %8.0f %8.0f %8.1f %8.2f "
               "%8.2f %9ld\n",
               power, flat.cell_w, flat.cell_h, flat.main_cells, flat.all_cells, flat.rate,
               flat.mean_ms, flat.slowest_ms, flat.peak_kb, iso.main_cells, iso.all_cells,
               iso.rate, iso.mean_ms, iso.slowest_ms, iso.peak_kb);
        fflush(stdout);
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0)
        load[0] = load[1] = load[2] = -1;
    printf("Processors: %u; load average %.2f %.2f %.2f (other work on the machine slows "
           "these figures)\n",
           std::thread::hardware_concurrency(), load[0], load[1], load[2]);
    return 0;
}
