// Unit views: what each side last saw of the units it observed.
//
// A side's views live in a table of NUM_VIEW_BUCKETS chains keyed by cell,
// each chain in ascending id order; occupant views are in the table too (at
// their carrier's cell) and are also chained under their carrier's view.
// Records come from a pool refilled VIEW_BLOCK_SIZE at a time and go back
// to its free list.  A side that sees everything keeps no table and is
// answered from the real units through one shared record.
//
// The table files each record three ways, none of which costs more as
// other cells gain views: among the records of its cell, in chain order,
// doubly linked, the first of each cell found by an array over the area
// (with a bit a cell, checked first, telling which cells hold any) or by a
// map for cells outside it; among the records of its id, in walk order,
// the first found by a hash of ids; and in its bucket's list, in no order.
// A bucket's chain is put in order only when a walk asks for it.  So
// finding a cell's views, the next view there, a view by id, and adding or
// removing a view cost constant time, or time in the views of that one
// cell, and every walk still meets the records in chain order.  Records of
// one id in one chain (a saved game may give them) keep the order they were
// filed in.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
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

// Chain order: by id, then by filing.
bool chain_before(const a_unit_view *a, const a_unit_view *b)
{
    return a->filing.id != b->filing.id ? a->filing.id < b->filing.id
                                        : a->filing.serial < b->filing.serial;
}

// Walk order of the records of one id: by bucket, then by filing.
bool walk_before(const a_unit_view *a, const a_unit_view *b)
{
    return a->filing.bucket != b->filing.bucket ? a->filing.bucket < b->filing.bucket
                                                : a->filing.serial < b->filing.serial;
}

// The first record of each id, by open addressing.  An id once entered
// keeps its entry (empty when its records are gone) until the table goes,
// so that a record moving from cell to cell finds its entry in place.
class IdIndex {
  public:
    a_unit_view **find(int32_t id)
    {
        if (entries_.empty())
            return nullptr;
        for (size_t i = home(id);; i = (i + 1) & mask_) {
            Entry &e = entries_[i];
            if (!e.used)
                return nullptr;
            if (e.id == id)
                return &e.first;
        }
    }

    a_unit_view **find_or_add(int32_t id)
    {
        if ((used_ + 1) * 2 > entries_.size())
            grow();
        for (size_t i = home(id);; i = (i + 1) & mask_) {
            Entry &e = entries_[i];
            if (!e.used) {
                e = Entry{id, true, nullptr};
                ++used_;
                return &e.first;
            }
            if (e.id == id)
                return &e.first;
        }
    }

  private:
    struct Entry {
        int32_t id;
        bool used;
        a_unit_view *first;
    };

    size_t home(int32_t id) const
    {
        return (static_cast<uint32_t>(id) * 2654435761u) & mask_;
    }

    void grow()
    {
        std::vector<Entry> old;
        old.swap(entries_);
        entries_.assign(old.empty() ? 64 : old.size() * 2, Entry{0, false, nullptr});
        mask_ = entries_.size() - 1;
        used_ = 0;
        for (const Entry &e : old)
            if (e.used)
                *find_or_add(e.id) = e.first;
    }

    std::vector<Entry> entries_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

// A side's table; the side points at its bucket heads.
struct ViewTable {
    const a_side *side = nullptr;
    std::array<a_unit_view *, NUM_VIEW_BUCKETS> heads{};
    // Each bucket's records in no order, and whether its chain (heads and
    // next_in_bucket) is out of order since the last walk asked for it.
    std::array<std::vector<a_unit_view *>, NUM_VIEW_BUCKETS> members;
    std::array<bool, NUM_VIEW_BUCKETS> chain_stale{};
    IdIndex by_id;
    // The first record of each cell that holds any: by cell in an array
    // over the area (made when the first record is filed, for the area of
    // that time) with a bit for each cell that holds any, and in a map for
    // the cells outside it or before it.
    std::vector<a_unit_view *> first_in_area;
    std::vector<uint64_t> occupied;
    // Beside the bits, one more for each cell of the array at which a
    // record of another side number than own_number is filed.
    std::vector<uint64_t> foreign;
    int own_number = -1;
    int array_width = 0, array_height = 0;
    std::unordered_map<uint32_t, a_unit_view *> first_at;
    uint64_t next_serial = 0;
};

// The element of (x, y) in the table's array, -1 when the array does not
// cover it.
int64_t array_element(const ViewTable &t, int x, int y)
{
    if (x < 0 || y < 0 || x >= t.array_width || y >= t.array_height)
        return -1;
    return static_cast<int64_t>(y) * t.array_width + x;
}

uint32_t cell_key(int x, int y)
{
    return static_cast<uint32_t>(static_cast<uint16_t>(x))
           | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}

int cell_x(uint32_t cell) { return static_cast<int16_t>(cell & 0xffff); }
int cell_y(uint32_t cell) { return static_cast<int16_t>(cell >> 16); }

// The first record of the cell (x, y), null for none.
a_unit_view *first_at_xy(const ViewTable &t, int x, int y)
{
    int64_t e = array_element(t, x, y);
    if (e >= 0) {
        if ((t.occupied[static_cast<size_t>(e) >> 6] >> (e & 63) & 1) == 0)
            return nullptr;
        return t.first_in_area[static_cast<size_t>(e)];
    }
    if (t.first_at.empty())
        return nullptr;
    auto found = t.first_at.find(cell_key(x, y));
    return found != t.first_at.end() ? found->second : nullptr;
}

a_unit_view *first_of_cell(const ViewTable &t, uint32_t cell)
{
    return first_at_xy(t, cell_x(cell), cell_y(cell));
}

void set_foreign(ViewTable &t, int64_t e, bool on)
{
    const uint64_t bit = uint64_t{1} << (e & 63);
    uint64_t &word = t.foreign[static_cast<size_t>(e) >> 6];
    word = on ? word | bit : word & ~bit;
}

// Works out again whether a record of another side number than the
// table's own is filed at the cell, when the array covers the cell.
void recount_foreign(ViewTable &t, uint32_t cell)
{
    const int64_t e = array_element(t, cell_x(cell), cell_y(cell));
    if (e < 0)
        return;
    const a_unit_view *v = t.first_in_area[static_cast<size_t>(e)];
    while (v != nullptr && v->siden == t.own_number)
        v = v->filing.next_at_cell;
    set_foreign(t, e, v != nullptr);
}

// Makes view the cell's first record; null empties the cell.
void set_first_of_cell(ViewTable &t, uint32_t cell, a_unit_view *view)
{
    int64_t e = array_element(t, cell_x(cell), cell_y(cell));
    if (e >= 0) {
        t.first_in_area[static_cast<size_t>(e)] = view;
        uint64_t bit = uint64_t{1} << (e & 63);
        uint64_t &word = t.occupied[static_cast<size_t>(e) >> 6];
        word = view != nullptr ? word | bit : word & ~bit;
    } else if (view != nullptr) {
        t.first_at[cell] = view;
    } else {
        t.first_at.erase(cell);
    }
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

bool fits_int16(int v) { return v >= INT16_MIN && v <= INT16_MAX; }

// The first record from v on, along its cell's links, that lies at (x, y)
// now.
a_unit_view *first_lying_at(a_unit_view *v, int x, int y)
{
    while (v != nullptr && (v->x != x || v->y != y))
        v = v->filing.next_at_cell;
    return v;
}

// Puts the record among the records of its cell, in chain order.  New
// records mostly come last (the newest filing of the highest id), so the
// place is looked for from the cell's last record back.
void file_in_cell(ViewTable &t, a_unit_view *view)
{
    a_view_filing &f = view->filing;
    f.next_at_cell = f.prev_at_cell = f.last_at_cell = nullptr;
    a_unit_view *first = first_of_cell(t, f.cell);
    if (first == nullptr) {
        f.last_at_cell = view;
        set_first_of_cell(t, f.cell, view);
        return;
    }
    a_unit_view *after = nullptr;  // the record it goes before
    a_unit_view *before = first->filing.last_at_cell;
    while (before != nullptr && chain_before(view, before)) {
        after = before;
        before = before->filing.prev_at_cell;
    }
    f.prev_at_cell = before;
    f.next_at_cell = after;
    if (after != nullptr)
        after->filing.prev_at_cell = view;
    else
        first->filing.last_at_cell = view;
    if (before != nullptr) {
        before->filing.next_at_cell = view;
    } else {
        f.last_at_cell = first->filing.last_at_cell;
        first->filing.last_at_cell = nullptr;
        set_first_of_cell(t, f.cell, view);
    }
}

void unfile_from_cell(ViewTable &t, a_unit_view *view)
{
    a_view_filing &f = view->filing;
    a_unit_view *before = f.prev_at_cell, *after = f.next_at_cell;
    if (before != nullptr) {
        before->filing.next_at_cell = after;
        if (after != nullptr)
            after->filing.prev_at_cell = before;
        else if (a_unit_view *first = first_of_cell(t, f.cell))
            first->filing.last_at_cell = before;
    } else {
        if (after != nullptr) {
            after->filing.prev_at_cell = nullptr;
            after->filing.last_at_cell = f.last_at_cell;
        }
        set_first_of_cell(t, f.cell, after);
    }
    recount_foreign(t, f.cell);
}

void file_view(ViewTable &t, a_unit_view *view)
{
    a_view_filing &f = view->filing;
    f.side = t.side;
    f.id = view->id;
    f.bucket = static_cast<int16_t>(view_bucket(view->x, view->y));
    f.cell = cell_key(view->x, view->y);
    f.serial = t.next_serial++;
    // Into its bucket's list; the chain is ordered when next walked.
    auto &members = t.members[static_cast<size_t>(f.bucket)];
    f.slot = static_cast<int32_t>(members.size());
    members.push_back(view);
    t.chain_stale[static_cast<size_t>(f.bucket)] = true;
    view->next_in_bucket = nullptr;
    // The array is made while nothing is filed by cell in the map, so no
    // cell is ever in both.
    const int64_t cells = static_cast<int64_t>(area.width) * area.height;
    if (t.first_in_area.empty() && t.first_at.empty() && cells > 0
        && cells <= max_view_cell_array) {
        t.first_in_area.assign(static_cast<size_t>(cells), nullptr);
        t.occupied.assign(static_cast<size_t>((cells + 63) / 64), 0);
        t.foreign.assign(t.occupied.size(), 0);
        t.own_number = t.side != nullptr ? t.side->id : -1;
        t.array_width = area.width;
        t.array_height = area.height;
    }
    file_in_cell(t, view);
    if (view->siden != t.own_number) {
        const int64_t e = array_element(t, cell_x(f.cell), cell_y(f.cell));
        if (e >= 0)
            set_foreign(t, e, true);
    }
    // Among the records of its id.
    a_unit_view **link = t.by_id.find_or_add(f.id);
    while (*link != nullptr && walk_before(*link, view))
        link = &(*link)->filing.next_of_id;
    f.next_of_id = *link;
    *link = view;
}

void unfile_view(ViewTable &t, a_unit_view *view)
{
    a_view_filing &f = view->filing;
    if (f.side != t.side)
        return;
    auto &members = t.members[static_cast<size_t>(f.bucket)];
    a_unit_view *moved = members.back();
    members[static_cast<size_t>(f.slot)] = moved;
    moved->filing.slot = f.slot;
    members.pop_back();
    t.chain_stale[static_cast<size_t>(f.bucket)] = true;
    unfile_from_cell(t, view);
    if (a_unit_view **link = t.by_id.find(f.id)) {
        while (*link != nullptr && *link != view)
            link = &(*link)->filing.next_of_id;
        if (*link == view)
            *link = f.next_of_id;
    }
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

a_unit_view *unit_view_chain(a_side *side, int b)
{
    ViewTable *t = table_of(side);
    if (t == nullptr || b < 0 || b >= NUM_VIEW_BUCKETS)
        return nullptr;
    const size_t k = static_cast<size_t>(b);
    if (t->chain_stale[k]) {
        std::vector<a_unit_view *> chain = t->members[k];
        std::sort(chain.begin(), chain.end(), chain_before);
        a_unit_view *next = nullptr;
        for (size_t i = chain.size(); i > 0; --i) {
            chain[i - 1]->next_in_bucket = next;
            next = chain[i - 1];
        }
        t->heads[k] = next;
        t->chain_stale[k] = false;
    }
    return t->heads[k];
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
    return first_lying_at(first_at_xy(*t, wx, y), wx, y);
}

bool view_cell_marks(a_side *side, const uint64_t **bits)
{
    *bits = nullptr;
    if (side == nullptr || side->see_all)
        return false;
    const ViewTable *t = table_of(side);
    // Without a table of its own the side holds no views.
    if (t == nullptr)
        return true;
    if (t->first_in_area.empty())
        return t->first_at.empty();
    if (t->array_width != area.width || t->array_height != area.height || area.width <= 0)
        return false;
    *bits = t->occupied.data();
    return true;
}

bool view_cell_foreign_marks(a_side *side, const uint64_t **bits)
{
    *bits = nullptr;
    const uint64_t *marks = nullptr;
    if (!view_cell_marks(side, &marks))
        return false;
    if (marks == nullptr)
        return true;
    const ViewTable *t = table_of(side);
    if (t->own_number != side_number(side))
        return false;
    *bits = t->foreign.data();
    return true;
}

bool for_cells_holding_views(a_side *side, const std::function<void(int, int)> &visit)
{
    const uint64_t *marks = nullptr;
    if (!view_cell_marks(side, &marks))
        return false;
    if (marks == nullptr)
        return true;
    const int64_t width = area.width;
    const size_t words = static_cast<size_t>((width * area.height + 63) / 64);
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1) {
            const int64_t e = static_cast<int64_t>(w) * 64 + std::countr_zero(bits);
            visit(static_cast<int>(e % width), static_cast<int>(e / width));
        }
    }
    return true;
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
    // A view of another cell of the chain: the cell's first record after
    // it in chain order.
    a_unit_view *v = first_at_xy(*t, wx, y);
    while (v != nullptr && !chain_before(view, v))
        v = v->filing.next_at_cell;
    return first_lying_at(v, wx, y);
}

a_unit_view *unit_view_with_id(a_side *side, int32_t id)
{
    ViewTable *t = table_of(side);
    if (t == nullptr)
        return nullptr;
    a_unit_view **first = t->by_id.find(id);
    return first != nullptr ? *first : nullptr;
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
        for (const auto &members : slot->members)
            for (a_unit_view *view : members)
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
        if (ViewTable *held_in = table_of(view->filing.side))
            recount_foreign(*held_in, view->filing.cell);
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
