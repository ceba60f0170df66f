// What sides see: the unit views a side keeps of the units it observed,
// the coverage of each side's units, and the looks every side takes at a
// cell when a unit enters or leaves it.  Until the vision code is built the
// functions below are stand-ins in world/standin.cc.
#ifndef PELKO_WORLD_VIEW_H
#define PELKO_WORLD_VIEW_H

#include <cstdint>

struct a_side;
struct a_unit;

// A side's last observation of a unit.
struct a_unit_view {
    int16_t type;
    int16_t siden;            // number of the unit's side when seen
    const char *name;         // the unit's own text, not copied
    int16_t size;
    int16_t x, y;
    int16_t complete;         // 1 when the unit was complete
    int16_t date;             // turn of the last sighting
    int32_t id;               // -1 while the record is free
    a_unit *unit;             // the real unit
    a_unit_view *transport;   // view of the carrier
    a_unit_view *occupant;    // first occupant view
    a_unit_view *nexthere;    // next occupant view of the same carrier
    a_unit_view *next_in_bucket;
};

// The first view the side holds at the cell, then the next after view.
a_unit_view *unit_view_at(a_side *side, int x, int y);
a_unit_view *unit_view_next(a_side *side, int x, int y, a_unit_view *view);

// Moves the vision of a unit of the side from (x0, y0) to (x1, y1); -1 for
// a position means none.
void cover_area(a_side *side, a_unit *unit, a_unit *transport, int x0, int y0,
                int x1, int y1);
// Every side learns that the unit entered or left the cell; flag 1 makes
// each of them look at the cell.
void all_see_occupy(a_unit *unit, int x, int y, int flag);
void all_see_leave(a_unit *unit, int x, int y, int flag);

// The side looks at the cell exactly, as a designer does.
void see_exact(a_side *side, int x, int y);

#endif
