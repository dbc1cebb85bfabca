// CRC-32 eight bytes at a step through eight tables that the compiler builds.
#include "engine/image/crc32.h"

namespace {

// Computes a CRC-32 by folding in eight bytes per round and the tail singly, using tables that
// crctables fills at compile time.
struct Tables {
    uint32 t[8][256];
};

constexpr Tables crctables() {
    Tables w{};
    auto& t = w.t;
    for (uint32 i = 0; i < 256; i++) {
        uint32 c = i;
        for (int b = 0; b < 8; b++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    // t[k][i] is the effect of byte i followed by k zero bytes. Table 0 must be complete first,
    // since any of its entries may be needed.
    for (uint32 i = 0; i < 256; i++)
        for (int k = 1; k < 8; k++) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 255];
    return w;
}

constexpr Tables tables = crctables();
constexpr const uint32 (&crc_tables)[8][256] = tables.t;

} // namespace

uint32 crc32update(uint32 crc, const uint8* data, int64 length) {
    uint32 c = ~crc;
    for (; length >= 8; data += 8, length -= 8) {
        const uint64 v = read64le(data) ^ c;
        // The lowest byte comes first in the data and has seven more behind it, hence table 7; the
        // last uses table 0.
        c = crc_tables[7][v & 255] ^ crc_tables[6][(v >> 8) & 255] ^ crc_tables[5][(v >> 16) & 255] ^
            crc_tables[4][(v >> 24) & 255] ^ crc_tables[3][(v >> 32) & 255] ^ crc_tables[2][(v >> 40) & 255] ^
            crc_tables[1][(v >> 48) & 255] ^ crc_tables[0][v >> 56];
    }
    for (; length > 0; data++, length--) c = crc_tables[0][(c ^ *data) & 255] ^ (c >> 8);
    return ~c;
}
