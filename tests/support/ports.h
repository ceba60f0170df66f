// A port of the loopback address on which nothing listens, for joins that
// must find nobody there, and what the resolver says of a name it finds
// no address for.
#ifndef PELKO_TESTS_SUPPORT_PORTS_H
#define PELKO_TESTS_SUPPORT_PORTS_H

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace pelko_test {

// "127.0.0.1:PORT" for a port that was free a moment ago: bound, then
// closed again.  Empty when no socket could be bound.
inline std::string closed_loopback_port()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::string();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bool bound = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
                 && getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0;
    close(fd);
    return bound ? "127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) : std::string();
}

// The resolver's reason (gai_strerror) for finding no address for host
// and port, as this machine's resolver gives it ("Name or service not
// known", or "Temporary failure in name resolution" without a name
// server); empty when it finds one.
inline std::string resolver_failure(const std::string &host, const std::string &port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int resolved = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (found != nullptr)
        freeaddrinfo(found);
    return resolved != 0 ? gai_strerror(resolved) : std::string();
}

}  // namespace pelko_test

#endif
