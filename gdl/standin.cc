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
void interp_side(a_obj *, a_side *) {}
void interp_doctrine(a_obj *) {}
void interp_player(a_obj *) {}
void interp_unit_defaults(a_obj *) {}
a_unit *interp_unit(a_obj *) { return nullptr; }
void interp_scorekeeper(a_obj *) {}
void interp_past_unit(a_obj *) {}
void interp_history_event(a_obj *) {}
void interp_namer(a_obj *) {}
