// The front end without a screen.  It records every report, notice and
// display call in order so that tests can read them back.
#ifndef PELKO_HEADLESS_FRONTEND_H
#define PELKO_HEADLESS_FRONTEND_H

#include <string>
#include <vector>

#include "core/frontend.h"

namespace headless {

enum class ReportKind { InitError, InitWarning, RunError, RunWarning };

struct Report {
    ReportKind kind;
    std::string text;
};

struct Notice {
    a_side *side;
    std::string text;
};

// One call of a display function: its name and its side, unit and number
// arguments in the order the function takes them.
struct Call {
    std::string name;
    a_side *side = nullptr;
    a_side *other = nullptr;
    a_unit *unit = nullptr;
    std::vector<int> args;
    // A text argument: the kind and name of a scheduled movie, the text of
    // a lengthy process.
    std::string text;
};

// The reports of the run, the first max_warnings_recorded of them; later
// ones are only counted.
const std::vector<Report> &reports();
long long reports_not_kept();
void keep_report(ReportKind kind, const char *text);
const std::vector<Notice> &notices();
const std::vector<Call> &calls();
const std::vector<a_obj *> &printed_forms();
// Line ends the reader announced.
long read_progress_count();

// Forgets everything recorded so far.
void clear();

// Records a call of a command function: its name, the side, the key being
// run (tmpkey) and the side's prefix argument as numbers, and the argument
// text (empty when none).
void record_command(const char *name, a_side *side, const char *text);

// By default every display call and notice is recorded, for tests to read
// back.  A long game or a benchmark may ask for them to be counted only, so
// that the front end's memory stays flat however long it plays.  Reports are
// recorded up to their bound, printed forms always.
void set_counting_only(bool on);
bool counting_only();
// Display calls and notices since the last clear, recorded or not.
long long call_count();
long long notice_count();

// Gives the side a display record, made when missing, and marks it active
// or not; active_display reads the record.  For tests and programs that
// do not run the players' set-up.
void set_active(a_side *side, bool active);
// The side init_ui chose to display, or null.
a_side *display_side();

// Programs that a user runs (the game program and the benchmarks) turn
// this on at the start of main: from then on init errors and warnings, run
// errors and warnings, and the progress of lengthy set-up steps go to
// standard error as well as into the record.  It belongs to the program,
// not to a game, so the engine's reset keeps it (and console reporting,
// use_stdio, starts from it).  Tests leave it off and read the record.
void set_user_reporting(bool on);

// The player spec this program was given for its own player; when empty,
// make_default_player_spec makes "WinSDL".
extern std::string given_player_spec;
bool user_reporting();

// An init error ends the program.  A caller that reads many inputs in one
// process (the fuzz targets) may ask for the end to be thrown instead, as
// an init_error_end that it catches; the game it was reading is then left
// as it was when the error came.
struct init_error_end {
    std::string text;
};
void throw_init_errors(bool on);

}  // namespace headless

#endif
