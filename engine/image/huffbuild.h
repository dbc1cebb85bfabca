// Decoding tables for the canonical Huffman codes of deflate data (bits read lowest first):
// a first-level table indexed by the next `root` bits, and second-level tables for longer codes.
#pragma once

#include "engine/image/bytes.h"

// An entry is value << 16 | kind | extra << 8 | bits: `bits` is how many bits the entry uses
// at its level; `extra` is the count of extra bits after a length or distance code, or the
// index width of a second-level table. An entry of kind 0 is a code the data may not use.
constexpr uint32 HUFF_LITERAL = 0x1000;  // value: the byte (or the code-length symbol)
constexpr uint32 HUFF_MATCH = 0x2000;    // value: base length or distance
constexpr uint32 HUFF_SUBTABLE = 0x4000; // value: where the second-level table starts
constexpr uint32 HUFF_END = 0x8000;      // end of block
constexpr uint32 HUFF_KIND = 0xF000;

// Builds the table for `count` code lengths; symbols[s] is the entry of symbol s without its
// bits. Returns 0, or -1 when the lengths over-subscribe the code, leave it incomplete (allowed
// only for a lone one-bit code when allow_single), or need more than `capacity` entries.
// Lengths that are all zero make a table of unusable codes.
int huffbuild(uint32* table, int32 capacity, int32 root, const uint8* lengths, int32 count,
              const uint32* symbols, int allow_single);

// The entries of literal/length, distance and code-length symbols.
struct HuffSymbols {
    uint32 litlen[288];
    uint32 dist[32];
    uint32 codelen[19];
};
extern const HuffSymbols HUFF_SYMBOLS;
