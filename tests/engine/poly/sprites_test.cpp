// Sprites, masked walls and screen sprites in the software forms: golden frames of the sprite
// test scenes in both modes, and the rules that decide what shows: the near limit of face
// sprites, one-sided cards, the world hiding what lies behind it, opaque screen sprites.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/poly/renderer.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "tests/common/frame.h"
#include "tests/common/spritescene.h"

namespace {

TestFrame polydraw(const MapWriter& m, const std::vector<Sprite>& list, View v, int32 mode) {
    rendermode = mode;
    TestFrame f = scenedraw(m, list, v);
    rendermode = RENDER_CLASSIC;
    return f;
}

// Pixels that differ between two frames inside a rectangle.
int32 changed(TestFrame& a, TestFrame& b, int32 x1, int32 y1, int32 x2, int32 y2) {
    int32 n = 0;
    for (int32 y = y1; y < y2; y++)
        for (int32 x = x1; x < x2; x++) n += a.pixels()[y * a.pitch + x] != b.pixels()[y * b.pitch + x];
    return n;
}

struct Golden {
    SpriteScene scene;
    uint64_t flat, textured;
};

std::vector<Golden> goldens() {
    return {
        {spritescene("face_sprites"), 0x7dd4a553a6bff4d9ull, 0xf7bdfa83f2564741ull},
        {spritescene("flipped"), 0xd5629bd06a9cac01ull, 0xed9bbd8bf7d0ecb7ull},
        {spritescene("translucent"), 0xe088fe9ecdc00e90ull, 0x9253f098c01a0413ull},
        {spritescene("wall_sprites"), 0xd9ea0135436a39ceull, 0x178ca9d99350203bull},
        {spritescene("floor_sprites"), 0x1beb3b9cbd32b959ull, 0x2dbd0419ea71d051ull},
        {spritescene("through_portal"), 0x33fdd781eff575caull, 0xfa6fe7398f97611aull},
        {spritescene("straddling_masked"), 0x08683ec176827274ull, 0xd48a24b93d822103ull},
        {{"voxel_standin",
          closedroom,
          {spritemake(2048, 2048, 0, TILE_STANDIN, 0, 128, 1024),
           spritemake(2600, 1400, 0, 0, SPR_VOXEL, 96)},
          {512, 2048, -8192, 0, 100}},
         0x637fc9c68899a1b9ull,
         0x7ed8834b264eee13ull},
    };
}

} // namespace

TEST(PolySprites, GoldenFrames) {
    for (const Golden& g : goldens())
        for (int32 mode : {RENDER_POLYFLAT, RENDER_POLYTEXTURED}) {
            const SpriteScene& s = g.scene;
            const std::string name = std::string(s.name) + (mode == RENDER_POLYFLAT ? "_flat" : "_textured");
            TestFrame f = polydraw(s.map(), s.sprites, s.view, mode);
            goldencheck(f, name, mode == RENDER_POLYFLAT ? g.flat : g.textured);
            EXPECT_EQ(sentinelcount(f), 0) << name;
        }
}

TEST(PolySprites, WhatShowsAndWhatDoesNot) {
    const View ahead{512, 2048, -8192, 0, 100};
    const int32 m = RENDER_POLYTEXTURED;
    TestFrame empty = polydraw(closedroom(), {}, ahead, m);
    auto shows = [&](const MapWriter& w, const Sprite& s, View v) {
        TestFrame base = polydraw(w, {}, v, m), f = polydraw(w, {s}, v, m);
        return changed(base, f, 0, 0, 320, 200) > 0;
    };
    // A face sprite one depth unit (16 world units) ahead is not drawn; a little farther it is.
    EXPECT_FALSE(shows(closedroom(), spritemake(528, 2048, -8000, TILE_FIGURE, SPR_CENTERED, 4), ahead));
    EXPECT_TRUE(shows(closedroom(), spritemake(529, 2048, -8000, TILE_FIGURE, SPR_CENTERED, 4), ahead));
    // A one-sided card shows from one side only, a two-sided one from both.
    const View front{1000, 2048, -5000, 0, 100}, back{3000, 2048, -5000, 1024, 100};
    const Sprite one = spritemake(2000, 2048, -3000, TILE_CARD, SPR_WALL | SPR_ONESIDED, 48, 0);
    const Sprite two = spritemake(2000, 2048, -3000, TILE_CARD, SPR_WALL, 48, 0);
    EXPECT_NE(shows(closedroom(), one, front), shows(closedroom(), one, back));
    EXPECT_TRUE(shows(closedroom(), two, front));
    EXPECT_TRUE(shows(closedroom(), two, back));
    // A one-sided floor sprite without the flip shows from above only.
    EXPECT_TRUE(
        shows(closedroom(), spritemake(1500, 2048, 0, TILE_DECAL, SPR_FLOOR | SPR_ONESIDED, 64), ahead));
    EXPECT_FALSE(
        shows(closedroom(), spritemake(1500, 2048, -15000, TILE_DECAL, SPR_FLOOR | SPR_ONESIDED, 64), ahead));
    // A card standing beyond a wall shows through the portal in it and nowhere else: the wall's
    // depth hides the rest.
    const View room{1500, 2048, -8192, 0, 100};
    Sprite beyond = spritemake(4400, 2048, 0, TILE_CARD, 0, 64);
    TestFrame base = polydraw(tworooms(-16384, 0), {}, room, m),
              f = polydraw(tworooms(-16384, 0), {beyond}, room, m);
    EXPECT_EQ(changed(base, f, 0, 0, 92, 200) + changed(base, f, 229, 0, 320, 200), 0);
    EXPECT_GT(changed(base, f, 100, 0, 220, 200), 1000);
    EXPECT_TRUE(guardsintact(empty));
}

// A sprite's pixels in the textured mode: its palette's shade row at its own shade, and for a
// translucent one the blend of that colour with what lay there, in the order its flags ask (the
// fixture's blend table takes its hue from the first operand, so a swap shows).
TEST(PolySprites, PaletteShadeAndBlendOrder) {
    scenesinit();
    constexpr int SOLID = 30;
    constexpr uint8 TEXEL = 2 * 16 + 9;
    tilemake(SOLID, 16, 32, TEXEL);
    // Palette 7 turns every colour to hue 5, which nothing else in the scene shows.
    static uint8 turned[32 * 256];
    ASSERT_LE(num_shades, 32);
    for (int i = 0; i < num_shades * 256; i++) turned[i] = (uint8)(5 * 16 + (palette_lookups[0][i] & 15));
    palette_lookups[7] = turned;
    const int T = SPR_TRANSLUCENT;
    struct Case {
        const char* name;
        int flags;
        uint8 palette;
        int8 shade;
    };
    const Case cases[] = {
        {"palette 0", 0, 0, 0},
        {"palette 7 at shade 6", 0, 7, 6},
        {"translucent", T, 7, 3},
        {"translucent the other way round", T | SPR_TRANSREVERSE, 7, 3},
    };
    const View ahead{512, 2048, -8192, 0, 100};
    TestFrame base = polydraw(closedroom(), {}, ahead, RENDER_POLYTEXTURED);
    for (const Case& k : cases) {
        Sprite s = spritemake(2000, 2048, 0, SOLID, k.flags, 64);
        s.palette = k.palette;
        s.shade = k.shade;
        TestFrame f = polydraw(closedroom(), {s}, ahead, RENDER_POLYTEXTURED);
        const uint8 c = palette_lookups[k.palette][256 * k.shade + TEXEL];
        int32 shown = 0, wrong = 0;
        for (int32 y = 0; y < 200; y++)
            for (int32 x = 0; x < 320; x++) {
                const uint8 was = base.pixels()[y * base.pitch + x], now = f.pixels()[y * f.pitch + x];
                if (now == was) continue;
                shown++;
                uint8 want = c;
                if (k.flags & SPR_TRANSREVERSE)
                    want = translucency_table[c * 256 + was];
                else if (k.flags & T)
                    want = translucency_table[was * 256 + c];
                wrong += now != want;
            }
        EXPECT_GT(shown, 400) << k.name;
        EXPECT_EQ(wrong, 0) << k.name;
    }
    palette_lookups[7] = nullptr;
}

TEST(PolySprites, ScreenSprites) {
    // The masked tile's gaps: transparent normally, a colour with the opaque flag.
    for (int32 mode : {RENDER_POLYFLAT, RENDER_POLYTEXTURED}) {
        scenesinit();
        TestFrame f = framemake(320, 200);
        rendermode = mode;
        polyscreensprite(10 << 16, 10 << 16, 65536, 0, TILE_MASK, 0, 0, SS_TOPLEFT, 0, 0, 319, 199, 0);
        polyscreensprite(100 << 16, 10 << 16, 65536, 0, TILE_MASK, 0, 0, SS_TOPLEFT | SS_OPAQUE, 0, 0, 319,
                         199, 0);
        rendermode = RENDER_CLASSIC;
        // Texel (8, 8) is a gap, (0, 0) a bar; textured also in the flat-shaded mode.
        EXPECT_EQ(f.pixels()[18 * f.pitch + 18], SENTINEL) << mode;
        EXPECT_EQ(f.pixels()[18 * f.pitch + 108], 255) << mode;
        EXPECT_EQ(f.pixels()[10 * f.pitch + 10], f.pixels()[10 * f.pitch + 100]) << mode;
        EXPECT_NE(f.pixels()[10 * f.pitch + 10], SENTINEL) << mode;
        // Clipped to its rectangle, rotated and zoomed anywhere: nothing outside the frame.
        rendermode = mode;
        for (int a = 0; a < 2048; a += 97)
            polyscreensprite((160 + a % 300 - 150) << 16, (a % 200) << 16, 65536 * 3 + a * 40, (int16)a,
                             TILE_CARD, 0, 0, (uint8)(a & 0x7f), 20, 30, 300, 170, 0);
        rendermode = RENDER_CLASSIC;
        EXPECT_TRUE(guardsintact(f));
    }
}
