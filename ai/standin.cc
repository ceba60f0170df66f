// Stand-ins for the goal code and the machine players, behind ai/ai.h.
#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"

#include <cstdio>
#include <cstdlib>

#include "core/types.h"
#include "core/util.h"

// Replaced by the general machine player's reviews and decisions for
// single units.
void mplayer_react_to_task_result(a_side *, a_unit *, a_task *, int) {}
void mplayer_finish_movement(a_side *) {}
a_unit *find_transport_for(a_unit *, int) { return nullptr; }

// Replaced by the decisions both players share.
void react_to_failed_task(a_side *, a_unit *, a_task *, int, bool) {}
