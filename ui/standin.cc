// Stand-ins for the image families of interface support, behind ui/ui.h.
#include "ui/ui.h"

a_image_family **recorded_imfs = nullptr;
int num_recorded_imfs = 0;

void reset_ui()
{
    recorded_imfs = nullptr;
    num_recorded_imfs = 0;
}
