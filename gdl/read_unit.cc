// Reading units, their prepared actions, plans, tasks and goals, and the
// small top-level forms of the scoring and the history: scorekeepers, past
// units and history events.
//
// A unit form either makes (or finds) a unit and fills it in, or, while
// "create-units-from-specs" is off, is kept whole as a unit spec that a
// later form can name.  The unit is never placed here: its position and
// transport are kept in prevx, prevy and transport_spec for the setup step
// that places a module's units.  The specs and defaults belong to the
// shared reading state; what is kept here is an index of the specs, which
// follows unit_specs as it grows.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Units made from specs may name further specs; this bounds the chain.
constexpr int MAX_SPEC_DEPTH = 8;

// Highest id a unit may be given, so that the next id still fits.
constexpr int32_t MAX_UNIT_ID = highest_unit_id;

// The keyword code of a binding's head symbol.
int binding_keyword(a_obj *binding)
{
    // The head must be a symbol: callers test is_binding first, or check the car themselves,
    // before the switch on this code.
    return keyword_code(c_string(car(binding)));
}

// Guards the loops that walk bindings. A number, a string, nil or a list headed by something other
// than a symbol fails here, so c_string is not reached with a head that is no symbol.
bool is_binding(a_obj *elem)
{
    return consp(elem) && symbolp(car(elem));
}

// A simple value: the number, else 0 without a message.
int simple_value(a_obj *binding)
{
    // Only the second element is looked at, and a symbol is not evaluated, so a symbol in a simple
    // property reads as 0 even if it is bound. plan_value is the variant that looks through bound
    // symbols.
    a_obj *value = cadr(binding);
    return numberp(value) ? c_number(value) : 0;
}

// Clamps instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768. The parameter is 64
// bits wide so that callers can add offsets to a 32-bit number first and have the true sum clamped
// here.
int16_t to16(int64_t value)
{
    if (value > INT16_MAX)
        return INT16_MAX;
    if (value < INT16_MIN)
        return INT16_MIN;
    return static_cast<int16_t>(value);
}

// A number, or a symbol bound to a number; anything else is 0.
int plan_value(a_obj *value)
{
    // boundp is tested before symbol_value, so an unbound symbol gives 0 and its value is not
    // asked for. Only one step is followed: a symbol bound to another symbol is also 0.
    if (numberp(value))
        return c_number(value);
    if (symbolp(value) && boundp(value) && numberp(symbol_value(value)))
        return c_number(symbol_value(value));
    return 0;
}

void debug_form(const char *what, a_obj *form)
{
    // Both tests are needed, since the debug flag can be on while no debug file is open.
    if (Debug && dfp != nullptr) {
        fputs(what, dfp);
        fprintlisp(dfp, form);
        fputc('\n', dfp);
    }
}

// Appends one entry to unit_specs. An entry is the two-element list (form defaults), so elsewhere
// car(entry) is the unit form and cadr(entry) the defaults that stood when it was saved. The form
// is linked in as it is, not evaluated or checked, so mistakes in it show up when the spec is
// searched or used.
void save_unit_spec(a_obj *form)
{
    debug_form("Saving the unit spec ", form);
    a_obj *defaults = default_unit_spec != nullptr ? default_unit_spec : lispnil;
    a_obj *cell = cons(cons(form, cons(defaults, lispnil)), lispnil);
    if (unit_specs == nullptr || unit_specs == lispnil) {
        // An empty list starts over with this cell, and whatever last_unit_spec held before is
        // ignored. The changed head is also what tells catch_up_specs to drop its old index.
        unit_specs = cell;
    } else {
        // The new cell is linked after the old tail in place, so the head stays the same and the
        // index can carry on from the last cell it has seen. last_unit_spec must therefore stay
        // the true tail of unit_specs.
        set_cdr(last_unit_spec, cell);
    }
    last_unit_spec = cell;
}

// The list has two empty states, a null pointer and lispnil, and both mean that there are no
// specs.
bool have_unit_specs()
{
    return unit_specs != nullptr && unit_specs != lispnil;
}

// The name an "n" binding's value gives a spec, or null.
const char *spec_name_of(a_obj *value)
{
    // Other kinds of value, a number for instance, give the spec no name, but the walk over its
    // bindings goes on.
    return stringp(value) || symbolp(value) ? c_string(value) : nullptr;
}

// The index of the specs.  A search walks the specs in order and each
// spec's bindings in order, answering the first binding that matches; the
// first malformed binding ends every search that reaches it.  So the index
// keeps, for each name and number, the first spec that gives it before any
// malformed binding, and the first malformed binding itself.
struct spec_index {
    // Kept to detect a replaced list: if unit_specs no longer starts at this cell, the whole index
    // is stale.
    a_obj *head = nullptr;  // unit_specs when the index was started
    // Null until the first spec is indexed; after that, indexing resumes at the cdr of this cell.
    a_obj *last = nullptr;  // the last cell of unit_specs indexed
    // Place that the next entry gets, equal to the size of entries.
    int64_t count = 0;
    std::unordered_map<std::string, int64_t> names;
    std::unordered_map<int32_t, int64_t> numbers;
    std::vector<a_obj *> entries;  // by place
    // Place of the spec holding the first malformed binding, or -1 while there is none. It is set
    // together with malformed and then stays until the index is rebuilt.
    int64_t malformed_at = -1;
    a_obj *malformed = nullptr;
};

spec_index specs_seen;

void index_spec(a_obj *entry)
{
    // Every entry takes a place, even one whose bindings are not looked at below, so that places
    // keep matching positions in entries.
    int64_t at = specs_seen.count++;
    specs_seen.entries.push_back(entry);
    // A search in order could not get past the earlier malformed binding, so names and numbers
    // from this spec on must not be found and are not recorded.
    if (specs_seen.malformed_at >= 0)
        return;
    // The walk starts at the head of the form, not after it. The type symbol, a position or a side
    // is no list and is skipped by the consp test, so only elements that are lists count as
    // bindings.
    for (a_obj *rest = car(entry); consp(rest); rest = cdr(rest)) {
        a_obj *elem = car(rest);
        if (!consp(elem))
            continue;
        if (!symbolp(car(elem))) {
            // Names and numbers this spec gave before the bad element are already recorded and
            // stay findable; those after it are not. This is why spec_found_at accepts a place
            // equal to malformed_at.
            specs_seen.malformed_at = at;
            specs_seen.malformed = elem;
            return;
        }
        int key = binding_keyword(elem);
        if (key == K_N) {
            // emplace leaves an existing key alone, so the first spec wins: if the specs at places
            // 0 and 3 both give the same name, the map keeps 0. Assigning with the index operator
            // would wrongly keep the last one.
            if (const char *name = spec_name_of(cadr(elem)))
                specs_seen.names.emplace(name, at);
        } else if (key == K_NB && numberp(cadr(elem))) {
            specs_seen.numbers.emplace(c_number(cadr(elem)), at);
        }
    }
}

// Brings the index up to the specs as they stand.
void catch_up_specs()
{
    // A different first cell means a different list, so everything is rebuilt from its start.
    // Otherwise only the cells appended since the last search are read, and a run of searches does
    // not walk the old specs again.
    if (specs_seen.head != unit_specs) {
        specs_seen = spec_index{};
        specs_seen.head = unit_specs;
    }
    if (!have_unit_specs())
        return;
    // Growth is noticed only at the tail. A spec changed in place after it was indexed keeps its
    // old names and numbers in the maps until the index is started anew.
    a_obj *next = specs_seen.last == nullptr ? unit_specs : cdr(specs_seen.last);
    for (; consp(next); next = cdr(next)) {
        index_spec(car(next));
        // Moved forward with each entry, so last always names a cell that is already indexed and a
        // later call does not index it twice.
        specs_seen.last = next;
    }
}

// The first place of the key in the map, or -1.
template <typename Map, typename Key>
int64_t first_place(const Map &found, const Key &key)
{
    auto it = found.find(key);
    return it != found.end() ? it->second : -1;
}

// The spec at that place of the order (-1 = none), as the walk would
// answer it: a malformed binding met first ends the search.
a_obj *spec_found_at(int64_t place)
{
    // With a malformed binding in spec 2, a name found at place 1 or 2 is answered. A name that
    // only spec 4 gives was never recorded, arrives here as -1 and ends in the syntax error below.
    if (place >= 0 && (specs_seen.malformed_at < 0 || place <= specs_seen.malformed_at))
        return specs_seen.entries[static_cast<size_t>(place)];
    // The error is raised on each failed search, not once when the index is built, because each
    // such search would have run into the binding.
    if (specs_seen.malformed != nullptr)
        syntax_error(specs_seen.malformed, "property binding");
    return lispnil;
}

// Declared ahead because the two functions call each other through unit_of_head: a unit form can
// name a spec, and the spec's form is read as a unit form in turn.
a_unit *interp_unit_at(a_obj *form, int depth);

// Makes a unit by reading the saved form as if it stood in the input, one level deeper. The spec's
// own bindings are applied first; the form that named the spec then applies its bindings to the
// same unit, so they override the spec's.
a_unit *unit_from_spec(a_obj *entry, int depth)
{
    a_unit *unit = nullptr;
    // A form at depth 0 may start a chain of eight specs, at depths 0 to 7; a ninth is refused.
    // Without the limit, a spec whose head names itself would recurse forever, since no unit of
    // that name exists yet.
    if (depth < MAX_SPEC_DEPTH) {
        interp_unit_defaults(cadr(entry));
        unit = interp_unit_at(car(entry), depth + 1);
        interp_unit_defaults(cadr(entry));
    }
    // A failure deep in a chain returns null through every level, so this warning appears once for
    // each spec on the way out.
    if (unit == nullptr)
        read_warning("Failed to create unit from saved spec");
    return unit;
}

// The id the form's "#" binding gives, when it could be the unit's; else 0.
int32_t own_id_of_form(a_obj *form)
{
    // The bindings are scanned ahead of the normal reading because the id is needed while the unit
    // is being made. Nothing is reported here; unit_binding meets the same binding later and warns
    // about a bad id.
    for (a_obj *rest = cdr(form); consp(rest); rest = cdr(rest)) {
        a_obj *binding = car(rest);
        if (is_binding(binding) && binding_keyword(binding) == K_HASH) {
            int id = simple_value(binding);
            // The first "#" binding decides. If its id is not positive, too high or already taken,
            // the answer is 0, and a second "#" binding is not tried.
            return id > 0 && id <= MAX_UNIT_ID && unit_with_id(id) == nullptr ? id : 0;
        }
    }
    return 0;
}

// The unit the head names or makes, or null after a warning.  Once no id
// is left to give, a unit made takes the form's own id when it has one.
a_unit *unit_of_head(a_obj *head, int depth, int32_t own_id)
{
    // The kind of the head decides: a symbol is a unit type and makes a new unit, while a string
    // or number first looks for an existing unit and falls back to a saved spec. A unit made
    // directly starts on side 0 and gets its real side later in interp_unit_at.
    if (symbolp(head)) {
        int u = utype_from_symbol(head);
        if (u < 0) {
            read_warning("\"%s\" not a known unit type, skipping the form", c_string(head));
            return nullptr;
        }
        // Per-type arrays are sized when the first unit is made.
        if (canaddutype)
            disallow_more_unit_types();
        // A unit read before any side form belongs to the independents,
        // whose record is made as a side form would make it: its arrays per
        // material and advance type are sized now, so those kinds close too.
        if (indepside == nullptr || nextsideid == 0) {
            disallow_more_material_types();
            disallow_more_advance_types();
            create_side();
        }
        // The form's own id is used only when the automatic ids have run out. Normally the unit
        // gets the next automatic id here and interp_unit_at changes it to the "#" id at the end.
        a_unit *unit = nextid > highest_unit_id && own_id > 0 ? create_unit_with_id(u, 0, own_id)
                                                              : create_unit(u, 0);
        if (unit == nullptr) {
            read_warning("Failed to create a unit, skipping the form");
            return nullptr;
        }
        // Unit arrays such as supply and production are indexed by material type, so no material
        // type may be added once a unit exists.
        canaddmtype = 0;
        return unit;
    }
    if (stringp(head)) {
        const char *name = c_string(head);
        // Existing units come before specs, so after a spec has made a unit with its name, a
        // second form with that name refers to the same unit and makes no new one.
        a_unit *unit = find_unit_by_name(name);
        if (unit != nullptr)
            return unit;
        if (!have_unit_specs()) {
            read_warning("No unit named \"%s\", skipping the form", name);
            return nullptr;
        }
        // The search reports a malformed binding itself, so two messages can come from one failed
        // lookup: the syntax error and the warning below.
        a_obj *entry = find_unit_spec_by_name(name);
        if (entry == lispnil) {
            read_warning("No unit spec named \"%s\", skipping the form", name);
            return nullptr;
        }
        return unit_from_spec(entry, depth);
    }
    if (numberp(head)) {
        int n = c_number(head);
        a_unit *unit = find_unit_by_number(n);
        if (unit != nullptr)
            return unit;
        if (!have_unit_specs()) {
            read_warning("No unit numbered %d, skipping the form", n);
            return nullptr;
        }
        a_obj *entry = find_unit_spec_by_number(n);
        if (entry == lispnil) {
            read_warning("No unit spec numbered %d, skipping the form", n);
            return nullptr;
        }
        return unit_from_spec(entry, depth);
    }
    read_warning("Unit form head `%s' is not a type, name or number, skipping the form",
                 print_into_readerrbuf(head));
    return nullptr;
}

// The action state, made on first use with the type's acp-per-turn; null
// (after the warning naming what was set) for a type that cannot act.
a_actorstate *actor_state(a_unit *unit, const char *what)
{
    // Callers must test the result, as it stays null for a type that cannot act. A state that
    // already exists is returned untouched, so "acp", "acp0" and "am" can come in any order
    // without resetting each other.
    if (unit->act == nullptr) {
        init_unit_actorstate(unit, 0);
        // Both fields start from the type's value, so a form that gives only "acp" leaves initacp
        // at the type's acp-per-turn.
        if (unit->act != nullptr)
            unit->act->acp = unit->act->initacp = to16(u_acp(unit->type));
    }
    if (unit->act == nullptr)
        read_warning("Unit %s cannot have %s, ignoring attempt to set", unit_desig(unit), what);
    return unit->act;
}

// The extras are made only when a property needs them; units without such properties keep a null
// pointer.
a_unit_extras *extras_of(a_unit *unit)
{
    if (unit->extras == nullptr)
        init_unit_extras(unit);
    return unit->extras;
}

// The side numbered n, or null after "No side numbered".
a_side *numbered_side(int n)
{
    a_side *side = side_n(n);
    if (side == nullptr)
        read_warning("No side numbered %d, ignoring", n);
    return side;
}

// Sides may be written as expressions or symbols, hence the eval; a simple_value read would turn a
// symbol into 0.
int side_value(a_obj *form)
{
    return c_number(eval(form));
}

// What one unit form collects before it changes identity and sides.
struct pending {
    // Zero means that no id was given, and zero or negative ids from a form have no effect,
    // because only ids above 0 are applied.
    int32_t id = 0;
    // -1 leaves the side alone. Both side fields start from the defaults in interp_unit_at and are
    // replaced by the form's side or by "s" and "os" bindings.
    int side = -1;
    int origside = -1;
    // A number binding was read: the unit is entered in the indexes under
    // its final number once, when its bindings are done.
    bool renumbered = false;
};

// Enters a unit whose number a binding set in the indexes.
void index_number(a_unit *unit, pending &later)
{
    if (later.renumbered)
        reindex_unit(unit);
    // Cleared so that a second call for the same form would not enter the unit again.
    later.renumbered = false;
}

// Handles one well-formed binding.
void unit_binding(a_unit *unit, a_obj *binding, pending &later)
{
    int key = binding_keyword(binding);
    // Properties that take more than one value, or a list or expression, clear this flag. For the
    // rest, anything after the first value is reported at the end, as with ("hp" 5 6), where 5 is
    // used and 6 is ignored.
    bool simple = true;
    switch (key) {
    case K_HASH: {
        // The id is only noted, since changing it must wait until all bindings are read. An id
        // that is out of range leaves one noted earlier in place.
        int id = simple_value(binding);
        if (id > MAX_UNIT_ID)
            read_warning("Unit id %d out of range, ignoring", id);
        else
            later.id = id;
        break;
    }
    case K_AT: {
        simple = false;
        a_obj *y = caddr(binding);
        int yvalue = 0;
        if (numberp(y))
            yvalue = c_number(y);
        else
            type_error(y, "not a number");
        // The position is turned from the coordinates of the form into those of the area: with x
        // 10, uxoffset 5 and area.fullx 3, prevx is 12. The sum is done in 64 bits and then
        // clamped, so extreme numbers do not overflow on the way.
        unit->prevx = to16(int64_t{c_number(cadr(binding))} + uxoffset - area.fullx);
        unit->prevy = to16(int64_t{yvalue} + uyoffset - area.fully);
        break;
    }
    case K_A:
        simple = false;
        if (a_actorstate *act = actor_state(unit, "action"))
            interp_action(&act->nextaction, cadr(binding));
        break;
    case K_ACP:
        if (a_actorstate *act = actor_state(unit, "acp"))
            act->acp = to16(simple_value(binding));
        break;
    case K_ACP0:
        if (a_actorstate *act = actor_state(unit, "acp0"))
            act->initacp = to16(simple_value(binding));
        break;
    case K_AM:
        if (a_actorstate *act = actor_state(unit, "am"))
            act->actualmoves = to16(simple_value(binding));
        break;
    case K_APPEAR: {
        simple = false;
        // The offsets are optional and depend on their order: ("appear" 5 2 -1) sets appear 5, dx
        // 2 and dy -1. A dy is read only after a dx, and missing offsets keep their earlier
        // values.
        a_unit_extras *extras = extras_of(unit);
        extras->appear = to16(simple_value(binding));
        a_obj *rest = cddr(binding);
        if (numberp(car(rest))) {
            extras->appear_dx = to16(c_number(car(rest)));
            rest = cdr(rest);
            if (numberp(car(rest)))
                extras->appear_dy = to16(c_number(car(rest)));
        }
        break;
    }
    case K_CP: unit->cp = to16(simple_value(binding)); break;
    case K_CREATION_ID: unit->creation_id = simple_value(binding); break;
    case K_CXP: unit->cxp = to16(simple_value(binding)); break;
    case K_DISAPPEAR: extras_of(unit)->disappear = to16(simple_value(binding)); break;
    case K_HP: unit->hp = unit->hp2 = to16(simple_value(binding)); break;
    case K_IN: unit->transport_spec = cadr(binding); break;
    case K_M:
        simple = false;
        interp_mtype_value_list(unit->supply, cdr(binding));
        break;
    case K_MO: unit->morale = to16(simple_value(binding)); break;
    case K_N: {
        a_obj *value = cadr(binding);
        if (stringp(value) || symbolp(value))
            copy_unit_name(unit, c_string(value));
        break;
    }
    case K_NB:
        // Written at once but indexed only after the last binding, so a form with two "nb"
        // bindings enters the unit under the second number alone.
        unit->number = simple_value(binding);
        later.renumbered = true;
        break;
    case K_OPINIONS:
        simple = false;
        if (unit->opinions == nullptr)
            init_unit_opinions(unit, numsides + 1);
        if (unit->opinions == nullptr)
            read_warning("Unit %s cannot have opinions, ignoring attempt to set", unit_desig(unit));
        else
            interp_side_value_list(unit->opinions, cdr(binding), MAXSIDES + 1);
        break;
    case K_OS:
        simple = false;
        // Kept for later because the original side falls back to the unit's final side, which is
        // not known until the bindings are done.
        later.origside = side_value(cadr(binding));
        break;
    case K_PLAN:
        simple = false;
        interp_unit_plan(unit, cdr(binding));
        break;
    case K_POINT_VALUE: extras_of(unit)->point_value = to16(simple_value(binding)); break;
    case K_PRIORITY: extras_of(unit)->priority = to16(simple_value(binding)); break;
    case K_S:
        simple = false;
        later.side = side_value(cadr(binding));
        break;
    case K_SIDES:
        simple = false;
        // The list is kept as read, with no evaluation or check at this point.
        extras_of(unit)->sides = cdr(binding);
        break;
    case K_SIZE: unit->size = to16(simple_value(binding)); break;
    case K_REACH: unit->reach = to16(simple_value(binding)); break;
    case K_USEDCELLS: unit->usedcells = to16(simple_value(binding)); break;
    case K_MAXCELLS: unit->maxcells = to16(simple_value(binding)); break;
    case K_CURADV: unit->curadvance = to16(simple_value(binding)); break;
    case K_POPUL: unit->population = simple_value(binding); break;
    case K_PROD:
        simple = false;
        interp_mtype_value_list(unit->production, cdr(binding));
        break;
    case K_AUTOBUILD: unit->autobuild = to16(simple_value(binding)); break;
    case K_AUTORESEARCH: unit->autoresearch = to16(simple_value(binding)); break;
    case K_AUTOPLAN: unit->autoplan = to16(simple_value(binding)); break;
    case K_CPSTASH: unit->cp_stash = to16(simple_value(binding)); break;
    case K_SYM:
        extras_of(unit)->sym = cadr(binding);
        reindex_unit(unit);
        break;
    case K_TP:
        simple = false;
        if (unit->tooling == nullptr)
            init_unit_tooling(unit);
        interp_utype_value_list(unit->tooling, cdr(binding));
        break;
    case K_TRK:
        simple = false;
        interp_side_mask_list(&unit->tracking, cdr(binding));
        break;
    case K_Z: unit->z = to16(simple_value(binding)); break;
    default:
        unknown_property_warning("unit", unit_desig(unit), c_string(car(binding)));
        break;
    }
    if (simple && cddr(binding) != lispnil)
        read_warning("Extra junk in the %s property of %s, ignoring",
                     c_string(car(binding)), unit_desig(unit));
}

a_unit *interp_unit_at(a_obj *form, int depth)
{
    // In this mode nothing is created and null is returned, the same answer as for a failure, so a
    // caller cannot tell the two apart by the result.
    if (!g_create_units()) {
        save_unit_spec(form);
        return nullptr;
    }
    debug_form("Reading a unit from ", form);
    // After a null the reason has already been reported and the form is dropped whole.
    a_unit *unit = unit_of_head(car(form), depth, own_id_of_form(form));
    if (unit == nullptr)
        return nullptr;
    pending later;
    later.side = default_unit_side;
    later.origside = default_unit_origside;
    // Negative defaults mean that none is set, so 0 is a usable default. They are applied before
    // the bindings, which can then override them.
    if (default_unit_cp >= 0)
        unit->cp = default_unit_cp;
    if (default_unit_hp >= 0)
        unit->hp = unit->hp2 = default_unit_hp;
    if (default_unit_cxp >= 0)
        unit->cxp = default_unit_cxp;
    init_supply(unit);
    if (default_tooling != nullptr) {
        // Tooling is made only if some default is above 0. When one is, the whole row is copied,
        // zeros included.
        bool any = false;
        for (int u = 0; u < numutypes; ++u)
            any = any || default_tooling[u] > 0;
        if (any) {
            if (unit->tooling == nullptr)
                init_unit_tooling(unit);
            for (int u = 0; u < numutypes; ++u)
                unit->tooling[u] = default_tooling[u];
        }
    }
    a_obj *rest = cdr(form);
    // Position and side may follow the head without keywords, in the order x, y, side. In (TYPE 4
    // 5 1 ...) the position comes from 4 and 5 and the side is 1; a side number therefore needs
    // both coordinates before it.
    if (numberp(car(rest))) {
        unit->prevx = to16(int64_t{c_number(car(rest))} + uxoffset - area.fullx);
        rest = cdr(rest);
        if (numberp(car(rest))) {
            unit->prevy = to16(int64_t{c_number(car(rest))} + uyoffset - area.fully);
            rest = cdr(rest);
        }
    }
    // A nil in this place is not taken as a side; it goes on to the loop below, where it fails as
    // a binding.
    if (rest != lispnil && !consp(car(rest)) && car(rest) != lispnil) {
        later.side = side_value(car(rest));
        rest = cdr(rest);
    }
    for (; rest != lispnil; rest = cdr(rest)) {
        a_obj *binding = car(rest);
        if (!is_binding(binding)) {
            syntax_error(binding, "property binding");
            // What earlier bindings wrote directly to the unit stays, so its number still has to
            // be indexed. The id and sides collected so far are not applied on this path.
            index_number(unit, later);
            return unit;
        }
        unit_binding(unit, binding, later);
    }
    index_number(unit, later);
    if (later.id > 0) {
        a_unit *other = find_unit(later.id);
        // The unit may already hold this id, because unit_of_head can create it with the form's
        // own id; that is no conflict.
        if (other != nullptr && other != unit)
            init_error("Id %d already in use by %s", later.id, unit_desig(other));
        set_unit_id(unit, later.id);
        // Keeps nextid above every id set here: id 50 moves a nextid of 12 to 51, while a nextid
        // of 80 stays. Without this a later automatic id could repeat one from a form.
        if (int64_t{later.id} + 1 > nextid)
            nextid = later.id + 1;
    }
    if (later.side >= 0) {
        if (a_side *side = numbered_side(later.side))
            set_unit_side(unit, side);
    }
    // Read after the side was set, so without an "os" value, or with one that names no side, the
    // original side equals the unit's new side.
    a_side *origside = unit->side;
    if (later.origside >= 0) {
        if (a_side *side = numbered_side(later.origside))
            origside = side;
    }
    set_unit_origside(unit, origside);
    if (Debug && dfp != nullptr)
        fprintf(dfp, "  Got %s\n", unit_desig(unit));
    return unit;
}

}  // namespace

// Depth 0 marks a form from the input. Null means that the form was saved as a spec or that no
// unit came of it.
a_unit *interp_unit(a_obj *form)
{
    return interp_unit_at(form, 0);
}

a_obj *find_unit_spec_by_name(const char *name)
{
    if (!have_unit_specs())
        return lispnil;
    // Specs may have been added since the last search, so the index is brought up to date before
    // each lookup.
    catch_up_specs();
    return spec_found_at(name != nullptr ? first_place(specs_seen.names, std::string(name)) : -1);
}

a_obj *find_unit_spec_by_number(int number)
{
    if (!have_unit_specs())
        return lispnil;
    catch_up_specs();
    return spec_found_at(first_place(specs_seen.numbers, static_cast<int32_t>(number)));
}

// catch_up_specs compares only the address of the first cell, so a new list that happened to reuse
// it would pass for the old one. Clearing the index forces a full rebuild; unit_specs itself is
// not touched.
void reset_unit_reading() { specs_seen = spec_index{}; }

// Actions, plans, tasks and goals
// -------------------------------

void interp_action(a_action *action, a_obj *form)
{
    a_obj *name = car(form);
    // A form without a usable name, or with an unknown action type, returns silently and leaves
    // the action as it was.
    if (!symbolp(name) && !stringp(name))
        return;
    int type = lookup_action_type(c_string(name));
    if (type < 0)
        return;
    action->type = type;
    const char *letters = actiondefns[type].argtypes;
    a_obj *rest = cdr(form);
    constexpr int most = sizeof(action->args) / sizeof(action->args[0]);
    // Reading stops at the shortest of three: the room in args, the letters the action type
    // defines, and the values given. For a type with two letters, a third value is not an argument
    // but the actee read below.
    for (int i = 0; i < most && letters[i] != '\0' && rest != lispnil; ++i) {
        if (!numberp(car(rest))) {
            syntax_error(form, "action arg must be a number");
            return;
        }
        action->args[i] = c_number(car(rest));
        rest = cdr(rest);
    }
    if (consp(rest))
        action->actee = c_number(car(rest));
}

void interp_unit_plan(a_unit *unit, a_obj *form)
{
    // A plan the unit already has is updated in place, so only properties named in this form
    // change. A new one starts with aicontrol and supply_alarm on, and it is attached to the unit
    // before any binding is read.
    a_plan *plan = unit->plan;
    if (plan == nullptr) {
        plan = allocate_plan();
        plan->aicontrol = 1;
        plan->supply_alarm = 1;
        unit->plan = plan;
    }
    a_obj *head = car(form);
    if (!symbolp(head)) {
        syntax_error(form, "plan type must be a symbol");
        return;
    }
    plan->type = lookup_plan_type(c_string(head));
    a_obj *rest = cdr(form);
    if (numberp(car(rest))) {
        plan->creation_turn = to16(c_number(car(rest)));
        rest = cdr(rest);
    }
    for (; rest != lispnil; rest = cdr(rest)) {
        a_obj *binding = car(rest);
        if (!is_binding(binding)) {
            syntax_error(binding, "property binding");
            return;
        }
        // Computed for every binding, though the goal and task cases ignore it and read the list
        // themselves.
        int16_t value = to16(plan_value(cadr(binding)));
        switch (binding_keyword(binding)) {
        case K_AI_CONTROL: plan->aicontrol = value; break;
        case K_ASLEEP: plan->asleep = value; break;
        case K_DELAYED: plan->delayed = value; break;
        case K_FINAL_TURN: plan->final_turn = value; break;
        case K_FORMATION:
            // The old goal is released before its place is filled again. If the new goal cannot be
            // read, interp_goal returns null and the plan has none.
            release_goal(plan->formation);
            plan->formation = interp_goal(cdr(binding));
            break;
        case K_GOAL:
            release_goal(plan->goal);
            plan->goal = interp_goal(cdr(binding));
            break;
        case K_INITIAL_TURN: plan->initial_turn = value; break;
        case K_RESERVE: plan->reserve = value; break;
        case K_SUPPLY_ALARM: plan->supply_alarm = value; break;
        case K_SUPPLY_IS_LOW: plan->supply_is_low = value; break;
        case K_TASKS: {
            a_task *first = nullptr;
            a_task *last = nullptr;
            for (a_obj *t = cdr(binding); t != lispnil; t = cdr(t)) {
                a_task *task = interp_task(car(t));
                // A task that cannot be read is left out and the others keep their order: of three
                // tasks with a bad second one, the first is linked to the third.
                if (task == nullptr)
                    continue;
                task->next = nullptr;
                if (last != nullptr)
                    last->next = task;
                else
                    first = task;
                last = task;
            }
            // A second binding replaces the agenda read before.
            clear_task_agenda(unit);
            plan->tasks = first;
            break;
        }
        case K_WAIT: plan->waitingfortasks = value; break;
        case K_WAIT_TRANSPORT: plan->wait_transport = value; break;
        default:
            unknown_property_warning("unit plan", unit_desig(unit), c_string(car(binding)));
            break;
        }
    }
}

a_task *interp_task(a_obj *form)
{
    a_obj *name = car(form);
    if (!symbolp(name)) {
        syntax_error(form, "task type must be a symbol");
        return nullptr;
    }
    int type = lookup_task_type(c_string(name));
    if (type < 0) {
        read_warning("Task type `%s' not recognized", c_string(name));
        return nullptr;
    }
    a_task *task = create_task(type);
    a_obj *rest = cdr(form);
    // Leading numbers fill the two counters before any argument: 3 1 7 8 gives execnum 3, retrynum
    // 1 and the arguments 7 and 8. Arguments can therefore be given only after both counters.
    if (numberp(car(rest))) {
        task->execnum = to16(c_number(car(rest)));
        rest = cdr(rest);
        if (numberp(car(rest))) {
            task->retrynum = to16(c_number(car(rest)));
            rest = cdr(rest);
        }
    }
    constexpr int most = sizeof(task->args) / sizeof(task->args[0]);
    const int nargs = task_saved_arg_count(type);
    for (int i = 0; i < most && i < nargs && rest != lispnil; ++i) {
        if (!numberp(car(rest))) {
            syntax_error(form, "task arg must be a number");
            // The task is not linked into any plan yet, so it must be freed here.
            free_task(task);
            return nullptr;
        }
        task->args[i] = c_number(car(rest));
        rest = cdr(rest);
    }
    // Surplus values bring only a warning, and the task is still returned.
    if (rest != lispnil)
        read_warning("Excess args for task %s", task_desig(task));
    return task;
}

a_goal *interp_goal(a_obj *form)
{
    // The form has no keyword of its own: callers pass the cdr of the binding, which is side, tf,
    // goal type and then the arguments. These checks come before create_goal, so the early returns
    // have nothing to release.
    a_obj *sideobj = car(form);
    if (!numberp(sideobj)) {
        syntax_error(form, "goal side must be a number");
        return nullptr;
    }
    a_obj *tf = cadr(form);
    if (!numberp(tf)) {
        syntax_error(form, "goal tf must be a number");
        return nullptr;
    }
    a_obj *name = caddr(form);
    if (!symbolp(name)) {
        syntax_error(form, "goal type must be a symbol");
        return nullptr;
    }
    a_side *side = numbered_side(c_number(sideobj));
    if (side == nullptr)
        return nullptr;
    int type = lookup_goal_type(c_string(name));
    a_goal *goal = create_goal(type, side, c_number(tf));
    const char *letters = goaldefns[type].argtypes;
    a_obj *rest = cdddr(form);
    constexpr int most = sizeof(goal->args) / sizeof(goal->args[0]);
    for (int i = 0; letters != nullptr && i < most && letters[i] != '\0' && rest != lispnil; ++i) {
        a_obj *arg = car(rest);
        if (!numberp(arg) && !(letters[i] == 'U' && stringp(arg))) {
            syntax_error(form, "goal arg must be a number");
            release_goal(goal);
            return nullptr;
        }
        goal->args[i] = c_number(arg);
        rest = cdr(rest);
    }
    if (rest != lispnil)
        read_warning("Excess args for goal %s", goal_desig(goal));
    return goal;
}

// Scorekeepers, past units and history events
// -------------------------------------------

void interp_scorekeeper(a_obj *form)
{
    a_obj *rest = cdr(form);
    int id = 0;
    if (numberp(car(rest))) {
        id = c_number(car(rest));
        rest = cdr(rest);
        // Too high an id is treated as if none had been given: a new scorekeeper is made and keeps
        // the id it was created with.
        if (id > INT16_MAX) {
            read_warning("Scorekeeper id %d out of range, ignoring", id);
            id = 0;
        }
    }
    // An id already in use selects that scorekeeper for an update, and properties the form does
    // not mention keep their values. With no positive id a new one is always made.
    a_scorekeeper *keeper = id > 0 ? find_scorekeeper(id) : nullptr;
    if (keeper == nullptr) {
        keeper = create_scorekeeper();
        if (id > 0)
            set_scorekeeper_id(keeper, id);
    }
    for (; rest != lispnil; rest = cdr(rest)) {
        a_obj *binding = car(rest);
        if (!is_binding(binding)) {
            syntax_error(binding, "property binding");
            return;
        }
        a_obj *value = cadr(binding);
        switch (binding_keyword(binding)) {
        case K_TITLE: keeper->title = copy_game_text(c_string(value)); break;
        // This and the other conditions and the body are stored as unevaluated forms; only the
        // title is copied as text.
        case K_WHEN: keeper->when = value; break;
        case K_APPLIES_TO: keeper->applies_to = value; break;
        case K_KNOWN_TO: keeper->known_to = value; break;
        case K_TRIGGER: keeper->trigger = value; break;
        case K_TRIGGERED: keeper->triggered = to16(c_number(value)); break;
        case K_INITIAL: keeper->initial = c_number(value); break;
        case K_DO: keeper->body = value; break;
        case K_NOTES: keeper->notes = value; break;
        default:
            unknown_property_warning("scorekeeper", "??", c_string(car(binding)));
            break;
        }
    }
}

void interp_past_unit(a_obj *form)
{
    debug_form("Reading a past unit from ", form);
    a_obj *rest = cdr(form);
    a_obj *idobj = car(rest);
    if (!numberp(idobj)) {
        type_error(idobj, "id not a number");
        return;
    }
    int32_t id = c_number(idobj);
    // Past ids run down from -2; the next automatic one is one below.
    if (id > -2 || id == INT32_MIN) {
        read_warning("bad exu");
        return;
    }
    rest = cdr(rest);
    // The type is checked before the history is started or a record made, so a form with a bad id
    // or type changes nothing.
    int u = utype_from_symbol(car(rest));
    if (u < 0) {
        read_warning("bad exu");
        return;
    }
    // The log starts empty on its first event, past units included; a
    // saved game lists its past units before its events.
    if (history == nullptr)
        init_history();
    // A second past unit of one id could never be found by it.
    if (find_past_unit(id) != nullptr) {
        read_warning("Past unit id %d already in use, skipping the form", id);
        return;
    }
    a_pastunit *past = create_past_unit(u, id);
    // Independents are the fallback, kept when the form gives no side or one that does not exist.
    past->side = indepside;
    rest = cdr(rest);
    if (numberp(car(rest))) {
        past->x = to16(c_number(car(rest)));
        rest = cdr(rest);
        if (numberp(car(rest))) {
            past->y = to16(c_number(car(rest)));
            rest = cdr(rest);
        }
    }
    // An element that is no list is the side here, after the optional x and y, and it is evaluated
    // like a unit's side.
    if (rest != lispnil && !consp(car(rest))) {
        int n = side_value(car(rest));
        a_side *side = side_n(n);
        if (side == nullptr)
            read_warning("No side numbered %d, using the independents", n);
        else
            past->side = side;
        rest = cdr(rest);
    }
    for (; rest != lispnil; rest = cdr(rest)) {
        a_obj *binding = car(rest);
        // The past unit is already made at this point, so a malformed binding only ends the
        // reading of further properties.
        if (!is_binding(binding)) {
            syntax_error(binding, "property binding");
            return;
        }
        a_obj *value = cadr(binding);
        switch (binding_keyword(binding)) {
        case K_N: past->name = copy_game_text(c_string(value)); break;
        case K_NB: past->number = c_number(value); break;
        case K_Z: past->z = to16(c_number(value)); break;
        default:
            unknown_property_warning("exu", "??", c_string(car(binding)));
            break;
        }
    }
}

void interp_history_event(a_obj *form)
{
    debug_form("Reading a hist event from ", form);
    // The order is fixed: date, type, observers, then the event's data. All three leading values
    // are checked before the event is created, so a rejected form leaves no trace in the history.
    a_obj *rest = cdr(form);
    a_obj *date = car(rest);
    if (!numberp(date)) {
        type_error(date, "date not a number");
        return;
    }
    a_obj *typeobj = cadr(rest);
    if (!symbolp(typeobj)) {
        type_error(typeobj, "type not a symbol");
        return;
    }
    int type = -1;
    for (int i = 0; i < NUMHEVTTYPES; ++i) {
        // The match is exact, upper and lower case included.
        if (strcmp(hevtdefns[i].name, c_string(typeobj)) == 0) {
            type = i;
            break;
        }
    }
    if (type < 0) {
        read_warning("Historical event type `%s' not recognized", c_string(typeobj));
        return;
    }
    a_obj *obs = caddr(rest);
    int32_t observers;
    if (numberp(obs)) {
        observers = c_number(obs);
    } else if (symbolp(obs) && keyword_code(c_string(obs)) == K_ALL) {
        // The keyword for all is stored as -1; a number is stored as given.
        observers = -1;
    } else {
        syntax_error(form, "bad hevt observers");
        return;
    }
    a_histevent *event = create_historical_event(type);
    event->start_date = to16(c_number(date));
    event->observers = observers;
    rest = cdddr(rest);
    // At most MAXHEVTPARMS values are taken, and further ones are dropped without a message. A
    // shorter list leaves the remaining data as create_historical_event set it.
    for (int i = 0; i < MAXHEVTPARMS && rest != lispnil; ++i) {
        event->data[i] = c_number(car(rest));
        rest = cdr(rest);
    }
    // Appended last, once the event is filled in, so events enter the history in the order in
    // which their forms are read.
    append_historical_event(event);
}
