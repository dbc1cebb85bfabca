// The generator's image writers: every format the engine decodes, written from RGB or RGBA
// pictures. PNG rows take the filter that costs least and are deflated with fixed codes over
// a hash-chain match search; JPEG is baseline with Huffman tables fitted to the picture; GIF
// and CEL take a median-cut palette.
#include "tools/gen/imagewrite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "platform/bytes.h"
#include "tools/pngwrite/pngwrite.h"

namespace {

// Only the low 16 bits are written, which put32be relies on for its halves.
void put16be(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back((uint8_t)(v >> 8));
    o.push_back((uint8_t)v);
}
void put32be(std::vector<uint8_t>& o, uint32_t v) {
    put16be(o, v >> 16);
    put16be(o, v & 0xffff);
}

// ---- deflate ---------------------------------------------------------------------------------

struct LsbBits {
    std::vector<uint8_t>& out;
    uint64_t acc = 0;
    int n = 0;
    void put(uint32_t v, int count) {
        // Fewer than 8 bits wait in acc between calls. New bits are ORed in above them, so v must
        // have nothing set beyond count.
        acc |= (uint64_t)v << n;
        n += count;
        while (n >= 8) {
            out.push_back((uint8_t)acc);
            acc >>= 8;
            n -= 8;
        }
    }
    void flush() {
        // The last partial byte is filled up with zero bits.
        if (n > 0) out.push_back((uint8_t)acc);
        acc = 0;
        n = 0;
    }
};

// Deflate sends Huffman codes from their top bit, while LsbBits sends the low bit first, so codes
// are mirrored beforehand. The 8-bit code 0x30 becomes 0x0C.
uint32_t reversed(uint32_t code, int len) {
    uint32_t r = 0;
    for (int i = 0; i < len; i++) r |= ((code >> i) & 1) << (len - 1 - i);
    return r;
}

// Serves literal bytes, the end mark 256 and the length symbols from 257 on. Byte 65 gets the
// 8-bit code 0x71, and byte 144 the first 9-bit code, 0x190.
void literal(LsbBits& b, int sym) {
    if (sym < 144)
        b.put(reversed(0x30 + sym, 8), 8);
    else if (sym < 256)
        b.put(reversed(0x190 + sym - 144, 9), 9);
    else if (sym < 280)
        b.put(reversed(sym - 256, 7), 7);
    else
        b.put(reversed(0xC0 + sym - 280, 8), 8);
}

// Entry l belongs to symbol 257 + l. Together with the extra bits below it covers lengths 3 to
// 258, the last having an entry of its own.
const int LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int DIST_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs a length of 3 to 258 and a distance of 1 to 32768, or the downward scans find no proper
// entry. Length 20 uses base 19, symbol 269, with 1 in two extra bits; distance 100 uses base 97,
// code 13, with 3 in five extra bits. Extra bits are plain numbers and are not mirrored.
void match(LsbBits& b, int length, int distance) {
    int l = 28;
    while (LENGTH_BASE[l] > length) l--;
    literal(b, 257 + l);
    if (LENGTH_EXTRA[l]) b.put((uint32_t)(length - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
    int d = 29;
    while (DIST_BASE[d] > distance) d--;
    b.put(reversed((uint32_t)d, 5), 5);
    if (DIST_EXTRA[d]) b.put((uint32_t)(distance - DIST_BASE[d]), DIST_EXTRA[d]);
}

// A zlib stream of one block with the fixed codes.
std::vector<uint8_t> zlibdeflate(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out = {0x78, 0x01};
    LsbBits b{out};
    b.put(1, 1); // last block
    b.put(1, 2); // fixed codes
    constexpr int WINDOW = 32768, HASH = 1 << 15, CHAIN = 96;
    // head holds the latest position for each hash, and prev links it to older ones. prev is a
    // ring indexed by position modulo the window, so memory stays fixed for any input size.
    std::vector<int> head(HASH, -1), prev(WINDOW, -1);
    const int n = (int)in.size();
    auto hashat = [&](int i) { return ((in[i] << 10) ^ (in[i + 1] << 5) ^ in[i + 2]) & (HASH - 1); };
    auto insert = [&](int i) {
        // The hash reads three bytes, so the last two positions cannot be entered.
        if (i + 2 >= n) return;
        const int h = hashat(i);
        prev[i & (WINDOW - 1)] = head[h];
        head[h] = i;
    };
    for (int i = 0; i < n;) {
        int best = 0, dist = 0;
        if (i + 2 < n) {
            int chain = CHAIN;
            // Candidates run from nearest to farthest. Past 32767 back, a slot of prev may already
            // belong to a newer position, so the walk stops there, or after 96 candidates.
            for (int j = head[hashat(i)]; j >= 0 && i - j <= WINDOW - 1 && chain--;
                 j = prev[j & (WINDOW - 1)]) {
                int len = 0;
                // The source may overlap the bytes being matched: in a run of equal bytes,
                // distance 1 can still give length 258.
                const int most = std::min(258, n - i);
                while (len < most && in[j + len] == in[i + len]) len++;
                // Only a strictly longer match replaces the best, so equal lengths keep the
                // smaller distance, which never needs more extra bits.
                if (len > best) best = len, dist = i - j;
                if (len == most) break;
            }
        }
        if (best >= 3) {
            match(b, best, dist);
            // Positions inside the match are entered as well, so later matches can begin in the
            // middle of it.
            for (int k = 0; k < best; k++) insert(i + k);
            i += best;
        } else {
            literal(b, in[i]);
            insert(i);
            i++;
        }
    }
    // The end mark must precede the flush, and the checksum after it starts on a whole byte.
    literal(b, 256);
    b.flush();
    // The checksum covers the uncompressed input.
    put32be(out, pngadler32(in.data(), in.size()));
    return out;
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b, as PNG decoders do. For
// 10, 20 and 12 the estimate is 18, so b is returned.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

void pngchunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, (uint32_t)data.size());
    // Taken after the length field, because the CRC covers the type and the data only.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, pngcrc32(out.data() + start, out.size() - start));
}

// ---- JPEG ------------------------------------------------------------------------------------

const int ZIGZAG[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// Both base tables are in row order, as fdct uses them; they are put in zigzag order only when
// written to the file.
const int LUMA_Q[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int CHROMA_Q[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                          24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// bits[k] counts the codes of length k, with bits[0] unused, and values lists the symbols from
// short codes to long. code and size are indexed by symbol, and size 0 marks a symbol without a
// code.
struct Huffman {
    uint8_t bits[17] = {};
    std::vector<uint8_t> values;
    uint16_t code[256] = {};
    uint8_t size[256] = {};
};

// Code lengths fitted to the symbol counts, at most 16 bits, no code of all ones.
Huffman huffmanfor(const long counts[256]) {
    long freq[257];
    int codesize[257] = {}, others[257];
    for (int i = 0; i < 256; i++) freq[i] = counts[i];
    // A 257th symbol takes part with count 1. The scans below prefer the higher index on ties, so
    // it is merged first and ends among the longest codes; dropping it later frees the code of all
    // ones.
    freq[256] = 1;
    // others chains the symbols that share a subtree, with -1 at the end of a chain.
    for (int& o : others) o = -1;
    for (;;) {
        int c1 = -1, c2 = -1;
        long v = LONG_MAX;
        for (int i = 0; i < 257; i++)
            if (freq[i] && freq[i] <= v) v = freq[i], c1 = i;
        v = LONG_MAX;
        for (int i = 0; i < 257; i++)
            if (freq[i] && freq[i] <= v && i != c1) v = freq[i], c2 = i;
        // A single tree is left. At least one count must be above zero, or no lengths exist for
        // the steps below; walk gives every block a DC symbol and at least one AC symbol.
        if (c2 < 0) break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        // Joining two trees puts all their symbols one level deeper, so both chains are walked and
        // lengthened, and the second is hooked onto the end of the first.
        codesize[c1]++;
        while (others[c1] >= 0) codesize[c1 = others[c1]]++;
        others[c1] = c2;
        codesize[c2]++;
        while (others[c2] >= 0) codesize[c2 = others[c2]]++;
    }
    int bits[40] = {};
    for (int i = 0; i < 257; i++)
        if (codesize[i]) bits[codesize[i]]++;
    for (int i = 39; i > 16; i--)
        while (bits[i] > 0) {
            // Codes over 16 bits are shortened in pairs. One of the pair takes their common
            // prefix, and the other joins a shorter code that is split in two. Two codes of 17
            // bits and one of 15 become three of 16, which fill the same code space.
            int j = i - 2;
            while (bits[j] == 0) j--;
            bits[i] -= 2;
            bits[i - 1]++;
            bits[j + 1] += 2;
            bits[j]--;
        }
    int i = 16;
    while (bits[i] == 0) i--;
    bits[i]--; // the reserved symbol's code
    Huffman h;
    for (int k = 1; k <= 16; k++) h.bits[k] = (uint8_t)bits[k];
    // Sorting by the lengths before shortening is enough: counts per length come from bits, and
    // symbols with shorter codes still come first.
    for (int len = 1; len < 40; len++)
        for (int s = 0; s < 256; s++)
            if (codesize[s] == len) h.values.push_back((uint8_t)s);
    // Codes count upward within a length and shift left at the next, so a decoder can rebuild them
    // from bits and values. Lengths 2, 2 and 3 give 00, 01 and 100.
    uint32_t code = 0;
    size_t k = 0;
    for (int len = 1; len <= 16; len++) {
        for (int n = 0; n < h.bits[len]; n++, k++) {
            h.code[h.values[k]] = (uint16_t)code++;
            h.size[h.values[k]] = (uint8_t)len;
        }
        code <<= 1;
    }
    return h;
}

struct MsbBits {
    std::vector<uint8_t>& out;
    uint32_t acc = 0;
    int n = 0;
    void put(uint32_t v, int count) {
        for (int i = count - 1; i >= 0; i--) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++n == 8) {
                out.push_back((uint8_t)acc);
                // A 0xFF in the scan data would read as the start of a marker, so a zero byte
                // follows it.
                if (acc == 0xFF) out.push_back(0);
                acc = 0;
                n = 0;
            }
        }
    }
    // Pads the last byte with ones, and adds nothing when the output already ends on a whole byte.
    void flush() {
        while (n) put(1, 1);
    }
};

// The number of bits in the magnitude: 0 gives 0, -3 gives 2 and 5 gives 3.
int category(int v) {
    int a = v < 0 ? -v : v, s = 0;
    while (a) a >>= 1, s++;
    return s;
}

struct Dct {
    // Cosine factors by frequency, then sample, scaled by 8192 so the transform itself runs in
    // integers.
    int64_t t[8][8];
    Dct() {
        const double pi = 3.14159265358979323846;
        for (int u = 0; u < 8; u++)
            for (int x = 0; x < 8; x++)
                t[u][x] =
                    std::lround((u ? 0.5 : std::sqrt(0.125)) * std::cos((2 * x + 1) * u * pi / 16) * 8192);
    }
};

// Quantised coefficients of one block in zigzag order.
void fdct(const int in[64], const int q[64], int out[64]) {
    // Built on the first call and shared by all later ones.
    static const Dct dct;
    int64_t rows[64];
    for (int y = 0; y < 8; y++)
        for (int u = 0; u < 8; u++) {
            int64_t s = 0;
            for (int x = 0; x < 8; x++) s += (int64_t)in[y * 8 + x] * dct.t[u][x];
            rows[y * 8 + u] = s;
        }
    for (int v = 0; v < 8; v++)
        for (int u = 0; u < 8; u++) {
            int64_t s = 0;
            for (int y = 0; y < 8; y++) s += dct.t[v][y] * rows[y * 8 + u];
            // Each of the two passes scales by 2 to the 13th, so shifting the divisor by 26
            // removes the scale and quantises in one division. A flat block of 100 has a DC of
            // about 800, which a step of 16 turns into 50.
            const int64_t d = (int64_t)q[v * 8 + u] << 26;
            // Rounds halves away from zero, so opposite inputs give opposite coefficients.
            const int64_t r = s >= 0 ? (s + d / 2) / d : -((-s + d / 2) / d);
            out[v * 8 + u] = (int)r;
        }
    // A separate copy is needed because out is both the source and the target of the reordering.
    int z[64];
    for (int k = 0; k < 64; k++) z[k] = out[ZIGZAG[k]];
    for (int k = 0; k < 64; k++) out[k] = z[k];
}

void dht(std::vector<uint8_t>& o, int cls, int id, const Huffman& h) {
    o.push_back((uint8_t)(cls << 4 | id));
    o.insert(o.end(), h.bits + 1, h.bits + 17);
    o.insert(o.end(), h.values.begin(), h.values.end());
}

// ---- palettes --------------------------------------------------------------------------------

struct Box {
    // A half-open range of the colour array that quantise sorts and splits.
    int begin, end;
};

// Finds the channel with the widest spread, the lower one on a tie. Colours in the array are
// distinct, so a result of 0 means the box holds one colour at most and cannot be split.
int boxrange(const std::vector<uint32_t>& c, const Box& b, int* channel) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int i = b.begin; i < b.end; i++)
        for (int k = 0; k < 3; k++) {
            const int v = (int)(c[(size_t)i] >> (16 - 8 * k) & 255);
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    int best = 0;
    *channel = 0;
    for (int k = 0; k < 3; k++)
        if (hi[k] - lo[k] > best) best = hi[k] - lo[k], *channel = k;
    return best;
}

void rle(std::vector<uint8_t>& out, const uint8_t* line, int n) {
    for (int i = 0; i < n;) {
        int run = 1;
        while (i + run < n && run < 63 && line[i + run] == line[i]) run++;
        // A byte with its top two bits set is read as a run length, so such values need a length
        // even when alone: 0xC5 becomes 0xC1 0xC5. The six remaining bits limit a run to 63.
        if (run > 1 || line[i] >= 0xC0) out.push_back((uint8_t)(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

} // namespace

std::vector<uint8_t> pngdeflated(const uint8_t* pixels, int width, int height, int channels) {
    std::vector<uint8_t> out;
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return out;
    const size_t row = (size_t)width * channels;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * height);
    std::vector<uint8_t> trial(row), best(row);
    for (int y = 0; y < height; y++) {
        const uint8_t* cur = pixels + y * row;
        // The first row has no row above and is predicted from zeros.
        const uint8_t* up = y ? cur - row : nullptr;
        long best_cost = LONG_MAX;
        int best_filter = 0;
        for (int f = 0; f < 5; f++) {
            long cost = 0;
            for (size_t i = 0; i < row; i++) {
                // Neighbours come from the unfiltered picture and lie one whole pixel back, so
                // each channel is predicted from its own kind.
                const int a = i >= (size_t)channels ? cur[i - channels] : 0, b = up ? up[i] : 0,
                          c = up && i >= (size_t)channels ? up[i - channels] : 0;
                const int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
                trial[i] = (uint8_t)(cur[i] - pred);
                // Differences wrap modulo 256 and are weighed as signed bytes, so 255 costs 1 as a
                // step of -1.
                cost += std::abs((int)(int8_t)trial[i]);
            }
            // On equal cost the lower filter number stays.
            if (cost < best_cost) best_cost = cost, best_filter = f, best = trial;
        }
        raw.push_back((uint8_t)best_filter);
        raw.insert(raw.end(), best.begin(), best.end());
    }
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    out.assign(signature, signature + 8);
    std::vector<uint8_t> ihdr;
    put32be(ihdr, (uint32_t)width);
    put32be(ihdr, (uint32_t)height);
    ihdr.insert(ihdr.end(), {8, (uint8_t)(channels == 4 ? 6 : 2), 0, 0, 0});
    pngchunk(out, "IHDR", ihdr);
    pngchunk(out, "IDAT", zlibdeflate(raw));
    pngchunk(out, "IEND", {});
    return out;
}

// Works in two stages: all blocks are transformed and quantised first, then walked twice, once to
// count symbols and once to write them. The Huffman tables stand ahead of the scan, so the counts
// must be complete before any scan data is written.
std::vector<uint8_t> jpegencode(const uint8_t* rgb, int width, int height, int quality) {
    std::vector<uint8_t> out;
    if (!rgb || width <= 0 || height <= 0 || width > 65535 || height > 65535) return out;
    quality = std::clamp(quality, 1, 100);
    // A percentage for the base tables: quality 25 gives 200, 50 gives 100 and 75 gives 50.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    int q[2][64];
    for (int i = 0; i < 64; i++) {
        // The lower limit keeps fdct from dividing by zero at quality 100, where scale is 0; the
        // upper one fits a byte. At quality 75 the base value 16 becomes 8.
        q[0][i] = std::clamp((LUMA_Q[i] * scale + 50) / 100, 1, 255);
        q[1][i] = std::clamp((CHROMA_Q[i] * scale + 50) / 100, 1, 255);
    }
    // The coefficients of every block, components interleaved block by block.
    const int bw = (width + 7) / 8, bh = (height + 7) / 8;
    std::vector<int> coeffs((size_t)bw * bh * 3 * 64);
    for (int by = 0; by < bh; by++)
        for (int bx = 0; bx < bw; bx++) {
            int plane[3][64];
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++) {
                    // Blocks past the right or bottom edge repeat the last column or row.
                    const int sx = std::min(bx * 8 + x, width - 1), sy = std::min(by * 8 + y, height - 1);
                    const uint8_t* p = rgb + ((size_t)sy * width + sx) * 3;
                    const int r = p[0], g = p[1], b = p[2];
                    // The weights add up to 65536, so white stays exactly 255.
                    const int yy = (19595 * r + 38470 * g + 7471 * b + 32768) >> 16;
                    // The chroma weights add up to zero, so any grey gives 128. Full blue would
                    // reach 255.5; adding 32767 and not 32768 makes it 255.
                    const int cb =
                        std::clamp((-11059 * r - 21709 * g + 32768 * b + (128 << 16) + 32767) >> 16, 0, 255);
                    const int cr =
                        std::clamp((32768 * r - 27439 * g - 5329 * b + (128 << 16) + 32767) >> 16, 0, 255);
                    plane[0][y * 8 + x] = yy - 128;
                    plane[1][y * 8 + x] = cb - 128;
                    plane[2][y * 8 + x] = cr - 128;
                }
            for (int c = 0; c < 3; c++)
                fdct(plane[c], q[c ? 1 : 0], &coeffs[(((size_t)by * bw + bx) * 3 + c) * 64]);
        }
    // Symbol counts, then tables fitted to them.
    long dc_count[2][256] = {}, ac_count[2][256] = {};
    // Counting and writing share this walk, so every symbol written was counted and has a code.
    auto walk = [&](auto&& dc_symbol, auto&& ac_symbol) {
        // DC values are coded as differences from the previous block of the same component, and
        // each walk starts again from zero.
        int last[3] = {0, 0, 0};
        for (size_t b = 0; b < coeffs.size() / 64; b++) {
            const int c = (int)(b % 3), t = c ? 1 : 0;
            const int* z = &coeffs[b * 64];
            const int diff = z[0] - last[c];
            last[c] = z[0];
            dc_symbol(t, diff);
            int run = 0;
            for (int k = 1; k < 64; k++) {
                if (z[k] == 0) {
                    run++;
                    continue;
                }
                while (run > 15) ac_symbol(t, 0xF0, 0), run -= 16;
                // Zeros before the coefficient go in the high half and its bit count in the low
                // half: three zeros and then 5 give 0x33. Longer gaps were first reduced by 0xF0
                // symbols of 16 zeros each.
                ac_symbol(t, run << 4 | category(z[k]), z[k]);
                run = 0;
            }
            // Trailing zeros collapse into one end-of-block symbol; a block whose last coefficient
            // is nonzero has none.
            if (run) ac_symbol(t, 0x00, 0);
        }
    };
    walk([&](int t, int diff) { dc_count[t][category(diff)]++; },
         [&](int t, int sym, int) { ac_count[t][sym]++; });
    const Huffman dc[2] = {huffmanfor(dc_count[0]), huffmanfor(dc_count[1])};
    const Huffman ac[2] = {huffmanfor(ac_count[0]), huffmanfor(ac_count[1])};

    out = {0xFF, 0xD8, 0xFF, 0xE0};
    put16be(out, 16);
    out.insert(out.end(), {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    out.insert(out.end(), {0xFF, 0xDB});
    // Segment lengths include their own two bytes but not the marker.
    put16be(out, 2 + 2 * 65);
    for (int t = 0; t < 2; t++) {
        out.push_back((uint8_t)t);
        for (int k = 0; k < 64; k++) out.push_back((uint8_t)q[t][ZIGZAG[k]]);
    }
    out.insert(out.end(), {0xFF, 0xC0});
    put16be(out, 17);
    out.push_back(8);
    put16be(out, (uint32_t)height);
    put16be(out, (uint32_t)width);
    out.push_back(3);
    // All components use 1 by 1 sampling, which matches the one-block-each interleaving of coeffs.
    // Component 1 takes table 0 and the other two share table 1.
    for (int c = 0; c < 3; c++) out.insert(out.end(), {(uint8_t)(c + 1), 0x11, (uint8_t)(c ? 1 : 0)});
    std::vector<uint8_t> tables;
    for (int t = 0; t < 2; t++) {
        dht(tables, 0, t, dc[t]);
        dht(tables, 1, t, ac[t]);
    }
    out.insert(out.end(), {0xFF, 0xC4});
    put16be(out, (uint32_t)(2 + tables.size()));
    out.insert(out.end(), tables.begin(), tables.end());
    out.insert(out.end(), {0xFF, 0xDA});
    put16be(out, 12);
    out.insert(out.end(), {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
    MsbBits bits{out};
    walk(
        [&](int t, int diff) {
            const int s = category(diff);
            bits.put(dc[t].code[s], dc[t].size[s]);
            // Negative values are sent as v - 1 in s bits, so their top bit is 0: with two bits, 3
            // is sent as 11 and -3 as 00.
            if (s) bits.put((uint32_t)(diff < 0 ? diff - 1 : diff) & ((1u << s) - 1), s);
        },
        [&](int t, int sym, int v) {
            bits.put(ac[t].code[sym], ac[t].size[sym]);
            // Both 0xF0 and the end-of-block symbol have a low half of 0, so no value bits follow
            // them.
            const int s = sym & 15;
            if (s) bits.put((uint32_t)(v < 0 ? v - 1 : v) & ((1u << s) - 1), s);
        });
    // Partial bits must be out before the end marker is appended to the same vector.
    bits.flush();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// Median cut: the distinct colours are split into boxes, each box gives one palette entry, and
// every pixel takes the nearest entry. Pixels with alpha below 128 take no part and keep index -1.
Quantised quantise(const uint8_t* pixels, int count, int channels, int colours, int bits) {
    Quantised r;
    r.index.assign((size_t)count, -1);
    std::vector<uint32_t> c;
    for (int i = 0; i < count; i++) {
        const uint8_t* p = pixels + (size_t)i * channels;
        if (channels == 4 && p[3] < 128) continue;
        c.push_back((uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]);
    }
    std::sort(c.begin(), c.end());
    // A colour counts once however many pixels have it, so large flat areas do not pull the
    // palette towards them.
    c.erase(std::unique(c.begin(), c.end()), c.end());
    std::vector<Box> boxes;
    if (!c.empty()) boxes.push_back({0, (int)c.size()});
    while ((int)boxes.size() < colours) {
        int pick = -1, widest = 0, channel = 0;
        for (size_t b = 0; b < boxes.size(); b++) {
            int ch;
            const int w = boxrange(c, boxes[b], &ch);
            if (w > widest) widest = w, pick = (int)b, channel = ch;
        }
        // Every box is down to one colour, so the palette may end up with fewer entries than asked
        // for.
        if (pick < 0) break;
        Box& b = boxes[(size_t)pick];
        const int shift = 16 - 8 * channel;
        std::sort(c.begin() + b.begin, c.begin() + b.end, [shift](uint32_t x, uint32_t y) {
            const uint32_t a = x >> shift & 255, d = y >> shift & 255;
            // Ties fall back to the whole colour, so the order is fully determined and the output
            // repeatable.
            return a != d ? a < d : x < y;
        });
        // The chosen box has at least two colours, so both halves are nonempty and the mean below
        // never divides by zero.
        const int mid = (b.begin + b.end) / 2;
        boxes.push_back({mid, b.end});
        // Indexed afresh because push_back may have moved the boxes and left b dangling.
        boxes[(size_t)pick].end = mid;
    }
    const int top = (1 << bits) - 1;
    for (const Box& b : boxes) {
        long sum[3] = {0, 0, 0};
        for (int i = b.begin; i < b.end; i++)
            for (int k = 0; k < 3; k++) sum[k] += (long)(c[(size_t)i] >> (16 - 8 * k) & 255);
        const long n = b.end - b.begin;
        for (int k = 0; k < 3; k++) {
            const long mean = (sum[k] + n / 2) / n;
            // Rescales the mean to the requested depth: with 6 bits 255 becomes 63, and with 8
            // bits it is unchanged.
            r.palette.push_back((uint8_t)((mean * top + 127) / 255));
        }
    }
    // The colours as the decoder makes them of the stored components.
    const int factor = bits == 8 ? 1 : 4;
    // The palette search runs once per distinct colour, and repeated pixels reuse the answer.
    std::unordered_map<uint32_t, int> nearest;
    for (int i = 0; i < count; i++) {
        const uint8_t* p = pixels + (size_t)i * channels;
        if (channels == 4 && p[3] < 128) continue;
        const uint32_t key = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
        auto it = nearest.find(key);
        if (it == nearest.end()) {
            int best = 0;
            long best_d = LONG_MAX;
            for (size_t e = 0; e < r.palette.size() / 3; e++) {
                long d = 0;
                for (int k = 0; k < 3; k++) {
                    const long v = (long)r.palette[e * 3 + k] * factor - p[k];
                    d += v * v;
                }
                if (d < best_d) best_d = d, best = (int)e;
            }
            it = nearest.emplace(key, best).first;
        }
        r.index[(size_t)i] = it->second;
    }
    return r;
}

std::vector<uint8_t> gifencode(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || width > 65535 || height > 65535) return out;
    const int count = width * height;
    // Asking for 255 colours keeps index 255 free for transparent pixels.
    const Quantised q = quantise(rgba, count, 4, 255, 8);
    bool clear = false;
    for (int i : q.index) clear = clear || i < 0;
    out = {'G', 'I', 'F', '8', '9', 'a'};
    appendle16(out, (uint32_t)width);
    appendle16(out, (uint32_t)height);
    out.insert(out.end(), {0xF7, 0, 0});
    std::vector<uint8_t> table = q.palette;
    // The header announces 256 entries, so a shorter palette is padded with zeros.
    table.resize(768, 0);
    out.insert(out.end(), table.begin(), table.end());
    if (clear) out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, 255, 0});
    out.push_back(0x2C);
    appendle32(out, 0);
    appendle16(out, (uint32_t)width);
    appendle16(out, (uint32_t)height);
    out.push_back(0);
    out.push_back(8);

    // LZW, keeping the decoder's code size in step: it adds a code for every code it reads
    // after the first following a clear, one step behind the encoder.
    std::vector<uint8_t> data;
    LsbBits bits{data};
    constexpr int CLEAR = 256, STOP = 257;
    std::unordered_map<uint32_t, int> dict;
    int next = 258, dec_next = 258, dec_size = 9;
    bool dec_first = true;
    auto emit = [&](int code) {
        // The code goes out at the current size before any change of state, so a clear code is
        // still written at the old width.
        bits.put((uint32_t)code, dec_size);
        if (code == CLEAR) {
            dec_next = 258, dec_size = 9, dec_first = true;
            return;
        }
        // The first code after a clear has no predecessor to extend, so the decoder adds no entry
        // for it.
        if (dec_first) {
            dec_first = false;
            return;
        }
        if (dec_next < 4096) {
            dec_next++;
            // Once 512 is reached, code 511 is taken and the next code needs 10 bits. Growth stops
            // at 12 bits.
            if (dec_next == 1 << dec_size && dec_size < 12) dec_size++;
        }
    };
    emit(CLEAR);
    int w = q.index[0] < 0 ? 255 : q.index[0];
    for (int i = 1; i < count; i++) {
        const int c = q.index[(size_t)i] < 0 ? 255 : q.index[(size_t)i];
        // Prefix codes stay below 4096 and pixels below 256, so the pair maps to a unique key.
        const uint32_t key = (uint32_t)w << 8 | (uint32_t)c;
        auto it = dict.find(key);
        if (it != dict.end()) {
            w = it->second;
            continue;
        }
        emit(w);
        dict.emplace(key, next++);
        // All 12-bit codes are used up, so both sides start over. w is not lost: its code is
        // already out, and the next string begins with c.
        if (next == 4096) {
            emit(CLEAR);
            dict.clear();
            next = 258;
        }
        w = c;
    }
    // The last string is still pending when the loop ends.
    emit(w);
    emit(STOP);
    bits.flush();
    // Data goes out in blocks of at most 255 bytes with a length byte each; the zero length after
    // the loop ends them.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back((uint8_t)n);
        out.insert(out.end(), data.begin() + (long)at, data.begin() + (long)(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

std::vector<uint8_t> bmpencode(const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> out;
    if (!rgb || width <= 0 || height <= 0) return out;
    // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
    const uint32_t line = ((uint32_t)width * 3 + 3) & ~3u, image = line * (uint32_t)height;
    out = {'B', 'M'};
    appendle32(out, 54 + image);
    appendle32(out, 0);
    appendle32(out, 54);
    appendle32(out, 40);
    appendle32(out, (uint32_t)width);
    appendle32(out, (uint32_t)height);
    appendle16(out, 1);
    appendle16(out, 24);
    appendle32(out, 0);
    appendle32(out, image);
    appendle32(out, 2835);
    appendle32(out, 2835);
    appendle32(out, 0);
    appendle32(out, 0);
    // A positive height in the header means the bottom row is stored first.
    for (int y = height - 1; y >= 0; y--) {
        for (int x = 0; x < width; x++) {
            const uint8_t* p = rgb + ((size_t)y * width + x) * 3;
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
        out.resize(out.size() + (line - (uint32_t)width * 3), 0);
    }
    return out;
}

std::vector<uint8_t> pcxencode(const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> out;
    // Odd widths are refused: the bytes per line written at offset 66 equal the width, and PCX
    // wants that number even.
    if (!rgb || width <= 0 || height <= 0 || (width & 1) || width > 65535 || height > 65535) return out;
    out.assign(128, 0);
    out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = 8;
    auto set16 = [&](size_t at, uint32_t v) { out[at] = (uint8_t)v, out[at + 1] = (uint8_t)(v >> 8); };
    // The header holds the last column and row, not the size.
    set16(8, (uint32_t)width - 1);
    set16(10, (uint32_t)height - 1);
    set16(12, 72);
    set16(14, 72);
    out[65] = 3;
    set16(66, (uint32_t)width);
    set16(68, 1);
    std::vector<uint8_t> plane((size_t)width);
    for (int y = 0; y < height; y++)
        for (int k = 0; k < 3; k++) {
            // Every row is stored as its red, green and blue lines in turn, and each is packed
            // alone, so runs never cross a plane or a row.
            for (int x = 0; x < width; x++) plane[(size_t)x] = rgb[((size_t)y * width + x) * 3 + k];
            rle(out, plane.data(), width);
        }
    return out;
}

std::vector<uint8_t> tgaencode(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || width > 65535 || height > 65535) return out;
    out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    appendle16(out, (uint32_t)width);
    appendle16(out, (uint32_t)height);
    out.push_back(32);
    out.push_back(0x28); // first row at the top, 8 alpha bits
    auto pixel = [&](int y, int x) { return rgba + ((size_t)y * width + x) * 4; };
    auto same = [&](int y, int a, int b) { return std::equal(pixel(y, a), pixel(y, a) + 4, pixel(y, b)); };
    auto put = [&](const uint8_t* p) { out.insert(out.end(), {p[2], p[1], p[0], p[3]}); };
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 128 && same(y, x, x + run)) run++;
            if (run > 1) {
                // The top bit marks a run and the other seven hold the count less one, hence the
                // limit of 128.
                out.push_back((uint8_t)(0x80 | (run - 1)));
                put(pixel(y, x));
                x += run;
                continue;
            }
            int raw = 1;
            // A raw packet stops before a pixel equal to its successor, leaving the pair to a run.
            // For A B C C it takes A and B, and C C follows as a run. Packets never cross rows.
            while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(y, x + raw, x + raw + 1)))
                raw++;
            out.push_back((uint8_t)(raw - 1));
            for (int k = 0; k < raw; k++) put(pixel(y, x + k));
            x += raw;
        }
    return out;
}

std::vector<uint8_t> celencode(const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> out;
    if (!rgb || width <= 0 || height <= 0 || width > 65535 || height > 65535) return out;
    // Three channels mean no transparent pixels, so no index is -1 and each fits a byte. Palette
    // components are stored with 6 bits.
    const Quantised q = quantise(rgb, width * height, 3, 256, 6);
    out.assign(32, 0);
    out[0] = 0x19, out[1] = 0x91;
    out[2] = (uint8_t)width, out[3] = (uint8_t)(width >> 8);
    out[4] = (uint8_t)height, out[5] = (uint8_t)(height >> 8);
    out[10] = 8;
    const uint32_t size = (uint32_t)width * (uint32_t)height;
    for (int k = 0; k < 4; k++) out[12 + (size_t)k] = (uint8_t)(size >> (8 * k));
    std::vector<uint8_t> palette = q.palette;
    // Padded to 256 entries so the pixels begin at a fixed offset of 800.
    palette.resize(768, 0);
    out.insert(out.end(), palette.begin(), palette.end());
    for (int i : q.index) out.push_back((uint8_t)i);
    return out;
}
