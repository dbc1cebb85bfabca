// The JPEG decoder against libjpeg on files libjpeg and ImageMagick write: sequential and
// progressive, every common subsampling, grey, restart intervals, several scans; and the refusals.
// The inverse transform runs in floats, not in the reference's integers: samples differ by at
// most 1 (JPEG_GREY_LARGEST), which colour conversion can grow to 3 per channel (JPEG_LARGEST);
// the mean difference stays below JPEG_MEAN.
#include "tests/engine/image/imagefix.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace {

constexpr int JPEG_GREY_LARGEST = 1;
constexpr int JPEG_LARGEST = 3;
constexpr double JPEG_MEAN = 0.15;

std::string describe(const JpegCoding& s, int w, int h) {
    return std::to_string(s.components) + " components, " + std::to_string(s.h_samp) + "x" +
           std::to_string(s.v_samp) + ", quality " + std::to_string(s.quality) +
           (s.progressive ? ", progressive" : "") + ", restart rows " + std::to_string(s.restart_rows) +
           ", " + std::to_string(w) + "x" + std::to_string(h);
}

// Uses EXPECT throughout, so a mismatch is reported under the label in what and the caller's loop
// goes on to its next case. The reference is libjpeg's decode of the same file, not the source
// picture, so coding loss does not count against the limits. Our decode is returned for checks
// that are exact.
Decoded closetoreference(const Bytes& file, bool grey, const std::string& what) {
    int w = 0, h = 0;
    const Pixels want = jpegrefdecode(file, &w, &h);
    Decoded got = decode(file);
    EXPECT_EQ(got.result, 0) << what << ": " << got.fault;
    EXPECT_EQ(got.w, w) << what;
    EXPECT_EQ(got.h, h) << what;
    EXPECT_TRUE(got.guard_intact) << what;
    int largest;
    double mean;
    difference(got.pixels, want, &largest, &mean);
    EXPECT_LE(largest, grey ? JPEG_GREY_LARGEST : JPEG_LARGEST) << what;
    EXPECT_LT(mean, JPEG_MEAN) << what;
    return got;
}

TEST(Jpeg, MatchesLibjpegForEverySubsampling) {
    const int sampling[][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    // With 2x2 sampling an MCU is 16x16 pixels: 64x64 fills 4x4 of them exactly, 37x23 leaves the
    // last of 3x2 partly used, 129 starts a ninth column for a single pixel, and 1x1 is smaller
    // than one block.
    const int sizes[][2] = {{1, 1}, {7, 5}, {37, 23}, {64, 64}, {129, 67}};
    for (auto& sz : sizes) {
        const Pixels picture = smoothpicture(sz[0], sz[1], sz[0]);
        for (int quality : {50, 90, 100}) {
            for (auto& s : sampling) {
                JpegCoding coding;
                coding.quality = quality;
                coding.h_samp = s[0];
                coding.v_samp = s[1];
                closetoreference(jpegref(picture, sz[0], sz[1], coding), false,
                                 describe(coding, sz[0], sz[1]));
            }
            // Grey runs once per quality, outside the sampling loop, since it has no chroma to
            // subsample.
            JpegCoding grey;
            grey.components = 1;
            grey.quality = quality;
            const Decoded g =
                closetoreference(jpegref(picture, sz[0], sz[1], grey), true, describe(grey, sz[0], sz[1]));
            // Exact, unlike the comparison above: the low byte copied to three channels under
            // opaque alpha must give the pixel back, as 0x80 gives 0xFF808080.
            for (uint32 p : g.pixels) ASSERT_EQ(p, 0xFF000000u | (p & 255) * 0x010101u);
        }
    }
}

TEST(Jpeg, ProgressiveDecodesInFullAndEqualsSequential) {
    const int sampling[][2] = {{1, 1}, {2, 2}, {2, 1}};
    for (auto& s : sampling)
        for (int components : {1, 3}) {
            JpegCoding coding;
            coding.components = components;
            coding.h_samp = s[0];
            coding.v_samp = s[1];
            const Pixels picture = smoothpicture(83, 61, s[0] + s[1]);
            const Decoded sequential = decode(jpegref(picture, 83, 61, coding));
            // The same settings with one flag turned, so the two files differ in nothing but how
            // the coefficients are coded.
            coding.progressive = true;
            const Decoded progressive =
                closetoreference(jpegref(picture, 83, 61, coding), components == 1, describe(coding, 83, 61));
            // Progressive coding loses nothing: the coefficients, and so the pixels, are the same.
            EXPECT_EQ(progressive.pixels, sequential.pixels) << describe(coding, 83, 61);
        }
}

// A restart resets the DC predictions and the bit position but leaves the coefficients alone, so
// the comparison is exact. In colour, 100x70 at the default 2x2 sampling makes 7x5 MCUs: intervals
// of 1, 2 and 3 rows put 4, 2 and 1 markers in an interleaved scan, the last two with a short
// final interval.
TEST(Jpeg, RestartMarkersChangeNothing) {
    const Pixels picture = smoothpicture(100, 70, 3);
    for (bool progressive : {false, true})
        for (int components : {1, 3}) {
            JpegCoding coding;
            coding.components = components;
            coding.progressive = progressive;
            const Decoded plain = decode(jpegref(picture, 100, 70, coding));
            // Must hold before pixels are compared, or two failed decodes could pass as equal.
            ASSERT_EQ(plain.result, 0);
            for (int rows : {1, 2, 3}) {
                coding.restart_rows = rows;
                const Bytes file = jpegref(picture, 100, 70, coding);
                const Decoded with = decode(file);
                ASSERT_EQ(with.result, 0) << describe(coding, 100, 70);
                EXPECT_EQ(with.pixels, plain.pixels) << describe(coding, 100, 70);
            }
        }
}

// libjpeg with a scan script of its own: one sequential scan per component.
Bytes separatescans(const Pixels& picture, int w, int h) {
    Bytes rgb;
    for (uint32 p : picture) rgb.insert(rgb.end(), {(uint8)(p >> 16), (uint8)(p >> 8), (uint8)p});
    return jpegencode(rgb, w, h, 3, JCS_RGB, [](jpeg_compress_struct& c) {
        // Static because scan_info keeps only the pointer, and libjpeg reads the script after this
        // lambda has returned.
        static jpeg_scan_info scans[3];
        // One component with coefficients 0 to 63 at full precision (both shifts 0): the full
        // range is what keeps the script sequential rather than progressive.
        for (int i = 0; i < 3; i++) scans[i] = {1, {i}, 0, 63, 0, 0};
        c.scan_info = scans;
        c.num_scans = 3;
    });
}

// Each scan brings a single component, so colours can be right only once the third scan has been
// decoded.
TEST(Jpeg, OneScanPerComponentDecodesInFull) {
    const Pixels picture = smoothpicture(50, 45, 1);
    closetoreference(separatescans(picture, 50, 45), false, "three sequential scans");
}

// libjpeg writing 3 or 4 components in a colour space of its choice, with the Adobe marker that
// names it.
Bytes colourspacefile(const std::vector<uint8>& samples, int w, int h, int components, J_COLOR_SPACE in,
                      J_COLOR_SPACE stored) {
    return jpegencode(samples, w, h, components, in, [stored](jpeg_compress_struct& c) {
        // Sets the component count, sampling factors and table numbers for the stored space, so
        // any change to those has to come after this call.
        jpeg_set_colorspace(&c, stored);
        jpeg_set_quality(&c, 95, TRUE);
    });
}

TEST(Jpeg, AdobeRgbCmykAndYcck) {
    const int w = 45, h = 30;
    const Pixels picture = smoothpicture(w, h, 5);
    std::vector<uint8> rgb, cmyk;
    for (uint32 p : picture) {
        rgb.insert(rgb.end(), {(uint8)(p >> 16), (uint8)(p >> 8), (uint8)p});
        // K stays within 128..255, so the black ink never darkens a colour by more than about
        // half. Green 200 gives 255 - 72 = 183.
        cmyk.insert(cmyk.end(), {(uint8)(p >> 16), (uint8)(p >> 8), (uint8)p, (uint8)(255 - (p >> 8 & 127))});
    }
    // RGB stored as RGB: the components are the channels.
    const Bytes rgbfile = colourspacefile(rgb, w, h, 3, JCS_RGB, JCS_RGB);
    // Compared with libjpeg's samples and not with the picture, since quality 95 is still lossy.
    const std::vector<uint8> rgbref = jpegdecodeto(rgbfile, JCS_RGB);
    const Decoded d = decode(rgbfile);
    ASSERT_EQ(d.result, 0) << d.fault;
    int largest = 0;
    for (size_t i = 0; i < picture.size(); i++)
        for (int c = 0; c < 3; c++)
            largest = std::max(
                largest, std::abs((int)(d.pixels[i] >> (16 - 8 * c) & 255) - rgbref[3 * i + (size_t)c]));
    // No colour conversion takes place, so the tighter limit for plain samples applies.
    EXPECT_LE(largest, JPEG_GREY_LARGEST) << "RGB";
    // CMYK, stored as CMYK and as YCCK: inverted inks, as Adobe writes them, so red = C * K / 255.
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        const Bytes file = colourspacefile(cmyk, w, h, 4, JCS_CMYK, stored);
        const std::vector<uint8> ref = jpegdecodeto(file, JCS_CMYK);
        const Decoded got = decode(file);
        ASSERT_EQ(got.result, 0) << got.fault;
        largest = 0;
        for (size_t i = 0; i < picture.size(); i++) {
            const int k = ref[4 * i + 3];
            for (int c = 0; c < 3; c++) {
                // Samples 200 and 183 give 36600 / 255, cut to 143.
                const int want = ref[4 * i + (size_t)c] * k / 255;
                largest = std::max(largest, std::abs((int)(got.pixels[i] >> (16 - 8 * c) & 255) - want));
            }
        }
        // C and K may each be off by 1, which the product can turn into 2: 254 * 254 / 255 is 253,
        // against 255 for two full samples. YCCK adds the error of its colour conversion on top.
        EXPECT_LE(largest, stored == JCS_CMYK ? 2 : JPEG_LARGEST + 2)
            << (stored == JCS_CMYK ? "CMYK" : "YCCK");
    }
}

TEST(Jpeg, ImageMagickFilesMatchLibjpeg) {
    const Pixels picture = smoothpicture(71, 49, 2);
    const std::string src = tempfile("jpeg_src.pam");
    writepam(src, picture, 71, 49);
    const char* options[] = {"-quality 85", "-interlace Plane -quality 92", "-sampling-factor 4:2:2",
                             "-sampling-factor 4:4:4 -define jpeg:restart-interval=3", "-colorspace Gray"};
    for (const char* o : options) {
        const std::string out = tempfile("magick.jpg");
        // An ASSERT because magick.jpg is reused: after a failed run the previous option's file
        // would be compared instead.
        ASSERT_TRUE(magick(src + " -alpha off " + o + " " + out)) << o;
        closetoreference(readbytes(out), std::strstr(o, "Gray") != nullptr, o);
    }
}

// Success with nothing drawn. imagedecode is called directly because decode clears its
// destination, which would hide the marks set here.
TEST(Jpeg, OnlyTheStartMarkerDecodesToNothing) {
    const Bytes file = {0xFF, 0xD8};
    uint32 dest[4] = {1, 2, 3, 4};
    EXPECT_EQ(imagedecode(file.data(), 2, dest, 8, 2, 2, 0, 0), 0);
    EXPECT_EQ(dest[0], 1u);
    EXPECT_EQ(dest[3], 4u);
}

// The offset of the first marker segment of kind `marker`.
size_t findmarker(const Bytes& f, uint8 marker) {
    // Starts behind the two bytes of the start marker and steps from segment to segment, so it
    // suits only markers that come before the scan data.
    for (size_t i = 2; i + 1 < f.size();) {
        if (f[i + 1] == marker) return i;
        // The big-endian length counts itself but not the marker: a segment at 2 with length 16 is
        // followed by one at 20.
        i += 2 + (size_t)(f[i + 2] << 8 | f[i + 3]);
    }
    // 0 can mean "not found", as the start marker occupies that offset.
    return 0;
}

TEST(Jpeg, RefusesWhatItCannotDecode) {
    JpegCoding coding;
    const Bytes good = jpegref(smoothpicture(40, 24, 0), 40, 24, coding);
    const size_t sof = findmarker(good, 0xC0), dht = findmarker(good, 0xC4);
    ASSERT_TRUE(sof && dht);
    // Overwrites bytes in place, so segment lengths stay valid. Offsets from sof: 1 marker code, 4
    // precision, 5 height, 9 component count, 11 and 12 sampling and table of the first component,
    // 14 sampling of the second.
    auto with = [&](size_t at, std::initializer_list<uint8> bytes) {
        Bytes f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + (long)at);
        return f;
    };
    Bytes no_tables = good;
    no_tables[dht + 1] = 0xFE; // the Huffman tables become a comment
    Bytes scan_first = good;
    scan_first[sof + 1] = 0xFE;
    const struct {
        Bytes file;
        const char* what;
    } cases[] = {
        {no_tables, "no Huffman tables"},
        {scan_first, "a scan before any frame"},
        {with(sof + 1, {0xC3}), "a lossless frame"},
        {with(sof + 1, {0xC9}), "an arithmetic-coded frame"},
        {with(sof + 4, {12}), "12-bit samples"},
        {with(sof + 9, {2}), "2 components"},
        {with(sof + 5, {0, 0}), "height 0"},
        {with(sof + 14, {0x21}), "chroma sampled 2x1 beside luma 2x2: still fine"},
        {with(sof + 11, {0x52}), "sampling factor 5"},
        {with(sof + 12, {7}), "quantisation table 7"},
    };
    // The high half of a sampling byte is the horizontal factor: 3 against 2 is no whole ratio. It
    // takes two separate edits, hence its place outside the table.
    Bytes odd = with(sof + 11, {0x32});
    odd[sof + 14] = 0x21;
    EXPECT_EQ(decode(odd, 40, 24).result, -1) << "sampling factors 3 and 2 across";
    for (auto& c : cases) {
        // The destination size is given because an altered header may not state a usable one, as
        // with height 0.
        Decoded d = decode(c.file, 40, 24);
        // The words "still fine" in a label select the expected result, so rewording it changes
        // the test. That case makes 7 blocks an MCU of data coded with 6, so only the result and
        // the guard are checked, not the pixels.
        EXPECT_EQ(d.result, std::strstr(c.what, "still fine") ? 0 : -1) << c.what;
        EXPECT_TRUE(d.guard_intact) << c.what;
    }
}

} // namespace
