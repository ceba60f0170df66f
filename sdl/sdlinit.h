// The displayed side's images and the software cursors.
#pragma once

struct a_cursor;

// The cursor whose image family has that name, its hot spot at (x, y);
// null when it cannot be loaded.
a_cursor *get_cursor(const char *name, int hotx, int hoty);
// Loads the display side's cursors and the images of the types, sides,
// blasts and outlines, once at launch.
void init_display();
