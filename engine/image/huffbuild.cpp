// Building the two-level decoding tables of deflate's canonical Huffman codes.
#include "engine/image/huffbuild.h"

namespace {

// Turns lists of code lengths into lookup tables that yield a symbol in one or two steps.
// makesymbols prepares, at compile time, the entry of each symbol without its bit count. huffbuild
// checks the lengths, orders the symbols canonically and copies each entry into the slots whose
// low bits match its code. Deflate sends a code's highest bit first while the reader fills its
// index from the lowest bit, so reversebits turns each code round first.
constexpr uint32 matchentry(uint32 base, uint32 extra) {
    return base << 16 | HUFF_MATCH | extra << 8;
}

constexpr HuffSymbols makesymbols() {
    HuffSymbols t{};
    constexpr uint16 length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr uint8 length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    constexpr uint16 dist_base[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    for (uint32 s = 0; s < 256; s++) t.litlen[s] = s << 16 | HUFF_LITERAL;
    t.litlen[256] = HUFF_END;
    for (int s = 0; s < 29; s++) t.litlen[257 + s] = matchentry(length_base[s], length_extra[s]);
    // From code 4 on, each pair of distance codes has one more extra bit: 4 and 5 have 1, 28 and
    // 29 have 13.
    for (int s = 0; s < 30; s++) t.dist[s] = matchentry(dist_base[s], s < 4 ? 0 : (uint32)(s / 2 - 1));
    for (uint32 s = 0; s < 19; s++) t.codelen[s] = s << 16 | HUFF_LITERAL;
    return t; // litlen 286, 287 and dist 30, 31 stay 0: codes the data may not use
}

uint32 reversebits(uint32 code, int32 bits) {
    uint32 r = 0;
    for (int32 i = 0; i < bits; i++, code >>= 1) r = r << 1 | (code & 1);
    return r;
}

} // namespace

// The extern declaration in huffbuild.h gives this constant external linkage; constexpr alone
// would keep it local to this file.
constexpr HuffSymbols HUFF_SYMBOLS = makesymbols();

int huffbuild(uint32* table, int32 capacity, int32 root, const uint8* lengths, int32 count,
              const uint32* symbols, int allow_single) {
    int32 counts[16] = {};
    for (int32 s = 0; s < count; s++) counts[lengths[s] & 15]++;
    int32 max = 15;
    while (max > 0 && counts[max] == 0) max--;
    const int32 root_size = 1 << root;
    // Slots left unfilled are of kind 0 but claim root bits, so a reader short of input asks for
    // more before it calls the code unused.
    for (int32 i = 0; i < root_size; i++) table[i] = (uint32)root;
    if (max == 0) return 0;

    int32 left = 1;
    for (int32 len = 1; len <= 15; len++) {
        // left is the number of codes of this length still unassigned. Lengths 1, 2, 2 take it
        // from 1 to 1 to 0, a complete code.
        left = (left << 1) - counts[len];
        if (left < 0) return -1; // over-subscribed
    }
    if (left > 0 && !(allow_single && max == 1)) return -1; // incomplete

    // Symbols in code order: by length, then by symbol.
    int32 start[17] = {};
    for (int32 len = 1; len <= 15; len++) start[len + 1] = start[len] + counts[len];
    uint16 sorted[320];
    for (int32 s = 0; s < count; s++)
        if (lengths[s]) sorted[start[lengths[s]]++] = (uint16)s;

    int32 used = root_size;
    int32 sub_prefix = -1, sub_base = 0, sub_bits = 0;
    int32 remaining[16];
    for (int32 len = 0; len < 16; len++) remaining[len] = counts[len];
    uint32 code = 0; // canonical code of the current length, first bit highest
    int32 next = 0;
    for (int32 len = 1; len <= max; len++, code <<= 1) {
        for (int32 k = 0; k < counts[len]; k++, code++) {
            const uint32 entry = symbols[sorted[next++]];
            const uint32 rev = reversebits(code, len); // first bit lowest, as read
            if (len <= root) {
                // A short code leaves the high index bits free, so its entry repeats: with a root
                // of 9, a 7-bit code fills 4 slots.
                for (uint32 i = rev; i < (uint32)root_size; i += 1u << len) table[i] = entry | (uint32)len;
            } else {
                // Canonical order keeps codes with the same first root bits together, so only one
                // second-level table is open at a time.
                const int32 prefix = (int32)(rev & (uint32)(root_size - 1));
                if (prefix != sub_prefix) {
                    // A new second-level table, wide enough for the codes that share this prefix.
                    int32 bits = len - root;
                    int32 room = 1 << bits;
                    // Widens the table until the codes still to be placed would fill it. It uses
                    // remaining rather than counts because codes already placed lie under earlier
                    // prefixes.
                    while (bits + root < max) {
                        room -= remaining[bits + root];
                        if (room <= 0) break;
                        bits++;
                        room <<= 1;
                    }
                    if (used + (1 << bits) > capacity) return -1;
                    for (int32 i = 0; i < 1 << bits; i++) table[used + i] = (uint32)bits;
                    table[prefix] = (uint32)used << 16 | HUFF_SUBTABLE | (uint32)bits << 8 | (uint32)root;
                    sub_prefix = prefix;
                    sub_base = used;
                    sub_bits = bits;
                    used += 1 << bits;
                }
                const int32 sublen = len - root;
                for (uint32 i = rev >> root; i < (1u << sub_bits); i += 1u << sublen)
                    table[sub_base + i] = entry | (uint32)sublen;
            }
            remaining[len]--;
        }
    }
    return 0;
}
