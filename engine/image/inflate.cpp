// The inflater: a state machine over deflate's block structure, with a fast loop for the body of
// Huffman blocks while input and room are plentiful, and a careful one near the edges of either.
#include "engine/image/inflate.h"

#include "engine/image/huffbuild.h"

#include <cstring>
#include <memory>

namespace {

// Inflates deflate data, bare or in a zlib wrapper, in resumable steps. run moves from a block
// header to stored bytes, or to code tables and coded symbols, and back until the last block ends.
// Inner steps return -2 to let run go on; other results go to the caller, who feeds input, empties
// the output or stops. A symbol whose bits are not all there stays unconsumed, so the next call
// decodes it again. The output buffer is also the history that matches copy from, and inflatemore
// slides it down once the caller has advanced read.
enum {
    ST_ZLIB,
    ST_HEADER,
    ST_STORED_LENGTH,
    ST_STORED,
    ST_COUNTS,
    ST_CODELENS,
    ST_LENGTHS,
    ST_CODES,
    ST_END,
    ST_FAULT,
};

constexpr uint32 LITLEN_MASK = (1u << INFLATE_LITLEN_BITS) - 1;
constexpr uint32 DIST_MASK = (1u << INFLATE_DIST_BITS) - 1;
constexpr int32 CODELEN_BITS = 7;
// Fresh output only while this much room is left: a match, and the 8-byte steps of its copy.
constexpr int32 ROOM_LIMIT = INFLATE_BUFFER - INFLATE_MATCH_LIMIT;

struct FixedTables {
    uint32 litlen[INFLATE_LITLEN_TABLE];
    uint32 dist[INFLATE_DIST_TABLE];
};

// The tables of fixed-code blocks never change: built once, shared read-only.
const FixedTables& fixedtables() {
    static const FixedTables* tables = [] {
        static FixedTables t;
        uint8 lengths[288];
        // Symbols 286 and 287, and distances 30 and 31 below, may not appear in data but still
        // need lengths: without them the code would be incomplete and huffbuild would refuse it.
        for (int i = 0; i < 288; i++) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        huffbuild(t.litlen, INFLATE_LITLEN_TABLE, INFLATE_LITLEN_BITS, lengths, 288, HUFF_SYMBOLS.litlen, 0);
        for (int i = 0; i < 32; i++) lengths[i] = 5;
        huffbuild(t.dist, INFLATE_DIST_TABLE, INFLATE_DIST_BITS, lengths, 32, HUFF_SYMBOLS.dist, 0);
        return &t;
    }();
    return *tables;
}

int fail(Inflate* z, const char* why) {
    z->state = ST_FAULT;
    z->fault = why;
    return INFLATE_FAULT;
}

// Moves whole bytes of input into the bit buffer while it has room.
inline void pull(Inflate* z) {
    // With 56 bits held, one more byte still fits in 64. The OR may meet bits the fast loop loaded
    // beyond bit_count; they come from the same bytes, so nothing changes.
    while (z->bit_count <= 56 && z->in < z->in_end) {
        z->bits |= (uint64)*z->in++ << z->bit_count;
        z->bit_count += 8;
    }
}

inline uint32 take(Inflate* z, int32 n) {
    const uint32 v = (uint32)(z->bits & ((1ull << n) - 1));
    z->bits >>= n;
    z->bit_count -= n;
    return v;
}

// Looks a code up in a two-level table; *used gets the bits the code takes.
inline uint32 lookup(const uint32* table, uint64 bits, int32 root, int32* used) {
    // bits may hold fewer real bits than the code needs, so callers compare *used with bit_count
    // before they rely on the entry.
    uint32 e = table[bits & ((1u << root) - 1)];
    if (e & HUFF_SUBTABLE) {
        const uint32 sub = (uint32)(bits >> root) & ((1u << (e >> 8 & 15)) - 1);
        e = table[(e >> 16) + sub];
        *used = root + (int32)(e & 0xFF);
    } else {
        *used = (int32)(e & 0xFF);
    }
    return e;
}

// Copies a match whose source lies `distance` bytes back; may write up to 7 bytes past its end.
inline void copymatch(uint8* d, uint32 distance, uint32 length) {
    const uint8* s = d - distance;
    // At this distance an 8-byte step reads only finished output. A length of 9 writes 16 bytes;
    // the 7 extra fall in the room ROOM_LIMIT reserves and are overwritten by later output.
    if (distance >= 8) {
        uint8* const end = d + length;
        do {
            std::memcpy(d, s, 8);
            d += 8;
            s += 8;
        } while (d < end);
    } else if (distance == 1) {
        std::memset(d, *s, length);
    } else {
        // The source overlaps the output, so each byte must be written before it is read again:
        // distance 2 after "ab" with length 5 gives "ababa".
        for (uint32 i = 0; i < length; i++) d[i] = s[i];
    }
}

// The end of a block: the next header, or the end of the stream.
int endblock(Inflate* z) {
    z->state = z->last_block ? ST_END : ST_HEADER;
    return z->last_block ? INFLATE_END : -2;
}

// Huffman-coded data until the end of the block (-2), or a result for the caller.
int codes(Inflate* z) {
    const uint32* const litlen = z->litlen;
    const uint32* const dist = z->dist;
    for (;;) {
        // Fast loop: at least 8 input bytes for the word-wide refill, and room for any match.
        // After a refill the buffer holds 56 bits or more, enough for a length code, a distance
        // code and their extra bits.
        const uint8* in = z->in;
        const uint8* const in_end = z->in_end;
        // The loop works on local copies, which are written back below before any return so that
        // faults and the careful step see the current position.
        uint64 bits = z->bits;
        int32 count = z->bit_count;
        uint8* const out = z->out;
        int32 write = z->write;
        int result = 0;
        while (in_end - in >= 8 && write <= ROOM_LIMIT) {
            // Loads 8 bytes above the held bits, but moves in only past those that fit whole. With
            // count 13, in advances 6 bytes and count becomes 61, which is 13 | 56. Bits loaded
            // beyond count are loaded again later with the same values.
            bits |= read64le(in) << count;
            in += (63 - count) >> 3;
            count |= 56;
            uint32 e = litlen[bits & LITLEN_MASK];
            if (e & HUFF_SUBTABLE) {
                // The first-level bits go now because a second-level entry counts only the bits
                // after them.
                bits >>= INFLATE_LITLEN_BITS;
                count -= INFLATE_LITLEN_BITS;
                e = litlen[(e >> 16) + ((uint32)bits & ((1u << (e >> 8 & 15)) - 1))];
            }
            bits >>= e & 0xFF;
            count -= (int32)(e & 0xFF);
            if (e & HUFF_LITERAL) {
                out[write++] = (uint8)(e >> 16);
                continue;
            }
            if (!(e & HUFF_MATCH)) {
                result = e & HUFF_END ? -2 : -1;
                break;
            }
            const uint32 extra = e >> 8 & 15;
            // Base plus extra bits: symbol 265 has base 11 and one extra bit, so it means length
            // 11 or 12.
            const uint32 length = (e >> 16) + ((uint32)bits & ((1u << extra) - 1));
            bits >>= extra;
            count -= (int32)extra;
            uint32 d = dist[bits & DIST_MASK];
            if (d & HUFF_SUBTABLE) {
                bits >>= INFLATE_DIST_BITS;
                count -= INFLATE_DIST_BITS;
                d = dist[(d >> 16) + ((uint32)bits & ((1u << (d >> 8 & 15)) - 1))];
            }
            bits >>= d & 0xFF;
            count -= (int32)(d & 0xFF);
            if (!(d & HUFF_MATCH)) {
                result = -3;
                break;
            }
            const uint32 dextra = d >> 8 & 15;
            const uint32 distance = (d >> 16) + ((uint32)bits & ((1u << dextra) - 1));
            bits >>= dextra;
            count -= (int32)dextra;
            // write is the number of bytes in the buffer, so this test also keeps the copy from
            // reading before out.
            if (distance > (uint32)write) {
                result = -4;
                break;
            }
            copymatch(out + write, distance, length);
            write += (int32)length;
        }
        z->in = in;
        z->bits = bits;
        z->bit_count = count;
        z->write = write;
        if (result == -1) return fail(z, "an unused literal/length code");
        if (result == -3) return fail(z, "an unused distance code");
        if (result == -4) return fail(z, "a distance before the start of the output");
        if (result == -2) return endblock(z);

        // Careful step: one symbol, decoded from the bits at hand and kept only when complete.
        if (z->write > ROOM_LIMIT) return INFLATE_FULL;
        pull(z);
        if (z->in_end - z->in >= 8) continue;
        int32 used;
        const uint32 e = lookup(litlen, z->bits, INFLATE_LITLEN_BITS, &used);
        // Bits beyond bit_count are not yet input, so an entry that needs them is only a guess.
        // This test must come before the unused-code test, since missing bits can land on an
        // unused slot.
        if (used > z->bit_count) return INFLATE_NEED_INPUT;
        if (!(e & HUFF_KIND)) return fail(z, "an unused literal/length code");
        if (e & HUFF_LITERAL) {
            take(z, used);
            z->out[z->write++] = (uint8)(e >> 16);
            continue;
        }
        if (e & HUFF_END) {
            take(z, used);
            return endblock(z);
        }
        const int32 extra = (int32)(e >> 8 & 15);
        int32 dused;
        // Looks past the length code and its extra bits without taking them. Length and distance
        // are consumed together once all their bits are present, so a return for input cannot
        // split a match.
        const uint32 d = lookup(dist, z->bits >> (used + extra), INFLATE_DIST_BITS, &dused);
        if (used + extra + dused > z->bit_count) return INFLATE_NEED_INPUT;
        if (!(d & HUFF_MATCH)) return fail(z, "an unused distance code");
        const int32 dextra = (int32)(d >> 8 & 15);
        if (used + extra + dused + dextra > z->bit_count) return INFLATE_NEED_INPUT;
        take(z, used);
        const uint32 length = (e >> 16) + take(z, extra);
        take(z, dused);
        const uint32 distance = (d >> 16) + take(z, dextra);
        if (distance > (uint32)z->write) return fail(z, "a distance before the start of the output");
        copymatch(z->out + z->write, distance, length);
        z->write += (int32)length;
    }
}

// Maps stream position to symbol. Trailing symbols may be left out and keep length 0: a count of 4
// sets only 16, 17, 18 and 0.
constexpr uint8 CODELEN_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The literal/length and distance code lengths of a dynamic block, a symbol at a time.
int readlengths(Inflate* z) {
    // Both sets of lengths form one sequence, so a repeat may run from the first into the second.
    const int32 total = z->litlen_count + z->dist_count;
    while (z->lengths_done < total) {
        pull(z);
        int32 used;
        const uint32 e = lookup(z->codelen_table, z->bits, CODELEN_BITS, &used);
        if (used > z->bit_count) return INFLATE_NEED_INPUT;
        if (!(e & HUFF_KIND)) return fail(z, "an unused code-length code");
        const uint32 symbol = e >> 16;
        if (symbol < 16) {
            take(z, used);
            z->lengths[z->lengths_done++] = (uint8)symbol;
            continue;
        }
        const int32 extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
        // Code and extra bits are checked together before either is taken; otherwise a resumed
        // call would start in the middle of a symbol.
        if (used + extra > z->bit_count) return INFLATE_NEED_INPUT;
        take(z, used);
        // Symbol 16 repeats 3 to 6 times, 17 gives 3 to 10 zeros and 18 gives 11 to 138: 18 with
        // extra bits of 5 makes 16 zeros.
        const int32 repeat = (int32)take(z, extra) + (symbol == 18 ? 11 : 3);
        uint8 value = 0;
        if (symbol == 16) {
            if (z->lengths_done == 0) return fail(z, "a repeated code length with none before it");
            value = z->lengths[z->lengths_done - 1];
        }
        if (z->lengths_done + repeat > total) return fail(z, "code lengths past the symbol count");
        std::memset(z->lengths + z->lengths_done, value, (size_t)repeat);
        z->lengths_done += repeat;
    }
    // A block without symbol 256 could not end. litlen_count is at least 257, so this entry has
    // been read.
    if (z->lengths[256] == 0) return fail(z, "no end-of-block code");
    if (huffbuild(z->litlen_table, INFLATE_LITLEN_TABLE, INFLATE_LITLEN_BITS, z->lengths, z->litlen_count,
                  HUFF_SYMBOLS.litlen, 1) != 0)
        return fail(z, "a bad literal/length code");
    // Distance lengths may all be 0, as in a block of literals alone. huffbuild accepts that, and
    // a match would then meet an unused distance code.
    if (huffbuild(z->dist_table, INFLATE_DIST_TABLE, INFLATE_DIST_BITS, z->lengths + z->litlen_count,
                  z->dist_count, HUFF_SYMBOLS.dist, 1) != 0)
        return fail(z, "a bad distance code");
    z->litlen = z->litlen_table;
    z->dist = z->dist_table;
    z->state = ST_CODES;
    return -2;
}

int run(Inflate* z) {
    for (;;) {
        switch (z->state) {
        case ST_ZLIB: {
            pull(z);
            if (z->bit_count < 16) return INFLATE_NEED_INPUT;
            const uint32 cmf = take(z, 8), flg = take(z, 8);
            if ((cmf & 15) != 8 || (cmf >> 4) > 7) return fail(z, "not a deflate zlib stream");
            // The two bytes taken as one big-endian number must divide by 31: 0x78 0x9C is 30876,
            // or 31 * 996.
            if ((cmf * 256 + flg) % 31 != 0) return fail(z, "a bad zlib header check");
            if (flg & 0x20) return fail(z, "a zlib stream that needs a preset dictionary");
            z->state = ST_HEADER;
            break;
        }
        case ST_HEADER: {
            pull(z);
            if (z->bit_count < 3) return INFLATE_NEED_INPUT;
            const uint32 h = take(z, 3);
            z->last_block = (int32)(h & 1);
            if ((h >> 1) == 0) {
                z->state = ST_STORED_LENGTH;
            } else if ((h >> 1) == 1) {
                const FixedTables& f = fixedtables();
                z->litlen = f.litlen;
                z->dist = f.dist;
                z->state = ST_CODES;
            } else if ((h >> 1) == 2) {
                z->state = ST_COUNTS;
            } else {
                return fail(z, "a block of the reserved type");
            }
            break;
        }
        case ST_STORED_LENGTH: {
            // Stored data starts on a byte boundary. Whole bytes already in the bit buffer stay,
            // and when this state resumes after a lack of input the count is a multiple of 8, so
            // nothing more is dropped.
            take(z, z->bit_count & 7);
            pull(z);
            if (z->bit_count < 32) return INFLATE_NEED_INPUT;
            const uint32 length = take(z, 16), check = take(z, 16);
            if (length != (~check & 0xFFFF)) return fail(z, "a stored block whose length fails its check");
            z->stored_left = (int32)length;
            z->state = ST_STORED;
            break;
        }
        case ST_STORED:
            while (z->stored_left > 0) {
                const int32 room = INFLATE_BUFFER - z->write;
                if (room == 0) return INFLATE_FULL;
                // Bytes in the bit buffer come before those at in, so they are drained first.
                if (z->bit_count >= 8) {
                    z->out[z->write++] = (uint8)take(z, 8);
                    z->stored_left--;
                    continue;
                }
                // bit_count is 0 here, yet the fast loop may have loaded bits above it. Left in
                // place, they would be ORed with different bytes at the next pull.
                z->bits = 0; // bytes ahead of the buffer are read straight from the input
                int32 n = z->stored_left < room ? z->stored_left : room;
                if (z->in_end - z->in < n) n = (int32)(z->in_end - z->in);
                if (n == 0) return INFLATE_NEED_INPUT;
                std::memcpy(z->out + z->write, z->in, (size_t)n);
                z->in += n;
                z->write += n;
                z->stored_left -= n;
            }
            if (endblock(z) == INFLATE_END) return INFLATE_END;
            break;
        case ST_COUNTS:
            pull(z);
            if (z->bit_count < 14) return INFLATE_NEED_INPUT;
            z->litlen_count = (int32)take(z, 5) + 257;
            z->dist_count = (int32)take(z, 5) + 1;
            z->codelen_count = (int32)take(z, 4) + 4;
            if (z->litlen_count > 286 || z->dist_count > 30)
                return fail(z, "too many length or distance codes");
            // Clears what the previous block left, since code-length symbols that are not sent
            // must count as length 0.
            std::memset(z->lengths, 0, sizeof z->lengths);
            z->lengths_done = 0;
            z->state = ST_CODELENS;
            break;
        case ST_CODELENS:
            while (z->lengths_done < z->codelen_count) {
                pull(z);
                if (z->bit_count < 3) return INFLATE_NEED_INPUT;
                z->lengths[CODELEN_ORDER[z->lengths_done++]] = (uint8)take(z, 3);
            }
            if (huffbuild(z->codelen_table, INFLATE_CODELEN_TABLE, CODELEN_BITS, z->lengths, 19,
                          HUFF_SYMBOLS.codelen, 0) != 0)
                return fail(z, "a bad code-length code");
            std::memset(z->lengths, 0, sizeof z->lengths);
            z->lengths_done = 0;
            z->state = ST_LENGTHS;
            break;
        case ST_LENGTHS: {
            const int r = readlengths(z);
            if (r != -2) return r;
            break;
        }
        case ST_CODES: {
            const int r = codes(z);
            if (r != -2) return r;
            break;
        }
        case ST_END: return INFLATE_END;
        default: return INFLATE_FAULT;
        }
    }
}

} // namespace

// Must run before the first feed of each stream. The contents of out and of the dynamic tables
// need no clearing: distances are checked against write, and each block sets its own tables before
// using them.
void inflatestart(Inflate* z, int zlib) {
    z->in = z->in_end = nullptr;
    z->bits = 0;
    z->bit_count = 0;
    z->read = z->write = 0;
    z->total = 0;
    z->zlib = zlib;
    z->state = zlib ? ST_ZLIB : ST_HEADER;
    z->last_block = 0;
    z->stored_left = 0;
    z->litlen_count = z->dist_count = z->codelen_count = z->lengths_done = 0;
    z->fault = nullptr;
    z->litlen = z->dist = nullptr;
}

// Keeps only pointers, so data must stay valid while it is being consumed. Unread input is
// dropped, so feed after INFLATE_NEED_INPUT, when the previous piece is used up; bits already held
// carry over, and a code may span two pieces.
void inflatefeed(Inflate* z, const uint8* data, int32 length) {
    z->in = data;
    z->in_end = data + (length > 0 ? length : 0);
}

// The caller takes the bytes from read to write and then advances read. If read stays at 0, a full
// buffer cannot slide down to make room.
int inflatemore(Inflate* z) {
    if (z->state == ST_FAULT) return INFLATE_FAULT;
    if (z->write > ROOM_LIMIT) {
        // Slide the buffer down, keeping the window and whatever the caller has not taken.
        int32 keep = z->write - INFLATE_WINDOW;
        // Despite its name, keep is how many bytes are dropped from the front; lowering it to read
        // saves output not yet taken.
        if (z->read < keep) keep = z->read;
        if (keep > 0) {
            std::memmove(z->out, z->out + keep, (size_t)(z->write - keep));
            z->write -= keep;
            z->read -= keep;
        }
    }
    // Taken after the slide, which lowers write; an earlier value would make total too small.
    const int32 before = z->write;
    const int r = run(z);
    z->total += z->write - before;
    return r;
}

// Returns the number of bytes written, or -1 when the data is faulty, cut short or too long for
// out. After -1, out may hold part of the output.
int64 inflatebuffer(const uint8* data, int64 length, uint8* out, int64 out_capacity, int zlib) {
    std::unique_ptr<Inflate> z(new Inflate);
    inflatestart(z.get(), zlib);
    int64 done = 0, fed = 0;
    for (;;) {
        // The first call has no input and returns INFLATE_NEED_INPUT, which leads to the first
        // feed below.
        const int r = inflatemore(z.get());
        const int32 n = z->write - z->read;
        if (n > out_capacity - done) return -1;
        std::memcpy(out + done, z->out + z->read, (size_t)n);
        done += n;
        // Marks everything as taken, so that after INFLATE_FULL the next call can slide the
        // buffer.
        z->read = z->write;
        if (r == INFLATE_END) return done;
        if (r == INFLATE_FAULT) return -1;
        if (r == INFLATE_NEED_INPUT) {
            if (fed >= length) return -1; // cut short
            // inflatefeed takes an int32 length, so longer data goes in as pieces of at most 1 <<
            // 30 bytes.
            const int64 piece = length - fed < (1 << 30) ? length - fed : (1 << 30);
            inflatefeed(z.get(), data + fed, (int32)piece);
            fed += piece;
        }
    }
}
