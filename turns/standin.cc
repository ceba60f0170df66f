// Stand-ins for turn execution, behind turns/run.h.
#include "turns/run.h"

#include "core/frontend.h"
#include "core/lisp.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// The plainest part of ending a side's turn: the side is finished.
void finish_turn(a_side *side)
{
    if (side != nullptr)
        side->finishedturn = 1;
}

void kick_out_enemy_users(a_side *, int, int) {}

void update_cancarry_vector(a_side *) {}

int any_people_side_changes = 0;

int people_surrender_chance(int, int, int) { return 0; }

// The plainest part of the change: the cell's people belong to the side.
void change_people_side_around(int x, int y, int, a_side *side)
{
    if (area.people_sides != nullptr && side != nullptr && inside_area(x, y)
        && people_side_at(x, y) != NOSIDE_CELL)
        set_people_side_at(x, y, side_number(side));
}

void update_cell_display_all_sides(int x, int y, int flags)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ui != nullptr || side->remote_ui != nullptr)
            update_cell_display(side, x, y, flags);
}

void allocate_used_cells(a_unit *) {}

void maybe_starve(a_unit *, int) {}

int damaged_acp(a_unit *unit, a_obj *effect)
{
    int acp = 0;
    if (interpolate_in_list(unit->hp, effect, &acp) != 0)
        return unit->act != nullptr ? unit->act->acp : 0;
    return acp;
}
