// Close combat: the attack and overrun actions, the exchange both share,
// and the strength duel that settles an overrun under the strength model.
// attack.cc holds the actions and the exchange, duel.cc the duel and the
// strengths it compares.
#pragma once

#include <cstdint>

struct a_unit;

int prep_attack_action(a_unit *unit, a_unit *actee, a_unit *defender, int n);
int prep_overrun_action(a_unit *unit, a_unit *actee, int x, int y, int z, int n);

// One attack of attacker on defender with the counterattack, the looks at
// both cells, and the capture and countercapture attempts.
void attack_unit_round(a_unit *attacker, a_unit *defender);

// Settles mover's overrun of (x, y) by encounters and a duel of strengths.
void resolve_overrun_by_strength(a_unit *mover, int x, int y);
// Strengths of a unit as it stands now, saturated at the 32-bit maximum.
int32_t unit_attack_value(a_unit *unit);
int32_t unit_defend_value(a_unit *unit);
