// Stand-ins for the combat and movement rules, behind rules/rules.h.
#include "rules/rules.h"

void rescue_occupants(a_unit *) {}

int terrain_always_impassable(int, int)
{
    return 0;
}
