// World services used before the world and area records are built.
#ifndef PELKO_WORLD_STANDIN_H
#define PELKO_WORLD_STANDIN_H

// Replaced by the area record's width and height.
extern int standin_area_width;
extern int standin_area_height;
// Replaced by the world record's circumference.
extern int standin_world_circumference;

// Replaced by the world's own, which checks the shape first: stores the
// area's width and height and answers 1.
int set_area_shape(int width, int height, int warn);
// Replaced by the world's own, which also derives the daylight widths:
// stores the circumference and answers 1.
int set_world_circumference(int circumference);

#endif
