// The setup stages and the texts that name the build.
#include "setup/init.h"

#include "gdl/module.h"
#include "core/lisp.h"
#include "net/departures.h"
#include "net/net.h"

int current_stage = STAGE_NOT_STARTED;

namespace {

bool networked_master() { return networked_game() && am_master(); }

}  // namespace

void start_game_load_stage()
{
    current_stage = STAGE_GAME_LOAD;
    if (networked_master())
        broadcast_start_game_load();
}

void start_variant_setup_stage()
{
    current_stage = STAGE_VARIANT_SETUP;
    if (networked_master())
        broadcast_start_variant_setup();
}

void start_player_pre_setup_stage()
{
    do_module_variants(mainmodule, lispnil, 1);
    current_stage = STAGE_PLAYER_PRE_SETUP;
    if (networked_master())
        broadcast_variants_chosen();
}

void start_player_setup_stage()
{
    // The other copies read no players: they learn which of the master's
    // the game gives its sides before they make their trial assignments.
    if (networked_master())
        broadcast_side_players();
    make_trial_assignments();
    // The copies that left while the game was set up are told of once the
    // sides they would have played are made, or are not.
    if (networked_game())
        tell_departures_before_the_sides();
    current_stage = STAGE_PLAYER_SETUP;
    if (networked_master())
        broadcast_start_player_setup();
}

void start_game_ready_stage()
{
    current_stage = STAGE_GAME_READY;
    if (networked_master())
        broadcast_players_assigned();
}

const char *version_string() { return PELKO_VERSION " (" PELKO_RELEASE_DATE ")"; }

const char *copyright_string() { return "Copyright (C) " PELKO_COPYRIGHT_YEAR " the Pelko authors"; }

void reset_stages() { current_stage = STAGE_NOT_STARTED; }
