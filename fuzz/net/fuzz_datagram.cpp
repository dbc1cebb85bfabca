// Fuzz target for the datagram reader and everything a received datagram can reach: the
// input is cut into datagrams that are fed, from known and unknown addresses, to a master, a
// waiting or joined slave, the head of a peer-to-peer game or a later peer of four, and
// whatever they deliver is drained; players are dropped and silences read along the way.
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

// Fixed in place of the random ones, so that an input does the same every time and the seal
// below can write them in.
constexpr uint32 FUZZ_TOKEN = 0x5EED7043u;
constexpr uint32 FUZZ_NONCE = 0x0DDBA11u;
constexpr int ROLES = 5;

static uint32 addressof(int k) {
    return 0x7F000002u + uint32(k);
}
static uint16 portof(int k) {
    return uint16(40991 + k);
}

static void start(int role) {
    static const char* master[] = {"-net", "-n0:4", "-p40990"};
    static const char* slave[] = {"-net", "127.0.0.2:40991", "-p40990"};
    // Head (player 1) and the third of four: the addresses of the others, its own "-n1".
    static const char* head[] = {"-net",   "-n1", "127.0.0.3:40992", "127.0.0.4:40993", "127.0.0.5:40994",
                                 "-p40990"};
    static const char* third[] = {"-net", "127.0.0.2:40991", "127.0.0.3:40992",
                                  "-n1",  "127.0.0.5:40994", "-p40990"};
    if (role == 0) netinit(3, master);
    if (role == 1 || role == 2) netinit(3, slave);
    if (role == 3) netinit(6, head);
    if (role == 4) netinit(6, third);
    // Datagrams come only from the input: no socket to read, and replies go nowhere.
    netsocketclose(net_current->socket_id);
    net_current->socket_id = NET_NO_SOCKET;
    net_current->nonce = FUZZ_NONCE;
    if (net_current->token) net_current->token = FUZZ_TOKEN;
    uint8 d[NET_WELCOME_BYTES];
    if (role == 0) {
        // The master learns three players.
        for (int k = 0; k < 3; k++)
            netfeed(d, netbuildhello(d, FUZZ_NONCE + uint32(k)), addressof(k), portof(k));
    } else if (role == 2) {
        netfeed(d, netbuildwelcome(d, 2, 4, FUZZ_NONCE, FUZZ_TOKEN), addressof(0), portof(0));
    } else if (role == 4) {
        netfeed(d, netbuildwelcome(d, 2, 4, FUZZ_NONCE, FUZZ_TOKEN), addressof(0), portof(0));
    }
}

// Writes the fixed token or nonce where the datagram's kind keeps it, then a right size field
// and CRC, so the fuzzer gets past the checks to the records and acknowledgements behind them.
static void seal(uint8* datagram, size_t length) {
    const uint32 crc_at = uint32(length - 2);
    datagram[0] = uint8(crc_at);
    datagram[1] = uint8(crc_at >> 8);
    const bool control = length >= 7 && datagram[2] == 0xFF && datagram[3] == 0xFF && datagram[4] == 0xFF &&
                         datagram[5] == 0xFF;
    auto put = [&](size_t at, uint32 v) {
        if (at + 4 <= crc_at)
            for (int i = 0; i < 4; i++) datagram[at + size_t(i)] = uint8(v >> (8 * i));
    };
    if (!control) put(6, FUZZ_TOKEN);
    if (control && datagram[6] == NET_WELCOME_BYTE) put(9, FUZZ_NONCE), put(13, FUZZ_TOKEN);
    if (control && datagram[6] == NET_REFUSE_BYTE) put(8, FUZZ_NONCE);
    if (control && datagram[6] == NET_GONE_BYTE) put(7, FUZZ_TOKEN);
    const uint16 c = netcrc(datagram, int32(crc_at));
    datagram[crc_at] = uint8(c);
    datagram[crc_at + 1] = uint8(c >> 8);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net_clock_hook = fuzzclock;
    net_print_hook = quiet;
    if (size < 1) return 0;
    NetDatagram parsed;
    sink = netparse(data, int32(size > 4096 ? 4096 : size), &parsed);

    start(data[0] % ROLES);
    // Something queued, so acknowledgements have messages to free.
    const uint8 message[3] = {1, 2, 3};
    for (int32 p = 0; p < player_count; p++)
        if (p != my_player) netsend(p, message, 3);

    size_t at = 1;
    uint8 buffer[NET_MESSAGE_LIMIT];
    while (at + 2 <= size) {
        // Sender byte: bits 0-1 the sender (3 = an address nobody knows), bit 5 drops that
        // player afterwards, bit 6 seals, bit 7 adds 256 to the length byte that follows.
        const uint8 control = data[at];
        const int from = control % 4;
        size_t length = data[at + 1] + (control & 0x80 ? 256 : 0);
        at += 2;
        if (length > size - at) length = size - at;
        uint8 datagram[2 * NET_DATAGRAM_LIMIT];
        std::memcpy(datagram, data + at, length);
        if ((control & 0x40) && length >= 4) seal(datagram, length);
        netfeed(datagram, int32(length), addressof(from), portof(from));
        at += length;
        fuzz_clock += 30;
        int32 who = -1;
        if (control & 0x10) {
            // One player's messages alone, looked at before they are taken.
            for (int32 n; (n = netpeek(from, buffer)) > 0 && netreceivefrom(from, buffer) == n;)
                sink = n + buffer[0];
        }
        for (int32 n; (n = netreceive(&who, buffer)) > 0;) sink = n + who + buffer[0] + buffer[n - 1];
        if (control & 0x20) {
            netdrop(from);
            netsend(from, message, 3);
        }
        sink = netsilence(from) + netunacked(from) + netdroppedby() + (netproblem() ? 1 : 0);
        sink = netconnectpending();
    }
    // No netshutdown: the next netinit resets everything and keeps the store's memory.
    return 0;
}
