// Stand-ins for the parts of interface support that come later, behind
// ui/ui.h: the recorded image families and the contour interval.
#include "ui/ui.h"

a_image_family **recorded_imfs = nullptr;
int num_recorded_imfs = 0;

void reset_recorded_imfs()
{
    recorded_imfs = nullptr;
    num_recorded_imfs = 0;
}

// No contour lines are drawn yet, so there is nothing to derive.
void set_contour_interval(a_vp *, int) {}
