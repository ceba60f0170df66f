// Named features and anonymous regions of the area.
//
// Features are kept in creation order in one list; an index by id answers
// find_feature without walking the list, holding for each id its features
// in list order, so the first one is the answer a scan would give.  Ids
// change only through set_feature_id, which keeps the index in step.
//
// Regions are built in one labelling pass and ten merge passes, all plain
// loops over the cells (no recursion, whatever the area's size).  Every
// record made here is remembered so that reset_world_features can free it.
#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/probe.h"
#include "core/types.h"
#include "core/util.h"
#include "world/world.h"

a_feature *featurelist = nullptr;
a_feature *last_feature = nullptr;
int32_t numfeatures = 0;
int32_t nextfid = 1;

a_region *terrain_region_list = nullptr;
int32_t num_terrain_regions = 0;
a_region *landsea_region_list = nullptr;
int32_t num_landsea_regions = 0;

namespace {

// The features of each id, in list order, with their creation numbers.
struct feature_entry {
    int64_t seq;
    a_feature *feature;
};
std::unordered_map<int, std::vector<feature_entry>> feature_index;
std::unordered_map<const a_feature *, int64_t> feature_seq;
int64_t next_feature_seq = 0;

// Set once the warning that no id is left has been given.
bool warned_no_feature_id = false;

// Every feature, region and link made, for the reset.
// Never destroyed, so that what it owns stays reachable to the end of
// the process, where the leak checker looks.
std::vector<void *> &owned_records = *new std::vector<void *>;

void *new_record(size_t size)
{
    void *p = xmalloc(size);
    owned_records.push_back(p);
    return p;
}

void index_remove(a_feature *f)
{
    auto it = feature_index.find(f->id);
    if (it == feature_index.end())
        return;
    auto &list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [f](const feature_entry &e) { return e.feature == f; }),
               list.end());
    if (list.empty())
        feature_index.erase(it);
}

void index_insert(a_feature *f)
{
    int64_t seq = feature_seq[f];
    auto &list = feature_index[f->id];
    auto pos = std::lower_bound(list.begin(), list.end(), seq,
                                [](const feature_entry &e, int64_t s) { return e.seq < s; });
    list.insert(pos, feature_entry{seq, f});
}

void extend_box(int16_t &xmin, int16_t &ymin, int16_t &xmax, int16_t &ymax, int x, int y)
{
    if (x < xmin)
        xmin = static_cast<int16_t>(x);
    if (y < ymin)
        ymin = static_cast<int16_t>(y);
    if (x > xmax)
        xmax = static_cast<int16_t>(x);
    if (y > ymax)
        ymax = static_cast<int16_t>(y);
}

}  // namespace

void reset_world_features()
{
    for (void *p : owned_records)
        free(p);
    owned_records.clear();
    feature_index.clear();
    feature_seq.clear();
    next_feature_seq = 0;
    warned_no_feature_id = false;
    featurelist = last_feature = nullptr;
    numfeatures = 0;
    nextfid = 1;
    terrain_region_list = landsea_region_list = nullptr;
    num_terrain_regions = num_landsea_regions = 0;
}

// Features.

void init_features()
{
    if (area.features != nullptr)
        return;
    featurelist = last_feature = nullptr;
    numfeatures = 0;
    feature_index.clear();
    feature_seq.clear();
    allocate_area_features();
}

void allocate_area_features()
{
    if (area.features != nullptr || !check_area_shape())
        return;
    area.features = static_cast<int16_t *>(
        xmalloc(static_cast<size_t>(area.width) * area.height * sizeof(int16_t)));
}

a_feature *create_feature(const char *type_name, const char *name)
{
    // The layer is made with the first feature.  When the shape does not
    // allow it, the features already made are kept rather than dropped by
    // every later creation.
    if (area.features == nullptr && featurelist == nullptr)
        init_features();
    // Ids a module gave explicitly are passed over; the layer holds no id
    // above the largest 16-bit number.
    while (nextfid <= max_feature_id && find_feature(nextfid) != nullptr)
        ++nextfid;
    if (nextfid > max_feature_id) {
        if (!warned_no_feature_id) {
            warned_no_feature_id = true;
            init_warning("Too many features, at most %d", max_feature_id);
        }
        return nullptr;
    }
    auto *f = static_cast<a_feature *>(new_record(sizeof(a_feature)));
    f->id = static_cast<int16_t>(nextfid++);
    f->type_name = type_name;
    f->name = name;
    if (last_feature != nullptr)
        last_feature->next = f;
    else
        featurelist = f;
    last_feature = f;
    ++numfeatures;
    feature_seq[f] = next_feature_seq++;
    index_insert(f);
    return f;
}

void set_feature_id(a_feature *f, int id)
{
    if (f == nullptr)
        return;
    index_remove(f);
    f->id = static_cast<int16_t>(id);
    index_insert(f);
}

a_feature *find_feature(int id)
{
    if (id == 0)
        return nullptr;
    auto it = feature_index.find(id);
    if (it == feature_index.end() || it->second.empty())
        return nullptr;
    return it->second.front().feature;
}

a_feature *feature_at(int x, int y)
{
    if (area.features == nullptr || !in_area(x, y))
        return nullptr;
    return find_feature(raw_feature_at(x, y));
}

void compute_feature_centroid(a_feature *f)
{
    if (featurelist == nullptr || area.features == nullptr)
        return;
    // Coordinate sums in 64 bits, per selected feature.
    std::unordered_map<a_feature *, std::pair<int64_t, int64_t>> sums;
    auto reset = [&sums](a_feature *g) {
        g->size = 0;
        g->x = g->y = 0;
        g->xmin = g->ymin = static_cast<int16_t>(area.maxdim + 1);
        g->xmax = g->ymax = -1;
        sums[g] = {0, 0};
    };
    if (f != nullptr) {
        reset(f);
    } else {
        for (a_feature *g = featurelist; g != nullptr; g = g->next)
            reset(g);
    }
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            a_feature *g;
            if (f != nullptr)
                g = (raw_feature_at(x, y) == f->id) ? f : nullptr;
            else
                g = feature_at(x, y);
            if (g == nullptr)
                continue;
            auto s = sums.find(g);
            if (s == sums.end())
                continue;
            ++g->size;
            s->second.first += x;
            s->second.second += y;
            extend_box(g->xmin, g->ymin, g->xmax, g->ymax, x, y);
        }
    }
    for (auto &[g, s] : sums) {
        if (g->size > 0) {
            g->x = static_cast<int32_t>(s.first / g->size);
            g->y = static_cast<int32_t>(s.second / g->size);
        }
    }
}

void compute_all_feature_centroids() { compute_feature_centroid(nullptr); }

// Regions.

int region_value(int x, int y, int mode)
{
    int t = (area.terrain != nullptr) ? terrain_at(x, y) : 0;
    if (mode == 0)
        return t;
    if (t < 0 || t >= numttypes)
        return 1;
    return t_liquid(t) ? 0 : 1;
}

namespace {

// Puts other at the head of r's neighbours; the caller knows it is not
// there yet.
void link_neighbor(a_region *r, a_region *other)
{
    auto *link = static_cast<a_region_link *>(new_record(sizeof(a_region_link)));
    link->region = other;
    link->next = r->neighbors;
    r->neighbors = link;
}

}  // namespace

void add_neighbor(a_region *r, a_region *other)
{
    int64_t steps = 0;
    for (a_region_link *link = r->neighbors; link != nullptr; link = link->next) {
        ++steps;
        if (link->region == other) {
            probe_count(PROBE_REGION_LINK_STEPS, steps);
            return;
        }
    }
    probe_count(PROBE_REGION_LINK_STEPS, steps);
    link_neighbor(r, other);
}

void divide_into_regions(int16_t *terrain, a_region **layer, int mode)
{
    // Values always come from the area's terrain layer.
    (void)terrain;
    a_region **list = (mode == 0) ? &terrain_region_list : &landsea_region_list;
    int32_t *count = (mode == 0) ? &num_terrain_regions : &num_landsea_regions;
    *list = nullptr;
    *count = 0;
    if (layer == nullptr || area.width <= 0 || area.height <= 0)
        return;
    const int w = area.width, h = area.height;
    // The value of every cell, taken once.
    std::vector<int> values(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            values[x + static_cast<size_t>(y) * w] = region_value(x, y, mode);
    auto at = [w](int x, int y) { return wrapx(x) + static_cast<size_t>(y) * w; };

    // Labelling: west, south-west, south-east decide, in that order.  A
    // neighbour not labelled yet (the west one across the wrap seam) is
    // passed over.
    static const int look[3] = {4, 3, 2};
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!inside_area(x, y))
                continue;
            size_t c = at(x, y);
            a_region *r = nullptr;
            for (int d : look) {
                int nx, ny;
                if (!interior_point_in_dir(x, y, d, &nx, &ny))
                    continue;
                size_t n = at(nx, ny);
                if (values[n] == values[c] && layer[n] != nullptr) {
                    r = layer[n];
                    break;
                }
            }
            if (r == nullptr) {
                r = static_cast<a_region *>(new_record(sizeof(a_region)));
                r->value = values[c];
                r->xmin = r->ymin = 10000;
                r->xmax = r->ymax = -1;
                r->next = *list;
                *list = r;
                ++*count;
            }
            layer[c] = r;
            ++r->size;
            extend_box(r->xmin, r->ymin, r->xmax, r->ymax, x, y);
        }
    }

    // Ten merge passes: smaller regions move into a larger neighbour of the
    // same value; equal sizes stay apart.
    for (int pass = 0; pass < 10; ++pass) {
        for (int x = 0; x < w; ++x) {
            for (int y = 1; y <= h - 2; ++y) {
                if (!inside_area(x, y))
                    continue;
                size_t c = at(x, y);
                for (int d = 0; d < NUMDIRS; ++d) {
                    int nx, ny;
                    if (!interior_point_in_dir(x, y, d, &nx, &ny))
                        continue;
                    size_t n = at(nx, ny);
                    if (values[n] != values[c])
                        continue;
                    a_region *r = layer[c], *o = layer[n];
                    if (r == o)
                        continue;
                    if (r->size > o->size)
                        o->merge = r;
                    else if (o->size > r->size)
                        r->merge = o;
                }
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 1; y <= h - 2; ++y) {
                if (!inside_area(x, y))
                    continue;
                size_t c = at(x, y);
                a_region *r = layer[c];
                a_region *m = r->merge;
                if (m == nullptr)
                    continue;
                layer[c] = m;
                ++m->size;
                extend_box(m->xmin, m->ymin, m->xmax, m->ymax, x, y);
                --r->size;
            }
        }
    }

    // Neighbours, whatever their values, each new one put at the head of
    // the list as add_neighbor puts it.  The set of the pairs linked so far
    // answers whether a pair is new, so no list is walked; the lists come
    // out the same.
    struct pair_hash {
        size_t operator()(const std::pair<a_region *, a_region *> &p) const
        {
            return std::hash<a_region *>()(p.first) * 31 + std::hash<a_region *>()(p.second);
        }
    };
    std::unordered_set<std::pair<a_region *, a_region *>, pair_hash> linked;
    for (int x = 0; x < w; ++x) {
        for (int y = 1; y <= h - 2; ++y) {
            if (!inside_area(x, y))
                continue;
            a_region *r = layer[at(x, y)];
            for (int d = 0; d < NUMDIRS; ++d) {
                int nx, ny;
                if (!interior_point_in_dir(x, y, d, &nx, &ny))
                    continue;
                a_region *n = layer[at(nx, ny)];
                if (n == r)
                    continue;
                if (linked.insert({r, n}).second)
                    link_neighbor(r, n);
                if (linked.insert({n, r}).second)
                    link_neighbor(n, r);
            }
        }
    }
}
