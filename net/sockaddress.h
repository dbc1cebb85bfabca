// The IPv4 socket address of both systems' socket calls: made from the transport's host-order
// address and port, and read back into them. Included by the socket files only.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include "platform/bytes.h"

inline sockaddr_in socketaddress(uint32 address, uint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    writebe32(reinterpret_cast<uint8*>(&a.sin_addr.s_addr), address);
    writebe16(reinterpret_cast<uint8*>(&a.sin_port), port);
    return a;
}

inline void socketaddressread(const sockaddr_in& a, uint32* address, uint16* port) {
    *address = readbe32(reinterpret_cast<const uint8*>(&a.sin_addr.s_addr));
    *port = readbe16(reinterpret_cast<const uint8*>(&a.sin_port));
}
