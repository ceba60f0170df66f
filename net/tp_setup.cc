// Hosting and joining, and the setup stages as the master announces them:
// a copy hosts and becomes the master (remote id 1), others join before
// setup starts, each gets its remote id and learns every copy present, and
// the master's stage packets bring every copy through the same module,
// variants, random state and players.
#include "net/setup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/departures.h"
#include "net/packets.h"
#include "net/socket.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/run2.h"
#include "world/side.h"

int hosting = 0;

namespace {

// The game text gathered for the next packet to tmprid.
std::string text_packet;

// The remote display records this copy made; the reset gives them back.
std::deque<a_remote_ui> remote_uis;

void send_text(int32_t rid, const std::string &text) { packet_sender(rid, text.c_str()); }

std::string player_packet(int32_t rid, const char *spec)
{
    return "p" + std::to_string(rid) + " " + (spec != nullptr ? spec : "");
}

// This copy's own player spec, made by the interface when missing.
const char *own_player_spec()
{
    if (default_player_spec == nullptr)
        make_default_player_spec();
    return default_player_spec != nullptr ? default_player_spec : "";
}

void set_remote_spec(int32_t rid, const char *spec)
{
    free(remote_player_specs[rid]);
    remote_player_specs[rid] = copy_string(spec != nullptr ? spec : "");
}

// A spec as a warning shows it: whole when short, else its start and its
// end, so that both specs fit the one line of a warning.
std::string abridged(const std::string &spec)
{
    constexpr size_t most = 80, part = (most - 3) / 2;
    return spec.size() <= most ? spec : spec.substr(0, part) + "..." + spec.substr(spec.size() - part);
}

// The room for a player spec in the packet that announces the copy rid to
// the others.
size_t announcement_room(int32_t rid) { return MAXPACKETTEXT - player_packet(rid, "").size(); }

// A copy's spec as a packet with that room carries it, and so as every
// copy holds it; the copy that changes it says so: each copy of its own
// spec, before it sends it, and the master of one that a copy sent in a
// form no announcement carries.
std::string spec_every_copy_holds(const char *spec, size_t room)
{
    const std::string held = spec_for_packet(spec, room);
    if (held != spec)
        run_warning("Player %s cannot be sent to other copies as it is: every copy has it as %s",
                    abridged(spec).c_str(), abridged(held).c_str());
    return held;
}

}  // namespace

// ---- Hosting ----

int host_the_game(const char *spec)
{
    hosting = 1;
    // The players the command line gave a display play here.
    for (int i = 0; i < numsides && i <= MAXSIDES; ++i) {
        Assign &row = assignments[i];
        if (row.side != nullptr && row.side->ingame && row.player != nullptr
            && row.player->display_name != nullptr)
            row.player->rid = 1;
    }
    if (!open_remote_connection(spec, hosting)) {
        hosting = 0;
        return 0;
    }
    master_rid = my_rid = 1;
    const std::string own = spec_every_copy_holds(own_player_spec(), announcement_room(1));
    online[1] = 1;
    set_remote_spec(1, own.c_str());
    add_remote_locally(1, own.c_str());
    numremotes = 1;
    install_lockstep_clock();
    return 1;
}

void send_rid(int32_t rid)
{
    send_text(rid, "r" + std::to_string(rid));
}

void add_remote_player(int32_t rid, const char *given)
{
    if (rid < 1 || rid >= MAXREMOTES)
        return;
    const std::string held = spec_every_copy_holds(given, announcement_room(rid));
    const char *spec = held.c_str();
    if (numremotes < rid)
        numremotes = rid;
    online[rid] = 1;
    // The new copy learns every copy already present, the host first.
    for (int32_t i = 1; i <= numremotes; ++i)
        if (i != rid && online[i])
            send_text(rid, player_packet(i, remote_player_specs[i]));
    set_remote_spec(rid, spec);
    add_remote_locally(rid, spec);
    broadcast_packet(player_packet(rid, spec).c_str());
}

namespace {

// Walks the online copies in remote-id order, each with the player named
// "?" that it takes (in list order), or null when none is left for it.
template <typename F> void match_remote_players(F &&visit)
{
    a_player *reused = playerlist;
    for (int32_t i = 1; i <= numremotes && i < MAXREMOTES; ++i) {
        if (!online[i])
            continue;
        while (reused != nullptr && (reused->name == nullptr || strcmp(reused->name, "?") != 0))
            reused = reused->next;
        a_player *player = reused;
        if (player != nullptr)
            reused = reused->next;
        visit(i, player);
    }
}

// What the host says of the seats reaches its player on standard error,
// in the window program as in the one with no screen, as the line on an
// ignored player spec does; the warnings log keeps it too.
void tell_of_seats(const std::string &text)
{
    const std::string shown = console_text(text.c_str());
    fprintf(stderr, "Warning: %s.\n", shown.c_str());
    fflush(stderr);
    if (warnings_logged == 1)
        log_warning("INIT", shown.c_str());
}

// The player of a copy becomes what the copy's player spec says.
void fill_from_spec(a_player *player, int32_t rid)
{
    parse_player_spec(player, remote_player_specs[rid]);
    canonicalize_player(player);
    player->rid = rid;
}

// The sides the game played from a window go to the copies in remote-id
// order, the host's first.  The copy says who plays its side and how, as
// the player of a new game; a side no copy takes keeps the display it
// names, for a game saved later, but nobody plays it.  A side out of the
// game goes to no copy and keeps its player as it was.
void take_sides_played_from_a_window()
{
    for (a_side *side : sides_played_from_a_window(false))
        side->player->rid = NO_COPY;
    const std::vector<a_side *> sides = sides_played_from_a_window();
    size_t taken = 0;
    for (int32_t rid = 1; rid <= numremotes && rid < MAXREMOTES && taken < sides.size(); ++rid) {
        if (!online[rid])
            continue;
        a_player *player = sides[taken++]->player;
        player->name = player->config_name = player->display_name = player->ai_type_name = nullptr;
        fill_from_spec(player, rid);
    }
    for (; taken < sides.size(); ++taken) {
        a_side *side = sides[taken];
        side->player->rid = NO_COPY;
        side->player->ai_type_name = nullptr;
        if (!am_master())
            continue;
        char title[BUFSIZE];
        tell_of_seats(std::string("No copy has joined to play the ")
                      + shortest_side_title(side, title, sizeof title) + " (side "
                      + std::to_string(side_number(side))
                      + "), a side played from a window: it stays in the game with nobody to "
                        "play it, and its turns end by themselves");
    }
}

// Sends away the online copies beyond the first limit, each told why.
void refuse_copies(int limit, const std::string &why)
{
    int copies = 0;
    for (int32_t rid = 1; rid <= numremotes && rid < MAXREMOTES; ++rid) {
        if (!online[rid] || ++copies <= limit)
            continue;
        tell_of_seats("Refusing " + copy_desig(rid) + ": " + why);
        packet_sender(rid, ("B" + why).c_str());
        // The other copies forget it before they make their players, told
        // why it was refused.
        online[rid] = 0;
        broadcast_packet(("Q" + std::to_string(rid) + " " + why).c_str());
        connection_ended(rid, nullptr);
    }
}

}  // namespace

void tell_of_late_join(int32_t rid, const char *spec)
{
    std::string who = peer_label(rid);
    const std::string name = spec_player_name(spec);
    if (!name.empty())
        who += " (" + name + ")";
    tell_of_seats("Refusing " + who + ": the game has already started");
}

void refuse_join(int32_t rid, const char *spec)
{
    tell_of_late_join(rid, spec);
    // Written at once, after the acknowledgement of the join, before the
    // connection closes.
    write_frame(rid, "B");
    connection_ended(rid, "join after setup started");
}

int remote_players_to_add(int more_copies)
{
    if (sides_keep_their_players())
        return 0;
    // Each copy, in turn, takes a player named "?" while one is left.
    int copies = std::max(more_copies, 0);
    match_remote_players([&](int32_t, a_player *) { ++copies; });
    int reusable = 0;
    for (a_player *player = playerlist; player != nullptr; player = player->next)
        reusable += player->name != nullptr && strcmp(player->name, "?") == 0;
    return std::max(0, copies - reusable);
}

void add_remote_players()
{
    if (sides_keep_their_players()) {
        take_sides_played_from_a_window();
        return;
    }
    match_remote_players([](int32_t rid, a_player *player) {
        fill_from_spec(player != nullptr ? player : add_player(), rid);
    });
}

void refuse_copies_beyond(int limit)
{
    refuse_copies(limit, "the game has at most " + std::to_string(limit)
                             + (limit == 1 ? " side" : " sides") + ", one for each copy");
}

void refuse_copies_beyond_windows()
{
    if (!sides_keep_their_players())
        return;
    const int windows = static_cast<int>(sides_played_from_a_window().size());
    refuse_copies(std::max(windows, 1), "the game has " + std::to_string(windows)
                                            + (windows == 1 ? " side" : " sides")
                                            + " played from a window, one for each copy");
}

void broadcast_side_players()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->player != nullptr)
            broadcast_packet(("Passign " + std::to_string(side_number(side)) + " "
                              + std::to_string(side->player->id))
                                 .c_str());
}

void init_remote_ui(a_side *side)
{
    if (side == nullptr)
        return;
    if (side->remote_ui == nullptr) {
        remote_uis.emplace_back();
        side->remote_ui = &remote_uis.back();
    }
    side->remote_ui->rid = side->player != nullptr ? side->player->rid : 0;
}

// ---- Joining ----

namespace {

// Why the last join failed ("" when it did not).
std::string join_failure;
// The first remote-id packet the host sent while this copy joined, and
// the receiver it goes on to.
std::string rid_answer;
void (*receiver_after_join)(int32_t rid, const char *text) = nullptr;

// The longest wait of one look at the host's connection while joining.
constexpr int JOIN_LOOK_MS = 100;

void note_join_answer(int32_t rid, const char *text)
{
    if (rid == 1 && text[0] == 'r' && rid_answer.empty())
        rid_answer = text;
    receiver_after_join(rid, text);
}

// Why this copy could not take the remote id of the host's packet.
std::string refused_id(const std::string &packet)
{
    const char *digits = packet.c_str() + 1;
    char *end = nullptr;
    errno = 0;
    const long long id = strtoll(digits, &end, 10);
    if (end == digits || *end != '\0' || errno == ERANGE)
        return "the host sent a malformed remote id";
    if (id == 1)
        return "the host gave this copy the remote id 1, which is the host's own";
    return "the host gave this copy the remote id " + std::to_string(id) + ", which no joining copy can have";
}

// What the host sent that was of no use, when the join came to nothing.
struct join_answers {
    bool acked = false;
    bool partial = false;
    bool garbage = false;
};

std::string failed_join(const join_answers &seen)
{
    if (!rid_answer.empty())
        return refused_id(rid_answer);
    if (!fd_valid[1]) {
        const char *why = connection_end_reason(1);
        if (why[0] != '\0')
            return std::string("the host sent a broken frame (") + why + ")";
        if (seen.partial)
            return "the host sent a broken frame";
        return seen.acked ? "the host closed the connection without giving this copy a remote id"
                          : "the host closed the connection without answering";
    }
    if (seen.partial)
        return "the host sent a broken frame";
    if (seen.garbage)
        return "the host sent bytes that are not frames";
    return seen.acked ? "the host acknowledged the join but gave this copy no remote id"
                      : "the host sent no answer";
}

}  // namespace

int send_join(const char *)
{
    // The remote id comes with the host's answer: the spec fits the
    // announcement of any joining copy, so that the host passes it on as
    // it is sent.
    const std::string text = "j" + spec_every_copy_holds(own_player_spec(), announcement_room(MAXREMOTES - 1));
    return write_frame(1, text.c_str());
}

int connect_to_host(const char *spec)
{
    hosting = 0;
    join_failure.clear();
    if (spec == nullptr || !open_remote_connection(spec, 0)) {
        close_remote_connection(1);
        return 0;
    }
    return 1;
}

int complete_join()
{
    join_failure.clear();
    rid_answer.clear();
    // The host's answers come on the master's connection.
    master_rid = 1;
    join_answers seen;
    int64_t acked = frames_acknowledged_by(1);
    // The whole join, from the connection to the remote id taken, lasts at
    // most the time the host's answers to a join take, however the host
    // spreads its answers; only a return from an absence of this copy's
    // own starts it again.
    const int64_t started = note_attention();
    receiver_after_join = packet_receiver;
    packet_receiver = note_join_answer;
    if (!send_join(nullptr))
        join_failure = "the connection to the host failed";
    while (join_failure.empty() && my_rid == 0 && !bounced && fd_valid[1] && rid_answer.empty()) {
        const int64_t now = note_attention();
        if (frames_acknowledged_by(1) != acked) {
            acked = frames_acknowledged_by(1);
            seen.acked = true;
        }
        seen.partial = holds_partial_frame(1);
        seen.garbage = garbage_from(1) > 0;
        const int64_t left = silence_start(1, started) + join_answer_ms - now;
        if (left <= 0)
            break;
        receive_data(static_cast<int>(std::min<int64_t>(left, JOIN_LOOK_MS)), 32767);
    }
    packet_receiver = receiver_after_join;
    if (bounced) {
        close_remote_connection(1);
        bounced = 0;
        master_rid = 0;
        return -2;
    }
    if (my_rid == 0) {
        if (join_failure.empty())
            join_failure = failed_join(seen);
        close_remote_connection(1);
        master_rid = 0;
        return 0;
    }
    // The master is there until it quits or its connection is lost, and
    // its options make the game.
    online[master_rid] = 1;
    follow_the_host();
    install_lockstep_clock();
    return 1;
}

const char *join_failure_reason() { return join_failure.c_str(); }

int try_join_game(const char *spec)
{
    if (!connect_to_host(spec))
        return 0;
    return complete_join();
}

// ---- The stages, announced by the master ----

void broadcast_start_game_load() { broadcast_packet("s"); }

void broadcast_start_variant_setup() { broadcast_packet("vSTART"); }

namespace {

// Every copy runs the steps that draw from the generator itself, from the
// master's state.
void broadcast_random_state()
{
    const std::string text = "R" + std::to_string(randstate);
    broadcast_packet(text.c_str());
}

}  // namespace

void broadcast_variants_chosen()
{
    broadcast_random_state();
    broadcast_packet("vOK");
}

namespace {

// The master's command-line settings that hold on every copy, each sent
// as its packet before the player setup when it is on.
struct a_host_setting {
    const char *const *packet;
    int *setting;
};
const a_host_setting host_settings[] = {
    {&designers_packet, &allbedesigners},
    {&no_ai_packet, &initially_no_ai},
};

}  // namespace

int *host_setting_of_packet(const char *text)
{
    for (const a_host_setting &row : host_settings)
        if (strcmp(text, *row.packet) == 0)
            return row.setting;
    return nullptr;
}

void broadcast_start_player_setup()
{
    for (const a_host_setting &row : host_settings)
        if (*row.setting)
            broadcast_packet(*row.packet);
    broadcast_packet("aSTART");
}

void broadcast_players_assigned()
{
    broadcast_random_state();
    broadcast_packet("aOK");
}

void broadcast_game_module()
{
    if (mainmodule == nullptr)
        return;
    std::string text;
    if (mainmodule->filename != nullptr && mainmodule->filename[0] != '\0') {
        // A file the host found by a path is sent by its plain name: every
        // other copy looks for it in its own game home and library.
        const std::string path = mainmodule->filename;
        text = "f " + path.substr(path.find_last_of('/') + 1);
    } else {
        text = std::string("g ") + (mainmodule->name != nullptr ? mainmodule->name : "");
    }
    for (int32_t rid = 1; rid <= numremotes && rid < MAXREMOTES; ++rid)
        if (online[rid] && rid != my_rid)
            send_text(rid, text);
}

// ---- Game texts in packets ----

void add_to_packet(const char *text)
{
    std::string rest = text != nullptr ? text : "";
    if (!text_packet.empty() && text_packet.size() + rest.size() > TEXT_PACKET_SIZE) {
        send_text(tmprid, text_packet);
        text_packet.clear();
    }
    while (rest.size() > TEXT_PACKET_SIZE) {
        send_text(tmprid, rest.substr(0, TEXT_PACKET_SIZE));
        rest.erase(0, TEXT_PACKET_SIZE);
    }
    text_packet += rest;
}

void flush_write()
{
    if (text_packet.empty())
        return;
    send_text(tmprid, text_packet);
    text_packet.clear();
}

void reset_net_setup()
{
    hosting = 0;
    join_failure.clear();
    rid_answer.clear();
    receiver_after_join = nullptr;
    text_packet.clear();
    text_packet.shrink_to_fit();
    std::deque<a_remote_ui>().swap(remote_uis);
}
