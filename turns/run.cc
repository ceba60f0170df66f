#include "turns/run.h"

int midturnrestore = 0;
int debugging_state_sync = 0;
int need_post_event_scores = 0;
