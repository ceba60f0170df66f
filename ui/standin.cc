#include "ui/standin.h"

#include "core/lisp.h"
#include "core/util.h"

// Replaced by the image-family reader.
void interp_imf(a_obj *form)
{
    if (!stringp(cadr(form))) {
        run_warning("image family name must be a string");
        return;
    }
}

// Replaced by the image-family writer.
void write_imf(FILE *, a_image_family *) {}

// Replaced by the image-family registry.
a_image_family **recorded_imfs = nullptr;
int num_recorded_imfs = 0;
