// Datagram framing: the reader that checks an untrusted datagram and splits it into its
// acknowledgement state and message records, and the writers of data and control datagrams.
// Pure byte work: no socket, no peer state.
#pragma once

#include "net/net.h"

constexpr int32 NET_KIND_DATA = 0;
constexpr int32 NET_KIND_HELLO = 1;
constexpr int32 NET_KIND_WELCOME = 2;
constexpr int32 NET_CONTROL_ACK = -1; // the ack base field of a hello or a welcome
constexpr uint8 NET_HELLO_BYTE = 0xAA;
constexpr uint8 NET_WELCOME_BYTE = 0xAB;
constexpr int32 NET_HELLO_BYTES = 9;
constexpr int32 NET_WELCOME_BYTES = 11;
constexpr int32 NET_DATAGRAM_RECORDS = 32; // records of at least one byte that fit in 256 bytes
constexpr int32 NET_HEADER_BYTES = 38;     // size field, ack base, ack bitmap

struct NetRecord {
    int32 sequence;
    int32 length;
    const uint8* bytes; // points into the datagram
};

struct NetDatagram {
    int32 kind;
    int32 ack_base;      // data only
    const uint8* bitmap; // data only: 32 bytes, bit k = message ack_base + k is held
    int32 record_count;
    NetRecord records[NET_DATAGRAM_RECORDS];
    int32 welcome_player; // welcome only
    int32 welcome_count;
};

uint16 netcrc(const uint8* bytes, int32 length);

// 0 and *out filled when the datagram is well formed, else -1: shorter than a hello, longer
// than 256 bytes, a size field that is not the datagram's length, a bad CRC, an unknown or
// wrongly sized control datagram, a negative ack base or sequence, or records that run past
// the end mark.
int netparse(const uint8* data, int32 length, NetDatagram* out);

// Writers; each returns the datagram's length.
int32 netbuildhello(uint8* out);
int32 netbuildwelcome(uint8* out, int32 player, int32 count);
// A data datagram is built in three steps: the header, records while netrecordfits, the end.
int32 netbuildbegin(uint8* out, int32 ack_base, const uint8 bitmap[32]);
int netrecordfits(int32 used, int32 length); // 1 if a record of length bytes still fits
int32 netbuildrecord(uint8* out, int32 used, int32 sequence, const uint8* bytes, int32 length);
int32 netbuildend(uint8* out, int32 used);
