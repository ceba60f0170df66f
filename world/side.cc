// Sides: the independents' record pointer and its reset.
#include "world/side.h"

a_side *indepside = nullptr;

void reset_side()
{
    indepside = nullptr;
}
