// What a victim search asks again and again about the searching side's
// own units (its valuable units, and which of its units plan to hit or
// capture what where), gathered once per search instead of once per rated
// view.
//
// A search is opened around the walk of the cells (victim_search_scope).
// The first rating that needs a fact gathers it for the searcher's side;
// it is kept until the search closes.  This is sound because the search
// only looks and draws: between opening and closing nothing changes the
// side's unit list, where its units stand, their types, plans or agendas.
// The planned targets, sorted by cell, are also kept from one search of a
// side to the next: each search walks the side's agendas again and sorts
// only when they name other tasks than at the side's last search; the
// counts of planners at cells that many tasks name are kept beside them
// for as long, and while no form of the definition language was read (a
// form may change the type tables the counts read).
// A strike task made, or put on an agenda by add_task, is noted as it is
// counted: a side whose kept list of units with strikes is behind only by
// strikes put on agendas takes their units in without walking its whole
// list again; a strike made and not yet put on an agenda that way has the
// side walked whole at its next search.
// The side's units of types that may be valuable on some side are kept
// too, until a unit is made or changes side or type, or a form is read: a
// search reads where those still on the list stand and judges their types
// for the side again.
// Outside an open search, or for another side, every question is answered
// by walking the side's units as before.
#pragma once

#include <cstdint>
#include <vector>

struct a_side;
struct a_task;
struct a_unit;

// The type can build something on the side, or is advanced: a unit of it
// is worth protecting or taking.
bool valuable_type(int u, a_side *side);

// Opens a search by the unit's side for as long as the object lives.  A
// scope opened while another is open leaves that one as it is.
class victim_search_scope {
  public:
    explicit victim_search_scope(a_unit *searcher);
    ~victim_search_scope();
    victim_search_scope(const victim_search_scope &) = delete;
    victim_search_scope &operator=(const victim_search_scope &) = delete;

  private:
    bool opened_;
};

// A unit of the side whose type is valuable, as it stands.
struct a_guarded_unit {
    int type, x, y;
};

// A number for the open search when it was opened for the unit, else 0.
// Every search opened gets a number of its own, so that what is worked out
// for one search under its number is never read in another.
uint64_t open_search_by(const a_unit *searcher);

// The side's units of valuable types in the order of its unit list, or
// null when no search of that side is open.
const std::vector<a_guarded_unit> *search_guarded_units(a_side *side);

// The number of the side's units planning to hit (capture false) or to
// capture (capture true) the type at the cell, as n_planning_to_hit_type_at
// and n_planning_to_capture_type_at count them; -1 when no search of that
// side is open.
int search_planners(a_side *side, int u, int x, int y, bool capture);

// Notes the strike task just counted in strike_tasks_made: made (unit
// null) or put on the unit's agenda.
void note_strike(const a_task *task, a_unit *given_to);

// The gathered facts and the open search, as at process start.
void reset_victim_index();
