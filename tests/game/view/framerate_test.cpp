// The frame counter and the frame-rate limit on the in-memory platform's clock: the rate and the
// frame time of the last second, where the counter is drawn, and how many frames a limit lets
// through.
#include <gtest/gtest.h>

#include <cstdlib>

#include "console/console.h"
#include "engine/render/render.h"
#include "engine/start/engine.h"
#include "game/view/view.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

class Framerate : public testing::Test {
  protected:
    void SetUp() override {
        setenv("KOLTA_HEADLESS", "1", 1);
        headlesslogecho(0);
        ASSERT_EQ(platformstart(), 0);
        renderersregister();
        ASSERT_EQ(changevideomode(0, 320, 200, 8), 0);
        show_fps = max_fps = 0;
    }
    void TearDown() override {
        show_fps = max_fps = 0;
        renderstop();
        platformshutdown();
    }
    // Pixels other than 0 in a box of the back buffer.
    static int inked(int32 x1, int32 y1, int32 x2, int32 y2) {
        framelock();
        int n = 0;
        for (int32 y = y1; y <= y2; y++)
            for (int32 x = x1; x <= x2; x++) n += frame_base[row_offset[y] + x] != 0;
        frameunlock();
        return n;
    }
};

TEST_F(Framerate, CounterShowsTheLastSecondInTheTopRightCorner) {
    int32 fps = 0, tenths = 0;
    fillscreen(0);
    frameratedraw(); // off: noted, not drawn
    EXPECT_FALSE(framerate(&fps, &tenths));
    EXPECT_EQ(inked(0, 0, 319, 199), 0);
    for (int i = 0; i < 80; i++) {
        headlessadvance(i < 40 ? 10 : 25); // 100 fps, then 40 fps
        frameratedraw();
    }
    ASSERT_TRUE(framerate(&fps, &tenths));
    EXPECT_EQ(fps, 40);
    EXPECT_EQ(tenths, 250);
    show_fps = 1;
    headlessadvance(25);
    frameratedraw();
    EXPECT_GT(inked(240, 0, 319, 15), 20);
    EXPECT_EQ(inked(0, 0, 200, 199) + inked(0, 16, 319, 199), 0);
}

TEST_F(Framerate, LimitLetsThroughItsRateAndNoMore) {
    frameratevariables();
    struct Case {
        const char* set;
        int32 stored, frames; // frames due in one second of 4 ms steps
    } cases[] = {{"maxfps 0", 0, 250},
                 {"maxfps 50", 50, 50},
                 {"maxfps 125", 125, 125},
                 {"maxfps 5000", 1000, 250},
                 {"maxfps -3", 0, 250}};
    for (const Case& c : cases) {
        ASSERT_EQ(osdexecute(c.set), 0) << c.set;
        EXPECT_EQ(max_fps, c.stored) << c.set;
        int frames = 0;
        for (int t = 0; t < 250; t++) {
            headlessadvance(4);
            frames += framedue();
        }
        EXPECT_NEAR(frames, c.frames, 1) << c.set;
    }
}

} // namespace
