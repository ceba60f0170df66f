// The command table that every front end runs its players' commands
// through, by key or by long name, and the commands all front ends share.
#pragma once

#include <cstdint>
#include <string>

struct a_side;
struct a_unit;

// One row of the command table.
struct cmdtab {
    char key;                   // 0 when the command has only a long name
    const char *name;
    void (*fn)(a_side *side);   // null: reported when the row is run
    const char *help;
};

constexpr int NUMCOMMANDS = 0
#define DEF_CMD(key, name, fn, help) +1
#include "ui/cmd.def"
#undef DEF_CMD
    ;
// The rows of ui/cmd.def, then a row whose name is null.
extern const cmdtab commands[NUMCOMMANDS + 1];

// The key of the command being run (0 for a long-only command run by
// name), and the argument text of a long command (null while a key command
// runs).  cmdargstr points into the copy of the last long command line and
// stays valid until the next long command.
extern char tmpkey;
extern const char *cmdargstr;

// Runs the command bound to a key, or the one named in a typed line.  The
// front end stores the side's prefix argument first.
void execute_command(a_side *side, int key);
void execute_long_command(a_side *side, const char *text);
// The same over another table (tests give one with gaps).
void execute_command_in(const cmdtab *table, a_side *side, int key);
void execute_long_command_in(const cmdtab *table, a_side *side, const char *text);

// Splits a command line: the number in front (saturated at the int range;
// -1 when none), the name and the argument, which point into buffer, the
// line's copy (null when missing).  A null or empty text leaves the prefix
// as it was.
void parse_long_name_command(const char *text, int *prefixp, char **namep, char **argp,
                             std::string &buffer);

// The commands every front end shares.
void do_reserve(a_side *side);
void do_detonate(a_side *side);
void do_down(a_side *side);
void do_auto(a_side *side);
void do_clear_plan(a_side *side);
void do_delay(a_side *side);
void do_disband(a_side *side);
void do_detach(a_side *side);
void do_embark(a_side *side);
void do_disembark(a_side *side);
void do_give(a_side *side);
void do_idle(a_side *side);
void do_end_turn(a_side *side);
void do_return(a_side *side);
void do_sleep(a_side *side);
void do_take(a_side *side);
void do_wake(a_side *side);
void do_wake_all(a_side *side);
void do_add_player(a_side *side);
void do_ai_side(a_side *side);
void do_c_rate(a_side *side);
void do_distrust(a_side *side);
void do_doctrine(a_side *side);
void do_draw_willingness(a_side *side);
void do_set_rate(a_side *side);
void do_release(a_side *side);
void do_force_global_replan(a_side *side);
void do_research(a_side *side);
void do_run(a_side *side);
void do_submit(a_side *side);
void do_trust(a_side *side);
void do_warning_log(a_side *side);
void do_gdl(a_side *side);
void do_debug(a_side *side);
void do_debugg(a_side *side);
void do_debugm(a_side *side);

// Calls handler(side, unit) for each selected unit that is in play and
// that the side may command; 1 when none failed.
int apply_to_selected_units(a_side *side, int (*handler)(a_side *side, a_unit *unit));

// The first turn of a side running free and for how many turns it runs
// free (`run`), kept on this copy only, the copy of the side's display.
extern int32_t autofinish_start;
extern int32_t autofinish_count;

// Called by the front end after each pass of its loop.  While a side of
// this copy runs free, ends its turn once the turn has reached its last
// priority level, as a side with nobody to play it is done; through the
// command, so that every copy ends it alike.  Nothing is done before the
// game starts, between two turns, while a side designs, or once the game
// is over.  When a turn past the count begins, the side is told that its
// turns wait for it again.
void end_running_free_turn();

// Forgets the last command line, the scratch amounts and running free.
void reset_commands();
