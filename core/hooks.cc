// The hooks through which the foundation reaches the folders above it; see
// core/hooks.h.  They start unset and are filled in at start-up.
#include "core/hooks.h"

#include "core/util.h"

a_engine_hooks engine_hooks;

void missing_hook(int number)
{
    case_panic("engine hook", number);
}

void reset_hooks()
{
    engine_hooks = a_engine_hooks{};
    game_state_writer = nullptr;
}
