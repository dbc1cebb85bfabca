// Network arguments: modes, player counts, the local player's number, addresses and ports.
#include "net/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

static std::string printed;
static void capture(const char* text) {
    printed += text;
}

// Only "localhost" and "hub" resolve, so no test ever asks a name server.
static int fakeresolve(const char* name, uint32* address) {
    if (std::string(name) == "localhost") return *address = 0x7F000001, 0;
    if (std::string(name) == "hub") return *address = 0x7F000009, 0;
    return -1;
}

struct ArgsCase {
    std::vector<const char*> argv;
    int wait;
    int32 count, me, state, port;
    std::vector<std::string> slots; // "a.b.c.d:port", "" for an empty slot
};

static std::string slottext(const NetConfig& c, int i) {
    const uint32 a = c.address[i];
    if (!a) return "";
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += std::to_string(a >> shift & 255) + (shift ? "." : ":");
    return text + std::to_string(c.port[i]);
}

TEST(NetArgs, ParsesModesCountsAndAddresses) {
    const std::vector<ArgsCase> cases = {
        // A master of four, a slave that names it, and a bare address (master/slave, 2).
        {{"-net", "-n0:4"}, 1, 4, 0, NET_MASTER_SLAVE, 23513, {}},
        {{"-net", "-n0:4", "10.0.0.1:4000"}, 1, 4, 1, NET_MASTER_SLAVE, 23513, {"10.0.0.1:4000"}},
        {{"-net", "10.0.0.1"}, 1, 2, 1, NET_MASTER_SLAVE, 23513, {"10.0.0.1:23513"}},
        // "-net" alone only makes two players.
        {{"-net"}, 1, 2, 0, NET_UNDECIDED, 23513, {}},
        // Peer to peer: the local player takes the slot where "-n1" stands.
        {{"-net", "-n1", "1.2.3.4", "1.2.3.5"},
         0,
         3,
         0,
         NET_PEER_TO_PEER,
         23513,
         {"", "1.2.3.4:23513", "1.2.3.5:23513"}},
        {{"-net", "1.2.3.4", "/I1", "1.2.3.5:9"},
         0,
         3,
         1,
         NET_PEER_TO_PEER,
         23513,
         {"1.2.3.4:23513", "", "1.2.3.5:9"}},
        {{"-net", "1.2.3.4", "-n1"}, 1, 2, 1, NET_PEER_TO_PEER, 23513, {"1.2.3.4:23513"}},
        // Local port: the last well-formed "-p" word wins; a bad one is not a port.
        {{"-net", "-n0", "-p100", "-P2000"}, 1, 2, 0, NET_MASTER_SLAVE, 2000, {}},
        {{"-net", "-n0", "-p65535"}, 1, 2, 0, NET_MASTER_SLAVE, 23513, {}},
        // Host names through the resolver, with a port; an unknown one is skipped.
        {{"-net", "hub:777", "nowhere", "localhost"},
         1,
         2,
         1,
         NET_MASTER_SLAVE,
         23513,
         {"127.0.0.9:777", "127.0.0.1:23513"}},
        // Not an address: a part above 255, or junk after the port.
        {{"-net", "-n0", "1.2.3.256", "1.2.3.4:80x"}, 1, 2, 0, NET_MASTER_SLAVE, 23513, {}},
        // A count beyond what a master/slave game holds is not taken (and refused, below).
        {{"-net", "-n0:40"}, 1, 2, 0, NET_MASTER_SLAVE, 23513, {}},
        {{"-net", "-n0:16"}, 1, 2, 0, NET_MASTER_SLAVE, 23513, {}},
        {{"-net", "-n0:15"}, 1, 15, 0, NET_MASTER_SLAVE, 23513, {}},
    };
    for (const ArgsCase& c : cases) {
        NetConfig cfg;
        printed.clear();
        net_print_hook = capture;
        int wait = netparseargs(int(c.argv.size()), c.argv.data(), &cfg, fakeresolve);
        net_print_hook = nullptr;
        std::string line;
        for (const char* w : c.argv) line += std::string(w) + " ";
        EXPECT_EQ(wait, c.wait) << line;
        EXPECT_EQ(cfg.player_count, c.count) << line;
        EXPECT_EQ(cfg.my_player, c.me) << line;
        EXPECT_EQ(cfg.net_state, c.state) << line;
        EXPECT_EQ(cfg.local_port, c.port) << line;
        for (int i = 0; i < PLAYER_LIMIT; i++)
            EXPECT_EQ(slottext(cfg, i), i < int(c.slots.size()) ? c.slots[size_t(i)] : "")
                << line << " slot " << i;
    }
}

// Only the master can refuse a count: a slave's comes from the master's welcome.
TEST(NetArgs, MasterSlaveCountsAboveFifteenAreRefusedOnTheMaster) {
    struct Case {
        std::vector<const char*> argv;
        int32 refused;
    };
    for (const Case& c : std::vector<Case>{{{"-net", "-n0:16"}, 16},
                                           {{"-net", "-n0:99"}, 99},
                                           {{"-net", "-n0:15"}, 0},
                                           {{"-net", "-n0:16", "10.0.0.1"}, 0}}) {
        NetConfig cfg;
        netparseargs(int(c.argv.size()), c.argv.data(), &cfg, fakeresolve);
        EXPECT_EQ(cfg.refused_count, c.refused) << c.argv[1] << " " << c.argv.size();
    }
}

TEST(NetArgs, ReportsNamesThatDoNotResolve) {
    const char* argv[] = {"-net", "nowhere:5", "1.2.3.999"};
    NetConfig cfg;
    printed.clear();
    net_print_hook = capture;
    netparseargs(3, argv, &cfg, fakeresolve);
    net_print_hook = nullptr;
    EXPECT_EQ(printed, "Failed resolving nowhere:5\nFailed resolving 1.2.3.999\n");
    EXPECT_EQ(cfg.slots_filled, 0);
}

TEST(NetArgs, SeventeenAddressesFillSixteenSlots) {
    std::vector<std::string> words = {"-net", "-n1"};
    for (int i = 0; i < 17; i++) words.push_back("10.0.0." + std::to_string(i + 1));
    std::vector<const char*> argv;
    for (auto& w : words) argv.push_back(w.c_str());
    NetConfig cfg;
    net_print_hook = capture;
    netparseargs(int(argv.size()), argv.data(), &cfg, fakeresolve);
    net_print_hook = nullptr;
    EXPECT_EQ(cfg.player_count, PLAYER_LIMIT);
    EXPECT_EQ(cfg.slots_filled, PLAYER_LIMIT);
}
