// The PNG decoder against libpng on files libpng writes: every colour type and bit depth, Adam7,
// every filter, tRNS; against ImageMagick on files it writes; and the refusals and the early stop.
#include "tests/engine/image/imagefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

// Checks one file against libpng's own reading of it. The fatal checks return from this helper
// only, so a caller's loops go on to the next layout and one run reports each layout that fails.
void expectsame(const Bytes& file, const std::string& what) {
    ASSERT_FALSE(file.empty()) << what;
    int w = 0, h = 0;
    const Pixels want = pngrefdecode(file, &w, &h);
    const Decoded got = decode(file);
    // The result and both sizes are settled before the pixel loop, which indexes got.pixels by the
    // length of want.
    ASSERT_EQ(got.result, 0) << what << ": " << got.fault;
    ASSERT_EQ(got.w, w) << what;
    ASSERT_EQ(got.h, h) << what;
    EXPECT_TRUE(got.guard_intact) << what;
    // The message turns the index back into column and row: with w = 9, index 20 is pixel 2,2.
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_EQ(got.pixels[i], want[i]) << what << " pixel " << i % w << "," << i / w;
}

std::string describe(const PngLayout& s, int w, int h) {
    return "colour " + std::to_string(s.colour) + " depth " + std::to_string(s.depth) + " interlace " +
           std::to_string(s.interlace) + " filter " + std::to_string(s.filter) + " " + std::to_string(w) +
           "x" + std::to_string(h);
}

TEST(Png, EveryColourTypeDepthAndInterlaceMatchesLibpng) {
    // Pairs of colour type and bit depth, the 15 that PNG allows: 0 is grey, 2 RGB, 3 palette, 4
    // grey with alpha and 6 RGBA.
    const int kinds[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                            {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    // The small sizes leave some Adam7 passes empty: 1x1 has pixels in the first pass only. The
    // odd widths make packed rows end inside a byte: 9 pixels of 1 bit take two bytes, with 7 bits
    // unused.
    const int sizes[][2] = {{1, 1}, {3, 2}, {9, 17}, {37, 23}};
    for (auto& k : kinds)
        for (int interlace = 0; interlace < 2; interlace++)
            for (auto& sz : sizes) {
                PngLayout layout;
                layout.colour = k[0];
                layout.depth = k[1];
                layout.interlace = interlace;
                const Pixels picture = testpicture(sz[0], sz[1], k[0] + k[1], true);
                expectsame(pngref(picture, sz[0], sz[1], layout), describe(layout, sz[0], sz[1]));
            }
}

TEST(Png, EveryFilterTypeAtEveryPixelWidth) {
    // Byte distances 1 (grey), 2, 3, 4, 6 and 8.
    const int kinds[][2] = {{0, 4}, {4, 8}, {2, 8}, {6, 8}, {2, 16}, {6, 16}};
    // A filter predicts from the byte one whole pixel to the left, rounded up to 1 when pixels are
    // smaller than a byte. 4-bit grey therefore has distance 1, and 16-bit RGBA has 4 * 2 = 8.
    for (auto& k : kinds)
        for (int filter = 0; filter < 5; filter++)
            for (int interlace = 0; interlace < 2; interlace++) {
                PngLayout layout;
                layout.colour = k[0];
                layout.depth = k[1];
                layout.filter = filter;
                layout.interlace = interlace;
                // At 4 bits, 33 pixels fill 16 bytes and half of a 17th, so the filters also run
                // over a partly used last byte.
                const Pixels picture = testpicture(33, 19, filter, true);
                expectsame(pngref(picture, 33, 19, layout), describe(layout, 33, 19));
            }
}

TEST(Png, TransparencyChunks) {
    const Pixels picture = testpicture(24, 16, 5, false);
    PngLayout palette;
    palette.colour = 3;
    palette.palette_size = 200;
    palette.trns_alpha = {0, 10, 128, 255, 7}; // shorter than the palette: the rest stay opaque
    expectsame(pngref(picture, 24, 16, palette), "palette with a short tRNS");

    // A transparent grey or RGB value, taken from pixel (5, 3).
    const uint32 p = picture[3 * 24 + 5];
    // Pixels are 0xAARRGGBB. The green value g also serves as the grey level in the keys below.
    const int g = (int)(p >> 8 & 255), r = (int)(p >> 16 & 255), b = (int)(p & 255);
    // A tRNS key is a sample at the file's own depth, so each is derived from the 8-bit value. For
    // g = 200 the key is 200 at 8 bits, 200 >> 6 = 3 at 2 bits, and 200 * 256 + (1405 & 255) =
    // 51325 at 16 bits. The 16-bit formula has to agree with how pngref widens a sample, or the
    // key would miss the pixel it was taken from.
    const struct {
        int colour, depth, grey, rgb[3];
    } keys[] = {
        {0, 8, g, {-1}},
        {0, 2, g >> 6, {-1}},
        {0, 16, g * 256 + ((g * 7 + 5) & 255), {-1}},
        {2, 8, -1, {r, g, b}},
        {2,
         16,
         -1,
         {r * 256 + ((r * 7 + 5) & 255), g * 256 + ((g * 7 + 5) & 255), b * 256 + ((b * 7 + 5) & 255)}},
    };
    for (auto& k : keys) {
        PngLayout layout;
        layout.colour = k.colour;
        layout.depth = k.depth;
        layout.trns_grey = k.grey;
        // An initialiser of {-1} sets the first element only, so the grey layouts receive -1, 0, 0
        // here.
        for (int i = 0; i < 3; i++) layout.trns_rgb[i] = k.rgb[i];
        const Bytes file = pngref(picture, 24, 16, layout);
        expectsame(file, describe(layout, 24, 16) + " with a transparent value");
        const Decoded d = decode(file);
        // Agreement with libpng would also hold if the key matched no pixel at all, so this checks
        // that the chosen pixel really came out with alpha 0.
        EXPECT_EQ(d.pixels[3 * 24 + 5] >> 24, 0u) << describe(layout, 24, 16);
    }
}

TEST(Png, OneBitGreyIsBlackAndWhite) {
    Pixels picture(8 * 2, 0xFF000000u);
    // The index runs on through both rows of 8, so the white columns are 0, 3, 6 in the first row
    // and 1, 4, 7 in the second.
    for (int i = 0; i < 16; i += 3) picture[(size_t)i] = 0xFFFFFFFFu;
    PngLayout layout;
    layout.colour = 0;
    layout.depth = 1;
    const Decoded d = decode(pngref(picture, 8, 2, layout));
    ASSERT_EQ(d.result, 0);
    // A 1-bit sample has to be stretched to the full range, 1 becoming 255, and the missing alpha
    // has to read as opaque.
    for (int i = 0; i < 16; i++) EXPECT_EQ(d.pixels[(size_t)i], i % 3 == 0 ? 0xFFFFFFFFu : 0xFF000000u) << i;
}

TEST(Png, ImageMagickFilesMatchItsOwnDecode) {
    const Pixels picture = testpicture(41, 27, 9, true);
    const std::string src = tempfile("magick_src.pam");
    writepam(src, picture, 41, 27);
    const char* options[] = {
        "",         "-interlace PNG", "-type Palette", "-type Grayscale -depth 16", "-type PaletteAlpha",
        "-depth 16"};
    for (const char* o : options) {
        // Every option writes to the same name, so the file is decoded both ways before the next
        // pass replaces it.
        const std::string out = tempfile("magick.png");
        ASSERT_TRUE(magick(src + " " + o + " " + out)) << o;
        const Pixels want = magickdecode(out, 41, 27);
        ASSERT_FALSE(want.empty()) << o;
        const Decoded got = decode(readbytes(out));
        ASSERT_EQ(got.result, 0) << o << ": " << got.fault;
        // ImageMagick rounds 16-bit samples to 8 bits; the decoder takes their high byte.
        int largest;
        double mean;
        difference(got.pixels, want, &largest, &mean);
        // The search for "16" picks out the two options that ask for 16-bit samples. There 0x12FF
        // rounds to 0x13 while its high byte is 0x12, hence a difference of 1; the other files
        // must match exactly.
        EXPECT_LE(largest, std::strstr(o, "16") ? 1 : 0) << o;
    }
}

// A PNG assembled chunk by chunk, for the cases no writer makes.
Bytes chunk(const char* type, const Bytes& body) {
    // The 12 extra bytes are the length, the type and the CRC, 4 each. The length field counts the
    // body alone, high byte first.
    const size_t n = body.size();
    Bytes c(12 + n);
    c[0] = (uint8)(n >> 24), c[1] = (uint8)(n >> 16), c[2] = (uint8)(n >> 8), c[3] = (uint8)n;
    for (int i = 0; i < 4; i++) c[4 + (size_t)i] = (uint8)type[i];
    std::copy(body.begin(), body.end(), c.begin() + 8);
    // The CRC covers the type and the body but not the length, so it starts at offset 4 and runs
    // for n + 4 bytes.
    const uLong crc = crc32(0, c.data() + 4, (uInt)(n + 4));
    for (int i = 0; i < 4; i++) c[8 + n + (size_t)i] = (uint8)(crc >> (24 - 8 * i));
    return c;
}

// The 13-byte body of an IHDR chunk. Nothing is checked here, so tests can declare sizes and
// combinations that an encoder would reject; method goes into the compression method byte.
Bytes header(uint32 w, uint32 h, int depth, int colour, int interlace = 0, int method = 0) {
    return {(uint8)(w >> 24), (uint8)(w >> 16), (uint8)(w >> 8), (uint8)w,
            (uint8)(h >> 24), (uint8)(h >> 16), (uint8)(h >> 8), (uint8)h,
            (uint8)depth,     (uint8)colour,    (uint8)method,   0,
            (uint8)interlace};
}

Bytes zlibbed(const Bytes& raw, int level) {
    // n goes in as the capacity, the worst case for this input, and comes back as the length used,
    // which the resize then applies.
    uLongf n = compressBound(raw.size());
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), raw.size(), level);
    out.resize(n);
    return out;
}

// Keeps the chunks in the order given, which lets a test put image data before the header. IEND is
// added here, so callers leave it out.
Bytes pngof(std::vector<Bytes> chunks) {
    Bytes f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const Bytes& c : chunks) f.insert(f.end(), c.begin(), c.end());
    const Bytes end = chunk("IEND", {});
    f.insert(f.end(), end.begin(), end.end());
    return f;
}

TEST(Png, RefusesBadFiles) {
    const Bytes rows = {0, 10, 20, 30, 0, 40, 50, 60}; // 1x2 RGB, filter 0
    const Bytes idat = chunk("IDAT", zlibbed(rows, 9));
    Bytes bad_filter = rows;
    // Each row is a filter byte and three samples, so index 4 is the second row's filter byte. The
    // defined filters are 0 to 4.
    bad_filter[4] = 5;
    Bytes bad_zlib = zlibbed(rows, 9);
    // The two zlib header bytes, read as one big-endian number, must be a multiple of 31. Flipping
    // the lowest bit changes the number by 1 and breaks that.
    bad_zlib[1] ^= 1;
    const struct {
        Bytes file;
        const char* what;
    } cases[] = {
        {pngof({chunk("IHDR", header(1, 2, 16, 3)), idat}), "16-bit palette"},
        {pngof({chunk("IHDR", header(1, 2, 4, 2)), idat}), "4-bit RGB"},
        {pngof({chunk("IHDR", header(0, 2, 8, 2)), idat}), "width 0"},
        {pngof({chunk("IHDR", header(1, 0x80000000u, 8, 2)), idat}), "height 2^31"},
        {pngof({chunk("IHDR", header(1, 2, 8, 2, 2)), idat}), "interlace method 2"},
        {pngof({chunk("IHDR", header(1, 2, 8, 2, 0, 1)), idat}), "compression method 1"},
        {pngof({chunk("IHDR", header(1, 2, 8, 2)), chunk("IDAT", zlibbed(bad_filter, 9))}), "filter type 5"},
        {pngof({chunk("IHDR", header(1, 2, 8, 2)), chunk("IDAT", bad_zlib)}), "bad zlib header"},
        {pngof({chunk("IHDR", header(1, 2, 8, 3)), idat}), "palette image without a palette"},
        {pngof({chunk("IHDR", header(1, 2, 8, 2))}), "no image data"},
        {pngof({idat, chunk("IHDR", header(1, 2, 8, 2))}), "image data before the header"},
        {pngof({chunk("IHDR", header(100000000, 2, 8, 6)), idat}), "rows too long"},
        {Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B}, "bad signature"},
    };
    for (auto& c : cases) {
        uint32 dest[4] = {1, 2, 3, 4};
        // A new context for each case, so that a fault text left by one refusal cannot satisfy the
        // check for the next.
        ImageContext* ctx = imagecontextmake();
        EXPECT_EQ(pngdecode(c.file.data(), (int32)c.file.size(), dest, 8, 2, 2, 0, 0, ctx), -1) << c.what;
        EXPECT_STRNE(imagefault(ctx), "") << c.what;
        imagecontextfree(ctx);
    }
    // A stored block whose length fails its check, as the data's first block.
    Bytes stored = {0x78, 0x01, 0x01, 0x08, 0x00, 0xF0, 0xFF};
    stored.insert(stored.end(), rows.begin(), rows.end());
    uint32 dest[2];
    const Bytes file = pngof({chunk("IHDR", header(1, 2, 8, 2)), chunk("IDAT", stored)});
    EXPECT_EQ(pngdecode(file.data(), (int32)file.size(), dest, 4, 1, 2, 0, 0), -1);
}

TEST(Png, APaletteOfMoreThan256EntriesKeepsTheFirst256) {
    Bytes plte;
    // Entry i is (i, i / 2, 7) with red cut to 8 bits. Entry 259 has the same red as entry 3 but
    // green 129 instead of 1, so green shows whether a late entry replaced an early one.
    for (int i = 0; i < 300; i++) plte.insert(plte.end(), {(uint8)i, (uint8)(i / 2), 7});
    const Bytes rows = {0, 255, 0, 3};
    const Bytes file =
        pngof({chunk("IHDR", header(1, 2, 8, 3)), chunk("PLTE", plte), chunk("IDAT", zlibbed(rows, 9))});
    const Decoded d = decode(file);
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_TRUE(d.guard_intact);
    EXPECT_EQ(d.pixels[0], 0xFFFF7F07u);
    EXPECT_EQ(d.pixels[1], 0xFF030107u);
}

// A zlib stream of stored blocks of `size` bytes; the block numbered `broken` fails its check.
Bytes storedblocks(const Bytes& raw, size_t size, size_t broken) {
    Bytes z = {0x78, 0x01};
    // k numbers the blocks from 0, and a `broken` past the last block damages none. `size` has to
    // be 1 to 65535: zero would never advance, and the length field has 16 bits.
    for (size_t at = 0, k = 0; at < raw.size(); at += size, k++) {
        const size_t n = raw.size() - at < size ? raw.size() - at : size;
        const uint16 check = (uint16)~n ^ (k == broken ? 1 : 0);
        // The first byte is 1 on the last block only, which marks the end of the stream; the
        // length and its complement follow, low byte first.
        z.insert(z.end(), {(uint8)(at + n == raw.size()), (uint8)n, (uint8)(n >> 8), (uint8)check,
                           (uint8)(check >> 8)});
        z.insert(z.end(), raw.begin() + (long)at, raw.begin() + (long)(at + n));
    }
    z.insert(z.end(), {0, 0, 0, 0});
    return z;
}

// 1000 rows whose data has a damaged block after row 64: only a decoder that stops below a
// 64-row destination never reaches it.
TEST(Png, StopsOnceTheRowsFallBelowTheDestination) {
    const int w = 4, h = 1000;
    // A row takes 1 + 4 * 3 = 13 bytes, so 64 rows end at byte 832, inside the first block of
    // 1000. Block 5 starts at byte 5000, in row 384.
    Bytes raw;
    for (int y = 0; y < h; y++) {
        raw.push_back(0);
        for (int x = 0; x < w * 3; x++) raw.push_back((uint8)(x * 5 + y));
    }
    const Bytes file = pngof({chunk("IHDR", header(w, h, 8, 2)), chunk("IDAT", storedblocks(raw, 1000, 5))});
    // The full decode has to fail, or success with 64 rows would prove nothing about stopping
    // early.
    EXPECT_EQ(decode(file).result, -1);
    const Decoded top = decode(file, w, 64);
    ASSERT_EQ(top.result, 0) << top.fault;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < w; x++) {
            // Channel c of pixel x is byte 3x + c of its row, written as (3x + c) * 5 + y. Pixel 3
            // of row 60 is therefore 105, 110, 115.
            const uint32 r = (uint32)(x * 15 + y) & 255, g = (uint32)(x * 15 + 5 + y) & 255,
                         b = (uint32)(x * 15 + 10 + y) & 255;
            ASSERT_EQ(top.pixels[(size_t)y * w + x], 0xFF000000u | r << 16 | g << 8 | b) << x << "," << y;
        }
}

} // namespace
