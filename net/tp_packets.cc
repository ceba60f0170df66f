// Frames, acknowledgements and queues: send_packet and its wait for "+",
// a client's outgoing queue, the queue of packets received while they
// could not be dispatched, and receive_data, which turns each connection's
// bytes into packets.  Every connection has its own receiving state, so
// two peers' partial frames never mix.
#include "net/packets.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "core/util.h"
#include "net/departures.h"
#include "net/socket.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "world/side.h"

int expecting_ack = 0;
int32_t ack_rid = 0;
int process_packets = 1;
int flushing = 0;
int sendnow = 0;
int show_traffic = 0;
int ack_wait_ms = 30000;
int waiting_notice_ms = 5000;
int join_answer_ms = 10000;
int unjoined_limit_ms = 30000;
int64_t packets_sent = 0;
void (*packet_receiver)(int32_t rid, const char *text) = receive_packet;

namespace {

struct q_entry {
    int32_t rid;
    std::string text;
};

std::deque<q_entry> outgoing;
std::deque<q_entry> incoming;
int queued_from[MAXREMOTES];
bool flushing_outgoing = false;

// Per connection: its receiving state; for connections accepted by the
// host, when it came, whether setup had started then, and whether it has
// sent its join.
struct a_connection {
    a_frame_reader reader;
    bool accepted = false;
    bool late = false;
    bool joined = false;
    // The peer ended its stream; what it sent before is still used.
    bool ended = false;
    int64_t accepted_ms = 0;
    // When this copy last came back to its sockets after an absence: the
    // peer's silence counts from then at the earliest.
    int64_t grace_ms = 0;
    // When each frame sent and not yet acknowledged was written, oldest
    // first (NOT_WRITTEN while it is still gathered); the frames sent since
    // the connection opened, and those acknowledged.
    std::deque<int64_t> unacked;
    int64_t sent = 0;
    int64_t acked = 0;
    // Bytes not yet written, when the first of them was added, and the
    // frames and acknowledgements among them.
    std::string pending;
    int64_t pending_since = 0;
    int frames_pending = 0;
    int acks_pending = 0;
    // When this copy may next say that it waits for the peer.
    int64_t next_notice_ms = 0;
};
a_connection connections[MAXREMOTES];
// Why each connection ended last (empty: its peer closed it).
std::string last_end_reasons[MAXREMOTES];
// Per remote id: its connection ended while packets it sent waited in the
// incoming queue; the end counts once the last of them is applied.
bool end_after_queue[MAXREMOTES];

constexpr int ACK_BUDGET = 32767;
// Bytes a connection may gather before they are written at once, and the
// time frames may wait to be written together.
constexpr size_t WRITE_TOGETHER_BYTES = 8192;
constexpr int64_t WRITE_TOGETHER_MS = 2;
// In play, the frames gathered for a connection go out once this many
// wait, so that the peer replays alongside instead of after; the
// acknowledgements gathered, once this many wait (or when this copy is
// about to wait itself), long before the peer's window runs dry.
constexpr int FRAMES_PER_WRITE = ACK_WINDOW / 8;
constexpr int ACKS_PER_WRITE = ACK_WINDOW / 4;
// The wait for acknowledgements is cut into short slices, so that what
// a nested send gathered is written and the peers are watched while it
// lasts; the peers are watched at most this often otherwise.
constexpr int WAIT_SLICE_MS = 2;
constexpr int WATCH_EVERY_MS = 200;
// The time of a frame gathered and not yet written: its age starts with
// the write.
constexpr int64_t NOT_WRITTEN = INT64_MAX;
// Longer than this away from its sockets, this copy gives every peer a
// fresh grace when it comes back: the time it was stopped, or busy in one
// long step, is not the peers' silence.
constexpr int64_t AWAY_MS = 1000;

// The acknowledgement count a blocked sender waits for on ack_rid.
int ack_target = 0;
// Connections ended since start: a wait that sees this change returns.
int64_t ends_seen = 0;
// Whether some connection holds bytes not yet written, and whether some
// holds acknowledgements its peer should have now.
bool any_pending = false;
bool acks_due = false;
// Set when a packet from another copy was applied: what it made this copy
// send (a master's relay of a command) is written at once.
bool answered_peer = false;
// The last time the peers were watched.
int64_t last_watch_ms = 0;
// Set while this copy quits: every frame is waited for.
bool quitting = false;
// Set when a read found nothing more: this copy has taken all its peers
// sent, and may not read again for a while.
bool read_to_end = false;
// The last time this copy looked at its sockets, once it has.
bool attended = false;
int64_t attended_ms = 0;
// Whether this copy has looked at its sockets, since the peers last had a
// grace, less than a second after it looked before: only then does
// another absence give them a fresh one.  A copy back from a pause looks
// again at once; one whose every look seems to come after a pause (a
// clock that only ever leaps) gives its peers one grace, not one at every
// look, so that their waits still end.
bool back_since_grace = true;

void traffic(const char *format, const char *text)
{
    debug_printf(format, text);
    if (show_traffic)
        notify_all("%s", text);
}

void traffic_line(const char *text)
{
    debug_printf("%s\n", text);
    if (show_traffic)
        notify_all("%s", text);
}

// Adds bytes to what the connection writes next.
void add_pending(int32_t rid, const std::string &bytes)
{
    a_connection &c = connections[rid];
    if (c.pending.empty())
        c.pending_since = net_clock_ms();
    c.pending += bytes;
    any_pending = true;
}

// Writes what the connection gathered in one write; false when the
// connection failed (it is then closed).
bool write_pending(int32_t rid)
{
    a_connection &c = connections[rid];
    if (c.pending.empty())
        return fd_valid[rid] != 0;
    std::string bytes;
    bytes.swap(c.pending);
    c.frames_pending = c.acks_pending = 0;
    if (low_send(rid, bytes.data(), bytes.size()) == 0)
        return false;
    // The frames written are waited for from now.
    const int64_t now = net_clock_ms();
    for (auto it = c.unacked.rbegin(); it != c.unacked.rend() && *it == NOT_WRITTEN; ++it)
        *it = now;
    return true;
}

// Writes every connection's gathered bytes, or only those gathered longer
// than the time frames may wait.
void write_gathered(bool all)
{
    if (all)
        acks_due = false;
    if (!any_pending)
        return;
    any_pending = false;
    const int64_t now = all ? 0 : net_clock_ms();
    for (int32_t rid = 1; rid < MAXREMOTES; ++rid) {
        a_connection &c = connections[rid];
        if (c.pending.empty())
            continue;
        if (!fd_valid[rid]) {
            c.pending.clear();
            c.frames_pending = c.acks_pending = 0;
            continue;
        }
        if (all || now - c.pending_since >= WRITE_TOGETHER_MS)
            write_pending(rid);
        if (!c.pending.empty())
            any_pending = true;
    }
}

// Whether some connection holds acknowledgements not yet written.
bool acks_gathered()
{
    for (const a_connection &c : connections)
        if (c.acks_pending > 0)
            return true;
    return false;
}

// Written at once: the answer goes before anything else this copy says.
void send_raw(int32_t rid, const std::string &bytes)
{
    add_pending(rid, bytes);
    write_pending(rid);
}

// Frames a connection may have unacknowledged before its sender waits:
// one while copies join and set up (each frame is awaited), the window
// once the game runs.
int frames_in_flight_allowed()
{
    return current_stage == STAGE_GAME_READY && !quitting ? ACK_WINDOW : 1;
}

// A peer that ended its stream reads no acknowledgement.  Acknowledgements
// go with the next write to the connection; they are due at once while
// the peer waits for each frame, and in play once a few have gathered.
void send_ack(int32_t rid)
{
    a_connection &c = connections[rid];
    if (c.ended)
        return;
    add_pending(rid, "+");
    if (++c.acks_pending >= ACKS_PER_WRITE || frames_in_flight_allowed() == 1)
        acks_due = true;
}

bool valid_rid(int32_t rid) { return rid >= 1 && rid < MAXREMOTES; }

// Admission of a packet from a connection the host accepted: an unjoined
// connection may send one join and nothing else; one that came after setup
// started is refused its join ("B") and closed.  False when the packet is
// not to be used (the connection is then closed).
bool admitted(int32_t &rid, const std::string &packet)
{
    a_connection &c = connections[rid];
    if (!c.accepted || c.joined)
        return true;
    if (packet.empty() || packet[0] != 'j') {
        connection_ended(rid, "packet before joining");
        return false;
    }
    if (c.late) {
        tell_of_late_join(rid, printable_text(packet.c_str() + 1, MAXPACKETTEXT).c_str());
        send_ack(rid);
        send_raw(rid, encode_frame("B"));
        connection_ended(rid, "join after setup started");
        return false;
    }
    // The connection takes its remote id now, and leaves its slot.
    if (nextrid >= FIRST_UNJOINED_SLOT) {
        connection_ended(rid, "no remote id left for its join");
        return false;
    }
    const int32_t id = nextrid++;
    move_remote_connection(rid, id);
    connections[id] = std::move(connections[rid]);
    connections[rid] = a_connection();
    queued_from[id] = queued_from[rid];
    queued_from[rid] = 0;
    rid = id;
    connections[id].joined = true;
    return true;
}

}  // namespace

void (*net_notice_hook)(const char *text) = nullptr;

void net_notice(const char *format, ...)
{
    char text[BUFSIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    notify_all("%s", text);
    if (net_notice_hook != nullptr)
        net_notice_hook(text);
}

// ---- Frames ----

char hex_digit_char(int value) { return "0123456789abcdef"[value & 0xf]; }

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    run_warning("Reply contains invalid hex digit %d", static_cast<unsigned char>(c));
    return 0;
}

std::string encode_frame(const char *text)
{
    std::string frame = "$";
    unsigned sum = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        sum += static_cast<unsigned char>(*p);
        switch (*p) {
        case '$':
            frame += "!%";
            break;
        case '^':
            frame += "!&";
            break;
        case '!':
            frame += "!@";
            break;
        default:
            frame += *p;
        }
    }
    frame += '^';
    frame += hex_digit_char(static_cast<int>((sum >> 4) & 0xf));
    frame += hex_digit_char(static_cast<int>(sum & 0xf));
    return frame;
}

bool frame_reader_add(a_frame_reader &reader, const char *bytes, size_t length)
{
    if (reader.buffer.size() + length > static_cast<size_t>(RECEIVE_BUFFER_SIZE)) {
        reader.reason = "packet buffer overflow";
        return false;
    }
    reader.buffer.append(bytes, length);
    return true;
}

frame_item frame_reader_next(a_frame_reader &reader, std::string &packet)
{
    std::string &buf = reader.buffer;
    while (!buf.empty() && buf[0] != '$' && buf[0] != '+') {
        debug_printf("Removing garbage char '%c' (0x%x)\n", buf[0], static_cast<unsigned char>(buf[0]));
        buf.erase(0, 1);
        ++reader.garbage;
    }
    if (buf.empty())
        return frame_item::none;
    if (buf[0] == '+') {
        buf.erase(0, 1);
        return frame_item::ack;
    }
    std::string text;
    unsigned sum = 0;
    size_t i = 1;
    for (; i < buf.size() && buf[i] != '^'; ++i) {
        char c = buf[i];
        if (c == '$') {
            reader.reason = "bad escape";
            return frame_item::malformed;
        }
        if (c == '!') {
            if (i + 1 >= buf.size())
                return frame_item::none;
            char e = buf[++i];
            c = e == '%' ? '$' : e == '&' ? '^' : e == '@' ? '!' : '\0';
            if (c == '\0') {
                reader.reason = "bad escape";
                return frame_item::malformed;
            }
        } else if (c == '\0') {
            reader.reason = "zero byte in packet";
            return frame_item::malformed;
        }
        text += c;
        sum += static_cast<unsigned char>(c);
        if (text.size() > static_cast<size_t>(MAXPACKETTEXT) || i + 1 > static_cast<size_t>(MAXFRAMEBYTES - 3)) {
            reader.reason = "frame too long";
            return frame_item::malformed;
        }
    }
    if (i + 2 >= buf.size())
        return frame_item::none;
    const char hi = buf[i + 1], lo = buf[i + 2];
    bool digits_ok = true;
    int received = 0;
    for (char d : {hi, lo}) {
        if (!((d >= '0' && d <= '9') || (d >= 'a' && d <= 'f')))
            digits_ok = false;
        received = received * 16 + hex_digit_value(d);
    }
    const unsigned calced = sum % 256;
    if (!digits_ok || static_cast<unsigned>(received) != calced) {
        char reason[80];
        snprintf(reason, sizeof reason, "checksum error, received %x, calced %x",
                 static_cast<unsigned>(received), calced);
        reader.reason = reason;
        return frame_item::malformed;
    }
    buf.erase(0, i + 3);
    packet = std::move(text);
    return frame_item::packet;
}

// ---- Connections ----

void connection_accepted(int32_t rid)
{
    a_connection &c = connections[rid];
    c = a_connection();
    // The master's connection, on a joining copy, is no joiner.
    c.accepted = rid != 1;
    c.late = current_stage != 0;
    c.accepted_ms = net_clock_ms();
}

namespace {

// On a client, the host's last words that came before the end of its
// connection and were not applied: its quit (with the error it ended
// with, if it did) or why it dropped this copy.
std::vector<std::string> hosts_last_words;

// Whether the packet from the host is one of its last words: a "B", or a
// quit of the host's own.
bool last_word(const std::string &text)
{
    if (text.empty() || (text[0] != 'B' && text[0] != 'Q'))
        return false;
    if (text[0] == 'B')
        return true;
    char *end = nullptr;
    const long r = strtol(text.c_str() + 1, &end, 10);
    return end != text.c_str() + 1 && r == (master_rid > 0 ? master_rid : 1);
}

// Keeps the host's last words from what waits to be applied, what was
// read and not yet taken as frames, and, when the host ended the stream
// (read_rest), what it wrote and this copy did not read yet: a write of
// this copy's that fails on the closed connection may come before the
// read of the host's last frames.
void keep_hosts_last_words(int32_t rid, bool read_rest)
{
    for (const q_entry &e : incoming)
        if (e.rid == rid && last_word(e.text))
            hosts_last_words.push_back(e.text);
    if (!read_rest)
        return;
    a_frame_reader &reader = connections[rid].reader;
    // Frames are taken as the bytes come, at most a window's worth of the
    // host's frames and the reason after them.
    for (int reads = 0; reads < 4 * ACK_WINDOW; ++reads) {
        std::string packet;
        frame_item item;
        while ((item = frame_reader_next(reader, packet)) != frame_item::none && item != frame_item::malformed)
            if (item == frame_item::packet && last_word(packet))
                hosts_last_words.push_back(packet);
        if (item == frame_item::malformed)
            return;
        char bytes[RECEIVE_BUFFER_SIZE + 1];
        const int room = RECEIVE_BUFFER_SIZE - static_cast<int>(reader.buffer.size());
        const int n = room > 0 ? read_connection(rid, bytes, room) : 0;
        if (n <= 0)
            return;
        reader.buffer.append(bytes, static_cast<size_t>(n));
    }
}

// The end of the connection of rid counts now: the packets it sent that
// wait are dropped and the game is told (reason, or null for the end of
// the stream).
void take_end(int32_t rid, const char *reason)
{
    const std::string own_quit = "Q" + std::to_string(rid);
    for (auto it = incoming.begin(); it != incoming.end();)
        it = it->rid == rid ? incoming.erase(it) : it + 1;
    queued_from[rid] = 0;
    if (!networked_game()) {
        hosts_last_words.clear();
        return;
    }
    if (!am_master()) {
        if (rid == master_rid || rid == 1) {
            // The host's last words say how it left: a host that quit is
            // announced with its quit, and one that dropped this copy has
            // said why.
            std::vector<std::string> words;
            words.swap(hosts_last_words);
            for (const std::string &text : words)
                packet_receiver(rid, text.c_str());
            announce_departure(master_rid > 0 ? master_rid : 1, departure::lost);
            online[master_rid] = 0;
        }
        return;
    }
    // A copy that quit already is closed quietly.
    if (!online[rid])
        return;
    announce_departure(rid, departure::lost, reason);
    // The master applies and relays the copy's quit as its own packet, and
    // the copy stays online until then: the other copies learn of the quit
    // only in its turn among the master's packets, and whatever the master
    // does before (such as giving the copies' players their sides) must
    // still count the copy, as they do.  While a packet is still going out
    // to the copies, its acknowledgement is awaited, or a pass runs, the
    // quit waits its turn in the queue: a relay sent in the middle of that
    // wait would take the acknowledgement meant for the packet, and leave
    // its own to be taken by the next one.
    if (process_packets && !expecting_ack)
        packet_receiver(my_rid, own_quit.c_str());
    else
        queue_incoming(my_rid, own_quit.c_str());
}

// The items whole in the connection's receiving state (see below).
void take_whole_items(int32_t rid);

// Ends the connection of a peer that stayed silent for too long (reason
// says how).  A copy that the master drops from the game so is told why,
// with what was gathered for it before, in one write that goes at once or
// not at all: it reads it once it reads again, and a peer that reads
// nothing is not waited for.  One that quit, or has not joined, is not in
// the game to be dropped.
void drop_silent_peer(int32_t rid, const char *reason)
{
    const a_connection &c = connections[rid];
    if (fd_valid[rid] && (!c.accepted || c.joined) && !quitting && networked_game() && am_master()
        && rid != my_rid && online[rid]) {
        const std::string text = printable_text(("B" + std::string(reason)).c_str(), MAXPACKETTEXT);
        const std::string bytes = c.pending + encode_frame(text.c_str());
        if (send_at_once(rid, bytes.data(), bytes.size()))
            debug_printf("Told #%d why it is dropped\n", rid);
        else
            debug_printf("#%d could not be told why it is dropped\n", rid);
    }
    connection_ended(rid, reason);
}

}  // namespace

void connection_ended(int32_t rid, const char *why)
{
    if (!valid_rid(rid) || !fd_valid[rid])
        return;
    // The reason may be the connection's own, which is reset below.
    const std::string reason_text = why != nullptr ? why : "";
    const char *reason = why != nullptr ? reason_text.c_str() : nullptr;
    // A connection that has not joined has no remote id to be named by.
    const a_connection &c = connections[rid];
    const bool unjoined = c.accepted && !c.joined;
    if (unjoined) {
        if (reason != nullptr)
            run_warning("Closing the connection from %s, which had not joined: %s", remote_address(rid),
                        reason);
        else
            debug_printf("The connection from %s ended before it joined\n", remote_address(rid));
    } else if (reason != nullptr) {
        run_warning("Closing connection to #%d: %s", rid, reason);
    } else {
        debug_printf("Connection to #%d ended\n", rid);
    }
    // The packets a copy sent before its stream ended or failed, those the
    // master read and those whose frames it holds whole, are still applied
    // in their turn, and its end counts only after the last of them: a copy
    // that gave up its sides and quit before it closed has done so, and is
    // not lost.
    const bool end_after_packets = reason == nullptr && !unjoined && networked_game() && am_master();
    if (end_after_packets) {
        take_whole_items(rid);
        // Too many of them, or a malformed one, have closed it already.
        if (!fd_valid[rid])
            return;
    }
    // A client keeps what its host said last before the end.
    if (networked_game() && !am_master() && rid == 1)
        keep_hosts_last_words(rid, reason == nullptr);
    close_remote_connection(rid);
    connections[rid] = a_connection();
    ++ends_seen;
    last_end_reasons[rid] = reason != nullptr ? reason : "";
    if (expecting_ack && ack_rid == rid)
        expecting_ack = 0;
    if (end_after_packets && queued_from[rid] > 0) {
        debug_printf("Packets from #%d wait: its end counts after them\n", rid);
        end_after_queue[rid] = true;
        return;
    }
    take_end(rid, reason);
}

int receive_room(int32_t rid)
{
    if (!valid_rid(rid) || connections[rid].ended)
        return 0;
    return RECEIVE_BUFFER_SIZE - static_cast<int>(connections[rid].reader.buffer.size());
}

void connection_eof(int32_t rid)
{
    if (!valid_rid(rid) || !fd_valid[rid])
        return;
    if (connections[rid].reader.buffer.empty())
        connection_ended(rid, nullptr);
    else
        connections[rid].ended = true;
}

int expire_unjoined_connections()
{
    int next = -1;
    const int64_t now = net_clock_ms();
    for (int32_t rid = 2; rid < MAXREMOTES; ++rid) {
        const a_connection &c = connections[rid];
        if (!fd_valid[rid] || !c.accepted || c.joined)
            continue;
        const int64_t left = std::max(c.accepted_ms, c.grace_ms) + unjoined_limit_ms - now;
        if (left <= 0) {
            connection_ended(rid, "no join in time");
            continue;
        }
        const int ms = static_cast<int>(std::min<int64_t>(left, INT_MAX));
        if (next < 0 || ms < next)
            next = ms;
    }
    return next;
}

int32_t oldest_unjoined_connection()
{
    int32_t oldest = 0;
    for (int32_t rid = FIRST_UNJOINED_SLOT; rid < MAXREMOTES; ++rid) {
        const a_connection &c = connections[rid];
        if (fd_valid[rid] && c.accepted && !c.joined
            && (oldest == 0 || c.accepted_ms < connections[oldest].accepted_ms))
            oldest = rid;
    }
    return oldest;
}

// ---- Queues ----

void queue_outgoing(int32_t rid, const char *text)
{
    outgoing.push_back({rid, text});
    traffic("OutQ: %s\n", text);
}

void queue_incoming(int32_t rid, const char *text)
{
    if (valid_rid(rid)) {
        if (queued_from[rid] >= MAXQUEUEDPACKETS) {
            connection_ended(rid, "too many packets queued");
            return;
        }
        ++queued_from[rid];
    }
    incoming.push_back({rid, text});
}

int outgoing_queue_length() { return static_cast<int>(outgoing.size()); }
int incoming_queue_length() { return static_cast<int>(incoming.size()); }

int flush_incoming_queue(int budget)
{
    flushing = 1;
    traffic_line("Starting to flush the incoming queue.");
    int done = 0;
    while (!incoming.empty() && done < budget) {
        q_entry entry = std::move(incoming.front());
        incoming.pop_front();
        if (valid_rid(entry.rid) && queued_from[entry.rid] > 0)
            --queued_from[entry.rid];
        packet_receiver(entry.rid, entry.text.c_str());
        ++done;
        if (valid_rid(entry.rid) && end_after_queue[entry.rid] && queued_from[entry.rid] == 0) {
            end_after_queue[entry.rid] = false;
            take_end(entry.rid, nullptr);
        }
    }
    char line[80];
    snprintf(line, sizeof line, "%d packets flushed from the incoming queue.", done);
    traffic_line(line);
    traffic_line(incoming.empty() ? "The incoming queue is empty."
                                  : "Packets still left in the incoming queue.");
    flushing = 0;
    return done;
}

void flush_outgoing_queue()
{
    if (am_master() || flushing_outgoing)
        return;
    flushing_outgoing = true;
    sendnow = 1;
    const bool requests = !outgoing.empty();
    while (!outgoing.empty()) {
        q_entry entry = std::move(outgoing.front());
        outgoing.pop_front();
        send_packet(entry.rid, entry.text.c_str());
    }
    // The requests go in one write, with the acknowledgements gathered.
    write_gathered(requests || acks_due);
    sendnow = 0;
    flushing_outgoing = false;
}

// ---- Sending ----

namespace {

// How long the peer may leave a frame unacknowledged: less for the host's
// answers to a join.
int answer_limit_ms()
{
    return am_master() && current_stage == STAGE_NOT_STARTED ? join_answer_ms : ack_wait_ms;
}

}  // namespace

std::string peer_label(int32_t rid)
{
    if (valid_rid(rid) && connections[rid].accepted && !connections[rid].joined)
        return std::string("the connection from ") + remote_address(rid);
    return copy_desig(rid);
}

const char *connection_end_reason(int32_t rid)
{
    return valid_rid(rid) ? last_end_reasons[rid].c_str() : "";
}

int frames_unacknowledged(int32_t rid)
{
    return valid_rid(rid) ? static_cast<int>(connections[rid].unacked.size()) : 0;
}

int64_t frames_sent_to(int32_t rid) { return valid_rid(rid) ? connections[rid].sent : 0; }

int64_t frames_acknowledged_by(int32_t rid) { return valid_rid(rid) ? connections[rid].acked : 0; }

namespace {

// Every peer's waits start again, unless this copy has not been back
// since they last did.
void give_grace(int64_t now, int64_t away)
{
    if (!back_since_grace) {
        debug_printf("Away from the sockets for %lld ms again, not back between: no new grace\n",
                     static_cast<long long>(away));
        return;
    }
    back_since_grace = false;
    debug_printf("Away from the sockets for %lld ms: every peer's waits start again\n",
                 static_cast<long long>(away));
    for (a_connection &c : connections)
        c.grace_ms = now;
}

}  // namespace

int64_t note_attention()
{
    const int64_t now = net_clock_ms();
    if (attended && now - attended_ms > AWAY_MS)
        give_grace(now, now - attended_ms);
    else
        back_since_grace = true;
    attended = true;
    attended_ms = now;
    return now;
}

void note_wait_ended(int64_t start_ms, int timeout_ms)
{
    const int64_t now = net_clock_ms();
    if (timeout_ms >= 0 && now - start_ms > timeout_ms + AWAY_MS)
        give_grace(now, now - start_ms - timeout_ms);
    attended = true;
    attended_ms = now;
}

int64_t silence_start(int32_t rid, int64_t from_ms)
{
    return valid_rid(rid) ? std::max(from_ms, connections[rid].grace_ms) : from_ms;
}

bool holds_partial_frame(int32_t rid)
{
    return valid_rid(rid) && fd_valid[rid] && !connections[rid].reader.buffer.empty()
           && connections[rid].reader.buffer[0] == '$';
}

int64_t garbage_from(int32_t rid) { return valid_rid(rid) ? connections[rid].reader.garbage : 0; }

void watch_peers()
{
    const int64_t now = note_attention();
    last_watch_ms = now;
    for (int32_t rid = 1; rid < MAXREMOTES; ++rid) {
        a_connection &c = connections[rid];
        if (!fd_valid[rid] || c.unacked.empty())
            continue;
        // A copy that is joining watches its host's answers itself.
        if (rid == 1 && my_rid == 0)
            continue;
        // Frames not yet written have no age.
        const int64_t since = std::max(c.unacked.front(), c.grace_ms);
        if (since > now)
            continue;
        const int64_t silent = now - since;
        if (silent >= answer_limit_ms()) {
            const std::string label = peer_label(rid);
            net_notice("Timed out waiting for ack from %s", label.c_str());
            drop_silent_peer(rid, "no acknowledgement in time");
            continue;
        }
        if (silent >= waiting_notice_ms && now >= c.next_notice_ms) {
            net_notice("Waiting for %s...", peer_label(rid).c_str());
            c.next_notice_ms = now + waiting_notice_ms;
        }
    }
}

bool wait_for_acknowledgements(int32_t rid, int at_most)
{
    if (!valid_rid(rid))
        return false;
    write_gathered(true);
    while (fd_valid[rid] && static_cast<int>(connections[rid].unacked.size()) > at_most) {
        expecting_ack = 1;
        ack_rid = rid;
        ack_target = at_most;
        receive_data(WAIT_SLICE_MS, ACK_BUDGET);
        if (net_clock_ms() - last_watch_ms >= WATCH_EVERY_MS)
            watch_peers();
    }
    expecting_ack = 0;
    return fd_valid[rid] != 0;
}

void write_frames_now() { write_gathered(true); }

namespace {

// The connection a packet for rid goes to (remote id 1 when rid is below
// 1), or 0 when the packet cannot go: too long, or the connection is not
// open.
int32_t sendable(int32_t rid, const char *text)
{
    const int32_t to = rid < 1 ? 1 : rid;
    if (strlen(text) > static_cast<size_t>(MAXPACKETTEXT)) {
        run_warning("Packet too long to send (%d characters), ignoring",
                    static_cast<int>(std::min<size_t>(strlen(text), INT_MAX)));
        return 0;
    }
    return valid_rid(to) && fd_valid[to] ? to : 0;
}

// Adds the packet's frame to what the connection writes next; it is
// awaited from its write on.
a_connection &gather_frame(int32_t to, const char *text)
{
    traffic("Send: %s\n", text);
    add_pending(to, encode_frame(text));
    a_connection &c = connections[to];
    c.unacked.push_back(NOT_WRITTEN);
    ++c.sent;
    ++packets_sent;
    return c;
}

}  // namespace

int write_frame(int32_t rid, const char *text)
{
    const int32_t to = sendable(rid, text);
    if (to == 0)
        return 0;
    gather_frame(to, text);
    return write_pending(to) ? 1 : 0;
}

int send_packet(int32_t rid, const char *text)
{
    if (!am_master() && !sendnow) {
        queue_outgoing(rid, text);
        return 1;
    }
    const int32_t to = sendable(rid, text);
    if (to == 0)
        return 0;
    const int window = frames_in_flight_allowed();
    // A full window waits for the peer's acknowledgement or its loss.
    if (static_cast<int>(connections[to].unacked.size()) >= window
        && !wait_for_acknowledgements(to, window - 1))
        return 0;
    a_connection &c = gather_frame(to, text);
    const int64_t now = net_clock_ms();
    if (window == 1)
        return wait_for_acknowledgements(to, 0) ? 1 : 0;
    if (++c.frames_pending >= FRAMES_PER_WRITE || c.pending.size() >= WRITE_TOGETHER_BYTES
        || now - c.pending_since >= WRITE_TOGETHER_MS)
        return write_pending(to) ? 1 : 0;
    return 1;
}

void finish_connections(int drain_ms)
{
    quitting = true;
    for (int32_t rid = 1; rid < MAXREMOTES; ++rid)
        if (fd_valid[rid] && !connections[rid].unacked.empty())
            wait_for_acknowledgements(rid, 0);
    write_gathered(true);
    half_close_and_drain(drain_ms);
    quitting = false;
}

// ---- Receiving ----

namespace {

// The connection served last, so that buffered packets take turns.
int32_t last_buffered = 0;

// Whether this copy has another connection than rid, or takes new ones.
bool other_connection_open(int32_t rid)
{
    if (public_fd_valid)
        return true;
    for (int32_t r = 1; r < MAXREMOTES; ++r)
        if (r != rid && fd_valid[r])
            return true;
    return false;
}

// A run of reads that found nothing, with one time-out, within one second:
// the debug file gets one line for the run.
struct a_quiet_run {
    int count = 0;
    int timeout_ms = 0;
    int64_t second = 0;
};
a_quiet_run quiet;

void end_quiet_run()
{
    if (quiet.count > 0)
        debug_printf("Rcvd nothing %d times (timeout %d secs)\n", quiet.count,
                     quiet.timeout_ms / 1000);
    quiet.count = 0;
}

void note_nothing_read(int timeout_ms)
{
    if (!Debug)
        return;
    const int64_t second = net_clock_ms() / 1000;
    if (quiet.count > 0 && (quiet.timeout_ms != timeout_ms || quiet.second != second))
        end_quiet_run();
    if (quiet.count == 0) {
        quiet.timeout_ms = timeout_ms;
        quiet.second = second;
    }
    ++quiet.count;
}

}  // namespace

void take_bytes(int32_t rid, const char *bytes, int n)
{
    if (Debug) {
        end_quiet_run();
        debug_printf("Rcvd: %d \"%.*s\"\n", rid, n, bytes);
    }
    if (!frame_reader_add(connections[rid].reader, bytes, static_cast<size_t>(n)))
        connection_ended(rid, connections[rid].reader.reason.c_str());
}

namespace {

// The next connection after the one served last whose buffer holds a
// whole item (or a malformed one), with that item.
frame_item next_buffered(int32_t &rid, std::string &packet)
{
    for (int step = 1; step <= MAXREMOTES; ++step) {
        const int32_t r = (last_buffered + step) % MAXREMOTES;
        if (!fd_valid[r] || (connections[r].reader.buffer.empty() && !connections[r].ended))
            continue;
        frame_item item = frame_reader_next(connections[r].reader, packet);
        if (item == frame_item::none) {
            if (connections[r].ended)
                connection_ended(r, nullptr);
            continue;
        }
        rid = r;
        last_buffered = r;
        return item;
    }
    return frame_item::none;
}

}  // namespace

namespace {

// An acknowledgement from the connection: true when it ends the wait of a
// blocked sender.
bool take_ack(int32_t rid)
{
    a_connection &c = connections[rid];
    if (c.unacked.empty()) {
        debug_printf("Unexpected ack from #%d dropped\n", rid);
        return false;
    }
    c.unacked.pop_front();
    ++c.acked;
    c.next_notice_ms = 0;
    if (!expecting_ack || rid != ack_rid || static_cast<int>(c.unacked.size()) > ack_target)
        return false;
    debug_printf("Ack received\n");
    expecting_ack = 0;
    return true;
}

void receive_some(int timeout_ms, int budget)
{
    int tries = 10;
    int flushed = 0;
    bool took_acks = false;
    const int64_t ends_before = ends_seen;
    if (!incoming.empty() && process_packets && !expecting_ack) {
        flush_incoming_queue(budget);
        return;
    }
    if (last_buffered != 0 && fd_valid[last_buffered]
        && !connections[last_buffered].reader.buffer.empty() && other_connection_open(last_buffered)) {
        // The connection served last has more: what the others sent
        // meanwhile is read first, so one busy peer cannot starve the
        // rest.
        char bytes[RECEIVE_BUFFER_SIZE + 1];
        int32_t from = 0;
        const int n = low_receive(&from, bytes, sizeof bytes, 0);
        if (n > 0)
            take_bytes(from, bytes, n);
    }
    while (tries > 0 && flushed < budget) {
        // A connection that ended ends the wait: the caller looks again
        // at what it waits for.
        if (ends_seen != ends_before)
            return;
        int32_t rid = 0;
        std::string packet;
        const frame_item item = next_buffered(rid, packet);
        switch (item) {
        case frame_item::malformed:
            connection_ended(rid, connections[rid].reader.reason.c_str());
            return;
        case frame_item::ack:
            took_acks = true;
            if (!take_ack(rid))
                continue;
            if (!incoming.empty() && process_packets && !flushing) {
                flush_incoming_queue(budget - flushed);
                return;
            }
            if (connections[rid].reader.buffer.empty())
                return;
            continue;
        case frame_item::packet:
            traffic("Rcvd: %s\n", packet.c_str());
            if (rid == 0) {
                run_warning("Packet from rid == 0, discarded \"%s\"", packet.c_str());
                continue;
            }
            if (!admitted(rid, packet))
                return;
            if (expecting_ack) {
                debug_printf("Packet received while expecting ack, saving \"%s\"\n", packet.c_str());
                queue_incoming(rid, packet.c_str());
                if (ends_seen != ends_before)
                    return;
                send_ack(rid);
                std::string &rest = connections[rid].reader.buffer;
                if (rid == ack_rid && !rest.empty() && rest[0] == '+') {
                    debug_printf("Trailing ack received\n");
                    rest.erase(0, 1);
                    if (take_ack(rid)) {
                        if (process_packets && !flushing)
                            flush_incoming_queue(budget - flushed);
                        return;
                    }
                }
                continue;
            }
            send_ack(rid);
            if (process_packets && flushed < budget) {
                packet_receiver(rid, packet.c_str());
                answered_peer = am_master();
            } else
                queue_incoming(rid, packet.c_str());
            return;
        case frame_item::none:
            // Acknowledgements came: the caller looks again at what it
            // waits for before it waits any longer.
            if (took_acks)
                return;
            break;
        }
        // About to wait: what this copy gathered goes out first.
        if (timeout_ms != 0)
            write_gathered(true);
        char bytes[RECEIVE_BUFFER_SIZE + 1];
        const int n = low_receive(&rid, bytes, sizeof bytes, timeout_ms);
        if (n <= 0) {
            note_nothing_read(timeout_ms);
            read_to_end = true;
            return;
        }
        --tries;
        take_bytes(rid, bytes, n);
    }
}

}  // namespace

void receive_data(int timeout_ms, int budget)
{
    if (note_attention() - last_watch_ms >= WATCH_EVERY_MS)
        watch_peers();
    write_gathered(timeout_ms != 0);
    answered_peer = false;
    read_to_end = false;
    receive_some(timeout_ms, budget);
    // A caller that may wait leaves nothing unwritten behind it, and
    // acknowledgements that are due go, as do all of them once everything
    // sent has been read (the caller may go on to other things); so does a
    // master's relay of a command, which its sender awaits.
    write_gathered(timeout_ms != 0 || acks_due || answered_peer || (read_to_end && acks_gathered()));
}

namespace {

// Bytes read from the connections and not yet taken as items.
size_t bytes_held()
{
    size_t n = 0;
    for (int32_t rid = 1; rid < MAXREMOTES; ++rid)
        if (fd_valid[rid])
            n += connections[rid].reader.buffer.size();
    return n;
}

}  // namespace

void receive_buffered(int count)
{
    // Each call dispatches one packet; the calls go on while they take
    // something from what is held or queued.
    for (int i = 0; i < count; ++i) {
        const size_t held = bytes_held();
        const size_t queued = incoming.size();
        if (held == 0 && (queued == 0 || !process_packets || expecting_ack))
            return;
        receive_data(0, count);
        if (bytes_held() >= held && incoming.size() >= queued)
            return;
    }
}

namespace {

// The items whole in the connection's receiving state are taken from it:
// acknowledgements count at once, packets wait in the incoming queue,
// acknowledged, as during a wait for an acknowledgement.  While a write to
// the connection waits, this lets more be read; when the connection ends,
// its packets are still applied.  An unjoined connection is read no
// further (its join would move it to another remote id mid-write).
void take_whole_items(int32_t rid)
{
    a_connection &c = connections[rid];
    if (c.accepted && !c.joined)
        return;
    for (;;) {
        std::string packet;
        switch (frame_reader_next(c.reader, packet)) {
        case frame_item::none:
            return;
        case frame_item::ack:
            take_ack(rid);
            break;
        case frame_item::malformed:
            connection_ended(rid, c.reader.reason.c_str());
            return;
        case frame_item::packet:
            traffic("Rcvd: %s\n", packet.c_str());
            queue_incoming(rid, packet.c_str());
            if (!fd_valid[rid])
                return;
            send_ack(rid);
            break;
        }
    }
}

}  // namespace

bool wait_for_write_room(int32_t rid)
{
    if (!valid_rid(rid))
        return false;
    const int64_t start = net_clock_ms();
    int64_t next_notice = 0;
    while (fd_valid[rid]) {
        const int64_t now = note_attention();
        const int64_t since = silence_start(rid, start);
        if (now - since >= ack_wait_ms) {
            net_notice("Timed out writing to %s", peer_label(rid).c_str());
            drop_silent_peer(rid, "it reads nothing");
            return false;
        }
        if (now - since >= waiting_notice_ms && now >= next_notice) {
            net_notice("Waiting for %s to read...", peer_label(rid).c_str());
            next_notice = now + waiting_notice_ms;
        }
        take_whole_items(rid);
        if (!fd_valid[rid])
            return false;
        const int room = receive_room(rid);
        const int wait = static_cast<int>(std::min<int64_t>(WATCH_EVERY_MS, since + ack_wait_ms - now));
        const int ready = poll_connection(rid, room > 0, std::max(wait, 1));
        if (ready < 0) {
            connection_ended(rid, nullptr);
            return false;
        }
        if ((ready & 1) != 0)
            return true;
        if ((ready & 2) == 0 || room <= 0)
            continue;
        char bytes[RECEIVE_BUFFER_SIZE + 1];
        const int n = read_connection(rid, bytes, room);
        if (n > 0) {
            take_bytes(rid, bytes, n);
        } else if (n == 0) {
            // The peer ended its stream; whether it still reads shows in
            // the room it gives.
            connections[rid].ended = true;
        } else if (n == -1) {
            connection_ended(rid, nullptr);
            return false;
        }
    }
    return false;
}

void reset_packets()
{
    outgoing.clear();
    incoming.clear();
    for (int &n : queued_from)
        n = 0;
    for (a_connection &c : connections)
        c = a_connection();
    flushing_outgoing = false;
    last_buffered = 0;
    quiet = a_quiet_run();
    expecting_ack = 0;
    ack_rid = 0;
    process_packets = 1;
    flushing = 0;
    sendnow = 0;
    show_traffic = 0;
    ack_wait_ms = 30000;
    waiting_notice_ms = 5000;
    join_answer_ms = 10000;
    unjoined_limit_ms = 30000;
    ack_target = 0;
    ends_seen = 0;
    any_pending = false;
    acks_due = false;
    read_to_end = false;
    answered_peer = false;
    last_watch_ms = 0;
    attended = false;
    attended_ms = 0;
    back_since_grace = true;
    quitting = false;
    for (std::string &reason : last_end_reasons)
        reason.clear();
    for (bool &waits : end_after_queue)
        waits = false;
    hosts_last_words.clear();
    packets_sent = 0;
    packet_receiver = receive_packet;
    net_notice_hook = nullptr;
}
