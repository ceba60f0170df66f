// The game step without a screen: send what is queued, take what came,
// let this copy's machine players decide, run the master's pass (a client
// replays the master's instead), and send and take again.
#include "headless/netplay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "headless/driver.h"
#include "headless/frontend.h"
#include "net/idle_turns.h"
#include "net/net.h"
#include "net/packets.h"
#include "net/setup.h"
#include "net/socket.h"
#include "plans/plan.h"
#include "setup/startup.h"
#include "turns/run.h"
#include "ui/cmd.h"
#include "world/side.h"
#include "world/unit.h"

namespace headless {

batch_settings &batch()
{
    static batch_settings settings;
    return settings;
}

namespace {

bool number_of(const char *text, int64_t low, int64_t high, int64_t &out)
{
    char *end = nullptr;
    errno = 0;
    long long v = strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < low || v > high)
        return false;
    out = v;
    return true;
}

FILE *pass_log = nullptr;

void log_pass()
{
    if (pass_log == nullptr)
        return;
    fprintf(pass_log, "%d %d %d %d\n", g_run_serial_number(), g_turn(), game_checksum(), randstate);
    fflush(pass_log);
}

// The clock of the offset hook: seconds of a clock that runs the offset
// ahead of the system's, so that its seconds need not begin with the
// system's.
int64_t shifted_clock()
{
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count()
                       + batch().clock_offset_ms;
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// The log line of each pass, the hook of saves made by this copy alone, and
// the desync hook: one unit's hit points change on this client alone.
void after_pass()
{
    log_pass();
    if (batch().save_every > 0 && g_run_serial_number() % batch().save_every == 0)
        save_game("mid.g");
    if (am_master() && g_run_serial_number() == batch().stop_after_pass)
        raise(SIGSTOP);
    if (am_master() || g_run_serial_number() != batch().desync_serial)
        return;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit)) {
            unit->hp = static_cast<int16_t>(unit->hp > 1 ? unit->hp - 1 : unit->hp + 1);
            return;
        }
}

bool host_lost() { return !am_master() && (!fd_valid[1] || !online[master_rid]); }

// A client's packets that the master must refuse: another copy's side and
// unit, a designer command without designer mode, and the master's kinds.
void send_hostile_packets()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->player == nullptr || side->player->rid == my_rid || side == indepside)
            continue;
        std::string fin = "S" + std::to_string(side->id) + " fin 0";
        packet_sender(master_rid, fin.c_str());
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            if (alive(unit) && unit->side == side) {
                std::string sleep = "U" + std::to_string(side->id) + " " + std::to_string(unit->id)
                                    + " sleep 1 0";
                packet_sender(master_rid, sleep.c_str());
                std::string teleport = "Cdesigner-teleport " + std::to_string(unit->id) + " 0 0 0 0";
                packet_sender(master_rid, teleport.c_str());
                break;
            }
        break;
    }
    for (const char *control : {"X10 1 1 1", "Z1 5", "s", "aOK", "B", "r7", "p9 x", "Wcell 1 1 1 0 0"})
        packet_sender(master_rid, control);
}

// One of this copy's units that can sleep, or null.
a_unit *own_sleeper()
{
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        if (alive(u) && u->plan != nullptr && u->side != nullptr && u->side->player != nullptr
            && u->side->player->rid == my_rid)
            return u;
    return nullptr;
}

// The command stream of a client: sleep toggles of one of its units, each
// waited for until the master's relay has been applied here.  The game
// goes on meanwhile: a unit that dies or changes sides gives way to
// another.
void run_command_stream(FILE *out)
{
    a_unit *unit = own_sleeper();
    if (unit == nullptr)
        return;
    std::vector<double> ms;
    const int64_t bytes_before = bytes_sent;
    const auto start = std::chrono::steady_clock::now();
    int32_t id = unit->id;
    auto current = [&]() -> a_unit * {
        a_unit *u = find_unit(id);
        if (u == nullptr || !alive(u) || u->plan == nullptr || u->side == nullptr
            || u->side->player == nullptr || u->side->player->rid != my_rid)
            u = own_sleeper();
        if (u != nullptr)
            id = u->id;
        return u;
    };
    for (int i = 0; i < batch().command_stream && !host_lost() && (unit = current()) != nullptr; ++i) {
        const int want = unit->plan->asleep ? 0 : 1;
        const auto given = std::chrono::steady_clock::now();
        net_set_unit_asleep(unit->side, unit, want, 0);
        flush_outgoing_queue();
        for (int tries = 0; tries < 100000 && !host_lost(); ++tries) {
            a_unit *now = find_unit(id);
            if (now == nullptr || !alive(now) || now->plan == nullptr || now->plan->asleep == want)
                break;
            receive_data(1, 32767);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - given).count());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    fprintf(out, "commands %zu\nseconds %.6f\nmedian_ms %.3f\np99_ms %.3f\nclient_bytes %lld\n",
            ms.size(), seconds, ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)],
            static_cast<long long>(bytes_sent - bytes_before));
}

// A client's machine players are asked again after this long without any
// change: alone they are asked before every pass, and what they decide
// hangs on more than the game (their own memory, the random draws), so a
// client that waited for a change could wait as long as the master waits
// for it.
constexpr int64_t REDECIDE_MS = 100;

// A master that plays on looks at its sockets at most this often (it
// waits for them whenever it has nothing to play): what the other copies
// send meanwhile, their machine players' requests and the acknowledgements,
// waits that long at most, and most passes cost no system call.
constexpr int64_t MASTER_READ_EVERY_US = 500;

int64_t steady_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct step_state {
    int64_t changes_seen = -1;
    int64_t read_us = INT64_MIN / 2;
    int64_t decided_ms = 0;
    bool lost = false;
    bool hostile_sent = false;
    bool design_asked = false;
    bool design_left = false;
};

// What this copy says about the other copies goes to standard error.
void notice_to_console(const char *text)
{
    fprintf(stderr, "%s\n", console_text(text).c_str());
    fflush(stderr);
}

// The first side this copy plays.
a_side *own_side()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side != indepside && side->player != nullptr && side->player->rid == my_rid)
            return side;
    return nullptr;
}

// Sends what is queued and takes what came within the time: on a client at
// most one packet, so that no more than one of the master's passes is
// replayed before its machine players may decide again; on the master
// every packet that came with it, so that what a client's machine players
// asked for in one go is played in the next pass, not one request a read.
void take_packets(int timeout_ms)
{
    flush_outgoing_queue();
    receive_data(timeout_ms, am_master() ? 32767 : 1);
    if (am_master())
        receive_buffered(32767);
}

// Whether the master looks at its sockets now: a packet waits in the
// queue, or the time has come.
bool master_reads_now(step_state &state)
{
    const int64_t now = steady_us();
    if (incoming_queue_length() == 0 && now - state.read_us < MASTER_READ_EVERY_US)
        return false;
    state.read_us = now;
    return true;
}

// The hook of a player who leaves design mode as soon as the game has
// begun.
void leave_design_mode(step_state &state)
{
    a_side *side = own_side();
    if (!batch().leave_design || state.design_left || side == nullptr || !side->designer)
        return;
    state.design_left = true;
    execute_long_command(side, "design");
}

int game_step(void *context, int budget)
{
    auto &state = *static_cast<step_state *>(context);
    const int64_t replays = passes_replayed();
    leave_design_mode(state);
    if (am_master()) {
        if (master_reads_now(state))
            take_packets(0);
        run_local_ai(1, 20);
        const int n = net_run_game(budget);
        if (n <= 0)
            take_packets(1);
        else if (master_reads_now(state))
            take_packets(0);
        end_idle_machine_turns(n);
        return n;
    }
    take_packets(0);
    if (host_lost()) {
        state.lost = true;
        return -1;
    }
    if (batch().ask_to_design && !state.design_asked) {
        state.design_asked = true;
        net_become_designer(own_side());
    }
    if (batch().slow_reads_ms > 0) {
        const struct timespec pause {batch().slow_reads_ms / 1000,
                                     static_cast<long>(batch().slow_reads_ms % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
    }
    if (batch().hostile && !state.hostile_sent) {
        state.hostile_sent = true;
        sendnow = 1;
        send_hostile_packets();
        sendnow = 0;
    }
    // Whatever the master sent meanwhile is taken, up to its next pass: the
    // machine players decide after each pass, as the master's decide
    // before each (what they react to, such as a failed task, lasts one
    // pass).
    for (int i = 0; i < 4096 && !host_lost() && passes_replayed() == replays; ++i) {
        const int64_t seen = client_changes();
        take_packets(0);
        if (client_changes() == seen)
            break;
    }
    // The machine players decide again when something changed, or after a
    // while without a change.
    if (client_changes() != state.changes_seen || net_clock_ms() - state.decided_ms >= REDECIDE_MS) {
        state.changes_seen = client_changes();
        state.decided_ms = net_clock_ms();
        const int32_t before = game_checksum();
        run_local_ai(1, 20);
        const int32_t after = game_checksum();
        if (after != before)
            run_warning("Machine players changed the checksum %d -> %d", before, after);
    }
    // A replayed pass counts once its checksum, which follows it, has been
    // compared; with nothing replayed, the step waits a moment for the
    // master.  A checksum already read is taken without a wait (a wait
    // writes the acknowledgements gathered first).
    if (passes_replayed() == replays)
        take_packets(1);
    for (int i = 0; i < 20000 && checksums_received() < passes_replayed() && !endofgame && !host_lost(); ++i) {
        const int64_t taken = checksums_received();
        take_packets(0);
        if (checksums_received() == taken && checksums_received() < passes_replayed())
            take_packets(1);
    }
    const int64_t done = passes_replayed() - replays;
    return done > 0 ? static_cast<int>(std::min<int64_t>(done, INT_MAX)) : -1;
}

// Set when the master runs a pass after this client's play has ended: the
// master plays on, and this client leaves the game where it stopped.
bool master_plays_on = false;

// True once this client has played the turns it was asked to play.
bool client_play_done()
{
    return play_ended
           || (batch().turns > 0 && !beforestart && at_turn_start && g_turn() >= batch().turns);
}

// What a client takes: once its play is done, a pass the master runs after
// it is not played here, nor anything of the play that goes on but quits,
// so that the game this client saves and leaves is the one it stopped at,
// however many of the master's frames one step takes.
void receive_as_client(int32_t rid, const char *text)
{
    if (rid == master_rid && text[0] == 'X' && client_play_done())
        master_plays_on = true;
    if (master_plays_on && text[0] != 'Q')
        return;
    receive_packet(rid, text);
}

// The finisher of the hook that makes idle sides use real time.
void finish_late(a_side *side)
{
    if (wall_clock() - side->turn_start_time >= batch().finish_idle_after)
        net_finish_turn(side);
}

bool stop_now(void *context)
{
    auto &state = *static_cast<step_state *>(context);
    if (host_lost())
        state.lost = true;
    return state.lost;
}

}  // namespace

int take_batch_options(int argc, char **argv)
{
    batch_settings &s = batch();
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char *opt = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        int64_t n = 0;
        const char *v = nullptr;
        if (strcmp(opt, "--turns") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 1, INT_MAX, n))
                goto bad;
            s.turns = static_cast<int>(n);
        } else if (strcmp(opt, "--pass-log") == 0) {
            if ((v = value()) == nullptr)
                goto bad;
            s.pass_log = v;
        } else if (strcmp(opt, "--port-file") == 0) {
            if ((v = value()) == nullptr)
                goto bad;
            s.port_file = v;
        } else if (strcmp(opt, "--save") == 0) {
            if ((v = value()) == nullptr)
                goto bad;
            s.save_name = v;
        } else if (strcmp(opt, "--player") == 0) {
            if ((v = value()) == nullptr)
                goto bad;
            given_player_spec = v;
        } else if (strcmp(opt, "--desync-at") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 0, INT_MAX, n))
                goto bad;
            s.desync_serial = static_cast<int>(n);
        } else if (strcmp(opt, "--clock-offset-ms") == 0) {
            if ((v = value()) == nullptr || !number_of(v, -4000000000000LL, 4000000000000LL, n))
                goto bad;
            s.clock_offset_ms = n;
        } else if (strcmp(opt, "--stats") == 0) {
            if ((v = value()) == nullptr)
                goto bad;
            s.stats_file = v;
        } else if (strcmp(opt, "--command-stream") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 1, 1000000, n))
                goto bad;
            s.command_stream = static_cast<int>(n);
        } else if (strcmp(opt, "--save-every") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 1, INT_MAX, n))
                goto bad;
            s.save_every = static_cast<int>(n);
        } else if (strcmp(opt, "--draws-before-launch") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 0, 1000000, n))
                goto bad;
            s.draws_before_launch = static_cast<int>(n);
        } else if (strcmp(opt, "--finish-idle-after") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 0, 1000000, n))
                goto bad;
            s.finish_idle_after = static_cast<int>(n);
        } else if (strcmp(opt, "--hostile") == 0) {
            s.hostile = true;
        } else if (strcmp(opt, "--ask-to-design") == 0) {
            s.ask_to_design = true;
        } else if (strcmp(opt, "--leave-design") == 0) {
            s.leave_design = true;
        } else if (strcmp(opt, "--give-up") == 0) {
            s.give_up = true;
        } else if (strcmp(opt, "--slow-reads") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 0, 10000, n))
                goto bad;
            s.slow_reads_ms = static_cast<int>(n);
        } else if (strcmp(opt, "--stop-after-pass") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 1, INT_MAX, n))
                goto bad;
            s.stop_after_pass = static_cast<int>(n);
        } else if (strcmp(opt, "--peer-timeout") == 0) {
            if ((v = value()) == nullptr || !number_of(v, 100, 3600000, n))
                goto bad;
            ack_wait_ms = static_cast<int>(n);
        } else {
            argv[out++] = argv[i];
        }
        continue;
    bad:
        fprintf(stderr, "Option %s needs a valid value\n", opt);
        return -1;
    }
    argv[out] = nullptr;
    if (s.clock_offset_ms != 0)
        wall_clock = shifted_clock;
    return out;
}

void prepare_batch_game()
{
    set_counting_only(true);
    net_notice_hook = notice_to_console;
    if (!batch().pass_log.empty())
        pass_log = fopen(batch().pass_log.c_str(), "w");
    after_pass_hook = after_pass;
}

void note_hosted()
{
    const std::string &file = batch().port_file;
    if (file.empty())
        return;
    // Written whole under another name first, so that a reader never sees
    // half a number.
    const std::string partial = file + ".part";
    FILE *fp = fopen(partial.c_str(), "w");
    if (fp == nullptr)
        return;
    fprintf(fp, "%d\n", hosted_port());
    fclose(fp);
    rename(partial.c_str(), file.c_str());
}

void before_launch()
{
    for (int i = 0; i < batch().draws_before_launch; ++i)
        xrandom(100);
}

int play_batch_game()
{
    const batch_settings &s = batch();
    FILE *stats = s.stats_file.empty() ? nullptr : fopen(s.stats_file.c_str(), "w");
    if (stats != nullptr && s.command_stream > 0 && !am_master())
        run_command_stream(stats);
    const int64_t packets_at_start = packets_sent, bytes_at_start = bytes_sent;
    const int first_turn = g_turn();
    const auto play_start = std::chrono::steady_clock::now();
    step_state state;
    master_plays_on = false;
    if (!am_master())
        packet_receiver = receive_as_client;
    drive_options options;
    options.until_turn = s.turns;
    options.max_passes = s.max_passes;
    options.step = game_step;
    options.stop_now = stop_now;
    options.context = &state;
    // Only the master ends idle sides' turns, through the command, so that
    // every copy ends them alike.
    options.finish_idle_sides = am_master();
    options.finish = s.finish_idle_after > 0 ? finish_late : net_finish_turn;
    const drive_result result = drive_game(options);
    play_ended = 1;
    if (stats != nullptr) {
        fprintf(stats, "passes %lld\nturns %d\nplay_seconds %.6f\npackets %lld\nbytes %lld\n",
                static_cast<long long>(result.passes), g_turn() - first_turn,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - play_start).count(),
                static_cast<long long>(packets_sent - packets_at_start),
                static_cast<long long>(bytes_sent - bytes_at_start));
        fclose(stats);
    }
    after_pass_hook = nullptr;
    if (pass_log != nullptr)
        fclose(pass_log);
    pass_log = nullptr;
    if (state.lost) {
        packet_receiver = receive_packet;
        say_host_gone();
        return 1;
    }
    // The frames the master sent up to its quit are taken before the game is
    // saved: the master's last commands may still be on their way.  A master
    // that runs another pass instead plays on without this client.
    if (!am_master()) {
        const int64_t until = net_clock_ms() + 10000;
        while (fd_valid[1] && online[master_rid] && !master_plays_on && net_clock_ms() < until)
            take_packets(10);
    }
    // A save asked for that is not written has said why, and fails the run.
    const bool unsaved = !s.save_name.empty() && !save_game(s.save_name.c_str());
    if (am_master()) {
        if (numremotes > 1)
            send_quit();
    } else if (fd_valid[1] && online[master_rid]) {
        for (a_side *side = sidelist; s.give_up && side != nullptr; side = side->next)
            if (side->ingame && side != indepside && side->player != nullptr && side->player->rid == my_rid)
                net_resign_game(side, nullptr);
        send_quit();
    }
    packet_receiver = receive_packet;
    return result.capped || unsaved ? 1 : 0;
}

}  // namespace headless


