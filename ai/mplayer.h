// The general machine player: its strategy record for each side it runs,
// the theaters it divides the map into, and its operations.
#pragma once

#include <cstdint>

#include "world/side.h"

struct a_goal;
struct a_obj;
struct a_side;
struct a_task;
struct a_unit;

// Theater ids run 1..MAXTHEATERS - 1 in a table of MAXTHEATERS entries.
constexpr int MAXTHEATERS = 127;
// Goals a side's strategy keeps.
constexpr int MAXGOALS = 30;

// An area of the map the player treats as one front.  Zero-filled when
// made; never freed during a game.
struct a_theater {
    int16_t id;              // index in theatertable, value in areatheaters
    char name[32];           // "?" until named
    int16_t x, y;            // centre of the box at the last review
    int16_t xmin, ymin, xmax, ymax;  // box of its cells, -1 without cells
    int32_t size;            // cells
    int16_t unexplored;      // cells the side has never seen
    int16_t *units_assigned; // per unit type: own units in it or sent to it
    int16_t *units_waiting;  // per unit type: own units in it waiting for transport
    int16_t *enemies;        // per unit type: enemy units (sides that see all)
    int16_t *enemies_seen;   // per unit type: enemy units seen (the others)
    int32_t *people;         // per side number 0..numsides: cells of its people
    int32_t enemy_strength;  // enemies and enemies_seen summed
    int32_t enemy_strength0; // enemy_strength at the end of the last review
    a_theater *next;
};

// The player's record for one side, held as the side's machine-player
// state.  Arrays by side have MAXSIDES + 1 entries, by side number.
struct a_strategy {
    int trytowin;
    int report_not_understood;
    int creation_turn;
    int32_t *strengths[MAXSIDES + 1];     // per unit type: complete units
    int32_t points[MAXSIDES + 1];
    int32_t *alstrengths[MAXSIDES + 1];   // with the side's allies
    int32_t alpoints[MAXSIDES + 1];
    int16_t initial_done;
    int32_t *strengths0[MAXSIDES + 1];    // the first estimates
    int32_t points0[MAXSIDES + 1];
    int32_t *alstrengths0[MAXSIDES + 1];
    int32_t alpoints0[MAXSIDES + 1];
    int16_t contacted[MAXSIDES + 1];      // units of that side were seen
    int16_t homefound[MAXSIDES + 1];      // its immobile units or people were seen
    int analyzegame;
    a_theater *theaters;                  // newest first
    a_theater **theatertable;             // MAXTHEATERS entries, by id
    int16_t numtheaters;                  // the next id, from 1
    uint8_t *areatheaters;                // theater id per cell, 0 for none
    a_theater *homefront;
    a_theater *perimeters[6];
    a_theater *midranges[6];
    a_theater *remotes[6];
    int numgoals;
    a_goal *goals[MAXGOALS];
    int16_t *develop_status;              // per unit type
    int16_t *develop_on;                  // per unit type
    a_obj *writable_state;                // the state built for saving, nil until built
};

// The strategy record of a side run by a machine player on this copy (the
// independents' player keeps an empty one), null for none.
inline a_strategy *side_strategy(const a_side *side)
{
    return side != nullptr ? reinterpret_cast<a_strategy *>(side->ai) : nullptr;
}

// Gives back the side's strategy record, its arrays, theaters and goals,
// and clears the side's machine-player state.  Null is let pass.
void free_strategy(a_side *side);

// What a development needs of a type, in develop_status.
enum { develop_none = 0, develop_done = 1, develop_running = 3, develop_needed = 4 };

// Strategy and turn.
void mplayer_init(a_side *side);
void mplayer_init_turn(a_side *side);
void create_strategy(a_side *side);
void reset_strategy(a_side *side);
void decide_whether_to_win(a_side *side);
void analyze_scoring(a_side *side);
void add_goal(a_side *side, a_goal *goal);
a_goal *find_goal(a_side *side, int goaltype);
a_goal *find_unsatisfied_goal(a_side *side, int goaltype);
int exploring_needed(a_side *side);
void update_strategy(a_side *side);
struct a_view_census;
// The census, when given, is one of the side's views taken since they last
// changed; the estimates read it in place of walking the area.
void review_trust_and_resignation(a_side *side, const a_view_census *census = nullptr);

// Theaters.
a_theater *create_theater(a_side *side);
void remove_theater(a_side *side, a_theater *theater);
void create_theaters(a_side *side);
void compute_theater_extents(a_side *side);
void merge_small_theaters(a_side *side);
void review_theaters(a_side *side, const a_view_census *census = nullptr);
void change_theater(a_side *side, a_unit *unit);
int mplayer_theater_at(a_side *side, int x, int y);
const char *mplayer_at_desig(a_side *side, int x, int y);
void set_start_from_units(a_side *side);
// The side's theater at the cell, null for none.
a_theater *theater_at(a_side *side, int x, int y);

// Strengths, resignation and the saved state.
void estimate_strengths(a_side *side, const a_view_census *census = nullptr);
void consider_resignation(a_side *side, const a_view_census *census = nullptr);
a_obj *mplayer_save_state(a_side *side);
int mplayer_restore_state(a_side *side);
void mplayer_react_to_new_side(a_side *side, a_side *newside);

// Reviews and decisions for single units.
void review_unit_plans(a_side *side);
// The review's scratch counts as at process start.
void reset_review();
void mplayer_decide_plan(a_side *side, a_unit *unit);
int mplayer_adjust_plan(a_side *side, a_unit *unit);
void mplayer_react_to_task_result(a_side *side, a_unit *unit, a_task *task, int outcome);
void mplayer_finish_movement(a_side *side);
a_unit *find_transport_for(a_unit *unit, int faster_only);

// The theaters' and the strength estimates' working state as at process
// start.
void reset_theaters();
void reset_strength();
