// What the JPEG decoder's parts share: Huffman tables with their fast look-ups, the frame and its
// components, the bit reader over entropy-coded data, and the steps from scans to pixels.
#pragma once

#include "engine/image/context.h"

#include <vector>

constexpr int32 JPEG_FAST_BITS = 10;
constexpr int32 JPEG_FAST_END = 0x1000;
constexpr int32 JPEG_COMPONENT_LIMIT = 4;
// Coefficient blocks kept for progressive and multi-scan images (64 int16 each): 512 MiB.
constexpr int64 JPEG_BLOCK_LIMIT = 1 << 22;
// Scans decoded per image; a stream of empty scans cannot keep the decoder busy for long.
constexpr int32 JPEG_SCAN_LIMIT = 256;

struct JpegHuffman {
    int32 present;
    // First level: length << 8 | symbol for codes up to JPEG_FAST_BITS bits, 0 for longer ones.
    uint16 fast[1 << JPEG_FAST_BITS];
    // AC tables: codes whose run, size and value bits all fit JPEG_FAST_BITS bits, decoded in one
    // step: value << 16 | run << 8 | bits used; JPEG_FAST_END | bits for the end of the block;
    // 0 when the code does not fit.
    int32 fast_ac[1 << JPEG_FAST_BITS];
    // Longer codes: maxcode[l] is the largest code of length l, left-aligned in 32 bits
    // (0xFFFFFFFF after the last length); offset[l] turns a code of length l into its index.
    uint32 maxcode[18];
    int32 offset[17];
    uint8 values[256];
};

struct JpegComponent {
    int32 id;
    int32 h, v;               // sampling factors
    int32 quant;              // quantisation table
    int32 width, height;      // samples
    int32 blocks_w, blocks_h; // blocks of the padded grid (whole MCUs)
    int32 dc_table, ac_table; // of the current scan
    int32 dc_pred;
    int16* coefs; // coefficient mode: blocks_w * blocks_h blocks of 64
    uint8* plane; // samples, planes_rows rows of blocks_w * 8
    int32 stride;
};

// Entropy-coded data, read most significant bit first, with stuffed zero bytes removed. At a
// marker or the end of the data it feeds zero bits and counts them, so a decoder can tell when
// it has used bits that were never there.
struct JpegBits {
    const uint8* at;
    const uint8* end;
    uint64 bits; // the next bit is bit 63
    int32 count;
    int32 stopped; // a marker or the end was reached
    int32 past;    // zero bytes fed since
};

struct JpegState {
    JpegHuffman dc[4], ac[4];
    uint16 quant[4][64];            // natural order
    alignas(16) float scale[4][64]; // each quantiser times the transform's scale factor
    int32 quant_present[4];
    int32 frame; // a frame header was read
    int32 progressive;
    int32 width, height;
    int32 count; // components
    JpegComponent comp[JPEG_COMPONENT_LIMIT];
    int32 hmax, vmax;
    int32 mcu_w, mcu_h, mcus_x, mcus_y;
    int32 restart_interval;
    int32 adobe, transform; // an Adobe marker and its colour transform
    int32 unsupported;      // a frame of a coding process this decoder does not do
    int32 scans;
    int32 coefficient_mode; // scans go to coefficients, pixels come at the end
    int32 direct_done;      // the single scan of a direct-mode image is done
    int32 eobrun;
    int32 planes_rows;             // output rows whose MCU rows are in the planes
    int32 rows_done;               // output rows written so far
    int16* coefs_memory = nullptr; // calloc'd: large stores cost only the pages they touch
    std::vector<uint8> planes;
    std::vector<uint8> upsampled; // a row of each component at full resolution, and scratch
    std::vector<int16> colsum;
    ~JpegState();
};

extern const uint8 JPEG_ZIGZAG[64 + 16]; // natural index of the k-th coefficient (padded)

// Builds a table from its 16 counts and the symbol values; -1 for a bad table.
int jpegbuildhuffman(JpegHuffman* h, const uint8 counts[16], const uint8* values, int32 total, int ac);

// Decodes the scan whose header is at `at` (after the length); returns the offset where the
// entropy-coded data ends, -1 with c->fault set, or -2 when decoding is over (nothing to write,
// or no further scan is needed).
int64 jpegscan(JpegState* s, const uint8* data, int64 length, int64 at, int64 header_length,
               const ImageTarget& t, ImageContext* c);
// Coefficient mode, after the last scan: inverse transform and write the pixels.
void jpegfinish(JpegState* s, const ImageTarget& t);
// Direct mode: write output rows up to `rows` (at most the image height) from the planes.
void jpegwriterows(JpegState* s, const ImageTarget& t, int32 rows);
// The factors jpegidct multiplies the coefficients by, from a quantisation table.
void jpegscales(const uint16* quant, float* scale);
// Inverse DCT of one block of quantised coefficients (natural order) into 8 x 8 samples; low
// when only rows and columns 0 to 3 hold coefficients.
void jpegidct(const int16* coefs, const float* scale, int low, uint8* out, int32 stride);
// A level-shifted value as a sample, rounded and clamped exactly as jpegidct does it.
uint8 jpegsample(float v);
