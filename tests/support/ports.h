// A port of the loopback address on which nothing listens, for joins that
// must find nobody there.
#ifndef PELKO_TESTS_SUPPORT_PORTS_H
#define PELKO_TESTS_SUPPORT_PORTS_H

#include <arpa/inet.h>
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

}  // namespace pelko_test

#endif
