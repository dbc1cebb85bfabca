// Network transport: reliable, in-order delivery of small messages between up to 16 players
// over one non-blocking IPv4 UDP socket, and the hello/welcome handshake that numbers them and
// hands out the game token. The game sends a message to one player with netsend and takes the
// next in-order message of any player with netreceive; the connection list below says who is
// playing. Once a game is under way only its players' addresses are heard, and only datagrams
// that carry its token, so a stranger who cannot see the traffic cannot take part in it.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int32 PLAYER_LIMIT = 16;
constexpr int32 NET_DEFAULT_PORT = 23513;
constexpr int32 NET_DATAGRAM_LIMIT = 256;
// The largest message that fits in one datagram with the header, one record and the end mark.
constexpr int32 NET_MESSAGE_LIMIT = NET_DATAGRAM_LIMIT - 42 - 6 - 2 - 2;
// Master/slave games hold at most this many players (a welcome for 16 is refused).
constexpr int32 NET_MASTER_SLAVE_LIMIT = 15;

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
// 1 if start-up must wait for the handshake (poll netconnectpending), else 0: every game of
// two or more players waits, the head of a peer-to-peer game only until it has answered.
int netinit(int argc, const char* const* argv);
// 1 while peers are missing or a problem (netproblem) keeps the game from starting; polls the
// socket and sends hellos.
int netconnectpending();
// Why the game cannot start as things stand (a refused count, a head that refused this
// machine, command lines that disagree), for the waiting screen; null when nothing is wrong.
const char* netproblem();
// Queues one message for a player. 0 when queued (or fewer than 2 players, or the player has
// left: nothing is queued to it any more), -1 when refused: a bad player number, a length
// outside 1..NET_MESSAGE_LIMIT, or 512 messages to that player still unacknowledged.
int netsend(int32 player, const void* bytes, int32 length);
// Queues one message for every player this one talks to: all others in the connection list,
// or only the head for a slave in a master/slave game. 0, or -1 if any send was refused.
int netsendall(const void* bytes, int32 length);
// Polls the socket and resends, then returns the length of the next in-order message (0 if
// none) and its sender in *from. buffer holds at least NET_MESSAGE_LIMIT bytes; null only polls.
int32 netreceive(int32* from, uint8* buffer);
// The next in-order message of one player without polling: netpeek copies it and leaves it
// queued, netreceivefrom takes it. Its length, or 0 when none has arrived.
int32 netpeek(int32 player, uint8* buffer);
int32 netreceivefrom(int32 player, uint8* buffer);
// Closes the socket and forgets every peer and queued message.
void netshutdown();

// ---- Players' presence ------------------------------------------------------------------------

// The clock the transport runs on, in milliseconds (wraps).
uint32 netclock();
// Milliseconds since the last datagram of the game came from a player (or since netheardreset).
int32 netsilence(int32 player);
// Starts every player's silence afresh (the start of play).
void netheardreset();
// Messages queued for a player and not acknowledged yet.
int32 netunacked(int32 player);
// The player has left: its queued messages are forgotten, nothing more is queued or delivered
// to or from it, and what it still sends is only acknowledged (so a player waiting for the
// acknowledgement of its goodbye can go), with a notice that it is no longer in the game.
void netdrop(int32 player);
// The player that told this machine it is no longer in its game, or -1.
int32 netdroppedby();

// What the waiting screens show about a player.
struct NetPeerInfo {
    uint32 address; // as net/socket.h numbers them, 0 = not known
    uint16 port;
    int32 heard; // a datagram of this game has come from it
    int32 gone;  // it has left (netdrop)
};
void netpeerinfo(int32 player, NetPeerInfo* info);
// "a.b.c.d:port" of an address, into text (at least 22 bytes).
void netaddresstext(uint32 address, uint16 port, char* text);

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
