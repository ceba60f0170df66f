// State shared by the terrain methods: the progress bases of their stages,
// the per-type working ranges of the percentile assignment and the stage
// timings that the synthesis benchmark prints.
#include "setup/mkterr.h"

#include "setup/mkterr_state.h"

int stepsize = 20;
int partdone = 0;
int unassigned_cells = 0;
a_terrain_timing terrain_timing = {};

std::vector<int> type_raw_low, type_raw_high, type_elev_low, type_elev_high;
std::vector<int> type_raw_span, type_elev_span;

void reset_terrain_synthesis()
{
    stepsize = 20;
    partdone = 0;
    unassigned_cells = 0;
    terrain_timing = {};
    reset_fractal_terrain();
    for (std::vector<int> *v : {&type_raw_low, &type_raw_high, &type_elev_low, &type_elev_high,
                                &type_raw_span, &type_elev_span})
        std::vector<int>().swap(*v);
}
