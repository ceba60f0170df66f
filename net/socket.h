// The socket layer of networked play: TCP connections on POSIX sockets,
// one per remote id, and the host's listening socket.  No other code makes
// socket calls.  Nothing here can raise SIGPIPE: sends are made with
// MSG_NOSIGNAL, and a connection that fails or ends is closed through
// connection_ended (net/packets.h), which tells the game.
#ifndef PELKO_NET_SOCKET_H
#define PELKO_NET_SOCKET_H

#include <cstddef>
#include <cstdint>

#include "net/net.h"

// Per remote id: the connection's descriptor and whether it is open.
extern int remote_fd[MAXREMOTES];
extern int fd_valid[MAXREMOTES];
// Bytes written to every connection since start (for measurements).
extern int64_t bytes_sent;
// The host's listening socket.
extern int public_fd;
extern int public_fd_valid;
// The remote id the next copy to join gets (2 at first).
extern int32_t nextrid;
// Accepted connections wait for their join in slots of their own at the
// end of the table, and take a remote id only when they join: connections
// that never join use up no remote id.
constexpr int UNJOINED_SLOTS = 8;
constexpr int32_t FIRST_UNJOINED_SLOT = MAXREMOTES - UNJOINED_SLOTS;

// The pause between connects that the host refused (1 s); tests shorten it.
extern int refused_connect_pause_ms;
// The number of connects a join tries while the host refuses.
constexpr int JOIN_ATTEMPTS = 5;
// The longest a join's connects, with the pauses between them, may take
// by the engine's clock: a host that never answers is given up then.
constexpr int CONNECT_PHASE_MS = 10000;

// Opens the connection named by "host:port": when hosting, a listening
// socket on the port (on the host part when it is a numeric IPv4 address,
// else on every local IPv4 address); else a connection to the master as
// remote id 1, tried JOIN_ATTEMPTS times while the host refuses, within
// CONNECT_PHASE_MS in all.  1 on success; 0 otherwise, with an init
// warning, or the reason hosting_failure_reason or connect_failure_reason
// gives.
int open_remote_connection(const char *spec, int hosting);
// 1 when spec has the form "host:port" that open_remote_connection takes.
int address_has_form(const char *spec);
// Why the last attempt to host a game on an address of that form could not
// open its port, as "the port cannot be opened: <the system's reason>";
// "" when it could, or when the address had another form.
const char *hosting_failure_reason();
// Why the last join could not connect to its host: the resolver's reason
// when the host's name has no address ("Name or service not known"), else
// the system's reason for its last connect ("Connection refused", "No
// route to host", or "Connection timed out" once CONNECT_PHASE_MS passed
// without an answer); "" when it connected.
const char *connect_failure_reason();
// The port the listening socket is bound to (0 when not hosting).
int hosted_port();
// Accepts one waiting connection into a free slot for unjoined connections
// (closing the oldest unjoined one when none is free); 1 on success.
int accept_remote_connection();
// Writes all of the bytes to the connection of rid (remote id 1 when rid
// is below 1), waiting for room as wait_for_write_room does (net/packets.h).
// 1 when written; 0 when the connection is not open, the send failed or
// the peer took nothing in for too long, which closes it.
int low_send(int32_t rid, const char *bytes, size_t length);
// Writes the bytes to the connection of rid in one write that does not
// wait: 1 when all of them went.  Nothing goes while a write cut short by
// a full connection waits for room (its frame is half written); a write
// that takes part of the bytes leaves the rest unwritten.
int send_at_once(int32_t rid, const char *bytes, size_t length);
// Waits at most timeout_ms for the connection of rid to take more bytes
// (1 in the answer) or, when for_reading, to have something to read (2):
// 0 when neither came, -1 when the connection is not open or failed.
int poll_connection(int32_t rid, bool for_reading, int timeout_ms);
// Reads at most size bytes that the connection of rid holds now, without
// waiting: their number, 0 at the end of its stream, -2 when nothing is
// there, -1 when it failed.
int read_connection(int32_t rid, char *buffer, int size);
// Waits at most timeout_ms (negative: without limit) for something to
// read: 0 when a new connection waits, the remote id of a readable
// connection (taking turns among several), -1 on time-out, -2 on error or
// when there is nothing to wait on.
int wait_for_remote_data(int timeout_ms);
// Reads what arrives within timeout_ms (0: only what is there; negative:
// without limit), accepting new connections on the way: the number of
// bytes read (at most size - 1, zero-terminated in buffer) with the
// sender's id in rid, or 0 when nothing came.  A connection that ends or
// fails is closed.
int low_receive(int32_t *rid, char *buffer, int size, int timeout_ms);
// Closes the connection of rid (remote id 1 when rid is 0) if open; the
// game is not told (see connection_ended).
void close_remote_connection(int32_t rid);
// The address, "host:port", of the peer of an accepted connection ("" for
// other connections).
const char *remote_address(int32_t rid);
// Gives the connection of from the remote id to (from is then closed
// without the game being told).
void move_remote_connection(int32_t from, int32_t to);
// Ends this copy's sending on every connection and reads what the peers
// still send until each ends its stream, for at most timeout_ms.
void half_close_and_drain(int timeout_ms);
// Milliseconds by the elapsed-time clock.
int64_t net_clock_ms();

// Closes every socket and forgets the connections.
void reset_sockets();

#endif
