// The game driver without a screen: run passes in a loop, as the main loop
// would, until a stop test holds.
#include "headless/driver.h"

#include <chrono>
#include <cstdio>

#include "ai/ai.h"
#include "core/generic.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/world.h"

namespace headless {

void start_loaded_game()
{
    init_scores();
    final_init_world();
    init_run();
    start_history();
}

namespace {

bool turn_done(int until_turn)
{
    return until_turn > 0 && !beforestart && at_turn_start && g_turn() >= until_turn;
}

}  // namespace

drive_result drive_game(const drive_options &options)
{
    drive_result out;
    while (!endofgame && !turn_done(options.until_turn)) {
        if (out.passes >= options.max_passes) {
            fprintf(stderr, "Game driver: no stop after %lld passes (turn %d)\n",
                    static_cast<long long>(out.passes), g_turn());
            out.capped = true;
            break;
        }
        if (options.stop_now != nullptr && options.stop_now(options.context))
            break;
        bool moving = !beforestart && !at_turn_start && !endofgame;
        if (options.before_pass != nullptr)
            options.before_pass(options.context);
        int result;
        if (options.step != nullptr) {
            result = options.step(options.context, options.budget);
            if (result < 0)
                continue;
        } else {
            // The machine players think before every pass, as in the main
            // loop.
            auto thinking = std::chrono::steady_clock::now();
            run_local_ai(1, 20);
            out.ai_seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - thinking).count();
            result = run_game(options.budget);
        }
        ++out.passes;
        if (options.after_pass != nullptr)
            options.after_pass(options.context, result);
        // A side without a machine player is finished for its absent
        // player; one with a machine player only when the options ask.
        if (moving && result <= 0 && options.finish_idle_sides && !at_turn_start) {
            for (a_side *side = sidelist; side != nullptr; side = side->next)
                if (side->ingame && !side->finishedturn
                    && (options.finish_machine_sides || !side_has_ai(side))) {
                    if (side_has_ai(side))
                        ++out.forced_finishes;
                    if (options.finish != nullptr)
                        options.finish(side);
                    else
                        finish_turn(side);
                    ++out.idle_finishes;
                }
        }
    }
    out.ended = endofgame != 0;
    return out;
}

}  // namespace headless
