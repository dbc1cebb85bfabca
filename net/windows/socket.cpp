// The socket calls on Windows, through WinSock 2: the one place in net/ that calls the operating
// system there. WinSock's sockets are handles, kept in a small table behind the transport's
// numbers; the library is started with the first socket and ended with the last.
#include "net/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/sockaddress.h"

namespace {

constexpr int SOCKET_SLOTS = 16;
SOCKET slots[SOCKET_SLOTS];
int32 slot_used[SOCKET_SLOTS];
int32 open_count;
int32 library_started;

int startlibrary() {
    if (library_started) return 0;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return -1;
    library_started = 1;
    return 0;
}

void endlibrary() {
    if (library_started && open_count == 0) {
        WSACleanup();
        library_started = 0;
    }
}

SOCKET handle(int32 socket) {
    if (socket < 0 || socket >= SOCKET_SLOTS || !slot_used[socket]) return INVALID_SOCKET;
    return slots[socket];
}

} // namespace

int32 netsocketopen() {
    int32 slot = 0;
    while (slot < SOCKET_SLOTS && slot_used[slot]) slot++;
    if (slot == SOCKET_SLOTS || startlibrary() != 0) return NET_NO_SOCKET;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        endlibrary();
        return NET_NO_SOCKET;
    }
    u_long nonblocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonblocking) != 0) {
        closesocket(s);
        endlibrary();
        return NET_NO_SOCKET;
    }
    // A datagram to a port nobody listens on must not make the next receive fail: that is the
    // network losing it, not this socket breaking.
    BOOL report = FALSE;
    DWORD ignored = 0;
    WSAIoctl(s, _WSAIOW(IOC_VENDOR, 12), &report, sizeof report, nullptr, 0, &ignored, nullptr, nullptr);
    slots[slot] = s;
    slot_used[slot] = 1;
    open_count++;
    return slot;
}

int netsocketbind(int32 socket, uint32 address, uint16 port) {
    SOCKET s = handle(socket);
    if (s == INVALID_SOCKET) return -1;
    sockaddr_in local = socketaddress(address, port);
    return bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 ? 0 : -1;
}

int netsocketaddress(int32 socket, uint32* address, uint16* port) {
    SOCKET s = handle(socket);
    if (s == INVALID_SOCKET) return -1;
    sockaddr_in local{};
    int size = sizeof local;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
        return -1;
    socketaddressread(local, address, port);
    return 0;
}

void netsocketclose(int32 socket) {
    SOCKET s = handle(socket);
    if (s == INVALID_SOCKET) return;
    closesocket(s);
    slot_used[socket] = 0;
    open_count--;
    endlibrary();
}

void netsocketsend(int32 socket, uint32 address, uint16 port, const uint8* bytes, int32 length) {
    SOCKET s = handle(socket);
    if (s == INVALID_SOCKET || address == 0) return;
    sockaddr_in to = socketaddress(address, port);
    // A full send buffer loses the datagram like the network would; the resend covers it.
    (void)sendto(s, reinterpret_cast<const char*>(bytes), length, 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
}

int32 netsocketreceive(int32 socket, uint8* buffer, int32 capacity, uint32* address, uint16* port) {
    SOCKET s = handle(socket);
    if (s == INVALID_SOCKET) return -1;
    for (;;) {
        sockaddr_in from{};
        int size = sizeof from;
        int n = recvfrom(s, reinterpret_cast<char*>(buffer), capacity, 0, reinterpret_cast<sockaddr*>(&from),
                         &size);
        int longer = 0;
        if (n == SOCKET_ERROR) {
            int e = WSAGetLastError();
            if (e == WSAECONNRESET || e == WSAEINTR) continue; // an earlier send was refused
            if (e != WSAEMSGSIZE) return -1;                   // nothing waits, or the socket failed
            longer = 1; // the datagram did not fit: its first bytes are in the buffer, the rest is gone
        }
        if (size < (int)sizeof from || from.sin_family != AF_INET) {
            *address = 0;
            *port = 0;
            return 0;
        }
        socketaddressread(from, address, port);
        return longer ? capacity + 1 : int32(n);
    }
}

int netresolve(const char* name, uint32* address) {
    int started = startlibrary() == 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int ok = started && getaddrinfo(name, nullptr, &hints, &found) == 0 && found;
    if (ok) {
        const sockaddr_in* a = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        *address = readbe32(reinterpret_cast<const uint8*>(&a->sin_addr.s_addr));
        freeaddrinfo(found);
    }
    if (started) endlibrary();
    return ok ? 0 : -1;
}
