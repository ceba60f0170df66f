// What strikes units at the start of a turn without any action of theirs:
// spies, accidents, attrition, revolts and surrenders.  The processes
// themselves are declared with the other per-turn processes in
// turns/run2.h; here are their lazy flags and the pieces that the
// processing of lost units uses too.
#pragma once

#include <vector>

#include "core/util.h"

struct a_unit;

// Computes a lazy process flag the first time it is asked, as 1 when some
// answers true, else 0; the debug stream gets "Any <name>: <flag>" once.
template <typename Some> void compute_lazy_flag(short &flag, const char *name, Some some)
{
    if (flag >= 0)
        return;
    flag = some() ? 1 : 0;
    if (Debug)
        debug_printf("Any %s: %d\n", name, flag);
}

// Whether test passes for some index below count.
template <typename Test> bool some_index(int count, Test test)
{
    for (int i = 0; i < count; ++i)
        if (test(i))
            return true;
    return false;
}

// -1 until the process first runs, then 0 or 1 for the rest of the program.
extern short any_spying;
extern short any_accidents;
extern short any_attrition;
extern short any_revolts;
extern short any_surrenders;

// The opinion the unit holds of the side numbered n: the low byte of its
// entry less 128; 0 for a unit without opinions or a number out of range.
int unit_opinion(const a_unit *unit, int n);

// The unit may go over to another side: with force 0 only when its chance
// to revolt comes up; with force 1 in any case.
void unit_revolt(a_unit *unit, int force);

// Whether unit is close enough to other, or sees it well enough, to take
// its surrender.
bool surrender_visible(a_unit *unit, a_unit *other);

// The units of the cell's stack (not their occupants) as they stand now,
// for walks whose steps may move units: a unit that joins the stack later
// is not in the list, and one that left it no longer answers
// still_in_stack.
std::vector<a_unit *> stack_units(int x, int y);
bool still_in_stack(const a_unit *unit, int x, int y);

// The flags and the per-type surrender ranges as at process start.
void reset_hazards();
