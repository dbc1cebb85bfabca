// The one place that calls the operating system's socket interface: a non-blocking IPv4 UDP
// socket bound to all local addresses, datagram send and receive, and host name lookup.
#include "net/netlocal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int32 netsocketopen(int32 port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        close(fd);
        return -1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(uint16(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void netsocketclose(int32 fd) {
    if (fd >= 0) close(fd);
}

void netsocketsend(int32 fd, uint32 address, uint16 port, const uint8* bytes, int32 length) {
    if (fd < 0 || address == 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = port;
    // A full send buffer loses the datagram like the network would; the resend covers it.
    (void)sendto(fd, bytes, size_t(length), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

int32 netsocketrecv(int32 fd, uint8* buffer, int32 capacity, uint32* address, uint16* port) {
    if (fd < 0) return -1;
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t n =
            recvfrom(fd, buffer, size_t(capacity), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1; // nothing waits (or the socket failed: the same to the caller)
        }
        if (size < sizeof from || from.sin_family != AF_INET) return 0;
        *address = from.sin_addr.s_addr;
        *port = from.sin_port;
        return n > capacity ? capacity + 1 : int32(n);
    }
}

int netresolve(const char* name, uint32* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return -1;
    *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return 0;
}
