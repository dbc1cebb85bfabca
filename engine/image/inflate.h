// The engine's own inflater for deflate data, raw or inside a zlib stream: a state record that
// takes its input in pieces (PNG's image chunks, an archive read in blocks) and makes its output
// in pieces into a buffer of its own, which always keeps the last 32 KiB for back references and
// for readers that step back a little. Plus a one-shot form for data that is all in memory.
#pragma once

#include "engine/image/bytes.h"

constexpr int32 INFLATE_WINDOW = 32768;
// Output buffer: the window plus room for fresh output, slid down when full.
constexpr int32 INFLATE_BUFFER = INFLATE_WINDOW * 5;
// Longest output of one symbol; fresh output is only made while this much room is left.
constexpr int32 INFLATE_MATCH_LIMIT = 258;
// Bits of the first-level look-ups; longer codes go through a second-level table.
constexpr int32 INFLATE_LITLEN_BITS = 10;
constexpr int32 INFLATE_DIST_BITS = 8;
// Table capacities: the first level plus room for every second-level table a valid code makes.
constexpr int32 INFLATE_LITLEN_TABLE = 2048;
constexpr int32 INFLATE_DIST_TABLE = 1024;
constexpr int32 INFLATE_CODELEN_TABLE = 128;

// Results of inflatemore.
constexpr int INFLATE_END = 0;        // the final block is done
constexpr int INFLATE_NEED_INPUT = 1; // the piece is used up; feed the next one
constexpr int INFLATE_FULL = 2;       // no room: take output (advance `read`) and call again
constexpr int INFLATE_FAULT = -1;     // bad data; `fault` says what

struct Inflate {
    // The piece being read. Bytes move from it into `bits` as they are needed.
    const uint8* in;
    const uint8* in_end;
    uint64 bits;     // unread bits, the next one lowest
    int32 bit_count; // how many of `bits` are valid

    // out[0, write) is output: the fresh part from `read` on, older bytes before. At least the
    // last min(total, INFLATE_WINDOW) output bytes are always in the buffer.
    int32 read;
    int32 write;
    int64 total; // bytes of output made since the start

    int32 state;
    int32 zlib;       // a zlib header comes first
    int32 last_block; // the block being decoded is the final one
    int32 stored_left;
    // Dynamic block header, read a step at a time.
    int32 litlen_count, dist_count, codelen_count, lengths_done;
    uint8 lengths[320];
    const char* fault;

    const uint32* litlen; // tables of the current block (its own, or the fixed ones)
    const uint32* dist;
    uint32 litlen_table[INFLATE_LITLEN_TABLE];
    uint32 dist_table[INFLATE_DIST_TABLE];
    uint32 codelen_table[INFLATE_CODELEN_TABLE];
    // 16 spare bytes: matches are copied in 8-byte steps and may write a little past their end.
    alignas(16) uint8 out[INFLATE_BUFFER + 16];
};

// Starts a stream; zlib 1 when a zlib header (checked, no preset dictionary) precedes the data.
void inflatestart(Inflate* z, int zlib);
// Hands over the next piece of input; the previous one must be used up (INFLATE_NEED_INPUT).
// The bytes must stay in place until that piece is used up.
void inflatefeed(Inflate* z, const uint8* data, int32 length);
// Decodes until the buffer is full, the piece is used up, the stream ends or a fault.
// Fresh output is out[read, write); the caller advances `read` as it takes it.
int inflatemore(Inflate* z);

// Inflates all of `data` into out; returns the output length, or -1 when the stream is bad, cut
// short or longer than out_capacity.
int64 inflatebuffer(const uint8* data, int64 length, uint8* out, int64 out_capacity, int zlib);
