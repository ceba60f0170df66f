// Memory, errors and warnings, debug output, the activity trace, random
// numbers and dice, text helpers, files and the fatal-signal handler.  What
// this file needs from above core/ (library directories, the network role,
// the game-state writer) it reaches through core/hooks.h.
#include "core/util.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/time.h>
#include <unordered_map>
#include <vector>
#include <unistd.h>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/hooks.h"
#include "core/limits.h"
#include "core/platform.h"
#include "core/timestuff.h"

char spbuf[BUFSIZE + 1];
char tmpbuf[BUFSIZE + 1];

int Debug = 0, DebugM = 0, DebugG = 0;
FILE *dfp = nullptr, *dmfp = nullptr, *dgfp = nullptr;

int warnings_suppressed = 0;
int warnings_logged = 1;
int xmalloc_warnings = 0;
int memory_exhausted = 0;

int64_t totmalloc = 0, grandtotmalloc = 0, copymalloc = 0, lispmalloc = 0;
int numsymbols = 0;

int activity_trace = 0;

// Memory.

namespace {

struct a_malloc {
    int64_t size;
    int64_t count;
};

constexpr int NUMMALLOCRECS = 200;

a_malloc *mallocs = nullptr;
int nextmalloc = 0;
int64_t overflow = 0, numoverflow = 0;

void record_malloc(size_t size)
{
    if (mallocs == nullptr) {
        // Not through xmalloc: this table is what xmalloc counts into.
        mallocs = static_cast<a_malloc *>(calloc(NUMMALLOCRECS, sizeof(a_malloc)));
        if (mallocs == nullptr)
            return;
        overflow = numoverflow = 0;
    }
    int64_t s = static_cast<int64_t>(size);
    for (int i = 0; i < nextmalloc; ++i) {
        if (mallocs[i].size == s) {
            ++mallocs[i].count;
            return;
        }
    }
    if (nextmalloc < NUMMALLOCRECS) {
        mallocs[nextmalloc].size = s;
        mallocs[nextmalloc].count = 1;
        ++nextmalloc;
    } else {
        overflow += s;
        ++numoverflow;
    }
}

}  // namespace

void *xmalloc(size_t size)
{
    if (xmalloc_warnings)
        run_warning("Should not be calling xmalloc (requested %lld bytes)",
                    static_cast<long long>(size));
    if (memory_exhausted)
        return nullptr;
    // A plain heap block: its owner frees it, at the latest in the engine's
    // reset, and the leak checker sees every one that nothing holds.
    void *block = calloc(1, size);
    if (block == nullptr && size != 0) {
        if (Debug) {
            if (dfp)
                debug_printf("Unable to allocate %lld bytes.\n",
                             static_cast<long long>(size));
            report_malloc();
        }
        memory_exhausted = 1;
        run_error("Memory exhausted!!");
        exit(1);
    }
    totmalloc += static_cast<int64_t>(size);
    grandtotmalloc += static_cast<int64_t>(size);
    record_malloc(size);
    return block;
}

char *copy_string(const char *text)
{
    size_t len = strlen(text) + 1;
    char *copy = static_cast<char *>(xmalloc(len));
    memcpy(copy, text, len);
    copymalloc += static_cast<int64_t>(len);
    return copy;
}

void report_malloc()
{
    if (mallocs == nullptr)
        return;
    bool show = Debug && dfp;
    if (nextmalloc == 0) {
        if (show)
            debug_printf("No mallocs since last report.\n");
        return;
    }
    if (show) {
        debug_printf("Mallocs since last report:\n");
        debug_printf("    Amount =  Bytes x  Times\n");
        std::stable_sort(mallocs, mallocs + nextmalloc,
                         [](const a_malloc &a, const a_malloc &b) {
                             return a.size * a.count < b.size * b.count;
                         });
        for (int i = 0; i < nextmalloc; ++i)
            debug_printf("%10lld = %6lld x %6lld\n",
                         static_cast<long long>(mallocs[i].size * mallocs[i].count),
                         static_cast<long long>(mallocs[i].size),
                         static_cast<long long>(mallocs[i].count));
        if (overflow > 0)
            debug_printf("%10lld = ?????? x %6lld\n",
                         static_cast<long long>(overflow),
                         static_cast<long long>(numoverflow));
        debug_printf("Total malloced = %lld bytes.\n",
                     static_cast<long long>(totmalloc));
        debug_printf("String copies = %lld bytes.\n",
                     static_cast<long long>(copymalloc));
        debug_printf("Lisp malloced = %lld bytes.\n",
                     static_cast<long long>(lispmalloc));
        debug_printf("Symbols interned = %d.\n", numsymbols);
        debug_printf("Grand total allocation = %lld bytes.\n",
                     static_cast<long long>(grandtotmalloc));
    }
    nextmalloc = 0;
    numoverflow = overflow = 0;
    lispmalloc = copymalloc = totmalloc = 0;
}

// The warnings log.

namespace {

// The first line written in a run starts the log afresh.
bool log_written = false;
// The log, open from its first line until exit or the engine's reset.
FILE *log_file = nullptr;
bool log_closer_registered = false;

// What one source has counted of one format: the lines written, and the
// last message only counted with its tag and the front end's reporter of
// its kind.
struct a_warning_tally {
    const char *format;
    int64_t written;
    int64_t counted;
    const char *tag;
    void (*reporter)(const char *text);
    std::string last;
};

struct a_warning_source {
    std::vector<a_warning_tally> tallies;   // in order of first warning
    std::unordered_map<const char *, size_t> index;
};

// Open sources, innermost last; the first is the turn's.
std::vector<a_warning_source> warning_sources;
int source_turn = -1;
std::string recalled[warnings_recalled];
int recalled_count = 0;

std::string with_thousands(int64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// What is still open at exit is closed then: the log, and the sources
// whose counts are yet to be written and told.
void close_sources_at_exit()
{
    if (!log_closer_registered) {
        atexit(end_all_warning_sources);
        log_closer_registered = true;
    }
}

void write_log_line(const char *kind, const char *text)
{
    if (log_file == nullptr) {
        log_file = fopen("Pelko.Warnings", log_written ? "a" : "w");
        if (log_file == nullptr)
            return;
        close_sources_at_exit();
    }
    fprintf(log_file, "%s: %s\n", kind, console_text(text).c_str());
    fflush(log_file);
    log_written = true;
}

// Closes the innermost source.  Each format it held back gets one line of
// its count in the log, when logging is on; the front end, unless warnings
// are suppressed, is told once how many it did not show and where they
// went.
void close_innermost_source()
{
    if (warning_sources.empty())
        return;
    a_warning_source source = std::move(warning_sources.back());
    warning_sources.pop_back();
    int64_t held_back = 0;
    void (*reporter)(const char *) = nullptr;
    for (const a_warning_tally &tally : source.tallies) {
        if (tally.counted == 0)
            continue;
        held_back += tally.counted;
        reporter = tally.reporter;
        if (warnings_logged != 1)
            continue;
        std::string line = "... " + with_thousands(tally.counted)
                           + " more like it, the last: " + tally.last;
        write_log_line(tally.tag, line.c_str());
    }
    if (held_back == 0 || warnings_suppressed)
        return;
    std::string notice = with_thousands(held_back)
                         + (held_back == 1 ? " more warning" : " more warnings")
                         + " like those shown were held back"
                         + (warnings_logged == 1 ? "; they are counted in Pelko.Warnings"
                                                 : " and dropped: logging is off");
    reporter(notice.c_str());
}

// The source a warning now belongs to; a new turn ends the last one's.
a_warning_source &current_source()
{
    int turn = g_turn();
    if (warning_sources.size() == 1 && turn != source_turn) {
        close_innermost_source();
    }
    if (warning_sources.empty()) {
        warning_sources.emplace_back();
        source_turn = turn;
    }
    return warning_sources.back();
}

}  // namespace

int64_t warnings_written = 0;
int64_t warnings_counted = 0;
int recall_warnings_at_init_error = 1;

void begin_warning_source()
{
    current_source();
    warning_sources.emplace_back();
}

void end_warning_source()
{
    if (warning_sources.size() > 1)
        close_innermost_source();
}

void end_all_warning_sources()
{
    while (!warning_sources.empty())
        close_innermost_source();
    if (log_file != nullptr)
        fclose(log_file);
    log_file = nullptr;
}

const std::string *first_warnings(int *count)
{
    *count = recalled_count;
    return recalled;
}

void log_warning(const char *kind, const char *text)
{
    write_log_line(kind, text);
}

namespace {

// Whether a warning of this format may still be written from its source;
// if not it is counted, and its message kept as the last of its kind.
bool tally_warning(const char *format, const char *tag, void (*reporter)(const char *),
                   const char *message)
{
    a_warning_source &source = current_source();
    auto [at, added] = source.index.try_emplace(format, source.tallies.size());
    if (added)
        source.tallies.push_back({format, 0, 0, tag, reporter, std::string()});
    a_warning_tally &tally = source.tallies[at->second];
    if (tally.written < max_warnings_per_source) {
        ++tally.written;
        ++warnings_written;
        return true;
    }
    // Told when the source ends, even if the program ends first.
    close_sources_at_exit();
    ++tally.counted;
    ++warnings_counted;
    tally.tag = tag;
    tally.reporter = reporter;
    tally.last = message;
    return false;
}

// Before an init error ends the start-up, the first warnings that led to it
// are shown, unless the front end showed every warning already.
void recall_warnings_before_error()
{
    if (!recall_warnings_at_init_error || recalled_count == 0 ||
        (use_stdio && !warnings_suppressed))
        return;
    int64_t total = warnings_written + warnings_counted;
    fprintf(stderr, "The start-up gave %s warning%s before it failed; the first:\n",
            with_thousands(total).c_str(), total == 1 ? "" : "s");
    for (int i = 0; i < recalled_count; ++i)
        fprintf(stderr, "  %s\n", recalled[i].c_str());
    if (warnings_logged != 1) {
        if (total > recalled_count)
            fputs("The rest were not kept: logging is off.\n", stderr);
    } else if (total > recalled_count) {
        fputs("The rest are in Pelko.Warnings.\n", stderr);
    } else {
        fputs("They are also in Pelko.Warnings.\n", stderr);
    }
    fflush(stderr);
}

}  // namespace

// Errors and warnings.
//
// Every diagnostic, whatever its kind, goes along one road: the row of its
// kind says how big the message may grow, whether it starts with the
// location of the form being read, how it is echoed to the debug file and
// tagged in the warnings log, and which front-end reporter takes it.

namespace {

struct a_diagnostic_row {
    int capacity;             // bytes of the message, the terminator included
    bool located;             // starts with the reader's "file:line: "
    const char *debug_echo;   // format of the debug-file echo, or none
    const char *log_tag;      // the kind written before it in the log
    void (*reporter)(const char *text);
    bool suppressible;        // -w keeps it from the front end
    bool also_warns;          // also handed to the init-warning reporter
};

const a_diagnostic_row diagnostic_rows[] = {
    // An init error reaches the error reporter and then, unless warnings are
    // suppressed, the warning reporter as well.
    {BUFSIZE, false, "INIT ERROR %s INIT ERROR\n", "INIT ERROR", low_init_error, false, true},
    {BUFSIZE, false, "INIT WARNING %s INIT WARNING\n", "INIT", low_init_warning, true, false},
    {BUFSIZE, false, "RUN ERROR %s RUN ERROR\n", "RUN ERROR", low_run_error, false, false},
    {BUFSIZE, false, "RUN WARNING %s RUN WARNING\n", "RUN", low_run_warning, true, false},
    {BUFSIZE + 1, true, nullptr, "READ", low_init_warning, true, false},
};
static_assert(sizeof diagnostic_rows / sizeof diagnostic_rows[0] == DIAG_READ_WARNING + 1);

}  // namespace

void vreport_diagnostic(diagnostic_kind kind, const char *format, va_list args)
{
    assert(kind >= 0 && kind <= DIAG_READ_WARNING);
    const a_diagnostic_row &row = diagnostic_rows[kind];
    char message[BUFSIZE + 1];
    message[0] = '\0';
    if (row.located) {
        if (engine_hooks.read_location == nullptr)
            missing_hook(HOOK_READ_LOCATION);
        else
            engine_hooks.read_location(message, row.capacity);
    }
    size_t used = strlen(message);
    vsnprintf(message + used, row.capacity - used, format, args);
    // What a warning quotes may come from outside: every road below, the
    // log, the debug file and the front end, gets it printable.
    make_console_text(message);
    if (row.debug_echo != nullptr && Debug && dfp)
        fprintf(dfp, row.debug_echo, message);
    if (row.suppressible) {
        if (!tally_warning(format, row.log_tag, row.reporter, message))
            return;
        if (recalled_count < warnings_recalled)
            recalled[recalled_count++] = message;
    }
    if (warnings_logged == 1)
        log_warning(row.log_tag, message);
    if (kind == DIAG_INIT_ERROR)
        recall_warnings_before_error();
    if (!row.suppressible)
        row.reporter(message);
    if (row.also_warns) {
        if (!warnings_suppressed)
            low_init_warning(message);
    } else if (row.suppressible && !warnings_suppressed) {
        row.reporter(message);
    }
}

void report_diagnostic(diagnostic_kind kind, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vreport_diagnostic(kind, format, args);
    va_end(args);
}

void init_error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vreport_diagnostic(DIAG_INIT_ERROR, format, args);
    va_end(args);
    exit(1);
}

void init_warning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vreport_diagnostic(DIAG_INIT_WARNING, format, args);
    va_end(args);
}

void run_error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vreport_diagnostic(DIAG_RUN_ERROR, format, args);
    va_end(args);
}

void run_warning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vreport_diagnostic(DIAG_RUN_WARNING, format, args);
    va_end(args);
}

void case_panic(const char *kind, int value)
{
    run_error("Panic! Unknown %s %d", kind, value);
}

// Debug output.

namespace {

FILE *ffp = nullptr;
int firstdebug = 1;

void close_debug_file()
{
    if (ffp)
        fclose(ffp);
    ffp = nullptr;
    dfp = dmfp = dgfp = nullptr;
}

}  // namespace

void toggle_debugging(int *flag)
{
    close_debug_file();
    if (flag)
        *flag = (*flag == 0) ? 1 : 0;
    int role = ROLE_NOT_NETWORKED;
    if (engine_hooks.network_role == nullptr)
        missing_hook(HOOK_NETWORK_ROLE);
    else
        role = engine_hooks.network_role();
    const char *name = role == ROLE_NOT_NETWORKED ? "Pelko.DebugOut"
                       : role == ROLE_MASTER      ? "Pelko-Master.DebugOut"
                                                  : "Pelko-Client.DebugOut";
    ffp = fopen(name, firstdebug ? "w" : "a");
    firstdebug = 0;
    if (ffp && flag)
        fprintf(ffp, "\n\n*********** %s %s %s **********\n\n",
                Debug ? "Debug" : "", DebugM ? "DebugM" : "",
                DebugG ? "DebugG" : "");
    dfp = (ffp && Debug) ? ffp : nullptr;
    dmfp = (ffp && DebugM) ? ffp : nullptr;
    dgfp = (ffp && DebugG) ? ffp : nullptr;
    if (!Debug && !DebugM && !DebugG)
        close_debug_file();
    if (engine_hooks.prealloc_debug == nullptr)
        missing_hook(HOOK_PREALLOC_DEBUG);
    else
        engine_hooks.prealloc_debug();
}

namespace {

void debug_vprintf(FILE *fp, const char *format, va_list args)
{
    if (fp)
        vfprintf(fp, format, args);
}

}  // namespace

void debug_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    debug_vprintf(dfp, format, args);
    va_end(args);
}

void debugm_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    debug_vprintf(dmfp, format, args);
    va_end(args);
}

void debugg_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    debug_vprintf(dgfp, format, args);
    va_end(args);
}

// Activity trace.

int (*trace_clock)(struct timeval *tv) = tick_gettimeofday;

namespace {

struct a_trace_entry {
    int64_t start;
    int64_t end;
    const char *name;
    int arg;
    int result;
};

constexpr int TRACE_SLOTS = 10000;
constexpr int TRACE_MAX = TRACE_SLOTS - 2;

a_trace_entry *trace = nullptr;
int trace_count = 0;
struct timeval trace_base;
const char *current_activity = nullptr;
bool trace_reset = true;

int64_t trace_now()
{
    struct timeval now;
    trace_clock(&now);
    return (static_cast<int64_t>(now.tv_sec) - trace_base.tv_sec) * 1000000 +
           (static_cast<int64_t>(now.tv_usec) - trace_base.tv_usec);
}

}  // namespace

void record_activity_start(const char *name, int arg)
{
    if (activity_trace != 1)
        return;
    if (current_activity)
        run_warning("starting activity %s before %s done\n", name,
                    current_activity);
    if (trace == nullptr)
        trace = static_cast<a_trace_entry *>(
            xmalloc(TRACE_SLOTS * sizeof(a_trace_entry)));
    if (trace_reset) {
        trace_count = 0;
        trace_clock(&trace_base);
        trace_reset = false;
    }
    if (trace_count >= TRACE_MAX)
        return;
    a_trace_entry &entry = trace[trace_count];
    entry.start = trace_now();
    entry.name = name;
    entry.arg = arg;
    current_activity = name;
}

void record_activity_end(const char *name, int result)
{
    if (activity_trace != 1 || trace == nullptr)
        return;
    if (name != current_activity)
        run_warning("ending activity %s instead of %s\n", name,
                    current_activity ? current_activity : "<null>");
    if (trace_count >= TRACE_MAX)
        return;
    a_trace_entry &entry = trace[trace_count];
    entry.end = trace_now();
    entry.result = result;
    ++trace_count;
    current_activity = nullptr;
}

void dump_activity_trace()
{
    if (trace == nullptr)
        return;
    FILE *fp = fopen("pelko.trace", "w");
    if (fp) {
        for (int i = 0; i < trace_count; ++i) {
            const a_trace_entry &e = trace[i];
            fprintf(fp, "%lld %lld %s %d %d\n", static_cast<long long>(e.start),
                    static_cast<long long>(e.end - e.start),
                    e.name ? e.name : "<null>", e.arg, e.result);
        }
        fclose(fp);
    }
    trace_reset = true;
}

// Text helpers.

void vtprintf(char *buf, size_t cap, const char *format, va_list args)
{
    assert(buf != nullptr || cap == 0);
    char piece[300];
    vsnprintf(piece, sizeof piece, format, args);
    if (cap == 0)
        return;
    size_t len = strnlen(buf, cap);
    if (len >= cap)
        return;
    size_t room = cap - 1 - len;
    size_t add = std::min(strlen(piece), room);
    memcpy(buf + len, piece, add);
    buf[len + add] = '\0';
}

void tprintf(char *buf, size_t cap, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vtprintf(buf, cap, format, args);
    va_end(args);
}

namespace {

char padded[BUFSIZE];

}  // namespace

char *pad_blanks(const char *text, int n)
{
    int j = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (j >= BUFSIZE - 2)
            break;
        padded[j++] = *p;
        if (p[1] != '\0')
            for (int k = 0; k < n && j < BUFSIZE - 1; ++k)
                padded[j++] = ' ';
    }
    padded[j] = '\0';
    return padded;
}

namespace {

// The length of the well-formed UTF-8 sequence at p, or 0 when the byte
// there starts none: a lone continuation byte, a byte that never appears
// in UTF-8, an overlong form, a surrogate, a code point past U+10FFFF or a
// sequence cut short.
size_t utf8_sequence_length(const unsigned char *p)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    auto in = [](unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; };
    size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (in(c, 0xC2, 0xDF)) {
        length = 2;
    } else if (in(c, 0xE0, 0xEF)) {
        length = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (in(c, 0xF0, 0xF4)) {
        length = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // The second byte has the lead byte's own range; the rest any
    // continuation byte.  A string's terminating 0 fails either test, so
    // nothing past the end is read.
    if (!in(p[1], lo, hi))
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!in(p[i], 0x80, 0xBF))
            return 0;
    return length;
}

}  // namespace

void make_console_text(char *text)
{
    if (text == nullptr)
        return;
    // The text only ever gets shorter, so it is rewritten where it stands.
    auto *in = reinterpret_cast<unsigned char *>(text);
    char *out = text;
    while (*in != '\0') {
        const unsigned char c = *in;
        const size_t length = utf8_sequence_length(in);
        if (length == 0) {
            *out++ = '?';
            ++in;
        } else if (length == 1) {
            *out++ = (c < 32 && c != '\n' && c != '\t') || c == 127 ? '?' : static_cast<char>(c);
            ++in;
        } else if (length == 2 && c == 0xC2 && in[1] <= 0x9F) {
            // U+0080 to U+009F, the 8-bit controls: one character, one '?'.
            *out++ = '?';
            in += 2;
        } else {
            for (size_t i = 0; i < length; ++i)
                *out++ = static_cast<char>(*in++);
        }
    }
    *out = '\0';
}

std::string console_text(const char *text)
{
    std::string out = text != nullptr ? text : "";
    make_console_text(out.data());
    out.resize(strlen(out.c_str()));
    return out;
}

int iindex(int ch, const char *text)
{
    if (text == nullptr)
        return -1;
    for (int i = 0; text[i] != '\0'; ++i)
        if (text[i] == ch)
            return i;
    return -1;
}

time_t idifftime(time_t later, time_t earlier)
{
    return static_cast<time_t>(difftime(later, earlier));
}

// Random numbers.  Every copy of a networked game must draw the same numbers,
// so the constants and the number of draws of each operation are fixed.

int32_t randstate = -1;
int32_t initrandstate = -1;
uint64_t random_draws = 0;

void init_xrandom(int seed)
{
    int64_t state;
    if (seed >= 0) {
        if (randstate >= 0 && Debug && dfp)
            debug_printf("Randstate being changed from %d to %d\n", randstate,
                         seed);
        state = seed;
    } else {
        state = wall_clock();
    }
    if (state < 0)
        state = -state;
    randstate = static_cast<int32_t>(state % 100000);
    initrandstate = randstate;
}

int xrandom(int n)
{
    int64_t next = (static_cast<int64_t>(randstate) * 8121 + 28411) % 134456;
    if (next < 0)
        next += 134456;
    randstate = static_cast<int32_t>(next);
    ++random_draws;
    return static_cast<int>(static_cast<int64_t>(n) * randstate / 134456);
}

int probability(int percent)
{
    if (percent <= 0)
        return 0;
    if (percent >= 100)
        return 1;
    return xrandom(100) < percent;
}

int prob_fraction(int hundredths)
{
    return hundredths / 100 + (probability(hundredths % 100) ? 1 : 0);
}

int roll_dice(int value)
{
    if (!is_dice(value))
        return value;
    int count = dice_count(value), size = dice_size(value);
    int result = dice_addend(value);
    for (int i = 0; i < count; ++i)
        result += xrandom(size);
    return result;
}

int make_dice(int count, int size, int addend)
{
    count = std::clamp(count, 0, 7);
    size = std::clamp(size, 0, 15);
    addend = std::clamp(addend, 0, 127);
    return 16384 + count * 2048 + size * 128 + addend;
}

int multiply_dice(int value, int percent)
{
    if (!is_dice(value))
        return static_cast<int>(static_cast<int64_t>(value) * percent / 100);
    int64_t size = static_cast<int64_t>(dice_size(value)) * percent / 100;
    int64_t addend = static_cast<int64_t>(dice_addend(value)) * percent / 100;
    return make_dice(dice_count(value), static_cast<int>(std::clamp<int64_t>(size, 0, 15)),
                     static_cast<int>(std::clamp<int64_t>(addend, 0, 127)));
}

int select_by_weight(const int *weights, int count)
{
    int64_t sum = 0;
    for (int i = 0; i < count; ++i)
        if (weights[i] > 0)
            sum += weights[i];
    if (sum == 0)
        return -1;
    // A total past the draw's range is drawn over the range's top.
    int r = xrandom(static_cast<int>(std::min<int64_t>(sum, INT32_MAX)));
    int64_t running = 0;
    for (int i = 0; i < count; ++i) {
        if (weights[i] <= 0)
            continue;
        running += weights[i];
        if (running > r)
            return i;
    }
    return -1;
}

int isqrt(int n)
{
    if (n < 4)
        return (n >= 1) ? 1 : 0;
    int m = 0;
    for (int rest = n; rest != 0; rest >>= 2)
        ++m;
    m -= 1;
    int x = (1 << m) - 1;
    x = (n / x + x) / 2;
    x = (n / x + x) / 2;
    x = (n / x + x + 1) / 2;
    x = (n / x + x) / 2;
    return x;
}

// Files, paths and the home directory.

char *default_library_pathname()
{
    return copy_string("./lib");
}

char *default_images_pathname(const char *libpath)
{
    std::string path;
    if (libpath != nullptr) {
        path = libpath;
    } else {
        char *lib = default_library_pathname();
        path = lib;
        free(lib);
    }
    path += "/../images";
    return copy_string(path.c_str());
}

std::string make_pathname(const char *dir, const char *name, const char *ext)
{
    std::string path;
    if (dir && *dir) {
        path = dir;
        path += '/';
    }
    if (name)
        path += name;
    if (ext && *ext) {
        // A name that already ends in the extension does not get it twice.
        const char *dot = name ? strrchr(name, '.') : nullptr;
        if (dot == nullptr || strcmp(dot + 1, ext) != 0) {
            path += '.';
            path += ext;
        }
    }
    return path;
}

FILE *open_file(const char *name, const char *mode)
{
    return fopen(name, mode);
}

namespace {

// The first library directory, or null.
a_library_path *library_paths()
{
    if (engine_hooks.library_paths == nullptr) {
        missing_hook(HOOK_LIBRARY_PATHS);
        return nullptr;
    }
    return engine_hooks.library_paths();
}

}  // namespace

FILE *open_library_file(const char *name)
{
    FILE *fp = open_file(name, "r");
    for (a_library_path *lib = library_paths(); fp == nullptr && lib != nullptr; lib = lib->next) {
        std::string path = make_pathname(lib->path, name, nullptr);
        fp = open_file(path.c_str(), "r");
    }
    return fp;
}

namespace {

std::string news_path;

}  // namespace

char *news_filename()
{
    a_library_path *libs = library_paths();
    news_path = make_pathname(libs ? libs->path : nullptr, "PelkoNews.txt", "");
    return news_path.data();
}

namespace {

char *homedir = nullptr;

}  // namespace

char *game_homedir()
{
    if (homedir)
        return homedir;
    // An empty PELKO_HOME or HOME counts as unset: either would put the home
    // at the root of the file system.
    const char *pelko_home = getenv("PELKO_HOME");
    const char *home = getenv("HOME");
    std::string dir;
    if (pelko_home && *pelko_home) {
        dir = pelko_home;
    } else if (home && *home) {
        dir = home;
        dir += "/pelko";
    } else {
        dir = "./save";
    }
    // A home that cannot be made is still used; files in it then fail to open.
    if (!platform_exists(dir.c_str()))
        platform_mkdir(dir.c_str());
    homedir = copy_string(dir.c_str());
    return homedir;
}

char *game_filename(const char *varname, const char *name)
{
    if (varname) {
        const char *value = getenv(varname);
        if (value && *value)
            return copy_string(value);
    }
    std::string path = game_homedir();
    path += '/';
    path += name;
    return copy_string(path.c_str());
}

char *error_save_filename()
{
    return game_filename("PELKOERRORFILE", "ErrorSave.plk");
}

bool is_plain_file_name(const char *name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '.')
        return false;
    return strchr(name, '/') == nullptr && strchr(name, '\\') == nullptr;
}

int (*game_state_writer)(const char *path) = nullptr;

namespace {

// Why the last failed save was not written.
const char *save_failure = "";

// Appends text to buf of size bytes at length, as much as fits with the
// terminator; the new length.
size_t append_text(char *buf, size_t size, size_t length, const char *text)
{
    while (text != nullptr && *text != '\0' && length + 1 < size)
        buf[length++] = *text++;
    buf[length] = '\0';
    return length;
}

// Writes the whole game through game_state_writer; 0 when none is set.
int write_game_state(const char *path)
{
    if (game_state_writer == nullptr) {
        missing_hook(HOOK_GAME_STATE_WRITER);
        return 0;
    }
    return game_state_writer(path);
}

}  // namespace

const char *save_failure_reason() { return save_failure; }

void note_save_failure(const char *reason) { save_failure = reason != nullptr ? reason : ""; }

const char *system_reason(int err)
{
    // The description table itself: strerror may format into a buffer of
    // its own for a number it does not know.
    const char *text = strerrordesc_np(err);
    return text != nullptr ? text : "Unknown error";
}

size_t save_failure_line(char *buf, size_t size, const char *path, const char *reason)
{
    if (buf == nullptr || size == 0)
        return 0;
    size_t length = append_text(buf, size, 0, "Game could not be saved to \"");
    length = append_text(buf, size, length, path);
    length = append_text(buf, size, length, "\": ");
    length = append_text(buf, size, length, reason);
    return append_text(buf, size, length, ".");
}

int save_game(const char *name)
{
    if (!is_plain_file_name(name)) {
        run_warning("Not saving to `%s': not a plain file name", name ? name : "");
        return 0;
    }
    char *path = game_filename(nullptr, name);
    int written = write_game_state(path);
    free(path);
    return written ? 1 : 0;
}

int remove_file(const char *name)
{
    unlink(name);
    return 1;
}

FILE *open_scorefile_for_writing(const char *name)
{
    if (!is_plain_file_name(name))
        return nullptr;
    char *path = game_filename(nullptr, name);
    FILE *fp = open_file(path, "a");
    free(path);
    return fp;
}

void close_scorefile_for_writing(FILE *fp)
{
    if (fp)
        fclose(fp);
}

// The fatal-signal handler.

unsigned int fatal_watchdog_seconds = 10;

namespace {

volatile sig_atomic_t fatal_save_begun = 0;
char *fatal_save_path = nullptr;
// The error save's path as the handler shows it (console_text).
char *fatal_save_shown = nullptr;
// The handler's line when the save fails: room for any path and reason.
char fatal_save_failure[PATH_MAX + 256];
// Whether init_signal_handlers took the fatal signals over.
bool fatal_handlers_installed = false;

constexpr int fatal_signals[] = {SIGINT, SIGSEGV, SIGFPE, SIGILL, SIGTERM};

void fatal_watchdog(int)
{
    _exit(1);
}

}  // namespace

void fatal_signal_handler(int sig)
{
    if (!fatal_save_begun) {
        fatal_save_begun = 1;
        // The save may deadlock in malloc or stdio if the signal came from
        // inside them; the alarm ends the process regardless.
        platform_install_handler(SIGALRM, fatal_watchdog);
        alarm(fatal_watchdog_seconds);
        close_displays();
        // Formatted by hand and written with write(2): a stdio buffer would be
        // lost at _exit.
        char line[64] = "Fatal error encountered. Signal ";
        size_t len = strlen(line);
        char digits[12];
        size_t ndigits = 0;
        unsigned int value = static_cast<unsigned int>(sig);
        do {
            digits[ndigits++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (ndigits > 0)
            line[len++] = digits[--ndigits];
        line[len++] = '\n';
        ssize_t written = write(STDOUT_FILENO, line, len);
        (void) written;
        // No reporter may run here: a save that fails is said on stderr by
        // hand, as the line above, and an unset writer is named on stdout.
        if (fatal_save_path && game_state_writer != nullptr) {
            if (!game_state_writer(fatal_save_path)) {
                size_t length = save_failure_line(fatal_save_failure, sizeof fatal_save_failure - 1,
                                                  fatal_save_shown, save_failure_reason());
                fatal_save_failure[length++] = '\n';
                written = write(STDERR_FILENO, fatal_save_failure, length);
                (void) written;
            }
        } else if (fatal_save_path) {
            static_assert(HOOK_GAME_STATE_WRITER == 7);
            static const char panic[] = "Panic! Unknown engine hook 7\n";
            written = write(STDOUT_FILENO, panic, sizeof panic - 1);
            (void) written;
        }
    }
    _exit(1);
}

bool fatal_signal_caught() { return fatal_save_begun != 0; }

void init_signal_handlers()
{
    // Computed now: the handler must not allocate or read the environment.
    free(fatal_save_path);
    fatal_save_path = error_save_filename();
    free(fatal_save_shown);
    fatal_save_shown = copy_string(fatal_save_path);
    make_console_text(fatal_save_shown);
    for (int sig : fatal_signals)
        platform_install_handler(sig, fatal_signal_handler);
    fatal_handlers_installed = true;
}

// Reset.

void reset_util()
{
    spbuf[0] = '\0';
    tmpbuf[0] = '\0';
    close_debug_file();
    Debug = DebugM = DebugG = 0;
    firstdebug = 1;
    // What the sources still hold goes where the switches sent warnings.
    end_all_warning_sources();
    warnings_suppressed = 0;
    warnings_logged = 1;
    xmalloc_warnings = 0;
    memory_exhausted = 0;
    log_written = false;
    source_turn = -1;
    warnings_written = warnings_counted = 0;
    for (std::string &text : recalled)
        std::string().swap(text);
    recalled_count = 0;
    recall_warnings_at_init_error = 1;
    free(mallocs);
    mallocs = nullptr;
    nextmalloc = 0;
    overflow = numoverflow = 0;
    totmalloc = grandtotmalloc = copymalloc = lispmalloc = 0;
    numsymbols = 0;
    activity_trace = 0;
    trace_clock = tick_gettimeofday;
    free(trace);
    trace = nullptr;
    trace_count = 0;
    trace_base = {};
    current_activity = nullptr;
    trace_reset = true;
    padded[0] = '\0';
    randstate = -1;
    initrandstate = -1;
    random_draws = 0;
    std::string().swap(news_path);
    free(homedir);
    homedir = nullptr;
    fatal_watchdog_seconds = 10;
    fatal_save_begun = 0;
    free(fatal_save_path);
    fatal_save_path = nullptr;
    free(fatal_save_shown);
    fatal_save_shown = nullptr;
    fatal_save_failure[0] = '\0';
    save_failure = "";
    if (fatal_handlers_installed) {
        for (int sig : fatal_signals)
            signal(sig, SIG_DFL);
        fatal_handlers_installed = false;
    }
}
