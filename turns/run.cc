// Turn execution flags that the readers and writers of games look at.
#include "turns/run.h"

int midturnrestore = 0;
int at_turn_start = 0;
int debugging_state_sync = 0;
int need_post_event_scores = 0;
int gameinited = 0;
int daynight = 0;
int sunx = 0, suny = 0;
int gamestatesafe = 0;
time_t game_start_in_real_time = 0;

void reset_run()
{
    midturnrestore = 0;
    at_turn_start = 0;
    debugging_state_sync = 0;
    need_post_event_scores = 0;
    gameinited = 0;
    daynight = 0;
    sunx = suny = 0;
    gamestatesafe = 0;
    game_start_in_real_time = 0;
    any_people_side_changes = 0;
}
