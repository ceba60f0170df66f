// Stand-ins for the history, death and side change of units (behind
// world/history.h), until those are written.  Each does the plainest part
// of its description that its callers rely on and that leaves the world
// consistent; none keeps a record of its calls.
#include <cstdlib>
#include <cstring>

#include "core/frontend.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "plans/plans.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Past units made so far, for the reset, and the next past-unit id.
a_pastunit *past_units = nullptr;
int32_t next_past_unit_id = -2;

}  // namespace

// Replaced by the death of units: the unit leaves its cell, has no hit
// points left and no longer counts as living.
void kill_unit(a_unit *unit, int)
{
    if (unit == nullptr || !alive(unit))
        return;
    leave_cell(unit);
    unit->hp = unit->hp2 = 0;
    --numliveunits;
    if (numlivebytype != nullptr && unit->type >= 0 && unit->type < numutypes)
        --numlivebytype[unit->type];
}

// Replaced by the side change of units: occupants first, then a living
// unit in the interior moves into the new side's list with a new number.
void change_unit_side(a_unit *unit, a_side *newside, int reason, a_unit *capturer)
{
    if (unit == nullptr || newside == nullptr || newside == unit->side
        || !type_allowed_on_side(unit->type, newside))
        return;
    if (reason != H_UNIT_WRECKED && reason != H_UNIT_WRECKED_IN_ACCIDENT)
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
            change_unit_side(occ, newside, reason, capturer);
    if (alive(unit) && inside_area(unit->x, unit->y)) {
        a_side *oldside = unit->side;
        cover_area(oldside, unit, unit->transport, unit->x, unit->y, -1, -1);
        unlink_unit(unit);
        if (newside->unithead != nullptr)
            insert_unit_after(newside->unithead, unit);
        unit->side = newside;
        unit->number = 0;
        assign_unit_number(unit);
        cover_area(newside, unit, unit->transport, -1, -1, unit->x, unit->y);
    }
    init_unit_plan(unit);
}

// Replaced by the side change of units.
int unit_trusts_unit(a_unit *unit1, a_unit *unit2)
{
    return unit1->side == unit2->side || trusted_side(unit1->side, unit2->side);
}

// Replaced by the side rules: an empty "possible-sides" allows every side;
// a side class as text allows the sides of that class ("independent" for
// the independents); other expressions allow every side for now.
int type_allowed_on_side(int u, a_side *side)
{
    a_obj *sides = u_possible_sides(u);
    if (sides == nullptr || sides == lispnil || !stringp(sides))
        return 1;
    const char *want = c_string(sides);
    const char *cls = (side == nullptr || side == indepside) ? "independent" : side->sideclass;
    return cls != nullptr && cls[0] != '\0' && strcmp(cls, want) == 0;
}

// Replaced by the history code: a past unit with a fresh negative id; the
// log keeps no references to move yet.
a_pastunit *change_unit_to_past_unit(a_unit *unit)
{
    auto *past = static_cast<a_pastunit *>(calloc(1, sizeof(a_pastunit)));
    if (past == nullptr)
        return nullptr;
    past->type = unit->type;
    past->id = next_past_unit_id--;
    past->name = unit->name;
    past->number = unit->number;
    past->x = unit->x;
    past->y = unit->y;
    past->z = unit->z;
    past->side = unit->side;
    past->next = past_units;
    past_units = past;
    return past;
}

// Replaced by the history code: no log is kept yet.
a_histevent *record_event(int, int, ...) { return nullptr; }

// Replaced by the history code: the side's count for the type and reason.
void count_gain(a_side *side, int u, int reason)
{
    if (side != nullptr && side->gain_counts != nullptr && u >= 0 && u < numutypes)
        ++side->gain_counts[u * num_gain_reasons + reason];
}

void count_loss(a_side *side, int u, int reason)
{
    if (side != nullptr && side->loss_counts != nullptr && u >= 0 && u < numutypes)
        ++side->loss_counts[u * num_loss_reasons + reason];
}

void reset_history()
{
    while (past_units != nullptr) {
        a_pastunit *next = past_units->next;
        free(past_units);
        past_units = next;
    }
    next_past_unit_id = -2;
}
