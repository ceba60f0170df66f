// The socket layer: POSIX TCP sockets for hosting, joining, sending and
// receiving.  Every socket is made close-on-exec; waits use poll, so there
// is no limit on the number of connections but the remote-id table's.
#include "net/socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "core/timestuff.h"
#include "core/util.h"
#include "net/packets.h"

int remote_fd[MAXREMOTES];
int fd_valid[MAXREMOTES];
int public_fd = -1;
int public_fd_valid = 0;
int32_t nextrid = 2;
int64_t bytes_sent = 0;
int refused_connect_pause_ms = 1000;

namespace {

// The remote id served last, so that readable connections take turns.
int32_t last_served = 0;
// Per remote id: the peer's address, "host:port", for accepted connections.
std::string peer_addresses[MAXREMOTES];
// Per remote id: a write cut short waits for room, its bytes partly
// written.
bool write_cut_short[MAXREMOTES];
// Why the last attempt to host could not open its port ("" when it could).
std::string hosting_failure;
// Why the last join could not connect: the resolver's reason, or the
// system's for its last connect ("" when it connected).
std::string connect_failure;

// The longest single wait for a connect under way.
constexpr int CONNECT_SLICE_MS = 50;

void set_option(int fd, int level, int name)
{
    int on = 1;
    setsockopt(fd, level, name, &on, sizeof on);
}

void pause_ms(int ms)
{
    struct timespec ts {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// "host:port" split at the last ":"; false when the port is not 0..65535.
bool split_spec(const char *spec, std::string &host, int &port)
{
    const char *colon = strrchr(spec, ':');
    if (colon == nullptr)
        return false;
    host.assign(spec, colon);
    const char *digits = colon + 1;
    if (*digits == '\0' || strlen(digits) > 5)
        return false;
    port = 0;
    for (const char *p = digits; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        port = port * 10 + (*p - '0');
    }
    return port <= 65535;
}

int host_on(const std::string &host, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        hosting_failure = std::string("no socket could be opened: ") + strerror(errno);
        return 0;
    }
    set_option(fd, SOL_SOCKET, SO_REUSEADDR);
    struct sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // A numeric address listens there only; any other name on every
    // local address.
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0
        || listen(fd, SOMAXCONN) != 0) {
        hosting_failure = std::string("the port cannot be opened: ") + strerror(errno);
        close(fd);
        return 0;
    }
    public_fd = fd;
    public_fd_valid = 1;
    return 1;
}

// Waits until the connect under way on fd ends or the deadline (by the
// engine's clock) passes: 0 when it connected, else the system's error
// (ETIMEDOUT at the deadline).  The wait is cut into short slices, each
// measured by the engine's clock, so a clock that leaps ends it as soon
// as it has leapt past the deadline.
int finish_connect(int fd, int64_t deadline)
{
    for (;;) {
        const int64_t left = deadline - net_clock_ms();
        if (left <= 0)
            return ETIMEDOUT;
        struct pollfd p {fd, POLLOUT, 0};
        const int n = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, CONNECT_SLICE_MS)));
        if (n < 0 && errno != EINTR)
            return errno;
        if (n <= 0)
            continue;
        int error = 0;
        socklen_t len = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            return errno;
        return error;
    }
}

// One connect to each address in turn, each ending by the deadline: the
// descriptor (in blocking mode, as every socket of this layer is), or -1
// with refused set when some address refused, and failure the system's
// error of the last attempt.
int connect_any(const struct addrinfo *addresses, int64_t deadline, bool &refused, int &failure)
{
    for (const struct addrinfo *a = addresses; a != nullptr; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            failure = errno;
            init_warning("can't create a socket");
            return -1;
        }
        set_option(fd, SOL_SOCKET, SO_REUSEADDR);
        set_option(fd, SOL_SOCKET, SO_KEEPALIVE);
        int result = connect(fd, a->ai_addr, a->ai_addrlen);
        int error = result == 0 ? 0 : errno;
        if (error == EINPROGRESS || error == EINTR)
            error = finish_connect(fd, deadline);
        if (error == 0) {
            const int flags = fcntl(fd, F_GETFL);
            if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
                return fd;
            error = errno;
        }
        failure = error;
        if (failure == ECONNREFUSED)
            refused = true;
        close(fd);
        if (failure == ETIMEDOUT && net_clock_ms() >= deadline)
            break;
    }
    return -1;
}

// "127.0.0.1:51234" or "[::1]:51234", or "an unknown address".
std::string address_text(const struct sockaddr_storage &peer, socklen_t len)
{
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const struct sockaddr *>(&peer), len, host, sizeof host, port,
                    sizeof port, NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return "an unknown address";
    if (peer.ss_family == AF_INET6)
        return std::string("[") + host + "]:" + port;
    return std::string(host) + ":" + port;
}

int join_at(const std::string &host, const char *port_text)
{
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *addresses = nullptr;
    const int unresolved = getaddrinfo(host.c_str(), port_text, &hints, &addresses);
    if (unresolved != 0 || addresses == nullptr) {
        // The resolver's reason ends the join at once.
        connect_failure = unresolved == EAI_SYSTEM ? strerror(errno)
                          : unresolved != 0        ? gai_strerror(unresolved)
                                                   : "the host's name has no address";
        if (addresses != nullptr)
            freeaddrinfo(addresses);
        return 0;
    }
    // Every attempt, and every pause after a refusal, ends by one deadline.
    const int64_t deadline = net_clock_ms() + CONNECT_PHASE_MS;
    int fd = -1;
    int failure = 0;
    for (int attempt = 0; attempt < JOIN_ATTEMPTS; ++attempt) {
        bool refused = false;
        fd = connect_any(addresses, deadline, refused, failure);
        if (fd >= 0 || !refused)
            break;
        if (attempt + 1 < JOIN_ATTEMPTS) {
            const int64_t left = deadline - net_clock_ms();
            if (left <= 0)
                break;
            pause_ms(static_cast<int>(std::min<int64_t>(left, refused_connect_pause_ms)));
        }
    }
    freeaddrinfo(addresses);
    if (fd < 0) {
        connect_failure = strerror(failure != 0 ? failure : ETIMEDOUT);
        return 0;
    }
    set_option(fd, IPPROTO_TCP, TCP_NODELAY);
    remote_fd[1] = fd;
    fd_valid[1] = 1;
    connection_accepted(1);
    return 1;
}

}  // namespace

int64_t net_clock_ms()
{
    struct timeval tv {};
    elapsed_clock(&tv);
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

int open_remote_connection(const char *spec, int hosting)
{
    hosting_failure.clear();
    connect_failure.clear();
    if (spec == nullptr || strchr(spec, ':') == nullptr) {
        init_warning("Could not open remote device");
        return 0;
    }
    std::string host;
    int port = 0;
    if (!split_spec(spec, host, port)) {
        init_warning("Bad port in \"%s\"", spec);
        return 0;
    }
    if (hosting)
        return public_fd_valid ? 1 : host_on(host, port);
    return join_at(host, strrchr(spec, ':') + 1);
}

int address_has_form(const char *spec)
{
    std::string host;
    int port = 0;
    return spec != nullptr && split_spec(spec, host, port) ? 1 : 0;
}

int hosted_port()
{
    if (!public_fd_valid)
        return 0;
    struct sockaddr_in addr {};
    socklen_t len = sizeof addr;
    if (getsockname(public_fd, reinterpret_cast<struct sockaddr *>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

int accept_remote_connection()
{
    if (!public_fd_valid)
        return 0;
    struct sockaddr_storage peer {};
    socklen_t len = sizeof peer;
    int fd;
    do {
        fd = accept4(public_fd, reinterpret_cast<struct sockaddr *>(&peer), &len, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        init_warning("Accept failed");
        return 0;
    }
    // The connection waits for its join in a slot of its own; it takes a
    // remote id only when it joins.  With every slot taken, the oldest
    // waiting connection makes room.
    int32_t rid = 0;
    for (int32_t slot = FIRST_UNJOINED_SLOT; slot < MAXREMOTES && rid == 0; ++slot)
        if (!fd_valid[slot])
            rid = slot;
    if (rid == 0) {
        rid = oldest_unjoined_connection();
        if (rid == 0) {
            run_warning("Refusing a connection: no room for it");
            close(fd);
            return 0;
        }
        connection_ended(rid, "too many connections waiting to join");
    }
    remote_fd[rid] = fd;
    fd_valid[rid] = 1;
    set_option(fd, SOL_SOCKET, SO_KEEPALIVE);
    set_option(fd, IPPROTO_TCP, TCP_NODELAY);
    peer_addresses[rid] = address_text(peer, len);
    debug_printf("Remote connection from %s\n", peer_addresses[rid].c_str());
    connection_accepted(rid);
    return 1;
}

int low_send(int32_t rid, const char *bytes, size_t length)
{
    if (rid < 1)
        rid = 1;
    if (rid >= MAXREMOTES || !fd_valid[rid])
        return 0;
    if (Debug)
        debug_printf("low_send %d (fd %d) \"%.*s\"\n", rid, remote_fd[rid],
                     static_cast<int>(std::min<size_t>(length, INT_MAX)), bytes);
    size_t done = 0;
    while (done < length) {
        ssize_t n = send(remote_fd[rid], bytes + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer's side is full: what it sends is read meanwhile.
            write_cut_short[rid] = done > 0;
            const bool room = wait_for_write_room(rid);
            write_cut_short[rid] = false;
            if (!room)
                return 0;
            continue;
        }
        if (n <= 0) {
            // A half frame must not be followed by another.
            connection_ended(rid, nullptr);
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    bytes_sent += static_cast<int64_t>(length);
    return 1;
}

int send_at_once(int32_t rid, const char *bytes, size_t length)
{
    if (rid < 1 || rid >= MAXREMOTES || !fd_valid[rid] || write_cut_short[rid])
        return 0;
    ssize_t n;
    do {
        n = send(remote_fd[rid], bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    bytes_sent += n;
    return static_cast<size_t>(n) == length ? 1 : 0;
}

int wait_for_remote_data(int timeout_ms)
{
    struct pollfd fds[MAXREMOTES + 1];
    int32_t ids[MAXREMOTES + 1];
    const int64_t start = net_clock_ms();
    for (;;) {
        int count = 0;
        if (public_fd_valid) {
            fds[count] = {public_fd, POLLIN, 0};
            ids[count++] = 0;
        }
        // A connection whose receiving state is full waits until its
        // packets are used.
        for (int32_t rid = 1; rid < MAXREMOTES; ++rid)
            if (fd_valid[rid] && receive_room(rid) > 0) {
                fds[count] = {remote_fd[rid], POLLIN, 0};
                ids[count++] = rid;
            }
        if (count == 0)
            return -2;
        int wait = timeout_ms;
        if (timeout_ms >= 0) {
            int64_t left = start + timeout_ms - net_clock_ms();
            wait = static_cast<int>(std::max<int64_t>(0, left));
        }
        // Silent joiners are closed when their time is up.
        const int64_t poll_start = note_attention();
        int unjoined = expire_unjoined_connections();
        if (unjoined >= 0 && (wait < 0 || unjoined < wait))
            wait = unjoined;
        int n = poll(fds, static_cast<nfds_t>(count), wait);
        note_wait_ended(poll_start, wait);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -2;
        }
        if (n == 0) {
            if (unjoined >= 0 && (timeout_ms < 0 || net_clock_ms() - start < timeout_ms))
                continue;
            return -1;
        }
        if (public_fd_valid && fds[0].revents != 0)
            return 0;
        // The first readable connection after the one served last.
        int32_t best = -1;
        for (int i = 0; i < count; ++i) {
            if (ids[i] == 0 || fds[i].revents == 0)
                continue;
            if (best < 0 || (best <= last_served && ids[i] > last_served))
                best = ids[i];
        }
        if (best < 0)
            return -1;
        last_served = best;
        return best;
    }
}

int poll_connection(int32_t rid, bool for_reading, int timeout_ms)
{
    if (rid < 1 || rid >= MAXREMOTES || !fd_valid[rid])
        return -1;
    struct pollfd p {remote_fd[rid], static_cast<short>(POLLOUT | (for_reading ? POLLIN : 0)), 0};
    const int64_t start = net_clock_ms();
    const int n = poll(&p, 1, timeout_ms);
    note_wait_ended(start, timeout_ms);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    if (n == 0)
        return 0;
    int ready = 0;
    if ((p.revents & POLLOUT) != 0)
        ready |= 1;
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        ready |= 2;
    return ready;
}

int read_connection(int32_t rid, char *buffer, int size)
{
    if (rid < 1 || rid >= MAXREMOTES || !fd_valid[rid] || size <= 0)
        return -1;
    ssize_t n;
    do {
        n = recv(remote_fd[rid], buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? -2 : -1;
    return static_cast<int>(n);
}

int low_receive(int32_t *rid, char *buffer, int size, int timeout_ms)
{
    const int64_t start = net_clock_ms();
    for (;;) {
        int wait = timeout_ms;
        if (timeout_ms > 0)
            wait = static_cast<int>(std::max<int64_t>(0, start + timeout_ms - net_clock_ms()));
        int which = wait_for_remote_data(wait);
        if (which < 0)
            return 0;
        if (which == 0) {
            accept_remote_connection();
            continue;
        }
        ssize_t n;
        do {
            n = recv(remote_fd[which], buffer,
                     static_cast<size_t>(std::min(size - 1, receive_room(which))), 0);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            buffer[n] = '\0';
            *rid = which;
            return static_cast<int>(n);
        }
        if (n == 0) {
            connection_eof(which);
            // The caller may be waiting on this connection: it sees the
            // end now, not when the rest of its time has passed.
            return 0;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            connection_ended(which, nullptr);
            return 0;
        }
        if (timeout_ms == 0)
            return 0;
        if (timeout_ms > 0 && net_clock_ms() - start > timeout_ms) {
            debug_printf("%lu > %lu + %d\n", static_cast<unsigned long>(net_clock_ms()),
                          static_cast<unsigned long>(start), timeout_ms);
            return 0;
        }
    }
}

void move_remote_connection(int32_t from, int32_t to)
{
    if (from < 1 || from >= MAXREMOTES || to < 1 || to >= MAXREMOTES || from == to)
        return;
    remote_fd[to] = remote_fd[from];
    fd_valid[to] = fd_valid[from];
    peer_addresses[to] = std::move(peer_addresses[from]);
    peer_addresses[from].clear();
    remote_fd[from] = -1;
    fd_valid[from] = 0;
    if (last_served == from)
        last_served = to;
}

void half_close_and_drain(int timeout_ms)
{
    bool open[MAXREMOTES] = {};
    for (int32_t rid = 1; rid < MAXREMOTES; ++rid)
        if (fd_valid[rid] && shutdown(remote_fd[rid], SHUT_WR) == 0)
            open[rid] = true;
    const int64_t deadline = net_clock_ms() + timeout_ms;
    for (;;) {
        struct pollfd fds[MAXREMOTES];
        int32_t ids[MAXREMOTES];
        int count = 0;
        for (int32_t rid = 1; rid < MAXREMOTES; ++rid)
            if (open[rid]) {
                fds[count] = {remote_fd[rid], POLLIN, 0};
                ids[count++] = rid;
            }
        const int64_t left = deadline - net_clock_ms();
        if (count == 0 || left <= 0)
            return;
        const int n = poll(fds, static_cast<nfds_t>(count), static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            char bytes[4096];
            const ssize_t got = recv(fds[i].fd, bytes, sizeof bytes, 0);
            if (got <= 0 && !(got < 0 && errno == EINTR))
                open[ids[i]] = false;
        }
    }
}

void close_remote_connection(int32_t rid)
{
    if (rid == 0)
        rid = 1;
    if (rid < 1 || rid >= MAXREMOTES || !fd_valid[rid])
        return;
    close(remote_fd[rid]);
    remote_fd[rid] = -1;
    fd_valid[rid] = 0;
    write_cut_short[rid] = false;
    peer_addresses[rid].clear();
}

const char *hosting_failure_reason() { return hosting_failure.c_str(); }

const char *connect_failure_reason() { return connect_failure.c_str(); }

const char *remote_address(int32_t rid)
{
    return rid >= 1 && rid < MAXREMOTES ? peer_addresses[rid].c_str() : "";
}

void reset_sockets()
{
    for (int32_t rid = 1; rid < MAXREMOTES; ++rid) {
        close_remote_connection(rid);
        peer_addresses[rid].clear();
    }
    hosting_failure.clear();
    connect_failure.clear();
    if (public_fd_valid)
        close(public_fd);
    public_fd = -1;
    public_fd_valid = 0;
    nextrid = 2;
    bytes_sent = 0;
    last_served = 0;
    refused_connect_pause_ms = 1000;
}
