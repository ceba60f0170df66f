// Scorekeepers and the end of the game: the rules a module gives for
// winning and losing, the scores kept on each side, winning, losing and
// drawing, point values of units and sides, and the score file.
#ifndef PELKO_WORLD_SCORE_H
#define PELKO_WORLD_SCORE_H

#include <cstdint>

struct a_obj;
struct a_side;
struct a_unit;

// The initial value of a keeper that keeps no numeric score.
constexpr int32_t NO_INITIAL_SCORE = -10001;

struct a_scorekeeper {
    int16_t id;
    const char *title;
    a_obj *when;             // before-turn, after-turn, after-action, after-event
    a_obj *applies_to;
    int32_t whomask;         // sides the keeper runs for
    a_obj *known_to;
    int32_t initial;         // NO_INITIAL_SCORE: no numeric score
    a_obj *trigger;
    int16_t triggered;
    a_obj *body;
    a_obj *notes;
    int16_t scorenum;        // index into a side's scores, -1 for none
    a_scorekeeper *next;
};

// Keepers in the order made.
extern a_scorekeeper *scorekeepers;
extern a_scorekeeper *last_scorekeeper;
extern int numscorekeepers;
extern int nextskid;
// Numeric keepers, the length of every side's scores.
extern int numscores;
extern int any_pre_turn_scores;
extern int any_post_turn_scores;
extern int any_post_action_scores;
extern int any_post_event_scores;
extern int any_turn_specific_scores;
// Sides in the game when play started.
extern int numsidesingame;
// Set while a loss runs the after-turn keepers again.
extern int in_side_loses;
// Set for good once a built-in rule found the last side or alliance.
extern int game_decided;

void init_scorekeepers();
a_scorekeeper *create_scorekeeper();
a_scorekeeper *find_scorekeeper(int id);
// Changes the id the keeper is found by.
void set_scorekeeper_id(a_scorekeeper *keeper, int id);
// Numbers the numeric keepers and gives each side its starting scores.
void init_scores();

void check_post_turn_scores();
void check_post_action_scores();
void check_post_event_scores();
void run_scorekeeper(a_side *side, a_scorekeeper *keeper);
int eval_sk_form(a_side *side, a_scorekeeper *keeper, a_obj *form);
int eval_sk_test(a_side *side, a_scorekeeper *keeper, a_obj *test);
int sum_property(a_side *side, a_obj *args);

int point_value(a_unit *unit);
int side_point_value(a_side *side);
int alliance_point_value(a_side *side);
int has_allies(a_side *side);

void side_wins(a_side *side, int reason);
void side_loses(a_side *side, a_side *winner, int reason);
void all_sides_draw();

// Appends the finished game's record to the score file.
void record_into_scorefile();
// 1 when some keeper runs for the side while it is in the game.
int should_try_to_win(a_side *side);

// No keepers and no flags, as at process start.
void reset_scores();

#endif
