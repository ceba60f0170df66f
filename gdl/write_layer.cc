// The writing half of the cell-layer text coding: each row of a layer
// becomes one quoted string of runs, and the reshape mapping between area
// cells and the cells of a reshaped output.  The reading half lives with
// the area forms, which are its main user.
#include "gdl/write.h"

#include <cstdint>
#include <cstdio>

#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "world/world.h"

FILE *write_output = nullptr;
int reshaping_output = 0;
a_module *reshaping_module = nullptr;

void write_layer_run(int count, int value)
{
    FILE *out = write_output;
    if (out == nullptr || write_stopped())
        return;
    // The run goes out in one piece, so that a failed write stops it.
    char text[32];
    int n = 0;
    bool coded = value >= 0 && value <= 63;
    if (count > 1)
        n = snprintf(text, sizeof text, coded ? "%d" : "%d*", count);
    if (value >= 0 && value <= 29)
        text[n++] = static_cast<char>('a' + value);
    else if (value >= 30 && value <= 63)
        text[n++] = static_cast<char>(value + 28);
    else
        n += snprintf(text + n, sizeof text - n, "%d,", value);
    text[n] = '\0';
    fputs(text, out);
}

void write_layer(layer_getter getter, int lo, int hi, int compress)
{
    if (write_output == nullptr)
        return;
    bool reshaped = reshaping_output && reshaping_module != nullptr;
    int width = reshaped ? reshaping_module->final_width : area.width;
    int height = reshaped ? reshaping_module->final_height : area.height;
    int64_t clamped = 0;
    for (int y = height - 1; y >= 0; --y) {
        // After a failed write the rest of the layer is not tried.
        if (write_stopped())
            return;
        fputs("  \"", write_output);
        int runcount = 0;
        int runvalue = 0;
        for (int x = 0; x < width; ++x) {
            int sx = x, sy = y;
            int value;
            if (reshaped) {
                unreshape_xy(x, y, &sx, &sy);
                value = getter(sx, sy);
            } else {
                value = in_area(x, y) ? getter(x, y) : 0;
            }
            if (lo <= hi && (value < lo || value > hi) && in_area(sx, sy)) {
                value = value < lo ? lo : hi;
                ++clamped;
            }
            if (runcount > 0 && compress && value == runvalue) {
                ++runcount;
                continue;
            }
            if (runcount > 0)
                write_layer_run(runcount, runvalue);
            runcount = 1;
            runvalue = value;
        }
        if (runcount > 0)
            write_layer_run(runcount, runvalue);
        if (!write_stopped())
            fputs("\"\n", write_output);
    }
    if (clamped > 0)
        run_warning("%lld values not between %d and %d", (long long)clamped, lo, hi);
}

// The reshape parameters can only be used when none of the divisors is 0
// or negative; otherwise cells map to themselves.
static bool reshape_usable(const a_module *m)
{
    return m != nullptr && m->subarea_width > 0 && m->subarea_height > 0
        && m->scaled_width > 0 && m->scaled_height > 0;
}

void reshape_xy(int x, int y, int *xout, int *yout)
{
    const a_module *m = reshaping_module;
    if (!reshape_usable(m)) {
        *xout = x;
        *yout = y;
        return;
    }
    int64_t nx = ((int64_t)x - m->subarea_x) * m->scaled_width / m->subarea_width + m->out_x;
    int64_t ny = ((int64_t)y - m->subarea_y) * m->scaled_height / m->subarea_height + m->out_y;
    *xout = (int)nx;
    *yout = (int)ny;
}

int unreshape_xy(int x, int y, int *xout, int *yout)
{
    const a_module *m = reshaping_module;
    int ax = x, ay = y;
    if (reshape_usable(m)) {
        ax = (int)(((int64_t)x - m->out_x) * m->subarea_width / m->scaled_width + m->subarea_x);
        ay = (int)(((int64_t)y - m->out_y) * m->subarea_height / m->scaled_height + m->subarea_y);
    }
    *xout = ax;
    *yout = ay;
    return inside_area(ax, ay) ? 1 : 0;
}

void reset_layer_coding()
{
    write_output = nullptr;
    reshaping_output = 0;
    reshaping_module = nullptr;
    reset_layer_reading();
}
