// The render-mode switch and its console command.
#include <gtest/gtest.h>

#include "console/console.h"
#include "engine/poly/settings.h"
#include "engine/render/render.h"
#include "engine/start/engine.h"

TEST(PolySettings, SetRenderModeAndItsCommand) {
    renderersregister();
    rendercommandsregister();
    screen_bpp = 8;
    // 8-bit video: the mode is clamped to the software modes.
    struct Case {
        const char* line;
        int32 mode;
    };
    const Case cases[] = {
        {"setrendermode 1", 1}, {"setrendermode 3", 2}, {"setrendermode 0", 0}, {"setrendermode 2", 2},
        {"setrendermode 7", 2}, {"setrendermode", 2},   {"setrendermode x", 2}, {"setrendermode 1 2", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(osdexecute(c.line), 0) << c.line;
        EXPECT_EQ(getrendermode(), c.mode) << c.line;
    }
    setrendermode(-4);
    EXPECT_EQ(rendermode, RENDER_CLASSIC);
    // A deeper video mode has the OpenGL one, whatever is asked; the command says so.
    screen_bpp = 32;
    setrendermode(0);
    EXPECT_EQ(rendermode, RENDER_POLYGL);
    osdexecute("setrendermode 1");
    EXPECT_EQ(rendermode, RENDER_POLYGL);
    // Without the OpenGL renderer the mode stays as it was.
    renderregister(RENDER_POLYGL, nullptr);
    rendermode = RENDER_CLASSIC;
    setrendermode(3);
    EXPECT_EQ(rendermode, RENDER_CLASSIC);
    renderersregister();
    screen_bpp = 8;
    EXPECT_STREQ(rendermodename(2), "polygonal textured software");
    rendermode = RENDER_CLASSIC;
}
