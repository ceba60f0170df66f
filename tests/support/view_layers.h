// Tests that fill a side's view layers by hand have every layer the side
// keeps made first, as its first write would make it.
#ifndef PELKO_TESTS_SUPPORT_VIEW_LAYERS_H
#define PELKO_TESTS_SUPPORT_VIEW_LAYERS_H

#include "core/types.h"
#include "world/side.h"
#include "world/view.h"

namespace pelko_test {

inline void make_kept_view_layers(a_side *side)
{
    for (int t = 0; t < numttypes; ++t)
        aux_terrain_view_for_writing(side, t);
    for (int m = 0; m < nummtypes; ++m) {
        material_view_for_writing(side, m, false);
        material_view_for_writing(side, m, true);
    }
    for (int16_t *a_side::*field :
         {&a_side::temperature_view, &a_side::cloud_view, &a_side::wind_view})
        weather_view_for_writing(side, field);
}

}  // namespace pelko_test

#endif
