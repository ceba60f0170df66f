#include "net/idle_turns.h"

#include "core/util.h"
#include "net/net.h"
#include "turns/run.h"
#include "world/side.h"

namespace {

int64_t idle_passes = 0;

}  // namespace

void end_idle_machine_turns(int pass_result)
{
    if (!networked_game() || !am_master()) {
        idle_passes = 0;
        return;
    }
    // A game paused while a player designs, or one that has ended, does
    // nothing on every pass without any side keeping it waiting: its
    // passes are not idle ones, and the count starts again after them.
    if (numdesigners > 0 || endofgame) {
        idle_passes = 0;
        return;
    }
    idle_passes = pass_result > 0 ? 0 : idle_passes + 1;
    if (idle_passes < IDLE_OWN_MACHINE_PASSES || beforestart || at_turn_start)
        return;
    const bool all = idle_passes >= IDLE_MACHINE_PASSES;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ingame && !side->finishedturn && (side->ai != nullptr || (all && side_has_ai(side)))) {
            run_warning("%s did nothing for %lld passes; its turn ends", side_desig(side),
                        static_cast<long long>(idle_passes));
            net_finish_turn(side);
        }
    if (all)
        idle_passes = 0;
}

void reset_idle_turns() { idle_passes = 0; }
