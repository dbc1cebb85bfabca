// The socket calls on a POSIX system: the one place in net/ that calls the operating system.
#include "net/socket.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/sockaddress.h"

// The socket must not block: netsocketreceive reads until nothing waits, and a blocking descriptor
// would stall its caller there. On failure no descriptor stays open.
int32 netsocketopen() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return NET_NO_SOCKET;
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        close(fd);
        return NET_NO_SOCKET;
    }
    return fd;
}

int netsocketbind(int32 socket, uint32 address, uint16 port) {
    if (socket < 0) return -1;
    sockaddr_in local = socketaddress(address, port);
    return bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 ? 0 : -1;
}

// Reads back what the system bound, which is how a caller learns the port chosen after binding to
// port 0.
int netsocketaddress(int32 socket, uint32* address, uint16* port) {
    if (socket < 0) return -1;
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
        return -1;
    socketaddressread(local, address, port);
    return 0;
}

void netsocketclose(int32 socket) {
    if (socket >= 0) close(socket);
}

void netsocketsend(int32 socket, uint32 address, uint16 port, const uint8* bytes, int32 length) {
    // Address 0 marks a player whose address is not known yet, so there is nowhere to send.
    if (socket < 0 || address == 0) return;
    sockaddr_in to = socketaddress(address, port);
    // A full send buffer loses the datagram like the network would; the resend covers it.
    (void)sendto(socket, bytes, size_t(length), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

int32 netsocketreceive(int32 socket, uint8* buffer, int32 capacity, uint32* address, uint16* port) {
    if (socket < 0) return -1;
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        // With MSG_TRUNC, n is the datagram's full length even when the buffer held only part of
        // it.
        ssize_t n =
            recvfrom(socket, buffer, size_t(capacity), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1; // nothing waits (or the socket failed: the same to the caller)
        }
        // 0 rather than -1: a datagram was consumed, and more may be waiting behind it.
        if (size < sizeof from || from.sin_family != AF_INET) {
            *address = 0;
            *port = 0;
            return 0;
        }
        socketaddressread(from, address, port);
        // An oversized datagram reports one byte too many: with capacity 256, 300 bytes return
        // 257, which netparse rejects as too long.
        return n > capacity ? capacity + 1 : int32(n);
    }
}

int netresolve(const char* name, uint32* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return -1;
    const sockaddr_in* a = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    *address = readbe32(reinterpret_cast<const uint8*>(&a->sin_addr.s_addr));
    freeaddrinfo(found);
    return 0;
}
