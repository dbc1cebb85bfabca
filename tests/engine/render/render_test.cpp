// The renderer contract: which renderer each entry point reaches, the stand-in rule for what a
// renderer leaves out, the mode change, and the two questions that differ while a tile is drawn
// in an OpenGL video mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/classic/classic.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// Calls each slot of two stand-in renderers received, by slot.
enum Slot { ON_START, ON_RESET, ON_PALETTE, ON_TILE, ON_CLEAR, ON_SCENE, ON_TEXT, ON_LINE, ON_SLOTS };
struct Calls {
    int n[ON_SLOTS];
    int last_tile;
};
Calls base_calls, gl_calls;

// A stand-in for mode 0's renderer, with the slots the entries below reach.
Renderer baserecord() {
    Renderer r{};
    r.start = [] { base_calls.n[ON_START]++; };
    r.modereset = [] { return base_calls.n[ON_RESET]++, 0; };
    r.clear = [](int32, int32) { base_calls.n[ON_CLEAR]++; };
    r.drawscene = [] { base_calls.n[ON_SCENE]++; };
    r.text = [](int32, int32, int32, int32, const char*, int32, int32) { base_calls.n[ON_TEXT]++; };
    r.line = [](int32, int32, int32, int32, int32) { base_calls.n[ON_LINE]++; };
    return r;
}

// A stand-in for an OpenGL renderer: it leaves text and lines to mode 0's renderer.
Renderer glrecord() {
    Renderer r{};
    r.start = [] { gl_calls.n[ON_START]++; };
    r.modereset = [] { return gl_calls.n[ON_RESET]++, 0; };
    r.palettechanged = [] { gl_calls.n[ON_PALETTE]++; };
    r.tilechanged = [](int t) { gl_calls.n[ON_TILE]++, gl_calls.last_tile = t; };
    r.clear = [](int32, int32) { gl_calls.n[ON_CLEAR]++; };
    r.drawscene = [] { gl_calls.n[ON_SCENE]++; };
    return r;
}

} // namespace

TEST(RenderContract, EntriesReachTheSelectedRendererOrModeZeros) {
    base_calls = gl_calls = {};
    const Renderer base = baserecord(), gl = glrecord();
    renderregister(RENDER_CLASSIC, &base);
    renderregister(RENDER_POLYFLAT, nullptr);
    renderregister(RENDER_POLYTEXTURED, &gl); // one record may serve several modes
    renderregister(RENDER_POLYGL, &gl);
    EXPECT_FALSE(renderavailable(RENDER_POLYFLAT));
    EXPECT_TRUE(renderavailable(RENDER_POLYGL));
    EXPECT_EQ(rendererfor(RENDER_POLYGL), &gl);
    EXPECT_EQ(rendererfor(7), nullptr);

    renderstart(); // every registered record once
    EXPECT_EQ(base_calls.n[ON_START], 1);
    EXPECT_EQ(gl_calls.n[ON_START], 1);

    std::vector<uint8> frame(64 * 48);
    viewsetbuffer(frame.data(), 64, 48, 64);
    struct Case {
        int32 mode;
        Calls base, gl; // counts after one scene, one clear, one text and one line
    };
    // Mode 1 has no renderer: mode 0's serves it.
    const Case cases[] = {{RENDER_CLASSIC, {{0, 0, 0, 0, 1, 1, 1, 1}, 0}, {}},
                          {RENDER_POLYFLAT, {{0, 0, 0, 0, 1, 1, 1, 1}, 0}, {}},
                          {RENDER_POLYGL, {{0, 0, 0, 0, 0, 0, 1, 1}, 0}, {{0, 0, 0, 0, 1, 1, 0, 0}, 0}}};
    for (const Case& c : cases) {
        base_calls = gl_calls = {};
        rendermode = c.mode;
        renderscene(0, 0, 0, 0, 100, 0);
        fillviewwindow(0);
        drawtext8(0, 0, 1, -1, "x", 0);
        drawline(0, 0, 4096, 4096, 1);
        for (int s = ON_CLEAR; s < ON_SLOTS; s++) {
            EXPECT_EQ(base_calls.n[s], c.base.n[s]) << "mode " << c.mode << " slot " << s;
            EXPECT_EQ(gl_calls.n[s], c.gl.n[s]) << "mode " << c.mode << " slot " << s;
        }
    }

    // A mode change resets mode 0's renderer and the selected one, each once.
    base_calls = gl_calls = {};
    rendermode = RENDER_POLYGL;
    viewsetbuffer(frame.data(), 64, 48, 64);
    EXPECT_EQ(base_calls.n[ON_RESET], 1);
    EXPECT_EQ(gl_calls.n[ON_RESET], 1);
    // The palette reaches the selected renderer unless the caller keeps its textures.
    applybrightness(3, nullptr, PALETTE_NOSHOW);
    applybrightness(3, nullptr, PALETTE_NOSHOW | PALETTE_KEEPTEXTURES);
    EXPECT_EQ(gl_calls.n[ON_PALETTE], 1);

    rendermode = RENDER_CLASSIC;
    renderregister(RENDER_POLYTEXTURED, nullptr);
    renderregister(RENDER_POLYGL, nullptr);
    renderersregister();
}

// In an OpenGL video mode a tile is still drawn by the classic renderer, in memory: the frame is
// then not drawn by OpenGL, though the video mode stays deep, and the OpenGL renderer hears of
// the tile's new picture when drawing returns to the screen.
TEST(RenderContract, DrawingIntoATileInAnOpenGLMode) {
    setenv("KOLTA_HEADLESS", "1", 1);
    headlesslogecho(0);
    offscreen_rendering = 0;
    frame_base = nullptr;
    mode_ready = 0;
    platformstart();
    gl_calls = {};
    const Renderer gl = glrecord();
    renderersregister();
    renderregister(RENDER_POLYGL, &gl);

    ASSERT_EQ(changevideomode(0, 320, 200, 32), 0);
    EXPECT_EQ(rendermode, RENDER_POLYGL);
    EXPECT_TRUE(openglframe());
    EXPECT_TRUE(deepvideomode());
    EXPECT_EQ(gl_calls.n[ON_RESET], 1);
    EXPECT_EQ(gl_calls.n[ON_CLEAR], 1); // the new mode's first clear
    EXPECT_EQ(gl_calls.n[ON_PALETTE], 1);

    constexpr int TILE = 300;
    std::vector<uint8> pixels(32 * 16, 0);
    tile_pixels[TILE] = pixels.data();
    beginrendertotile(TILE, 32, 16);
    EXPECT_EQ(rendermode, RENDER_CLASSIC);
    EXPECT_FALSE(openglframe());
    EXPECT_TRUE(deepvideomode());
    fillviewwindow(7); // into the tile's memory, not through OpenGL
    EXPECT_EQ(gl_calls.n[ON_CLEAR], 1);
    EXPECT_EQ(pixels.front(), 7);
    EXPECT_EQ(pixels.back(), 7);
    endrendertotile();
    EXPECT_EQ(rendermode, RENDER_POLYGL);
    EXPECT_EQ(gl_calls.n[ON_TILE], 1);
    EXPECT_EQ(gl_calls.last_tile, TILE);

    // Back to 8 bits: the classic renderer draws again.
    ASSERT_EQ(changevideomode(0, 320, 200, 8), 0);
    EXPECT_EQ(rendermode, RENDER_CLASSIC);
    EXPECT_FALSE(deepvideomode());
    tile_pixels[TILE] = nullptr;
    renderregister(RENDER_POLYGL, nullptr);
    platformshutdown();
    unsetenv("KOLTA_HEADLESS");
}
