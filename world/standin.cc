#include "world/standin.h"

// Replaced by the area and world records.
int standin_area_width = 0;
int standin_area_height = 0;
int standin_world_circumference = 0;

// Replaced by the world's own shape setter.
int set_area_shape(int width, int height, int)
{
    standin_area_width = width;
    standin_area_height = height;
    return 1;
}

// Replaced by the world's own circumference setter.
int set_world_circumference(int circumference)
{
    standin_world_circumference = circumference;
    return 1;
}
