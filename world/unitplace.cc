// Placement of units in cells and transports: the capacity and survival
// rules (over the real units and over a side's views), and the operations
// that put units into cells and transports and take them out, keeping
// coverage and every side's look at the cell up to date.
//
// Cell stacks and occupant lists share the nexthere link and are kept in
// one order: stack order descending, then id ascending.  The capacity tests
// count units per type in one scratch array, made on first use.
//
// Each cell stack, and each occupant list of a transport, has a summary,
// kept as units come and go: its units per type, its last unit and whether
// it is in order.  The cell and transport rules read the counts, and a unit
// that sorts after the last one is appended there, so a placement costs the
// same in a crowded cell or a full transport as in an empty one.  A summary
// remembers the list's first unit; when that is no longer the list's first
// unit, or a unit in the list changes type, the summary is made again by
// one walk of the list.  A long list in order that gets a unit in its
// middle keeps an index by stack order, so that units are linked in and out
// at their place without a walk.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/probe.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

bool unit_goes_before(const a_unit *a, const a_unit *b)
{
    int oa = u_stack_order(a->type), ob = u_stack_order(b->type);
    return oa > ob || (oa == ob && a->id < b->id);
}

namespace {

// Units per type, all 0 between capacity tests: a test counts into it and
// clears again only the types it counted.
std::vector<int32_t> type_counts;
std::vector<int> counted_types;

void clear_type_counts()
{
    if (type_counts.size() != static_cast<size_t>(std::max<int>(numutypes, 0))) {
        type_counts.assign(std::max<int>(numutypes, 0), 0);
    } else {
        for (int w : counted_types)
            type_counts[w] = 0;
    }
    counted_types.clear();
}

// Adds n units of type w (a valid type) to the scratch counts; the count
// before.
int64_t add_type_count(int w, int32_t n)
{
    int64_t before = type_counts[w];
    if (before == 0)
        counted_types.push_back(w);
    type_counts[w] = static_cast<int32_t>(std::min<int64_t>(before + n, INT32_MAX));
    return before;
}

// The terrain the capacity tests use for a cell.
int cell_terrain(int x, int y)
{
    if (area.terrain == nullptr || !in_area(x, y))
        return 0;
    return terrain_at(x, y);
}

a_unit *first_unit_at(int x, int y)
{
    return area.units != nullptr ? unit_at(x, y) : nullptr;
}

int stack_order(const a_unit *unit) { return u_stack_order(unit->type); }

bool goes_before(const a_unit *a, const a_unit *b) { return unit_goes_before(a, b); }

// A unit's place in stack order: higher stack order first, then lower id.
using order_key = std::pair<int, int32_t>;

order_key order_key_of(const a_unit *unit) { return {-stack_order(unit), unit->id}; }

// Lists shorter than this are walked to link a unit into their middle.
constexpr int32_t indexed_list_length = 16;

struct list_summary {
    a_unit *first = nullptr;  // the list's first unit when last brought up to date
    a_unit *last = nullptr;
    bool ordered = true;
    int32_t length = 0;
    // The units of an ordered list by their place, once one was linked
    // into its middle while it was long; null until then.
    std::unique_ptr<std::map<order_key, a_unit *>> index;
    // Units per type, only types present, in no particular order.
    std::vector<std::pair<int, int32_t>> counts;

    void count(int type, int32_t n)
    {
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it->first == type) {
                it->second += n;
                if (it->second <= 0)
                    counts.erase(it);
                return;
            }
        }
        if (n > 0)
            counts.emplace_back(type, n);
    }
};

// Summaries of the cells that hold units: per cell of the area the place
// of its summary in the pool, or -1; the places of summaries let go are
// used again.  The pool never moves a summary, so that one in hand stays
// good while another cell gets a place.
std::vector<int32_t> stack_places;
std::deque<list_summary> stack_pool;
std::vector<int32_t> free_stack_places;

// Summaries of the transports that carry units.
std::unordered_map<const a_unit *, list_summary> occupant_summaries;

void forget_stack_summaries()
{
    std::vector<int32_t>().swap(stack_places);
    std::deque<list_summary>().swap(stack_pool);
    std::vector<int32_t>().swap(free_stack_places);
}

// The cell's summary, given a place when it has none.  The places follow
// the area's size: an area of another size starts without summaries.
list_summary &stack_summary(int32_t index)
{
    const size_t cells = static_cast<size_t>(area.width) * static_cast<size_t>(area.height);
    if (stack_places.size() != cells) {
        forget_stack_summaries();
        stack_places.assign(cells, -1);
    }
    int32_t &place = stack_places[index];
    if (place < 0) {
        if (!free_stack_places.empty()) {
            place = free_stack_places.back();
            free_stack_places.pop_back();
        } else {
            place = static_cast<int32_t>(stack_pool.size());
            stack_pool.emplace_back();
        }
    }
    return stack_pool[place];
}

// Lets the cell's summary go (when there is one, and when only_empty only
// if its stack is empty).
void let_stack_summary_go(int32_t index, bool only_empty)
{
    if (static_cast<size_t>(index) >= stack_places.size())
        return;
    int32_t &place = stack_places[index];
    if (place < 0)
        return;
    list_summary &summary = stack_pool[place];
    if (only_empty && summary.first != nullptr)
        return;
    summary = list_summary{};
    free_stack_places.push_back(place);
    place = -1;
}

// The summary brought up to date for the list that starts at first.
list_summary &refreshed(list_summary &summary, a_unit *first)
{
    if (summary.first == first && (first != nullptr || summary.counts.empty()))
        return summary;
    summary = list_summary{};
    summary.first = first;
    for (a_unit *w = first; w != nullptr; w = w->nexthere) {
        ++summary.length;
        summary.count(w->type, 1);
        if (w->nexthere != nullptr && goes_before(w->nexthere, w))
            summary.ordered = false;
        summary.last = w;
    }
    probe_count(PROBE_UNIT_LIST_STEPS, summary.length);
    return summary;
}

// The summary of the stack at a cell in the area, brought up to date.
list_summary &summary_at(int32_t index)
{
    return refreshed(stack_summary(index), area.units[index]);
}

// The summary of the transport's occupants, brought up to date.
list_summary &occupants_summary(const a_unit *transport)
{
    return refreshed(occupant_summaries[transport], transport->occupant);
}

void forget_empty_summary(int32_t index) { let_stack_summary_go(index, true); }

// The cell rule over any walk of unit types in the cell; the walk hands
// over each type with a number of units of it.
template <typename Walk>
int cell_rule(int u, int t, Walk walk)
{
    if (t_capacity(t) <= 0 && ut_capacity_x(u, t) <= 0)
        return 0;
    clear_type_counts();
    int64_t same = 0;
    int64_t used = 0;
    walk([&](int w, int32_t n) {
        if (w < 0 || w >= numutypes)
            return;
        int64_t before = add_type_count(w, n);
        int64_t after = before + n;
        if (w == u)
            same += n;
        // The first capacity-x units of a type take no room.
        int64_t free_units = std::max<int64_t>(before, ut_capacity_x(w, t));
        if (after > free_units)
            used += (after - free_units) * ut_size(w, t);
    });
    if (same + 1 <= ut_capacity_x(u, t))
        return 1;
    return ut_size(u, t) + used <= t_capacity(t);
}

// The transport rule over any walk of occupant types; the walk hands over
// each type with a number of occupants of it.
template <typename Walk>
int transport_rule(int u, int ut, bool complete, Walk walk)
{
    if (!complete && uu_acp_to_build(u, ut) < 1 && u_cp_per_self_build(ut) < 1)
        return 0;
    int cap = u_capacity(ut);
    int xcap = uu_capacity_x(ut, u);
    if (cap <= 0 && xcap <= 0)
        return 0;
    clear_type_counts();
    int64_t n = 0, same = 0, fac = 0, mob = 0;
    int64_t used = 0, steps = 0;
    walk([&](int w, int32_t k) {
        ++steps;
        if (w < 0 || w >= numutypes || k <= 0)
            return;
        n += k;
        int64_t before = add_type_count(w, k);
        if (w == u)
            same += k;
        if (u_facility(w))
            fac += k;
        if (u_speed(w) > 0)
            mob += k;
        // The first capacity-x occupants of a type take no room.
        int64_t free_units = std::max<int64_t>(before, uu_capacity_x(ut, w));
        if (before + k > free_units)
            used += (before + k - free_units) * uu_size(w, ut);
    });
    probe_count(PROBE_UNIT_LIST_STEPS, steps);
    if (same + 1 <= xcap)
        return 1;
    if (uu_occ_max(ut, u) >= 0 && same + 1 - xcap > uu_occ_max(ut, u))
        return 0;
    if (u_facility_total_max(ut) >= 0 && u_facility(u) && fac + 1 > u_facility_total_max(ut))
        return 0;
    if (u_mobile_total_max(ut) >= 0 && u_speed(u) > 0 && mob + 1 > u_mobile_total_max(ut))
        return 0;
    if (u_occ_total_max(ut) >= 0 && n + 1 > u_occ_total_max(ut))
        return 0;
    return uu_size(u, ut) + used <= cap;
}

// Links the unit into the list starting at *head, in stack order.
void insert_in_order(a_unit **head, a_unit *unit)
{
    int order = stack_order(unit);
    a_unit **link = head;
    int64_t steps = 0;
    while (*link != nullptr) {
        ++steps;
        a_unit *other = *link;
        int o = stack_order(other);
        if (o < order || (o == order && other->id > unit->id))
            break;
        link = &other->nexthere;
    }
    probe_count(PROBE_UNIT_LIST_STEPS, steps);
    unit->nexthere = *link;
    *link = unit;
}

// The unit that the ordered list's index puts just before the unit's place;
// null when the unit's place is the head.  Null too, with the index
// dropped, when the index cannot tell (a key taken or missing).
a_unit *indexed_predecessor(list_summary &summary, const a_unit *unit, bool present,
                            bool *known)
{
    auto &index = *summary.index;
    const order_key key = order_key_of(unit);
    auto at = index.lower_bound(key);
    probe_count(PROBE_UNIT_LIST_STEPS, 1);
    const bool found = at != index.end() && at->first == key;
    *known = present ? found && at->second == unit : !found;
    if (!*known) {
        summary.index.reset();
        return nullptr;
    }
    return at == index.begin() ? nullptr : std::prev(at)->second;
}

// Links the unit into the list at *head, whose summary is up to date, in
// stack order: after the last unit without a walk when it sorts there,
// else after the unit the index puts before it.
void link_in_order(list_summary &summary, a_unit **head, a_unit *unit)
{
    if (summary.ordered && summary.last != nullptr && !goes_before(unit, summary.last)) {
        summary.last->nexthere = unit;
        unit->nexthere = nullptr;
    } else {
        if (summary.ordered && summary.index == nullptr && summary.length >= indexed_list_length) {
            summary.index = std::make_unique<std::map<order_key, a_unit *>>();
            for (a_unit *w = *head; w != nullptr; w = w->nexthere)
                summary.index->emplace_hint(summary.index->end(), order_key_of(w), w);
            probe_count(PROBE_UNIT_LIST_STEPS, summary.length);
        }
        bool known = false;
        a_unit *before = summary.ordered && summary.index != nullptr
                             ? indexed_predecessor(summary, unit, false, &known)
                             : nullptr;
        a_unit **link = known ? (before != nullptr ? &before->nexthere : head) : nullptr;
        if (link != nullptr) {
            unit->nexthere = *link;
            *link = unit;
        } else {
            insert_in_order(head, unit);
        }
    }
    if (summary.index != nullptr)
        summary.index->emplace(order_key_of(unit), unit);
    if (unit->nexthere == nullptr)
        summary.last = unit;
    summary.first = *head;
    ++summary.length;
    summary.count(unit->type, 1);
}

// Unlinks the unit from the list at *head, whose summary is up to date.
void unlink_from(list_summary &summary, a_unit **head, a_unit *unit)
{
    bool known = false;
    a_unit *before = summary.index != nullptr
                         ? indexed_predecessor(summary, unit, true, &known)
                         : nullptr;
    a_unit **link = known ? (before != nullptr ? &before->nexthere : head) : nullptr;
    if (link == nullptr || *link != unit) {
        before = nullptr;
        int64_t steps = 0;
        for (link = head; *link != nullptr && *link != unit; link = &(*link)->nexthere) {
            ++steps;
            before = *link;
        }
        probe_count(PROBE_UNIT_LIST_STEPS, steps);
    }
    if (*link == unit) {
        *link = unit->nexthere;
        if (summary.last == unit)
            summary.last = before;
        if (summary.index != nullptr)
            summary.index->erase(order_key_of(unit));
        --summary.length;
        summary.count(unit->type, -1);
    }
    unit->nexthere = nullptr;
    summary.first = *head;
}

// The view after v in its own list: the next occupant view of its carrier,
// or the next top-level view of the cell.
a_unit_view *next_view_in_list(a_side *side, int x, int y, a_unit_view *v)
{
    if (v->transport != nullptr)
        return v->nexthere;
    for (a_unit_view *n = unit_view_next(side, x, y, v); n != nullptr;
         n = unit_view_next(side, x, y, n))
        if (n->transport == nullptr)
            return n;
    return nullptr;
}

// The walk over the views of a cell with their occupants, climbing at most
// three carriers.
a_unit_view *next_view_with_occupants(a_side *side, int x, int y, a_unit_view *v)
{
    if (v->occupant != nullptr)
        return v->occupant;
    a_unit_view *level = v;
    for (int climb = 0; climb <= 3 && level != nullptr; ++climb) {
        a_unit_view *n = next_view_in_list(side, x, y, level);
        if (n != nullptr)
            return n;
        level = level->transport;
    }
    return nullptr;
}

// Transports above the unit, counted up to one past the deepest nesting.
int transport_levels(const a_unit *unit)
{
    int n = 0;
    for (const a_unit *t = unit->transport; t != nullptr && n <= max_transport_depth;
         t = t->transport)
        ++n;
    return n;
}

// Levels of occupants below the unit (0 without occupants), counted up to
// one past limit.
int occupant_levels(const a_unit *unit, int limit)
{
    int level = 0, deepest = 0;
    const a_unit *u = unit;
    while (u != nullptr) {
        if (u->occupant != nullptr) {
            deepest = std::max(deepest, ++level);
            if (deepest > limit)
                return deepest;
            u = u->occupant;
            continue;
        }
        while (u != unit && u->nexthere == nullptr) {
            u = u->transport;
            --level;
        }
        u = u != unit ? u->nexthere : nullptr;
    }
    return deepest;
}

bool carries(const a_unit *unit, const a_unit *other)
{
    for (const a_unit *t = other->transport; t != nullptr; t = t->transport)
        if (t == unit)
            return true;
    return false;
}

int occupant_count(const a_unit *transport)
{
    int n = 0;
    for (const a_unit *o = transport->occupant; o != nullptr; o = o->nexthere)
        ++n;
    return n;
}

void count_occupants(const a_unit *transport)
{
    clear_type_counts();
    for (const a_unit *o = transport->occupant; o != nullptr; o = o->nexthere)
        if (o->type >= 0 && o->type < numutypes)
            add_type_count(o->type, 1);
}

// Ejects the occupant; false when that left it in the transport.
bool ejected(a_unit *transport, a_unit *occ)
{
    eject_occupant(transport, occ);
    return occ->transport != transport;
}

}  // namespace

int type_survives_in_terrain(int u, int t)
{
    return !ut_vanishes_on(u, t) && !ut_wrecks_on(u, t);
}

int type_survives_in_cell(int u, int x, int y)
{
    if (numconntypes > 0 && next_conn_type != nullptr) {
        for (int c = first_conn_type; c >= 0; c = next_conn_type[c])
            if (aux_terrain_defined(c) && aux_terrain_at(x, y, c) != 0
                && type_survives_in_terrain(u, c))
                return 1;
    }
    return type_survives_in_terrain(u, cell_terrain(x, y));
}

int type_can_occupy_terrain(int u, int t)
{
    return ut_capacity_x(u, t) > 0 || ut_size(u, t) <= t_capacity(t);
}

int type_can_occupy_empty_cell(int u, int x, int y)
{
    return type_can_occupy_terrain(u, cell_terrain(x, y));
}

int type_can_occupy_cell(int u, int x, int y)
{
    return type_can_occupy_cell_without(u, x, y, nullptr);
}

int type_can_occupy_cell_without(int u, int x, int y, a_unit *unit)
{
    if (unit == nullptr) {
        return cell_rule(u, cell_terrain(x, y), [&](auto count) {
            if (area.units == nullptr || !in_area(x, y))
                return;
            int32_t index = cell_index(x, y);
            for (auto [w, n] : summary_at(index).counts)
                count(w, n);
            forget_empty_summary(index);
        });
    }
    return cell_rule(u, cell_terrain(x, y), [&](auto count) {
        for (a_unit *w = first_unit_at(x, y); w != nullptr; w = w->nexthere)
            if (w != unit)
                count(w->type, 1);
    });
}

int can_occupy_cell_without(a_unit *unit, int x, int y, a_unit *other)
{
    return type_can_occupy_cell_without(unit->type, x, y, other);
}

int side_thinks_type_can_occupy_cell(a_side *side, int u, int x, int y)
{
    return cell_rule(u, cell_terrain(x, y), [&](auto count) {
        for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
             v = unit_view_next(side, x, y, v))
            count(v->type, 1);
    });
}

int type_can_occupy(int u, a_unit *transport)
{
    return type_can_occupy_without(u, transport, nullptr);
}

int type_can_occupy_without(int u, a_unit *transport, a_unit *unit)
{
    if (unit == nullptr) {
        return transport_rule(u, transport->type, completed(transport), [&](auto count) {
            if (transport->occupant == nullptr)
                return;
            for (auto [w, n] : occupants_summary(transport).counts)
                count(w, n);
        });
    }
    return transport_rule(u, transport->type, completed(transport), [&](auto count) {
        for (a_unit *o = transport->occupant; o != nullptr; o = o->nexthere)
            if (o != unit)
                count(o->type, 1);
    });
}

int can_occupy(a_unit *unit, a_unit *transport)
{
    if (unit == transport)
        return 0;
    return type_can_occupy(unit->type, transport);
}

int side_thinks_type_can_occupy(a_side *, int u, a_unit_view *view)
{
    return side_thinks_type_can_occupy_without(u, view, nullptr);
}

int side_thinks_type_can_occupy_without(int u, a_unit_view *view, a_unit *unit)
{
    return transport_rule(u, view->type, view->complete != 0, [&](auto count) {
        for (a_unit_view *o = view->occupant; o != nullptr; o = o->nexthere) {
            if (unit != nullptr && o->unit != nullptr && o->unit->id == o->id
                && o->unit == unit)
                continue;
            count(o->type, 1);
        }
    });
}

int type_can_occupy_empty_type(int u, int ut)
{
    return transport_rule(u, ut, true, [](auto) {});
}

int cell_may_hold_transport_for(int u, int x, int y, int carrier)
{
    if (area.units == nullptr || !in_area(x, y) || u < 0 || u >= numutypes)
        return 0;
    int32_t index = cell_index(x, y);
    bool may = false;
    for (auto [w, n] : summary_at(index).counts) {
        if (n <= 0 || w < 0 || w >= numutypes)
            continue;
        const int ut = carrier ? w : u, occ = carrier ? u : w;
        if (u_capacity(ut) > 0 || uu_capacity_x(ut, occ) > 0) {
            may = true;
            break;
        }
    }
    forget_empty_summary(index);
    return may ? 1 : 0;
}

int type_can_have_occs(int ut)
{
    for (int u = 0; u < numutypes; ++u)
        if (uu_capacity_x(ut, u) > 0 || uu_size(u, ut) <= u_capacity(ut))
            return 1;
    return 0;
}

int side_owns_occupant(a_side *side, a_unit *unit)
{
    bool deeper = false;
    for (a_unit *o = unit->occupant; o != nullptr; o = o->nexthere) {
        if (o->side == side)
            return 1;
        if (o->occupant != nullptr)
            deeper = true;
    }
    if (deeper)
        for (a_unit *o = unit->occupant; o != nullptr; o = o->nexthere)
            if (o->occupant != nullptr && side_owns_occupant(side, o))
                return 1;
    return 0;
}

int side_thinks_it_can_put_type_at(a_side *side, int u, int x, int y)
{
    if (!side->see_all && side->terrain_view != nullptr
        && (!in_area(x, y) || side->terrain_view[cell_index(x, y)] == 0))
        return 1;
    if (side_thinks_type_can_occupy_cell(side, u, x, y) && type_survives_in_cell(u, x, y))
        return 1;
    for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
         v = unit_view_next(side, x, y, v))
        if (!enemy_side(side_n(v->siden), side) && side_thinks_type_can_occupy(side, u, v))
            return 1;
    return 0;
}

int side_thinks_it_can_put_type_at_without(a_side *side, int u, int x, int y, a_unit *unit)
{
    if (type_can_occupy_cell_without(u, x, y, unit) && type_survives_in_cell(u, x, y))
        return 1;
    for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
         v = next_view_with_occupants(side, x, y, v))
        if (!enemy_side(side_n(v->siden), side)
            && side_thinks_type_can_occupy_without(u, v, unit))
            return 1;
    return 0;
}

int enter_cell(a_unit *unit, int x, int y)
{
    if (area.xwrap)
        x = wrapx(x);
    if (unit->x >= 0 || unit->y >= 0) {
        run_warning("unit %d occupying cell (%d, %d), was at (%d %d)", unit->id, x, y,
                    unit->x, unit->y);
        return 0;
    }
    if (!inside_area(x, y)) {
        run_warning("No cell at %d,%d, %s can't enter it", x, y, unit_desig(unit));
        return 0;
    }
    if (!type_can_occupy_cell(unit->type, x, y)) {
        run_warning("Cell at %d,%d is too full for %s", x, y, unit_desig(unit));
        return 0;
    }
    if (!add_unit_to_stack(unit, x, y)) {
        run_warning("No cell at %d,%d, %s can't enter it", x, y, unit_desig(unit));
        return 0;
    }
    occupy_cell_recursively(unit, x, y);
    all_see_occupy(unit, x, y, 1);
    kick_out_enemy_users(unit->side, x, y);
    return 1;
}

void occupy_cell_recursively(a_unit *unit, int x, int y)
{
    if (unit->x >= 0 || unit->y >= 0)
        run_warning("unit %d occupying cell (%d, %d), was at (%d %d)", unit->id, x, y,
                    unit->x, unit->y);
    if (!in_area(x, y))
        run_error("trying to enter cell outside world");
    set_unit_position(unit, x, y, unit->z);
    cover_area(unit->side, unit, unit->transport, -1, -1, x, y);
    if (u_vision_range(unit->type) == 0)
        see_adjacent_terrain(unit);
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        occupy_cell_recursively(occ, x, y);
}

void set_unit_position(a_unit *unit, int x, int y, int z)
{
    unit->x = static_cast<int16_t>(x);
    unit->y = static_cast<int16_t>(y);
    if (z != 0 && z % 2 == 0) {
        int t = cell_terrain(x, y);
        int alt = z / 2;
        alt = std::min(alt, ut_alt_max(unit->type, t));
        alt = std::max(alt, ut_alt_min(unit->type, t));
        z = alt * 2;
    }
    unit->z = static_cast<int16_t>(std::clamp(z, INT16_MIN + 0, INT16_MAX + 0));
}

void leave_cell(a_unit *unit)
{
    int x = unit->x, y = unit->y;
    if (x < 0 || y < 0)
        return;
    a_unit *transport = unit->transport;
    if (transport != nullptr) {
        leave_transport(unit);
        leave_cell_recursively(unit, transport);
        all_see_leave(unit, x, y, 0);
        update_unit_display(transport->side, transport, 1);
    } else {
        remove_unit_from_stack(unit);
        leave_cell_recursively(unit, nullptr);
        all_see_leave(unit, x, y, 1);
    }
}

void leave_cell_recursively(a_unit *unit, a_unit *transport)
{
    if (unit->x < 0 && unit->y < 0)
        run_warning("unit %s has already left the cell", unit_desig(unit));
    unit->prevx = unit->x;
    unit->prevy = unit->y;
    unit->x = unit->y = -1;
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        leave_cell_recursively(occ, unit);
    cover_area(unit->side, unit, transport, unit->prevx, unit->prevy, -1, -1);
}

int change_cell(a_unit *unit, int x, int y)
{
    if (!inside_area(x, y)) {
        run_warning("No cell at %d,%d, %s can't enter it", x, y, unit_desig(unit));
        return 0;
    }
    if (!type_can_occupy_cell(unit->type, x, y)) {
        run_warning("Cell at %d,%d is too full for %s", x, y, unit_desig(unit));
        return 0;
    }
    int ox = unit->x, oy = unit->y;
    a_unit *transport = unit->transport;
    if (transport != nullptr) {
        leave_transport(unit);
        update_unit_display(transport->side, transport, 1);
    } else {
        remove_unit_from_stack(unit);
    }
    add_unit_to_stack(unit, x, y);
    move_unit_recursively(unit, ox, oy, x, y);
    all_see_leave(unit, ox, oy, transport == nullptr ? 1 : 0);
    all_see_occupy(unit, x, y, 1);
    return 1;
}

void move_unit_recursively(a_unit *unit, int ox, int oy, int x, int y)
{
    unit->prevx = static_cast<int16_t>(ox);
    unit->prevy = static_cast<int16_t>(oy);
    set_unit_position(unit, x, y, unit->z);
    cover_area(unit->side, unit, unit->transport, ox, oy, x, y);
    if (u_vision_range(unit->type) == 0)
        see_adjacent_terrain(unit);
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        move_unit_recursively(occ, ox, oy, x, y);
}

void enter_transport(a_unit *unit, a_unit *transport)
{
    if (transport == unit || carries(unit, transport)) {
        run_error("Unit is trying to enter itself");
        return;
    }
    if (transport->hp < 1) {
        run_error("Unit is trying to enter dead transport");
        return;
    }
    if (!transport_depth_allows(unit, transport)) {
        run_error("Transports nested more than %d deep", max_transport_depth);
        return;
    }
    if (!can_occupy(unit, transport)) {
        if (!completed(unit)) {
            if (transport->name != nullptr && transport->name[0] != '\0')
                notify(unit->side, "%s is full. New unit disbanded on creation.",
                       transport->name);
            else
                notify(unit->side, "%s is full. New unit disbanded on creation.",
                       short_unit_handle(transport));
        }
        kill_unit(unit, H_UNIT_DISBANDED);
        return;
    }
    link_in_order(occupants_summary(transport), &transport->occupant, unit);
    unit->transport = transport;
    if (inside_area(transport->x, transport->y)) {
        occupy_cell_recursively(unit, transport->x, transport->y);
        all_see_occupy(unit, transport->x, transport->y, 0);
    }
}

namespace {

// Levels of occupants a unit entering the transport may bring below it; a
// negative number when not even a unit without occupants fits.
int transport_depth_room(const a_unit *transport)
{
    return max_transport_depth - transport_levels(transport) - 1;
}

}  // namespace

bool transport_depth_allows(const a_unit *unit, const a_unit *transport)
{
    int room = transport_depth_room(transport);
    return room >= 0 && occupant_levels(unit, room) <= room;
}

bool transport_depth_allows_new(const a_unit *transport)
{
    return transport_depth_room(transport) >= 0;
}

void leave_transport(a_unit *unit)
{
    a_unit *transport = unit->transport;
    if (transport == unit) {
        run_error("Unit is trying to leave itself");
        return;
    }
    if (transport == nullptr)
        return;
    unlink_from(occupants_summary(transport), &transport->occupant, unit);
    unit->transport = nullptr;
    if (transport->occupant == nullptr)
        occupant_summaries.erase(transport);
}

bool add_unit_to_stack(a_unit *unit, int x, int y)
{
    if (area.units == nullptr || !in_area(x, y))
        return false;
    int32_t index = cell_index(x, y);
    link_in_order(summary_at(index), &area.units[index], unit);
    return true;
}

void remove_unit_from_stack(a_unit *unit)
{
    if (area.units == nullptr || !in_area(unit->x, unit->y))
        return;
    int32_t index = cell_index(unit->x, unit->y);
    unlink_from(summary_at(index), &area.units[index], unit);
    forget_empty_summary(index);
}

void unit_type_changing_in_stack(a_unit *unit)
{
    if (unit->transport != nullptr) {
        occupant_summaries.erase(unit->transport);
        return;
    }
    if (area.units == nullptr || !in_area(unit->x, unit->y))
        return;
    let_stack_summary_go(cell_index(unit->x, unit->y), false);
}

void unit_record_recycled(a_unit *unit)
{
    occupant_summaries.erase(unit);
    if (unit->transport != nullptr)
        occupant_summaries.erase(unit->transport);
}

void see_adjacent_terrain(a_unit *unit)
{
    a_side *side = unit->side;
    if (u_vision_range(unit->type) != 0 || unit->transport != nullptr || g_see_all()
        || g_terrain_seen() || side == nullptr || keeps_read_views(side))
        return;
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        if (!point_in_dir(unit->x, unit->y, dir, &nx, &ny))
            continue;
        if (side->terrain_view == nullptr || area.terrain == nullptr)
            continue;
        uint8_t &seen = side->terrain_view[cell_index(nx, ny)];
        if (seen == 0) {
            seen = static_cast<uint8_t>(terrain_at(nx, ny) + 1);
            update_cell_display(side, nx, ny, UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS);
        }
    }
}

void eject_excess_occupants(a_unit *transport)
{
    int ut = transport->type;
    count_occupants(transport);
    std::vector<int32_t> counts = type_counts;
    for (int w = 0; w < numutypes; ++w) {
        int capx = uu_capacity_x(ut, w);
        if (counts[w] <= capx)
            continue;
        int excess = counts[w] - capx;
        int most = uu_occ_max(ut, w);
        if (most < 0 || excess <= most)
            continue;
        for (int i = 0; i < excess - most; ++i) {
            a_unit *occ = transport->occupant;
            while (occ != nullptr && occ->type != w)
                occ = occ->nexthere;
            if (occ == nullptr || !ejected(transport, occ))
                break;
        }
    }
    if (u_occ_total_max(ut) >= 0) {
        while (transport->occupant != nullptr
               && occupant_count(transport) > u_occ_total_max(ut))
            if (!ejected(transport, transport->occupant))
                break;
    }
    auto used_room = [&]() {
        count_occupants(transport);
        int64_t used = 0;
        for (int w = 0; w < numutypes; ++w)
            used += static_cast<int64_t>(std::max(type_counts[w] - uu_capacity_x(ut, w), 0))
                    * uu_size(w, ut);
        return used;
    };
    while (transport->occupant != nullptr && used_room() > u_capacity(ut))
        if (!ejected(transport, transport->occupant))
            break;
}

void eject_occupant(a_unit *transport, a_unit *occupant)
{
    if (!in_play(transport) || !in_play(occupant))
        return;
    int x = transport->x, y = transport->y;
    int u = occupant->type;
    if (u_speed(u) > 0 && type_survives_in_cell(u, x, y) && type_can_occupy_cell(u, x, y)) {
        leave_cell(occupant);
        enter_cell(occupant, x, y);
    } else {
        kill_unit(occupant, H_UNIT_KILLED);
    }
}

void reset_unit_placement()
{
    std::vector<int32_t>().swap(type_counts);
    std::vector<int>().swap(counted_types);
    forget_stack_summaries();
    std::unordered_map<const a_unit *, list_summary>().swap(occupant_summaries);
}
