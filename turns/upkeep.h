// Unit upkeep between turns: units that appear in and leave the world on
// their turns, recovery of hit points and morale, automatic repair and
// automatic upgrades.  The processes are declared with the other per-turn
// processes in turns/run2.h; the flags of automatic repair and upgrades
// are derived with the design globals (setup/init.h).
#pragma once

struct a_unit;

// -1 until the process first runs, then 0 or 1 for the rest of the program.
extern short any_appearances;
extern short any_disappearances;
extern short any_hp_recovery;
extern short any_morale_recovery;

// One automatic repair of unit by repairer, when the repairer has the hit
// points and the materials the repair needs.
void auto_repair_by(a_unit *repairer, a_unit *unit);

// The flags as at process start.
void reset_upkeep();
