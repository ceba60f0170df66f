// Stand-ins for the help texts, behind text/nlang.h, until the help system
// is written.
#include "text/nlang.h"

void create_game_help_nodes() {}
void notify_instructions() {}

// Replaced by the help system's own.
void init_help() {}
