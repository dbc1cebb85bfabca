// Fuzz target for the datagram reader and everything a received datagram can reach: the
// input is cut into datagrams that are fed, from known and unknown addresses, to a master, a
// slave or a peer-to-peer endpoint, and whatever they deliver is drained.
#include "net/datagram.h"
#include "net/netlocal.h"

#include <cstddef>
#include <cstring>

static uint32 fuzz_clock;
static uint32 fuzzclock() {
    return fuzz_clock;
}
static void quiet(const char*) {}
static volatile int32 sink;

static void start(int role) {
    static const char* master[] = {"-net", "-n0:4", "-p40990"};
    static const char* slave[] = {"-net", "127.0.0.2:40991", "-p40990"};
    static const char* peers[] = {"-net",   "-n1", "127.0.0.2:40991", "127.0.0.3:40992", "127.0.0.4:40993",
                                  "-p40990"};
    if (role == 0) netinit(3, master);
    if (role == 1) netinit(3, slave);
    if (role == 2) netinit(6, peers);
    // Datagrams come only from the input: no socket to read, and replies go nowhere.
    netsocketclose(net_current->socket_id);
    net_current->socket_id = NET_NO_SOCKET;
}

static uint32 addressof(int k) {
    return 0x7F000002u + uint32(k);
}
static uint16 portof(int k) {
    return uint16(40991 + k);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net_clock_hook = fuzzclock;
    net_print_hook = quiet;
    if (size < 1) return 0;
    NetDatagram parsed;
    sink = netparse(data, int32(size > 4096 ? 4096 : size), &parsed);

    start(data[0] % 3);
    if (data[0] % 3 == 0) {
        // The master learns three players.
        uint8 hello[NET_HELLO_BYTES];
        int32 n = netbuildhello(hello);
        for (int k = 0; k < 3; k++) netfeed(hello, n, addressof(k), portof(k));
    }
    // Something queued, so acknowledgements have messages to free.
    const uint8 message[3] = {1, 2, 3};
    for (int32 p = 0; p < player_count; p++)
        if (p != my_player) netsend(p, message, 3);

    size_t at = 1;
    uint8 buffer[NET_MESSAGE_LIMIT];
    while (at + 2 <= size) {
        int from = data[at] % 4; // 3 = an address nobody knows
        size_t length = data[at + 1] + (data[at] & 0x80 ? 256 : 0);
        at += 2;
        if (length > size - at) length = size - at;
        uint8 datagram[2 * NET_DATAGRAM_LIMIT];
        std::memcpy(datagram, data + at, length);
        // Bit 6 of the sender byte seals the datagram with a right size field and CRC, so the
        // fuzzer gets past the checksum to the records and acknowledgements behind it.
        if ((data[at - 2] & 0x40) && length >= 4) {
            uint32 crc_at = uint32(length - 2);
            datagram[0] = uint8(crc_at);
            datagram[1] = uint8(crc_at >> 8);
            uint16 c = netcrc(datagram, int32(crc_at));
            datagram[crc_at] = uint8(c);
            datagram[crc_at + 1] = uint8(c >> 8);
        }
        netfeed(datagram, int32(length), addressof(from), portof(from));
        at += length;
        fuzz_clock += 30;
        int32 who = -1;
        for (int32 n; (n = netreceive(&who, buffer)) > 0;) sink = n + who + buffer[0] + buffer[n - 1];
    }
    // No netshutdown: the next netinit resets everything and keeps the store's memory.
    return 0;
}
