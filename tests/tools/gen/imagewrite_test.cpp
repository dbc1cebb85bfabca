// The generator's image writers: each file decodes with the engine's decoder and with a reference
// (libpng, libjpeg, ImageMagick) to the picture written, exactly for the lossless formats, as
// the chosen palette gives it for the paletted ones, and close to it for JPEG.
#include <gtest/gtest.h>

#include "tests/engine/image/imagefix.h"
#include "tools/gen/imagewrite.h"

namespace {

// Each pixel holds alpha in its top byte, then red, green and blue. The bytes go out in that
// colour order with alpha last, so 0x80102030 becomes 10 20 30, and 80 after them for four
// channels. With three channels the alpha is dropped.
std::vector<uint8_t> bytesof(const Pixels& p, int channels) {
    std::vector<uint8_t> out;
    for (uint32 v : p) {
        out.insert(out.end(), {(uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v});
        if (channels == 4) out.push_back((uint8_t)(v >> 24));
    }
    return out;
}

// Works on its own copy, so the caller keeps the picture with alpha. The colour under a clear
// texel stays, which is what a format without alpha should give back.
Pixels opaque(Pixels p) {
    for (uint32& v : p) v |= 0xFF000000u;
    return p;
}

// The picture as the palette maps it: entries scaled to 8 bits, clear texels transparent black.
Pixels mapped(const Quantised& q, int factor) {
    // A negative index marks a clear texel. With a factor of 4 a 6-bit entry of 63 becomes 252,
    // not 255, so white comes back slightly darker.
    Pixels p;
    for (int i : q.index)
        p.push_back(i < 0 ? 0u
                          : 0xFF000000u | (uint32)(q.palette[(size_t)i * 3] * factor) << 16 |
                                (uint32)(q.palette[(size_t)i * 3 + 1] * factor) << 8 |
                                (uint32)(q.palette[(size_t)i * 3 + 2] * factor));
    return p;
}

struct Size {
    int w, h;
};
// A 38 pixel row takes 114 bytes at three channels, which is no multiple of four, so a writer that
// forgets row padding fails here. 256 no longer fits in one byte.
const Size SIZES[] = {{64, 48}, {38, 21}, {256, 256}};

TEST(ImageWriters, LosslessFormatsGiveThePictureBack) {
    for (const Size s : SIZES) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const Pixels rgba = testpicture(s.w, s.h, 3, true), rgb = opaque(rgba);
        const struct {
            const char* name;
            Bytes file;
            // A reference, so rgb and rgba must outlive the array.
            const Pixels& want;
        } cases[] = {
            {"png rgb", pngdeflated(bytesof(rgb, 3).data(), s.w, s.h, 3), rgb},
            {"png rgba", pngdeflated(bytesof(rgba, 4).data(), s.w, s.h, 4), rgba},
            {"bmp", bmpencode(bytesof(rgb, 3).data(), s.w, s.h), rgb},
            {"pcx", s.w % 2 ? Bytes{} : pcxencode(bytesof(rgb, 3).data(), s.w, s.h), rgb},
            {"tga", tgaencode(bytesof(rgba, 4).data(), s.w, s.h), rgba},
        };
        for (const auto& c : cases) {
            // Only an odd width excuses an empty file, since the PCX writer is not called for one.
            // At an even width an empty file goes on to the decoder.
            if (c.file.empty() && s.w % 2) continue;
            SCOPED_TRACE(c.name);
            const Decoded d = decode(c.file);
            ASSERT_EQ(d.result, 0) << d.fault;
            EXPECT_TRUE(d.pixels == c.want);
            // The first three letters of the case name serve as the extension, so both PNG cases
            // ask for "w.png". TGA has no signature at its start, so the extension matters there.
            const std::string path = tempfile(std::string("w.") + std::string(c.name).substr(0, 3));
            writebytes(path, c.file);
            EXPECT_TRUE(magickdecode(path, s.w, s.h) == c.want);
        }
        int w = 0, h = 0;
        EXPECT_TRUE(pngrefdecode(pngdeflated(bytesof(rgba, 4).data(), s.w, s.h, 4), &w, &h) == rgba);
    }
    // A picture of long runs compresses.
    std::vector<uint8_t> flat((size_t)256 * 256 * 3, 90);
    EXPECT_LT(pngdeflated(flat.data(), 256, 256, 3).size(), 2000u);
    // A run-length packet covers at most 128 pixels in 5 bytes: 65536 pixels need 512 packets, or
    // 2560 bytes, against 262144 unpacked.
    EXPECT_LT(tgaencode(std::vector<uint8_t>((size_t)256 * 256 * 4, 7).data(), 256, 256).size(), 3000u);
}

TEST(ImageWriters, JpegIsCloseAndAgreesWithTheReference) {
    for (const Size s : SIZES) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const Pixels pic = smoothpicture(s.w, s.h, 5);
        const Bytes file = jpegencode(bytesof(pic, 3).data(), s.w, s.h, 95);
        const Decoded d = decode(file);
        ASSERT_EQ(d.result, 0) << d.fault;
        int w = 0, h = 0, largest = 0;
        double mean = 0;
        const Pixels ref = jpegrefdecode(file, &w, &h);
        ASSERT_EQ(w, s.w);
        // The first comparison bounds the gap between the two decoders, the second the loss from
        // encoding. Both write the same variables, so the first must be checked before the second
        // runs.
        difference(d.pixels, ref, &largest, &mean);
        EXPECT_LE(largest, 3);
        difference(d.pixels, pic, &largest, &mean);
        EXPECT_LT(mean, 2.0);
        EXPECT_LT(largest, 40);
    }
}

TEST(ImageWriters, PalettedFormatsShowTheirPalette) {
    for (const Size s : SIZES) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const Pixels rgba = testpicture(s.w, s.h, 7, true), rgb = opaque(rgba);
        const std::vector<uint8_t> four = bytesof(rgba, 4), three = bytesof(rgb, 3);
        // The expected picture comes from a separate call, so these arguments must match what the
        // GIF writer uses itself.
        const Quantised gq = quantise(four.data(), s.w * s.h, 4, 255, 8);
        const Bytes gif = gifencode(four.data(), s.w, s.h);
        Decoded d = decode(gif);
        ASSERT_EQ(d.result, 0) << d.fault;
        const Pixels want = mapped(gq, 1);
        EXPECT_TRUE(d.pixels == want);
        const std::string path = tempfile("w.gif");
        writebytes(path, gif);
        EXPECT_TRUE(magickdecode(path, s.w, s.h) == want);
        // Every clear texel and only those; the palette stays near the picture.
        int largest = 0;
        double mean = 0;
        Pixels shown = d.pixels;
        for (size_t i = 0; i < rgba.size(); i++) {
            EXPECT_EQ(d.pixels[i] >> 24 == 0, (rgba[i] >> 24) < 128) << i;
            // Clear texels take the source colour, so they add nothing to the mean error.
            if (!(d.pixels[i] >> 24)) shown[i] = rgb[i];
        }
        difference(shown, rgb, &largest, &mean);
        EXPECT_LT(mean, 12.0);

        // This format gets the opaque picture and 6-bit entries, hence the factor of 4 below.
        const Quantised cq = quantise(three.data(), s.w * s.h, 3, 256, 6);
        d = decode(celencode(three.data(), s.w, s.h));
        ASSERT_EQ(d.result, 0) << d.fault;
        EXPECT_TRUE(d.pixels == mapped(cq, 4));
        difference(d.pixels, rgb, &largest, &mean);
        EXPECT_LT(mean, 14.0);
    }
}

} // namespace
