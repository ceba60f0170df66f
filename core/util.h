// Memory, errors and warnings, debug output, the activity trace, random
// numbers and dice, and small text helpers.
#ifndef PELKO_CORE_UTIL_H
#define PELKO_CORE_UTIL_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

struct timeval;

#define PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))

// Size of the shared scratch texts and of a formatted message.
constexpr int BUFSIZE = 255;

// Shared scratch texts; a caller formats into one and uses it at once.
extern char spbuf[BUFSIZE + 1];
extern char tmpbuf[BUFSIZE + 1];

// Debugging switches and the streams they open.
extern int Debug, DebugM, DebugG;
extern FILE *dfp, *dmfp, *dgfp;

// Reporting switches.
extern int warnings_suppressed;
extern int warnings_logged;

// Set while the whole game is being written; every xmalloc then warns.
extern int xmalloc_warnings;
extern int memory_exhausted;

// Allocation statistics; the definition language adds to the last two.
extern int64_t totmalloc, grandtotmalloc, copymalloc, lispmalloc;
extern int numsymbols;

// Activity tracing on.
extern int activity_trace;

// Memory.  xmalloc gives zero-filled memory, counted for report_malloc; it
// never returns a failed allocation (the program ends instead).  Its owner
// gives it back with free(), at the latest in its area's reset.  copy_string
// makes a copy its caller owns likewise; a text that game records share
// until the engine's reset is copy_game_text's (core/lisp.h).
void *xmalloc(size_t size);
char *copy_string(const char *text);
void report_malloc();

// Errors and warnings.  Messages are cut at BUFSIZE - 1 characters (a read
// warning, which starts with the location of the form being read, at
// BUFSIZE).  Every kind goes through vreport_diagnostic.
enum diagnostic_kind {
    DIAG_INIT_ERROR,
    DIAG_INIT_WARNING,
    DIAG_RUN_ERROR,
    DIAG_RUN_WARNING,
    DIAG_READ_WARNING,
};
void vreport_diagnostic(diagnostic_kind kind, const char *format, va_list args)
    PRINTF_LIKE(2, 0);
void report_diagnostic(diagnostic_kind kind, const char *format, ...) PRINTF_LIKE(2, 3);
[[noreturn]] void init_error(const char *format, ...) PRINTF_LIKE(1, 2);
void init_warning(const char *format, ...) PRINTF_LIKE(1, 2);
void run_error(const char *format, ...) PRINTF_LIKE(1, 2);
void run_warning(const char *format, ...) PRINTF_LIKE(1, 2);
void case_panic(const char *kind, int value);
void log_warning(const char *kind, const char *text);

// Sources of warnings.  A warning of one format is written to the log and
// shown by the front end at most max_warnings_per_source times from one
// source; later ones are only counted.  When the source ends each count is
// written to the log as one line ("... N more like it"), only while logging
// is on, and the front end (unless warnings are suppressed) is told once how
// many warnings it was not shown and whether the log counts them or they
// were dropped.  A file or form being read opens a source of its own for its
// extent; warnings outside every such source belong to the turn (the
// start-up is turn 0), which ends when the turn number changes, and
// everything still counted is written and told at exit.
void begin_warning_source();
void end_warning_source();
struct warning_source_scope {
    warning_source_scope() { begin_warning_source(); }
    ~warning_source_scope() { end_warning_source(); }
    warning_source_scope(const warning_source_scope &) = delete;
    warning_source_scope &operator=(const warning_source_scope &) = delete;
};
// Writes what every open source has counted, as at exit.
void end_all_warning_sources();
// Warnings written to the log in this run, and those only counted.
extern int64_t warnings_written;
extern int64_t warnings_counted;
// The first few warnings of this run, kept for the account of an init
// error: unless the front end shows warnings on standard error itself, an
// init error is preceded there by these and by where the rest are (with
// logging off, that they were not kept).  A front end that keeps standard
// error for its own use turns this off in its reset.
constexpr int warnings_recalled = 5;
const std::string *first_warnings(int *count);
extern int recall_warnings_at_init_error;

// Debug output.
void toggle_debugging(int *flag);
void debug_printf(const char *format, ...) PRINTF_LIKE(1, 2);
void debugm_printf(const char *format, ...) PRINTF_LIKE(1, 2);
// The machine players' debugging is on and has its file: only then is
// their debug text composed.
inline bool debugm_on() { return DebugM && dmfp != nullptr; }
void debugg_printf(const char *format, ...) PRINTF_LIKE(1, 2);

// Activity trace.  Names are compared by pointer: pass constant texts.
void record_activity_start(const char *name, int arg);
void record_activity_end(const char *name, int result);
void dump_activity_trace();
// The trace's clock; tests may point it elsewhere.
extern int (*trace_clock)(struct timeval *tv);

// Text helpers.  tprintf formats at most 299 characters and appends them to
// buf, never writing past cap bytes (the terminator included).
void tprintf(char *buf, size_t cap, const char *format, ...) PRINTF_LIKE(3, 4);
void vtprintf(char *buf, size_t cap, const char *format, va_list args)
    PRINTF_LIKE(3, 0);
char *pad_blanks(const char *text, int n);
// Text for a console or the warnings log, so that no text from a module, a
// saved game, a picture or another copy can send the terminal an escape:
// every byte below 32 other than newline and tab, and 127, becomes '?';
// so does each 8-bit control (U+0080 to U+009F, written C2 80 to C2 9F),
// and each byte that is no part of a well-formed UTF-8 sequence (a lone
// byte from 0x80, a sequence cut short, an overlong form).  Well-formed
// UTF-8 otherwise stays as it is.  Every warning and log line passes
// through it; a front end passes its notices.  make_console_text rewrites
// a string where it stands, which may shorten it.
std::string console_text(const char *text);
void make_console_text(char *text);
int iindex(int ch, const char *text);
time_t idifftime(time_t later, time_t earlier);

// The game-wide random-number generator.
extern int32_t randstate;
extern int32_t initrandstate;
// Advances of the generator's state since process start (or the last
// reset); counting changes no draw.
extern uint64_t random_draws;
void init_xrandom(int seed);
int xrandom(int n);
int probability(int percent);
int prob_fraction(int hundredths);
int roll_dice(int value);
int multiply_dice(int value, int percent);
int select_by_weight(const int *weights, int count);
int isqrt(int n);

// A value computed in 64 bits, held to the limits of a narrower field.
template <typename T>
constexpr T saturated(int64_t value)
{
    constexpr int64_t lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    return static_cast<T>(value < lo ? lo : value > hi ? hi : value);
}

// A property that a quantity is divided by: anything below 1 counts as 1.
constexpr int divisor_of(int value) { return value < 1 ? 1 : value; }

// Dice values: 16384..32767, holding a count (0..7), a die size (0..15) and
// an addend (0..127).  Every other number is a plain number.
constexpr bool is_dice(int v) { return v >= 16384 && v <= 32767; }
constexpr int dice_count(int v) { return (v >> 11) & 7; }
constexpr int dice_size(int v) { return (v >> 7) & 15; }
constexpr int dice_addend(int v) { return v & 127; }
// Packs a dice value, first bringing each part into its range.
int make_dice(int count, int size, int addend);

// Files and paths.  Texts answered as char * are new and live for the run,
// except news_filename's, which the next call replaces.
char *default_library_pathname();
char *default_images_pathname(const char *libpath);
// dir + "/" + name, then "." + ext unless the name already ends in it; an
// empty or null dir or ext is left out.
std::string make_pathname(const char *dir, const char *name, const char *ext);
FILE *open_file(const char *name, const char *mode);
// Tries the name as given, then in each library directory in order.
FILE *open_library_file(const char *name);
char *news_filename();

// The game's home directory (computed on first use) and files in it.  With
// varname set and that environment variable not empty, game_filename answers
// a copy of its value instead.
char *game_homedir();
char *game_filename(const char *varname, const char *name);
char *error_save_filename();
// Not empty, no directory separator, no leading dot.
bool is_plain_file_name(const char *name);
// Saves the whole game under a plain name in the home directory; answers
// 1 when the writer did, 0 on any failure.
int save_game(const char *name);
int remove_file(const char *name);
FILE *open_scorefile_for_writing(const char *name);
void close_scorefile_for_writing(FILE *fp);
// What writes the whole game for save_game and the fatal handler; tests may
// point it elsewhere.  A writer that fails notes why (note_save_failure).
extern int (*game_state_writer)(const char *path);

// Why the last save that failed was not written: the system's words for its
// error ("No such file or directory") or the writer's own; "" before any
// failure.  Always a static text, which the fatal handler may read.
const char *save_failure_reason();
// Notes why a save was not written; reason must be a static text.
void note_save_failure(const char *reason);
// The system's words for an error number: a static text that no later call
// changes and that needs no allocation, so a signal handler may take it.
const char *system_reason(int err);
// "Game could not be saved to "PATH": REASON." into buf of size bytes, cut
// to fit, without its newline; answers its length.  Made by hand, with no
// allocation, so that the fatal handler says it as every other save does.
// The path is shown as given: the caller passes it through console_text.
size_t save_failure_line(char *buf, size_t size, const char *path, const char *reason);
// Whether a fatal signal was caught: its handler is saving the game, and
// says on its own, with write(2), when the save fails.
bool fatal_signal_caught();

// Fatal signals: the first one prints a line, saves the game to the error
// save (saying on standard error when it could not) and ends the process
// with status 1; any later one just ends it.
void init_signal_handlers();
void fatal_signal_handler(int sig);
// Seconds the error save may take before the process is ended anyway.
extern unsigned int fatal_watchdog_seconds;


// Every switch, counter, buffer, log flag, clock and cached name of this
// file as at process start; what it allocated is freed.
void reset_util();

#endif
