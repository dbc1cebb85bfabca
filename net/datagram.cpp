// Datagram reader and writers. The reader trusts nothing: every size and count is checked
// against the bytes actually received before it is used.
#include "net/datagram.h"

#include <cstring>

#include "platform/bytes.h"

// Checks a received datagram and splits it into fields; the functions below write the same layout.
// It opens with the offset of its closing CRC, then an acknowledgement number that is either the
// control mark or the start of a data header. Data is written by netbuildbegin, netbuildrecord for
// each record and netbuildend, each taking the size the one before returned, while control
// messages take one call. The parsed bitmap and record bytes point into data, which must outlive
// out, and out counts only when 0 is returned.
int netparse(const uint8* data, int32 length, NetDatagram* out) {
    if (!data || length < NET_SMALLEST_DATAGRAM || length > NET_DATAGRAM_LIMIT) return -1;
    int32 crc_at = int32(readle16(data));
    // Must come before the checksum: it proves that crc_at and the two bytes there lie inside the
    // datagram. One of 20 bytes has to say 18.
    if (crc_at + 2 != length) return -1;
    if (netcrc(data, crc_at) != readle16(data + crc_at)) return -1;
    int32 ack_base = int32(readle32(data + 2));
    out->record_count = 0;
    if (ack_base == NET_CONTROL_ACK) {
        const uint8 kind = data[6];
        // The exact length is tested along with the kind, so the fixed offsets read below it are
        // known to be present.
        if (kind == NET_HELLO_BYTE && length == NET_HELLO_BYTES) {
            out->kind = NET_KIND_HELLO;
            out->nonce = readle32(data + 7);
            return 0;
        }
        if (kind == NET_WELCOME_BYTE && length == NET_WELCOME_BYTES) {
            out->kind = NET_KIND_WELCOME;
            out->welcome_player = data[7];
            out->welcome_count = data[8];
            out->nonce = readle32(data + 9);
            out->token = readle32(data + 13);
            return 0;
        }
        if (kind == NET_REFUSE_BYTE && length == NET_REFUSE_BYTES) {
            out->kind = NET_KIND_REFUSE;
            out->reason = data[7];
            out->nonce = readle32(data + 8);
            return 0;
        }
        if (kind == NET_GONE_BYTE && length == NET_GONE_BYTES) {
            out->kind = NET_KIND_GONE;
            out->token = readle32(data + 7);
            return 0;
        }
        return -1;
    }
    // The smallest data datagram is a header and the two-byte end mark.
    if (ack_base < 0 || crc_at < NET_HEADER_BYTES + 2) return -1;
    out->kind = NET_KIND_DATA;
    out->ack_base = ack_base;
    out->token = readle32(data + 6);
    out->bitmap = data + 10;
    int32 at = NET_HEADER_BYTES;
    for (;;) {
        if (at + 2 > crc_at) return -1;
        int32 n = int32(readle16(data + at));
        if (n == 0) break;
        // Room is needed for the record's 6-byte head, its n bytes and the length word or end mark
        // that follows. At offset 100 with n = 10, the CRC may not start before 118.
        if (at + 6 + n + 2 > crc_at || out->record_count == NET_DATAGRAM_RECORDS) return -1;
        int32 sequence = int32(readle32(data + at + 2));
        // Sequences are signed on this side, so a value with the top bit set is refused.
        if (sequence < 0) return -1;
        NetRecord* r = &out->records[out->record_count++];
        r->sequence = sequence;
        r->length = n;
        r->bytes = data + at + 6;
        at += 6 + n;
    }
    // Nothing may sit between the end mark and the CRC.
    return at + 2 == crc_at ? 0 : -1;
}

// Closes a datagram and returns its full size. The offset is written first because the CRC covers
// it.
static int32 seal(uint8* out, int32 crc_at) {
    writele16(out, uint32(crc_at));
    writele16(out + crc_at, netcrc(out, crc_at));
    return crc_at + 2;
}

// Leaves the first two bytes for seal.
static void controlhead(uint8* out, uint8 kind) {
    writele32(out + 2, uint32(NET_CONTROL_ACK));
    out[6] = kind;
}

int32 netbuildhello(uint8* out, uint32 nonce) {
    controlhead(out, NET_HELLO_BYTE);
    writele32(out + 7, nonce);
    // The size less the two CRC bytes is where the CRC goes.
    return seal(out, NET_HELLO_BYTES - 2);
}

int32 netbuildwelcome(uint8* out, int32 player, int32 count, uint32 nonce, uint32 token) {
    controlhead(out, NET_WELCOME_BYTE);
    out[7] = uint8(player);
    out[8] = uint8(count);
    writele32(out + 9, nonce);
    writele32(out + 13, token);
    return seal(out, NET_WELCOME_BYTES - 2);
}

int32 netbuildrefuse(uint8* out, int32 reason, uint32 nonce) {
    controlhead(out, NET_REFUSE_BYTE);
    out[7] = uint8(reason);
    writele32(out + 8, nonce);
    return seal(out, NET_REFUSE_BYTES - 2);
}

// Carries the token where hello and refuse carry a nonce.
int32 netbuildgone(uint8* out, uint32 token) {
    controlhead(out, NET_GONE_BYTE);
    writele32(out + 7, token);
    return seal(out, NET_GONE_BYTES - 2);
}

int32 netbuildbegin(uint8* out, int32 ack_base, uint32 token, const uint8 bitmap[32]) {
    writele32(out + 2, uint32(ack_base));
    writele32(out + 6, token);
    std::memcpy(out + 10, bitmap, 32);
    return NET_HEADER_BYTES;
}

// Counts the record head, the end mark and the CRC, so a record that fits still leaves room to
// close the datagram. Length 0 is refused because it would read as the end mark.
int netrecordfits(int32 used, int32 length) {
    return length > 0 && used + 6 + length + 2 + 2 <= NET_DATAGRAM_LIMIT;
}

// Makes no check of its own: ask netrecordfits first with the same used and length.
int32 netbuildrecord(uint8* out, int32 used, int32 sequence, const uint8* bytes, int32 length) {
    writele16(out + used, uint32(length));
    writele32(out + used + 2, uint32(sequence));
    std::memcpy(out + used + 6, bytes, size_t(length));
    return used + 6 + length;
}

int32 netbuildend(uint8* out, int32 used) {
    writele16(out + used, 0);
    return seal(out, used + 2);
}
