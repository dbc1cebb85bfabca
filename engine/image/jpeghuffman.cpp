// JPEG Huffman tables: canonical codes from their counts, a first-level look-up for short codes
// (and for short AC codes with their value bits), and bounds for the longer ones.
#include "engine/image/jpeg.h"

#include <cstring>

const uint8 JPEG_ZIGZAG[64 + 16] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
                                    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

int jpegbuildhuffman(JpegHuffman* h, const uint8 counts[16], const uint8* values, int32 total, int ac) {
    std::memset(h->fast, 0, sizeof h->fast);
    std::memset(h->fast_ac, 0, sizeof h->fast_ac);
    std::memcpy(h->values, values, (size_t)total);
    uint32 code = 0;
    int32 index = 0;
    for (int32 len = 1; len <= 16; len++) {
        const int32 n = counts[len - 1];
        h->offset[len] = index - (int32)code;
        for (int32 k = 0; k < n; k++, code++, index++) {
            if (code >= (1u << len)) return -1; // more codes than the length allows
            if (len <= JPEG_FAST_BITS) {
                const int32 shift = JPEG_FAST_BITS - len;
                const uint8 symbol = values[index];
                for (uint32 i = code << shift; i < (code + 1) << shift; i++) {
                    h->fast[i] = (uint16)(len << 8 | symbol);
                    const int32 run = symbol >> 4, size = symbol & 15;
                    if (ac && size && len + size <= JPEG_FAST_BITS) {
                        int32 v = (int32)(i >> (shift - size)) & ((1 << size) - 1);
                        if (v < 1 << (size - 1)) v -= (1 << size) - 1;
                        h->fast_ac[i] = v * 65536 + run * 256 + len + size;
                    } else if (ac && symbol == 0) {
                        h->fast_ac[i] = JPEG_FAST_END | len;
                    }
                }
            }
        }
        h->maxcode[len] = code << (16 - len); // first code past this length, left-aligned
        code <<= 1;
    }
    h->maxcode[17] = 0xFFFFFFFFu;
    h->present = 1;
    return 0;
}
