// The PNG writer: known checksums, and a decode of the written file (chunks, CRCs, stored
// deflate blocks, Adler-32, filter bytes) that gives back the pixels.
#include "tools/pngwrite/pngwrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Tests the PNG writer by reading its files back. The decoder walks the chunks and checks each
// CRC, joins the IDAT data, unpacks the stored blocks into raw rows and strips the filter bytes,
// with be32 reading the big-endian numbers. It relies on the writer's own pngcrc32 and pngadler32,
// so the known values in the Checksums test are what ties those two to their standards.
uint32_t be32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

TEST(PngWrite, Checksums) {
    const uint8_t* digits = (const uint8_t*)"123456789";
    EXPECT_EQ(pngcrc32(digits, 9), 0xCBF43926u);
    EXPECT_EQ(pngadler32((const uint8_t*)"Wikipedia", 9), 0x11E60398u);
    EXPECT_EQ(pngadler32(nullptr, 0), 1u);
}

// Decodes what the writer produces: only stored blocks are understood.
bool decode(const std::vector<uint8_t>& f, int& w, int& h, int& channels, std::vector<uint8_t>& pixels) {
    if (f.size() < 8 || std::memcmp(f.data(), "\x89PNG\r\n\x1a\n", 8)) return false;
    std::vector<uint8_t> z;
    size_t p = 8;
    bool ended = false;
    while (p + 12 <= f.size()) {
        uint32_t n = be32(&f[p]);
        std::string type(f.begin() + p + 4, f.begin() + p + 8);
        // The length check comes first so the CRC cannot read past the end. The CRC covers the
        // type and the data but not the length, hence n + 4 bytes.
        if (p + 12 + n > f.size() || pngcrc32(&f[p + 4], n + 4) != be32(&f[p + 8 + n])) return false;
        const uint8_t* d = &f[p + 8];
        if (type == "IHDR") {
            w = (int)be32(d), h = (int)be32(d + 4);
            if (d[8] != 8 || (d[9] != 2 && d[9] != 6)) return false;
            channels = d[9] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            z.insert(z.end(), d, d + n);
        } else if (type == "IEND") {
            ended = true;
        }
        p += 12 + n;
    }
    // Two header bytes, which as one big-endian number must divide by 31, and a four-byte checksum
    // are the least accepted here.
    if (!ended || z.size() < 6 || ((z[0] << 8) | z[1]) % 31) return false;
    std::vector<uint8_t> raw;
    size_t q = 2;
    for (bool last = false; !last;) {
        if (q + 5 > z.size()) return false;
        last = z[q] & 1;
        if ((z[q] >> 1) & 3) return false; // not stored
        unsigned len = z[q + 1] | z[q + 2] << 8, nlen = z[q + 3] | z[q + 4] << 8;
        if ((len ^ 0xFFFF) != nlen || q + 5 + len > z.size()) return false;
        raw.insert(raw.end(), z.begin() + q + 5, z.begin() + q + 5 + len);
        q += 5 + len;
    }
    if (q + 4 != z.size() || be32(&z[q]) != pngadler32(raw.data(), raw.size())) return false;
    size_t row = (size_t)w * channels;
    if (raw.size() != (row + 1) * h) return false;
    pixels.clear();
    for (int y = 0; y < h; y++) {
        if (raw[y * (row + 1)] != 0) return false;
        pixels.insert(pixels.end(), raw.begin() + y * (row + 1) + 1, raw.begin() + (y + 1) * (row + 1));
    }
    return true;
}

TEST(PngWrite, WrittenImagesDecodeToTheirPixels) {
    struct {
        int w, h, channels;
    } cases[] = {{1, 1, 3}, {3, 2, 4}, {300, 200, 4}, {65535 / 3, 1, 3}}; // 300 x 200 spans several blocks
    // The last case is one row of 21845 * 3 = 65535 bytes; its filter byte makes 65536, one more
    // than a stored block can hold.
    for (auto c : cases) {
        std::vector<uint8_t> px((size_t)c.w * c.h * c.channels);
        // On its own i * 31 repeats every 256 bytes; adding i / 7 shifts each repeat, so misplaced
        // data is more likely to show.
        for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i * 31 + i / 7);
        std::vector<uint8_t> file = pngencode(px.data(), c.w, c.h, c.channels);
        int w = 0, h = 0, ch = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(decode(file, w, h, ch, back)) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(ch, c.channels);
        EXPECT_EQ(back, px);
    }
    uint8_t one[4] = {};
    EXPECT_TRUE(pngencode(one, 0, 1, 3).empty());
    EXPECT_TRUE(pngencode(one, 1, 1, 2).empty());
    EXPECT_TRUE(pngencode(nullptr, 1, 1, 3).empty());
}

} // namespace
