// What the start-up and command-line tests share: the modules of
// tests/setup/lib, and a text that sums up the state a start-up left.
#ifndef PELKO_TESTS_SETUP_STARTUP_SUPPORT_H
#define PELKO_TESTS_SETUP_STARTUP_SUPPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/util.h"
#include "setup/init.h"
#include "world/side.h"
#include "world/world.h"

namespace startup_test {

// The full paths of modules of the test library.
inline std::vector<std::string> library(const std::vector<std::string> &names)
{
    std::vector<std::string> paths;
    for (const std::string &name : names)
        paths.push_back(std::string(PELKO_TEST_DATA_DIR) + "/lib/" + name);
    return paths;
}

inline const char *shown(const char *text) { return text != nullptr ? text : "-"; }

// One line each: the stage, the area and world, the variant globals, the
// random state, then every player.
inline std::string state_summary()
{
    char line[512];
    std::string text;
    snprintf(line, sizeof line, "stage %d\narea %dx%d world %d\n", current_stage, area.width,
             area.height, world.circumference);
    text += line;
    snprintf(line, sizeof line,
             "seen %d see-all %d sequential %d people %d last-turn %d rt %d %d %d\n",
             g_terrain_seen(), g_see_all(), g_use_side_priority(), g_people(), g_last_turn(),
             g_rt_for_game(), g_rt_per_side(), g_rt_per_turn());
    text += line;
    snprintf(line, sizeof line, "random %d\n", static_cast<int>(randstate));
    text += line;
    for (a_player *p = playerlist; p != nullptr; p = p->next) {
        snprintf(line, sizeof line, "player %d name %s config %s display %s ai %s adv %d\n", p->id,
                 shown(p->name), shown(p->config_name), shown(p->display_name),
                 shown(p->ai_type_name), p->initial_advantage);
        text += line;
    }
    return text;
}

// The summary written to the standard output, for a child to hand back.
inline void print_state_summary()
{
    fputs(state_summary().c_str(), stdout);
}

}  // namespace startup_test

#endif
