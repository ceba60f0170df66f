// Develop and tool-up actions: a side's technology and a unit's tooling for
// a unit type, their crossover to related types, and the notices of the
// thresholds they cross.  The check and do operations are declared in
// rules/rules.h with the other action types'.
#pragma once

struct a_side;
struct a_unit;

// Prepare operations: 0 with nothing stored when a unit is missing.
int prep_develop_action(a_unit *unit, a_unit *actee, int u);
int prep_toolup_action(a_unit *unit, a_unit *actee, int u);

// Raises the side's tech for every other type to the share of its own
// tech that "tech-crossover" gives; never lowers a level.
void apply_tech_crossover(a_side *side, int u);
// Tells the side of each of u's tech thresholds between old and new.
void notify_tech_thresholds(a_side *side, int u, int old, int now);
// The same for a unit's tooling, through "tp-crossover".
void apply_tooling_crossover(a_unit *unit, int u);
// Tells the side when the unit's tooling for u reached "tp-to-build".
void notify_tooling_threshold(a_side *side, a_unit *unit, int u, int old, int now);
