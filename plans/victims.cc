// Looking for something to attack.  The search walks the cells around a
// unit (tmpunit) and asks ai_victim_here at each; everything is judged from
// the unit's side's views, never from the real units.  The best candidate
// of the current search stays in the victim globals for the pursuit to
// read.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "ai/aiutil.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/ring_order.h"
#include "plans/task.h"
#include "plans/victim_index.h"
#include "rules/capture.h"
#include "rules/combat.h"
#include "setup/mkunits.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

int victim_x = 0;
int victim_y = 0;
int victim_rating = 0;
int victim_utype = 0;
int victim_sidenum = 0;
int victim_occstatus = 0;
int victim_flags = 0;
int victim_dmgtypes = 0;

namespace {

// A rating step's result, held to the range of an int.
int64_t held(int64_t value) { return saturated<int32_t>(value); }

// percent of value, truncating toward zero.
int64_t percent_of(int64_t value, int percent) { return value * percent / 100; }

// A value worked out the first time it is asked for.
template <typename T> struct once {
    bool known = false;
    T value{};

    template <typename F> T get(F work)
    {
        if (!known) {
            value = work();
            known = true;
        }
        return value;
    }
};

// A valuable unit of the searcher's side that views of one type could
// harm: whether they could damage it, how far they hit it and how far at
// their best, and whether they could capture it.
struct guard_reach {
    int x, y;
    bool damage;
    int hit, ideal;
    bool capture;
};

// What the searcher asks about the views of one type and side.  It reads
// only the two types, the two sides and the searcher as they stand, none
// of which a search changes; each part is worked out the first time a
// rating in the search asks for it and forgotten with the search.
struct view_kind {
    uint64_t search = 0;  // the open search it holds for; 0 for none
    once<int> capture;    // capture_chance(ut, vt, vs)
    once<int> threat;     // threat_ratio(searcher, vt)
    once<bool> takeable;  // best_capture_chance(vt, vs) > 0 && valuable_type(vt, vs)
    once<bool> valuable;  // valuable_type(vt, vs)
    once<int> methods;    // the way of damage chosen
    once<int64_t> buildable, carried, cp_share;
    bool have_guards = false;
    std::vector<guard_reach> guards;  // in the order of the side's unit list
};

// The kinds of the open search, by type and side number, with the
// searcher's operating range.
struct searcher_facts {
    uint64_t search = 0;
    once<int> range;
    std::vector<view_kind> kinds;
};

searcher_facts searcher_memo;

// The part of the kind when there is one, worked out once; else worked
// out now.
template <typename T, typename F> T remembered(view_kind *kind, once<T> view_kind::*part, F work)
{
    return kind != nullptr ? (kind->*part).get(work) : work();
}

// The kind of views of the type and side for the open search by u, or
// null when no search by u is open or the side number is out of range.
view_kind *kind_for(a_unit *u, int vt, int siden)
{
    const uint64_t search = open_search_by(u);
    if (search == 0 || !is_unit_type(vt) || siden < 0 || siden > MAXSIDES)
        return nullptr;
    if (searcher_memo.search != search) {
        searcher_memo.search = search;
        searcher_memo.range = {};
    }
    const size_t want = static_cast<size_t>(numutypes) * (MAXSIDES + 1);
    if (searcher_memo.kinds.size() != want)
        searcher_memo.kinds.assign(want, view_kind{});
    view_kind &kind = searcher_memo.kinds[static_cast<size_t>(vt) * (MAXSIDES + 1)
                                         + static_cast<size_t>(siden)];
    if (kind.search != search) {
        std::vector<guard_reach> guards;
        guards.swap(kind.guards);
        guards.clear();
        kind = view_kind{};
        kind.guards.swap(guards);
        kind.search = search;
    }
    return &kind;
}

// The searcher's operating range as it stands, for the open search once.
int searcher_range(a_unit *u, const view_kind *kind)
{
    if (kind == nullptr)
        return real_operating_range_best(u);
    return searcher_memo.range.get([&] { return real_operating_range_best(u); });
}

// How views of type vt could harm a unit of type wt of the side us that
// stands at (x, y).
guard_reach reach_of(int vt, int wt, a_side *us, int x, int y)
{
    return {x,
            y,
            could_damage(vt, wt) != 0,
            type_hit_range_max(vt, wt),
            type_ideal_hit_range_max(vt, wt),
            could_capture(vt, wt, us)};
}

// The valuable units of the side that views of type vt could harm, from
// the side's valuable units in list order.
void gather_guard_reach(view_kind &kind, int vt, a_side *us,
                        const std::vector<a_guarded_unit> &guarded)
{
    // Per type of guarded unit: -1 not yet judged, 0 out of harm's way,
    // 1 could be harmed.
    std::vector<guard_reach> by_type(static_cast<size_t>(numutypes));
    std::vector<int8_t> judged(static_cast<size_t>(numutypes), -1);
    for (const a_guarded_unit &w : guarded) {
        const size_t wt = static_cast<size_t>(w.type);
        if (judged[wt] < 0) {
            by_type[wt] = reach_of(vt, w.type, us, 0, 0);
            judged[wt] = by_type[wt].damage || by_type[wt].capture ? 1 : 0;
        }
        if (judged[wt] == 0)
            continue;
        guard_reach g = by_type[wt];
        g.x = w.x;
        g.y = w.y;
        kind.guards.push_back(g);
    }
    kind.have_guards = true;
}

// The rating grown by the threat that a view at (vx, vy) is to one
// valuable unit of the searcher's side.
int64_t threat_to_guard(int64_t r, int64_t b, const guard_reach &g, int vx, int vy)
{
    const int dw = distance(g.x, g.y, vx, vy);
    if (g.damage && dw <= g.hit) {
        r = held(r + percent_of(b, 25));
        if (dw <= g.ideal)
            r = held(r + percent_of(b, 50));
    }
    if (dw <= 1 && g.capture)
        r = held(2 * r);
    return r;
}

// The unit types that the type can build on the side.
int64_t count_buildable(int u, a_side *side)
{
    int64_t n = 0;
    for (int t = 0; t < numutypes; ++t)
        if (type_can_build_type(u, side, t))
            ++n;
    return n;
}

// The hit chance of the searcher's type against the type, by the chosen
// ways of damage, with the damage test of each way when checked.
int hit_chance_by(int ut, int ot, int methods, bool checked)
{
    if ((methods & BY_ATTACK) != 0 && (!checked || could_damage_by_attack(ut, ot)))
        return uu_hit(ut, ot);
    if ((methods & BY_FIRE) != 0 && (!checked || could_damage_by_fire(ut, ot)))
        return fire_hit_chance(ut, ot);
    return 0;
}

int repair_percent_for(a_side *side, int u)
{
    const a_doctrine *doctrine = doctrine_for(side, u);
    return doctrine != nullptr ? doctrine->repair_percent : default_repair_percent;
}

// The number of the side's units planning to capture (or hit) the type
// at the cell: from the open search's facts, else by walking the side.
int planners_of(a_side *side, int u, int x, int y, bool capture)
{
    const int n = search_planners(side, u, x, y, capture);
    if (n >= 0)
        return n;
    return capture ? n_planning_to_capture_type_at(side, u, x, y)
                   : n_planning_to_hit_type_at(side, u, x, y);
}

// The unit's last task was a hit-unit task at (x, y) against the type,
// executed more than twice.
bool long_tried_hit(const a_unit *unit, int x, int y, int u)
{
    if (unit->plan == nullptr)
        return false;
    const a_task &t = unit->plan->last_task;
    return t.type == TASK_HIT_UNIT && t.args[0] == x && t.args[1] == y && t.args[2] == u
           && t.execnum > 2;
}

// The flags the searcher rates the view with, or -1 when the view is not
// worth rating; *occ gets what the side knows of its occupants.
int victim_flags_for(a_unit *u, a_unit_view *v, int x, int y, int d, int hr, int *occ,
                     view_kind *kind)
{
    const int ut = u->type;
    const int vt = v->type;
    a_side *vs = side_n(v->siden);
    int flags = 0;
    if (!enemy_side(u->side, vs))
        return -1;
    if (u_encounter_result(vt) != lispnil)
        flags |= VICTIM_ENCOUNTER;
    if (!could_hit(ut, vt) && (flags & VICTIM_ENCOUNTER) == 0)
        return -1;
    if (u_speed(ut) <= 0 && d > hr)
        return -1;
    if (remembered(kind, &view_kind::capture, [&] { return capture_chance(ut, vt, vs); }) > 0)
        flags |= VICTIM_CAPTURABLE;
    *occ = occ_status(v);
    if (flags != 0)
        return flags;
    if (remembered(kind, &view_kind::threat, [&] { return threat_ratio(u, vt); }) >= 2 || (*occ == cannot_have_occs && !could_destroy(ut, vt)))
        return -1;
    if (u->occupant != nullptr && could_damage(vt, ut))
        return -1;
    if (remembered(kind, &view_kind::takeable,
                   [&] { return best_capture_chance(vt, vs) > 0 && valuable_type(vt, vs); })) {
        if (vs == indepside && (g_indepside_can_build() == 0 || g_indepside_has_ai() == 0))
            return -1;
        switch (*occ) {
        case maybe_has_occs:
        case definitely_has_occs:
            if (*occ == maybe_has_occs && long_tried_hit(u, x, y, vt))
                return -1;
            if (*occ == maybe_has_occs && !planning_to_hit_type_at(u, vt, x, y)
                && planners_of(u->side, vt, x, y, false) > 0)
                return -1;
            if (!worth_shaking_occupants(u, v, *occ))
                return -1;
            return VICTIM_SHAKEABLE;
        case definitely_has_no_occs:
            return -1;
        default:
            return 0;
        }
    }
    return could_destroy(ut, vt) ? 0 : -1;
}

int rate_view(a_unit_view *view, int occ, int flags, view_kind *kind);

const char *occ_status_name(int occ)
{
    switch (occ) {
    case maybe_has_occs:
        return "maybe_has_occs";
    case definitely_has_occs:
        return "definitely_has_occs";
    case definitely_has_no_occs:
        return "definitely_has_no_occs";
    default:
        return "";
    }
}

}  // namespace

void reset_victims()
{
    searcher_memo = searcher_facts{};
    victim_x = victim_y = victim_rating = victim_utype = victim_sidenum = 0;
    victim_occstatus = victim_flags = victim_dmgtypes = 0;
}

int ai_victim_here(int x, int y, int *counter)
{
    a_unit *u = tmpunit;
    if (u == nullptr || !is_unit_type(u->type) || u->side == nullptr)
        return 0;
    const int ut = u->type;
    for (a_unit_view *v = unit_view_at(u->side, x, y); v != nullptr;
         v = unit_view_next(u->side, x, y, v)) {
        const int vt = v->type;
        if (!is_unit_type(vt))
            continue;
        // Most views near a unit are of its own side's units: passed over
        // before anything about them is worked out.
        if (!enemy_side(u->side, side_n(v->siden)))
            continue;
        const int hr = type_hit_range_max(ut, vt);
        const int d = distance(u->x, u->y, x, y);
        int occ = cannot_have_occs;
        view_kind *kind = kind_for(u, vt, v->siden);
        const int flags = victim_flags_for(u, v, x, y, d, hr, &occ, kind);
        if (flags < 0)
            continue;
        const int r = rate_view(v, occ, flags, kind);
        // The coin between equals is drawn only for a tie.
        if (r < victim_rating || (r == victim_rating && (xrandom(257) & 1) == 0))
            continue;
        if (u_speed(ut) > 0 && d > hr && choose_move_direction(u, x, y, std::max(hr, 1)) == -1)
            continue;
        debugm_printf("\n\t...considering %s at %d,%d; assigned rating %d", u_type_name(vt), x,
                      y, r);
        if (flags != 0)
            debugm_printf("\n\t\tflags = { %s %s }",
                          (flags & VICTIM_CAPTURABLE) != 0 ? "capturable" : "",
                          (flags & VICTIM_SHAKEABLE) != 0 ? "shakeable" : "");
        if (occ != cannot_have_occs)
            debugm_printf("\n\t\toccupancy status = %s", occ_status_name(occ));
        victim_x = x;
        victim_y = y;
        victim_rating = r;
        victim_utype = vt;
        victim_sidenum = v->siden;
        victim_occstatus = occ;
        victim_flags = flags;
        victim_dmgtypes = type_possible_damage_methods(ut, vt);
        if (counter != nullptr)
            ++*counter;
    }
    return 0;
}

namespace {

// Whether each side number names a side that the searcher's side treats
// as an enemy, worked out once for a search (which changes no trust), the
// first time the number is asked about.
struct enemy_numbers {
    explicit enemy_numbers(a_side *us) : us_(us)
    {
        std::fill(std::begin(enemy_), std::end(enemy_), int8_t{-1});
    }
    bool operator()(int n)
    {
        if (n < 0 || n > MAXSIDES)
            return enemy_side(us_, side_n(n));
        if (enemy_[n] < 0)
            enemy_[n] = enemy_side(us_, side_n(n)) ? 1 : 0;
        return enemy_[n] != 0;
    }

  private:
    a_side *us_;
    int8_t enemy_[MAXSIDES + 1];
};

// The side of u knows of a unit of an enemy side at (x, y): the test at a
// cell without one passes over every view there and draws nothing.
bool holds_enemy_view(const a_unit *u, enemy_numbers &enemy, int x, int y)
{
    for (a_unit_view *v = unit_view_at(u->side, x, y); v != nullptr;
         v = unit_view_next(u->side, x, y, v))
        if (is_unit_type(v->type) && enemy(v->siden))
            return true;
    return false;
}

// Each x from xa to xb, in order and as the walk computes it (not yet
// wrapped), whose cell of row y is marked.  The marks are read a word at a
// time, so a row costs its words and its marked cells, not its cells.
template <typename F> void for_marked_in_row(const uint64_t *marks, int y, int xa, int xb, F fn)
{
    const int width = area.width;
    for (int x = xa; x <= xb;) {
        const int wx = wrapx(x);
        if (wx < 0) {
            // Left of an area that does not wrap.
            x -= wx;
            continue;
        }
        if (wx >= width)
            return;
        // The cells from x on that lie in order in the row's marks.
        const int run = std::min(xb - x, width - 1 - wx);
        const int64_t first = int64_t{y} * width + wx, last = first + run;
        for (int64_t w = first >> 6; w <= last >> 6; ++w) {
            uint64_t bits = marks[static_cast<size_t>(w)];
            if (w == first >> 6)
                bits &= ~uint64_t{0} << (first & 63);
            if (w == last >> 6 && (last & 63) != 63)
                bits &= (uint64_t{1} << ((last & 63) + 1)) - 1;
            for (; bits != 0; bits &= bits - 1) {
                const int64_t e = w * 64 + std::countr_zero(bits);
                fn(x + static_cast<int>(e - first));
            }
        }
        x += run + 1;
    }
}

}  // namespace

void victim_ring_search(int x0, int y0, int dist, int limit)
{
    a_unit *u = tmpunit;
    const uint64_t *marks = nullptr;
    if (limit <= 0 || u == nullptr || u->side == nullptr || !in_area(x0, y0)
        || !view_cell_marks(u->side, &marks)) {
        int rx = 0, ry = 0;
        limited_search_around(x0, y0, dist, ai_victim_here, &rx, &ry, 1, limit);
        return;
    }
    // The walk's draws: its turn, then a starting side for each ring.
    const int turn = (xrandom(257) & 1) ? 1 : -1;
    dist = std::min<int>(dist, area.maxdim);
    const int top = area.height - 2;
    // At a cell where the side knows of no enemy unit, the test does
    // nothing: only the marked cells of the rows the walk visits that hold
    // a view of one are handed to it.  The side is no enemy of its own
    // number, so only the cells marked for views of other numbers are
    // looked at when the table keeps those marks: most views near a unit
    // are of its own side's units.
    std::vector<ring_spot> spots;
    if (marks != nullptr && dist >= 1) {
        enemy_numbers enemy(u->side);
        const uint64_t *foreign = nullptr;
        if (view_cell_foreign_marks(u->side, &foreign) && foreign != nullptr
            && !enemy(side_number(u->side)))
            marks = foreign;
        for (int y = std::max(1, y0 - dist); y <= std::min(top, y0 + dist); ++y) {
            const int dy = y - y0;
            const int xa = x0 + std::max(-dist, -dist - dy), xb = x0 + std::min(dist, dist - dy);
            for_marked_in_row(marks, y, xa, xb, [&](int x) {
                const int dx = x - x0;
                if ((dx == 0 && dy == 0) || !inside_area(x, y)
                    || !holds_enemy_view(u, enemy, wrapx(x), y))
                    return;
                ring_spot spot{};
                if (ring_spot_of(x0, y0, dx, dy, turn, &spot))
                    spots.push_back(spot);
            });
        }
        sort_by_ring(spots);
    }
    int counter = 0;
    walk_rings(spots, dist, [&](const ring_spot &spot) {
        ai_victim_here(wrapx(spot.x), spot.y, &counter);
        return counter < limit;
    });
}

int rate_victim(a_unit_view *view, int occ, int flags)
{
    if (tmpunit == nullptr || view == nullptr)
        return 0;
    return rate_view(view, occ, flags, kind_for(tmpunit, view->type, view->siden));
}

namespace {

// rate_victim with the kind of the view for the open search, if any.
int rate_view(a_unit_view *view, int occ, int flags, view_kind *kind)
{
    a_unit *u = tmpunit;
    if (u == nullptr || view == nullptr || !is_unit_type(u->type) || !is_unit_type(view->type))
        return 0;
    const int ut = u->type;
    a_side *us = u->side;
    const int vt = view->type;
    a_side *vs = side_n(view->siden);
    const int vx = view->x, vy = view->y;
    const int d = distance(u->x, u->y, vx, vy);
    const int hr = type_hit_range_max(ut, vt);

    // The chance of hitting it by the better way.
    const int methods = remembered(kind, &view_kind::methods, [&] {
        const int m = type_possible_damage_methods(ut, vt);
        return m == (BY_ATTACK | BY_FIRE) ? choose_damage_method(ut, vt) : m;
    });
    int64_t r = hit_chance_by(ut, vt, methods, false);
    if ((flags & VICTIM_CAPTURABLE) != 0)
        r = held(r + remembered(kind, &view_kind::capture,
                                [&] { return capture_chance(ut, vt, vs); }));
    if ((flags & VICTIM_ENCOUNTER) != 0)
        r = held(r + 100);
    // What it could build.
    r = held(r + remembered(kind, &view_kind::buildable,
                            [&] { return count_buildable(vt, vs) * 100 / numutypes; }));
    int64_t b = r > 1 ? r : 2;
    if (u_can_be_self(vt))
        r = held(r > 0 ? 3 * r : r + 3 * b);
    b = std::max(b, r);
    // What it may carry.
    if (occ != cannot_have_occs) {
        r = held(r + remembered(kind, &view_kind::carried, [&] {
                     int64_t carried = 0;
                     for (int t = 0; t < numutypes; ++t)
                         carried += uu_zz_btw(vt, t);
                     return carried;
                 }));
        if (occ == maybe_has_occs)
            r = held(r + 2 * b);
        else if (occ == definitely_has_occs)
            r = held(r + occupants_rating(view, occ, flags, methods));
    }
    // The threat it is to our valuable units.
    if (kind != nullptr) {
        if (!kind->have_guards) {
            if (const std::vector<a_guarded_unit> *guarded = search_guarded_units(us))
                gather_guard_reach(*kind, vt, us, *guarded);
        }
    }
    if (kind != nullptr && kind->have_guards) {
        for (const guard_reach &g : kind->guards)
            r = threat_to_guard(r, b, g, vx, vy);
    } else if (const std::vector<a_guarded_unit> *guarded = search_guarded_units(us)) {
        for (const a_guarded_unit &w : *guarded)
            r = threat_to_guard(r, b, reach_of(vt, w.type, us, w.x, w.y), vx, vy);
    } else if (us != nullptr && us->unithead != nullptr) {
        for (a_unit *w = us->unithead->next; w != us->unithead; w = w->next)
            if (is_unit_type(w->type) && valuable_type(w->type, us))
                r = threat_to_guard(r, b, reach_of(vt, w->type, us, w->x, w->y), vx, vy);
    }
    // Others of the side already after it share it.
    int n = planners_of(us, vt, vx, vy, true) + planners_of(us, vt, vx, vy, false);
    if (planning_to_capture_type_at(u, vt, vx, vy))
        --n;
    if (planning_to_hit_type_at(u, vt, vx, vy))
        --n;
    if (n != 0 && r > 0)
        r = held(r / n);
    // What taking it would save in construction.
    const int64_t ucp = u_cp(ut);
    if (ucp != 0) {
        if (u_cp(vt) != 0) {
            r = held(r + percent_of(u_cp(vt) / (2 * ucp) * b, 50));
        } else {
            const int64_t c = remembered(kind, &view_kind::cp_share, [&] {
                int64_t most = 0;
                for (int t = 0; t < numutypes; ++t)
                    if (type_allowed_on_side(t, vs))
                        most = std::max(most, u_cp(t) / ucp);
                return most;
            });
            r = held(r + percent_of(b * c, 50));
        }
    }
    // Its strength against ours.
    const int k = remembered(kind, &view_kind::threat, [&] { return threat_ratio(u, vt); });
    if (k == 0)
        r = held(r + percent_of(b, 50));
    b = std::max(b, r);
    if (b <= 0)
        b = 2;
    if (k <= 1 && could_damage(vt, ut)) {
        if (type_hit_range_max(vt, ut) >= d)
            r = held(r + percent_of(b, 50));
        if (type_ideal_hit_range_max(vt, ut) >= d)
            r = held(r + percent_of(b, 75));
        if (u_speed(vt) > 0)
            r = held(r + percent_of(b, 125));
        if ((flags & (VICTIM_CAPTURABLE | VICTIM_ENCOUNTER)) == 0)
            r = held(r + percent_of(b, 50));
        if (!remembered(kind, &view_kind::valuable, [&] { return valuable_type(vt, vs); }))
            r = held(r + percent_of(b, 50));
        if (!u_can_be_self(vt))
            r = held(r + percent_of(b, 50));
    }
    if (k >= 2 && (flags & VICTIM_ENCOUNTER) == 0) {
        const int a = type_ideal_hit_range_max(ut, vt);
        if (a <= type_ideal_hit_range_max(vt, ut))
            r = held(r - (b - b / k));
        else if (a <= type_hit_range_max(vt, ut))
            r = held(r - (b - b / (k / 2)));
        else if ((flags & VICTIM_CAPTURABLE) != 0)
            r = held(r - (b - b / k));
    }
    b = std::max(b, r);
    if (b <= 0)
        b = 2;
    // How far beyond reach it lies.
    const int op = d > hr ? searcher_range(u, kind) : 0;
    if (op != 0 && d - hr > op) {
        const int64_t parts = (d - hr) / op + 1;
        if (parts != 0)
            r = held(r - (b - b / parts));
    }
    return static_cast<int>(r);
}

}  // namespace

int choose_damage_method(int ut, int vt)
{
    const int methods = type_possible_damage_methods(ut, vt);
    if (methods != (BY_ATTACK | BY_FIRE))
        return methods;
    const int their = type_hit_range_max(vt, ut);
    const int a = type_ideal_attack_range_max(ut, vt) - their;
    const int f = type_ideal_fire_range_max(ut, vt) - their;
    const int dd = type_attack_damage_max(ut, vt) - type_fire_damage_max(ut, vt);
    if (a == f)
        return dd >= 0 ? BY_ATTACK : BY_FIRE;
    if (a > f) {
        if (dd >= 0)
            return BY_ATTACK;
        return dd / (a - f) <= -2 ? BY_FIRE : BY_ATTACK;
    }
    if (dd <= 0)
        return BY_FIRE;
    return dd / (a - f) <= -2 ? BY_ATTACK : BY_FIRE;
}

int occupants_rating(a_unit_view *view, int, int flags, int methods)
{
    a_unit *u = tmpunit;
    if (u == nullptr || view == nullptr || !is_unit_type(u->type))
        return 0;
    const int ut = u->type;
    int64_t sum = 0;
    for (a_unit_view *o = view->occupant; o != nullptr; o = o->nexthere) {
        const int ot = o->type;
        if (!is_unit_type(ot))
            continue;
        a_side *os = side_n(o->siden);
        int64_t r = hit_chance_by(ut, ot, methods, true);
        if (!enemy_side(u->side, os)) {
            sum -= r;
            continue;
        }
        if ((flags & VICTIM_CAPTURABLE) != 0)
            r += capture_chance(ut, ot, os);
        if (r <= 0) {
            sum += r;
            r = 2;
        }
        if (type_can_build(ot, os))
            r += percent_of(r, 50);
        if (u_can_be_self(ot))
            r *= 3;
        sum += r;
    }
    return saturated<int32_t>(sum);
}

int worth_shaking_occupants(a_unit *unit, a_unit_view *view, int occ)
{
    if (unit == nullptr || view == nullptr || !is_unit_type(unit->type)
        || !is_unit_type(view->type))
        return 0;
    const int ut = unit->type;
    const int vt = view->type;
    a_side *vs = side_n(view->siden);
    const int dmg = type_damage_max(ut, vt);
    if (dmg <= 0)
        return probability(50) ? 0 : 1;
    const int64_t hits = u_hp_max(vt) / dmg;
    int64_t occhits = 0;
    if (occ == definitely_has_occs) {
        for (a_unit_view *o = view->occupant; o != nullptr && occhits < hits; o = o->nexthere) {
            const int ot = o->type;
            const int e = is_unit_type(ot) ? type_damage_max(ut, ot) : 0;
            if (e <= 0)
                continue;
            const int64_t h = u_hp_max(ot) / e;
            occhits += enemy_side(unit->side, side_n(o->siden)) ? h : 2 * h;
        }
    } else if (occ == maybe_has_occs) {
        for (int t = 0; t < numutypes && occhits < hits; ++t) {
            if (!type_can_occupy_empty_type(t, vt))
                continue;
            const int e = type_damage_max(ut, t);
            occhits = std::max<int64_t>(occhits, e > 0 ? u_hp_max(t) / e : 0);
        }
    }
    if (hits * repair_percent_for(vs, vt) / 100 <= occhits)
        return 0;
    return occ == maybe_has_occs && probability(50) ? 0 : 1;
}

int threat_ratio(a_unit *unit, int vt)
{
    if (unit == nullptr || !is_unit_type(unit->type) || !is_unit_type(vt))
        return 0;
    const int ut = unit->type;
    if (!could_destroy(vt, ut))
        return 0;
    const int64_t d1 = static_cast<int64_t>(type_damage_max(vt, ut)) * u_hp_max(vt);
    const int64_t d2 = static_cast<int64_t>(type_damage_max(ut, vt)) * unit->hp2;
    if (d2 == 0)
        return 2147483647;
    if (d1 == 0)
        return 0;
    return saturated<int32_t>(d1 / d2);
}

int best_capture_chance(int vt, a_side *vs)
{
    int best = 0;
    for (int t = 0; t < numutypes; ++t)
        best = std::max(best, capture_chance(t, vt, vs));
    return best;
}

int find_alternate_hit_target(a_unit *unit, a_task *task, int *x, int *y)
{
    if (unit == nullptr || task == nullptr || !is_unit_type(task->args[2]))
        return 0;
    a_side *side = side_n(task->args[3]);
    if (side == nullptr)
        return 0;
    tmpunit = unit;
    tmputype = task->args[2];
    tmpside = side;
    return search_around(task->args[0], task->args[1], u_acp(tmputype) + 1, alternate_target_here,
                         x, y, 1);
}

int alternate_target_here(int x, int y)
{
    if (tmpunit == nullptr || tmpunit->side == nullptr || tmpside == nullptr)
        return 0;
    for (a_unit_view *v = unit_view_at(tmpunit->side, x, y); v != nullptr;
         v = unit_view_next(tmpunit->side, x, y, v))
        if (v->type == tmputype && v->siden == side_number(tmpside))
            return 1;
    return 0;
}
