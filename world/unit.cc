// Unit records, the pool, creation and type change.  Placement in cells and
// transports is in unitplace.cc.
//
// The pool hands out records from blocks of UNIT_BLOCK_SIZE that are kept
// for the run; the blocks are remembered only so that the reset can give
// them back.  The id index maps every id given out to its record, so that
// finding a unit by id does not walk the list; the lookups keep it.
#include "world/unit.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "setup/init.h"
#include "turns/run.h"
#include "rules/rules.h"
#include "world/history.h"
#include "world/side.h"
#include "world/view.h"
#include "world/world.h"

a_unit *unitlist = nullptr;
a_unit *freeunits = nullptr;
int32_t nextid = 1;
int32_t numunits = 0;
uint64_t unit_regroupings = 0;
int32_t numliveunits = 0;
int32_t *numlivebytype = nullptr;
int16_t *completenesses = nullptr;

namespace {

// Every block of records made, for the reset.
// Never destroyed, so that what it owns stays reachable to the end of
// the process, where the leak checker looks.
std::vector<a_unit *> &unit_blocks = *new std::vector<a_unit *>;
// Whether running out of ids has been reported.
bool ids_exhausted_reported = false;

int16_t clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// X(t): the most acp a unit of the type holds.
int acp_ceiling(int u)
{
    return u_acp_max(u) >= 0 ? u_acp_max(u) : u_acp(u);
}

void free_unit_arrays(a_unit *unit)
{
    free(unit->supply);
    free(unit->production);
    free(unit->tooling);
    free(unit->opinions);
    free(unit->act);
    free(unit->extras);
    // Plans belong to the plan code, which gives them back its own way.
}

}  // namespace

void init_units()
{
    unitlist = nullptr;
    allocate_unit_block();
    init_side_unithead(indepside);
}

void allocate_unit_block()
{
    auto *block = static_cast<a_unit *>(xmalloc(UNIT_BLOCK_SIZE * sizeof(a_unit)));
    unit_blocks.push_back(block);
    for (int i = 0; i < UNIT_BLOCK_SIZE; ++i) {
        block[i].id = -1;
        block[i].next = (i + 1 < UNIT_BLOCK_SIZE) ? &block[i + 1] : nullptr;
    }
    freeunits = block;
    if (Debug)
        debug_printf("Allocated space for %d units.\n", UNIT_BLOCK_SIZE);
}

a_unit *create_bare_unit(int type)
{
    if (freeunits == nullptr)
        allocate_unit_block();
    a_unit *unit = freeunits;
    freeunits = unit->next;
    unit->type = static_cast<int16_t>(type);
    unit->id = -1;
    return unit;
}

namespace {

// A new unit with the id, or with the next one when id is 0.
a_unit *make_unit(int type, int make_actor, int32_t id)
{
    assert(type >= 0 && type < numutypes);
    if (numlivebytype == nullptr) {
        numlivebytype = static_cast<int32_t *>(xmalloc(numutypes * sizeof(int32_t)));
        completenesses = static_cast<int16_t *>(xmalloc(numutypes * sizeof(int16_t)));
        for (int u = 0; u < numutypes; ++u)
            completenesses[u] = static_cast<int16_t>(u_cp(u) / divisor_of(u_parts(u)));
    }
    if (u_type_in_game_max(type) >= 0 && numlivebytype[type] >= u_type_in_game_max(type))
        return nullptr;
    if (g_units_in_game_max() >= 0 && numliveunits >= g_units_in_game_max())
        return nullptr;
    if (id == 0 && nextid > highest_unit_id) {
        if (!ids_exhausted_reported)
            run_warning("No more unit ids");
        ids_exhausted_reported = true;
        return nullptr;
    }
    a_unit *unit = create_bare_unit(type);
    if (id == 0)
        id = nextid;
    set_unit_id(unit, id);
    if (id >= nextid)
        nextid = id + 1;
    unit->name = nullptr;
    unit->number = 0;
    unit->x = unit->y = -1;
    unit->z = 0;
    unit->side = unit->origside = indepside;
    unit->hp = unit->hp2 = static_cast<int16_t>(u_hp_max(type));
    unit->cp = static_cast<int16_t>(u_cp(type));
    unit->transport = nullptr;
    if (nummtypes > 0) {
        if (unit->supply == nullptr)
            unit->supply = static_cast<int16_t *>(xmalloc(nummtypes * sizeof(int16_t)));
        for (int m = 0; m < nummtypes; ++m)
            unit->supply[m] = 0;
        free(unit->production);
        unit->production = static_cast<int16_t *>(xmalloc(nummtypes * sizeof(int16_t)));
    }
    free(unit->tooling);
    unit->tooling = nullptr;
    free(unit->opinions);
    unit->opinions = nullptr;
    if (make_actor) {
        init_unit_actorstate(unit, 1);
        init_unit_plan(unit);
    } else {
        free(unit->act);
        unit->act = nullptr;
        if (unit->plan != nullptr)
            free_plan(unit);
        unit->plan = nullptr;
    }
    if (unit->extras != nullptr)
        init_unit_extras(unit);
    unit->occupant = unit->nexthere = nullptr;
    unit->theater = nullptr;
    unit->creation_id = 0;
    unit->transport_spec = lispnil;
    unit->prevx = unit->prevy = -1;
    unit->size = default_size;
    unit->reach = static_cast<int16_t>(u_reach(type));
    unit->usedcells = default_usedcells;
    unit->maxcells = default_maxcells;
    unit->population = default_population;
    unit->curadvance = default_curadvance;
    unit->autobuild = unit->autoresearch = unit->autoplan = 0;
    unit->cp_stash = unit->buildingdone = unit->researchdone = unit->busy = 0;
    unit->cxp = unit->morale = 0;
    unit->tracking = 0;
    unit->flags = 0;
    unit->supply_flow = unit->supply_connectedness = 0;
    unit->prev = unit->next = unit;
    insert_unit_after(indepside->unithead, unit);
    unit->unitlist_next = unitlist;
    unitlist = unit;
    index_new_unit(unit);
    ++numunits;
    ++unit_regroupings;
    ++numliveunits;
    ++numlivebytype[type];
    return unit;
}

}  // namespace

a_unit *create_unit(int type, int make_actor)
{
    return make_unit(type, make_actor, 0);
}

a_unit *create_unit_with_id(int type, int make_actor, int32_t id)
{
    assert(id > 0 && id <= highest_unit_id && unit_with_id(id) == nullptr);
    return make_unit(type, make_actor, id);
}

void init_unit_tooling(a_unit *unit)
{
    assert(unit->tooling == nullptr);
    unit->tooling = static_cast<int16_t *>(xmalloc(numutypes * sizeof(int16_t)));
}

void init_unit_opinions(a_unit *unit, int n)
{
    if (u_opinion_max(unit->type) == u_opinion_min(unit->type)) {
        free(unit->opinions);
        unit->opinions = nullptr;
        return;
    }
    // Arrays hold at least every possible side number, so that the copy
    // below never reads past an array made while there were fewer sides.
    int entries = std::max(n, MAXSIDES + 1);
    if (unit->opinions != nullptr) {
        if (n > numsides) {
            // Side numbers run from 0 (the independents) to numsides: every
            // one of them keeps its value.
            auto *fresh = static_cast<int16_t *>(xmalloc(entries * sizeof(int16_t)));
            for (int i = 0; i <= numsides && i <= MAXSIDES; ++i)
                fresh[i] = unit->opinions[i];
            free(unit->opinions);
            unit->opinions = fresh;
        }
        return;
    }
    if (n > 0)
        unit->opinions = static_cast<int16_t *>(xmalloc(entries * sizeof(int16_t)));
}

void init_unit_actorstate(a_unit *unit, int reset_acp)
{
    int u = unit->type;
    if ((u_acp(u) > 0 || u_acp_independent(u)) && unit->cp >= 0) {
        if (unit->act != nullptr)
            *unit->act = a_actorstate{};
        else
            unit->act = static_cast<a_actorstate *>(xmalloc(sizeof(a_actorstate)));
        if (reset_acp)
            unit->act->initacp = unit->act->acp = clamp16(u_acp_min(u) - 1);
        unit->act->nextaction.type = 0;
    } else {
        free(unit->act);
        unit->act = nullptr;
    }
}

void init_unit_extras(a_unit *unit)
{
    if (unit->extras == nullptr)
        unit->extras = static_cast<a_unit_extras *>(xmalloc(sizeof(a_unit_extras)));
    a_unit_extras *x = unit->extras;
    x->point_value = x->appear = x->appear_dx = x->appear_dy = -1;
    x->disappear = x->priority = -1;
    x->sym = lispnil;
    x->sides = lispnil;
    reindex_unit(unit);
}

namespace {

// Whether a unit of the new type can stay where the unit is; false when
// the unit is doomed.  May take the unit out of its transport into the
// transport's cell.
bool new_type_can_stay(a_unit *unit, int newtype)
{
    if (unit->transport != nullptr) {
        if (type_can_occupy_without(newtype, unit->transport, unit))
            return true;
        int x = unit->x, y = unit->y;
        if (in_area(x, y) && type_can_occupy_cell(newtype, x, y)
            && type_survives_in_cell(newtype, x, y)) {
            leave_cell(unit);
            // The cell is entered under the old type, which may not fit
            // where the new one does; a unit left in no cell is lost.
            return enter_cell(unit, x, y) == 1;
        }
        return false;
    }
    // A unit in no cell has nowhere it could fail to fit.
    if (!in_area(unit->x, unit->y))
        return true;
    return type_can_occupy_cell_without(newtype, unit->x, unit->y, unit)
           && type_survives_in_cell(newtype, unit->x, unit->y);
}

bool trusts_side_number(a_side *side, int n)
{
    return side->trusts != nullptr && n >= 0 && n <= MAXSIDES && side->trusts[n] != 0;
}

// The side the unit of its new type goes to, or null when none takes it.
a_side *fallback_side(a_unit *unit, int newtype, a_side *newside)
{
    a_unit *transport = unit->transport;
    if (newside != nullptr && type_allowed_on_side(newtype, newside)) {
        if (transport == nullptr)
            return newside;
        a_side *tside = transport->side;
        if (tside != nullptr
            && (trusts_side_number(tside, newside->id)
                || (tside == indepside && uu_can_enter_indep(newtype, transport->type))))
            return newside;
    }
    if (type_allowed_on_side(newtype, indepside)) {
        if (transport == nullptr)
            return indepside;
        a_side *tside = transport->side;
        if (tside != nullptr
            && (tside == indepside || trusts_side_number(tside, indepside->id)))
            return indepside;
    }
    return nullptr;
}

}  // namespace

void change_unit_type(a_unit *unit, int newtype, int reason, a_side *newside)
{
    if (unit == nullptr) {
        run_error("Tried to change the type of a null unit.");
        return;
    }
    if (newtype == unit->type)
        return;
    assert(newtype >= 0 && newtype < numutypes);
    int oldtype = unit->type;
    int oldhp = unit->hp;
    bool hadact = unit->act != nullptr;
    int oldacp = hadact ? unit->act->acp : 0;
    if (!new_type_can_stay(unit, newtype)) {
        int x = unit->x, y = unit->y;
        rescue_occupants(unit);
        kill_unit(unit, H_UNIT_VANISHED);
        if (Debug)
            debug_printf("%s killed by type change since new type %s could not sit in (%d, %d)",
                         unit_desig(unit), u_type_name(newtype), x, y);
        return;
    }
    a_unit *transport = unit->transport;
    int x = unit->x, y = unit->y;
    a_pastunit *past = change_unit_to_past_unit(unit);
    if (reason >= 0)
        record_event(reason, ALLSIDES, {past != nullptr ? past->id : 0, unit->id, newtype});
    cover_area(unit->side, unit, transport, x, y, -1, -1);
    all_see_leave(unit, x, y, transport == nullptr);
    unit->type = static_cast<int16_t>(newtype);
    ++unit_regroupings;
    unit_type_changing_in_stack(unit);
    // Action points, scaled to the new type's ceiling.
    if (!hadact) {
        init_unit_actorstate(unit, 0);
        if (unit->act != nullptr)
            unit->act->acp = unit->act->initacp = static_cast<int16_t>(u_acp(newtype));
    } else if (u_acp(newtype) <= 0) {
        init_unit_actorstate(unit, 0);
    } else if (oldacp >= 1) {
        int newx = acp_ceiling(newtype), oldx = acp_ceiling(oldtype);
        unit->act->initacp = static_cast<int16_t>(newx);
        // A unit whose old type held no acp at all was full.
        unit->act->acp = oldx > 0 ? clamp16(oldacp * newx / oldx) : static_cast<int16_t>(newx);
    } else {
        unit->act->acp = unit->act->initacp = static_cast<int16_t>(u_acp(newtype));
    }
    if (unit->act != nullptr)
        unit->act->nextaction.type = 0;
    unit->cp = static_cast<int16_t>(u_cp(newtype));
    unit->hp = clamp16(std::max(oldhp * u_hp_max(newtype) / divisor_of(u_hp_max(oldtype)), 1));
    unit->hp2 = unit->hp;
    a_side *oldside = unit->side;
    if (oldside != nullptr)
        oldside->point_value_valid = 0;
    if (!type_allowed_on_side(newtype, unit->side)) {
        a_side *target = fallback_side(unit, newtype, newside);
        if (target != nullptr)
            change_unit_side(unit, target, reason, nullptr);
        if (target == nullptr || unit->side != target) {
            kill_unit(unit, H_UNIT_VANISHED);
            return;
        }
    }
    assign_unit_number(unit);
    make_up_unit_name(unit);
    if (u_is_transport(newtype))
        update_cancarry_vector(unit->side);
    init_unit_opinions(unit, numsides);
    init_supply(unit);
    init_unit_plan(unit);
    unit->theater = nullptr;
    if (u_advanced(newtype) && !u_advanced(oldtype)) {
        unit->size = default_size;
        unit->reach = static_cast<int16_t>(u_reach(newtype));
        unit->usedcells = default_usedcells;
        unit->maxcells = default_maxcells;
        unit->population = default_population;
        unit->curadvance = default_curadvance;
        unit->autobuild = unit->autoresearch = unit->autoplan = 0;
        unit->cp_stash = 0;
    }
    cover_area(unit->side, unit, transport, -1, -1, x, y);
    if (u_vision_range(newtype) == 0)
        see_adjacent_terrain(unit);
    all_see_occupy(unit, x, y, transport == nullptr);
    count_loss(oldside, oldtype, reason == H_UNIT_WRECKED ? combat_loss : other_loss);
    count_gain(unit->side, newtype, other_gain);
    update_side_display(unit->side, unit->side, 1);
    if (numlivebytype != nullptr) {
        --numlivebytype[oldtype];
        ++numlivebytype[newtype];
    }
}

void insert_unit_after(a_unit *unit, a_unit *newunit)
{
    newunit->next = unit->next;
    newunit->prev = unit;
    unit->next->prev = newunit;
    unit->next = newunit;
}

void unlink_unit(a_unit *unit)
{
    unit->next->prev = unit->prev;
    unit->prev->next = unit->next;
    unit->next = unit->prev = unit;
}

void reset_units()
{
    for (a_unit *block : unit_blocks) {
        for (int i = 0; i < UNIT_BLOCK_SIZE; ++i)
            free_unit_arrays(&block[i]);
        free(block);
    }
    unit_blocks.clear();
    unitlist = nullptr;
    freeunits = nullptr;
    nextid = 1;
    ids_exhausted_reported = false;
    numunits = 0;
    unit_regroupings = 0;
    numliveunits = 0;
    free(numlivebytype);
    numlivebytype = nullptr;
    free(completenesses);
    completenesses = nullptr;
    reset_unit_placement();
}
