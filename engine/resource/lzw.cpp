// The variable-width LZW coder of one block: codes packed least significant bit first after a
// 4-byte header (unpacked length, final code count), a code taking one bit less whenever its
// top bit is known to be clear; blocks that do not shrink are stored as they are.
#include "engine/resource/lzwwork.h"

#include <cstring>

#include "platform/bytes.h"

const char* lzw_fault;

namespace {

constexpr int32 FIRST_CODE = 256;

// The code width in force while `next` is the code about to be created.
struct CodeWidth {
    int32 next = FIRST_CODE;
    int32 width = 8;
    int32 limit = 256;

    // The width one code takes: its top bit is dropped when its low bits alone already say
    // it must be clear (they exceed the low bits of the highest code in use).
    int32 bits(uint32 code) const {
        const uint32 low = (uint32)(limit >> 1) - 1;
        return (code & low) > ((uint32)(next - 1) & low) ? width - 1 : width;
    }
    void advance() {
        if (++next > limit) {
            width++;
            limit <<= 1;
        }
    }
};

uint32 slotof(uint32 prefix, uint32 byte) {
    return ((prefix << 8 | byte) * 2654435761u) >> (32 - 15);
}
static_assert(LZW_HASH_SIZE == 1 << 15);

int32 fail(const char* why) {
    lzw_fault = why;
    return -1;
}

} // namespace

int32 lzwpackwith(const uint8* src, int32 len, uint8* out, const LzwWork& work) {
    uint8* const last = work.last;
    uint16* const prefix = work.codes;
    uint16* const slots = work.links;
    std::memset(slots, 0, LZW_HASH_SIZE * sizeof *slots);

    const int64 stop = 8 * (int64)len; // a stream this long no longer saves anything
    CodeWidth cw;
    int64 bitpos = 32;
    uint8* o = out + 4;
    uint64 acc = 0;
    int32 pending = 0;
    auto put = [&](uint32 code) {
        const int32 n = cw.bits(code);
        acc |= (uint64)(code & ((1u << n) - 1)) << pending;
        pending += n;
        bitpos += n;
        while (pending >= 8) {
            *o++ = (uint8)acc;
            acc >>= 8;
            pending -= 8;
        }
    };

    bool shrinks = true;
    uint32 w = src[0];
    for (int32 at = 1;; at++) {
        if (at == len) {
            put(w);
            cw.advance();
            if (bitpos >= stop) {
                shrinks = false;
                break;
            }
            // The last code once more: never read back, it only pads the final read.
            put(w);
            break;
        }
        const uint32 k = src[at];
        uint32 slot = slotof(w, k);
        uint32 found = 0;
        for (uint32 c; (c = slots[slot]) != 0; slot = (slot + 1) & (LZW_HASH_SIZE - 1))
            if (prefix[c] == w && last[c] == k) {
                found = c;
                break;
            }
        if (found) {
            w = found;
            continue;
        }
        slots[slot] = (uint16)cw.next;
        prefix[cw.next] = (uint16)w;
        last[cw.next] = (uint8)k;
        put(w);
        cw.advance();
        if (bitpos >= stop) {
            shrinks = false;
            break;
        }
        w = k;
    }
    if (pending > 0) *o++ = (uint8)acc;

    const int64 size = (bitpos + 7) / 8;
    writele16(out, (uint32)len);
    if (shrinks && size < len) {
        writele16(out + 2, (uint32)cw.next);
        return (int32)size;
    }
    writele16(out + 2, 0);
    std::memcpy(out + 4, src, (size_t)len);
    return len + 4;
}

int32 lzwunpackwith(const uint8* block, int32 length, uint8* out, const LzwWork& work) {
    if (length < 4 || length > LZW_PACKED_LIMIT) return fail("has a block length outside the packed buffer");
    const int32 total = (int16)readle16(block);
    const int32 codes = (int16)readle16(block + 2);
    if (total < 1 || total > LZW_BLOCK_LIMIT) return fail("has a block length outside 1 to 16384 bytes");
    if (codes == 0) {
        if (length != total + 4) return fail("has a stored block of the wrong length");
        std::memcpy(out, block + 4, (size_t)total);
        return total;
    }
    if (codes <= FIRST_CODE || codes > FIRST_CODE + total)
        return fail("has a code count that cannot fit its block");

    uint16* const start = work.codes; // where each code's string was first written in out
    uint16* const size = work.links;  // and its length
    const uint8* p = block + 4;
    const uint8* const end = block + length;
    uint64 acc = 0;
    int32 have = 0;
    int32 at = 0;
    for (CodeWidth cw; cw.next < codes; cw.advance()) {
        while (have <= 56 && p < end) {
            acc |= (uint64)*p++ << have;
            have += 8;
        }
        if (have < cw.width) return fail("has codes running past the end of their block");
        uint32 code = (uint32)acc & ((1u << cw.width) - 1);
        const int32 n = cw.bits(code);
        code &= (1u << n) - 1;
        acc >>= n;
        have -= n;
        // The width rule already keeps every code below next; a guard all the same, since a
        // code naming itself would make a string without end.
        if (code >= (uint32)cw.next) return fail("has a code beyond its dictionary");
        int32 run = 1;
        if (code < FIRST_CODE) {
            if (at >= total) return fail("unpacks to more bytes than its length");
            out[at] = (uint8)code;
        } else {
            run = size[code];
            if (run > total - at) return fail("unpacks to more bytes than its length");
            const uint8* from = out + start[code];
            uint8* to = out + at;
            if (from + run <= to) {
                std::memcpy(to, from, (size_t)run);
            } else {
                // The code created one step ago ends with its own first byte: the string repeats
                // with the period to - from, so it is copied in doubling runs of whole periods.
                const int32 period = (int32)(to - from);
                std::memcpy(to, from, (size_t)period);
                for (int32 have = period; have < run; have *= 2)
                    std::memcpy(to + have, to, (size_t)(have < run - have ? have : run - have));
            }
        }
        start[cw.next] = (uint16)at;
        size[cw.next] = (uint16)(run + 1);
        at += run;
    }
    if (at != total) return fail("unpacks to fewer bytes than its length");
    return total;
}

int32 lzwpack(const uint8* src, int32 len, uint8* out) {
    if (!src || !out || len < 1 || len > LZW_BLOCK_LIMIT) return -1;
    const LzwWork work = lzwlock();
    const int32 r = lzwpackwith(src, len, out, work);
    lzwunlock();
    return r;
}

int32 lzwunpack(const uint8* block, int32 length, uint8* out) {
    lzw_fault = nullptr;
    if (!block || !out) return fail("has no block to unpack");
    const LzwWork work = lzwlock();
    const int32 r = lzwunpackwith(block, length, out, work);
    lzwunlock();
    return r;
}
