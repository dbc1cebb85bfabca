// Screen sprites: golden frames over placement, zoom, rotation, clipping, translucency and
// flips, what draws nothing, and the permanent queue.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "platform/platform.h"
#include "tests/common/frame.h"

namespace {

constexpr int32 F = 65536;

struct SpriteCase {
    const char* name;
    int32 x, y, zoom;
    int16 angle, tile;
    int8 shade;
    uint8 flags;
    int32 x1, y1, x2, y2;
    uint64_t hash;
};

// Every case draws on a 320 x 200 frame; the view window is inset so that the flags that
// follow it (or ignore it) show.
const SpriteCase sprite_cases[] = {
    {"sprite_plain", 160 * F, 100 * F, F, 0, TILE_ARROW, 0, 0, 0, 0, 319, 199, 0xd5cc8f85eb420728ull},
    {"sprite_scaled", 160 * F, 100 * F, 3 * F, 0, TILE_ARROW, 0, 0, 0, 0, 319, 199, 0xfc4e4a579a8468e2ull},
    {"sprite_shrunk", 160 * F, 100 * F, F / 3, 0, TILE_ARROW, 4, 0, 0, 0, 319, 199, 0xd64bcd2f37ee0a61ull},
    {"sprite_rotated", 160 * F, 100 * F, 2 * F, 300, TILE_ARROW, 0, 0, 0, 0, 319, 199, 0x3f8c9ca0e03c0bdfull},
    {"sprite_quarter_odd", 160 * F + F / 2, 100 * F, 2 * F, 512, TILE_ODD, 0, 0, 0, 0, 319, 199,
     0x91b1b41c54904583ull},
    {"sprite_clip_rect", 160 * F, 100 * F, 5 * F, 100, TILE_ARROW, 0, 0, 110, 60, 210, 140,
     0xd9fe680da220e4b4ull},
    {"sprite_translucent", 160 * F, 100 * F, 2 * F, 0, TILE_ARROW, 0, SS_TRANSLUCENT, 0, 0, 319, 199,
     0xbcaa289d30240effull},
    {"sprite_translucent_source", 160 * F, 100 * F, 2 * F, 0, TILE_ARROW, 0, SS_TRANSLUCENT | SS_SOURCEFIRST,
     0, 0, 319, 199, 0x5eee62f2ae3323dfull},
    {"sprite_flipped", 160 * F, 100 * F, 2 * F, 200, TILE_ARROW, 0, SS_FLIPY, 0, 0, 319, 199,
     0x3bb6ed74e6d093fbull},
    {"sprite_opaque", 160 * F, 100 * F, 2 * F, 0, TILE_ARROW, 0, SS_OPAQUE, 0, 0, 319, 199,
     0xe30913ca2224cec3ull},
    {"sprite_topleft", 100 * F, 60 * F, 2 * F, 0, TILE_ARROW, 0, SS_TOPLEFT, 0, 0, 319, 199,
     0xdbfeb505dcc5aeffull},
    {"sprite_320_view", 40 * F, 40 * F, F, 0, TILE_ARROW, 0, SS_SCALE320, 40, 20, 279, 179,
     0x32e8fdd20c7ca4e5ull},
    {"sprite_320_screen", 300 * F, 190 * F, F, 0, TILE_ARROW, 0, SS_SCALE320 | SS_WHOLESCREEN, 0, 0, 319, 199,
     0x02a87a58d78dfd50ull},
};

TestFrame frame() {
    screenfixinit();
    TestFrame f = framemake(320, 200);
    setviewport(30, 20, 289, 179);
    return f;
}

TEST(ScreenSprite, GoldenFrames) {
    for (const SpriteCase& c : sprite_cases) {
        TestFrame f = frame();
        // Translucent cases blend over a known background.
        if (c.flags & SS_TRANSLUCENT) std::memset(f.pixels(), 3 * 16 + 9, (size_t)f.pitch * f.height);
        if (c.flags & SS_TRANSLUCENT)
            for (int32 y = 0; y < f.height; y++) std::memset(f.pixels() + y * f.pitch + f.width, SENTINEL, 8);
        if (c.flags & (SS_SCALE320 | SS_WHOLESCREEN)) setviewport(40, 20, 279, 179);
        drawscreensprite(c.x, c.y, c.zoom, c.angle, c.tile, c.shade, 0, c.flags, c.x1, c.y1, c.x2, c.y2);
        goldencheck(f, c.name, c.hash);
    }
}

// One frame with a sprite hanging over each edge of the screen (whole-screen flag, so only the
// screen clips) and one over each edge of the view window.
TEST(ScreenSprite, ClippedAtEveryEdge) {
    TestFrame f = frame();
    const int32 at[4][2] = {{-6, 100}, {326, 100}, {160, -8}, {160, 208}};
    for (auto& p : at)
        drawscreensprite(p[0] * F, p[1] * F, 2 * F, 150, TILE_ARROW, 0, 0, SS_WHOLESCREEN, -100, -100, 1000,
                         1000);
    const int32 in[4][2] = {{30, 60}, {289, 60}, {220, 20}, {220, 179}};
    for (auto& p : in) drawscreensprite(p[0] * F, p[1] * F, F, 0, TILE_ARROW, 8, 0, 0, 0, 0, 319, 199);
    goldencheck(f, "sprite_edges", 0xee169b8634da7a3cull);
}

TEST(ScreenSprite, DrawsNothing) {
    struct Nothing {
        const char* what;
        int32 zoom;
        int16 tile;
        int32 x1, y1, x2, y2;
    };
    tile_width[TILE_ODD + 2] = 0;
    const Nothing cases[] = {
        {"zoom 16", 16, TILE_ARROW, 0, 0, 319, 199},
        {"zoom 0", 0, TILE_ARROW, 0, 0, 319, 199},
        {"clip x2 < x1", F, TILE_ARROW, 200, 0, 199, 199},
        {"clip y2 < y1", F, TILE_ARROW, 0, 101, 319, 100},
        {"clip off screen", F, TILE_ARROW, 400, 300, 500, 400},
        {"empty tile", F, TILE_ODD + 2, 0, 0, 319, 199},
        {"tile out of range", F, -1, 0, 0, 319, 199},
    };
    for (const Nothing& c : cases) {
        TestFrame f = frame();
        drawscreensprite(160 * F, 100 * F, c.zoom, 0, c.tile, 0, 0, SS_WHOLESCREEN, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(sentinelcount(f), 320 * 200) << c.what;
        EXPECT_TRUE(guardsintact(f)) << c.what;
    }
}

TEST(ScreenSprite, TransparentTexelsOnlyWithoutOpaqueFlag) {
    // Texel (1, 1) of the arrow is transparent; with the top-left flag it lands on pixel (11, 11).
    for (uint8 flags : {(uint8)0, SS_OPAQUE}) {
        TestFrame f = frame();
        drawscreensprite(10 * F, 10 * F, F, 0, TILE_ARROW, 0, 0, flags | SS_TOPLEFT | SS_WHOLESCREEN, 0, 0,
                         319, 199);
        const uint8 p = f.pixels()[11 * f.pitch + 11];
        if (flags & SS_OPAQUE)
            EXPECT_NE(p, SENTINEL);
        else
            EXPECT_EQ(p, SENTINEL);
        EXPECT_NE(f.pixels()[10 * f.pitch + 10], SENTINEL); // the marker texel (0, 0)
    }
}

struct PagesGuard {
    int32 saved = video_pages;
    ~PagesGuard() {
        video_pages = saved;
        queuereset();
    }
};

TEST(ScreenSprite, PermanentWithOnePageDrawsOnceAndQueuesNothing) {
    PagesGuard g;
    video_pages = 1;
    queuereset();
    TestFrame f = frame();
    const int32 tail =
        drawscreensprite(160 * F, 100 * F, F, 0, TILE_ARROW, 0, 0, SS_PERMANENT, 0, 0, 319, 199);
    EXPECT_EQ(tail, 0);
    EXPECT_EQ(screen_queue_head, screen_queue_tail);
    EXPECT_LT(sentinelcount(f), 320 * 200);
}

TEST(ScreenSprite, PermanentQueueWithTwoPages) {
    PagesGuard g;
    video_pages = 2;
    queuereset();
    TestFrame f = frame();
    // A scene was rendered since the last flip: the sprite waits for presentframe.
    scene_presented = 0;
    EXPECT_EQ(drawscreensprite(100 * F, 80 * F, F, 0, TILE_ARROW, 0, 0, SS_PERMANENT, 0, 0, 319, 199), 1);
    EXPECT_EQ(sentinelcount(f), 320 * 200);
    EXPECT_EQ(screen_queue[0].pages, 2);
    EXPECT_EQ(screen_queue[0].tile, TILE_ARROW);
    // Without a scene since the flip it is drawn now too, and marked for the second buffer.
    scene_presented = 1;
    EXPECT_EQ(drawscreensprite(50 * F, 150 * F, F, 0, TILE_ARROW, 0, 0, SS_PERMANENT, 0, 0, 319, 199), 2);
    EXPECT_LT(sentinelcount(f), 320 * 200);
    EXPECT_EQ(screen_queue[1].pages, 130);
    // The queued drawing step draws what an immediate call draws.
    TestFrame a = frame();
    drawqueuedsprite(&screen_queue[1]);
    const uint64_t queued = framehash(a);
    TestFrame b = frame();
    drawscreensprite(50 * F, 150 * F, F, 0, TILE_ARROW, 0, 0, 0, 0, 0, 319, 199);
    EXPECT_EQ(framehash(b), queued);

    // An opaque sprite at the same place with a larger tile covers the first entry; an
    // unscaled one whose pixel rectangle (from x, y) encloses the second covers that.
    scene_presented = 0;
    drawscreensprite(100 * F, 80 * F, F, 0, TILE_SKY, 0, 0, SS_PERMANENT | SS_OPAQUE, 0, 0, 319, 199);
    EXPECT_EQ(screen_queue[0].pages, 0);
    EXPECT_EQ(screen_queue[1].pages, 130);
    drawscreensprite(5 * F, 100 * F, F, 0, TILE_SKY, 0, 0, SS_PERMANENT | SS_OPAQUE, 0, 0, 319, 199);
    EXPECT_EQ(screen_queue[1].pages, 0);
    EXPECT_EQ(screen_queue[2].pages, 2);

    // A full-screen opaque sprite at the centre empties the queue before it is stored.
    drawscreensprite(160 * F, 100 * F, F, 0, TILE_SKY, 0, 0, SS_PERMANENT | SS_OPAQUE, 0, 0, 319, 199);
    EXPECT_EQ(screen_queue_head, 0);
    EXPECT_EQ(screen_queue_tail, 1);
}

TEST(ScreenSprite, FullQueueDropsTheOldest) {
    PagesGuard g;
    video_pages = 2;
    queuereset();
    TestFrame f = frame();
    scene_presented = 0;
    for (int i = 0; i < SCREEN_QUEUE_LIMIT + 5; i++)
        drawscreensprite((10 + i % 200) * F, 50 * F, F, 0, TILE_ARROW, 0, 0, SS_PERMANENT, 0, 0, 319, 199);
    EXPECT_EQ(screen_queue_tail, 5);
    EXPECT_EQ(screen_queue_head, 6);
    EXPECT_TRUE(guardsintact(f));
}

// Random placements, zooms, angles, flags and clip rectangles from the whole int32 range stay
// inside the frame.
TEST(ScreenSprite, ExtremeValuesStayInside) {
    uint32 seed = 12345;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    auto pick = [&](int32 small) {
        return (next() & 3) ? (int32)(next() % (2 * small + 1)) - small : (int32)next();
    };
    TestFrame f = frame();
    for (int i = 0; i < 3000; i++) {
        drawscreensprite(pick(400 * F), pick(300 * F), (next() & 1) ? (int32)next() : pick(8 * F),
                         (int16)next(), (next() & 1) ? TILE_ARROW : TILE_ODD, (int8)next(), 0,
                         (uint8)(next() & 0x7F), pick(400), pick(300), pick(400), pick(300));
        ASSERT_TRUE(guardsintact(f)) << i;
    }
    for (int i = 0; i < 3000; i++) {
        drawline(pick(400 * 4096), pick(300 * 4096), pick(400 * 4096), pick(300 * 4096),
                 (int32)(next() & 255));
        drawtext8(pick(400), pick(300), 15, (next() & 1) ? -1 : 3, "Text off the edges", (int32)(next() & 1));
    }
    EXPECT_TRUE(guardsintact(f));
}

} // namespace
