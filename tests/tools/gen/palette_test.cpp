// The palette: ramps, fixed indices, shade table and translucency table.
#include <gtest/gtest.h>

#include "tests/tools/gen/content_fixture.h"

TEST(Palette, EightRampsRiseInBrightnessFromBlackToWhite) {
    const GenPalette& p = content().pal;
    for (int ramp = 0; ramp < 8; ramp++)
        for (int i = 1; i < 32; i++)
            EXPECT_GE(luma(p, ramp * 32 + i), luma(p, ramp * 32 + i - 1)) << "colour " << ramp * 32 + i;
    EXPECT_EQ(luma(p, 0), 0);
    EXPECT_EQ(luma(p, 255), 100 * 63);
    // the team ramp is green, as the slime that shares it
    EXPECT_GT(p.rgb[208 * 3 + 1], p.rgb[208 * 3]);
    EXPECT_GT(p.rgb[208 * 3 + 1], p.rgb[208 * 3 + 2]);
}

TEST(Palette, FixedTextAndLineColoursShowOnBlack) {
    const GenPalette& p = content().pal;
    for (int c : {31, 24, 127, 15, 95, 152, 12, 56, 248}) EXPECT_GT(luma(p, c), 100 * 20) << "colour " << c;
    // 0..31 is the grey ramp: 31 near white, 24 light grey
    for (int c : {12, 15, 24, 31}) EXPECT_EQ(p.rgb[c * 3], p.rgb[c * 3 + 2]) << "colour " << c;
    EXPECT_GT(luma(p, 31), 100 * 58);
}

TEST(Palette, FogColoursHaveCloseMatches) {
    const GenPalette& p = content().pal;
    auto nearest = [&](int r, int g, int b) {
        int best = 1 << 30;
        for (int c = 0; c < 256; c++) {
            int dr = p.rgb[c * 3] - r, dg = p.rgb[c * 3 + 1] - g, db = p.rgb[c * 3 + 2] - b;
            best = std::min(best, dr * dr + dg * dg + db * db);
        }
        return best;
    };
    EXPECT_LE(nearest(24, 24, 24), 3);
    EXPECT_LE(nearest(8, 8, 48), 60);
}

TEST(Palette, ShadesDarkenTowardBlackFromTheTrueColour) {
    const GenPalette& p = content().pal;
    ASSERT_GE(p.num_shades, 32);
    ASSERT_EQ(p.shades.size(), size_t(p.num_shades) * 256);
    for (int c = 0; c < 256; c++) EXPECT_EQ(p.shades[c], c);
    const int n = p.num_shades;
    for (int c = 0; c < 256; c++)
        for (int s = 1; s < n; s++) {
            uint8_t m = p.shades[size_t(s) * 256 + c];
            EXPECT_NE(m, 255) << "shading must not make the transparent index";
            // brightness falls about linearly, reaching black at num_shades
            EXPECT_NEAR(luma(p, m), luma(p, c) * (n - s) / n, 100 * 5) << "colour " << c << " shade " << s;
        }
}

// A red cross seen from farther away stays red: every shade of a colour lies on its own ramp
// (the nearest colour of the whole palette turned bright reds gold at some shades).
TEST(Palette, ShadesKeepTheColoursRamp) {
    const GenPalette& p = content().pal;
    for (int s = 1; s < p.num_shades; s++)
        for (int c = 0; c < 256; c++)
            ASSERT_EQ(p.shades[size_t(s) * 256 + c] / 32, c / 32) << "colour " << c << " shade " << s;
}

TEST(Palette, TranslucencyBlendsTwoThirdsOneThirdInEitherOrder) {
    const GenPalette& p = content().pal;
    ASSERT_EQ(p.translucency.size(), 65536u);
    const int black = 0, white = 31;
    int source_first = luma(p, p.translucency[white * 256 + black]); // white texel over black frame
    int frame_first = luma(p, p.translucency[black * 256 + white]);
    EXPECT_NEAR(source_first, luma(p, white) * 2 / 3, 100 * 3);
    EXPECT_NEAR(frame_first, luma(p, white) / 3, 100 * 3);
    // 255 is a real colour in the frame (white), so blends with it are blends too
    EXPECT_NEAR(luma(p, p.translucency[255 * 256 + black]), luma(p, 255) * 2 / 3, 100 * 3);
    EXPECT_NEAR(luma(p, p.translucency[black * 256 + 255]), luma(p, 255) / 3, 100 * 3);
    for (int c = 0; c < 255; c++) { // a colour over itself stays itself
        uint8_t m = p.translucency[c * 256 + c];
        EXPECT_EQ(luma(p, m), luma(p, c)) << "colour " << c;
    }
    // over all pairs the blend lands near the ideal mix: within a few steps of 63 on average
    long long err = 0;
    for (int a = 0; a < 255; a++)
        for (int b = 0; b < 255; b++) {
            const uint8_t* m = &p.rgb[p.translucency[a * 256 + b] * 3];
            for (int k = 0; k < 3; k++) err += std::abs(m[k] * 3 - (p.rgb[a * 3 + k] * 2 + p.rgb[b * 3 + k]));
        }
    EXPECT_LT(err / (255 * 255 * 3), 3 * 4) << "mean error per component, in thirds";
}

TEST(Content, TwoRunsGiveTheSameBytes) {
    const Content& a = content();
    GenPalette pal = makepalette();
    EXPECT_EQ(0, memcmp(pal.rgb, a.pal.rgb, 768));
    EXPECT_EQ(pal.shades, a.pal.shades);
    EXPECT_EQ(pal.translucency, a.pal.translucency);
    std::vector<GenTile> tiles = maketiles(pal);
    ASSERT_EQ(tiles.size(), a.tiles.size());
    for (size_t i = 0; i < tiles.size(); i++) {
        EXPECT_EQ(tiles[i].number, a.tiles[i].number);
        EXPECT_EQ(tiles[i].anim, a.tiles[i].anim);
        EXPECT_EQ(tiles[i].pixels, a.tiles[i].pixels) << "tile " << tiles[i].number;
    }
    std::vector<GenFile> files = makecontentfiles(pal);
    ASSERT_EQ(files.size(), a.files.size());
    for (size_t i = 0; i < files.size(); i++) {
        EXPECT_EQ(files[i].name, a.files[i].name);
        EXPECT_EQ(files[i].bytes, a.files[i].bytes) << files[i].name;
    }
}
