// The economy of a turn: what cells and complete units make, surplus pushed
// to nearby units of the same side or into the side's treasury, every stock
// cut back to its capacity, needs filled from units that trust the needy,
// and the rule by which one unit shares a material with another.
#pragma once

struct a_unit;

// The per-turn economy (declared with the other processes in turns/run2.h):
// void run_economy();
// The sharing rule, once (declared in turns/run.h):
// void try_sharing(a_unit *from, a_unit *to, int m);

// Whether units, terrain and people ever make anything: -1 until the
// economy first runs, then 0 or 1 for the rest of the program.
extern short any_unit_production;
extern short any_terrain_production;
extern short any_people_production;

// Set before a ring search of the economy and read by its callbacks (the
// unit and material are world/'s tmpunit and tmpmtype): what the unit still
// has beyond its capacity, and what it still lacks.
extern int tmpexcess;
extern int tmpneed;

// Turns the unit's stocks last at its net use on its own cell; 99999 when
// nothing runs short.
int supply_turns_left(a_unit *unit);
// The unit can give amount of material m away: amount is below half its
// stock.
bool can_spare(a_unit *unit, int m, int amount);

// The state of this file as at process start.
void reset_economy();
