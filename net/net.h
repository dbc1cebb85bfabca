// Network transport: reliable, in-order delivery of small messages between up to 16 players
// over one non-blocking IPv4 UDP socket, and the hello/welcome handshake that numbers them.
// The game sends a message to one player with netsend and takes the next in-order message of
// any player with netreceive; the connection list below says who is playing.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int32 PLAYER_LIMIT = 16;
constexpr int32 NET_DEFAULT_PORT = 23513;
constexpr int32 NET_DATAGRAM_LIMIT = 256;
// The largest message that fits in one datagram with the header, one record and the end mark.
constexpr int32 NET_MESSAGE_LIMIT = NET_DATAGRAM_LIMIT - 38 - 6 - 2 - 2;

// net_state values.
constexpr int32 NET_UNDECIDED = 255;
constexpr int32 NET_MASTER_SLAVE = 0;
constexpr int32 NET_PEER_TO_PEER = 1;

// Connection list: connect_head first, then connect_next[p] until -1.
extern int32 connect_head;
extern int32 connect_next[PLAYER_LIMIT];
extern int32 my_player;
extern int32 player_count;
extern int32 net_state;

// Parses the network arguments (argv[0] is the "-net" word itself) and opens the socket.
// 1 if start-up must wait for the handshake (poll netconnectpending), else 0.
int netinit(int argc, const char* const* argv);
// 1 while peers are missing; polls the socket and sends hellos.
int netconnectpending();
// Queues one message for a player. 0 when queued (or fewer than 2 players), -1 when refused:
// a bad player number, a length outside 1..NET_MESSAGE_LIMIT, or 512 messages to that player
// still unacknowledged.
int netsend(int32 player, const void* bytes, int32 length);
// Queues one message for every player this one talks to: all others in the connection list,
// or only the head for a slave in a master/slave game. 0, or -1 if any send was refused.
int netsendall(const void* bytes, int32 length);
// Polls the socket and resends, then returns the length of the next in-order message (0 if
// none) and its sender in *from. buffer holds at least NET_MESSAGE_LIMIT bytes; null only polls.
int32 netreceive(int32* from, uint8* buffer);
// Closes the socket and forgets every peer and queued message.
void netshutdown();

// ---- Hooks (all may stay null) --------------------------------------------------------------

// Millisecond clock (wraps); null uses the platform's msclock. Tests drive time by hand.
extern uint32 (*net_clock_hook)();
// Receives the transport's messages to the user; null sends them to the console, and problems
// with the network arguments to standard output.
extern void (*net_print_hook)(const char* text);

// ---- Fault injection ------------------------------------------------------------------------

// A seeded layer between the transport and the socket that spoils outgoing datagrams, for
// tests and for trying the game on a bad network. Percentages are 0..100.
struct NetFault {
    uint32 seed;
    int32 drop_percent;      // datagram never sent
    int32 duplicate_percent; // sent twice
    int32 delay_percent;     // held back 1..delay_max_ms milliseconds
    int32 delay_max_ms;
    int32 reorder_percent; // held back until the next datagram to the same address has gone
};
// Applies to the current endpoint from now on; null or all zero turns it off. netinit also
// reads KOLTA_NETFAULT="seed,drop,duplicate,delay,delaymax,reorder" (numbers, comma separated).
void netfaultset(const NetFault* fault);
// Parses the KOLTA_NETFAULT form; 0, or -1 when the text is malformed.
int netfaultparse(const char* text, NetFault* fault);

// ---- Several endpoints in one process (tests, benchmarks) ---------------------------------

constexpr int32 NET_ENDPOINT_LIMIT = 17;
// Makes endpoint k (0..NET_ENDPOINT_LIMIT-1) the current one: saves the connection list and
// the state of the current endpoint and loads those of k. Endpoint 0 is current at start.
void netselect(int32 k);

// Traffic counters of the current endpoint since netinit (what went into the socket).
struct NetStats {
    int64 datagrams_sent;
    int64 bytes_sent;
    int64 datagrams_received; // accepted ones
    int64 datagrams_dropped;  // malformed or foreign
};
extern NetStats net_stats;
