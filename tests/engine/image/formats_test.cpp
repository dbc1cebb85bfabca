// GIF, BMP, PCX, TGA and CEL: files ImageMagick writes, compared exactly with its own decode, and
// files the test writes for what no writer at hand makes (odd headers, orientations, overlong
// palettes, an LZW table that fills without a clear code).
#include "tests/engine/image/imagefix.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const int W = 29, H = 19;

struct MagickCase {
    const char* options; // given before the output name
    const char* out;     // output name, with a format prefix where needed
    bool alpha;          // the source picture has alpha
};

void expectmagick(const MagickCase& c) {
    const Pixels picture = testpicture(W, H, 4, c.alpha);
    const std::string src = tempfile("formats_src.pam");
    writepam(src, picture, W, H);
    std::string out = c.out;
    const size_t colon = out.find(':');
    const std::string path = tempfile(colon == std::string::npos ? out : out.substr(colon + 1));
    const std::string target = colon == std::string::npos ? path : out.substr(0, colon + 1) + path;
    ASSERT_TRUE(magick(src + " " + c.options + " " + target)) << c.options << " " << c.out;
    const Pixels want = magickdecode(path, W, H);
    ASSERT_FALSE(want.empty()) << c.options << " " << c.out;
    const Bytes file = readbytes(path);
    const Decoded got = decode(file);
    ASSERT_EQ(got.result, 0) << c.options << " " << c.out << ": " << got.fault;
    ASSERT_EQ(got.w, W);
    ASSERT_EQ(got.h, H);
    EXPECT_TRUE(got.guard_intact);
    for (size_t i = 0; i < want.size(); i++) {
        // Fully transparent pixels may carry any colour.
        const uint32 mask = (want[i] >> 24) == 0 ? 0xFF000000u : 0xFFFFFFFFu;
        ASSERT_EQ(got.pixels[i] & mask, want[i] & mask)
            << c.options << " " << c.out << " pixel " << i % W << "," << i / W;
    }
    // The same file into a smaller destination, at offsets: exactly the matching part of it.
    const int offsets[][2] = {{0, 0}, {3, 2}, {-4, -3}};
    for (auto& o : offsets) {
        const int dw = W - 5, dh = H - 6;
        const Decoded part = decode(file, dw, dh, o[0], o[1]);
        ASSERT_EQ(part.result, 0);
        EXPECT_TRUE(part.guard_intact);
        for (int y = 0; y < dh; y++)
            for (int x = 0; x < dw; x++) {
                const int sx = x - o[0], sy = y - o[1];
                const uint32 expect =
                    sx >= 0 && sy >= 0 && sx < W && sy < H ? got.pixels[(size_t)sy * W + sx] : 0;
                ASSERT_EQ(part.pixels[(size_t)y * dw + x], expect)
                    << c.out << " offset " << o[0] << "," << o[1] << " at " << x << "," << y;
            }
    }
}

TEST(ImageFormats, GifMatchesImageMagick) {
    for (const MagickCase& c : {MagickCase{"", "a.gif", false}, MagickCase{"-interlace GIF", "i.gif", false},
                                MagickCase{"", "t.gif", true}, MagickCase{"-colors 3", "c.gif", false}})
        expectmagick(c);
}

TEST(ImageFormats, BmpMatchesImageMagick) {
    for (const MagickCase& c : {
             MagickCase{"", "BMP3:a.bmp", false},
             MagickCase{"", "BMP2:core.bmp", false},
             MagickCase{"", "BMP:v5.bmp", true}, // 32 bits with masks and alpha in a V5 header
             MagickCase{"-type Palette", "BMP3:p8.bmp", false},
             MagickCase{"-type Palette -colors 12", "BMP3:p4.bmp", false},
             MagickCase{"-monochrome", "BMP3:p1.bmp", false},
             MagickCase{"-type Palette", "BMP2:corep.bmp", false},
             MagickCase{"-alpha off -define bmp:subtype=RGB565", "BMP:565.bmp", false},
             MagickCase{"-alpha off -define bmp:subtype=RGB555", "BMP:555.bmp", false},
             MagickCase{"-type Palette -compress RLE", "BMP3:rle8.bmp", false},
         })
        expectmagick(c);
}

TEST(ImageFormats, PcxMatchesImageMagick) {
    for (const MagickCase& c : {MagickCase{"-alpha off", "rgb.pcx", false}, MagickCase{"", "rgba.pcx", true},
                                MagickCase{"-type Palette", "p.pcx", false}})
        expectmagick(c);
}

TEST(ImageFormats, TgaMatchesImageMagick) {
    for (const MagickCase& c : {
             MagickCase{"", "a.tga", true},
             MagickCase{"-alpha off", "b.tga", false},
             MagickCase{"-orient TopLeft", "top.tga", true},
             MagickCase{"-compress RLE", "r.tga", true},
             MagickCase{"-alpha off -compress RLE", "rb.tga", false},
             MagickCase{"-type Palette", "p.tga", false},
             MagickCase{"-type Palette -compress RLE", "pr.tga", false},
             MagickCase{"-type Grayscale", "g.tga", false},
             MagickCase{"-type Grayscale -compress RLE", "gr.tga", false},
         })
        expectmagick(c);
}

// ---- GIF files written here ----

// LZW codes as GIF stores them; clear_when_full restarts the table at 4096 codes, else the table
// stays full and coding goes on with it.
Bytes lzw(const std::vector<uint8>& indices, int min_size, bool clear_when_full) {
    const int clear = 1 << min_size;
    int size = min_size + 1, next = clear + 2;
    std::map<std::pair<int, int>, int> table;
    Bytes out;
    uint32 bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= (uint32)code << count;
        count += size;
        while (count >= 8) out.push_back((uint8)bits), bits >>= 8, count -= 8;
    };
    put(clear);
    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); i++) {
        auto hit = table.find({prefix, indices[i]});
        if (hit != table.end()) {
            prefix = hit->second;
            continue;
        }
        put(prefix);
        if (next < 4096) {
            table[{prefix, indices[i]}] = next++;
            if (next > 1 << size && size < 12) size++;
        } else if (clear_when_full) {
            put(clear);
            table.clear();
            next = clear + 2;
            size = min_size + 1;
        }
        prefix = indices[i];
    }
    put(prefix);
    put(clear + 1);
    if (count > 0) out.push_back((uint8)bits);
    return out;
}

struct GifFrame {
    int left = 0, top = 0, w, h;
    std::vector<uint8> palette; // local table, rgb triples (empty: none)
    bool interlaced = false;
    int transparent = -1;
    std::vector<uint8> indices; // rows in storage order
    bool clear_when_full = true;
};

Bytes gifbytes(int sw, int sh, const std::vector<uint8>& global, int background, const GifFrame& f) {
    auto tablebits = [](size_t n) {
        int b = 0;
        while ((2u << b) < n / 3) b++;
        return b;
    };
    Bytes g = {'G', 'I', 'F', '8', '9', 'a', (uint8)sw, (uint8)(sw >> 8), (uint8)sh, (uint8)(sh >> 8)};
    g.push_back(global.empty() ? 0 : (uint8)(0x80 | tablebits(global.size())));
    g.push_back((uint8)background);
    g.push_back(0);
    g.insert(g.end(), global.begin(), global.end());
    if (f.transparent >= 0) g.insert(g.end(), {0x21, 0xF9, 4, 1, 0, 0, (uint8)f.transparent, 0});
    g.insert(g.end(), {0x21, 0xFE, 3, 'h', 'i', '!', 0}); // a comment to skip
    g.insert(g.end(), {0x2C, (uint8)f.left, (uint8)(f.left >> 8), (uint8)f.top, (uint8)(f.top >> 8),
                       (uint8)f.w, (uint8)(f.w >> 8), (uint8)f.h, (uint8)(f.h >> 8)});
    g.push_back(
        (uint8)((f.palette.empty() ? 0 : 0x80 | tablebits(f.palette.size())) | (f.interlaced ? 0x40 : 0)));
    g.insert(g.end(), f.palette.begin(), f.palette.end());
    const int min_size = 8;
    g.push_back((uint8)min_size);
    const Bytes codes = lzw(f.indices, min_size, f.clear_when_full);
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = codes.size() - at < 255 ? codes.size() - at : 255;
        g.push_back((uint8)n);
        g.insert(g.end(), codes.begin() + (long)at, codes.begin() + (long)(at + n));
    }
    g.insert(g.end(), {0, 0x3B});
    return g;
}

std::vector<uint8> rampalette(int n) {
    std::vector<uint8> p;
    for (int i = 0; i < n; i++) p.insert(p.end(), {(uint8)i, (uint8)(255 - i), (uint8)(i * 3)});
    return p;
}

uint32 rampcolour(int i) {
    return 0xFF000000u | (uint32)i << 16 | (uint32)(255 - i) << 8 | (uint32)(i * 3 & 255);
}

TEST(ImageFormats, GifTransparentIndexAndInterlace) {
    GifFrame f;
    f.w = 13, f.h = 11, f.transparent = 5, f.interlaced = true;
    std::vector<uint8> image; // image rows; stored in interlace order
    for (int i = 0; i < f.w * f.h; i++) image.push_back((uint8)(i * 7 % 16));
    for (int pass : {0, 1, 2, 3}) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int r = start[pass]; r < f.h; r += step[pass])
            f.indices.insert(f.indices.end(), image.begin() + r * f.w, image.begin() + (r + 1) * f.w);
    }
    const Decoded d = decode(gifbytes(f.w, f.h, rampalette(16), 0, f));
    ASSERT_EQ(d.result, 0) << d.fault;
    for (size_t i = 0; i < image.size(); i++) {
        const uint32 want = image[i] == 5 ? rampcolour(5) & 0x00FFFFFF : rampcolour(image[i]);
        ASSERT_EQ(d.pixels[i], want) << i;
    }
}

TEST(ImageFormats, GifFrameSmallerThanItsScreen) {
    GifFrame f;
    f.left = 3, f.top = 2, f.w = 4, f.h = 3;
    f.indices.assign(12, 9);
    f.palette = rampalette(16);
    // No global table: the rest of the screen is transparent black, over whatever was there.
    Decoded d = decode(gifbytes(10, 8, {}, 0, f));
    ASSERT_EQ(d.result, 0) << d.fault;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            ASSERT_EQ(d.pixels[(size_t)y * 10 + x], inside ? rampcolour(9) : 0u) << x << "," << y;
        }
    // With a global table: the background entry of the working palette.
    d = decode(gifbytes(10, 8, rampalette(4), 2, f));
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.pixels[0], rampcolour(2));
    EXPECT_EQ(d.pixels[2 * 10 + 3], rampcolour(9));
}

TEST(ImageFormats, GifTableThatFillsWithoutAClearCode) {
    GifFrame f;
    f.w = 200, f.h = 120; // enough varied pixels to fill the table several times over
    uint32 noise = 1;
    for (int i = 0; i < f.w * f.h; i++) {
        noise = noise * 1103515245u + 12345u;
        f.indices.push_back((uint8)(noise >> 28));
    }
    const std::vector<uint8> palette = rampalette(16);
    for (bool clear : {true, false}) {
        f.clear_when_full = clear;
        const Decoded d = decode(gifbytes(f.w, f.h, palette, 0, f));
        ASSERT_EQ(d.result, 0);
        for (size_t i = 0; i < f.indices.size(); i++)
            ASSERT_EQ(d.pixels[i], rampcolour(f.indices[i]))
                << (clear ? "with" : "without") << " clear, " << i;
    }
}

// ---- BMP, TGA, PCX and CEL files written here ----

Bytes le16(uint32 v) {
    return {(uint8)v, (uint8)(v >> 8)};
}
Bytes le32(uint32 v) {
    return {(uint8)v, (uint8)(v >> 8), (uint8)(v >> 16), (uint8)(v >> 24)};
}
void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

TEST(ImageFormats, BmpTopDownAndBottomUpAreTheSamePicture) {
    const Pixels picture = testpicture(W, H, 8, false);
    const std::string src = tempfile("bmp_src.pam"), path = tempfile("bu.bmp");
    writepam(src, picture, W, H);
    ASSERT_TRUE(magick(src + " BMP3:" + path));
    const Bytes bottom_up = readbytes(path);
    // Negate the height and reverse the rows.
    Bytes top_down = bottom_up;
    const uint32 offset = bottom_up[10] | bottom_up[11] << 8, stride = (W * 3 + 3) / 4 * 4;
    const Bytes negative = le32((uint32)-H);
    std::copy(negative.begin(), negative.end(), top_down.begin() + 22);
    for (int r = 0; r < H; r++)
        std::copy(bottom_up.begin() + offset + r * stride, bottom_up.begin() + offset + (r + 1) * stride,
                  top_down.begin() + offset + (H - 1 - r) * stride);
    const Decoded a = decode(bottom_up), b = decode(top_down);
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(a.pixels, picture);
    EXPECT_EQ(b.pixels, picture);
}

// A BMP with a header of `header` bytes (40, 108 or 124): bit-field masks at byte 54 when given,
// then the palette, then the pixel bytes.
Bytes bmpfile(int header, int w, int h, int bits, int compression, std::vector<uint32> masks,
              const std::vector<uint32>& palette, const Bytes& pixels) {
    Bytes b = {'B', 'M'};
    const uint32 offset = (uint32)(14 + header + (header == 40 ? 4 * masks.size() : 0) + 4 * palette.size());
    append(b, le32(offset + (uint32)pixels.size())), append(b, le32(0)), append(b, le32(offset));
    append(b, le32((uint32)header)), append(b, le32((uint32)w)), append(b, le32((uint32)h)),
        append(b, le16(1));
    append(b, le16((uint32)bits)), append(b, le32((uint32)compression));
    b.resize(54, 0);
    for (uint32 m : masks) append(b, le32(m));
    b.resize(14 + (size_t)header + (header == 40 ? 4 * masks.size() : 0), 0);
    for (uint32 p : palette) append(b, le32(p));
    append(b, pixels);
    return b;
}

TEST(ImageFormats, BmpMasksAreReadAtByte54AndScaledByTheirOwnWidth) {
    // 32 bits, a V4 header: 10-bit red, green and blue, 2-bit alpha.
    Bytes px;
    append(px, le32(0xFFFFFFFFu)), append(px, le32(0x40000000u | 0x200u << 20 | 0x3FFu << 10)),
        append(px, le32(0x80000001u));
    Decoded d =
        decode(bmpfile(108, 3, 1, 32, 3, {0x3FF00000u, 0x000FFC00u, 0x000003FFu, 0xC0000000u}, {}, px));
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_EQ(d.pixels, (Pixels{0xFFFFFFFFu, 0x5580FF00u, 0xAA000000u}));
    // 16 bits, a V5 header: 4 bits each, alpha first.
    px.clear();
    append(px, le16(0xF8F0)), append(px, le16(0x0F1E)), append(px, le32(0));
    d = decode(bmpfile(124, 2, 1, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, px));
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_EQ(d.pixels, (Pixels{0xFF88FF00u, 0x00FF11EEu}));
    // A 40-byte header gives only three masks after it: the picture stays opaque.
    px.clear();
    append(px, le16(0x7FFF)), append(px, le16(0x4210)), append(px, le32(0));
    d = decode(bmpfile(40, 2, 1, 16, 3, {0x7C00, 0x03E0, 0x001F}, {}, px));
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_EQ(d.pixels, (Pixels{0xFFFFFFFFu, 0xFF848484u}));
    // Without compression 3, 16 bits are 5-5-5.
    d = decode(bmpfile(40, 2, 1, 16, 0, {}, {}, px));
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_EQ(d.pixels, (Pixels{0xFFFFFFFFu, 0xFF848484u}));
}

TEST(ImageFormats, BmpRunLengthCodes) {
    std::vector<uint32> palette;
    for (uint32 i = 0; i < 16; i++) palette.push_back(i * 0x111111u);
    // 4 bits, 6 x 2: a run, an end of line, a literal run, a jump, the end of the picture.
    const Bytes runs4 = {5, 0x12, 1, 0x30, 0, 0, 0, 3, 0x45, 0x60, 0, 2, 2, 0, 1, 0x70, 0, 1};
    Decoded d = decode(bmpfile(40, 6, 2, 4, 2, {}, palette, runs4));
    ASSERT_EQ(d.result, 0) << d.fault;
    auto c = [](uint32 i) { return 0xFF000000u | i * 0x111111u; };
    EXPECT_EQ(d.pixels, (Pixels{c(4), c(5), c(6), 0, 0, c(7), c(1), c(2), c(1), c(2), c(1), c(3)}));
    // 8 bits: the same shape; runs never spill past the line or the picture.
    const Bytes runs8 = {9, 3, 0, 0, 0, 3, 4, 5, 6, 0, 0, 2, 0, 2, 200, 9, 0, 1};
    d = decode(bmpfile(40, 6, 2, 8, 1, {}, palette, runs8));
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_TRUE(d.guard_intact);
    EXPECT_EQ(d.pixels, (Pixels{c(4), c(5), c(6), 0, 0, 0, c(3), c(3), c(3), c(3), c(3), c(3)}));
}

TEST(ImageFormats, BmpPaletteRangesStayInsideThePalette) {
    // An 8-bit picture whose pixel data sits 4000 bytes past its header: the palette range holds
    // 1000 entries, of which 256 are used.
    Bytes b = {'B', 'M'};
    append(b, le32(0)), append(b, le32(0)), append(b, le32(54 + 4000));
    append(b, le32(40)), append(b, le32(4)), append(b, le32(2)), append(b, le16(1)), append(b, le16(8));
    append(b, le32(0)), append(b, le32(0)), append(b, le32(0)), append(b, le32(0)), append(b, le32(0)),
        append(b, le32(0));
    for (int i = 0; i < 1000; i++) append(b, {(uint8)i, (uint8)(i >> 8), 0x11, 0});
    append(b, {0, 1, 255, 254, 7, 8, 9, 10});
    Decoded d = decode(b);
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_EQ(d.pixels[0], 0xFF110007u); // top row is the last stored
    EXPECT_EQ(d.pixels[4], 0xFF110000u);
    EXPECT_EQ(d.pixels[6], 0xFF1100FFu);
    // The same with the pixel data offset far past the end: the palette stops at the end of the
    // file and nothing is drawn.
    const Bytes far = le32(1u << 30);
    std::copy(far.begin(), far.end(), b.begin() + 10);
    d = decode(b);
    EXPECT_EQ(d.result, 0);
    EXPECT_TRUE(d.guard_intact);
    EXPECT_EQ(d.pixels, Pixels(8, 0));
}

Bytes tgaheader(int type, int map_type, int map_first, int map_length, int map_bits, int w, int h, int depth,
                int descriptor) {
    Bytes t = {0, (uint8)map_type, (uint8)type};
    append(t, le16((uint32)map_first)), append(t, le16((uint32)map_length));
    t.push_back((uint8)map_bits);
    append(t, le16(0)), append(t, le16(0)), append(t, le16((uint32)w)), append(t, le16((uint32)h));
    t.push_back((uint8)depth);
    t.push_back((uint8)descriptor);
    return t;
}

TEST(ImageFormats, TgaOrientationsAnd16BitColours) {
    // 3 x 2 pixels of 16 bits, stored in each orientation; 0x7FFF is opaque 248, 248, 248.
    const uint16 values[6] = {0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x0000, 0x4210};
    const uint32 colours[6] = {0xFFF8F8F8u, 0xFF0000F8u, 0xFF00F800u, 0xFFF80000u, 0xFF000000u, 0xFF808080u};
    for (int descriptor : {0x00, 0x10, 0x20, 0x30}) {
        Bytes t = tgaheader(2, 0, 0, 0, 0, 3, 2, 16, descriptor);
        for (int s = 0; s < 6; s++) {
            // Stored pixel s is image pixel (row, column) after the flips the descriptor names.
            const int row = descriptor & 0x20 ? s / 3 : 1 - s / 3,
                      col = descriptor & 0x10 ? 2 - s % 3 : s % 3;
            append(t, le16(values[row * 3 + col]));
        }
        const Decoded d = decode(t);
        ASSERT_EQ(d.result, 0) << d.fault;
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(d.pixels[(size_t)i], colours[i]) << "descriptor " << descriptor << " pixel " << i;
    }
}

TEST(ImageFormats, TgaColourMapsStayInsideThePalette) {
    // A colour map of 100 entries from index 200: entries 256 and up are not kept; index 255
    // and 10 (never given) come out as given and as opaque black.
    Bytes t = tgaheader(1, 1, 200, 100, 24, 2, 1, 8, 0x20);
    for (int i = 0; i < 100; i++) append(t, {(uint8)i, 0x22, 0x33});
    append(t, {255, 10});
    Decoded d = decode(t);
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_EQ(d.pixels[0], 0xFF332237u);
    EXPECT_EQ(d.pixels[1], 0xFF000000u);
    // A map longer than the file: read up to the end, nothing past it.
    Bytes cut = tgaheader(1, 1, 0, 256, 32, 2, 1, 8, 0x20);
    append(cut, {1, 2, 3, 4});
    d = decode(cut);
    EXPECT_EQ(d.result, 0);
    EXPECT_TRUE(d.guard_intact);
}

Bytes pcxheader(int w, int h, int planes, int line_bytes) {
    Bytes p = {0x0A, 0x05, 0x01, 0x08};
    append(p, le16(0)), append(p, le16(0)), append(p, le16((uint32)w - 1)), append(p, le16((uint32)h - 1));
    p.resize(65);
    p.push_back((uint8)planes);
    append(p, le16((uint32)line_bytes));
    p.resize(128);
    return p;
}

// Bytes as PCX runs: values of 0xC0 and more always go as a run of one.
void pcxrun(Bytes& p, uint8 v, int n = 1) {
    if (n > 1 || v >= 0xC0) {
        p.push_back((uint8)(0xC0 | n));
    }
    p.push_back(v);
}

TEST(ImageFormats, PcxOddWidthsDecodeStraight) {
    // 5 pixels wide, lines padded to 6 bytes, three planes.
    const int w = 5, h = 3;
    Bytes p = pcxheader(w, h, 3, 6);
    for (int y = 0; y < h; y++)
        for (int plane = 0; plane < 3; plane++) {
            for (int x = 0; x < w; x++) pcxrun(p, (uint8)(x * 50 + plane * 7 + y));
            pcxrun(p, 0xEE); // the pad byte
        }
    const Decoded d = decode(p);
    ASSERT_EQ(d.result, 0) << d.fault;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32 r = (uint32)(x * 50 + y), g = r + 7, b = r + 14;
            ASSERT_EQ(d.pixels[(size_t)y * w + x], 0xFF000000u | r << 16 | g << 8 | b) << x << "," << y;
        }
    // One plane with runs that carry on into the next line, and the palette at the end.
    Bytes q = pcxheader(3, 2, 1, 4);
    pcxrun(q, 2, 6), pcxrun(q, 200), pcxrun(q, 1);
    q.push_back(0x0C);
    for (int i = 0; i < 256; i++) append(q, {(uint8)i, (uint8)(i / 2), 9});
    const Decoded e = decode(q);
    ASSERT_EQ(e.result, 0) << e.fault;
    EXPECT_EQ(e.pixels,
              (Pixels{0xFF020109u, 0xFF020109u, 0xFF020109u, 0xFF020109u, 0xFF020109u, 0xFFC86409u}));
}

TEST(ImageFormats, CelSixBitPalette) {
    Bytes c = {0x19, 0x91};
    append(c, le16(3)), append(c, le16(2)), append(c, le16(0)), append(c, le16(0));
    c.push_back(8), c.push_back(0);
    c.resize(32);
    for (int i = 0; i < 256; i++)
        append(c, {(uint8)(i & 63), (uint8)(63 - (i & 63)), (uint8)(i == 7 ? 200 : 1)});
    append(c, {0, 1, 63, 7, 64, 255});
    const Decoded d = decode(c);
    ASSERT_EQ(d.result, 0) << d.fault;
    EXPECT_EQ(d.w, 3);
    EXPECT_EQ(d.h, 2);
    EXPECT_EQ(d.pixels,
              (Pixels{0xFF00FC04u, 0xFF04F804u, 0xFFFC0004u, 0xFF1CE0FFu, 0xFF00FC04u, 0xFFFC0004u}));
}

} // namespace
