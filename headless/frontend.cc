// The front end without a screen: every report, notice and display call is
// recorded in order for tests to read back; reset_frontend forgets them.
// A program a user runs also shows the reports and the progress of lengthy
// processes on standard error.
#include "headless/frontend.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "core/limits.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "headless/commands.h"
#include "net/departures.h"
#include "net/net.h"
#include "setup/startup.h"
#include "ui/cmd.h"
#include "world/side.h"

// Takes the place of a display for the engine: display and progress calls mostly pass through
// record, which counts them and, unless only counting is on, logs them. Reports go through
// keep_report and console instead, so their log is bounded and use_stdio decides whether they also
// reach standard error. Display records sit in one deque that the sides' ui pointers point into.
// The clear function empties logs and counts, while reset_frontend also drops displays, hooks and
// modes but keeps user reporting.
int use_stdio = 0;
// Run errors and run warnings set this to 1, init reports leave it alone, and clear puts it back
// to 0.
int error_popped_up = 0;
// While this is non-zero, update_cell_display returns before record, so such calls are neither
// logged nor counted.
int suppress_update_cell_display = 0;

a_image_family *(*imf_interp_hook)(a_image_family *, a_image *, int) = nullptr;
void (*imf_describe_hook)(a_side *, a_image *) = nullptr;
void (*imf_load_hook)(a_image_family *) = nullptr;
void (*update_assignment_callback)(int) = nullptr;
void (*update_variant_callback)(int) = nullptr;

namespace headless {
namespace {

std::vector<Report> report_log;
// Reports past max_warnings_recorded, counted only.
long long reports_over = 0;
std::vector<Notice> notice_log;
std::vector<Call> call_log;
std::vector<a_obj *> form_log;
// The display records this front end made; their addresses stay put.
std::deque<a_ui> displays;
// The first side init_ui gave a display; while it is set, init_ui passes over later sides.
a_side *dside = nullptr;
long read_progress = 0;
bool init_errors_thrown = false;
// Set by the main of a program a user runs; kept by the reset.
bool reporting_to_user = false;
// A lengthy process was announced on the console and its line is open.
bool announced = false;
bool only_count = false;
long long calls_made = 0;
long long notices_sent = 0;

// Answers the record made, or null when calls are only counted.
Call *record(const char *name, a_side *side, a_side *other, a_unit *unit,
             std::vector<int> args = {})
{
    // Counted before the only_count test, so call_count gives the same number in both modes.
    ++calls_made;
    if (only_count)
        return nullptr;
    call_log.push_back(Call{name, side, other, unit, std::move(args), std::string()});
    // The pointer is good only until the next record or clear, since a growing vector may move its
    // elements; callers fill in the text at once.
    return &call_log.back();
}

// With console reporting on, reports go to standard error as well.
void console(bool error, const char *text)
{
    if (use_stdio) {
        // The format adds the full stop and line end, so the text comes without them.
        fprintf(stderr, error ? "Error: %s.\n" : "Warning: %s.\n", text);
        fflush(stderr);
    }
}

}  // namespace

// These accessors answer the live logs, not copies: later calls show up in them, and a pointer to
// an element may go stale when its log grows.
const std::vector<Report> &reports() { return report_log; }
long long reports_not_kept() { return reports_over; }

void keep_report(ReportKind kind, const char *text)
{
    // With a bound of 3, the fourth report is not stored and raises reports_over to 1. The
    // earliest reports are the ones kept.
    if (report_log.size() < (size_t)max_warnings_recorded)
        report_log.push_back({kind, text});
    else
        ++reports_over;
}
const std::vector<Notice> &notices() { return notice_log; }
const std::vector<Call> &calls() { return call_log; }
const std::vector<a_obj *> &printed_forms() { return form_log; }
long read_progress_count() { return read_progress; }
long long call_count() { return calls_made; }
long long notice_count() { return notices_sent; }
void set_counting_only(bool on) { only_count = on; }
bool counting_only() { return only_count; }

// Leaves the counting mode, the displays and the displayed side alone, so it can be called in the
// middle of a game.
void clear()
{
    report_log.clear();
    reports_over = 0;
    notice_log.clear();
    call_log.clear();
    form_log.clear();
    read_progress = 0;
    calls_made = 0;
    notices_sent = 0;
    error_popped_up = 0;
}

void record_command(const char *name, a_side *side, const char *text)
{
    // There are two numbers in each record: a key of 100 with a prefix of 3 gives {100, 3}, and
    // the same key with no side gives {100, -1}.
    Call *call = record(name, side, nullptr, nullptr,
                        {static_cast<int>(tmpkey), side != nullptr ? side->prefixarg : -1});
    if (call != nullptr && text != nullptr)
        call->text = text;
}

void set_active(a_side *side, bool active)
{
    if (side == nullptr)
        return;
    if (side->ui == nullptr) {
        // Nothing to switch off, so no display record is made just to be marked inactive.
        if (!active)
            return;
        // Adding at the end of a deque leaves existing elements where they are, so the ui pointers
        // of other sides stay valid; a vector could move them.
        displays.push_back(a_ui{0});
        side->ui = &displays.back();
    }
    side->ui->active = active ? 1 : 0;
}

a_side *display_side() { return dside; }

void throw_init_errors(bool on) { init_errors_thrown = on; }

void set_user_reporting(bool on)
{
    reporting_to_user = on;
    use_stdio = on ? 1 : 0;
}

bool user_reporting() { return reporting_to_user; }

}  // namespace headless

using headless::record;

int active_display(a_side *side)
{
    return side_display_active(side);
}

void update_area_display(a_side *side)
{
    record("update_area_display", side, nullptr, nullptr);
}

void update_cell_display(a_side *side, int x, int y, int flags)
{
    if (suppress_update_cell_display)
        return;
    record("update_cell_display", side, nullptr, nullptr, {x, y, flags});
}

void update_unit_display(a_side *side, a_unit *unit, int rightnow)
{
    record("update_unit_display", side, nullptr, unit, {rightnow});
}

void update_unit_acp_display(a_side *side, a_unit *unit, int rightnow)
{
    record("update_unit_acp_display", side, nullptr, unit, {rightnow});
}

void update_side_display(a_side *viewer, a_side *side, int rightnow)
{
    // The viewer is logged as the side, and the side being shown as other.
    record("update_side_display", viewer, side, nullptr, {rightnow});
}

void update_research_display(a_side *side)
{
    record("update_research_display", side, nullptr, nullptr);
}

void update_turn_display(a_side *side, int rightnow)
{
    record("update_turn_display", side, nullptr, nullptr, {rightnow});
}

void update_action_display(a_side *side, int rightnow)
{
    record("update_action_display", side, nullptr, nullptr, {rightnow});
}

void update_action_result_display(a_side *side, a_unit *unit, int result,
                                  int rightnow)
{
    record("update_action_result_display", side, nullptr, unit,
           {result, rightnow});
}

void update_event_display(a_side *side, a_histevent *, int rightnow)
{
    // The event itself is not logged, only that some event was shown to this side.
    record("update_event_display", side, nullptr, nullptr, {rightnow});
}

void update_fire_at_display(a_side *side, a_unit *firer, a_unit *,
                            int material, int rightnow)
{
    // Only the firer is kept; the target unit does not appear in the record.
    record("update_fire_at_display", side, nullptr, firer,
           {material, rightnow});
}

void update_fire_into_display(a_side *side, a_unit *firer, int x, int y, int z,
                              int material, int rightnow)
{
    record("update_fire_into_display", side, nullptr, firer,
           {x, y, z, material, rightnow});
}

void update_clock_display(a_side *side, int rightnow)
{
    record("update_clock_display", side, nullptr, nullptr, {rightnow});
}

void update_message_display(a_side *side, a_side *sender, const char *,
                            int rightnow)
{
    // The sender goes into other; the message text is dropped.
    record("update_message_display", side, sender, nullptr, {rightnow});
}

void update_all_progress_displays(const char *, int sidenum)
{
    record("update_all_progress_displays", nullptr, nullptr, nullptr,
           {sidenum});
}

void update_everything()
{
    record("update_everything", nullptr, nullptr, nullptr);
}

void action_point(a_side *side, int x, int y)
{
    record("action_point", side, nullptr, nullptr, {x, y});
}

void flush_display_buffers(a_side *side)
{
    record("flush_display_buffers", side, nullptr, nullptr);
}

int schedule_movie(a_side *side, const char *kind, ...)
{
    // A sound comes with its name.
    std::string text = kind != nullptr ? kind : "";
    // The variable argument is read only for this kind, because reading one that was not passed as
    // a string is undefined. A kind of "sound" with the name "bang" gives "sound bang"; other
    // kinds log the kind alone.
    if (text == "sound") {
        va_list args;
        va_start(args, kind);
        const char *name = va_arg(args, const char *);
        va_end(args);
        text += " ";
        text += name != nullptr ? name : "";
    }
    if (headless::Call *call = record("schedule_movie", side, nullptr, nullptr))
        call->text = text;
    // Answers 1 in both modes, whether or not a record was kept.
    return 1;
}

void play_movies(int sidemask)
{
    record("play_movies", nullptr, nullptr, nullptr, {sidemask});
}

void low_notify(a_side *side, const char *text)
{
    // Counted first, as in record, so notice_count does not depend on the counting mode.
    ++headless::notices_sent;
    if (!headless::only_count)
        headless::notice_log.push_back(headless::Notice{side, text});
}

void low_init_error(const char *text)
{
    // Kept and shown before the throw or the exit, so a caller that catches init_error_end can
    // still read the report.
    headless::keep_report(headless::ReportKind::InitError, text);
    headless::console(true, text);
    // Throwing leaves before the joined copies are told and before exit. Either way this function
    // does not return to its caller.
    if (headless::init_errors_thrown)
        throw headless::init_error_end{text};
    // A host tells the copies that joined it why the game ends.
    tell_copies_of_error(text);
    exit(1);
}

void low_init_warning(const char *text)
{
    headless::keep_report(headless::ReportKind::InitWarning, text);
    headless::console(false, text);
}

void low_run_error(const char *text)
{
    headless::keep_report(headless::ReportKind::RunError, text);
    // This front end never saves the game; it reports and play goes on.
    headless::console(true, text);
    error_popped_up = 1;
}

void low_run_warning(const char *text)
{
    headless::keep_report(headless::ReportKind::RunWarning, text);
    headless::console(false, text);
    error_popped_up = 1;
}

// In a program a user runs a lengthy process shows on standard error as
// "TEXT;", then " N%," at most every two seconds, then " done.".  (Tests
// that turn console reporting on for the reports see no progress.)
void announce_lengthy_process(const char *text)
{
    if (headless::Call *call = record("announce_lengthy_process", nullptr, nullptr, nullptr))
        call->text = text != nullptr ? text : "";
    // The call is recorded in any case; only the console line depends on user reporting, not on
    // use_stdio.
    if (headless::reporting_to_user) {
        n_seconds_elapsed(0);
        fprintf(stderr, "%s;", text != nullptr ? text : "");
        fflush(stderr);
        headless::announced = true;
    }
}

void announce_progress(int percent)
{
    record("announce_progress", nullptr, nullptr, nullptr, {percent});
    if (headless::reporting_to_user && n_seconds_elapsed(2)) {
        fprintf(stderr, " %d%%,", percent);
        fflush(stderr);
        // Progress opens the line too, so finish_lengthy_process closes it even when no
        // announcement came first.
        headless::announced = true;
    }
}

void finish_lengthy_process()
{
    record("finish_lengthy_process", nullptr, nullptr, nullptr);
    // Without an open line nothing is printed, so a second finish in a row adds no stray " done.".
    if (headless::reporting_to_user && headless::announced) {
        fputs(" done.\n", stderr);
        fflush(stderr);
        headless::announced = false;
    }
}

void announce_read_progress()
{
    // Counted, not logged: it comes once a line of every file read.
    ++headless::read_progress;
}

void init_ui(a_side *side)
{
    record("init_ui", side, nullptr, nullptr);
    // The call is recorded even for a side that is passed over. Once a side is displayed, the
    // others return here with their ui untouched.
    if (side == nullptr || headless::dside != nullptr)
        return;
    // A side that wants no display loses any record set_active gave it, and dside stays null so
    // that a later side can still be chosen.
    if (!side_wants_display(side)) {
        side->ui = nullptr;
        return;
    }
    // A record the side already had is replaced, not reused; the old one stays in the deque until
    // reset_frontend.
    headless::displays.push_back(a_ui{0});
    side->ui = &headless::displays.back();
    headless::dside = side;
}

a_player *add_default_player()
{
    record("add_default_player", nullptr, nullptr, nullptr);
    return add_player_from_environment("WinSDL");
}

std::string headless::given_player_spec;

void make_default_player_spec()
{
    record("make_default_player_spec", nullptr, nullptr, nullptr);
    set_default_player_spec(
        headless::given_player_spec.empty() ? "WinSDL" : headless::given_player_spec.c_str());
}

void place_legends(a_side *side)
{
    record("place_legends", side, nullptr, nullptr);
}

void close_displays()
{
    record("close_displays", nullptr, nullptr, nullptr);
}

// Nothing to make without a screen.
void make_generic_image_data(a_image_family *) {}

void print_form(a_obj *form)
{
    // Only the pointer is kept, so a form must still be alive when a test reads it. This bypasses
    // record, so call_count does not move.
    headless::form_log.push_back(form);
}

void end_printing_forms()
{
    record("end_printing_forms", nullptr, nullptr, nullptr);
}

void add_remote_locally(int rid, const char *)
{
    // Only the number is logged; the text is dropped, as in send_chat.
    record("add_remote_locally", nullptr, nullptr, nullptr, {rid});
}

void send_chat(int rid, const char *)
{
    record("send_chat", nullptr, nullptr, nullptr, {rid});
}

void reset_frontend()
{
    headless::clear();
    // The spec is forgotten as well, so a program that resets must give its player spec after the
    // reset.
    headless::given_player_spec.clear();
    headless::forget_commands();
    // Swapping with an empty deque destroys every display record. Each side->ui that pointed into
    // it is invalid from here on and must not be read again.
    std::deque<a_ui>().swap(headless::displays);
    // Cleared together with the displays, so that init_ui can choose a side in the next game.
    headless::dside = nullptr;
    headless::init_errors_thrown = false;
    headless::only_count = false;
    headless::announced = false;
    // Derived from the user's setting, not simply zeroed: it becomes 1 in a program a user runs
    // and 0 otherwise, dropping whatever a test had set by hand.
    use_stdio = headless::reporting_to_user ? 1 : 0;
    // Shown as they come to a user, kept off standard error in tests.
    recall_warnings_at_init_error = 0;
    suppress_update_cell_display = 0;
    // The hooks go back to null so that one installed for a game is not called in the next.
    imf_interp_hook = nullptr;
    imf_describe_hook = nullptr;
    imf_load_hook = nullptr;
    update_assignment_callback = nullptr;
    update_variant_callback = nullptr;
}
