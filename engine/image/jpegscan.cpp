// Decoding JPEG scans: the bit reader, sequential blocks straight to samples (an image coded as
// one interleaved sequential scan), and the coefficient store that progressive and multi-scan
// images fill scan by scan, with restart intervals in both.
#include "engine/image/jpeg.h"

#include <cstdlib>
#include <cstring>

namespace {

struct ScanInfo {
    int32 count;
    int32 comp[JPEG_COMPONENT_LIMIT]; // frame component of each scan component
    int32 ss, se, ah, al;
};

inline uint64 read64be(const uint8* p) {
    uint64 v;
    std::memcpy(&v, p, 8);
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Fills the buffer to at least 57 bits: eight bytes at once when none is 0xFF, else byte by
// byte, undoing stuffing and stopping at a marker.
inline void refill(JpegBits* b) {
    if (b->count <= 56 && !b->stopped && b->end - b->at >= 8) {
        const uint64 w = read64be(b->at);
        const uint64 x = ~w;
        if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0) {
            const int32 n = (64 - b->count) >> 3;
            b->bits |= w >> b->count;
            b->at += n;
            b->count += 8 * n;
            return;
        }
    }
    while (b->count <= 56) {
        if (!b->stopped) {
            if (b->at < b->end && *b->at != 0xFF) {
                b->bits |= (uint64)*b->at++ << (56 - b->count);
                b->count += 8;
                continue;
            }
            if (b->end - b->at >= 2 && b->at[1] == 0x00) {
                b->bits |= (uint64)0xFF << (56 - b->count);
                b->at += 2;
                b->count += 8;
                continue;
            }
            b->stopped = 1; // a marker, or the end of the data
        }
        b->past++;
        b->count += 8;
    }
}

// The reader's bit buffer in locals while a scan decodes: the decoders store int16
// coefficients, and a buffer left in the reader would be reloaded around stores the compiler
// cannot prove apart. Handed back to the reader (sync) around restarts and careful refills.
struct Bits {
    JpegBits* reader;
    uint64 bits;
    int32 count;

    void load() {
        bits = reader->bits;
        count = reader->count;
    }
    void sync() {
        reader->bits = bits;
        reader->count = count;
    }
    // At least 57 bits (zeros past the data): eight bytes at once when none is 0xFF.
    void more() {
        if (count > 56) return;
        if (!reader->stopped && reader->end - reader->at >= 8) {
            const uint64 w = read64be(reader->at);
            const uint64 x = ~w;
            if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0) {
                const int32 n = (64 - count) >> 3;
                bits |= w >> count;
                reader->at += n;
                count += 8 * n;
                return;
            }
        }
        sync();
        refill(reader);
        load();
    }
    // n bits (n up to 16) as an unsigned number.
    uint32 get(int32 n) {
        if (n == 0) return 0;
        if (count < n) more();
        const uint32 v = (uint32)(bits >> (64 - n));
        bits <<= n;
        count -= n;
        return v;
    }
    // The value of an n-bit magnitude category.
    int32 value(int32 n) {
        if (n == 0) return 0;
        const int32 v = (int32)get(n);
        return v < (1 << (n - 1)) ? v - (1 << n) + 1 : v;
    }
    // One symbol of table h; a code the table does not have reads as 0.
    int32 symbol(const JpegHuffman* h) {
        if (count < 16) more();
        const uint32 e = h->fast[bits >> (64 - JPEG_FAST_BITS)];
        int32 len, rs;
        if (e) {
            len = (int32)(e >> 8);
            rs = (int32)(e & 255);
        } else {
            const uint32 code = (uint32)(bits >> 48);
            len = JPEG_FAST_BITS + 1;
            while (code >= h->maxcode[len]) len++;
            if (len > 16) {
                len = 16;
                rs = 0;
            } else {
                const int32 index = (int32)(code >> (16 - len)) + h->offset[len];
                rs = index >= 0 && index < 256 ? h->values[index] : 0;
            }
        }
        bits <<= len;
        count -= len;
        return rs;
    }
    // True once the decoder has used bits that the data never had.
    bool exhausted() const { return reader->past * 8 > count; }
};

inline int32 clamp16(int32 v) {
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

// The next restart marker: the bit buffer is dropped and the reader goes on after the marker.
// False when another marker or the end comes first.
bool restart(JpegBits* b) {
    b->bits = 0;
    b->count = 0;
    b->stopped = 0;
    b->past = 0;
    for (const uint8* p = b->at; p + 1 < b->end; p++) {
        if (p[0] != 0xFF || p[1] == 0x00 || p[1] == 0xFF) continue;
        if (p[1] >= 0xD0 && p[1] <= 0xD7) {
            b->at = p + 2;
            return true;
        }
        b->at = p;
        return false;
    }
    b->at = b->end;
    return false;
}

// A block's DC value: the coded difference added to the component's prediction, which it
// becomes.
inline int32 dcvalue(Bits& b, const JpegHuffman* dc, int32* pred) {
    int32 t = b.symbol(dc);
    if (t > 16) t = 16;
    *pred = clamp16(*pred + b.value(t));
    return *pred;
}

// What a block holds, for the transform: only its DC coefficient, nothing outside rows and
// columns 0 to 3, or anything.
constexpr int BLOCK_DC = 0, BLOCK_LOW = 1, BLOCK_FULL = 2;

// The shape of a block in natural order, from a few word-wide ORs over its coefficients.
inline int blockshape(const int16* blk) {
    uint64 w[16];
    std::memcpy(w, blk, sizeof w);
    // Rows 4 to 7 are words 8 to 15; in rows 0 to 3, word 2r holds columns 0-3, 2r + 1 columns 4-7.
    const uint64 outside =
        w[1] | w[3] | w[5] | w[7] | w[8] | w[9] | w[10] | w[11] | w[12] | w[13] | w[14] | w[15];
    if (outside) return BLOCK_FULL;
    return (w[2] | w[4] | w[6] | (uint64)(uint16)(blk[1] | blk[2] | blk[3])) ? BLOCK_LOW : BLOCK_DC;
}

// A sequential block: its quantised coefficients into blk (zeroed by the caller); returns its
// shape from the zigzag index where it ended (the first ten zigzag positions all lie in the
// top-left 4 x 4). The hot loop of sequential images: AC codes short enough come with their
// value from one look-up.
inline int decodeblock(Bits& b, const JpegHuffman* dc, const JpegHuffman* ac, int32* pred, int16* blk) {
    blk[0] = (int16)dcvalue(b, dc, pred);
    int32 k = 1;
    while (k < 64) {
        if (b.count < 32) b.more();
        const int32 f = ac->fast_ac[b.bits >> (64 - JPEG_FAST_BITS)];
        if (f) {
            b.bits <<= f & 255;
            b.count -= f & 255;
            if (f & JPEG_FAST_END) break;
            k += (f >> 8) & 15;
            blk[JPEG_ZIGZAG[k++]] = (int16)(f >> 16);
            continue;
        }
        const int32 rs = b.symbol(ac);
        const int32 r = rs >> 4, size = rs & 15;
        if (size == 0) {
            if (r != 15) break;
            k += 16;
            continue;
        }
        k += r;
        if (k > 63) break;
        blk[JPEG_ZIGZAG[k++]] = (int16)b.value(size);
    }
    return k == 1 ? BLOCK_DC : k <= 10 ? BLOCK_LOW : BLOCK_FULL;
}

void storeblock(const int16* blk, int shape, const float* scale, uint8* out, int32 stride) {
    if (shape == BLOCK_DC) {
        // What the transform makes of a lone DC coefficient, without running it.
        const uint8 v = jpegsample((float)blk[0] * scale[0] + 128.0f);
        for (int32 r = 0; r < 8; r++, out += stride) std::memset(out, v, 8);
        return;
    }
    jpegidct(blk, scale, shape == BLOCK_LOW, out, stride);
}

// Coefficient mode keeps each block in zigzag order, so a progressive band is contiguous. Each
// decoder works on its own copy of the bit state (kept in registers) and hands it back.

// Sequential coefficients, kept for the end.
void sequentialblock(Bits& outer, const JpegHuffman* dc, const JpegHuffman* ac, int32* pred, int16* blk) {
    Bits b = outer;
    blk[0] = (int16)dcvalue(b, dc, pred);
    for (int32 k = 1; k < 64;) {
        const int32 rs = b.symbol(ac);
        const int32 r = rs >> 4, size = rs & 15;
        if (size == 0) {
            if (r != 15) break;
            k += 16;
            continue;
        }
        k += r;
        if (k > 63) break;
        blk[k++] = (int16)b.value(size);
    }
    outer = b;
}

void dcfirst(Bits& b, const JpegHuffman* dc, int32* pred, int32 al, int16* blk) {
    blk[0] = (int16)(dcvalue(b, dc, pred) * (1 << al));
}

void dcrefine(Bits& b, int32 al, int16* blk) {
    if (b.get(1)) blk[0] = (int16)(blk[0] | (1 << al));
}

void acfirst(JpegState* s, Bits& outer, const JpegHuffman* ac, const ScanInfo& sc, int16* blk) {
    if (s->eobrun > 0) {
        s->eobrun--;
        return;
    }
    Bits b = outer;
    for (int32 k = sc.ss; k <= sc.se;) {
        const int32 rs = b.symbol(ac);
        const int32 r = rs >> 4, size = rs & 15;
        if (size == 0) {
            if (r < 15) {
                s->eobrun = (1 << r) - 1 + (int32)b.get(r);
                break;
            }
            k += 16;
            continue;
        }
        k += r;
        if (k > 63) break;
        blk[k++] = (int16)(b.value(size) * (1 << sc.al));
    }
    outer = b;
}

// A refinement bit for a coefficient that is already nonzero.
inline void refinebit(Bits& b, int16* coef, int32 bit) {
    if (b.get(1) && (*coef & bit) == 0) *coef = (int16)(*coef >= 0 ? *coef + bit : *coef - bit);
}

// Refinement bits for the nonzero coefficients of [k, end], four zeros at a time skipped.
inline void refinerest(Bits& b, int16* blk, int32 k, int32 end, int32 bit) {
    while (k <= end) {
        if (end - k >= 3) {
            uint64 four;
            std::memcpy(&four, blk + k, 8);
            if (four == 0) {
                k += 4;
                continue;
            }
        }
        if (blk[k] != 0) refinebit(b, blk + k, bit);
        k++;
    }
}

void acrefine(JpegState* s, Bits& outer, const JpegHuffman* ac, const ScanInfo& sc, int16* blk) {
    Bits b = outer;
    const int32 bit = 1 << sc.al;
    int32 k = sc.ss;
    if (s->eobrun == 0) {
        for (; k <= sc.se; k++) {
            const int32 rs = b.symbol(ac);
            int32 r = rs >> 4;
            const int32 size = rs & 15;
            int32 value = 0;
            if (size) {
                value = b.get(1) ? bit : -bit; // a new coefficient of magnitude one
            } else if (r != 15) {
                s->eobrun = (1 << r) + (int32)b.get(r);
                break;
            }
            // Pass r coefficients that are still zero, refining the nonzero ones on the way.
            for (; k <= sc.se; k++) {
                if (blk[k] != 0) {
                    refinebit(b, blk + k, bit);
                } else {
                    if (r == 0) break;
                    r--;
                }
            }
            if (value && k <= sc.se) blk[k] = (int16)value;
        }
    }
    if (s->eobrun > 0) {
        refinerest(b, blk, k, sc.se, bit);
        s->eobrun--;
    }
    outer = b;
}

void resetpredictions(JpegState* s) {
    for (int32 i = 0; i < s->count; i++) s->comp[i].dc_pred = 0;
    s->eobrun = 0;
}

// Direct mode: each MCU row is transformed into the planes, and output rows are written as soon
// as their samples (and those the filters look at) are there.
void directscan(JpegState* s, const ScanInfo& sc, JpegBits* reader, const ImageTarget& t, int32 rows_needed) {
    alignas(16) int16 blk[64];
    Bits b{reader, 0, 0};
    b.load();
    const int32 interval = s->restart_interval;
    int64 mcu = 0;
    for (int32 my = 0; my < s->mcus_y; my++) {
        for (int32 mx = 0; mx < s->mcus_x; mx++, mcu++) {
            if (interval && mcu > 0 && mcu % interval == 0) {
                const bool found = restart(reader);
                b.load();
                if (!found) {
                    // Only whole MCU rows are written; this one is not complete.
                    s->planes_rows = my * s->mcu_h;
                    jpegwriterows(s, t, s->planes_rows < rows_needed ? s->planes_rows : rows_needed);
                    return;
                }
                resetpredictions(s);
            }
            for (int32 i = 0; i < sc.count; i++) {
                JpegComponent& k = s->comp[sc.comp[i]];
                const JpegHuffman* dc = &s->dc[k.dc_table];
                const JpegHuffman* ac = &s->ac[k.ac_table];
                const float* scale = s->scale[k.quant];
                for (int32 by = 0; by < k.v; by++) {
                    uint8* row = k.plane + (int64)((my * k.v + by) * 8) * k.stride + (int64)mx * k.h * 8;
                    for (int32 bx = 0; bx < k.h; bx++) {
                        for (int32 i = 0; i < 64; i++) blk[i] = 0;
                        storeblock(blk, decodeblock(b, dc, ac, &k.dc_pred, blk), scale, row + bx * 8,
                                   k.stride);
                    }
                }
            }
            if (b.exhausted()) {
                // The data ends inside this MCU row: the rows before it are all there is.
                s->planes_rows = my * s->mcu_h;
                jpegwriterows(s, t, s->planes_rows < rows_needed ? s->planes_rows : rows_needed);
                return;
            }
        }
        s->planes_rows = (my + 1) * s->mcu_h;
        const bool last = my == s->mcus_y - 1;
        const int32 ready = last ? s->planes_rows : s->planes_rows - (s->vmax > 1 ? s->vmax : 0);
        jpegwriterows(s, t, ready < rows_needed ? ready : rows_needed);
        if (last || ready >= rows_needed) return;
    }
}

void coefficientscan(JpegState* s, const ScanInfo& sc, JpegBits* reader) {
    Bits b{reader, 0, 0};
    b.load();
    const int32 interval = s->restart_interval;
    const bool dc_scan = !s->progressive || sc.ss == 0;
    auto block = [&](JpegComponent& k, int16* blk) {
        const JpegHuffman* dc = &s->dc[k.dc_table];
        const JpegHuffman* ac = &s->ac[k.ac_table];
        if (!s->progressive)
            sequentialblock(b, dc, ac, &k.dc_pred, blk);
        else if (dc_scan)
            sc.ah == 0 ? dcfirst(b, dc, &k.dc_pred, sc.al, blk) : dcrefine(b, sc.al, blk);
        else
            sc.ah == 0 ? acfirst(s, b, ac, sc, blk) : acrefine(s, b, ac, sc, blk);
    };
    int64 mcu = 0;
    auto next = [&]() {
        if (interval && mcu > 0 && mcu % interval == 0) {
            const bool found = restart(reader);
            b.load();
            if (!found) return false;
            resetpredictions(s);
        }
        mcu++;
        return true;
    };
    if (sc.count == 1) {
        // One component: its blocks in raster order, each its own MCU.
        JpegComponent& k = s->comp[sc.comp[0]];
        const int32 bw = (k.width + 7) / 8, bh = (k.height + 7) / 8;
        for (int32 by = 0; by < bh; by++)
            for (int32 bx = 0; bx < bw; bx++) {
                if (!next()) return b.sync();
                block(k, k.coefs + ((int64)by * k.blocks_w + bx) * 64);
                if (b.exhausted()) return b.sync();
            }
        return b.sync();
    }
    for (int32 my = 0; my < s->mcus_y; my++)
        for (int32 mx = 0; mx < s->mcus_x; mx++) {
            if (!next()) return b.sync();
            for (int32 i = 0; i < sc.count; i++) {
                JpegComponent& k = s->comp[sc.comp[i]];
                for (int32 by = 0; by < k.v; by++)
                    for (int32 bx = 0; bx < k.h; bx++)
                        block(k, k.coefs + ((int64)(my * k.v + by) * k.blocks_w + mx * k.h + bx) * 64);
            }
            if (b.exhausted()) return b.sync();
        }
    b.sync();
}

// The MCU rows the planes hold: those of the rows the destination needs, plus the one the
// filters look into.
int32 planemcurows(const JpegState* s, int32 rows_needed) {
    const int32 mcu_rows = (rows_needed + s->vmax + s->mcu_h - 1) / s->mcu_h;
    return mcu_rows < s->mcus_y ? mcu_rows : s->mcus_y;
}

// Planes for the rows the destination needs.
void makeplanes(JpegState* s, int32 rows_needed) {
    const int32 mcu_rows = planemcurows(s, rows_needed);
    int64 total = 0;
    for (int32 i = 0; i < s->count; i++) {
        JpegComponent& k = s->comp[i];
        k.stride = k.blocks_w * 8;
        total += (int64)k.stride * mcu_rows * k.v * 8;
    }
    if ((int64)s->planes.size() < total) s->planes.resize((size_t)total);
    uint8* p = s->planes.data();
    for (int32 i = 0; i < s->count; i++) {
        JpegComponent& k = s->comp[i];
        k.plane = p;
        p += (int64)k.stride * mcu_rows * k.v * 8;
    }
    s->planes_rows = 0;
    s->rows_done = 0;
}

int32 rowsneeded(const JpegState* s, const ImageTarget& t) {
    const int64 r = (int64)t.height - t.y;
    return (int32)(r < s->height ? r : s->height);
}

} // namespace

int64 jpegscan(JpegState* s, const uint8* data, int64 length, int64 at, int64 header_length,
               const ImageTarget& t, ImageContext* c) {
    const uint8* h = data + at;
    ScanInfo sc;
    sc.count = h[0];
    if (sc.count < 1 || sc.count > JPEG_COMPONENT_LIMIT || header_length < 6 + 2 * sc.count)
        return refuse(c, "has a scan header of a bad size");
    int32 blocks = 0;
    for (int32 i = 0; i < sc.count; i++) {
        const int32 id = h[1 + 2 * i], tables = h[2 + 2 * i];
        int32 f = 0;
        while (f < s->count && s->comp[f].id != id) f++;
        if (f == s->count) return refuse(c, "has a scan of a component the frame does not have");
        for (int32 j = 0; j < i; j++)
            if (sc.comp[j] == f) return refuse(c, "has a scan that names a component twice");
        sc.comp[i] = f;
        s->comp[f].dc_table = tables >> 4 & 3;
        s->comp[f].ac_table = tables & 3;
        if ((tables >> 4) > 3 || (tables & 15) > 3) return refuse(c, "has a scan with a bad table number");
        blocks += s->comp[f].h * s->comp[f].v;
    }
    const uint8* p = h + 1 + 2 * sc.count;
    sc.ss = p[0];
    sc.se = p[1];
    sc.ah = p[2] >> 4;
    sc.al = p[2] & 15;
    if (sc.count > 1 && blocks > 10) return refuse(c, "has a scan with more than 10 blocks per MCU");
    const bool dc_scan = !s->progressive || sc.ss == 0;
    if (s->progressive) {
        if (sc.ss == 0 ? sc.se != 0 : (sc.se < sc.ss || sc.se > 63 || sc.count != 1))
            return refuse(c, "has a progressive scan with a bad coefficient range");
        if (sc.al > 13 || (sc.ah != 0 && sc.al != sc.ah - 1))
            return refuse(c, "has a progressive scan with bad approximation bits");
    }
    for (int32 i = 0; i < sc.count; i++) {
        const JpegComponent& k = s->comp[sc.comp[i]];
        if (dc_scan && !(s->progressive && sc.ah != 0) && !s->dc[k.dc_table].present)
            return refuse(c, "has a scan whose DC Huffman table is missing");
        if ((!s->progressive || !dc_scan) && !s->ac[k.ac_table].present)
            return refuse(c, "has a scan whose AC Huffman table is missing");
        if (!s->quant_present[k.quant])
            return refuse(c, "has a component whose quantisation table is missing");
    }

    const int32 rows_needed = rowsneeded(s, t);
    if (s->scans == 0) {
        int32 c0, c1;
        targetcolumns(t, s->width, &c0, &c1);
        if (rows_needed <= 0 || t.y + (int64)s->height <= 0 || c0 >= c1) return -2; // nothing to write
        s->coefficient_mode = s->progressive || sc.count != s->count;
        if (s->coefficient_mode) {
            // A valid file spends at least a bit on each block's first DC value.
            int64 padded = 0, real = 0;
            for (int32 i = 0; i < s->count; i++) {
                const JpegComponent& k = s->comp[i];
                padded += (int64)k.blocks_w * k.blocks_h;
                real += (int64)((k.width + 7) / 8) * ((k.height + 7) / 8);
            }
            if (padded > JPEG_BLOCK_LIMIT) return refuse(c, "is too large to decode progressively");
            if (real > 8 * length + 64) return refuse(c, "is far too short for its size");
            std::free(s->coefs_memory);
            s->coefs_memory = (int16*)std::calloc((size_t)padded * 64, sizeof(int16));
            if (!s->coefs_memory) return refuse(c, "is too large to decode progressively");
            int16* q = s->coefs_memory;
            for (int32 i = 0; i < s->count; i++) {
                s->comp[i].coefs = q;
                q += (int64)s->comp[i].blocks_w * s->comp[i].blocks_h * 64;
            }
        }
        makeplanes(s, rows_needed);
    } else if (!s->coefficient_mode || s->scans >= JPEG_SCAN_LIMIT) {
        return -2; // decoding is over
    }
    s->scans++;

    JpegBits b;
    b.at = h + header_length - 2;
    b.end = data + length;
    b.bits = 0;
    b.count = 0;
    b.stopped = 0;
    b.past = 0;
    resetpredictions(s);
    if (s->coefficient_mode)
        coefficientscan(s, sc, &b);
    else
        directscan(s, sc, &b, t, rows_needed);
    return b.at - data;
}

void jpegfinish(JpegState* s, const ImageTarget& t) {
    const int32 rows_needed = rowsneeded(s, t);
    if (rows_needed <= 0) return;
    const int32 mcu_rows = planemcurows(s, rows_needed);
    alignas(16) int16 blk[64];
    for (int32 i = 0; i < s->count; i++) {
        JpegComponent& k = s->comp[i];
        const float* scale = s->scale[k.quant];
        for (int32 by = 0; by < mcu_rows * k.v; by++)
            for (int32 bx = 0; bx < k.blocks_w; bx++) {
                // Back to natural order.
                const int16* coef = k.coefs + ((int64)by * k.blocks_w + bx) * 64;
                for (int32 j = 0; j < 64; j++) blk[JPEG_ZIGZAG[j]] = coef[j];
                storeblock(blk, blockshape(blk), scale, k.plane + (int64)by * 8 * k.stride + bx * 8,
                           k.stride);
            }
    }
    s->planes_rows = mcu_rows * s->mcu_h;
    jpegwriterows(s, t, rows_needed);
}
