// Recognition and sizes, the destination contract every decoder shares (clipping, offsets,
// untouched pixels), and several images decoding at once, one context each.
#include "tests/engine/image/samples.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs a set of sample files, several per format, through format lookup, size lookup and decoding,
// and checks what has to hold whatever the format. Each test asks samples() for pictures of its
// own size and loops over them. The middle tests decode into destinations that cover only part of
// the picture or reach past it, comparing pixel by pixel with a full decode or a fill value. The
// last two decode on four threads and pass destinations that must be turned down.
TEST(ImageDetect, EveryFormatIsRecognisedWithItsSize) {
    const int formats[] = {IMAGE_PNG, IMAGE_PNG, IMAGE_PNG, IMAGE_PNG, IMAGE_JPEG, IMAGE_JPEG, IMAGE_JPEG,
                           IMAGE_GIF, IMAGE_GIF, IMAGE_BMP, IMAGE_BMP, IMAGE_BMP,  IMAGE_BMP,  IMAGE_PCX,
                           IMAGE_PCX, IMAGE_TGA, IMAGE_TGA, IMAGE_TGA, IMAGE_CEL};
    const std::vector<Sample> all = samples(37, 21);
    // The loop reads formats[i] by position, so a new sample needs an entry at the same place in
    // the table.
    ASSERT_EQ(all.size(), sizeof formats / sizeof formats[0]);
    for (size_t i = 0; i < all.size(); i++) {
        const Sample& s = all[i];
        EXPECT_EQ(imageformat(s.file.data(), (int32)s.file.size()), formats[i]) << s.name;
        // Starting from -1 makes a lookup that writes nothing fail here.
        int32 w = -1, h = -1;
        imagesize(s.file.data(), (int32)s.file.size(), &w, &h);
        EXPECT_EQ(w, 37) << s.name;
        EXPECT_EQ(h, 21) << s.name;
    }
}

TEST(ImageDetect, WhatIsNotRecognised) {
    const std::vector<Sample> all = samples(8, 8);
    auto find = [&](const char* name) {
        for (const Sample& s : all)
            if (s.name == name) return s.file;
        return Bytes();
    };
    Bytes gif = find("gif");
    gif[12] = 1; // an aspect ratio
    // A 14-byte file header with pixel data at 26, then the 12-byte header: 8 x 8, 2 planes, 24
    // bits.
    Bytes core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 8, 0, 8, 0, 2, 0, 24, 0};
    // Room for all 192 pixel bytes and 64 more, so that length is no reason to refuse it.
    core.resize(26 + 8 * 8 * 3 + 64);
    Bytes tga = find("tga");
    tga[17] = 64; // a descriptor of 64 or more
    const Bytes png = find("png rgba");
    const struct {
        Bytes file;
        const char* what;
    } cases[] = {
        {Bytes(png.begin(), png.begin() + 15), "15 bytes"},
        {gif, "a GIF with an aspect ratio"},
        {core, "a 12-byte BMP header with 2 planes"},
        {tga, "a TGA descriptor of 64"},
        {Bytes(40, 0x42), "nothing known"},
    };
    for (auto& c : cases) {
        int32 w = -1, h = -1;
        imagesize(c.file.data(), (int32)c.file.size(), &w, &h);
        EXPECT_EQ(w, 0) << c.what;
        EXPECT_EQ(h, 0) << c.what;
        if (c.file.size() < 16) continue; // too short for a size, not for a decoder
        uint32 dest[64] = {};
        EXPECT_EQ(imagedecode(c.file.data(), (int32)c.file.size(), dest, 32, 8, 8, 0, 0), -1) << c.what;
    }
}

// Every sample into smaller destinations at several offsets: exactly the covered part of the full
// decode, nothing else touched.
TEST(ImageDetect, DecodersClipToTheDestination) {
    const std::vector<Sample> all = samples(100, 100);
    // Width, height, x and y. The third shape shows the picture's lower right corner: column 0 is
    // picture column 70, so columns 0 to 29 are covered. The last two place the picture wholly
    // outside, which must still return 0 and draw nothing.
    const int shapes[][4] = {
        {64, 64, 0, 0}, {30, 50, 7, 11}, {40, 40, -70, -65}, {20, 20, 95, 99}, {10, 10, 200, 5}};
    for (const Sample& s : all) {
        const Decoded full = decode(s.file);
        ASSERT_EQ(full.result, 0) << s.name << ": " << full.fault;
        for (auto& sh : shapes) {
            const Decoded part = decode(s.file, sh[0], sh[1], sh[2], sh[3]);
            ASSERT_EQ(part.result, 0) << s.name;
            EXPECT_TRUE(part.guard_intact) << s.name;
            for (int y = 0; y < sh[1]; y++)
                for (int x = 0; x < sh[0]; x++) {
                    const int sx = x - sh[2], sy = y - sh[3];
                    // The 0 is what decode() fills the destination with beforehand.
                    const uint32 want =
                        sx >= 0 && sy >= 0 && sx < 100 && sy < 100 ? full.pixels[(size_t)sy * 100 + sx] : 0;
                    ASSERT_EQ(part.pixels[(size_t)y * sh[0] + x], want)
                        << s.name << " into " << sh[0] << "x" << sh[1] << " at " << sh[2] << "," << sh[3]
                        << ": " << x << "," << y;
                }
        }
    }
}

// The clipping test expects 0 outside the picture, so it can't tell an untouched pixel from one
// cleared to 0. A non-zero fill shows the difference.
TEST(ImageDetect, UncoveredPixelsAreLeftAsTheyWere) {
    const std::vector<Sample> all = samples(10, 10);
    for (const Sample& s : all) {
        Pixels dest(20 * 20, 0x12345678u);
        ASSERT_EQ(imagedecode(s.file.data(), (int32)s.file.size(), dest.data(), 80, 20, 20, 5, 5), 0)
            << s.name;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++) {
                const bool covered = x >= 5 && y >= 5 && x < 15 && y < 15;
                if (!covered) {
                    ASSERT_EQ(dest[(size_t)y * 20 + x], 0x12345678u) << s.name << " " << x << "," << y;
                }
            }
    }
}

TEST(ImageDetect, SeveralImagesDecodeAtOnce) {
    const std::vector<Sample> all = samples(120, 90);
    std::vector<Pixels> alone;
    for (const Sample& s : all) alone.push_back(decode(s.file).pixels);
    // Sized before the threads start: each thread writes its own elements, t, t + 4, t + 8 and so
    // on, so no lock is needed as long as the vector itself never changes.
    std::vector<Pixels> together(all.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            // One context serves all of a thread's images for three rounds, so state left over
            // from one image would show up in the next.
            ImageContext* c = imagecontextmake();
            for (int round = 0; round < 3; round++)
                for (size_t i = (size_t)t; i < all.size(); i += 4) {
                    Pixels p((size_t)120 * 90, 0);
                    imagedecode(all[i].file.data(), (int32)all[i].file.size(), p.data(), 480, 120, 90, 0, 0,
                                c);
                    together[i] = p;
                }
            imagecontextfree(c);
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < all.size(); i++) EXPECT_EQ(together[i], alone[i]) << all[i].name;
}

TEST(ImageDetect, BadDestinationsAreRefused) {
    const std::vector<Sample> all = samples(4, 4);
    uint32 dest[16];
    EXPECT_EQ(imagedecode(all[0].file.data(), (int32)all[0].file.size(), dest, 12, 4, 4, 0, 0),
              -1); // lines overlap
    // A null destination is refused when it should hold pixels, but accepted below when the size
    // is 0 x 0.
    EXPECT_EQ(imagedecode(all[0].file.data(), (int32)all[0].file.size(), nullptr, 16, 4, 4, 0, 0), -1);
    EXPECT_EQ(imagedecode(all[0].file.data(), (int32)all[0].file.size(), dest, 16, -1, 4, 0, 0), -1);
    EXPECT_EQ(imagedecode(all[0].file.data(), (int32)all[0].file.size(), nullptr, 0, 0, 0, 0, 0), 0);
}

} // namespace
