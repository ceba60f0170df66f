// Units: the unit record with its two companion records, the pool the
// records come from, the global unit list and counters, creation under the
// game's unit limits, the change of a unit into another type, and the
// placement of units in cells and transports with the capacity and
// survival rules (as they are and as a side believes them).
//
// Records come from blocks of 200 and are never given back to the system;
// a record on the free list has id -1.  Every unit is in unitlist (newest
// first) and in its side's circular list behind the side's head record.
// Ids are never reused; an index keeps the record of every id that was
// given out, so lookups by id cost constant time.
#ifndef PELKO_WORLD_UNIT_H
#define PELKO_WORLD_UNIT_H

#include <cstdint>

#include "core/types.h"
#include "rules/actions.h"
#include "world/world.h"

struct a_obj;
struct a_side;
struct a_plan;
struct a_theater;
struct a_unit_view;

// Action state of a unit that can act.
struct a_actorstate {
    int16_t initacp;      // action points at the start of the turn
    int16_t acp;          // action points left; may go down to "acp-min"
    int16_t actualmoves;  // movement made this turn
    a_action nextaction;  // the prepared action; type 0 = none
};

// Rarely used properties of a unit; numbers -1 and objects nil = unset.
struct a_unit_extras {
    int16_t point_value;
    int16_t appear;
    int16_t appear_dx;
    int16_t appear_dy;
    int16_t disappear;
    int16_t priority;
    a_obj *sym;
    a_obj *sides;
};

struct a_unit {
    int16_t type;           // unit type; 0 in side-list heads
    int32_t id;             // unique, never reused; -1 in the pool and in heads
    char *name;             // proper name or null; set only by copy_unit_name
    int32_t number;         // serial number within its side and type, 0 = none
    int16_t x, y;           // cell; both -1 while in no cell
    int16_t z;              // non-zero even = twice an altitude
    a_side *side;
    a_side *origside;
    int16_t hp;             // <= 0 means dead
    int16_t hp2;            // pending hit points
    int16_t cp;             // completion points
    int16_t cxp;            // combat experience
    int16_t morale;
    a_unit *transport;
    int32_t tracking;       // side mask of the sides tracking the unit
    int16_t *supply;        // nummtypes entries
    int16_t supply_flow;
    int16_t supply_connectedness;
    int16_t *tooling;       // numutypes entries, null until made
    int16_t *opinions;      // by side number, null when the range is empty
    a_actorstate *act;      // null for units that cannot act
    a_plan *plan;           // null for units that do not plan
    a_unit_extras *extras;  // null until one of its properties is set
    a_theater *theater;
    a_unit *occupant;       // first occupant
    a_unit *nexthere;       // next in the cell stack or the occupant list
    a_unit *prev, *next;    // side list; next also links the free list
    a_unit *unitlist_next;
    int16_t prevx, prevy;   // cell left last; -1 at creation
    a_obj *transport_spec;  // the "in" property as read
    int16_t flags;          // bit 0: detonated
    int16_t size;
    int16_t reach;
    int16_t usedcells;
    int16_t maxcells;
    int16_t curadvance;
    int32_t population;
    int16_t *production;    // nummtypes entries
    int16_t autobuild, autoresearch, autoplan;
    int16_t cp_stash;
    int16_t buildingdone;
    int16_t researchdone;
    int16_t busy;
    int32_t creation_id;    // unit being built by this one, 0 = none
};

// One entry of a unit vector; flag is kept but never read.
struct a_unitvectorentry {
    a_unit *unit;
    int32_t flag;
};

// A growable list of units; holders keep what add_unit_to_vector returns.
struct a_unitvector {
    int32_t size;      // capacity in entries
    int32_t numunits;  // entries in use
    a_unitvectorentry *units;
};

// Records per pool block.
constexpr int UNIT_BLOCK_SIZE = 200;

// Every unit, newest first, through unitlist_next.
extern a_unit *unitlist;
// Free records, through next.
extern a_unit *freeunits;
// The id the next unit takes; past highest_unit_id no id is left.
extern int32_t nextid;
constexpr int32_t highest_unit_id = INT32_MAX - 1;
// Units created since the start; never lowered.
extern int32_t numunits;
// Units made, and changes of a unit's side or of its type, since the
// start: an index of units by side and type stays whole while it holds.
extern uint64_t unit_regroupings;
// Living units, in all and per type (made by the first create_unit).
extern int32_t numliveunits;
extern int32_t *numlivebytype;
// Completion points at which a unit of each type is complete.
extern int16_t *completenesses;

constexpr int16_t default_size = 1;
constexpr int16_t default_usedcells = 0;
constexpr int16_t default_maxcells = 1;
constexpr int16_t default_curadvance = -1;
constexpr int32_t default_population = 1;

inline bool alive(const a_unit *unit) { return unit->hp > 0; }
// Complete once cp reaches the type's completeness (computed by the first
// create_unit; every unit is complete before that).  Asked of most units
// in every pass, by many callers: defined here to cost no call.
inline bool completed(const a_unit *unit)
{
    if (completenesses == nullptr || unit->type < 0 || unit->type >= numutypes)
        return true;
    return unit->cp >= completenesses[unit->type];
}
// A valid type, alive and in the area's interior.
inline bool in_play(const a_unit *unit)
{
    return unit->type >= 0 && unit->type < numutypes && alive(unit)
           && inside_area(unit->x, unit->y);
}

// Records, pool and creation.
void init_units();
void allocate_unit_block();
a_unit *create_bare_unit(int type);
// Null when a unit limit is reached or no id is left.
a_unit *create_unit(int type, int make_actor);
// The same with an id of its own, free and at most highest_unit_id, which
// nextid then passes; for a unit read once no id is left to give.
a_unit *create_unit_with_id(int type, int make_actor, int32_t id);
void init_unit_tooling(a_unit *unit);
void init_unit_opinions(a_unit *unit, int n);
void init_unit_actorstate(a_unit *unit, int reset_acp);
void init_unit_extras(a_unit *unit);
void change_unit_type(a_unit *unit, int newtype, int reason, a_side *newside);
// Side lists: constant-time insertion after a unit (or head) and removal.
void insert_unit_after(a_unit *unit, a_unit *newunit);
void unlink_unit(a_unit *unit);

// The id index: the record that carries each id given out.  set_unit_id
// is the one way to change a unit's id (the unit reader's), and
// unindex_unit_id forgets a record that goes back to the pool.
a_unit *unit_with_id(int32_t id);
void set_unit_id(a_unit *unit, int32_t id);
void unindex_unit_id(a_unit *unit);
// The name, number and symbol indexes.  create_unit enters a new unit at
// the front of unitlist's order; set_unit_number is the way to change a
// serial number, and reindex_unit follows a change of the name or of the
// extras symbol.  unindex_unit_id also takes the record out of these.
void index_new_unit(a_unit *unit);
void reindex_unit(a_unit *unit);
void set_unit_number(a_unit *unit, int32_t n);
// The unit's place in unitlist's order: larger for a unit nearer the front
// (newer); 0 for a record that is not in the list.
uint64_t unit_list_place(const a_unit *unit);

// Survival and capacity predicates: 1 or 0, changing nothing.
int type_survives_in_terrain(int u, int t);
int type_survives_in_cell(int u, int x, int y);
int type_can_occupy_terrain(int u, int t);
int type_can_occupy_empty_cell(int u, int x, int y);
int type_can_occupy_cell(int u, int x, int y);
int type_can_occupy_cell_without(int u, int x, int y, a_unit *unit);
int can_occupy_cell_without(a_unit *unit, int x, int y, a_unit *other);
int side_thinks_type_can_occupy_cell(a_side *side, int u, int x, int y);
int type_can_occupy(int u, a_unit *transport);
int type_can_occupy_without(int u, a_unit *transport, a_unit *unit);
int can_occupy(a_unit *unit, a_unit *transport);
int side_thinks_type_can_occupy(a_side *side, int u, a_unit_view *view);
int side_thinks_type_can_occupy_without(int u, a_unit_view *view, a_unit *unit);
int type_can_occupy_empty_type(int u, int ut);
int type_can_have_occs(int ut);
// Whether a unit of the stack at (x, y) could by its type alone carry a
// unit of type u (carrier 1), or a unit of type u could by its type alone
// carry a unit of the stack (carrier 0).  Read from the stack's per-type
// counts, so the answer costs the same however many units stand there; 0
// means no unit of the stack needs to be looked at.
int cell_may_hold_transport_for(int u, int x, int y, int carrier);
int side_owns_occupant(a_side *side, a_unit *unit);
int side_thinks_it_can_put_type_at(a_side *side, int u, int x, int y);
int side_thinks_it_can_put_type_at_without(a_side *side, int u, int x, int y,
                                           a_unit *unit);

// Placement.
int enter_cell(a_unit *unit, int x, int y);
void leave_cell(a_unit *unit);
int change_cell(a_unit *unit, int x, int y);
// Puts the unit, in no cell and no transport, into the transport (and its
// cell).  Refused with a run error, changing nothing, when the unit or one
// of its occupants would be carried more than max_transport_depth deep; a
// unit the transport has no room for is disbanded.
void enter_transport(a_unit *unit, a_unit *transport);
// The unit with its occupants at every depth may go into the transport
// without being carried more than max_transport_depth deep.
bool transport_depth_allows(const a_unit *unit, const a_unit *transport);
// A unit without occupants may go into the transport without being
// carried more than max_transport_depth deep.
bool transport_depth_allows_new(const a_unit *transport);
void leave_transport(a_unit *unit);
void see_adjacent_terrain(a_unit *unit);
void eject_excess_occupants(a_unit *transport);
void eject_occupant(a_unit *transport, a_unit *occupant);
// The steps the operations above are made of.
// Links the unit into the cell's stack; false without a unit layer there.
bool add_unit_to_stack(a_unit *unit, int x, int y);
void remove_unit_from_stack(a_unit *unit);
// Whether a belongs before b in a stack or an occupant list: higher
// "stack-order" first, then lower id.
bool unit_goes_before(const a_unit *a, const a_unit *b);
// Follows a change of type of a unit in a cell or a transport.
void unit_type_changing_in_stack(a_unit *unit);
// Forgets what was kept of the record's occupants, and of its transport's,
// as the record goes back to the pool.
void unit_record_recycled(a_unit *unit);
void set_unit_position(a_unit *unit, int x, int y, int z);
void occupy_cell_recursively(a_unit *unit, int x, int y);
void leave_cell_recursively(a_unit *unit, a_unit *transport);
void move_unit_recursively(a_unit *unit, int ox, int oy, int x, int y);

// Calls visit(u) for the unit and then for each occupant at every depth,
// each unit before its own occupants, occupants in their list's order.  The
// walk keeps no stack; visit must not move units into or out of transports.
template <class Visit> void walk_unit_and_occupants(a_unit *unit, Visit visit)
{
    a_unit *u = unit;
    while (u != nullptr) {
        visit(u);
        if (u->occupant != nullptr) {
            u = u->occupant;
            continue;
        }
        while (u != unit && u->nexthere == nullptr)
            u = u->transport;
        u = u != unit ? u->nexthere : nullptr;
    }
}

// No units, an empty pool, no index and the counters at their start, as at
// process start; calls reset_unit_placement for the placement's scratch.
void reset_units();
void reset_unit_placement();

// ---- Side change, death and removal; designer operations ----
// Reasons are history event types; a negative reason records nothing.

// Which types a side may own: "possible-sides" of each type, evaluated
// for all types on the first question about the side and kept.
int type_allowed_on_side(int u, a_side *side);
// Allowed, and below the type-per-side and units-per-side limits.
int new_unit_allowed_on_side(int u, a_side *side);
int unit_allowed_on_side(a_unit *unit, a_side *side);
// Same side, or the first unit's side trusts the second's.
int unit_trusts_unit(a_unit *unit1, a_unit *unit2);

// Moves the unit into the side's list and counts; no history, vision or
// display work.
void set_unit_side(a_unit *unit, a_side *side);
void set_unit_origside(a_unit *unit, a_side *side);
// Stores a copy of the name ("" counts as none), recording nothing; the old
// text is kept for whoever still points at it.
void copy_unit_name(a_unit *unit, const char *name);
// A change of name: unless the name stays the same, the change goes into
// the history, the name is copied and the displays learn of it.
void set_unit_name(a_side *side, a_unit *unit, const char *name);
void add_to_unit_hp(a_unit *unit, int n);
void change_morale(a_unit *unit, int sign, int amount);

// Capture, surrender, revolt, gifts, side losses: occupants first (not
// for wrecks), then the unit itself when it is alive in the area.
void change_unit_side(a_unit *unit, a_side *newside, int reason, a_unit *capturer);
// Kinds of wreck, selecting the table that may name the wrecked type.
enum {
    WRECK_ACCIDENT = 0,
    WRECK_KILLED = 1,      // arg: the killer's unit type
    WRECK_STARVED = 2,     // arg: the material
    WRECK_ATTRITED = 4,    // arg: the terrain type
    WRECK_TERRAIN = 5,     // entering terrain that wrecks the type
    WRECK_SIDE_LOST = 6,   // a unit of a losing side
};
void wreck_unit(a_unit *unit, int reason, int kind, int arg, a_unit *killer);
// 1 when the side's request to disband the unit was taken.
int disband_unit(a_side *side, a_unit *unit);
int disband_incomplete_unit(a_side *side, a_unit *unit);
// Kills a living unit and its occupants; the records stay, marked dead,
// until flush_dead_units.
void kill_unit(a_unit *unit, int reason);
// Gives back the cells an advanced unit works.
void free_used_cells(a_unit *unit);
// Takes the dead units out of every list and returns their records (and
// ids) to the pool.
void flush_dead_units();
void recycle_unit(a_unit *unit);

// The designer's operations, outside the game's rules.  Each checks its
// values (warning and refusing) and answers what it made or 1 / 0.
a_unit *designer_create_unit(a_side *side, int u, int sn, int x, int y);
int designer_teleport(a_unit *unit, int x, int y, a_unit *other);
int designer_change_side(a_unit *unit, a_side *side);
int designer_disband(a_unit *unit);

// Whether the unit with the id left the side in this turn or the one
// before, by dying on it or by going over to another side: an order that
// the side's player gave it before hearing of that may still come in.
bool unit_lately_left_side(int32_t id, const a_side *side);

// The scratch the operations above keep during one call, and the units
// that lately left their sides, as at process start.
void reset_unit_death();

// ---- Lookups, names, vectors and capability predicates ----
// Lookups go through indexes kept in step with the units and answer what
// a walk of unitlist, newest first, would.  Texts answered as const char * lie in buffers
// that later calls overwrite: use or copy them at once.

// The living unit with the id; the unit dead or alive.
a_unit *find_unit(int32_t id);
a_unit *find_unit_dead_or_alive(int32_t id);
// The first unit, dead or alive, with the name (null for a null name), the
// serial number, or the extras symbol (null for nil).
a_unit *find_unit_by_name(const char *name);
a_unit *find_unit_by_number(int32_t n);
a_unit *find_unit_by_symbol(a_obj *sym);

// Orders every side's list by id (byid set) or by compare_units; the order
// of equal units is kept.
void sort_units(int byid);
// Type; named before unnamed; names; then serial number and id.
int compare_units(const a_unit *a, const a_unit *b);

// "s2 i 7 (10,5,in3)" and the like, in one of three buffers used in turn;
// "no unit" for none (using no buffer).
const char *unit_desig(const a_unit *unit);
// The type's name (or short name) cut to n characters.
const char *utype_name_n(int u, int n);
// The shortest prefixes that tell the types apart (a type's own character
// where it has one); null when there are no unit types.
const char *shortest_unique_name(int u);
const char *shortest_generic_name(int u);
// Length of the longest shortest_unique_name, a character counting 1.
extern int32_t longest_shortest;

// Warns of a living unit inside a dead transport.
void check_unit(const a_unit *unit);
void check_all_units();

// Unit vectors.  A vector grows when full; keep what add_unit_to_vector
// answers.
a_unitvector *make_unit_vector(int n);
void clear_unit_vector(a_unitvector *vec);
a_unitvector *add_unit_to_vector(a_unitvector *vec, a_unit *unit, int flag);
// index < 0 searches for the unit; entries after it move down in order.
void remove_unit_from_vector(a_unitvector *vec, a_unit *unit, int index);
void free_unit_vector(a_unitvector *vec);

// The id index, the designation buffers and the name caches as at process
// start.
void reset_unit_lookups();

// What a unit type or a unit can do.  Types are valid unit type indices; a
// side without a build (develop) vector may build (develop) every type.
int type_can_develop(int u);
int type_can_toolup(int u);
int type_can_create(int u);
int type_can_complete(int u);
int type_can_disband(int u);
int can_produce(const a_unit *unit);
int type_can_build_type(int u, a_side *side, int t);
int type_can_build(int u, a_side *side);
// Some type t with the machine players' worth of its kind above 0 that u
// can create and the side may build.
int can_build_attackers(a_side *side, int u);
int can_build_defenders(a_side *side, int u);
int can_build_explorers(a_side *side, int u);
int can_build_colonizers(a_side *side, int u);
int can_build_facilities(a_side *side, int u);
int can_disband(const a_unit *unit);
int side_can_disband(a_side *side, a_unit *unit);
int unit_can_build_type(const a_unit *unit, int t);
int can_build(const a_unit *unit);
// 1 and the material in *m (when m is not null) when the unit may extract
// (load) some material at the cell.
int can_extract_at(const a_unit *unit, int x, int y, int *m);
int can_load_at(const a_unit *unit, int x, int y, int *m);
int base_production(const a_unit *unit, int m);
// The unfinished unit of the side nearby that the builder should work on.
a_unit *incomplete_build_target(a_unit *unit);
// Whether the unit may build a t at the cell, telling its side why not.
int unit_can_build_type_at(a_unit *unit, int t, int x, int y);
// Cells a type (a unit, on its current stocks) can go on its supplies.
int operating_range_worst(int u);
int operating_range_best(int u);
int real_operating_range_best(const a_unit *unit);
// What the ranges above remember per type from the type tables is
// forgotten, by the engine's reset.
void reset_operating_ranges();
// Every form of the definition language read may define types or change
// their tables: it says so here, where such forms are counted.  The count
// tells every memo of what was worked out from the tables (the ranges
// above among them) when to forget it.
void note_type_tables_may_change();
extern uint64_t type_table_changes;

// What a memo works out from the type tables holds only while no form has
// been read since: the memo keeps the count of forms it was made under in
// one of these, and starts afresh when the count has moved on.
class a_type_tables_stamp {
  public:
    // Whether the memo must start afresh: it was never made, or a form was
    // read since this was last asked.  The stamp then takes the count of
    // now, so ask it before any other test of the memo, every time.
    bool changed()
    {
        if (made_under_ == type_table_changes)
            return false;
        made_under_ = type_table_changes;
        return true;
    }

  private:
    // No count of forms is ever this one.
    uint64_t made_under_ = UINT64_MAX;
};

// Each unit of the side's list, from the head's next onward (the side is
// a template argument, so that this header needs only its name).
template <typename Side, typename F> void for_side_units(Side *side, F fn)
{
    if (side == nullptr || side->unithead == nullptr)
        return;
    for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;
         unit = unit->next)
        fn(unit);
}

#endif
