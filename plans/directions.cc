// Which way a unit steps toward a cell.  Units do not search for paths: at
// each step they take one of the hex directions that lead toward the cell,
// preferring the cheaper, more useful and friendlier neighbouring cells.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "rules/move.h"
#include "turns/people.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// The unit's transport type, -1 when it is not in one.
int transport_type_of(const a_unit *unit)
{
    return unit->transport != nullptr ? unit->transport->type : -1;
}

bool is_dir(int dir) { return dir >= 0 && dir < NUMDIRS; }

// A candidate as the comparison sees it: the direction, its neighbouring
// cell and that cell's terrain (0 outside the area).
struct a_dir_cell {
    int dir;
    int x, y;
    int t;
};

a_dir_cell cell_in_dir(const a_unit *unit, int dir)
{
    a_dir_cell c{dir, unit->x, unit->y, 0};
    if (is_dir(dir)) {
        point_in_dir(unit->x, unit->y, dir, &c.x, &c.y);
        c.t = in_area(c.x, c.y) ? terrain_at(c.x, c.y) : 0;
    }
    return c;
}

// -1 when a comes first, 1 when b does, 0 when neither.
int smaller_first(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }
int larger_first(int64_t a, int64_t b) { return smaller_first(b, a); }

// The side number of the cell's people or controller counts when it is a
// side other than the unit's own and other than none.
bool held_by_other_side(int sidenum, int own)
{
    return sidenum != own && sidenum != NOSIDE_CELL;
}

// Negative when the first cell is the better step for the unit.
int compare_cells(a_unit *unit, const a_dir_cell &a, const a_dir_cell &b)
{
    const int u = unit->type;
    const int ut = transport_type_of(unit);
    int r = smaller_first(total_move_cost(u, ut, unit->x, unit->y, 0, a.x, a.y, 0),
                          total_move_cost(u, ut, unit->x, unit->y, 0, b.x, b.y, 0));
    if (r == 0)
        r = larger_first(ut_productivity(u, a.t), ut_productivity(u, b.t));
    if (r == 0)
        r = larger_first(ut_mp_to_leave(u, a.t), ut_mp_to_leave(u, b.t));
    if (r == 0)
        r = larger_first(ut_accident_hit(u, a.t), ut_accident_hit(u, b.t));
    if (r == 0)
        r = larger_first(ut_visibility(u, a.t), ut_visibility(u, b.t));
    if (r != 0)
        return r;
    const int own = side_number(unit->side);
    if (any_people_surrenders != nullptr && any_people_surrenders[u] != 0
        && area.people_sides != nullptr) {
        auto surrender = [&](const a_dir_cell &c) {
            return in_area(c.x, c.y) && held_by_other_side(people_side_at(c.x, c.y), own)
                       ? ut_people_surrender(u, c.t)
                       : 0;
        };
        r = larger_first(surrender(a), surrender(b));
        if (r != 0)
            return r;
    }
    if (area.control_sides != nullptr) {
        auto foreign = [&](const a_dir_cell &c) {
            return in_area(c.x, c.y) && held_by_other_side(control_side_at(c.x, c.y), own) ? 1
                                                                                           : 0;
        };
        r = larger_first(foreign(a), foreign(b));
    }
    return r;
}

// Candidates held in place up to this many; longer lists go to the heap.
constexpr int LOCAL_DIR_CELLS = 8;

}  // namespace

int choose_move_dirs(a_unit *unit, int x, int y, int strict, move_dir_test_fn test,
                     move_dir_order_fn order, int *dirs)
{
    const int dist = distance(unit->x, unit->y, x, y);
    int64_t dx = int64_t{x} - unit->x;
    const int64_t dy = int64_t{y} - unit->y;
    if (area.xwrap) {
        int64_t wrapped = int64_t{x} + area.width - unit->x;
        if (std::llabs(wrapped) < std::llabs(dx))
            dx = wrapped;
        wrapped = int64_t{x} - area.width - unit->x;
        if (std::llabs(wrapped) < std::llabs(dx))
            dx = wrapped;
    }
    if (dx == 0 && dy == 0)
        return -1;
    // a and b are the two directions of the pair around the bearing, or
    // both the one direction straight along it.
    int a, b;
    bool single = true;
    if (dx == 0)
        a = dy > 0 ? 0 : 3;
    else if (dy == 0)
        a = dx > 0 ? 1 : 4;
    else if (dx == -dy)
        a = dy > 0 ? 5 : 2;
    else {
        single = false;
        if (dx > 0 && dy > 0)
            b = 1;
        else if (dx > 0)
            b = std::llabs(dx) > std::llabs(dy) ? 2 : 3;
        else if (dy < 0)
            b = 4;
        else
            b = std::llabs(dx) > std::llabs(dy) ? 5 : 0;
        a = (b + 5) % 6;
    }
    if (single)
        b = a;
    int n = 0;
    if (test == nullptr || test(unit, a))
        dirs[n++] = a;
    if (!single && (test == nullptr || test(unit, b)))
        dirs[n++] = b;
    if (n > 1 && order != nullptr)
        order(unit, dirs, n);
    if (dist > 1 && !strict) {
        // The flanks come from the pair whether or not it passed the test,
        // and stay behind the direct candidates.
        int flanks = 0;
        for (int dir : {(a + 5) % 6, (b + 1) % 6}) {
            if (test == nullptr || test(unit, dir)) {
                dirs[n++] = dir;
                ++flanks;
            }
        }
        if (flanks == 2 && order != nullptr)
            order(unit, dirs + n - 2, 2);
    }
    return n;
}

int plausible_move_dir(a_unit *unit, int dir)
{
    if (!is_dir(dir))
        return 0;
    const a_dir_cell c = cell_in_dir(unit, dir);
    // Something to attack, capture or enter.
    if (unit_at(c.x, c.y) != nullptr)
        return 1;
    const int u = unit->type;
    if ((ut_vanishes_on(u, c.t) || ut_wrecks_on(u, c.t)) && !can_move_via_conn(unit, c.x, c.y))
        return 0;
    if (ut_mp_to_enter(u, c.t) <= u_acp(u))
        return 1;
    const int64_t cost =
        total_move_cost(u, transport_type_of(unit), unit->x, unit->y, 0, c.x, c.y, 0);
    const int64_t speed = unit_speed(unit, c.x, c.y);
    const int64_t top = u_acp_max(u) > 0 ? u_acp_max(u) : u_acp(u);
    if (speed * (top - u_acp_min(u)) / 100 + u_free_mp(u) >= cost)
        return 1;
    if (next_conn_type != nullptr) {
        for (int conn = first_conn_type; conn >= 0 && conn < numttypes;
             conn = next_conn_type[conn]) {
            if (!aux_terrain_defined(conn)
                || (aux_terrain_at(unit->x, unit->y, conn) & (1 << dir)) == 0)
                continue;
            const int traverse = ut_mp_to_traverse(u, conn);
            if (traverse >= 0
                && int64_t{ut_mp_to_leave(u, conn)} + ut_mp_to_enter(u, conn) + traverse
                       <= u_acp(u))
                return 1;
        }
    }
    return 0;
}

int compare_directions(a_unit *unit, int first, int second)
{
    return compare_cells(unit, cell_in_dir(unit, first), cell_in_dir(unit, second));
}

void sort_directions(a_unit *unit, int *dirs, int n)
{
    if (n < 2)
        return;
    a_dir_cell local[LOCAL_DIR_CELLS];
    std::vector<a_dir_cell> spill;
    a_dir_cell *cells = local;
    if (n > LOCAL_DIR_CELLS) {
        spill.resize(static_cast<size_t>(n));
        cells = spill.data();
    }
    for (int i = 0; i < n; ++i)
        cells[i] = cell_in_dir(unit, dirs[i]);
    // A stable sort: candidates that compare equal keep the order given.
    std::stable_sort(cells, cells + n, [unit](const a_dir_cell &a, const a_dir_cell &b) {
        return compare_cells(unit, a, b) < 0;
    });
    // The two best tie: a coin flip settles which goes first.
    if (compare_cells(unit, cells[0], cells[1]) == 0 && xrandom(257) % 2 == 1)
        std::swap(cells[0], cells[1]);
    for (int i = 0; i < n; ++i)
        dirs[i] = cells[i].dir;
}

int choose_move_direction(a_unit *unit, int x, int y, int)
{
    if (unit == nullptr || unit->side == nullptr)
        return -1;
    int dirs[4];
    const int n = choose_move_dirs(unit, x, y, 1, plausible_move_dir, sort_directions, dirs);
    for (int i = 0; i < n; ++i) {
        int nx = 0, ny = 0;
        if (interior_point_in_dir(unit->x, unit->y, dirs[i], &nx, &ny)
            && side_thinks_it_can_put_type_at(unit->side, unit->type, nx, ny))
            return dirs[i];
    }
    return -1;
}
