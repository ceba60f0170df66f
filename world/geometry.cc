// Hex geometry on the area: neighbours, distances, directions, latitude and
// longitude, random cells, the ring searches, the walks over a hexagon of
// cells, the straight line and the path walk.
//
// Other code depends on the exact order in which cells are visited and on
// the exact draws of the generator, so every search keeps its visit order
// and its draws.  The ring searches and the area walks leave out rows (and,
// on a hexagonal area, columns) that hold no cell they could hand over;
// that changes neither the order nor the number of visits, nor the draws.
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/types.h"
#include "core/util.h"
#include "world/world.h"

const int dirx[NUMDIRS] = {0, 1, 1, 0, -1, -1};
const int diry[NUMDIRS] = {1, 0, -1, -1, 0, 1};

int32_t stop_apply = 0;

namespace {

// Attempts of each random-cell function.
constexpr int max_random_tries = 500;
// Steps of one path walk.
constexpr int max_path_steps = 500;

bool valid_dir(int dir) { return dir >= 0 && dir < NUMDIRS; }

// Quotient rounded toward minus infinity (b > 0).
int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0)
        --q;
    return q;
}

int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The range of j (0..count-1) for which start + j * s lies in lo..hi; an
// empty range has jlo > jhi.
void clip_line(int64_t start, int64_t s, int64_t lo, int64_t hi, int64_t count, int64_t &jlo,
               int64_t &jhi)
{
    jlo = 0;
    jhi = count - 1;
    if (s == 0) {
        if (start < lo || start > hi)
            jhi = -1;
        return;
    }
    int64_t a, b;
    if (s > 0) {
        a = ceil_div(lo - start, s);
        b = floor_div(hi - start, s);
    } else {
        a = ceil_div(start - hi, -s);
        b = floor_div(start - lo, -s);
    }
    if (a > jlo)
        jlo = a;
    if (b < jhi)
        jhi = b;
}

// Walks the rings of radius 1, 1 + step, ... up to dist around (x0, y0),
// with the draws of the ring searches, handing visit(x, y) each candidate
// (x as computed) that lies in an interior row.  visit answers false to end
// the walk.  Candidates in other rows are never interior, so leaving them
// out changes nothing a search can see.
template <class Visit> bool ring_walk_turn(int x0, int y0, int dist, int step, int turn,
                                          Visit visit)
{
    if (dist > area.maxdim)
        dist = area.maxdim;
    if (step < 1)
        step = 1;
    const int64_t top = area.height - 2;
    for (int64_t d = 1; d <= dist; d += step) {
        int s = xrandom(6);
        if (static_cast<int64_t>(y0) + d < 1 || static_cast<int64_t>(y0) - d > top)
            continue;
        for (int i = 0; i < NUMDIRS; ++i) {
            int k = (s + i) % NUMDIRS;
            int64_t cx = x0 + d * dirx[k];
            int64_t cy = y0 + d * diry[k];
            int m = (k + 3 + turn + NUMDIRS) % NUMDIRS;
            int64_t sx = static_cast<int64_t>(step) * dirx[m];
            int64_t sy = static_cast<int64_t>(step) * diry[m];
            int64_t jlo, jhi;
            clip_line(cy, sy, 1, top, d, jlo, jhi);
            for (int64_t j = jlo; j <= jhi; ++j)
                if (!visit(static_cast<int>(cx + j * sx), static_cast<int>(cy + j * sy)))
                    return false;
        }
    }
    return true;
}

int draw_turn() { return (xrandom(257) & 1) ? 1 : -1; }

template <class Visit> bool ring_walk(int x0, int y0, int dist, int step, Visit visit)
{
    int turn = draw_turn();
    return ring_walk_turn(x0, y0, dist, step, turn, visit);
}

// No columns left out of any row.
struct no_skip {
    bool operator()(int64_t, int64_t &, int64_t &) const { return false; }
};

// The hexagon of radius dist around (x0, y0), rows ylo..yhi of the area
// only, row by row; visit(x, y) gets every area cell (x reduced) and
// answers false to end the walk.  skip(y, lo, hi) may name one span of
// columns lo..hi of row y that visit would refuse anyway; the walk jumps
// over it.
template <class Visit, class Skip = no_skip>
void area_walk(int x0, int y0, int dist, int ylo, int yhi, Visit visit, Skip skip = Skip())
{
    if (dist > area.maxdim)
        dist = area.maxdim;
    int64_t rlo = static_cast<int64_t>(y0) - dist, rhi = static_cast<int64_t>(y0) + dist;
    if (rlo < ylo)
        rlo = ylo;
    if (rhi > yhi)
        rhi = yhi;
    for (int64_t y = rlo; y <= rhi; ++y) {
        int64_t xlo = static_cast<int64_t>(x0) - dist + (y0 > y ? y0 - y : 0);
        int64_t xhi = static_cast<int64_t>(x0) + dist - (y > y0 ? y - y0 : 0);
        if (!area.xwrap) {
            // Only the columns and diagonals of the hexagon hold cells.
            int64_t lo = std::max<int64_t>(0, area.halfheight - y);
            int64_t hi = std::min<int64_t>(area.width - 1, area.width + area.halfheight - 1 - y);
            if (xlo < lo)
                xlo = lo;
            if (xhi > hi)
                xhi = hi;
        }
        int64_t slo = 0, shi = -1;
        if (!skip(y, slo, shi))
            slo = xhi + 1;
        for (int64_t x = xlo; x <= xhi; ++x) {
            if (x >= slo && x <= shi) {
                x = shi;
                continue;
            }
            int ix = static_cast<int>(x), iy = static_cast<int>(y);
            if (in_area(ix, iy) && !visit(ix, iy))
                return;
        }
    }
}

}  // namespace

void reset_world_geometry() { stop_apply = 0; }

int point_in_dir(int x, int y, int dir, int *nx, int *ny)
{
    assert(valid_dir(dir));
    if (!valid_dir(dir)) {
        *nx = x;
        *ny = y;
        return 0;
    }
    *nx = wrapx(x + dirx[dir]);
    *ny = y + diry[dir];
    return in_area(*nx, *ny);
}

int interior_point_in_dir(int x, int y, int dir, int *nx, int *ny)
{
    assert(valid_dir(dir));
    if (!valid_dir(dir)) {
        *nx = x;
        *ny = y;
        return 0;
    }
    *nx = wrapx(x + dirx[dir]);
    *ny = y + diry[dir];
    return inside_area(*nx, *ny);
}

namespace {

int hex_steps(int64_t dx, int64_t dy)
{
    int64_t r;
    if (dx >= 0)
        r = (dy >= 0) ? dx + dy : std::max(dx, -dy);
    else
        r = (dy <= 0) ? -(dx + dy) : std::max(-dx, dy);
    return static_cast<int>(clamp64(r, 0, INT_MAX));
}

}  // namespace

int distance(int x1, int y1, int x2, int y2)
{
    int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    if (area.xwrap) {
        int half = area.width / 2;
        if (dx < -half)
            dx += area.width;
        else if (dx > half)
            dx -= area.width;
    }
    return hex_steps(dx, dy);
}

int world_distance(int x1, int y1, int x2, int y2)
{
    int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    int c = world.circumference;
    if (dx < -(c / 2))
        dx += c;
    else if (dx > c / 2)
        dx -= c;
    return hex_steps(dx, dy);
}

int approx_dir(int dx, int dy)
{
    int64_t x = dx, y = dy;
    if (x == 0) {
        if (y == 0)
            return -1;
        return y > 0 ? 0 : 3;
    }
    if (x > 0) {
        if (y == 0)
            return 1;
        if (y == -x)
            return 2;
        if (y > x)
            return 0;
        if (-y <= x / 2)
            return 1;
        if (-y < 2 * x)
            return 2;
        return 3;
    }
    if (y == 0)
        return 4;
    if (y == -x)
        return 5;
    if (y > 2 * (-x))
        return 0;
    if (y >= (-x) / 2)
        return 5;
    if (y > x)
        return 4;
    return 3;
}

int closest_dir(int dx, int dy)
{
    for (int d = 0; d < NUMDIRS; ++d)
        if (dirx[d] == dx && diry[d] == dy)
            return d;
    return -1;
}

int num_people_at(int x, int y)
{
    if (area.material == nullptr || !in_area(x, y))
        return 0;
    int64_t sum = 0;
    for (int m = 0; m < nummtypes; ++m)
        if (cell_material_defined(m))
            sum += static_cast<int64_t>(material_at(x, y, m)) * m_people(m);
    return static_cast<int>(clamp64(sum, INT_MIN, INT_MAX));
}

namespace {

// A double truncated toward zero into 64 bits, within +-2^62.
int64_t trunc_to_int64(double d)
{
    const int64_t limit = int64_t{1} << 62;
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<double>(limit))
        return limit;
    if (d <= -static_cast<double>(limit))
        return -limit;
    return static_cast<int64_t>(d);
}

}  // namespace

void xy_to_latlong(int x, int y, int xf, int yf, int *lat, int *lon)
{
    const int64_t circ = world.circumference;
    if (circ <= 0) {
        *lat = *lon = 0;
        return;
    }
    // v in single precision, as the latitude has always been computed.
    float v = static_cast<float>(
        yf * 0.001
        + static_cast<double>(static_cast<int64_t>(y) + area.latitude - area.halfheight));
    int64_t la = trunc_to_int64(21600.0 * v) / circ;
    *lat = static_cast<int>(clamp64(la, -INT_MAX, INT_MAX));
    // East-west offset from the middle of the area, in thousandths.
    int64_t u = (static_cast<int64_t>(x) * 1000 + xf)
                - ((static_cast<int64_t>(area.halfheight) + area.width - y) * 1000 / 2 - 500);
    if (area.projection == 1)
        u = trunc_to_int64(static_cast<double>(u) / cos(std::abs(*lat) * 0.000290888));
    int64_t lo = trunc_to_int64(21600.0 * (static_cast<double>(area.longitude) * 1000.0
                                           + static_cast<double>(u)));
    lo = lo / circ / 1000;
    // Whole turns into -10799..10800.
    lo = ((lo + 10799) % 21600 + 21600) % 21600 - 10799;
    *lon = static_cast<int>(lo);
}

// Random cells.

int random_point(int *x, int *y)
{
    for (int tries = 0; tries < max_random_tries; ++tries) {
        *x = xrandom(area.width);
        *y = 1 + xrandom(area.height - 2);
        if (inside_area(*x, *y))
            return 1;
    }
    return 0;
}

int random_edge_point(int *x, int *y)
{
    if (area.xwrap) {
        *x = xrandom(area.width);
        *y = (xrandom(257) & 1) ? 0 : area.height - 1;
        return 1;
    }
    // No area, no edge (and no division by its size).
    if (area.width <= 0 || area.height <= 0)
        return 0;
    const int hh = area.halfheight;
    const int e = area.width - hh;
    for (int tries = 0; tries < max_random_tries; ++tries) {
        if (probability(e * 100 / (hh + area.width))) {
            if (xrandom(257) & 1) {
                *x = hh + xrandom(e);
                *y = 0;
            } else {
                *x = xrandom(e);
                *y = area.height - 1;
            }
        } else if (xrandom(257) & 1) {
            if (xrandom(257) & 1) {
                int r = xrandom(hh);
                *x = area.width - 1 - r;
                *y = hh + r;
            } else {
                *x = area.width - 1;
                *y = xrandom(hh);
            }
        } else {
            if (xrandom(257) & 1) {
                *x = 0;
                *y = hh + xrandom(hh);
            } else {
                int r = xrandom(hh);
                *x = r;
                *y = hh - r;
            }
        }
        if (in_area(*x, *y) && !inside_area(*x, *y))
            return 1;
    }
    return 0;
}

namespace {

// 2 * range + 1 draws for a range of offsets, kept within int.
int span_of(int range) { return static_cast<int>(clamp64(2 * static_cast<int64_t>(range) + 1, 1, INT_MAX)); }

}  // namespace

int random_point_near(int x0, int y0, int dist, int *x, int *y)
{
    if (dist <= 0)
        return 0;
    for (int tries = 0; tries < max_random_tries; ++tries) {
        *x = x0 + xrandom(span_of(dist)) - dist;
        *y = y0 + xrandom(span_of(dist)) - dist;
        if (inside_area(*x, *y) && distance(x0, y0, *x, *y) <= dist)
            return 1;
    }
    return 0;
}

int random_point_in_area(int x0, int y0, int dx, int dy, int *x, int *y)
{
    if (dx < 0)
        dx = 0;
    if (dy < 0)
        dy = 0;
    if (dx == 0 && dy == 0) {
        *x = x0;
        *y = y0;
        return inside_area(x0, y0);
    }
    int within = dx > dy ? dx - dy : dy - dx;
    for (int tries = 0; tries < max_random_tries; ++tries) {
        *x = x0 + xrandom(span_of(dx)) - dx;
        *y = y0 + xrandom(span_of(dy)) - dy;
        if (inside_area(*x, *y) && distance(x0, y0, *x, *y) <= within)
            return 1;
    }
    return 0;
}

// Ring searches.

int search_around(int x0, int y0, int dist, cell_test_fn test, int *rx, int *ry, int step)
{
    int found = 0;
    ring_walk(x0, y0, dist, step, [&](int x, int y) {
        if (inside_area(x, y) && test(wrapx(x), y)) {
            *rx = wrapx(x);
            *ry = y;
            found = 1;
            return false;
        }
        return true;
    });
    return found;
}

int search_around_finding_nothing(int dist, int step)
{
    // As ring_walk_turn: the turn, then one draw for every ring.
    draw_turn();
    if (dist > area.maxdim)
        dist = area.maxdim;
    if (step < 1)
        step = 1;
    for (int64_t d = 1; d <= dist; d += step)
        xrandom(6);
    return 0;
}

int limited_search_around(int x0, int y0, int dist, counting_test_fn test, int *rx, int *ry,
                          int step, int limit)
{
    int counter = 0;
    if (limit <= 0) {
        // The first candidate, the first ring's starting corner, ends the
        // search whatever it is; it is tested when it is interior.
        draw_turn();
        if (std::min<int>(dist, area.maxdim) < 1)
            return 0;
        const int s = xrandom(6);
        const int64_t cx = int64_t{x0} + dirx[s], cy = int64_t{y0} + diry[s];
        if (cx < INT_MIN || cx > INT_MAX || cy < INT_MIN || cy > INT_MAX)
            return 0;
        const int x = static_cast<int>(cx), y = static_cast<int>(cy);
        if (!inside_area(x, y) || !test(wrapx(x), y, &counter))
            return 0;
        *rx = wrapx(x);
        *ry = y;
        return 1;
    }
    int found = 0;
    ring_walk(x0, y0, dist, step, [&](int x, int y) {
        if (inside_area(x, y) && test(wrapx(x), y, &counter)) {
            *rx = wrapx(x);
            *ry = y;
            found = 1;
            return false;
        }
        return counter < limit;
    });
    return found;
}

int search_and_apply(int x0, int y0, int dist, cell_test_fn test, int *rx, int *ry, int step,
                     cell_apply_fn apply)
{
    // The turn is drawn before the centre is looked at.
    int turn = draw_turn();
    if (dist >= 0 && inside_area(x0, y0)) {
        int cx = wrapx(x0);
        if (!test(cx, y0))
            return 0;
        *rx = cx;
        *ry = y0;
        apply(cx, y0);
    }
    ring_walk_turn(x0, y0, dist, step, turn, [&](int x, int y) {
        if (!inside_area(x, y))
            return true;
        if (!test(wrapx(x), y))
            return false;
        *rx = wrapx(x);
        *ry = y;
        apply(wrapx(x), y);
        return true;
    });
    return 0;
}

// Area walks.

void apply_to_area(int x0, int y0, int dist, cell_apply_fn fn)
{
    stop_apply = 0;
    area_walk(x0, y0, dist, 1, area.height - 2, [fn](int x, int y) {
        fn(wrapx(x), y);
        return !stop_apply;
    });
}

void apply_to_area_plus_edge(int x0, int y0, int dist, cell_apply_fn fn)
{
    area_walk(x0, y0, dist, 0, area.height - 1, [fn](int x, int y) {
        fn(wrapx(x), y);
        return true;
    });
}

void apply_to_ring(int x0, int y0, int mindist, int maxdist, cell_apply_fn fn)
{
    // In each row the cells nearer than mindist form one span of columns.
    // distance measures them exactly while they lie within half the width
    // of the centre; beyond that its wrap correction may bring a far column
    // near, so those columns keep the test.
    const int64_t inner = static_cast<int64_t>(mindist) - 1;
    const int64_t half = area.width / 2;
    auto near_span = [=](int64_t y, int64_t &lo, int64_t &hi) {
        int64_t dy = y - y0;
        if (inner < 0 || dy > inner || -dy > inner)
            return false;
        lo = static_cast<int64_t>(x0) - inner + (dy < 0 ? -dy : 0);
        hi = static_cast<int64_t>(x0) + inner - (dy > 0 ? dy : 0);
        if (area.xwrap) {
            lo = std::max<int64_t>(lo, static_cast<int64_t>(x0) - half);
            hi = std::min<int64_t>(hi, static_cast<int64_t>(x0) + half);
        }
        return lo <= hi;
    };
    area_walk(
        x0, y0, maxdist, 1, area.height - 2,
        [=](int x, int y) {
            if (distance(x, y, x0, y0) >= mindist)
                fn(wrapx(x), y);
            return true;
        },
        near_span);
}

// Straight line and path.

int search_straight_line(int x1, int y1, int x2, int y2, cell_test_fn test, int *rx, int *ry)
{
    int n = distance(x1, y1, x2, y2);
    if (n <= 1)
        return 0;
    for (int i = 1; i < n; ++i) {
        int x = (x1 == x2) ? x1
                           : static_cast<int>(x1 + (static_cast<int64_t>(x2) - x1) * i / n);
        int y = (y1 == y2) ? y1
                           : static_cast<int>(y1 + (static_cast<int64_t>(y2) - y1) * i / n);
        if (inside_area(x, y) && test(wrapx(x), y)) {
            *rx = wrapx(x);
            *ry = y;
            return 1;
        }
    }
    return 0;
}

void apply_to_path(int x1, int y1, int x2, int y2, path_dirtest_fn dirtest,
                   path_dirsort_fn dirsort, path_step_fn fn, int shortest_only)
{
    int x = wrapx(x1), y = y1;
    const int endx = wrapx(x2);
    for (int steps = 0; steps < max_path_steps; ++steps) {
        if (wrapx(x) == endx && y == y2)
            return;
        int64_t dx = static_cast<int64_t>(x2) - x, dy = static_cast<int64_t>(y2) - y;
        if (area.xwrap) {
            // The short way round, measured as distance measures it.
            dx = static_cast<int64_t>(endx) - wrapx(x);
            int half = area.width / 2;
            if (dx < -half)
                dx += area.width;
            else if (dx > half)
                dx -= area.width;
        }
        int first;
        bool direct = true;
        if (dx == 0)
            first = dy > 0 ? 0 : 3;
        else if (dy == 0)
            first = dx > 0 ? 1 : 4;
        else if (dx == -dy)
            first = dy > 0 ? 5 : 2;
        else {
            direct = false;
            int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
            if (dx > 0)
                first = dy > 0 ? 1 : (adx > ady ? 2 : 3);
            else
                first = dy < 0 ? 4 : (adx > ady ? 5 : 0);
        }
        // a and b of the extra candidates.
        int a = first, b = direct ? first : (first + 5) % NUMDIRS;
        int dirs[4];
        int count = 0;
        auto offer = [&](int dir) {
            if (dirtest == nullptr || dirtest(x, y, dir))
                dirs[count++] = dir;
        };
        if (direct) {
            offer(first);
        } else {
            offer((first + 5) % NUMDIRS);
            offer(first);
        }
        if (count >= 2 && dirsort != nullptr)
            count = static_cast<int>(clamp64(dirsort(x, y, dirs, count), 0, count));
        if (!inside_area(x, y))
            return;
        bool moved = false;
        for (int j = 0; j < count; ++j) {
            int r = fn(x, y, dirs[j], j, count);
            if (r < 0)
                return;
            if (r > 0) {
                x = wrapx(x + dirx[dirs[j]]);
                y += diry[dirs[j]];
                moved = true;
                break;
            }
        }
        if (moved || shortest_only)
            continue;
        int base = count;
        offer((b + 5) % NUMDIRS);
        offer((a + 1) % NUMDIRS);
        int extra = count - base;
        if (extra >= 2 && dirsort != nullptr)
            dirsort(x, y, dirs + base, extra);
        for (int k = 0; k < extra; ++k) {
            int dir = dirs[base + k];
            int r = fn(x, y, dir, base + k, extra);
            if (r < 0)
                return;
            if (r > 0) {
                x = wrapx(x + dirx[dir]);
                y += diry[dir];
                break;
            }
        }
    }
}
