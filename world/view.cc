// Unit views: what each side last saw of the units it observed.
//
// A side's views live in a table of NUM_VIEW_BUCKETS chains keyed by cell,
// each chain in ascending id order; occupant views are in the table too (at
// their carrier's cell) and are also chained under their carrier's view.
// Records come from a pool refilled VIEW_BLOCK_SIZE at a time and go back
// to its free list.  A side that sees everything keeps no table and is
// answered from the real units through one shared record.
//
// Beside the chains each table files its records in ordered sets by bucket,
// by cell and by id, and keeps the first record of every cell that holds
// any, with the records of one cell linked in chain order.  So finding a
// cell's views, the next view there, a view by id, and adding or removing a
// view cost constant or logarithmic time in the views held, whatever the
// chains' lengths, and every walk still meets the records in chain order.
// Records of one id in one chain (a saved game may give them) keep the
// order they were filed in.
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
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
// Never destroyed, so that what it owns stays reachable to the end of
// the process, where the leak checker looks.
std::vector<a_unit_view *> &view_blocks = *new std::vector<a_unit_view *>;

// Orders of the filed records: chain order inside a bucket and inside a
// cell, and across the whole table by id (the bucket a walk meets first,
// then chain order).
struct ByBucket {
    bool operator()(const a_unit_view *a, const a_unit_view *b) const
    {
        return std::tie(a->filing.id, a->filing.serial) < std::tie(b->filing.id, b->filing.serial);
    }
};
struct ById {
    bool operator()(const a_unit_view *a, const a_unit_view *b) const
    {
        return std::tie(a->filing.id, a->filing.bucket, a->filing.serial)
               < std::tie(b->filing.id, b->filing.bucket, b->filing.serial);
    }
};
struct ByCell {
    bool operator()(const a_unit_view *a, const a_unit_view *b) const
    {
        return std::tie(a->filing.cell, a->filing.id, a->filing.serial)
               < std::tie(b->filing.cell, b->filing.id, b->filing.serial);
    }
};

// A side's table; the side points at its bucket heads.
struct ViewTable {
    const a_side *side = nullptr;
    std::array<a_unit_view *, NUM_VIEW_BUCKETS> heads{};
    std::array<std::set<a_unit_view *, ByBucket>, NUM_VIEW_BUCKETS> by_bucket;
    std::set<a_unit_view *, ByCell> by_cell;
    std::set<a_unit_view *, ById> by_id;
    // The first record of each cell that holds any: by cell in an array
    // over the area (made when the first record is filed, for the area of
    // that time), and in a map for the cells outside it or before it.
    std::vector<a_unit_view *> first_in_area;
    int array_width = 0, array_height = 0;
    std::unordered_map<uint32_t, a_unit_view *> first_at;
    uint64_t next_serial = 0;
};

// The cell's slot in the table's array, null when the array does not
// cover it.
a_unit_view **array_slot(ViewTable &t, uint32_t cell)
{
    const int x = static_cast<int16_t>(cell & 0xffff), y = static_cast<int16_t>(cell >> 16);
    if (x < 0 || y < 0 || x >= t.array_width || y >= t.array_height)
        return nullptr;
    return &t.first_in_area[static_cast<size_t>(y) * t.array_width + x];
}

// The cell's first record, null for none.
a_unit_view *first_of_cell(ViewTable &t, uint32_t cell)
{
    if (a_unit_view **slot = array_slot(t, cell))
        return *slot;
    auto found = t.first_at.find(cell);
    return found != t.first_at.end() ? found->second : nullptr;
}

// Makes view the cell's first record; null empties the cell.
void set_first_of_cell(ViewTable &t, uint32_t cell, a_unit_view *view)
{
    if (a_unit_view **slot = array_slot(t, cell))
        *slot = view;
    else if (view != nullptr)
        t.first_at[cell] = view;
    else
        t.first_at.erase(cell);
}

// Never destroyed, so that what it owns stays reachable to the end of
// the process, where the leak checker looks.
std::unordered_map<const a_side *, ViewTable *> &tables = *new std::unordered_map<const a_side *, ViewTable *>;
// The table last asked for, as the lookups of one side come in runs.
ViewTable *last_table = nullptr;

// Deepest carrier nesting that removal follows; views read from outside
// may link in any way.
constexpr int MAX_VIEW_NESTING = 64;

// The side's table; null when the side has none.
ViewTable *table_of(const a_side *side)
{
    if (side == nullptr || side->unit_views == nullptr)
        return nullptr;
    if (last_table != nullptr && last_table->side == side
        && last_table->heads.data() == side->unit_views)
        return last_table;
    auto found = tables.find(side);
    if (found == tables.end() || found->second->heads.data() != side->unit_views)
        return nullptr;
    last_table = found->second;
    return last_table;
}

uint32_t cell_key(int x, int y)
{
    return static_cast<uint32_t>(static_cast<uint16_t>(x))
           | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}

bool fits_int16(int v) { return v >= INT16_MIN && v <= INT16_MAX; }

// A record to search the sets with: the keys given, the rest empty.
a_unit_view probe(int16_t bucket, uint32_t cell, int32_t id, uint64_t serial)
{
    a_unit_view p{};
    p.filing.bucket = bucket;
    p.filing.cell = cell;
    p.filing.id = id;
    p.filing.serial = serial;
    return p;
}

// The first record from v on, along its cell's links, that lies at (x, y)
// now.
a_unit_view *first_lying_at(a_unit_view *v, int x, int y)
{
    while (v != nullptr && (v->x != x || v->y != y))
        v = v->filing.next_at_cell;
    return v;
}

void file_view(ViewTable &t, a_unit_view *view)
{
    a_view_filing &f = view->filing;
    f.side = t.side;
    f.id = view->id;
    f.bucket = static_cast<int16_t>(view_bucket(view->x, view->y));
    f.cell = cell_key(view->x, view->y);
    f.serial = t.next_serial++;
    f.next_at_cell = nullptr;
    // Into the chain after the record before it in chain order.
    auto &chain = t.by_bucket[f.bucket];
    auto it = chain.insert(view).first;
    a_unit_view *before = it != chain.begin() ? *std::prev(it) : nullptr;
    if (before != nullptr) {
        view->next_in_bucket = before->next_in_bucket;
        before->next_in_bucket = view;
    } else {
        view->next_in_bucket = t.heads[f.bucket];
        t.heads[f.bucket] = view;
    }
    // Among the records of its cell.
    auto ic = t.by_cell.insert(view).first;
    before = ic != t.by_cell.begin() ? *std::prev(ic) : nullptr;
    if (before != nullptr && before->filing.cell == f.cell) {
        f.next_at_cell = before->filing.next_at_cell;
        before->filing.next_at_cell = view;
    } else {
        // The array is made while nothing is filed by cell in the map, so
        // no cell is ever in both.
        const int64_t cells = static_cast<int64_t>(area.width) * area.height;
        if (t.first_in_area.empty() && t.first_at.empty() && cells > 0
            && cells <= max_view_cell_array) {
            t.first_in_area.assign(static_cast<size_t>(cells), nullptr);
            t.array_width = area.width;
            t.array_height = area.height;
        }
        f.next_at_cell = first_of_cell(t, f.cell);
        set_first_of_cell(t, f.cell, view);
    }
    t.by_id.insert(view);
}

void unfile_view(ViewTable &t, a_unit_view *view)
{
    a_view_filing &f = view->filing;
    auto &chain = t.by_bucket[f.bucket];
    auto it = chain.find(view);
    if (it != chain.end()) {
        a_unit_view *before = it != chain.begin() ? *std::prev(it) : nullptr;
        if (before != nullptr)
            before->next_in_bucket = view->next_in_bucket;
        else
            t.heads[f.bucket] = view->next_in_bucket;
        chain.erase(it);
    }
    auto ic = t.by_cell.find(view);
    if (ic != t.by_cell.end()) {
        a_unit_view *before = ic != t.by_cell.begin() ? *std::prev(ic) : nullptr;
        if (before != nullptr && before->filing.cell == f.cell) {
            before->filing.next_at_cell = f.next_at_cell;
        } else {
            set_first_of_cell(t, f.cell, f.next_at_cell);
        }
        t.by_cell.erase(ic);
    }
    t.by_id.erase(view);
    view->next_in_bucket = nullptr;
    f = a_view_filing{};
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
    ViewTable *t = table_of(side);
    if (t == nullptr)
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
    // Found only in the chain of the cell it holds now.
    if (view->filing.side != side || view->filing.bucket != view_bucket(view->x, view->y))
        return 0;
    unfile_view(*t, view);
    view->id = -1;
    view->occupant = nullptr;
    view->transport = nullptr;
    view->nexthere = freeviews;
    freeviews = view;
    return 1;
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
    ViewTable *t = table_of(side);
    int wx = wrapx(x);
    if (t == nullptr || !fits_int16(wx) || !fits_int16(y))
        return nullptr;
    return first_lying_at(first_of_cell(*t, cell_key(wx, y)), wx, y);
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
    // The next record at the cell in the chain the view lies in.
    ViewTable *t = table_of(view->filing.side);
    int wx = wrapx(x);
    if (t == nullptr || !fits_int16(wx) || !fits_int16(y)
        || view->filing.bucket != view_bucket(wx, y))
        return nullptr;
    uint32_t cell = cell_key(wx, y);
    if (view->filing.cell == cell)
        return first_lying_at(view->filing.next_at_cell, wx, y);
    a_unit_view key = probe(view->filing.bucket, cell, view->filing.id, view->filing.serial);
    auto it = t->by_cell.upper_bound(&key);
    if (it == t->by_cell.end() || (*it)->filing.cell != cell)
        return nullptr;
    return first_lying_at(*it, wx, y);
}

a_unit_view *unit_view_with_id(a_side *side, int32_t id)
{
    ViewTable *t = table_of(side);
    if (t == nullptr)
        return nullptr;
    a_unit_view key = probe(-1, 0, id, 0);
    auto it = t->by_id.lower_bound(&key);
    return it != t->by_id.end() && (*it)->filing.id == id ? *it : nullptr;
}

bool unit_view_held(const a_side *side, const a_unit_view *view)
{
    return side != nullptr && view != nullptr && view->filing.side == side
           && table_of(side) != nullptr;
}

void make_unit_view_table(a_side *side)
{
    if (side == nullptr || side->unit_views != nullptr)
        return;
    ViewTable *&slot = tables[side];
    if (slot != nullptr) {
        // Left by an earlier side at this address: its records go loose.
        for (a_unit_view *view : slot->by_id)
            view->filing = a_view_filing{};
        if (slot == last_table)
            last_table = nullptr;
        delete slot;
    }
    slot = new ViewTable;
    slot->side = side;
    side->unit_views = slot->heads.data();
}

void add_unit_view_raw(a_side *side, a_unit_view *view, int x, int y)
{
    if (side == nullptr || view == nullptr)
        return;
    make_unit_view_table(side);
    ViewTable *t = table_of(side);
    // A record lies in one table at a time.
    if (t == nullptr || view->filing.side != nullptr)
        return;
    // Stored inside the area, where the lookups compare.
    view->x = static_cast<int16_t>(wrapx(x));
    view->y = static_cast<int16_t>(y);
    file_view(*t, view);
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
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        side->unit_views = nullptr;
    for (auto &entry : tables)
        delete entry.second;
    tables.clear();
    last_table = nullptr;
    for (a_unit_view *block : view_blocks)
        free(block);
    view_blocks.clear();
    view_blocks.shrink_to_fit();
    freeviews = nullptr;
    seen_all_view = a_unit_view{};
}
