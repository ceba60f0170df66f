// Saving and loading a large game.  The benchmark builds a game in memory
// (a wrapping area with every cell layer filled with values that vary,
// sides with every view layer and views of units, units with plans and
// tasks, some of them in transports, and a history), saves it, and reads
// the save back in a fresh process (the program runs itself again), as a
// player would load it.  For each step it prints the seconds, the speed in
// MB/s (the size of the save in 10^6 bytes over the seconds) and the peak
// resident memory of the process so far.  The game read back must hold the
// same units, sides and layers: both processes print checksums of them,
// and the program exits non-zero when they differ.  The child also saves
// the game it read, and that second save must equal the first byte for
// byte.
//
// Usage: bench_saveload [--width W] [--height H] [--sides S] [--units N]
//   (defaults 360 x 180, 8 sides, 20000 units; doubling the units or the
//   area shows how each step grows)

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "headless/digest.h"
#include "headless/frontend.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

struct options {
    int width = 360;
    int height = 180;
    int sides = 8;
    int units = 20000;
};

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0)
{
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

double peak_rss_mib()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on this platform
}

// A value that varies from cell to cell and from layer to layer.
int varied(int x, int y, int k, int span)
{
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u
                 ^ static_cast<uint32_t>(k) * 97u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % static_cast<uint32_t>(span));
}

// An engine as a fresh process starts one: nothing loaded, no library.
// The reset gives the front end back its recording of every display call;
// the benchmark measures the engine, so the front end only counts.
void start_engine()
{
    reset_engine();
    headless::set_counting_only(true);
    init_data_structures();
    warnings_logged = 0;
}

// The types, the world, the area's shape and the sides, as module text.
std::string game_text(const options &o)
{
    std::ostringstream t;
    t << "(game-module \"saveload\" (title \"Saving and loading\"))\n"
         "(unit-type infantry (hp-max 3) (acp-per-turn 2) (assign-number 1) (vision-range 1))\n"
         "(unit-type transport (hp-max 6) (acp-per-turn 4) (vision-range 1))\n"
         "(unit-type city (hp-max 20) (acp-per-turn 1) (advanced 1) (vision-range 1))\n"
         "(material-type food)\n(material-type fuel)\n"
         "(terrain-type sea (liquid 1) (capacity 16) (elevation-min -500) (elevation-max 0)"
         " (temperature-min -5) (temperature-max 25) (wind-force-max 4) (clouds-max 9))\n"
         "(terrain-type plains (capacity 16) (elevation-max 300) (temperature-min -20)"
         " (temperature-max 35) (wind-force-max 2) (clouds-max 5))\n"
         "(terrain-type forest (capacity 16) (elevation-max 900) (temperature-min -30)"
         " (temperature-max 30) (wind-force-max 1) (clouds-max 7))\n"
         "(terrain-type mountains (capacity 16) (elevation-min 500) (elevation-max 6000)"
         " (temperature-min -50) (temperature-max 15) (wind-force-max 6) (clouds-max 12))\n"
         "(terrain-type river (subtype 1))\n(terrain-type road (subtype 2))\n"
         "(terrain-type snow (subtype 3))\n"
         "(table unit-capacity-x (transport infantry 4) (city infantry 8))\n"
         "(table unit-storage-x (u* food 10) (u* fuel 20))\n"
         "(table terrain-storage-x (t* m* 100))\n"
         "(table see-material-always (t* m* 0))\n"
         "(set see-terrain-always 0)\n(set see-weather-always 0)\n(set sides-max 15)\n"
         "(set turn 12)\n";
    t << "(world " << o.width << ")\n(area " << o.width << " " << o.height << ")\n";
    for (int s = 1; s <= o.sides; ++s)
        t << "(side " << s << " (name \"Side " << s << "\") (noun \"Sider " << s
          << "\") (trusts " << (s % 2) << ") (advantage 2))\n";
    return t.str();
}

a_module *read_module_text(const std::string &text)
{
    a_module *module = get_game_module("saveload");
    module->contents = copy_string(text.c_str());
    if (open_module(module, 1)) {
        read_forms(module);
        close_module(module);
    }
    module->loaded = 1;
    return module;
}

// The terrain of a cell: land mostly, in runs, so that the rows compress
// somewhat; 0 is sea.
int terrain_of(int x, int y)
{
    int t = varied(x / 4, y / 2, 1, 10);
    return t < 2 ? 0 : 1 + t % 3;
}

// The cells of land make_units may place on: every column, and every row
// but the first and the last.
long land_cells(const options &o)
{
    long land = 0;
    for (int y = 1; y < o.height - 1; ++y)
        for (int x = 0; x < o.width; ++x)
            land += terrain_of(x, y) != 0 ? 1 : 0;
    return land;
}

// The cells make_units takes for that many units: one for each unit it
// places in a cell, whose occupants take none.
long cells_needed(int units)
{
    long placed = 0;
    for (int made = 0; made < units;) {
        ++placed;
        ++made;
        if (placed % 50 != 0 && placed % 10 == 0)
            made += std::min(2, units - made);
    }
    return placed;
}

void fill_area_layers()
{
    allocate_area_terrain();
    for (int t = 0; t < numttypes; ++t)
        if (t_subtype(t) != 0)
            allocate_area_aux_terrain(t);
    allocate_area_elevations();
    allocate_area_people_sides();
    allocate_area_control_sides();
    for (int m = 0; m < nummtypes; ++m)
        allocate_area_material(m);
    allocate_area_temperatures();
    allocate_area_clouds();
    allocate_area_cloud_bottoms();
    allocate_area_cloud_heights();
    allocate_area_winds();
    allocate_area_users();
    allocate_area_features();
    a_feature *lake = create_feature("lake", "Lake \"Long\"");
    a_feature *wood = create_feature("forest", "Deep Wood");
    int sides = numsides;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            set_terrain_at(x, y, terrain_of(x, y));
            set_aux_terrain_at(x, y, 6, varied(x / 3, y, 6, 4));
            set_elev_at(x, y, varied(x / 2, y, 7, 6000) - 500);
            set_people_side_at(x, y, varied(x / 8, y / 4, 8, sides + 2) > sides
                                         ? NOSIDE_CELL
                                         : varied(x / 8, y / 4, 8, sides + 2));
            set_control_side_at(x, y, varied(x / 6, y / 3, 9, sides + 2) > sides
                                          ? NOSIDE_CELL
                                          : varied(x / 6, y / 3, 9, sides + 2));
            for (int m = 0; m < nummtypes; ++m)
                set_material_at(x, y, m, varied(x / 2, y, 10 + m, 120));
            set_temperature_at(x, y, varied(x / 5, y, 12, 80) - 40);
            set_raw_cloud_at(x, y, varied(x / 3, y / 2, 13, 12));
            set_raw_cloud_bottom_at(x, y, 100 * varied(x / 7, y, 14, 30));
            set_raw_cloud_height_at(x, y, 50 * varied(x / 7, y, 15, 20));
            set_raw_wind_at(x, y, force_dir_to_wind(varied(x / 9, y / 3, 16, 7),
                                                    varied(x / 9, y / 3, 17, 6)));
            int f = varied(x / 10, y / 10, 18, 9);
            set_raw_feature_at(x, y, f == 0 ? lake->id : f == 1 ? wood->id : 0);
        }
    // Borders and connections, the same on both sides of each edge.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (varied(x, y, 2, 8) == 0)
                set_border_at(x, y, varied(x, y, 3, NUMDIRS), 4, 1);
            if (varied(x, y, 4, 9) == 0)
                set_connection_at(x, y, varied(x, y, 5, NUMDIRS), 5, 1);
        }
    compute_elevation_bounds();
}

void fill_views()
{
    int k = 100;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side == indepside)
            continue;
        init_view(side);
        auto fill = [&](auto *layer, int span, int offset) {
            ++k;
            if (layer == nullptr)
                return;
            using cell = std::remove_reference_t<decltype(*layer)>;
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x)
                    layer[cell_index(x, y)] = static_cast<cell>(varied(x / 3, y, k, span) + offset);
        };
        if (side->terrain_view != nullptr)
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x)
                    side->terrain_view[cell_index(x, y)] = static_cast<uint8_t>(
                        varied(x / 5, y / 3, side->id, 3) == 0 ? 0 : terrain_at(x, y) + 1);
        fill(side->terrain_view_dates, 12, 0);
        // Every layer the side keeps is written, so made.
        for (int t = 0; t < numttypes; ++t)
            if (side->aux_terrain_view != nullptr)
                fill(aux_terrain_view_for_writing(side, t), 2, 0);
        for (int m = 0; m < nummtypes; ++m) {
            if (side->material_view != nullptr)
                fill(material_view_for_writing(side, m, false), 100, 0);
            if (side->material_view_dates != nullptr)
                fill(material_view_for_writing(side, m, true), 12, 0);
        }
        auto weather = [side](int16_t *a_side::*field) {
            return weather_view_for_writing(side, field);
        };
        fill(weather(&a_side::temperature_view), 80, -40);
        fill(weather(&a_side::temperature_view_dates), 12, 0);
        fill(weather(&a_side::cloud_view), 12, 0);
        fill(weather(&a_side::cloud_bottom_view), 30, 0);
        fill(weather(&a_side::cloud_height_view), 20, 0);
        fill(weather(&a_side::cloud_view_dates), 12, 0);
        fill(weather(&a_side::wind_view), 50, 0);
        fill(weather(&a_side::wind_view_dates), 12, 0);
    }
}

// A free land cell inside the area for the n-th placement.  main checks
// beforehand that there are enough; should the tries still run out, the
// program stops rather than search on.
void land_cell(int n, int *x, int *y)
{
    int64_t tries = 64 * static_cast<int64_t>(area.width) * area.height;
    for (int64_t attempt = 0; attempt < tries; ++attempt) {
        *x = varied(n, static_cast<int>(attempt), 21, area.width);
        *y = 1 + varied(n, static_cast<int>(attempt), 22, area.height - 2);
        if (inside_area(*x, *y) && terrain_at(*x, *y) != 0 && unit_at(*x, *y) == nullptr)
            return;
    }
    fprintf(stderr, "no free land cell found for placement %d on %dx%d\n", n, area.width,
            area.height);
    exit(2);
}

void give_plan(a_unit *unit, int n)
{
    a_plan *plan = unit->plan;
    if (plan == nullptr)
        return;
    plan->type = PLAN_OFFENSIVE + n % 3;
    plan->creation_turn = static_cast<int16_t>(n % 12);
    plan->aicontrol = n % 5 != 0;
    a_task *move = create_task(TASK_MOVE_TO);
    move->args[0] = varied(n, 1, 23, area.width);
    move->args[1] = varied(n, 2, 24, area.height);
    move->args[3] = 1;
    move->args[4] = 1;
    a_task *sentry = create_task(TASK_SENTRY);
    sentry->args[0] = 1 + n % 9;
    move->next = sentry;
    plan->tasks = move;
}

void make_units(const options &o)
{
    int made = 0;
    int placed = 0;
    std::vector<a_side *> sides;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        sides.push_back(side);
    while (made < o.units) {
        a_side *side = sides[static_cast<size_t>(placed) % sides.size()];
        int x = 0, y = 0;
        land_cell(placed++, &x, &y);
        // Every tenth group is a transport with two infantry aboard, every
        // fiftieth a city; the rest single infantry.
        int type = placed % 50 == 0 ? 2 : placed % 10 == 0 ? 1 : 0;
        a_unit *unit = create_unit(type, 1);
        if (unit == nullptr)
            break;
        ++made;
        set_unit_side(unit, side);
        set_unit_origside(unit, side);
        assign_unit_number(unit);
        if (made % 3 == 0) {
            std::string name = "Unit \"" + std::to_string(made) + "\"";
            set_unit_name(side, unit, name.c_str());
        }
        give_plan(unit, made);
        enter_cell(unit, x, y);
        if (type == 1) {
            for (int i = 0; i < 2 && made < o.units; ++i) {
                a_unit *occ = create_unit(0, 1);
                if (occ == nullptr)
                    break;
                ++made;
                set_unit_side(occ, side);
                set_unit_origside(occ, side);
                assign_unit_number(occ);
                give_plan(occ, made);
                enter_transport(occ, unit);
            }
        }
        record_event(H_UNIT_CREATED, ALLSIDES, {side->id, unit->id});
    }
}

void build_game(const options &o)
{
    read_module_text(game_text(o));
    mainmodule = get_game_module("saveload");
    check_game_validity();
    calculate_world_globals();
    fill_area_layers();
    fill_views();
    init_history();
    start_history();
    make_units(o);
    // Views of units of other sides.
    int n = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side == indepside)
            continue;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            if (unit->side != side && unit->transport == nullptr && ++n % 7 == 0)
                add_unit_view(side, unit);
    }
    // Some past units and a few deaths.
    for (int i = 0; i < o.units / 100; ++i) {
        a_pastunit *past = create_past_unit(i % 3, 0);
        past->x = static_cast<int16_t>(varied(i, 0, 30, area.width));
        past->y = static_cast<int16_t>(varied(i, 0, 31, area.height));
        past->side = side_n(1 + i % std::max(1, o.sides));
        record_event(H_UNIT_KILLED, ALLSIDES, {past->id, i % 3});
    }
    int killed = 0;
    for (a_unit *unit = unitlist; unit != nullptr && killed < o.units / 200;
         unit = unit->unitlist_next)
        if (alive(unit) && unit->transport == nullptr && unit->occupant == nullptr
            && unit->type == 0 && unit->id % 97 == 0) {
            kill_unit(unit, H_UNIT_KILLED);
            ++killed;
        }
}

// Checksums of what the save must carry over.
struct fnv {
    uint64_t h = headless::fnv1a{}.value;
    void add(int64_t v)
    {
        headless::fnv1a d{h};
        d.add(v);
        h = d.value;
    }
    // A text and its end, so that neighbouring texts cannot run together.
    void add(const char *text)
    {
        headless::fnv1a d{h};
        d.add(text);
        d.add(int64_t{-1});
        h = d.value;
    }
};

template <typename Get>
uint64_t layer_sum(bool present, Get get)
{
    fnv f;
    f.add(present ? 1 : 0);
    if (present)
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y))
                    f.add(get(x, y));
    return f.h;
}

template <typename T>
void add_side_layer(fnv &f, const T *layer)
{
    f.add(layer != nullptr ? 1 : 0);
    if (layer != nullptr)
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                f.add(layer[cell_index(x, y)]);
}

std::vector<std::string> checksums()
{
    std::vector<std::string> out;
    auto line = [&out](const std::string &name, uint64_t value) {
        char buf[64];
        snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
        out.push_back(name + " " + buf);
    };
    // Units in id order.
    std::vector<a_unit *> units;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit))
            units.push_back(unit);
    std::sort(units.begin(), units.end(),
              [](const a_unit *a, const a_unit *b) { return a->id < b->id; });
    fnv u;
    for (a_unit *unit : units) {
        u.add(unit->id);
        u.add(unit->type);
        u.add(unit->side != nullptr ? unit->side->id : -1);
        u.add(unit->x);
        u.add(unit->y);
        u.add(unit->transport != nullptr ? unit->transport->id : 0);
        u.add(unit->hp);
        u.add(unit->cp);
        u.add(unit->number);
        u.add(unit->name);
        if (unit->plan != nullptr) {
            u.add(unit->plan->type);
            u.add(unit->plan->aicontrol);
            for (a_task *t = unit->plan->tasks; t != nullptr; t = t->next) {
                u.add(t->type);
                for (int32_t arg : t->args)
                    u.add(arg);
            }
        }
    }
    out.push_back("units " + std::to_string(units.size()));
    line("units-sum", u.h);
    // Sides with their view layers and unit views.
    out.push_back("sides " + std::to_string(numsides));
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        fnv f;
        f.add(side->name);
        f.add(side->noun);
        f.add(side->advantage);
        if (side->trusts != nullptr)
            for (int s = 0; s <= numsides; ++s)
                f.add(side->trusts[s]);
        add_side_layer(f, side->terrain_view);
        add_side_layer(f, side->terrain_view_dates);
        for (int t = 0; t < numttypes; ++t)
            add_side_layer(f, side->aux_terrain_view != nullptr ? side->aux_terrain_view[t]
                                                                 : nullptr);
        for (int m = 0; m < nummtypes; ++m) {
            add_side_layer(f, side->material_view != nullptr ? side->material_view[m] : nullptr);
            add_side_layer(f, side->material_view_dates != nullptr ? side->material_view_dates[m]
                                                                   : nullptr);
        }
        for (const int16_t *layer :
             {side->temperature_view, side->temperature_view_dates, side->cloud_view,
              side->cloud_bottom_view, side->cloud_height_view, side->cloud_view_dates,
              side->wind_view, side->wind_view_dates})
            add_side_layer(f, layer);
        // Unit views in any order: each view's own sum, added up.
        int64_t views = 0;
        uint64_t view_sum = 0;
        for (int b = 0; side->unit_views != nullptr && b < NUM_VIEW_BUCKETS; ++b)
            for (a_unit_view *v = side->unit_views[b]; v != nullptr; v = v->next_in_bucket) {
                ++views;
                fnv one;
                one.add(v->id);
                one.add(v->type);
                one.add(v->siden);
                one.add(v->x);
                one.add(v->y);
                one.add(v->date);
                one.add(v->name);
                view_sum += one.h;
            }
        f.add(views);
        f.add(static_cast<int64_t>(view_sum));
        line("side " + std::to_string(side->id) + " views " + std::to_string(views), f.h);
    }
    // Area layers.
    line("terrain", layer_sum(area.terrain != nullptr, terrain_at));
    for (int t = 0; t < numttypes; ++t)
        line("aux-terrain " + std::to_string(t),
             layer_sum(aux_terrain_defined(t), [t](int x, int y) { return aux_terrain_at(x, y, t); }));
    line("features", layer_sum(area.features != nullptr, raw_feature_at));
    line("elevations", layer_sum(area.elevations != nullptr, elev_at));
    line("people-sides", layer_sum(area.people_sides != nullptr, people_side_at));
    line("control-sides", layer_sum(area.control_sides != nullptr, control_side_at));
    for (int m = 0; m < nummtypes; ++m)
        line("material " + std::to_string(m),
             layer_sum(cell_material_defined(m), [m](int x, int y) { return material_at(x, y, m); }));
    line("temperatures", layer_sum(area.temperatures != nullptr, temperature_at));
    line("clouds", layer_sum(area.clouds != nullptr, raw_cloud_at));
    line("cloud-bottoms", layer_sum(area.cloud_bottoms != nullptr, raw_cloud_bottom_at));
    line("cloud-heights", layer_sum(area.cloud_heights != nullptr, raw_cloud_height_at));
    line("winds", layer_sum(area.winds != nullptr, raw_wind_at));
    line("user", layer_sum(area.user != nullptr, user_at));
    // The history.
    fnv h;
    int64_t events = 0;
    if (history != nullptr)
        for (a_histevent *e = history->next; e != nullptr && e != history; e = e->next) {
            if (e->start_date < 0)
                continue;
            ++events;
            h.add(e->type);
            h.add(e->start_date);
            h.add(e->observers);
            for (int32_t d : e->data)
                h.add(d);
        }
    int64_t past = 0;
    for (a_pastunit *p = past_unit_list; p != nullptr; p = p->next) {
        ++past;
        h.add(p->id);
        h.add(p->type);
        h.add(p->x);
        h.add(p->y);
    }
    line("history " + std::to_string(events) + " events " + std::to_string(past) + " past", h.h);
    return out;
}

// Where the child saves the game it read: a directory beside the save,
// under the save's own file name, which the save records.
std::string second_save_path(const std::string &save)
{
    size_t slash = save.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : save.substr(0, slash);
    std::string name = slash == std::string::npos ? save : save.substr(slash + 1);
    return dir + "/second/" + name;
}

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The child: reads the save, takes it through the start-up steps and
// writes its time, its peak memory and the checksums to result; then saves
// the game it read again (without a new save event), for the parent to
// compare with the first save.
int read_back(const char *save, const char *result)
{
    start_engine();
    auto t0 = clock_type::now();
    a_module *module = create_game_module(nullptr);
    module->filename = copy_string(save);
    mainmodule = module;
    load_game_module(module, 1);
    check_game_validity();
    calculate_world_globals();
    double secs = seconds_since(t0);
    std::ofstream out(result);
    out << secs << "\n" << peak_rss_mib() << "\n";
    for (const std::string &line : checksums())
        out << line << "\n";
    if (!out.good())
        return 1;
    return write_game_state_sections(second_save_path(save).c_str()) ? 0 : 1;
}

void print_step(const char *step, double secs, double mbytes, double rss)
{
    printf("%-6s %8.3f s  %8.1f MB/s  peak RSS %8.1f MiB\n", step, secs,
           secs > 0 ? mbytes / secs : 0.0, rss);
}

}  // namespace

int main(int argc, char **argv)
{
    bench::start_program();
    if (argc == 4 && strcmp(argv[1], "--read-back") == 0)
        return read_back(argv[2], argv[3]);
    options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--width")
            o.width = bench::positive_option("--width", value);
        else if (arg == "--height")
            o.height = bench::positive_option("--height", value);
        else if (arg == "--sides")
            o.sides = bench::positive_option("--sides", value);
        else if (arg == "--units")
            o.units = bench::positive_option("--units", value);
        else {
            fprintf(stderr, "usage: %s [--width W] [--height H] [--sides S] [--units N]\n",
                    argv[0]);
            return 2;
        }
        ++i;
    }
    if (o.sides > 15) {
        fprintf(stderr, "at most 15 sides\n");
        return 2;
    }
    if (o.height < 3) {
        fprintf(stderr, "the area needs at least 3 rows\n");
        return 2;
    }
    long land = land_cells(o);
    long needed = cells_needed(o.units);
    if (needed > land) {
        fprintf(stderr, "cannot place %d units on %dx%d: they need %ld cells, only %ld cells of "
                        "land\n",
                o.units, o.width, o.height, needed, land);
        return 2;
    }

    char dir[] = "/tmp/pelko-bench-saveload-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    std::string save = std::string(dir) + "/saveload.g";
    std::string result = std::string(dir) + "/read-back.txt";
    std::string second = second_save_path(save);
    if (mkdir((std::string(dir) + "/second").c_str(), 0700) != 0) {
        perror("mkdir");
        return 1;
    }

    start_engine();
    auto t0 = clock_type::now();
    build_game(o);
    double build_secs = seconds_since(t0);
    double build_rss = peak_rss_mib();

    t0 = clock_type::now();
    int written = write_entire_game_state(save.c_str());
    double write_secs = seconds_since(t0);
    double write_rss = peak_rss_mib();
    if (!written) {
        fprintf(stderr, "the game could not be written to %s\n", save.c_str());
        return 1;
    }
    std::vector<std::string> wrote = checksums();

    pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", argv[0], "--read-back", save.c_str(), result.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "reading the save back failed\n");
        return 1;
    }
    std::ifstream in(result);
    double read_secs = 0, read_rss = 0;
    in >> read_secs >> read_rss;
    in.ignore();
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);)
        read.push_back(line);

    std::ifstream file(save, std::ios::binary | std::ios::ate);
    double mbytes = static_cast<double>(file.tellg()) / 1e6;
    printf("area %d x %d, %d sides, %d units; save %.2f MB\n", o.width, o.height, o.sides,
           o.units, mbytes);
    print_step("build", build_secs, mbytes, build_rss);
    print_step("write", write_secs, mbytes, write_rss);
    print_step("read", read_secs, mbytes, read_rss);

    int fault = 0;
    for (size_t i = 0; i < std::max(wrote.size(), read.size()); ++i) {
        const std::string a = i < wrote.size() ? wrote[i] : "<none>";
        const std::string b = i < read.size() ? read[i] : "<none>";
        if (a != b) {
            fprintf(stderr, "differs: wrote %s, read %s\n", a.c_str(), b.c_str());
            fault = 1;
        }
    }
    // The game read back, saved again, gives the same file.
    std::string first_text = file_bytes(save);
    std::string second_text = file_bytes(second);
    if (first_text != second_text) {
        size_t at = 0;
        while (at < first_text.size() && at < second_text.size() && first_text[at] == second_text[at])
            ++at;
        fprintf(stderr, "the second save differs from the first at byte %zu (%zu and %zu bytes)\n",
                at, first_text.size(), second_text.size());
        fault = 1;
    }
    printf("%s: %s\n", fault ? "FAILED" : "same game read back and saved the same",
           wrote.front().c_str());
    remove(save.c_str());
    remove(result.c_str());
    remove(second.c_str());
    rmdir((std::string(dir) + "/second").c_str());
    rmdir(dir);
    return fault;
}
