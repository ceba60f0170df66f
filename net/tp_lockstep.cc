// Lockstep: only the master runs passes of its own; after each productive
// one every other copy replays it from the same serial number, random state
// and clock, and the checksum that follows shows at once when a copy is out
// of step.  A copy out of step is reported at every differing checksum and
// dumps what it sums once.
#include "net/setup.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/departures.h"
#include "net/packets.h"
#include "net/socket.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"

void (*after_pass_hook)() = nullptr;
int decision_wait_ms = 20;

namespace {

int64_t replayed = 0;
int64_t checked = 0;

// The clock this copy had before the lockstep clock took its place, and
// the seconds the lockstep clock answers.
int64_t (*own_clock)() = nullptr;
int64_t lockstep_seconds = 0;
// The value the master sent in its last run packet.
int64_t last_sent_seconds = 0;
bool sent_any_run = false;
// Set once this copy took a run packet: its clock is the master's since.
bool took_any_run = false;
// The most the clock may move in one run packet: a day.
constexpr int64_t MAX_CLOCK_STEP = 86400;
// Set once this copy has dumped its checksums.
bool dumped = false;
FILE *csums = nullptr;

int64_t lockstep_clock() { return lockstep_seconds; }

// One more field of the sum, taken as signed, in 32 bits that wrap.
void add(uint32_t &sum, int32_t value) { sum += static_cast<uint32_t>(value); }

void csums_printf(const char *format, ...) PRINTF_LIKE(1, 2);
void csums_printf(const char *format, ...)
{
    if (csums == nullptr)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(csums, format, args);
    va_end(args);
}

std::string capitalised(const char *name)
{
    std::string s = name != nullptr ? name : "";
    if (!s.empty())
        s[0] = static_cast<char>(toupper(static_cast<unsigned char>(s[0])));
    return s;
}

const char *dump_file_name()
{
    if (my_rid == 0)
        return "Pelko.Csums";
    return am_master() ? "Pelko-Master.Csums" : "Pelko-Client.Csums";
}

// Reads exactly count numbers after the kind, in the form the master
// writes them: decimal digits, each number parted from the next by one
// blank, nothing before the first nor after the last.  A '-' may lead the
// numbers whose bit is set in signed_numbers (bit i for number i), as the
// writer gives them from signed values; no other sign, blank or character
// is read.  The last number is 64 bits wide, the others int32.  False for
// any other form, a missing number or one out of range.
bool read_numbers(const char *p, int64_t *out, int count, unsigned signed_numbers)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0 && *p++ != ' ')
            return false;
        const char *start = p;
        if (*p == '-' && (signed_numbers >> i & 1u) != 0)
            ++p;
        if (*p < '0' || *p > '9')
            return false;
        while (*p >= '0' && *p <= '9')
            ++p;
        // The digits checked, strtoll reads just them.
        char *end = nullptr;
        errno = 0;
        const long long v = strtoll(start, &end, 10);
        if (end != p || errno == ERANGE)
            return false;
        if (i < count - 1 && (v < INT32_MIN || v > INT32_MAX))
            return false;
        out[i] = v;
    }
    return *p == '\0';
}

// Whether every other copy online has read and acknowledged the frames
// sent to it up to the counts in through.
bool copies_read_through(const int64_t *through)
{
    for (int32_t rid = 1; rid < MAXREMOTES; ++rid)
        if (rid != my_rid && fd_valid[rid] && online[rid] && frames_acknowledged_by(rid) < through[rid])
            return false;
    return true;
}

// The first out-of-step report dumps this copy's checksums.
void dump_once(const char *role)
{
    if (dumped)
        return;
    dumped = true;
    char title[80];
    snprintf(title, sizeof title, "%s (rid %d) checksums at first sync error:", role, my_rid);
    dump_checksums(title);
    notify_all("Checksums dumped into %s", dump_file_name());
    debug_printf("Checksums dumped into %s\n", dump_file_name());
}

}  // namespace

// ---- The lockstep clock ----

void install_lockstep_clock()
{
    if (own_clock == nullptr) {
        own_clock = wall_clock;
        lockstep_seconds = own_clock();
        wall_clock = lockstep_clock;
    }
}

void set_lockstep_clock(int64_t seconds) { lockstep_seconds = seconds; }

int64_t lockstep_clock_value() { return lockstep_seconds; }

// ---- Checksums ----

int32_t game_checksum()
{
    uint32_t sum = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        add(sum, side->id);
        add(sum, side->self_unit_id);
        add(sum, side->controlled_by_id);
        add(sum, side->ingame);
        add(sum, side->everingame);
        add(sum, side->status);
        add(sum, side->willingtodraw);
        add(sum, side->autofinish);
        add(sum, side->finishedturn);
        add(sum, side->advantage);
    }
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        add(sum, unit->id);
        add(sum, unit->number);
        add(sum, unit->x);
        add(sum, unit->y);
        add(sum, unit->z);
        add(sum, unit->hp);
        if (unit->transport != nullptr)
            add(sum, unit->transport->id);
        add(sum, unit->creation_id);
        const a_plan *plan = unit->plan;
        if (plan == nullptr)
            continue;
        add(sum, plan->type);
        add(sum, plan->asleep);
        add(sum, plan->reserve);
        add(sum, plan->delayed);
        add(sum, plan->waitingfortasks);
        add(sum, plan->aicontrol);
        for (const a_task *task = plan->tasks; task != nullptr; task = task->next) {
            add(sum, task->type);
            for (int32_t arg : task->args)
                add(sum, arg);
            add(sum, task->execnum);
            add(sum, task->retrynum);
        }
    }
    return static_cast<int32_t>(sum);
}

void send_checksum()
{
    const std::string text = "Z" + std::to_string(my_rid) + " " + std::to_string(game_checksum());
    broadcast_packet(text.c_str());
}

void send_checksum_error(int32_t rid, int32_t computed, int32_t received)
{
    const std::string text = "Echecksum " + std::to_string(my_rid) + " " + std::to_string(computed)
                             + " " + std::to_string(received);
    packet_sender(rid, text.c_str());
}

void dump_checksums(const char *title)
{
    csums = open_file(dump_file_name(), "a");
    if (csums == nullptr)
        return;
    char buf[BUFSIZE];
    csums_printf("%s\n\n", title);
    csums_printf("GAME  %s\n\n", mainmodule != nullptr && mainmodule->name != nullptr ? mainmodule->name : "");
    csums_printf("TURN %d  RUN #%d\n\n", g_turn(), g_run_serial_number());
    csums_printf("RANDSTATE %d\n\n", randstate);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        csums_printf("SIDE %d %s\n", side->id, shortest_side_title(side, buf, sizeof buf));
        csums_printf("self_unit_id %d\n", side->self_unit_id);
        csums_printf("controlled_by_id %d\n", side->controlled_by_id);
        csums_printf("ingame %d\n", side->ingame);
        csums_printf("everingame %d\n", side->everingame);
        csums_printf("status %d\n", side->status);
        csums_printf("willingtodraw %d\n", side->willingtodraw);
        csums_printf("autofinish %d\n", side->autofinish);
        csums_printf("finishedturn %d\n", side->finishedturn);
        csums_printf("advantage %d\n\n", side->advantage);
    }
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        csums_printf("UNIT #%d %s\n", unit->id, short_unit_handle(unit));
        csums_printf("side %d\n", unit->side != nullptr ? unit->side->id : -1);
        csums_printf("type %s\n", is_unit_type(unit->type) ? u_type_name(unit->type) : "?");
        csums_printf("number %d\n", unit->number);
        csums_printf("x %d\n", unit->x);
        csums_printf("y %d\n", unit->y);
        csums_printf("z %d\n", unit->z);
        csums_printf("hp %d\n", unit->hp);
        if (unit->transport != nullptr)
            csums_printf("transport %d\n", unit->transport->id);
        if (const a_plan *plan = unit->plan; plan != nullptr) {
            const bool known = plan->type >= 0 && plan->type < NUMPLANTYPES;
            csums_printf("\tPLAN %s\n", capitalised(known ? plantypenames[plan->type] : "?").c_str());
            csums_printf("\tasleep %d\n", plan->asleep);
            csums_printf("\treserve %d\n", plan->reserve);
            csums_printf("\tdelayed %d\n", plan->delayed);
            csums_printf("\twaitingfortasks %d\n", plan->waitingfortasks);
            csums_printf("\taicontrol %d\n", plan->aicontrol);
            for (const a_task *task = plan->tasks; task != nullptr; task = task->next) {
                const bool task_known = task->type >= 0 && task->type < NUMTASKTYPES;
                csums_printf("\t\tTASK %s\n",
                             capitalised(task_known ? taskdefns[task->type].display_name : "?").c_str());
                for (int i = 0; i < 6; ++i)
                    csums_printf("\t\targs %d: %d\n", i, task->args[i]);
                csums_printf("\t\texecnum %d\n", task->execnum);
                csums_printf("\t\tretrynum %d\n", task->retrynum);
            }
        }
        csums_printf("\n");
    }
    fclose(csums);
    csums = nullptr;
}

// ---- The master's passes ----

int net_run_game(int maxactions)
{
    if (!am_master())
        return 0;
    process_packets = 0;
    const bool net = networked_game();
    int32_t serial = 0, rand_before = 0, sum_before = 0;
    int64_t seconds = 0;
    if (net) {
        serial = g_run_serial_number();
        rand_before = randstate;
        sum_before = game_checksum();
        seconds = own_clock != nullptr ? own_clock() : wall_clock();
        lockstep_seconds = seconds;
    }
    const int n = run_game(maxactions);
    if (net) {
        // A real-time game hears of every new second, so that turn ends
        // and each side's time are measured alike everywhere.
        const bool new_second = realtime_game() && (!sent_any_run || seconds != last_sent_seconds);
        if (n > 0 || new_second) {
            char text[80];
            snprintf(text, sizeof text, "X%d %d %d %" PRId64, maxactions, serial, rand_before, seconds);
            broadcast_packet(text);
            last_sent_seconds = seconds;
            sent_any_run = true;
            if (!endofgame)
                send_checksum();
            if (after_pass_hook != nullptr)
                after_pass_hook();
        }
        if (n <= 0) {
            const int32_t sum_after = game_checksum();
            if (sum_after != sum_before)
                notify_all("Checksum changed %d -> %d when numdone == 0", sum_before, sum_after);
            if (!new_second && sent_any_run)
                lockstep_seconds = last_sent_seconds;
        }
    }
    process_packets = 1;
    // A machine player on another copy that the pass asked for new plans
    // makes them before the next pass, as one on this copy would; without
    // its answer, each pass would only hand the same units back to it.  A
    // copy has given its answer once it has read the pass's checksum: it
    // reads that only after its machine players have decided on the pass.
    // The wait may end on the answer's first packet, which gives the unit
    // a plan; the rest of it came in the same read and is taken too, so
    // that the next pass does not play the answer half applied.  Only the
    // copies whose machine players were asked are waited for.
    if (net && n > 0 && need_ai_planning && decision_awaited_elsewhere()) {
        int64_t through[MAXREMOTES] = {};
        for (int32_t rid = 1; rid < MAXREMOTES; ++rid)
            if (rid != my_rid && fd_valid[rid] && online[rid] && decision_awaited_from(rid))
                through[rid] = frames_sent_to(rid);
        for (const int64_t until = net_clock_ms() + decision_wait_ms;
             decision_awaited_elsewhere() && !copies_read_through(through) && net_clock_ms() < until;)
            receive_data(1, 32767);
        receive_buffered(32767);
    }
    return n;
}

// ---- Receivers ----

bool receive_run_packet(int32_t, const char *text)
{
    int64_t n[4];
    // "X<actions> <serial> <random state> <seconds>", each from a signed
    // value.  A refused run packet plays no pass here, and the dispatcher
    // says that it was refused.
    if (!read_numbers(text + 1, n, 4, 0xfu)) {
        run_warning("Malformed run packet \"%s\", refusing it",
                    printable_text(text, MAXPACKETTEXT).c_str());
        return false;
    }
    // The lockstep clock goes forward, and by at most a day a pass.
    int64_t step = 0;
    if (took_any_run
        && (n[3] < lockstep_seconds || __builtin_sub_overflow(n[3], lockstep_seconds, &step)
            || step > MAX_CLOCK_STEP)) {
        run_warning("Run packet \"%s\" moves the clock from %" PRId64 ", refusing it",
                    printable_text(text, MAXPACKETTEXT).c_str(), lockstep_seconds);
        return false;
    }
    took_any_run = true;
    set_g_run_serial_number(static_cast<int>(n[1]));
    new_randstate = static_cast<int32_t>(n[2]);
    if (new_randstate == randstate)
        debug_printf("Rand state matches\n");
    else
        debug_printf("Rand state change: %d -> %d\n", randstate, new_randstate);
    randstate = new_randstate;
    lockstep_seconds = n[3];
    // This copy's machine players decide after the passes it replays, not
    // between them as the master's do: a call to plan that a turn's start
    // made waits for them, though the passes after it clear it.
    const int planning = need_ai_planning;
    run_game(static_cast<int>(n[0]));
    need_ai_planning = need_ai_planning != 0 || planning != 0 ? 1 : 0;
    ++replayed;
    note_pass_replayed();
    if (after_pass_hook != nullptr)
        after_pass_hook();
    return true;
}

bool receive_checksum_packet(int32_t, const char *text)
{
    const bool before_run = text[1] == 'a';
    int64_t n[2];
    // "Z<sender> <checksum>": the sender is a remote id, the checksum a
    // signed sum.
    if (!read_numbers(text + (before_run ? 2 : 1), n, 2, 0x2u) || n[1] < INT32_MIN || n[1] > INT32_MAX) {
        run_warning("Malformed checksum packet \"%s\", refusing it",
                    printable_text(text, MAXPACKETTEXT).c_str());
        return false;
    }
    const int32_t sender = static_cast<int32_t>(n[0]);
    const int32_t received = static_cast<int32_t>(n[1]);
    const int32_t computed = game_checksum();
    ++checked;
    if (computed == received)
        return true;
    if (!am_master())
        send_checksum_error(master_rid, computed, received);
    net_notice("Game is out of sync! (received %d from %s, computed %d%s)", received,
               peer_label(sender).c_str(), computed, before_run ? ", before run_game" : "");
    debug_printf("Game is out of sync! (received %d from %d, computed %d%s)\n", received, sender,
                 computed, before_run ? ", before run_game" : "");
    dump_once("CLIENT");
    return true;
}

void receive_checksum_error(int32_t rid, const char *text)
{
    // The text is another copy's: it is shown in printable characters.
    const std::string shown = printable_text(text + 1, MAXPACKETTEXT);
    net_notice("Error from %s, \"%s\"", peer_label(rid).c_str(), shown.c_str());
    debug_printf("Error from #%d, \"%s\"\n", rid, shown.c_str());
    dump_once("MASTER");
}

int64_t passes_replayed() { return replayed; }

int64_t checksums_received() { return checked; }

void reset_lockstep()
{
    after_pass_hook = nullptr;
    decision_wait_ms = 20;
    replayed = checked = 0;
    if (wall_clock == lockstep_clock)
        wall_clock = own_clock != nullptr ? own_clock : system_wall_clock;
    own_clock = nullptr;
    lockstep_seconds = 0;
    last_sent_seconds = 0;
    sent_any_run = false;
    took_any_run = false;
    dumped = false;
    if (csums != nullptr)
        fclose(csums);
    csums = nullptr;
}
