// View window, projection, per-view tables, presentation and off-screen rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/classic/classic.h"
#include "engine/classic/scene.h"
#include "engine/classic/view.h"
#include "engine/resource/tiles.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/common/frame.h"

TEST(ClassicView, ViewportBoundsAndProjection) {
    fixtureinit();
    TestFrame f = framemake(640, 480);
    setviewport(100, 50, 539, 429);
    EXPECT_EQ(view_width, 440);
    EXPECT_EQ(view_height, 380);
    EXPECT_EQ(view_half_width, 220);
    for (int x : {0, 99, 540, 639, 1599}) {
        EXPECT_EQ(start_top[x], 1) << x;
        EXPECT_EQ(start_bottom[x], 0) << x;
    }
    for (int x : {100, 300, 539}) {
        EXPECT_EQ(start_top[x], 50);
        EXPECT_EQ(start_bottom[x], 430);
    }
    // 640 x 480 has square pixels: y_aspect = 480 * 320 * 65536 / (640 * 200).
    EXPECT_EQ(y_aspect, 78643);
    EXPECT_EQ(y_aspect_recip, (int32)((1ll << 32) / 78643));
    EXPECT_EQ(y_scale_by_width, (int32)(440ll * 78643 / 320));
    EXPECT_EQ(x_scale, (int32)(320ll * y_aspect_recip / 440));
    EXPECT_EQ(view_bounds_fixed[2], 540 << 12);
}

TEST(ClassicView, ColumnAnglesFollowTheArctangent) {
    fixtureinit();
    TestFrame f = framemake(320, 200);
    viewtablesrebuild();
    EXPECT_NEAR(column_angle[160], 0, 1);
    EXPECT_NEAR(column_angle[0], -256, 2);
    EXPECT_NEAR(column_angle[80], -std::atan(0.5) * 1024 / M_PI, 2); // not the linear -128
    for (int x = 1; x < 320; x++) ASSERT_GT(column_angle[x], column_angle[x - 1]) << x;
    // Row distances and the distance reciprocals.
    const int32 c = 2 * row_block_height;
    EXPECT_EQ(row_distance[c], 1 << 28);
    EXPECT_EQ(row_distance[c + 3], (1 << 28) / 4);
    EXPECT_EQ(row_distance[c - 3], -(1 << 28) / 2);
    EXPECT_EQ(row_distance_scaled[c + 1],
              (int32)(((int64)(1 << 27) * 16384) / ((int64)y_aspect_recip * 320)));
    EXPECT_EQ(distance_recip[1000], (320 << 20) / 1000);
}

TEST(ClassicView, ModeChangePresentAndQueue) {
    setenv("KOLTA_HEADLESS", "1", 1);
    fixtureinit();
    offscreen_rendering = 0;
    frame_base = nullptr;
    mode_ready = 0;
    headlesslogecho(0);
    platformstart();
    ASSERT_EQ(changevideomode(0, 640, 480, 8), 0);
    EXPECT_EQ(mode_ready, MODE_READY);
    EXPECT_EQ(view_width, 640);
    int32 logged = headlesslogcount();
    ASSERT_EQ(changevideomode(0, 640, 480, 8), 0); // unchanged: no second mode switch
    EXPECT_EQ(headlesslogcount(), logged);
    videoinvalidate(); // as "maxrefreshfreq" does: the same mode is set again
    ASSERT_EQ(changevideomode(0, 640, 480, 8), 0);
    EXPECT_GT(headlesslogcount(), logged);
    EXPECT_EQ(videoinvalidatepending(), 0);
    logged = headlesslogcount();
    ASSERT_EQ(changevideomode(0, 800, 600, 8), 0);
    EXPECT_EQ(headlesslogcount(), logged + 1);
    EXPECT_EQ(view_width, 800);
    EXPECT_EQ(row_offset[10], 10 * bytes_per_line);

    // Pages 0 is never drawn and leaves only from the head; counts drain one per frame.
    static int drawn[3];
    std::memset(drawn, 0, sizeof drawn);
    // A renderer standing in for the classic one counts the queue's drawing steps.
    Renderer counting = classic_renderer;
    counting.screensprite = [](const QueuedScreenSprite* e) { drawn[e->tile]++; };
    renderregister(RENDER_CLASSIC, &counting);
    queuereset();
    for (int i = 0; i < 3; i++) {
        screen_queue[i] = {};
        screen_queue[i].tile = (int16)i;
    }
    screen_queue[0].pages = 0;
    screen_queue[1].pages = 1;
    screen_queue[2].pages = 2;
    screen_queue_tail = 3;
    presentframe();
    EXPECT_EQ(drawn[0], 0);
    EXPECT_EQ(drawn[1], 1);
    EXPECT_EQ(drawn[2], 0); // more pages than the display has: kept for later frames
    EXPECT_EQ(screen_queue_head, 0);
    EXPECT_EQ(screen_queue[1].pages, 0);
    EXPECT_EQ(screen_queue[2].pages, 1);
    presentframe();
    EXPECT_EQ(drawn[2], 1);
    EXPECT_EQ(screen_queue_head, 0); // entry 0 (pages 0) still blocks the head
    renderregister(RENDER_CLASSIC, &classic_renderer);

    // A long stall makes the measured frame time zero.
    headlessadvance(20000);
    presentframe();
    EXPECT_EQ(frame_time_ms, frame_time_prev_ms);
    headlessadvance(16);
    presentframe();
    EXPECT_EQ(frame_time_ms - frame_time_prev_ms, 16u);
    platformshutdown();
    unsetenv("KOLTA_HEADLESS");
}

TEST(ClassicView, RenderToTileStoresTheSceneTransposed) {
    fixtureinit();
    MapWriter m;
    roomadd(m, 0, 0, 4096, 4096, -16384, 0);
    worldload(m);
    // The same view drawn on a 96 x 64 screen and into a tile 64 wide (screen rows) and 96 tall.
    TestFrame screen = framemake(96, 64);
    setprojection(65536, 65536);
    renderscene(1000, 1500, -8000, 200, 100, 0);
    const int tile = 30;
    std::vector<uint8> pixels(64 * 96, SENTINEL);
    tile_width[tile] = tile_height[tile] = 1;
    tile_pixels[tile] = pixels.data();
    TestFrame other = framemake(200, 100);
    endrendertotile(); // nothing pushed: no effect
    EXPECT_EQ(frame_base, other.pixels());
    beginrendertotile(tile, 64, 96);
    EXPECT_EQ(view_width, 96);
    EXPECT_EQ(view_height, 64);
    renderscene(1000, 1500, -8000, 200, 100, 0);
    endrendertotile();
    EXPECT_EQ(frame_base, other.pixels());
    EXPECT_EQ(offscreen_rendering, 1); // back to the caller's own buffer, not the screen
    EXPECT_EQ(view_width, 200);
    EXPECT_EQ(tile_width[tile], 64);
    EXPECT_EQ(tile_height[tile], 96);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 96; x++)
            ASSERT_EQ(pixels[y * 96 + x], screen.pixels()[y * screen.pitch + x]) << x << "," << y;
    tile_pixels[tile] = nullptr;
    tile_width[tile] = tile_height[tile] = 0;
}
