// Small services over the unit population: finding units by id, name,
// serial number or symbol; ordering each side's list; the short texts that
// name units and unit types; the consistency check; and the growable unit
// vector.
//
// Lookups by id go through an index from id to record, kept in step by
// set_unit_id, the one place where a unit's id changes.  Ids are never
// reused, so the index answers what a walk of unitlist (newest first) would;
// an id that ever belonged to two records at once (a malformed saved game)
// is answered by that walk instead, so the answer stays the same.  Names,
// serial numbers and extras symbols have indexes of their own that keep
// each unit at its place in unitlist (the order of creation), so that the
// newest unit with a key is answered, as the walk would.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/keyindex.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "world/side.h"
#include "world/unit.h"

int32_t longest_shortest = 0;

namespace {

// Id index.
std::unordered_map<int32_t, a_unit *> id_index;
// Ids that two records carried at once; these are looked up by walking.
std::unordered_set<int32_t> shared_ids;

// Place of each unit in unitlist's order: later places are newer.
std::unordered_map<const a_unit *, uint64_t> unit_places;
uint64_t next_unit_place = 0;
ordered_key_index<std::string, a_unit> name_index;
ordered_key_index<int32_t, a_unit> number_index;
// Symbols are entered under a hash that equal values share; the lookup
// compares the candidates themselves.
ordered_key_index<size_t, a_unit> symbol_index;

// Designations: three buffers used in turn.
constexpr int NUMDESIGBUFS = 3;
char desig_bufs[NUMDESIGBUFS][BUFSIZE];
int next_desig_buf = 0;

// utype_name_n's buffer.
char name_n_buf[BUFSIZE];

// Shortest names, built on first use; the count of types they were built
// for (-1 = not built).  A later change in the number of types builds them
// again, so that no type is ever looked up past the table.
std::vector<std::string> shortestnames;
int shortestnames_count = -1;
std::vector<std::string> shortestgnames;
int shortestgnames_count = -1;

a_unit *walk_for_id(int32_t id, bool living_only)
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->id == id && (!living_only || alive(unit)))
            return unit;
    }
    return nullptr;
}

void forget_id(a_unit *unit)
{
    if (unit->id == -1)
        return;
    auto it = id_index.find(unit->id);
    if (it != id_index.end() && it->second == unit)
        id_index.erase(it);
}

bool nonempty(const char *text) { return text != nullptr && text[0] != '\0'; }

// A hash of a value that values equal by equal() share.  Lists are hashed
// by their first elements only, a few levels deep.
size_t value_hash(a_obj *obj, int depth)
{
    constexpr int max_elements = 8;
    constexpr int max_depth = 3;
    size_t h = std::hash<int32_t>()(obj->type);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    switch (obj->type) {
    case CONS: {
        if (depth >= max_depth)
            return h;
        int n = 0;
        for (; obj->type == CONS; obj = obj->v.cons.cdr) {
            if (++n > max_elements)
                return h;
            mix(value_hash(obj->v.cons.car, depth + 1));
        }
        mix(value_hash(obj, depth + 1));
        return h;
    }
    case NUMBER:
    case UTYPE:
    case MTYPE:
    case TTYPE:
    case ATYPE:
        mix(std::hash<int32_t>()(c_number(obj)));
        return h;
    case STRING:
    case SYMBOL:
        mix(std::hash<std::string>()(c_string(obj)));
        return h;
    case POINTER:
        mix(std::hash<const void *>()(obj));
        return h;
    default:
        return h;
    }
}

a_obj *unit_symbol(const a_unit *unit)
{
    return unit->extras != nullptr && unit->extras->sym != nullptr ? unit->extras->sym : lispnil;
}

// A unit record is in unitlist while it carries an id.
bool listed(const a_unit *unit) { return unit->id != -1; }

size_t common_prefix(const std::string &a, const std::string &b)
{
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Gives every type its own character when it has one, else the shortest
// prefix of its full name that no other type's text (character or full
// name) shares: p + 1 characters, p being the longest prefix the name has
// in common with any other type's text.  Answers the longest result, a
// character counting 1.
int build_shortest(std::vector<std::string> &out, const std::vector<std::string> &chars,
                   const std::vector<std::string> &full)
{
    size_t n = chars.size();
    std::vector<std::string> chosen(n);
    for (size_t i = 0; i < n; ++i)
        chosen[i] = chars[i].empty() ? full[i] : chars[i];
    out.assign(n, std::string());
    int longest = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!chars[i].empty()) {
            out[i] = chars[i];
            longest = std::max(longest, 1);
            continue;
        }
        size_t p = 0;
        for (size_t j = 0; j < n; ++j) {
            if (j != i)
                p = std::max(p, common_prefix(full[i], chosen[j]));
        }
        out[i] = full[i].substr(0, std::min(full[i].size(), p + 1));
        longest = std::max(longest, static_cast<int>(out[i].size()));
    }
    return longest;
}

bool valid_utype(int u) { return u >= 0 && u < numutypes; }

}  // namespace

// The id index.

a_unit *unit_with_id(int32_t id)
{
    if (id == -1)
        return nullptr;
    if (!shared_ids.empty() && shared_ids.count(id) != 0)
        return walk_for_id(id, false);
    auto it = id_index.find(id);
    return it == id_index.end() ? nullptr : it->second;
}

void set_unit_id(a_unit *unit, int32_t id)
{
    assert(unit != nullptr);
    forget_id(unit);
    unit->id = id;
    if (id == -1)
        return;
    auto [it, inserted] = id_index.emplace(id, unit);
    if (!inserted && it->second != unit)
        shared_ids.insert(id);
}

void unindex_unit_id(a_unit *unit)
{
    assert(unit != nullptr);
    forget_id(unit);
    name_index.remove(unit);
    number_index.remove(unit);
    symbol_index.remove(unit);
    unit_places.erase(unit);
}

// Name, number and symbol indexes.

void index_new_unit(a_unit *unit)
{
    assert(unit != nullptr);
    unit_places[unit] = next_unit_place++;
    reindex_unit(unit);
}

void reindex_unit(a_unit *unit)
{
    assert(unit != nullptr);
    auto it = unit_places.find(unit);
    if (it == unit_places.end())
        return;
    uint64_t place = it->second;
    if (unit->name != nullptr)
        name_index.put(unit, unit->name, place);
    else
        name_index.remove(unit);
    number_index.put(unit, unit->number, place);
    a_obj *sym = unit_symbol(unit);
    if (sym != lispnil)
        symbol_index.put(unit, value_hash(sym, 0), place);
    else
        symbol_index.remove(unit);
}

uint64_t unit_list_place(const a_unit *unit)
{
    auto it = unit_places.find(unit);
    return it == unit_places.end() ? 0 : it->second + 1;
}

void set_unit_number(a_unit *unit, int32_t n)
{
    assert(unit != nullptr);
    unit->number = n;
    reindex_unit(unit);
}

// Lookups.

a_unit *find_unit(int32_t id)
{
    if (id == -1)
        return nullptr;
    if (!shared_ids.empty() && shared_ids.count(id) != 0)
        return walk_for_id(id, true);
    a_unit *unit = unit_with_id(id);
    return unit != nullptr && alive(unit) ? unit : nullptr;
}

a_unit *find_unit_dead_or_alive(int32_t id) { return unit_with_id(id); }

a_unit *find_unit_by_name(const char *name)
{
    if (name == nullptr)
        return nullptr;
    return name_index.last(name, [name](const a_unit *unit) {
        return listed(unit) && unit->name != nullptr && strcmp(unit->name, name) == 0;
    });
}

a_unit *find_unit_by_number(int32_t n)
{
    return number_index.last(n, [n](const a_unit *unit) { return listed(unit) && unit->number == n; });
}

a_unit *find_unit_by_symbol(a_obj *sym)
{
    if (sym == nullptr || sym == lispnil)
        return nullptr;
    return symbol_index.last(value_hash(sym, 0), [sym](const a_unit *unit) {
        return listed(unit) && equal(unit_symbol(unit), sym);
    });
}

// Ordering.

namespace {

// A difference answered as an int of the same sign (and the same value
// when it fits).
int clamped_difference(int64_t a, int64_t b)
{
    int64_t d = a - b;
    if (d > INT32_MAX)
        return INT32_MAX;
    if (d < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(d);
}

}  // namespace

int compare_units(const a_unit *a, const a_unit *b)
{
    if (a->type != b->type)
        return a->type - b->type;
    if (a->name != nullptr && b->name == nullptr)
        return -1;
    if (a->name == nullptr && b->name != nullptr)
        return 1;
    if (a->name != nullptr)
        return strcmp(a->name, b->name);
    if (a->number != b->number)
        return clamped_difference(a->number, b->number);
    return clamped_difference(a->id, b->id);
}

void sort_units(int byid)
{
    int comparisons = 0;
    std::vector<a_unit *> units;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        a_unit *head = side->unithead;
        if (head == nullptr)
            continue;
        units.clear();
        for (a_unit *unit = head->next; unit != nullptr && unit != head; unit = unit->next)
            units.push_back(unit);
        comparisons = 0;
        // A stable sort moves a unit only past units that compare strictly
        // above it, as adjacent swaps on positive comparisons would.
        std::stable_sort(units.begin(), units.end(), [&](const a_unit *a, const a_unit *b) {
            ++comparisons;
            if (byid)
                return a->id < b->id;
            return compare_units(a, b) < 0;
        });
        a_unit *prev = head;
        for (a_unit *unit : units) {
            prev->next = unit;
            unit->prev = prev;
            prev = unit;
        }
        prev->next = head;
        head->prev = prev;
    }
    if (Debug)
        debug_printf("Sorting passes = %d\n", comparisons);
}

// Texts.

const char *unit_desig(const a_unit *unit)
{
    if (unit == nullptr)
        return "no unit";
    char *buf = desig_bufs[next_desig_buf];
    next_desig_buf = (next_desig_buf + 1) % NUMDESIGBUFS;
    buf[0] = '\0';
    int sidenum = unit->side != nullptr ? unit->side->id : -1;
    if (unit->id == -1) {
        snprintf(buf, BUFSIZE, "s%d head", sidenum);
        return buf;
    }
    if (!valid_utype(unit->type)) {
        snprintf(buf, BUFSIZE, "!garbage unit!");
        return buf;
    }
    const char *tname = shortest_unique_name(unit->type);
    snprintf(buf, BUFSIZE, "s%d %s %d (%d,%d", sidenum, tname != nullptr ? tname : "",
             unit->id, unit->x, unit->y);
    if (unit->z != 0)
        tprintf(buf, BUFSIZE, ",%d", unit->z);
    if (unit->transport != nullptr)
        tprintf(buf, BUFSIZE, ",in%d", unit->transport->id);
    tprintf(buf, BUFSIZE, ")");
    return buf;
}

const char *utype_name_n(int u, int n)
{
    const char *name = u_type_name(u);
    if (n < 1 || strlen(name) <= static_cast<size_t>(n))
        return name;
    if (n == 1 && nonempty(u_uchar(u)))
        return u_uchar(u);
    const char *source = name;
    const char *shortname = u_short_name(u);
    if (nonempty(shortname)) {
        if (strlen(shortname) <= static_cast<size_t>(n))
            return shortname;
        source = shortname;
    }
    size_t keep = std::min(static_cast<size_t>(n), static_cast<size_t>(BUFSIZE - 1));
    memcpy(name_n_buf, source, keep);
    name_n_buf[keep] = '\0';
    return name_n_buf;
}

const char *shortest_unique_name(int u)
{
    if (numutypes <= 0)
        return nullptr;
    if (!valid_utype(u)) {
        utype_error(u);
        return shared_empty_text;
    }
    if (shortestnames_count != numutypes) {
        std::vector<std::string> chars(numutypes), full(numutypes);
        for (int t = 0; t < numutypes; ++t) {
            chars[t] = u_uchar(t);
            full[t] = u_type_name(t);
        }
        longest_shortest = build_shortest(shortestnames, chars, full);
        shortestnames_count = numutypes;
        if (Debug) {
            for (int t = 0; t < numutypes; ++t)
                debug_printf("Shortest type name: %s for %s\n", shortestnames[t].c_str(),
                             u_type_name(t));
        }
    }
    return shortestnames[u].c_str();
}

const char *shortest_generic_name(int u)
{
    if (numutypes <= 0)
        return nullptr;
    if (!valid_utype(u)) {
        utype_error(u);
        return shared_empty_text;
    }
    if (shortestgnames_count != numutypes) {
        std::vector<std::string> chars(numutypes), full(numutypes);
        for (int t = 0; t < numutypes; ++t) {
            chars[t] = nonempty(u_gchar(t)) ? u_gchar(t) : u_uchar(t);
            full[t] = nonempty(u_generic_name(t)) ? u_generic_name(t) : u_type_name(t);
        }
        build_shortest(shortestgnames, chars, full);
        shortestgnames_count = numutypes;
        if (Debug) {
            for (int t = 0; t < numutypes; ++t)
                debug_printf("Shortest generic type name: %s for %s\n",
                             shortestgnames[t].c_str(), u_type_name(t));
        }
    }
    return shortestgnames[u].c_str();
}

// Checks.

void check_unit(const a_unit *unit)
{
    if (unit != nullptr && alive(unit) && unit->transport != nullptr && !alive(unit->transport))
        run_warning("%s is inside a dead transport", unit_desig(unit));
}

void check_all_units()
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        check_unit(unit);
}

// Unit vectors.  The record stays where it is; growing replaces its array
// of entries, which always has room for size + 1.

namespace {

a_unitvectorentry *new_entries(int32_t size)
{
    return static_cast<a_unitvectorentry *>(
        xmalloc((static_cast<size_t>(size) + 1) * sizeof(a_unitvectorentry)));
}

}  // namespace

a_unitvector *make_unit_vector(int n)
{
    if (n < 0)
        n = 0;
    a_unitvector *vec = static_cast<a_unitvector *>(xmalloc(sizeof(a_unitvector)));
    vec->size = n;
    vec->numunits = 0;
    vec->units = new_entries(n);
    return vec;
}

void clear_unit_vector(a_unitvector *vec)
{
    if (vec != nullptr)
        vec->numunits = 0;
}

a_unitvector *add_unit_to_vector(a_unitvector *vec, a_unit *unit, int flag)
{
    if (vec == nullptr) {
        run_error("No actionvector!");
        return nullptr;
    }
    if (vec->numunits >= vec->size) {
        int64_t grown = std::max(static_cast<int64_t>(vec->size) * 3 / 2,
                                 static_cast<int64_t>(vec->size) + 1);
        int32_t newsize = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX - 1));
        a_unitvectorentry *entries = new_entries(newsize);
        if (vec->numunits > 0)
            memcpy(entries, vec->units, static_cast<size_t>(vec->numunits) * sizeof(a_unitvectorentry));
        free(vec->units);
        vec->units = entries;
        vec->size = newsize;
    }
    vec->units[vec->numunits].unit = unit;
    vec->units[vec->numunits].flag = flag;
    ++vec->numunits;
    return vec;
}

void remove_unit_from_vector(a_unitvector *vec, a_unit *unit, int index)
{
    if (vec == nullptr)
        return;
    if (index < 0) {
        for (int i = 0; i < vec->numunits; ++i) {
            if (vec->units[i].unit == unit) {
                index = i;
                break;
            }
        }
        if (index < 0)
            return;
    } else if (index >= vec->numunits || vec->units[index].unit != unit) {
        run_error("unit mismatch in remove_unit_from_vector, %s not at %d", unit_desig(unit),
                  index);
        // Past the entries there is nothing to take out.
        if (index >= vec->numunits)
            return;
    }
    int after = vec->numunits - index - 1;
    if (after > 0)
        memmove(&vec->units[index], &vec->units[index + 1],
                static_cast<size_t>(after) * sizeof(a_unitvectorentry));
    --vec->numunits;
    vec->units[vec->numunits].unit = nullptr;
    vec->units[vec->numunits].flag = 0;
}

void free_unit_vector(a_unitvector *vec)
{
    if (vec == nullptr)
        return;
    free(vec->units);
    free(vec);
}

void reset_unit_lookups()
{
    std::unordered_map<int32_t, a_unit *>().swap(id_index);
    std::unordered_set<int32_t>().swap(shared_ids);
    std::unordered_map<const a_unit *, uint64_t>().swap(unit_places);
    next_unit_place = 0;
    name_index.clear();
    number_index.clear();
    symbol_index.clear();
    memset(desig_bufs, 0, sizeof desig_bufs);
    next_desig_buf = 0;
    memset(name_n_buf, 0, sizeof name_n_buf);
    std::vector<std::string>().swap(shortestnames);
    shortestnames_count = -1;
    std::vector<std::string>().swap(shortestgnames);
    shortestgnames_count = -1;
    longest_shortest = 0;
}
