// Packets on the wire: the frame around a packet text, the acknowledgement
// "+", the receiving state of each connection, the queues of packets going
// out from a client and of packets received but not yet dispatched, and the
// receiving loop.  What other folders call is in net/net.h.
#ifndef PELKO_NET_PACKETS_H
#define PELKO_NET_PACKETS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/net.h"

// ---- Frames ----

// A frame is "$", the text with "$", "^" and "!" written "!%", "!&" and
// "!@", "^", and two lowercase hex digits of the byte sum modulo 256.
constexpr int MAXFRAMEBYTES = 2 * MAXPACKETTEXT + 4;
// The bytes a connection may hold that are not used yet.
constexpr int RECEIVE_BUFFER_SIZE = 1000;
// Undispatched packets from one connection before it is closed.
constexpr int MAXQUEUEDPACKETS = 4096;

char hex_digit_char(int value);
// The value of a lowercase hex digit; any other character gives a run
// warning and 0.
int hex_digit_value(char c);

std::string encode_frame(const char *text);

enum class frame_item { none, packet, ack, malformed };

// The receiving state of one connection: the bytes it sent that are not
// used yet, and why its stream became unreadable; the bytes dropped as
// garbage since it opened.
struct a_frame_reader {
    std::string buffer;
    std::string reason;
    int64_t garbage = 0;
};

// Adds received bytes; false (with the reason) when the buffer would pass
// its bound.
bool frame_reader_add(a_frame_reader &reader, const char *bytes, size_t length);
// Takes the next item from the front of the buffer, dropping garbage
// before it: a packet (its text in packet), an acknowledgement, nothing
// complete yet, or a malformed frame (the reason in the reader).
frame_item frame_reader_next(a_frame_reader &reader, std::string &packet);

// ---- Connections and waits ----

// Frames a connection may have unacknowledged once the game runs before
// its sender waits (a pass takes two to each copy): enough that a copy a
// little behind does not hold the master up, few enough that another
// copy's machine players decide on passes not long gone; while copies
// join and set up, each frame is awaited.
constexpr int ACK_WINDOW = 32;

// 1 while a sender waits for "+", and the connection it waits on.
extern int expecting_ack;
extern int32_t ack_rid;
// Received packets are dispatched at once only while this is 1.
extern int process_packets;
// 1 while the incoming queue is being flushed.
extern int flushing;
// Shows every packet sent and received, and the flushes, to all sides.
extern int show_traffic;

// How long a peer may leave a frame unacknowledged before it is dropped
// (30 s), after how long and how often this copy says it waits for it
// (5 s), how long the host's answers to a join are waited for (10 s), and
// the time an accepted connection may stay silent before it joins (30 s).
extern int ack_wait_ms;
extern int waiting_notice_ms;
extern int join_answer_ms;
extern int unjoined_limit_ms;

// Packets written to the sockets since start (for measurements).
extern int64_t packets_sent;

// Where received packets are dispatched: receive_packet unless a test
// points it elsewhere.
extern void (*packet_receiver)(int32_t rid, const char *text);

// Writes the packet's frame to the connection at once, without waiting for
// its acknowledgement, which counts as any other (the caller watches for
// it); 1 when written.
int write_frame(int32_t rid, const char *text);
// Waits until the connection has at most that many frames unacknowledged,
// watching the peers meanwhile; false when the connection ended.
bool wait_for_acknowledgements(int32_t rid, int at_most);
// Frames sent to the connection and not yet acknowledged.
int frames_unacknowledged(int32_t rid);
// Frames sent to the connection since it opened, and how many of them its
// peer has acknowledged: a peer reads and acknowledges in order, so once
// the second reaches a value the first had, the peer has read up to there
// and everything it sent before reading that far has arrived.
int64_t frames_sent_to(int32_t rid);
int64_t frames_acknowledged_by(int32_t rid);
// Says whom this copy has waited for past the notice time, and drops a
// peer that left a frame unacknowledged past its limit (counted from the
// frame's write).
void watch_peers();
// This copy looks at its sockets now (the socket layer and every wait that
// times a peer call this): when it comes back after more than a second
// away from them (stopped, or busy in one long step), every peer's waits
// start again, since that time was not the peers' silence; a run of such
// returns with no look less than a second after the one before between
// them starts them again once, at the first.  Answers the time.
int64_t note_attention();
// A wait on the sockets that began at start_ms and was to last at most
// timeout_ms (negative: without limit) has ended; one that lasted more
// than a second longer, this copy was stopped in, and every peer's waits
// start again.
void note_wait_ended(int64_t start_ms, int timeout_ms);
// The time from which a peer's silence counts, for a wait that began at
// from_ms: later when this copy has come back from an absence since.
int64_t silence_start(int32_t rid, int64_t from_ms);
// Whether the connection holds the start of a frame whose rest has not
// come, and the bytes it sent that were dropped as garbage.
bool holds_partial_frame(int32_t rid);
int64_t garbage_from(int32_t rid);
// Waits until the connection of rid can take more bytes, reading what its
// peer sends meanwhile, so that two copies that write to each other never
// both wait on full sockets; a peer that takes nothing in for as long as a
// frame may go unacknowledged is named and dropped (false then).
bool wait_for_write_room(int32_t rid);
// Writes every frame and acknowledgement gathered for the connections.
void write_frames_now();
// At quit: waits for every acknowledgement, then ends this copy's sending
// and reads to the end of each connection (for at most drain_ms).
void finish_connections(int drain_ms);
// Why the connection of rid ended last ("" when its peer closed it).
const char *connection_end_reason(int32_t rid);
// The unjoined connection accepted first, or 0.
int32_t oldest_unjoined_connection();

// A connection was accepted (the socket layer calls this), and the time.
void connection_accepted(int32_t rid);
// A connection ended, failed or sent a malformed stream (reason, or null
// for the end of the stream): its socket is closed and the game told.
void connection_ended(int32_t rid, const char *reason);
// The peer ended its stream: the connection is closed once the packets
// it sent before are used.
void connection_eof(int32_t rid);
// The bytes the connection's receiving state can take now; the socket
// layer reads no more than that from it.
int receive_room(int32_t rid);
// Closes accepted connections that stayed silent past the limit (counted
// from their acceptance, or from this copy's return from an absence, see
// note_attention); the milliseconds until the next would be, or -1 when
// none waits.
int expire_unjoined_connections();

void queue_outgoing(int32_t rid, const char *text);
void queue_incoming(int32_t rid, const char *text);
int outgoing_queue_length();
int incoming_queue_length();
// Dispatches at most budget queued packets in order; how many it did.
int flush_incoming_queue(int budget);

// Bytes read from the connection of rid go to its receiving state (a state
// that would pass its bound closes the connection).
void take_bytes(int32_t rid, const char *bytes, int n);

// Reads and handles what arrives within timeout_ms (negative: without
// limit): at most one new packet is dispatched a call.  Budget bounds the
// queued packets dispatched.
void receive_data(int timeout_ms, int budget);
// Dispatches, without waiting, the packets already read whole from the
// connections or queued, up to count of them: a peer's packets that came
// in one read are handled together instead of one a call.  Stops at a
// partial frame and when nothing more can be dispatched now.
void receive_buffered(int count);

void reset_packets();

// The dispatcher's state: a download under way, the last copy that quit.
void reset_dispatch();

#endif
