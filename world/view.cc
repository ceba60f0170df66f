// Unit views: what each side last saw of the units it observed.
//
// A side's views live in a table of NUM_VIEW_BUCKETS chains keyed by cell,
// each chain in ascending id order; occupant views are in the table too (at
// their carrier's cell) and are also chained under their carrier's view.
// Records come from a pool refilled VIEW_BLOCK_SIZE at a time and go back
// to its free list.  Beside each table an index from unit id to views keeps
// the search by id in constant time; it answers what a walk of the whole
// table would meet first.  A side that sees everything keeps no table and
// is answered from the real units through one shared record.
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/util.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

a_unit_view *freeviews = nullptr;

namespace {

// The record that answers the queries of sides that see everything.
a_unit_view seen_all_view;

// The pool's blocks, freed by the reset.
std::vector<a_unit_view *> view_blocks;

// Per side, every view in its table by unit id.
using IdIndex = std::unordered_multimap<int32_t, a_unit_view *>;
std::unordered_map<const a_side *, IdIndex> id_indexes;

// Deepest carrier nesting that removal follows; views read from outside
// may link in any way.
constexpr int MAX_VIEW_NESTING = 64;

IdIndex &index_of(const a_side *side) { return id_indexes[side]; }

void index_add(a_side *side, a_unit_view *view)
{
    index_of(side).emplace(view->id, view);
}

void index_remove(a_side *side, a_unit_view *view, int32_t id)
{
    auto found = id_indexes.find(side);
    if (found == id_indexes.end())
        return;
    auto range = found->second.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == view) {
            found->second.erase(it);
            return;
        }
    }
}

bool same_text(const char *a, const char *b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(a, b) == 0;
}

// Fills the shared record from a real unit.
a_unit_view *fill_seen_all_view(a_unit *unit)
{
    if (unit == nullptr)
        return nullptr;
    a_unit_view &v = seen_all_view;
    v.type = unit->type;
    v.siden = static_cast<int16_t>(side_number(unit->side));
    v.name = unit->name;
    v.size = unit->size;
    v.x = unit->x;
    v.y = unit->y;
    v.date = static_cast<int16_t>(g_turn());
    v.complete = completed(unit) ? 1 : 0;
    v.id = unit->id;
    v.unit = unit;
    v.transport = v.occupant = v.nexthere = v.next_in_bucket = nullptr;
    return &v;
}

// Takes the view out of its carrier's occupant chain.
void unlink_from_transport(a_unit_view *view)
{
    a_unit_view *carrier = view->transport;
    if (carrier == nullptr)
        return;
    for (a_unit_view **link = &carrier->occupant; *link != nullptr;
         link = &(*link)->nexthere) {
        if (*link == view) {
            *link = view->nexthere;
            view->nexthere = nullptr;
            return;
        }
    }
}

int remove_view_nested(a_side *side, a_unit_view *view, int depth)
{
    if (side->unit_views == nullptr)
        return 0;
    while (view->occupant != nullptr) {
        a_unit_view *occ = view->occupant;
        if (depth < MAX_VIEW_NESTING && occ->transport == view) {
            remove_view_nested(side, occ, depth + 1);
            // A record whose carrier link was wrong stays in the chain.
            if (view->occupant == occ)
                view->occupant = occ->nexthere;
        } else {
            view->occupant = occ->nexthere;
            occ->transport = nullptr;
            occ->nexthere = nullptr;
        }
    }
    unlink_from_transport(view);
    a_unit_view **link = &side->unit_views[view_bucket(view->x, view->y)];
    for (; *link != nullptr; link = &(*link)->next_in_bucket) {
        if (*link != view)
            continue;
        *link = view->next_in_bucket;
        view->next_in_bucket = nullptr;
        index_remove(side, view, view->id);
        view->id = -1;
        view->occupant = nullptr;
        view->transport = nullptr;
        view->nexthere = freeviews;
        freeviews = view;
        return 1;
    }
    return 0;
}

}  // namespace

int view_bucket(int x, int y)
{
    int b = (x ^ y) % NUM_VIEW_BUCKETS;
    return b < 0 ? b + NUM_VIEW_BUCKETS : b;
}

void allocate_unit_view_block()
{
    auto *block = static_cast<a_unit_view *>(xmalloc(VIEW_BLOCK_SIZE * sizeof(a_unit_view)));
    if (block == nullptr)
        return;
    view_blocks.push_back(block);
    for (int i = 0; i < VIEW_BLOCK_SIZE; ++i) {
        block[i].id = -1;
        block[i].nexthere = (i + 1 < VIEW_BLOCK_SIZE) ? &block[i + 1] : freeviews;
    }
    freeviews = block;
    if (Debug)
        debug_printf("Allocated space for %d unit views.\n", VIEW_BLOCK_SIZE);
}

a_unit_view *create_bare_unit_view()
{
    if (freeviews == nullptr)
        allocate_unit_view_block();
    a_unit_view *view = freeviews;
    if (view == nullptr)
        return nullptr;
    freeviews = view->nexthere;
    view->id = -1;
    return view;
}

a_unit_view *unit_view_at(a_side *side, int x, int y)
{
    if (side == nullptr)
        return nullptr;
    if (side->see_all) {
        if (!in_area(x, y) || area.units == nullptr)
            return nullptr;
        return fill_seen_all_view(unit_at(x, y));
    }
    if (side->unit_views == nullptr)
        return nullptr;
    int wx = wrapx(x);
    for (a_unit_view *v = side->unit_views[view_bucket(wx, y)]; v != nullptr;
         v = v->next_in_bucket)
        if (v->x == wx && v->y == y)
            return v;
    return nullptr;
}

a_unit_view *unit_view_next(a_side *side, int x, int y, a_unit_view *view)
{
    if (side == nullptr || view == nullptr)
        return nullptr;
    if (side->see_all) {
        a_unit *unit = view->unit;
        if (unit == nullptr || unit->id != view->id)
            return nullptr;
        return fill_seen_all_view(unit->nexthere);
    }
    int wx = wrapx(x);
    for (a_unit_view *v = view->next_in_bucket; v != nullptr; v = v->next_in_bucket)
        if (v->x == wx && v->y == y)
            return v;
    return nullptr;
}

a_unit_view *unit_view_with_id(a_side *side, int32_t id)
{
    if (side == nullptr || side->unit_views == nullptr)
        return nullptr;
    auto found = id_indexes.find(side);
    if (found == id_indexes.end())
        return nullptr;
    auto range = found->second.equal_range(id);
    a_unit_view *best = nullptr;
    int best_bucket = NUM_VIEW_BUCKETS;
    int count = 0;
    for (auto it = range.first; it != range.second; ++it) {
        int b = view_bucket(it->second->x, it->second->y);
        if (b < best_bucket) {
            best_bucket = b;
            best = it->second;
        }
        ++count;
    }
    if (count > 1) {
        // Several views of one id: the first of its chain.
        for (a_unit_view *v = side->unit_views[best_bucket]; v != nullptr; v = v->next_in_bucket)
            if (v->id == id)
                return v;
    }
    return best;
}

void make_unit_view_table(a_side *side)
{
    if (side != nullptr && side->unit_views == nullptr)
        side->unit_views = static_cast<a_unit_view **>(
            xmalloc(NUM_VIEW_BUCKETS * sizeof(a_unit_view *)));
}

void add_unit_view_raw(a_side *side, a_unit_view *view, int x, int y)
{
    if (side == nullptr || view == nullptr)
        return;
    make_unit_view_table(side);
    if (side->unit_views == nullptr)
        return;
    // Stored inside the area, where the lookups compare.
    x = wrapx(x);
    a_unit_view **link = &side->unit_views[view_bucket(x, y)];
    a_unit_view *prev = nullptr;
    while (*link != nullptr) {
        a_unit_view *cur = *link;
        if (cur->id > view->id && (prev == nullptr || prev->id < view->id))
            break;
        prev = cur;
        link = &cur->next_in_bucket;
    }
    view->next_in_bucket = *link;
    *link = view;
    view->x = static_cast<int16_t>(x);
    view->y = static_cast<int16_t>(y);
    index_add(side, view);
}

int remove_unit_view(a_side *side, a_unit_view *view)
{
    if (side == nullptr || view == nullptr)
        return 0;
    return remove_view_nested(side, view, 0);
}

a_unit_view *add_unit_view(a_side *side, a_unit *unit)
{
    if (side == nullptr || unit == nullptr)
        return nullptr;
    bool changed = false;
    a_unit_view *view = unit_view_with_id(side, unit->id);
    if (view != nullptr && (view->x != wrapx(unit->x) || view->y != unit->y)) {
        int ox = view->x, oy = view->y;
        remove_unit_view(side, view);
        update_cell_display(side, ox, oy, UPDATE_CELL_CONTENTS);
        view = nullptr;
    }
    if (view == nullptr) {
        view = create_bare_unit_view();
        if (view == nullptr)
            return nullptr;
        view->unit = unit;
        view->id = unit->id;
        view->occupant = view->transport = view->nexthere = nullptr;
        add_unit_view_raw(side, view, unit->x, unit->y);
        changed = true;
    }
    view->unit = unit;
    int siden = side_number(unit->side);
    int complete = completed(unit) ? 1 : 0;
    if (view->type != unit->type) {
        view->type = unit->type;
        changed = true;
    }
    if (view->siden != siden) {
        view->siden = static_cast<int16_t>(siden);
        changed = true;
    }
    if (!same_text(view->name, unit->name))
        changed = true;
    view->name = unit->name;
    if (view->size != unit->size) {
        view->size = unit->size;
        changed = true;
    }
    if (view->complete != complete) {
        view->complete = static_cast<int16_t>(complete);
        changed = true;
    }
    if (unit->occupant != nullptr && occupants_visible(side, unit)) {
        while (view->occupant != nullptr) {
            a_unit_view *occ = view->occupant;
            remove_unit_view(side, occ);
            if (view->occupant == occ)
                view->occupant = occ->nexthere;
        }
        a_unit_view **tail = &view->occupant;
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere) {
            a_unit_view *ov = add_unit_view(side, occ);
            if (ov == nullptr || ov == view)
                continue;
            // A view still chained under another carrier leaves it first.
            if (ov->transport != nullptr)
                unlink_from_transport(ov);
            ov->nexthere = nullptr;
            ov->transport = view;
            *tail = ov;
            tail = &ov->nexthere;
        }
    }
    view->date = static_cast<int16_t>(g_turn());
    return changed ? view : nullptr;
}

void reset_unit_views()
{
    // Tables first: the sides are still listed here.
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        free(side->unit_views);
        side->unit_views = nullptr;
    }
    for (a_unit_view *block : view_blocks)
        free(block);
    view_blocks.clear();
    view_blocks.shrink_to_fit();
    freeviews = nullptr;
    id_indexes.clear();
    seen_all_view = a_unit_view{};
}
