// Stand-ins for game setup, behind setup/init.h.
#include "setup/init.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "core/tables.h"
#include "ai/ai.h"
#include "gdl/read.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "world/world.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/history.h"
#include "world/score.h"
#include "rules/actions.h"
#include "gdl/write.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "setup/mknames.h"
#include "setup/mkrivers.h"
#include "setup/mkroads.h"
#include "setup/mkterr.h"
#include "setup/mkunits.h"
#include "text/nlang.h"

int make_earthlike_terrain(int, int) { return 0; }

