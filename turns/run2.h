// What happens between the movement of two turns: the turn-start and
// turn-end drivers with their order of world processes, sides requested
// during play, tech leakage, attrition of tooling and construction points,
// the per-turn counters, checkpoints; the player spec text; the season,
// date and sun state that the processes share.
#pragma once

#include <cstdint>

struct a_player;
struct a_side;
struct a_unit;

// The turn start, the first turn start after a game in progress was
// loaded, and the turn end; called only by the run pass.
void run_turn_start();
void run_restored_turn_start();
void run_turn_end();

// Queues a side for the next turn start, its player given as a spec text.
void request_additional_side(const char *spec);
// Fills in the player from a spec text
// "[[name][,ai][/config]@]host[+advantage]"; the text is not changed.
a_player *parse_player_spec(a_player *player, const char *spec);

// Requests waiting for the next turn start, in order.
int requested_side_count();

// The lazy flags of the optional processes here: -1 until the process
// first runs, then 0 or 1 for the rest of the program.
extern short any_tech_leakage;
extern short any_tooling_attrition;
extern short any_cp_attrition;

// Checkpoints: the turn interval, and whether they are written at all.
extern int checkpoint_interval;
extern int want_checkpoints;
// The file name of the last checkpoint written, "" before the first.
const char *last_checkpoint_name();

// The season, date and sun shared by the per-turn processes.
struct a_key_point {
    int x, y;
    int temp;
};
extern int curyearpart;
extern char *curseasonname;
extern char curdatestr[255];
extern int lastsunx, lastsuny;
extern int area_lighting;
extern a_key_point *key_points;
extern int numkeypoints;

// Season and sun (turns/season.h).
void update_season_and_date();
void compute_sun_position(int turn);
void run_sun();
int season_acp_effect(int u);
// Weather (turns/weather.h).
void run_environment();
// Upkeep.
void run_hp_recovery();
void run_auto_repair();
void run_morale_recovery();
void run_auto_change_types();
void run_appearances();
void run_disappearances();
// Hazards.
void run_accidents();
void run_attrition();
void run_revolts();
void run_surrenders();
void run_spies();
// Losses.
void run_lost_units();
void run_detonation_accidents();
void run_acp_forfeit();
// Consumption.
void run_people_consumption();
void run_cell_consumption();
void run_unit_base_consumption();
void run_unit_starvation();
// Economy, self-builds, environment and people (turns/economy.h, turns/people.h).
void run_economy();
void run_self_builds();
void run_environment_effects();
void run_people_side_changes();
void run_people_limits();

// The state of this file as at process start.
void reset_run2();
