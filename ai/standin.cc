// Stand-ins for the goal code and the machine players, behind ai/ai.h.
#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"

#include <cstdio>
#include <cstdlib>

#include "core/types.h"
#include "core/util.h"

