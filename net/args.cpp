// Network argument parsing: pure text work, the host name lookup is passed in.
#include "net/args.h"
#include "net/netlocal.h"

#include <cstring>

// Sorts the argument words into a NetConfig. netparseargs first picks out the local port, then
// takes each remaining word as a mode word, a dotted address or, failing both, a host name for
// resolve. Peers go through store into slots in the order they are given, so word order decides
// the player numbers. Only after the last word are the mode, the local player and the count
// settled, since they depend on whether an address was given.
static int isdigitchar(char c) {
    return c >= '0' && c <= '9';
}
static int isdash(char c) {
    return c == '-' || c == '/';
}

// Parses [first, last) as a decimal number with 1..max_digits digits; -1 if it is not one.
static int32 number(const char* first, const char* last, int max_digits) {
    // The digit limit also keeps v from overflowing: callers allow at most five digits, so 99999
    // is the largest value.
    if (first == last || last - first > max_digits) return -1;
    int32 v = 0;
    for (const char* p = first; p < last; p++) {
        if (!isdigitchar(*p)) return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

// Returns the port of a "-p" word, or -1 for another word or a port of 0, so callers test for a
// result above 0.
static int32 portword(const char* w) {
    if (!isdash(w[0]) || (w[1] != 'p' && w[1] != 'P')) return -1;
    int32 n = number(w + 2, w + std::strlen(w), 5);
    return n > 0 && n < 65535 ? n : -1;
}

// A dotted IPv4 address with an optional ":port"; 0 and the parts filled, or -1.
static int dotted(const char* w, uint32* address, int32* port) {
    uint32 parts[4];
    const char* p = w;
    for (int i = 0; i < 4; i++) {
        const char* start = p;
        while (isdigitchar(*p)) p++;
        // An empty part, as in "10..0.1", fails here as well as one over three digits.
        int32 v = number(start, p, 3);
        if (v < 0 || v > 255) return -1;
        parts[i] = uint32(v);
        if (i < 3) {
            if (*p != '.') return -1;
            p++;
        }
    }
    *port = -1;
    if (*p == ':') {
        int32 v = number(p + 1, p + std::strlen(p), 5);
        if (v < 0 || v > 65535) return -1;
        *port = v;
    } else if (*p) {
        // Trailing text means this is no plain address; the caller then tries the whole word as a
        // host name.
        return -1;
    }
    *address = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
    return 0;
}

static void store(NetConfig* cfg, uint32 address, int32 port) {
    if (cfg->slots_filled >= PLAYER_LIMIT) {
        netstdout("Too many players: address ignored\n");
        return;
    }
    cfg->address[cfg->slots_filled] = address;
    // A port of -1 means none was given, and the slot keeps the default set at the start.
    if (port >= 0) cfg->port[cfg->slots_filled] = uint16(port);
    cfg->slots_filled++;
}

int netparseargs(int argc, const char* const* argv, NetConfig* cfg, int (*resolve)(const char*, uint32*)) {
    std::memset(cfg, 0, sizeof *cfg);
    cfg->local_port = NET_DEFAULT_PORT;
    cfg->player_count = 1;
    cfg->net_state = NET_UNDECIDED;
    for (int i = 0; i < PLAYER_LIMIT; i++) cfg->port[i] = uint16(NET_DEFAULT_PORT);
    // The last port word wins, wherever it stands among the others.
    for (int i = 0; i < argc; i++)
        if (argv[i] && portword(argv[i]) > 0) cfg->local_port = portword(argv[i]);

    int reserved = 0, addresses = 0;
    int32 asked = 0;
    for (int i = 0; i < argc; i++) {
        const char* w = argv[i];
        if (!w || !*w || portword(w) > 0) continue;
        // A word such as "-net" also matches: it asks for two players but leaves the mode
        // undecided.
        if (isdash(w[0]) && (w[1] == 'n' || w[1] == 'N' || w[1] == 'i' || w[1] == 'I') && w[2]) {
            cfg->player_count = 2;
            if (w[2] == '0') {
                cfg->net_state = NET_MASTER_SLAVE;
                if (w[3] == ':') {
                    int32 n = number(w + 4, w + std::strlen(w), 2);
                    if (n >= 2 && n <= NET_MASTER_SLAVE_LIMIT) cfg->player_count = n;
                    // Too large a count is only remembered here, as an address in a later word may
                    // yet make this player a slave.
                    if (n > NET_MASTER_SLAVE_LIMIT) asked = n;
                }
            } else if (w[2] == '1') {
                cfg->net_state = NET_PEER_TO_PEER;
                // The local player takes the next free slot, once only. With "A -n1 B", A is
                // player 0, this one 1 and B 2.
                if (!reserved && cfg->slots_filled < PLAYER_LIMIT) {
                    cfg->my_player = cfg->slots_filled++;
                    reserved = 1;
                }
            }
            continue;
        }
        uint32 address = 0;
        int32 port = -1;
        if (dotted(w, &address, &port) == 0) {
            store(cfg, address, port);
            addresses++;
            continue;
        }
        // A host name, perhaps with ":port" after it.
        char name[256];
        std::strncpy(name, w, sizeof name - 1);
        // strncpy writes no terminator when the word fills the buffer.
        name[sizeof name - 1] = 0;
        char* colon = std::strrchr(name, ':');
        if (colon) {
            int32 v = number(colon + 1, colon + std::strlen(colon), 5);
            // Only a valid port is cut off; otherwise the name goes to resolve with its colon.
            if (v >= 0 && v <= 65535) {
                port = v;
                *colon = 0;
            }
        }
        // Address 0 marks a slot as not given, so it counts as a failure.
        if (!resolve || resolve(name, &address) != 0 || address == 0) {
            netstdout("Failed resolving %s\n", w);
            continue;
        }
        store(cfg, address, port);
        addresses++;
    }

    // An address without a mode word means joining a master.
    if (cfg->net_state == NET_UNDECIDED && addresses > 0) {
        cfg->net_state = NET_MASTER_SLAVE;
        cfg->player_count = 2;
    }
    if (cfg->net_state == NET_MASTER_SLAVE && addresses > 0 && cfg->player_count >= 2) cfg->my_player = 1;
    // A slave's count comes from the master's welcome; only the master can refuse one.
    if (cfg->net_state == NET_MASTER_SLAVE && addresses == 0 && asked) cfg->refused_count = asked;
    // Peer lists can outgrow the default of two: the local slot and two addresses make three
    // players.
    if (cfg->slots_filled > cfg->player_count) cfg->player_count = cfg->slots_filled;
    return (cfg->net_state == NET_MASTER_SLAVE && cfg->player_count >= 2) || cfg->player_count == 2 ? 1 : 0;
}
