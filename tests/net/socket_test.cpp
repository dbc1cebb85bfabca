// The socket calls on loopback: binding, the local address, a datagram to oneself with its
// sender, the report of a datagram longer than the buffer, and calls on no socket.
#include "net/socket.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

// The next datagram, waiting a little for loopback delivery; -1 when none came.
static int32 receivesoon(int32 s, uint8* buffer, int32 capacity, uint32* address, uint16* port) {
    for (int i = 0; i < 200; i++) {
        int32 n = netsocketreceive(s, buffer, capacity, address, port);
        if (n >= 0) return n;
        sleepms(1);
    }
    return -1;
}

TEST(NetSocket, DatagramToItselfComesBackWithItsSender) {
    int32 s = netsocketopen();
    ASSERT_NE(s, NET_NO_SOCKET);
    ASSERT_EQ(netsocketbind(s, NET_LOOPBACK, 0), 0);
    uint32 address = 0;
    uint16 port = 0;
    ASSERT_EQ(netsocketaddress(s, &address, &port), 0);
    EXPECT_EQ(address, NET_LOOPBACK);
    ASSERT_NE(port, 0);

    uint8 buffer[256];
    uint32 from = 1;
    uint16 from_port = 1;
    EXPECT_EQ(netsocketreceive(s, buffer, sizeof buffer, &from, &from_port), -1) << "nothing waits";

    const uint8 hello[3] = {7, 8, 9};
    netsocketsend(s, NET_LOOPBACK, port, hello, 3);
    ASSERT_EQ(receivesoon(s, buffer, sizeof buffer, &from, &from_port), 3);
    EXPECT_EQ(from, NET_LOOPBACK);
    EXPECT_EQ(from_port, port);
    EXPECT_EQ(std::vector<uint8>(buffer, buffer + 3), std::vector<uint8>(hello, hello + 3));

    // Longer than the buffer: reported as one byte more than fits, and gone.
    std::vector<uint8> big(300, 5);
    netsocketsend(s, NET_LOOPBACK, port, big.data(), int32(big.size()));
    EXPECT_EQ(receivesoon(s, buffer, sizeof buffer, &from, &from_port), 257);
    EXPECT_EQ(netsocketreceive(s, buffer, sizeof buffer, &from, &from_port), -1);

    // The port is taken while the socket holds it.
    int32 second = netsocketopen();
    EXPECT_EQ(netsocketbind(second, NET_LOOPBACK, port), -1);
    netsocketclose(second);
    netsocketclose(s);
}

TEST(NetSocket, CallsOnNoSocketFail) {
    uint8 buffer[4];
    uint32 address = 0;
    uint16 port = 0;
    EXPECT_EQ(netsocketbind(NET_NO_SOCKET, NET_LOOPBACK, 0), -1);
    EXPECT_EQ(netsocketaddress(NET_NO_SOCKET, &address, &port), -1);
    EXPECT_EQ(netsocketreceive(NET_NO_SOCKET, buffer, 4, &address, &port), -1);
    netsocketsend(NET_NO_SOCKET, NET_LOOPBACK, 1, buffer, 4);
    netsocketclose(NET_NO_SOCKET);
}
