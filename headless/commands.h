// The headless front end's commands: which units a test selected for the
// generic commands.
#ifndef PELKO_HEADLESS_COMMANDS_H
#define PELKO_HEADLESS_COMMANDS_H

#include <vector>

struct a_unit;

namespace headless {

// The units get_selected_units answers from now on (none at the start).
void select_units(const std::vector<a_unit *> &units);
// No unit selected, as at process start; reset_frontend calls it.
void forget_commands();

}  // namespace headless

#endif
