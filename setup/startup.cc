// Hosting, waiting for joiners, and joining.
#include "setup/startup.h"

#include <cstdio>

#include "core/util.h"
#include "net/net.h"
#include "net/packets.h"
#include "net/socket.h"
#include "setup/cmdline.h"
#include "setup/init.h"

namespace {

// Each poll waits at most a millisecond for something to arrive, so that
// a wait costs no processor time.
constexpr int POLL_MS = 1;

bool host_lost() { return !fd_valid[1] || (master_rid > 0 && !online[master_rid]); }

}  // namespace

void wait_for_remote_players()
{
    int wanted = option_num_to_wait_for;
    if (wanted < 1)
        return;
    if (wanted > MAXJOINERS) {
        init_warning("Cannot wait for %d copies to join, waiting for %d", wanted, MAXJOINERS);
        wanted = MAXJOINERS;
    }
    printf("Now waiting for %d to join\n", wanted);
    fflush(stdout);
    while (numremotes < wanted + 1) {
        const int before = numremotes;
        receive_data(POLL_MS, 32767);
        if (numremotes != before) {
            printf("Now waiting for %d to join\n", wanted - (numremotes - 1));
            fflush(stdout);
        }
    }
}

int join_and_follow(const char *spec)
{
    const int joined = try_join_game(spec);
    if (joined == 0) {
        fprintf(stderr, "No response from host at \"%s\"\n", spec);
        return 0;
    }
    if (joined == -2) {
        fprintf(stderr, "Cannot join ongoing game at \"%s\"\n", spec);
        return 0;
    }
    printf("Connected to game host\n");
    fflush(stdout);
    // The master's packets carry the module, variants, players and stages.
    while (current_stage != STAGE_GAME_READY) {
        if (host_lost()) {
            fprintf(stderr, "Lost connection to the game host\n");
            return 0;
        }
        if (bounced) {
            fprintf(stderr, "Cannot join ongoing game at \"%s\"\n", spec);
            return 0;
        }
        receive_data(POLL_MS, 32767);
    }
    return 1;
}
