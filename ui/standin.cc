// Stand-ins for the image families of interface support, behind ui/ui.h.
#include "ui/ui.h"

#include "core/lisp.h"
#include "core/util.h"

void interp_imf(a_obj *form)
{
    if (!stringp(cadr(form))) {
        run_warning("image family name must be a string");
        return;
    }
}

void write_imf(FILE *, a_image_family *) {}

a_image_family **recorded_imfs = nullptr;
int num_recorded_imfs = 0;

void reset_ui()
{
    recorded_imfs = nullptr;
    num_recorded_imfs = 0;
}
