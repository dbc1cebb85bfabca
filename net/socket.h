// The operating system's datagram sockets as the transport uses them: IPv4 UDP, non-blocking.
// One file per operating system implements these calls (net/posix/socket.cpp). Addresses are
// the four parts of a dotted address in one number, the first part highest (127.0.0.1 is
// 0x7F000001); ports are plain numbers. A socket is a small number, NET_NO_SOCKET for none.
#pragma once

#include "platform/types.h"

constexpr int32 NET_NO_SOCKET = -1;
constexpr uint32 NET_ANY_ADDRESS = 0; // binds to every local address
constexpr uint32 NET_LOOPBACK = 0x7F000001;

int32 netsocketopen(); // a non-blocking UDP socket, or NET_NO_SOCKET
// Binds to a local address and port (0: any free port); 0, or -1.
int netsocketbind(int32 socket, uint32 address, uint16 port);
// The local address and port a bound socket holds; 0, or -1.
int netsocketaddress(int32 socket, uint32* address, uint16* port);
// Sends one datagram; one the system cannot take now is lost, as the network might lose it.
void netsocketsend(int32 socket, uint32 address, uint16 port, const uint8* bytes, int32 length);
// Takes the next waiting datagram: its length (up to capacity; a longer one reports capacity + 1),
// its sender in *address and *port (0 when the sender is not an IPv4 one), or -1 when none waits.
int32 netsocketreceive(int32 socket, uint8* buffer, int32 capacity, uint32* address, uint16* port);
void netsocketclose(int32 socket);                 // NET_NO_SOCKET is ignored
int netresolve(const char* name, uint32* address); // 0, or -1 when the name is unknown
