// Datagram framing: the reader that checks an untrusted datagram and splits it into its
// acknowledgement state and message records, and the writers of data and control datagrams.
// Pure byte work: no socket, no peer state.
#pragma once

#include "net/net.h"

constexpr int32 NET_KIND_DATA = 0;
constexpr int32 NET_KIND_HELLO = 1;   // a player asks the head for its number
constexpr int32 NET_KIND_WELCOME = 2; // the head's answer: number, count, the game token
constexpr int32 NET_KIND_REFUSE = 3;  // the head's answer when it will not take the player
constexpr int32 NET_KIND_GONE = 4;    // "you are no longer in this game"
constexpr int32 NET_CONTROL_ACK = -1; // the ack base field of a control datagram
constexpr uint8 NET_HELLO_BYTE = 0xAA;
constexpr uint8 NET_WELCOME_BYTE = 0xAB;
constexpr uint8 NET_REFUSE_BYTE = 0xAC;
constexpr uint8 NET_GONE_BYTE = 0xAD;
constexpr int32 NET_HELLO_BYTES = 13;   // kind, nonce
constexpr int32 NET_WELCOME_BYTES = 19; // kind, number, count, nonce echoed, token
constexpr int32 NET_REFUSE_BYTES = 14;  // kind, reason, nonce echoed
constexpr int32 NET_GONE_BYTES = 13;    // kind, token
constexpr int32 NET_SMALLEST_DATAGRAM = 13;
constexpr int32 NET_DATAGRAM_RECORDS = 32; // records of at least one byte that fit in 256 bytes
constexpr int32 NET_HEADER_BYTES = 42;     // size field, ack base, token, ack bitmap

// Why a head refuses a hello.
constexpr int32 NET_REFUSED_FULL = 1;     // every place is taken
constexpr int32 NET_REFUSED_PLAYING = 2;  // that address's place belongs to a player already playing
constexpr int32 NET_REFUSED_UNLISTED = 3; // a peer-to-peer game that does not list the address

struct NetRecord {
    int32 sequence;
    int32 length;
    const uint8* bytes; // points into the datagram
};

struct NetDatagram {
    int32 kind;
    int32 ack_base;      // data only
    uint32 token;        // data, welcome and gone
    const uint8* bitmap; // data only: 32 bytes, bit k = message ack_base + k is held
    int32 record_count;
    NetRecord records[NET_DATAGRAM_RECORDS];
    uint32 nonce;         // hello, and echoed in welcome and refuse
    int32 welcome_player; // welcome only
    int32 welcome_count;
    int32 reason; // refuse only
};

uint16 netcrc(const uint8* bytes, int32 length);

// 0 and *out filled when the datagram is well formed, else -1: shorter than the smallest
// control datagram, longer than 256 bytes, a size field that is not the datagram's length, a
// bad CRC, an unknown or wrongly sized control datagram, a negative ack base or sequence, or
// records that run past the end mark.
int netparse(const uint8* data, int32 length, NetDatagram* out);

// Writers; each returns the datagram's length.
int32 netbuildhello(uint8* out, uint32 nonce);
int32 netbuildwelcome(uint8* out, int32 player, int32 count, uint32 nonce, uint32 token);
int32 netbuildrefuse(uint8* out, int32 reason, uint32 nonce);
int32 netbuildgone(uint8* out, uint32 token);
// A data datagram is built in three steps: the header, records while netrecordfits, the end.
int32 netbuildbegin(uint8* out, int32 ack_base, uint32 token, const uint8 bitmap[32]);
int netrecordfits(int32 used, int32 length); // 1 if a record of length bytes still fits
int32 netbuildrecord(uint8* out, int32 used, int32 sequence, const uint8* bytes, int32 length);
int32 netbuildend(uint8* out, int32 used);
