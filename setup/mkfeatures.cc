// The synthesis method "name-geographical-features": peaks, islands,
// continents, lakes, seas, bays and regions of one terrain type found in
// the finished terrain, each made a named feature.  Names come from the
// namers given per feature type by the side whose people live at a cell,
// else by the game.  Namers hand out names in turn, so the order of the
// clauses, of the regions in their lists and of the cells in the scans
// decides which feature gets which name.
//
// A region's cells are marked in one pass over the area per clause, not by
// a scan of each region's bounding box: regions share no cell, so the ids
// and counts come out the same.  The held peaks are kept in a heap.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/mknames.h"
#include "setup/mkterr.h"
#include "world/side.h"
#include "world/world.h"

namespace {

// Turns a list of clauses into named features on the area. name_geographical_features reads each
// clause and hands its parameters to the matching name_ function, or to name_terrain_regions when
// the word is a terrain type. Those functions pick cells or connected regions, ask
// feature_namer_name_at for a name, create the feature and put its id on the cells. Region layers
// are built on first use and shared by later clauses. As the clauses write to the same feature
// layer, the later one writes last where their features overlap.
constexpr int default_peak_density = 50;

bool is_liquid_cell(int x, int y)
{
    const int t = terrain_at(x, y);
    return t >= 0 && t < numttypes && t_liquid(t);
}

// The numbers that open a clause's params: the first and second elements
// when they are numbers.
bool param_number(a_obj *params, int n, int *out)
{
    for (int i = 0; i < n && consp(params); ++i)
        params = cdr(params);
    // On failure *out is left alone, which lets callers load it with a default first and ignore
    // the result.
    if (!consp(params) || !numberp(car(params)))
        return false;
    *out = c_number(car(params));
    return true;
}

// The region layer of the mode (1: land and water, 0: terrain), made and
// divided when the area has none yet.
a_region **region_layer(a_region **&layer, int mode)
{
    // The layer is taken by reference so that the new array lands in the area's own field. An
    // islands clause followed by a lakes clause therefore divides the area once.
    if (layer == nullptr) {
        layer = static_cast<a_region **>(
            xmalloc(static_cast<size_t>(area.width) * area.height * sizeof(a_region *)));
        divide_into_regions(area.terrain, layer, mode);
    }
    return layer;
}

// Must run before landsea_region_list or landsea_region_at is read, since the division it may
// trigger is what sets them up for this area.
a_region **landsea_layer() { return region_layer(area.landsea_regions, 1); }

// A feature of one cell.
void make_cell_feature(int x, int y, const char *type_name, const char *name)
{
    a_feature *f = create_feature(type_name, name);
    if (f == nullptr)
        return;
    f->size = 1;
    set_raw_feature_at(x, y, f->id);
}

// Puts each named region's feature id on the region's cells and counts
// them.
void mark_region_cells(a_region **layer, const std::unordered_map<a_region *, a_feature *> &named)
{
    // Sizes are counted up from what the feature holds, so callers set size to 0 before they add
    // it to the map.
    if (named.empty())
        return;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            // A cell with a null region finds no entry, because the map's keys come from the
            // region lists.
            auto it = named.find(layer[cell_index(x, y)]);
            if (it == named.end())
                continue;
            set_raw_feature_at(x, y, it->second->id);
            ++it->second->size;
        }
    }
}

// Islands, continents, lakes and seas: land or water regions within a size
// range, each looked up at the area's middle cell.
struct body_kind {
    // Matched against the region's value: 1 for the land kinds, 0 for the water kinds.
    int value;
    int64_t min_size;
    // Picks the default upper limit: the area's width times height when true, otherwise 30 cells.
    bool whole_area_max;
    const char *feature_type;
    // A format with one %d, filled with the rejected maximum.
    const char *warning;
};

// type_name only chooses the namer, while kind.feature_type is what the feature is created as.
// Regions are filtered by size before a name is asked for, so one that fails the test uses up no
// name.
void name_bodies(const body_kind &kind, const char *type_name, a_obj *params)
{
    a_region **layer = landsea_layer();
    int64_t min_size = kind.min_size;
    int64_t max_size = kind.whole_area_max ? int64_t{area.width} * area.height : 30;
    int n;
    if (param_number(params, 0, &n))
        min_size = n;
    // A maximum below 1 is still applied after the warning, so no region passes and the clause
    // names nothing.
    if (param_number(params, 1, &n)) {
        max_size = n;
        if (n < 1)
            init_warning(kind.warning, n);
    }
    std::unordered_map<a_region *, a_feature *> named;
    for (a_region *r = landsea_region_list; r != nullptr; r = r->next) {
        if (r->value != kind.value || r->size <= 0 || r->size < min_size || r->size > max_size)
            continue;
        const char *name = feature_namer_name_at(area.width / 2, area.height / 2, type_name);
        if (name == nullptr)
            continue;
        a_feature *f = create_feature(kind.feature_type, name);
        if (f == nullptr)
            continue;
        // Starts the count that mark_region_cells makes, one for each cell it marks.
        f->size = 0;
        named[r] = f;
    }
    mark_region_cells(layer, named);
}

// The min-heap of held peaks keyed by (elevation, list position).
struct held_peaks {
    const std::vector<int> &elev;  // elevation of each candidate
    std::vector<int> list;         // candidates held, in list order
    std::vector<int> heap;         // list positions

    bool less(int p, int q) const
    {
        // Among equal elevations the earlier list position counts as lower, which makes it certain
        // which peak is dropped first.
        const int a = elev[list[p]], b = elev[list[q]];
        return a != b ? a < b : p < q;
    }
    void sift_up(size_t i)
    {
        while (i > 0) {
            size_t parent = (i - 1) / 2;
            if (!less(heap[i], heap[parent]))
                return;
            std::swap(heap[i], heap[parent]);
            i = parent;
        }
    }
    void sift_down(size_t i)
    {
        for (;;) {
            size_t best = i, l = 2 * i + 1, r = l + 1;
            if (l < heap.size() && less(heap[l], heap[best]))
                best = l;
            if (r < heap.size() && less(heap[r], heap[best]))
                best = r;
            if (best == i)
                return;
            std::swap(heap[i], heap[best]);
            i = best;
        }
    }
    void offer(int candidate, int64_t count)
    {
        // Until count peaks are held, each candidate is taken whatever its height.
        if (static_cast<int64_t>(list.size()) < count) {
            list.push_back(candidate);
            heap.push_back(static_cast<int>(list.size()) - 1);
            sift_up(heap.size() - 1);
            return;
        }
        // An equal height doesn't displace a held peak, so the earlier one stays. The empty check
        // covers a count of 0 or less, where nothing is ever held.
        if (heap.empty() || elev[candidate] <= elev[list[heap[0]]])
            return;
        // The newcomer takes over the list slot of the peak it drops. With count 2 and elevations
        // 5, 9, 7 the list goes from {0, 1} to {2, 1}, so the result is in slot order, not scan
        // order. The root's elevation has only risen, so sifting down is enough to restore the
        // heap.
        list[heap[0]] = candidate;
        sift_down(0);
    }
};

}  // namespace

std::vector<int> select_highest_peaks(const std::vector<int> &elevations, int64_t count)
{
    held_peaks held{elevations, {}, {}};
    for (size_t i = 0; i < elevations.size(); ++i)
        held.offer(static_cast<int>(i), count);
    return held.list;
}

// A neighbour of the same height rules the cell out, so a flat summit of two or more cells has no
// peak. Directions that lead off the area are ignored.
int is_local_peak(int x, int y)
{
    const int e = elev_at(x, y);
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        if (point_in_dir(x, y, d, &nx, &ny) && elev_at(nx, ny) >= e)
            return 0;
    }
    return 1;
}

// Finds the dead ends of larger waters: a liquid cell with one liquid neighbour, or with two that
// lie side by side. It reads the land and water regions, so landsea_layer must have run first.
int is_bay_cell(int x, int y)
{
    if (!is_liquid_cell(x, y))
        return 0;
    a_region *r = landsea_region_at(x, y);
    // Waters of five cells or fewer have no bays.
    if (r == nullptr || r->size <= 5)
        return 0;
    int liquid_dirs[NUMDIRS];
    int n = 0;
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        // One direction without an interior neighbour is enough to reject the cell, so cells along
        // the border are never bays.
        if (!interior_point_in_dir(x, y, d, &nx, &ny))
            return 0;
        if (is_liquid_cell(nx, ny))
            liquid_dirs[n++] = d;
    }
    if (n == 1)
        return 1;
    if (n != 2)
        return 0;
    // Directions were collected in rising order, so the gap is positive. With six directions, 2
    // and 3 give 1 and pass, 0 and 5 give 5 and pass as neighbours across the wrap, and 0 and 3
    // give 3 and fail, being open water on opposite sides.
    const int gap = liquid_dirs[1] - liquid_dirs[0];
    return gap == 1 || gap == NUMDIRS - 1;
}

// Walks a list of (feature-type namer) entries. An entry whose namer is unbound or not a pointer
// is passed over and a later one for the same type may serve, but the first usable namer decides,
// even if it yields no name.
const char *run_feature_namer(a_obj *list, const char *feature_type)
{
    for (; list != nullptr && consp(list); list = cdr(list)) {
        a_obj *entry = car(list);
        if (!consp(entry) || !(stringp(car(entry)) || symbolp(car(entry)))
            || strcmp(c_string(car(entry)), feature_type) != 0)
            continue;
        a_obj *namer = cadr(entry);
        // A namer may be given as a string, which is turned into the symbol of that name so that
        // its value can be looked up.
        if (stringp(namer))
            namer = intern_symbol(c_string(namer));
        if (!symbolp(namer) || !boundp(namer) || !pointerp(symbol_value(namer)))
            continue;
        const char *name = run_namer(symbol_value(namer));
        return name != nullptr ? copy_game_text(name) : nullptr;
    }
    return nullptr;
}

// A side is asked only if its number is that of the people at the cell. When it has no namers, or
// they give no name, the search goes on and ends at the game's own list; null means that failed
// too.
const char *feature_namer_name_at(int x, int y, const char *feature_type)
{
    if (area.people_sides != nullptr) {
        const int people = people_side_at(x, y);
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            if (side->feature_namers == nullptr || !consp(side->feature_namers)
                || people != side_number(side))
                continue;
            if (const char *name = run_feature_namer(side->feature_namers, feature_type))
                return name;
        }
    }
    return run_feature_namer(g_feature_namers(), feature_type);
}

void name_peaks(const char *, a_obj *params)
{
    if (area.elevations == nullptr || !any_elev_variation)
        return;
    int density = default_peak_density;
    param_number(params, 0, &density);
    // Density is peaks per 10000 cells: 50 on 2000 cells gives 10. On 100 cells the division gives
    // 0, and the lower limit of 1 still lets the highest peak be named.
    const int64_t count = std::max<int64_t>(int64_t{density} * area.numcells / 10000, 1);
    std::vector<int> xs, ys, elevs;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (inside_area(x, y) && is_local_peak(x, y)) {
                xs.push_back(x);
                ys.push_back(y);
                elevs.push_back(elev_at(x, y));
            }
        }
    }
    for (int i : select_highest_peaks(elevs, count)) {
        const char *name = feature_namer_name_at(xs[i], ys[i], "peak");
        // Peaks fall back on their elevation, as in "Pk 7200", where the other kinds skip a
        // feature that gets no name.
        if (name == nullptr) {
            char text[32];
            snprintf(text, sizeof text, "Pk %d", elevs[i]);
            name = copy_game_text(text);
        }
        make_cell_feature(xs[i], ys[i], "peak", name);
    }
}

void name_islands(const char *type_name, a_obj *params)
{
    name_bodies({1, 1, false, "island", "Invalid max size %d for named islands."}, type_name,
                params);
}

// The minimum of 31 starts just past the islands' default maximum of 30, so without sizes in the
// clauses no land region is both. Seas and lakes are split the same way.
void name_continents(const char *type_name, a_obj *params)
{
    name_bodies({1, 31, true, "continent", "Invalid max size %d for named continents."},
                type_name, params);
}

void name_lakes(const char *type_name, a_obj *params)
{
    name_bodies({0, 1, false, "lake", "Invalid max size %d for named lakes."}, type_name, params);
}

void name_seas(const char *type_name, a_obj *params)
{
    name_bodies({0, 31, true, "sea", "Invalid max size %d for named seas."}, type_name, params);
}

void name_bays(const char *type_name, a_obj *)
{
    // Called for its effect alone: is_bay_cell looks up the regions it makes.
    landsea_layer();
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (!inside_area(x, y) || !is_bay_cell(x, y))
                continue;
            // Each bay cell becomes a feature of its own, and a cell without a name is left
            // unmarked.
            if (const char *name = feature_namer_name_at(x, y, type_name))
                make_cell_feature(x, y, "bay", name);
        }
    }
}

void name_terrain_regions(int t, const char *type_name, a_obj *params)
{
    int min_size = 1;
    int64_t max_size = int64_t{area.width} * area.height;
    int n;
    param_number(params, 0, &min_size);
    if (param_number(params, 1, &n)) {
        max_size = n;
        if (n <= 0)
            init_warning("Invalid max size %d for named %s terrain.", n, type_name);
    }
    // With a maximum below 2, each cell of the type is named by itself, even inside a large
    // region, and min_size plays no part. A maximum of 0 or less takes this path too, after its
    // warning.
    if (max_size < 2) {
        for (int x = 0; x < area.width; ++x) {
            for (int y = 1; y <= area.height - 2; ++y) {
                if (!inside_area(x, y) || terrain_at(x, y) != t)
                    continue;
                if (const char *name = feature_namer_name_at(x, y, type_name))
                    make_cell_feature(x, y, type_name, name);
            }
        }
        return;
    }
    a_region **layer = region_layer(area.terrain_regions, 0);
    // Each region's first cell in the order of its bounding-box scan (x
    // outer, y inner), which is its first in the area's.
    std::unordered_map<a_region *, std::pair<int, int>> first_cell;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            a_region *r = layer[cell_index(x, y)];
            // emplace doesn't replace an existing entry, so the first cell met for a region is the
            // one kept.
            if (r != nullptr)
                first_cell.emplace(r, std::make_pair(x, y));
        }
    }
    std::unordered_map<a_region *, a_feature *> named;
    for (a_region *r = terrain_region_list; r != nullptr; r = r->next) {
        if (r->value != t || r->size <= 0 || r->size < min_size || r->size > max_size)
            continue;
        auto cell = first_cell.find(r);
        if (cell == first_cell.end())
            continue;
        // The people at the region's first cell decide whose namer is used for the whole region.
        const char *name = feature_namer_name_at(cell->second.first, cell->second.second, type_name);
        if (name == nullptr)
            continue;
        a_feature *f = create_feature(type_name, name);
        if (f == nullptr)
            continue;
        f->size = 0;
        named[r] = f;
    }
    mark_region_cells(layer, named);
}

int name_geographical_features(int, int)
{
    if (area.features != nullptr || area.terrain == nullptr)
        return 0;
    a_obj *clauses = g_feature_types();
    if (clauses == nullptr || !consp(clauses))
        return 0;
    announce_lengthy_process("Adding geographical features");
    if (Debug)
        debug_printf("Adding geographical features...\n");
    // Comes after the early returns, so an area with no clauses is left as it was, and before the
    // first create_feature.
    init_features();
    for (; consp(clauses); clauses = cdr(clauses)) {
        a_obj *clause = car(clauses);
        const char *kind;
        // A bare word such as lakes has no parameters. The empty list makes each param_number call
        // fail, which leaves the defaults in force.
        a_obj *params = lispnil;
        if (symbolp(clause)) {
            kind = c_string(clause);
        } else if (consp(clause) && symbolp(car(clause))) {
            kind = c_string(car(clause));
            params = cdr(clause);
        } else {
            run_warning("Feature type clause not recognized");
            continue;
        }
        const char *type_name = kind;
        // A symbol after the kind replaces the name used to look up namers, and numbers follow it.
        // In (islands atoll 1 5) the namer is the one for atoll, the features are still created as
        // "island", and the sizes run from 1 to 5.
        if (consp(params) && symbolp(car(params))) {
            type_name = c_string(car(params));
            params = cdr(params);
        }
        using namer_fn = void (*)(const char *, a_obj *);
        static const std::pair<const char *, namer_fn> kinds[] = {
            {"peaks", name_peaks}, {"islands", name_islands}, {"continents", name_continents},
            {"lakes", name_lakes}, {"seas", name_seas},       {"bays", name_bays},
        };
        // The six fixed words are tried before the terrain types, so a terrain type that shares
        // one of these names can't be reached by a clause.
        auto known = std::find_if(std::begin(kinds), std::end(kinds),
                                  [kind](const auto &k) { return strcmp(k.first, kind) == 0; });
        if (known != std::end(kinds)) {
            known->second(type_name, params);
            continue;
        }
        int t = 0;
        // The first type with the name wins. A type without a name is compared as an empty string,
        // since strcmp can't take null.
        while (t < numttypes && strcmp(ttypes[t].name != nullptr ? ttypes[t].name : "", kind) != 0)
            ++t;
        if (t < numttypes)
            name_terrain_regions(t, type_name, params);
        else
            run_warning("Don't know to identify \"%s\" features", kind);
    }
    finish_lengthy_process();
    return 1;
}
