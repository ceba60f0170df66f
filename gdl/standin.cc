// Stand-ins for the saved-game writer and the form readers that come with
// the sides, the units and the history.  Each is declared in its final
// header (gdl/write.h, gdl/read.h) and replaced by its real one.
#include <cstdio>

#include "gdl/read.h"
#include "gdl/write.h"

// Makes an empty file.
int write_entire_game_state(const char *path)
{
    FILE *fp = fopen(path, "w");
    if (fp == nullptr)
        return 0;
    fclose(fp);
    return 1;
}

// The forms are taken and nothing is read from them yet.
