// The general machine player.
#include "ai/mplayer.h"

#include <cstdlib>

#include "ai/ai.h"

void free_strategy(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    for (int s = 0; s <= MAXSIDES; ++s) {
        free(strategy->strengths[s]);
        free(strategy->alstrengths[s]);
        free(strategy->strengths0[s]);
        free(strategy->alstrengths0[s]);
    }
    for (a_theater *theater = strategy->theaters; theater != nullptr;) {
        a_theater *next = theater->next;
        free(theater->units_assigned);
        free(theater->units_waiting);
        free(theater->enemies);
        free(theater->enemies_seen);
        free(theater->people);
        free(theater);
        theater = next;
    }
    free(strategy->theatertable);
    free(strategy->areatheaters);
    for (int i = 0; i < strategy->numgoals && i < MAXGOALS; ++i)
        release_goal(strategy->goals[i]);
    free(strategy->develop_status);
    free(strategy->develop_on);
    free(strategy);
    side->ai = nullptr;
}
