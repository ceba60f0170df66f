// Frames, acknowledgements and queues: send_packet and its wait for "+",
// a client's outgoing queue, the queue of packets received while they
// could not be dispatched, and receive_data, which turns each connection's
// bytes into packets.  Every connection has its own receiving state, so
// two peers' partial frames never mix.
#include "net/packets.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>

#include "core/util.h"
#include "net/departures.h"
#include "net/socket.h"
#include "setup/init.h"
#include "text/nlang.h"

int expecting_ack = 0;
int32_t ack_rid = 0;
int process_packets = 1;
int flushing = 0;
int sendnow = 0;
int show_traffic = 0;
int ack_wait_ms = 30000;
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
};
a_connection connections[MAXREMOTES];

constexpr int ACK_BUDGET = 32767;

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

void send_raw(int32_t rid, const std::string &bytes) { low_send(rid, bytes.data(), bytes.size()); }

// A peer that ended its stream reads no acknowledgement.
void send_ack(int32_t rid)
{
    if (!connections[rid].ended)
        send_raw(rid, "+");
}

bool valid_rid(int32_t rid) { return rid >= 1 && rid < MAXREMOTES; }

// Admission of a packet from a connection the host accepted: an unjoined
// connection may send one join and nothing else; one that came after setup
// started is refused its join ("B") and closed.  False when the packet is
// not to be used (the connection is then closed).
bool admitted(int32_t rid, const std::string &packet)
{
    a_connection &c = connections[rid];
    if (!c.accepted || c.joined)
        return true;
    if (packet.empty() || packet[0] != 'j') {
        connection_ended(rid, "packet before joining");
        return false;
    }
    if (c.late) {
        send_ack(rid);
        send_raw(rid, encode_frame("B"));
        connection_ended(rid, "join after setup started");
        return false;
    }
    c.joined = true;
    return true;
}

}  // namespace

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

void connection_ended(int32_t rid, const char *reason)
{
    if (!valid_rid(rid) || !fd_valid[rid])
        return;
    if (reason != nullptr)
        run_warning("Closing connection to #%d: %s", rid, reason);
    else
        debug_printf("Connection to #%d ended\n", rid);
    close_remote_connection(rid);
    connections[rid] = a_connection();
    // A quit that came before the end and waits to be applied says how
    // the copy left.
    const std::string own_quit = "Q" + std::to_string(rid);
    const bool quit_waiting = std::any_of(incoming.begin(), incoming.end(), [&](const q_entry &e) {
        return e.rid == rid && e.text == own_quit;
    });
    for (auto it = incoming.begin(); it != incoming.end();)
        it = it->rid == rid ? incoming.erase(it) : it + 1;
    queued_from[rid] = 0;
    if (expecting_ack && ack_rid == rid)
        expecting_ack = 0;
    if (!networked_game())
        return;
    if (!am_master()) {
        if (rid == master_rid || rid == 1) {
            // A host that quit was announced with its quit.
            announce_departure(master_rid > 0 ? master_rid : 1,
                               quit_waiting ? departure::quit : departure::lost);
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
    const std::string quit = "Q" + std::to_string(rid);
    if (process_packets && !expecting_ack)
        packet_receiver(my_rid, quit.c_str());
    else
        queue_incoming(my_rid, quit.c_str());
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
        const int64_t left = c.accepted_ms + unjoined_limit_ms - now;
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
    while (!outgoing.empty()) {
        q_entry entry = std::move(outgoing.front());
        outgoing.pop_front();
        send_packet(entry.rid, entry.text.c_str());
    }
    sendnow = 0;
    flushing_outgoing = false;
}

// ---- Sending ----

int send_packet(int32_t rid, const char *text)
{
    if (!am_master() && !sendnow) {
        queue_outgoing(rid, text);
        return 1;
    }
    const int32_t to = rid < 1 ? 1 : rid;
    if (strlen(text) > static_cast<size_t>(MAXPACKETTEXT)) {
        run_warning("Packet too long to send (%d characters), ignoring",
                    static_cast<int>(std::min<size_t>(strlen(text), INT_MAX)));
        return 0;
    }
    if (!valid_rid(to) || !fd_valid[to])
        return 0;
    traffic("Send: %s\n", text);
    const std::string frame = encode_frame(text);
    if (!low_send(to, frame.data(), frame.size()))
        return 0;
    ++packets_sent;
    expecting_ack = 1;
    ack_rid = to;
    const bool patient = am_master() && public_fd_valid;
    for (int waits = 1;; ++waits) {
        const int64_t deadline = net_clock_ms() + ack_wait_ms;
        for (int64_t now = net_clock_ms(); expecting_ack && fd_valid[to] && now < deadline;
             now = net_clock_ms())
            receive_data(static_cast<int>(deadline - now), ACK_BUDGET);
        if (!expecting_ack)
            return 1;
        if (!fd_valid[to]) {
            expecting_ack = 0;
            return 0;
        }
        notify_all("Timed out waiting for ack");
        debug_printf("Timed out waiting for ack\n");
        if (!patient) {
            expecting_ack = 0;
            return 0;
        }
        if (waits >= MASTER_ACK_WAITS) {
            expecting_ack = 0;
            connection_ended(to, "no acknowledgement");
            return 0;
        }
    }
}

// ---- Receiving ----

namespace {

// The connection served last, so that buffered packets take turns.
int32_t last_buffered = 0;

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

void receive_data(int timeout_ms, int budget)
{
    int tries = 10;
    int flushed = 0;
    if (!incoming.empty() && process_packets && !expecting_ack) {
        flush_incoming_queue(budget);
        return;
    }
    if (last_buffered != 0 && fd_valid[last_buffered]
        && !connections[last_buffered].reader.buffer.empty()) {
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
        int32_t rid = 0;
        std::string packet;
        const frame_item item = next_buffered(rid, packet);
        switch (item) {
        case frame_item::malformed:
            connection_ended(rid, connections[rid].reader.reason.c_str());
            continue;
        case frame_item::ack:
            if (!expecting_ack || rid != ack_rid) {
                debug_printf("Unexpected ack from #%d dropped\n", rid);
                continue;
            }
            debug_printf("Ack received\n");
            expecting_ack = 0;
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
                continue;
            if (expecting_ack) {
                debug_printf("Packet received while expecting ack, saving \"%s\"\n", packet.c_str());
                queue_incoming(rid, packet.c_str());
                send_ack(rid);
                std::string &rest = connections[rid].reader.buffer;
                if (rid == ack_rid && !rest.empty() && rest[0] == '+') {
                    debug_printf("Trailing ack received\n");
                    rest.erase(0, 1);
                    expecting_ack = 0;
                    if (process_packets && !flushing)
                        flush_incoming_queue(budget - flushed);
                    return;
                }
                continue;
            }
            send_ack(rid);
            if (process_packets && flushed < budget)
                packet_receiver(rid, packet.c_str());
            else
                queue_incoming(rid, packet.c_str());
            return;
        case frame_item::none:
            break;
        }
        char bytes[RECEIVE_BUFFER_SIZE + 1];
        const int n = low_receive(&rid, bytes, sizeof bytes, timeout_ms);
        if (n <= 0) {
            note_nothing_read(timeout_ms);
            return;
        }
        --tries;
        take_bytes(rid, bytes, n);
    }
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
    unjoined_limit_ms = 30000;
    packets_sent = 0;
    packet_receiver = receive_packet;
}
