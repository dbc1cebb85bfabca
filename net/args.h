// Network arguments: the mode words ("-n0", "-n0:4", "-n1", "/i1", "-net"), the local port
// ("-p23514") and the player addresses (dotted IPv4 or host names, each with an optional
// ":port"), turned into the player count, the local player number and the peer table.
#pragma once

#include "net/net.h"

struct NetConfig {
    int32 local_port;
    int32 player_count;
    int32 my_player;
    int32 net_state;
    uint32 address[PLAYER_LIMIT]; // as net/socket.h numbers them, 0 = not given
    uint16 port[PLAYER_LIMIT];
    int32 slots_filled; // address slots used, with the reserved local one
    // A master/slave count of NET_MASTER_SLAVE_LIMIT + 1 or more asked for by a player that
    // would be the master (no address given), else 0; player_count then stays 2.
    int32 refused_count;
};

// Fills *cfg from the arguments (argv[0] is the "-net" word itself). resolve turns a host name
// into an address (0) or fails (-1). Returns 1 if start-up must wait for the handshake, else 0
// (as the arguments alone say: netinit also waits in a peer-to-peer game of more than two).
int netparseargs(int argc, const char* const* argv, NetConfig* cfg, int (*resolve)(const char*, uint32*));
