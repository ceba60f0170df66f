// The year and the day: the part of the year, the season and the date text
// of every turn, the season's effect on action points, the sun's motion
// with the lighting of the area it brings, and the reference cells whose
// temperatures follow the year.  The shared state (curyearpart,
// curseasonname, curdatestr, area_lighting, the key points) and the
// per-turn entry points are declared in turns/run2.h.
#pragma once

#include "turns/run2.h"

// Fills key_points with the temperatures of the area's
// "temperature-year-cycle" for the year part.
void update_key_points(int yearpart);
// The temperature of the cell weighed from the two nearest key points;
// with a single key point, its temperature everywhere.
int key_point_temperature(int x, int y);

// The state of this file as at process start.
void reset_season();
