// Transport internals shared by the files of net/: the endpoint record (peer table, sequence
// slots, message store, fault layer) and the operations each file provides to the others.
#pragma once

#include "net/datagram.h"
#include "net/socket.h"

constexpr int32 NET_SLOT_COUNT = 512;         // sequence slots per peer and direction
constexpr int32 NET_ACK_BITS = 256;           // messages covered by one acknowledgement bitmap
constexpr int64 NET_STORE_SIZE = 4 << 20;     // bytes of the message ring
constexpr int32 NET_RESEND_MS = 25;           // least time between two datagrams to one peer
constexpr int32 NET_HELLO_MS = 250;           // time between two hellos while not welcomed
constexpr int32 NET_HELD_LIMIT = 128;         // datagrams the fault layer can hold back
constexpr int32 NET_REORDER_TIMEOUT_MS = 100; // a held-for-reorder datagram goes out by then anyway
constexpr int32 NET_REFUSE_MS = 50;           // least time between two refusals
constexpr int32 NET_GONE_MS = 100;            // least time between two notices to a departed player
constexpr int32 NET_PROBLEM_BYTES = 160;
constexpr int32 NET_REFUSED_MEMORY = 8; // addresses whose refusal the console has been told of
constexpr int32 NET_REFUSALS_TOLD = 16; // the console hears of this many refusals at most

struct NetPeer {
    uint32 address; // 0 = not known
    uint16 port;
    // Absolute store positions of messages by sequence AND 511 (0 = none or acknowledged).
    uint64 out_slot[NET_SLOT_COUNT];
    int32 out_next;   // sequence of the next message queued for this peer
    int32 out_oldest; // oldest sequence that may still be unacknowledged
    uint64 in_slot[NET_SLOT_COUNT];
    int32 in_next;    // next sequence to deliver from this peer
    uint32 last_send; // clock of the last datagram sent to this peer
    // One past the newest sequence ever put into a datagram to this peer: it cannot have
    // received, so cannot acknowledge, anything from there on.
    int32 out_sent;
    uint32 last_heard; // clock of the last datagram of the game from this peer
    uint32 nonce;      // of the hello the head answered (head only)
    uint8 welcomed;    // the head answered its hello
    uint8 heard_data;  // a data datagram with the token came from it
    uint8 gone;        // it left: only acknowledged from now on
    int32 gone_ack;    // what a departed peer is told has arrived
    uint32 last_notice;
};

struct NetHeld {
    uint32 release; // clock at which it goes out
    uint32 address;
    uint16 port;
    uint8 after_next; // goes out right after the next datagram to the same address instead
    int16 length;
    uint8 bytes[NET_DATAGRAM_LIMIT];
};

struct NetEndpoint {
    int32 ready;     // record initialised
    int32 socket_id; // NET_NO_SOCKET when closed
    int32 joined;    // a welcome was accepted
    uint32 last_hello;
    uint32 token;     // of the game: chosen by the head, learnt from its welcome; 0 = none yet
    uint32 nonce;     // of this endpoint's hellos, echoed by the head's answer
    int32 blocked;    // the game cannot start at all (problem says why)
    int32 dropped_by; // the player that said this one is no longer in its game, or -1
    char problem[NET_PROBLEM_BYTES];
    uint32 last_refusal;
    uint32 refused_address[NET_REFUSED_MEMORY];
    uint16 refused_port[NET_REFUSED_MEMORY];
    int32 refused_next;
    int32 refused_told; // refusals the console has heard of
    int32 overrun_reported;
    NetPeer peers[PLAYER_LIMIT];
    uint8* store;      // NET_STORE_SIZE bytes, allocated on first use
    uint64 store_head; // absolute write position (offset = position mod size)

    NetFault fault;
    int32 fault_on;
    uint32 fault_random;
    NetHeld held[NET_HELD_LIMIT];
    int32 held_count;

    // The public globals of this endpoint while another endpoint is current.
    int32 saved_connect_head;
    int32 saved_connect_next[PLAYER_LIMIT];
    int32 saved_my_player;
    int32 saved_player_count;
    int32 saved_net_state;
    NetStats saved_stats;
};

extern NetEndpoint* net_current;

uint32 netnow();
// Messages to the user: netmessage goes to the console (and its log), netstdout to standard
// output (start-up argument problems); net_print_hook takes both when set.
void netmessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void netstdout(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fault layer (fault.cpp): every outgoing datagram goes through netfaultsend.
void netfaultsend(NetEndpoint* ep, uint32 address, uint16 port, const uint8* bytes, int32 length);
void netfaultpump(NetEndpoint* ep); // sends held datagrams that are due

// Handles one received datagram as if it came from that address and port (transport.cpp;
// the socket loop, the tests and the fuzz target use it).
void netfeed(const uint8* bytes, int32 length, uint32 address, uint16 port);

// Shared by transport.cpp and handshake.cpp.
int32 netelapsed(uint32 now, uint32 then);
int netdue(uint32 now, uint32 then, int32 ms); // at least ms passed, or the clock went backwards
void netsenddatagram(NetEndpoint* ep, uint32 address, uint16 port, const uint8* bytes, int32 length);
void netsetconnectlist(int32 count);
// The player a datagram came from, or -1 when its address and port are in no slot.
int32 netsenderof(uint32 address, uint16 port);
uint32 netrandom(); // never 0

// Handshake (handshake.cpp): control datagrams; 0 when taken, -1 when dropped.
int nethandlecontrol(const NetDatagram* d, uint32 address, uint16 port);
// Sends a hello to the head when due (players still waiting for their welcome).
void nethellodue(NetEndpoint* ep);

// Message store (store.cpp).
uint64 netstoreput(NetEndpoint* ep, const uint8* bytes, int32 length); // position, 0 on failure
// Length of the message at a position (copied to out if not null), -1 when overwritten.
int32 netstoreget(NetEndpoint* ep, uint64 position, uint8* out);
