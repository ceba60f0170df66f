#include "rules/standin.h"

// Replaced by the combat code's escape of occupants.
void rescue_occupants(a_unit *) {}

// Replaced by the movement rules' passability test.
int terrain_always_impassable(int, int)
{
    return 0;
}
