// Text with the two built-in fonts at any scale, darkened areas and the console's use of them,
// and clipped lines.
#include <gtest/gtest.h>

#include "console/console.h"
#include "engine/render/render.h"
#include "engine/world/tables.h"
#include "tests/common/frame.h"

namespace {

constexpr int32 P = 4096; // one pixel in 20.12

TestFrame frame() {
    screenfixinit();
    return framemake(320, 200);
}

TEST(Text, GoldenBothFonts) {
    TestFrame f = frame();
    drawtext8(4, 4, 15, -1, "Health:100 YOU STINK! ~{|}", 0);
    drawtext8(4, 14, 2 * 16 + 12, 16 * 3 + 2, "The quick brown fox 0123456789", 0);
    drawtext8(5, 26, 15, -1, "SMALL FONT: small 0123456789 !?", 1);
    drawtext8(5, 36, 4 * 16 + 12, 16 + 3, "(Player 2's view) B:100", 1);
    // Bytes above 127 are glyphs too (blank here) and advance the pen.
    drawtext8(4, 48, 15, 16 * 5 + 4, "\x80\xff|", 0);
    goldencheck(f, "text_fonts", 0xa7328822a263107full);
}

TEST(Text, TransparentBackgroundKeepsTheFrame) {
    TestFrame f = frame();
    drawtext8(10, 10, 15, -1, "H", 0);
    // Row 1 of 'H' is two verticals at columns 1 and 5: the space between stays untouched.
    EXPECT_EQ(f.pixels()[11 * f.pitch + 10 + 3], SENTINEL);
    EXPECT_EQ(f.pixels()[11 * f.pitch + 10 + 1], 15);
    EXPECT_EQ(f.pixels()[11 * f.pitch + 10 + 5], 15);
    drawtext8(10, 10, 15, 7, "H", 0);
    EXPECT_EQ(f.pixels()[11 * f.pitch + 10 + 3], 7);
    // The small font starts one pixel left of x and moves 4 pixels per character.
    TestFrame g = frame();
    drawtext8(20, 20, 15, 9, "II", 1);
    EXPECT_EQ(g.pixels()[20 * g.pitch + 19], 9);
    EXPECT_EQ(g.pixels()[20 * g.pitch + 26], 9);
    EXPECT_EQ(g.pixels()[20 * g.pitch + 27], SENTINEL);
    EXPECT_EQ(g.pixels()[22 * g.pitch + 21], 15); // the stem of the first I
    EXPECT_TRUE(guardsintact(g));
}

TEST(Line, EndIsExclusive) {
    TestFrame f = frame();
    drawline(0, 5 * P + 100, 10 * P, 5 * P + 100, 15);
    EXPECT_EQ(sentinelcount(f), 320 * 200 - 10);
    for (int x = 0; x < 10; x++) EXPECT_EQ(f.pixels()[5 * f.pitch + x], 15);
    TestFrame g = frame();
    drawline(7 * P, 0, 7 * P, 10 * P, 15);
    EXPECT_EQ(sentinelcount(g), 320 * 200 - 10);
}

TEST(Line, GoldenClippedToTheViewWindow) {
    TestFrame f = frame();
    setviewport(20, 10, 299, 189);
    start_top[100] = 50; // a column narrowed by the game stays narrow
    start_bottom[100] = 60;
    const int32 lines[][4] = {
        {-50 * P, -30 * P, 400 * P, 250 * P},    {0, 190 * P, 330 * P, 5 * P},
        {160 * P, -1000 * P, 161 * P, 1000 * P}, {-9000 * P, 100 * P, 9000 * P, 101 * P},
        {40 * P, 40 * P, 40 * P, 40 * P},        {30 * P, 180 * P, 80 * P, 20 * P},
        {310 * P, 50 * P, 250 * P, 60 * P},
    };
    int colour = 1;
    for (auto& l : lines) drawline(l[0], l[1], l[2], l[3], 16 * colour++ + 12);
    for (int32 y = 0; y < 200; y++)
        for (int32 x = 0; x < 320; x++)
            if (x < 20 || x > 299 || y < 10 || y > 189 || (x == 100 && (y < 50 || y >= 60))) {
                ASSERT_EQ(f.pixels()[y * f.pitch + x], SENTINEL) << x << "," << y;
            }
    goldencheck(f, "lines", 0xc0f726ec6b2b19cbull);
}

TEST(Text, ConsoleDrawsThroughTheLargeFont) {
    TestFrame f = frame();
    osd_text_hook = nullptr;
    osd_colour_hook = nullptr;
    consoleoverlay();
    ASSERT_NE(osd_text_hook, nullptr);
    ASSERT_NE(osd_colour_hook, nullptr);
    osd_text_hook(8, 16, "A", 15, 1);
    TestFrame g = frame();
    drawtext8(8, 16, 15, -1, "A", 0);
    EXPECT_EQ(framehash(f), framehash(g));
    // Rows that would leave the screen are not drawn.
    osd_text_hook(0, 196, "A", 15, 1);
    EXPECT_TRUE(guardsintact(f));
}

} // namespace

namespace {

// Every pixel of the scaled text is the pixel of the plain text it blows up, for both fonts and
// with and without a background; pixels that would leave the screen are dropped.
TEST(Text, ScaledTextIsThePlainTextBlownUp) {
    for (int32 small : {0, 1})
        for (int32 background : {-1, 7}) {
            TestFrame plain = frame();
            drawtext8(8, 4, 15, background, "Ag!", small);
            TestFrame big = frame();
            drawtextscaled(24, 12, 15, background, "Ag!", small, 3);
            for (int32 y = 0; y < 200; y++)
                for (int32 x = 0; x < 320; x++) {
                    // Rounded down: the small font's first column lies left of x at both sizes.
                    const int32 px = 8 + (x - 24 + 30) / 3 - 10, py = 4 + (y - 12 + 30) / 3 - 10;
                    const uint8 want = plain.pixels()[py * plain.pitch + px];
                    ASSERT_EQ(big.pixels()[y * big.pitch + x], want)
                        << small << " " << background << " at " << x << "," << y;
                }
        }
    TestFrame edge = frame();
    drawtextscaled(300, 190, 15, 7, "WW", 0, 5);
    drawtextscaled(-30, -30, 15, 7, "WW", 1, 16);
    EXPECT_TRUE(guardsintact(edge));
    EXPECT_NE(edge.pixels()[199 * edge.pitch + 319], SENTINEL);
}

// The darkened area shows the frame through the shade table, inside the rectangle only.
TEST(Text, ShadeAreaDarkensThroughTheShadeTable) {
    TestFrame f = frame();
    for (int32 y = 0; y < 200; y++)
        for (int32 x = 0; x < 320; x++) f.pixels()[y * f.pitch + x] = (uint8)(x + 3 * y);
    shadearea(-10, 20, 100, 29, 8);
    shadearea(310, 190, 400, 300, 1000); // clipped to the screen, the shade to the table's last row
    shadearea(50, 50, 60, 60, 0);        // shade 0 changes nothing
    for (int32 y = 0; y < 200; y++)
        for (int32 x = 0; x < 320; x++) {
            const uint8 old = (uint8)(x + 3 * y);
            uint8 want = old;
            if (x <= 100 && y >= 20 && y <= 29) want = palette_lookups[0][8 * 256 + old];
            if (x >= 310 && y >= 190) want = palette_lookups[0][(num_shades - 1) * 256 + old];
            ASSERT_EQ(f.pixels()[y * f.pitch + x], want) << x << "," << y;
        }
    EXPECT_TRUE(guardsintact(f));
}

// The console darkens what lies behind it through the engine before drawing its text.
TEST(Text, ConsoleBackdropIsAShadeOfTheFrame) {
    TestFrame f = frame();
    osd_backdrop_hook = nullptr;
    consoleoverlay();
    ASSERT_NE(osd_backdrop_hook, nullptr);
    for (int32 y = 0; y < 200; y++)
        for (int32 x = 0; x < 320; x++) f.pixels()[y * f.pitch + x] = (uint8)(x ^ y);
    osd_backdrop_hook(0, 0, 319, 99);
    int darker = 0;
    for (int32 x = 0; x < 320; x++) {
        const uint8 old = (uint8)(x ^ 50);
        EXPECT_EQ(f.pixels()[50 * f.pitch + x], palette_lookups[0][num_shades * 5 / 8 * 256 + old]);
        darker += f.pixels()[50 * f.pitch + x] != old;
        EXPECT_EQ(f.pixels()[150 * f.pitch + x], (uint8)(x ^ 150));
    }
    EXPECT_GT(darker, 200);
}

} // namespace
