// Sides: the list of sides and the independents' record.
#include "world/side.h"

a_side *sidelist = nullptr;
a_side *lastside = nullptr;
a_side *indepside = nullptr;
int numsides = 0;
int numtotsides = 0;
int nextsideid = 0;

void reset_side()
{
    sidelist = lastside = indepside = nullptr;
    numsides = numtotsides = nextsideid = 0;
}
