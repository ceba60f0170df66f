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
