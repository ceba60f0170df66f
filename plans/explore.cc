// Where explorers go, random walks, transports that follow their
// occupants, what builders build for themselves and in support of the
// side's efforts, colony sites, and how long a build takes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/ring_order.h"
#include "plans/task.h"
#include "rules/rules.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Redraws of a random walk's direction before it gives up.
constexpr int WALK_REDRAWS = 500;

// The colony-site test's per-material production sums, one per material
// type, made on its first use and kept.
std::vector<int64_t> site_production;

// The cell-user layer's test and the sums' target while a site's cells
// are walked.
void add_cell_production(int x, int y)
{
    if (!inside_area(x, y))
        return;
    if (area.user != nullptr && user_at(x, y) != 0)
        return;
    for (int m = 0; m < nummtypes; ++m)
        site_production[m] += production_at(x, y, m);
}

bool valid_type(int u) { return u >= 0 && u < numutypes; }

// The texts of one builder-support operation.
struct a_support_texts {
    int (*worth)(int u);
    const char *resume;
    const char *support;
    const char *replan;
};

// Goes on with an incomplete unit the builder could work on; else pushes a
// build task for one of the types it can build whose worth is above 0,
// drawn at random; else replans.
void support_by_building(a_unit *unit, const a_support_texts &texts)
{
    if (unit == nullptr || !valid_type(unit->type))
        return;
    if (a_unit *incomplete = incomplete_build_target(unit)) {
        if (debugm_on())
            debugm_printf(texts.resume, unit_desig(unit), unit_desig(incomplete));
        resume_build_task(unit, incomplete, 1, 0, 0);
        return;
    }
    int n = 0;
    for (int t = 0; t < numutypes; ++t)
        if (unit_can_build_type(unit, t) && texts.worth(t) > 0)
            tmp_u_array[n++] = t;
    if (n > 0) {
        // Read before the task goes on: making it may reuse the array.
        const int t = tmp_u_array[xrandom(n)];
        if (debugm_on())
            debugm_printf(texts.support, unit_desig(unit), u_type_name(t));
        push_build_task(unit, t, 1, 0, 0);
        return;
    }
    force_replan(unit);
    if (debugm_on())
        debugm_printf(texts.replan, unit_desig(unit));
}

// The interior cells at most dist rows and dist columns from (x0, y0),
// which hold every cell a search of radius dist looks at: rows ylo to yhi,
// and in each the len columns from start on (around the world on a
// wrapping area); none when len is 0.
struct search_box {
    int64_t ylo = 0, yhi = -1, start = 0, len = 0;

    bool holds(int x, int y) const
    {
        const int64_t w = area.width;
        return len > 0 && y >= ylo && y <= yhi && ((x - start) % w + w) % w < len;
    }
};

search_box box_around(int x0, int y0, int dist)
{
    search_box box;
    const int64_t w = area.width;
    if (w <= 0)
        return box;
    box.ylo = std::max<int64_t>(1, int64_t{y0} - dist);
    box.yhi = std::min<int64_t>(area.height - 2, int64_t{y0} + dist);
    int64_t xlo = int64_t{x0} - dist, xhi = int64_t{x0} + dist;
    if (area.xwrap) {
        if (xhi - xlo + 1 >= w) {
            xlo = 0;
            xhi = w - 1;
        }
    } else {
        xlo = std::max<int64_t>(xlo, 1);
        xhi = std::min<int64_t>(xhi, w - 2);
    }
    if (xhi < xlo)
        return box;
    box.len = xhi - xlo + 1;
    box.start = ((xlo % w) + w) % w;
    return box;
}

// Hands fn(x, y) every interior cell at most dist rows and dist columns
// from (x0, y0), a box that holds every cell a search of radius dist
// looks at, that the side has yet to see, row by row.  Only its view of
// the rows is read.
template <typename F> void for_unseen_within(const a_side *side, int x0, int y0, int dist, F fn)
{
    const search_box box = box_around(x0, y0, dist);
    if (side == nullptr || side->terrain_view == nullptr || dist < 1 || box.len <= 0)
        return;
    const int64_t w = area.width, start = box.start, len = box.len;
    const int64_t first = std::min(len, w - start);
    for (int64_t y = box.ylo; y <= box.yhi; ++y) {
        const uint8_t *row = side->terrain_view + y * w;
        // The row's columns in the box: one span, or two where it wraps.
        const int64_t spans[2][2] = {{start, start + first}, {0, len - first}};
        for (const auto &span : spans) {
            const uint8_t *at = row + span[0], *end = row + span[1];
            while (at < end) {
                const void *hit = std::memchr(at, 0, static_cast<size_t>(end - at));
                if (hit == nullptr)
                    break;
                at = static_cast<const uint8_t *>(hit);
                fn(static_cast<int>(at - row), static_cast<int>(y));
                ++at;
            }
        }
    }
}

// Whether the side has seen some cell of the area next to (x, y), which
// lies in a row of the area: a cell passes the exploration test only then.
bool seen_neighbour(const a_side *side, int x, int y)
{
    const int64_t w = area.width;
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        const int ny = y + diry[dir];
        int64_t nx = int64_t{x} + dirx[dir];
        if (ny < 0 || ny >= area.height)
            continue;
        if (nx < 0 || nx >= w) {
            if (!area.xwrap)
                continue;
            nx = (nx + w) % w;
        }
        if (side->terrain_view[ny * w + nx] != 0)
            return true;
    }
    return false;
}

// The cells of the area that pass the exploration test for a side, by
// unit type, kept while the side's view, the terrain and the type tables
// (which say what terrain a type can ever enter) stay as they were when
// they were found: the test reads nothing else.
struct explorable_memo {
    a_type_tables_stamp tables;
    int width = 0, height = 0;
    bool xwrap = false;
    std::vector<uint8_t> view;
    std::vector<int16_t> terrain;
    std::vector<std::vector<std::pair<int, int>>> by_type;
    std::vector<uint8_t> have_type;
};

// By side number.
std::vector<explorable_memo> explorable_memos;

template <typename T> bool same_cells(const std::vector<T> &kept, const T *now, size_t cells)
{
    return kept.size() == cells && std::memcmp(kept.data(), now, cells * sizeof(T)) == 0;
}

// The cells of the area that pass the exploration test for tmpunit's type
// u and tmpside (side), in row order; found again only once the side's
// view, the terrain or the type tables have changed since they were last
// found.  Null when the side has no place among the kept ones.
const std::vector<std::pair<int, int>> *explorable_in_area(const a_side *side, int u)
{
    const int n = side->id;
    if (n < 0 || n > MAXSIDES || area.terrain == nullptr || area.width <= 0 || area.height <= 0)
        return nullptr;
    if (static_cast<size_t>(n) >= explorable_memos.size())
        explorable_memos.resize(static_cast<size_t>(n) + 1);
    explorable_memo &memo = explorable_memos[static_cast<size_t>(n)];
    const size_t cells = static_cast<size_t>(area.width) * static_cast<size_t>(area.height);
    if (memo.tables.changed() || memo.width != area.width || memo.height != area.height
        || memo.xwrap != (area.xwrap != 0)
        || memo.by_type.size() != static_cast<size_t>(numutypes)
        || !same_cells(memo.view, side->terrain_view, cells)
        || !same_cells(memo.terrain, area.terrain, cells)) {
        memo.width = area.width;
        memo.height = area.height;
        memo.xwrap = area.xwrap != 0;
        memo.view.assign(side->terrain_view, side->terrain_view + cells);
        memo.terrain.assign(area.terrain, area.terrain + cells);
        memo.by_type.assign(static_cast<size_t>(numutypes), {});
        memo.have_type.assign(static_cast<size_t>(numutypes), 0);
    }
    std::vector<std::pair<int, int>> &found = memo.by_type[static_cast<size_t>(u)];
    if (memo.have_type[static_cast<size_t>(u)] == 0) {
        const int all = std::max(area.width, area.height);
        for_unseen_within(side, area.width / 2, area.height / 2, all, [&](int x, int y) {
            if (seen_neighbour(side, x, y) && exploration_cell_here(x, y))
                found.emplace_back(x, y);
        });
        memo.have_type[static_cast<size_t>(u)] = 1;
    }
    return &found;
}

// The cells in the box of radius dist around (x0, y0) that pass the
// exploration test (for tmpunit and tmpside): only cells the side has not
// seen, next to one it has, can.
std::vector<std::pair<int, int>> explorable_cells(const a_side *side, int x0, int y0, int dist)
{
    std::vector<std::pair<int, int>> cells;
    if (side == nullptr || side->terrain_view == nullptr || dist < 1 || tmpunit == nullptr
        || !valid_type(tmpunit->type))
        return cells;
    const search_box box = box_around(x0, y0, dist);
    if (box.len <= 0)
        return cells;
    // The kept cells cost a comparison of the whole area's view and
    // terrain, and a walk of the whole area when either changed: worth it
    // only for a box that covers a good part of the area.
    const int64_t box_cells = box.len * (box.yhi - box.ylo + 1);
    const bool keep = box_cells * 8 >= int64_t{area.width} * area.height;
    const std::vector<std::pair<int, int>> *in_area =
        keep ? explorable_in_area(side, tmpunit->type) : nullptr;
    if (in_area == nullptr) {
        for_unseen_within(side, x0, y0, dist, [&](int x, int y) {
            if (seen_neighbour(side, x, y) && exploration_cell_here(x, y))
                cells.emplace_back(x, y);
        });
        return cells;
    }
    for (const auto &[x, y] : *in_area)
        if (box.holds(x, y))
            cells.emplace_back(x, y);
    return cells;
}

// Where the ring search of radius dist around (x0, y0), of the turn,
// meets the cells, each as often as the walk does, by ring.
std::vector<ring_spot> spots_of(const std::vector<std::pair<int, int>> &cells, int x0, int y0,
                                int dist, int turn)
{
    std::vector<ring_spot> spots;
    for (const auto &[cx, cy] : cells)
        add_spots_of_cell(x0, y0, dist, turn, cx, cy, spots);
    sort_by_ring(spots);
    return spots;
}

int offensive_worth(int u) { return u_offensive_worth(u); }
int colonizer_worth(int u) { return u_colonizer_worth(u); }
int explorer_worth(int u) { return u_explorer_worth(u); }

}  // namespace

int search_for_exploration_cell(a_unit *unit, int range)
{
    if (g_see_all() || g_terrain_seen())
        return 0;
    if (unit == nullptr || !valid_type(unit->type))
        return 0;
    tmpunit = unit;
    tmpside = unit->side;
    if (debugm_on())
        debugm_printf("%s searching within %d for cell to explore -", unit_desig(unit), range);
    int x = 0, y = 0;
    if (find_exploration_cell(unit, range, &x, &y)) {
        // Ends the line begun above before the new task writes its own.
        if (debugm_on())
            debugm_printf("found one at %d,%d\n", x, y);
        set_move_to_task(unit, x, y, 1);
        return 1;
    }
    if (debugm_on())
        debugm_printf("found nothing\n");
    return 0;
}

int find_exploration_cell(a_unit *unit, int range, int *x, int *y)
{
    tmpunit = unit;
    tmpside = unit->side;
    // The test looks at the side's view only: the cells that pass it are
    // found from the unseen cells in reach, and the walk's order among
    // them is worked out with the walk's draws.
    const std::vector<std::pair<int, int>> cells =
        explorable_cells(unit->side, unit->x, unit->y, range);
    if (cells.empty())
        return search_around_finding_nothing(range, 1);
    const int turn = (xrandom(257) & 1) ? 1 : -1;
    const int dist = std::min<int>(range, area.maxdim);
    std::vector<ring_spot> spots = spots_of(cells, unit->x, unit->y, dist, turn);
    int found = 0;
    walk_rings(spots, dist, [&](const ring_spot &spot) {
        *x = wrapx(spot.x);
        *y = spot.y;
        found = 1;
        return false;
    });
    return found;
}

int exploration_cell_here(int x, int y)
{
    if (tmpunit == nullptr)
        return 0;
    return inside_area(x, y) && !side_knows_terrain(tmpside, x, y)
           && seen_passable_neighbour(x, y, tmpside, tmpunit->type);
}

int seen_passable_neighbour(int x, int y, a_side *side, int u)
{
    if (!inside_area(x, y) || !valid_type(u))
        return 0;
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        if (interior_point_in_dir(x, y, dir, &nx, &ny) && side_knows_terrain(side, nx, ny)
            && !terrain_always_impassable(u, terrain_at(nx, ny)))
            return 1;
    }
    return 0;
}

void walk_randomly(a_unit *unit)
{
    if (unit == nullptr)
        return;
    int nx = 0, ny = 0;
    int dir = xrandom(NUMDIRS);
    for (int redraws = 0; !interior_point_in_dir(unit->x, unit->y, dir, &nx, &ny); ++redraws) {
        if (redraws == WALK_REDRAWS) {
            run_warning("something is wrong");
            return;
        }
        dir = xrandom(NUMDIRS);
    }
    set_move_to_task(unit, nx, ny, 0);
}

int follow_occupant_wishes(a_unit *transport)
{
    if (transport == nullptr)
        return 0;
    for (a_unit *occ = transport->occupant; occ != nullptr; occ = occ->nexthere) {
        a_plan *plan = occ->plan;
        if (plan == nullptr)
            continue;
        a_goal *goal = plan->goal;
        if (goal != nullptr && goal->type == GOAL_VICINITY_IS_HELD
            && distance(transport->x, transport->y, goal->args[0], goal->args[1]) > goal->args[2]) {
            set_move_to_task(transport, goal->args[0], goal->args[1],
                             std::max(goal->args[2] / 2, 1));
            if (debugm_on()) {
                std::string who = unit_desig(transport);
                debugm_printf("%s will go where occupant %s wants to go (goal %s)\n", who.c_str(),
                              unit_desig(occ), goal_desig(goal));
            }
            return 1;
        }
        for (a_task *task = plan->tasks; task != nullptr; task = task->next) {
            if (task->type != TASK_MOVE_TO && task->type != TASK_HIT_UNIT)
                continue;
            const int x = task->args[0], y = task->args[1];
            if ((x == transport->x && y == transport->y)
                || distance(transport->x, transport->y, x, y) <= 1)
                continue;
            // The text is made before the transport's own agenda changes.
            std::string why;
            if (debugm_on())
                why = task_desig(task);
            set_move_to_task(transport, x, y, 1);
            if (debugm_on()) {
                std::string who = unit_desig(transport);
                debugm_printf("%s will go where occupant %s wants to go (task %s)\n", who.c_str(),
                              unit_desig(occ), why.c_str());
            }
            return 1;
        }
    }
    return 0;
}

int type_to_build_for_self(a_unit *unit, a_side *side)
{
    if (unit == nullptr || !valid_type(unit->type))
        return -1;
    const int ut = unit->type;
    for (int t = 0; t < numutypes; ++t) {
        if (uu_acp_to_create(ut, t) <= 0)
            continue;
        const bool complete_at_once = uu_creation_cp(ut, t) >= u_cp(t) && side_may_build(side, t);
        if (complete_at_once || uu_acp_to_build(ut, t) > 0)
            return t;
    }
    return -1;
}

int build_base_for_self(a_unit *unit)
{
    const int t = type_to_build_for_self(unit, unit != nullptr ? unit->side : nullptr);
    if (t < 0)
        return 0;
    if (debugm_on())
        debugm_printf("%s building %s as a base for itself\n", unit_desig(unit), u_type_name(t));
    set_build_task(unit, t, 1, 0, 0);
    return 1;
}

void plan_offense(a_unit *unit)
{
    support_by_building(unit, {offensive_worth, "plan_offense: %s resumes building %s.\n",
                               "%s supporting offense by building %s\n",
                               "%s cannot build attackers, replanning.\n"});
}

void plan_colonize(a_unit *unit)
{
    support_by_building(unit, {colonizer_worth, "plan_colonize: %s resumes building %s.\n",
                               "%s supporting colonization by building %s\n",
                               "%s cannot build colonizers, replanning.\n"});
}

void plan_explorer(a_unit *unit)
{
    support_by_building(unit, {explorer_worth, "plan_explorer: %s resumes building %s.\n",
                               "%s supporting exploration by building %s\n",
                               "%s cannot build explorers, replanning.\n"});
}

int good_colony_site(int x, int y)
{
    const size_t materials = static_cast<size_t>(std::max<int>(nummtypes, 0));
    if (site_production.size() != materials)
        site_production.assign(materials, 0);
    const int separation = g_ai_advanced_unit_separation();
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (valid_type(unit->type) && u_advanced(unit->type)
            && distance(x, y, unit->x, unit->y) < separation)
            return 0;
    for (int t = 0; t < numutypes; ++t) {
        if (!u_advanced(t))
            continue;
        std::fill(site_production.begin(), site_production.end(), 0);
        apply_to_area(x, y, u_reach(t), add_cell_production);
        int64_t s = 32767;
        for (int m = 0; m < nummtypes; ++m) {
            const int per_size = um_consumption_per_size(t, m);
            if (per_size > 0)
                s = std::min(s, site_production[m] / per_size);
        }
        if (s < u_minimal_size_goal(t))
            return 0;
    }
    return 1;
}

int build_turns(int builder_type, int u)
{
    if (!valid_type(builder_type) || !valid_type(u))
        return -1;
    const int64_t acp = u_acp(builder_type);
    const int64_t per_build = uu_cp_per_build(builder_type, u);
    if (acp == 0 || per_build == 0)
        return -1;
    const int64_t left = int64_t{u_cp(u)} - uu_creation_cp(builder_type, u);
    return static_cast<int>(left / (acp * per_build));
}

int est_completion_time(a_unit *unit, int u)
{
    if (unit == nullptr || !valid_type(unit->type) || !valid_type(u))
        return -1;
    const int ut = unit->type;
    if (uu_acp_to_create(ut, u) <= 0)
        return -1;
    const int64_t tooling = unit->tooling != nullptr ? unit->tooling[u] : 0;
    const int64_t needed = uu_tp_to_build(ut, u);
    int64_t tooling_turns = 0;
    if (tooling < needed) {
        const int64_t acp_to_toolup = uu_acp_to_toolup(ut, u);
        const int64_t per_toolup = uu_tp_per_toolup(ut, u);
        const int64_t acp = u_acp(ut);
        if (acp_to_toolup < 1 || per_toolup <= 0 || acp <= 0)
            return -1;
        tooling_turns = acp_to_toolup * (needed - tooling) / (acp * per_toolup);
    }
    const int b = build_turns(ut, u);
    if (b == -1)
        return -1;
    return saturated<int32_t>(tooling_turns + b);
}

void reset_explore()
{
    std::vector<int64_t>().swap(site_production);
    std::vector<explorable_memo>().swap(explorable_memos);
}
