// The SDL form on a real X display (Xvfb in CI): a window shows a known frame through the
// palette, an injected key arrives as its scan code, an OpenGL mode gets a context.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/gl.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sdl/sdlform.h"
#include "platform/keys.h"

// The system's GL driver and D-Bus keep allocations past exit, some from libraries already
// unloaded; leak checking stays with the in-memory tests, which cover the common code.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

class SdlForm : public ::testing::Test {
  protected:
    Display* x = nullptr;
    void SetUp() override {
        if (!getenv("DISPLAY") || !(x = XOpenDisplay(nullptr))) GTEST_SKIP() << "no X display";
        unsetenv("KOLTA_HEADLESS");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        headlesslogecho(0);
        ASSERT_EQ(platformstart(), 0);
        ASSERT_EQ(platform_headless, 0);
        inputinit();
        if (videomodeset(320, 200, 8, 0) != 0) GTEST_SKIP() << "no window could be opened";
    }
    void TearDown() override {
        platformshutdown();
        if (x) XCloseDisplay(x);
    }
    Window xwindow() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        EXPECT_TRUE(SDL_GetWindowWMInfo(sdlwindow(), &info));
        return info.info.x11.window;
    }
    // Pumps until the condition holds or two seconds pass.
    template <class F> bool pumpuntil(F cond) {
        for (int i = 0; i < 200; i++) {
            pumpevents();
            if (cond()) return true;
            SDL_Delay(10);
        }
        return false;
    }
};

TEST_F(SdlForm, ShowsTheFrameScaledThroughThePalette) {
    int w, h;
    SDL_GetWindowSize(sdlwindow(), &w, &h);
    // 320x200 is enlarged by the largest whole factor that fits the desktop.
    EXPECT_EQ(w * 200, h * 320);
    EXPECT_GT(w, 320);
    EXPECT_EQ(w % 320, 0);

    palette_fade[1][0] = 255, palette_fade[1][1] = 0, palette_fade[1][2] = 0;
    palette_fade[2][0] = 0, palette_fade[2][1] = 255, palette_fade[2][2] = 0;
    palette_fade[3][0] = 0, palette_fade[3][1] = 0, palette_fade[3][2] = 255;
    ASSERT_EQ(videosetpalette(0, 256), 0);
    auto draw = [] {
        framelock();
        for (int y = 0; y < 200; y++)
            for (int xx = 0; xx < 320; xx++)
                frame_base[row_offset[y] + xx] = y < 100 ? (xx < 160 ? 1 : 2) : 3;
        frameunlock();
        showframe();
    };
    Window win = xwindow();
    unsigned long red = 0;
    // Reads fail harmlessly until the window is mapped and viewable.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    auto pixel = [&](int px, int py) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(x, win, &a) || a.map_state != IsViewable) return 0ul;
        XImage* img = XGetImage(x, win, px, py, 1, 1, AllPlanes, ZPixmap);
        if (!img) return 0ul;
        unsigned long p = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return p & 0xFFFFFF;
    };
    ASSERT_TRUE(pumpuntil([&] {
        draw();
        XSync(x, False);
        red = pixel(w / 4, h / 4);
        return red == 0xFF0000;
    })) << std::hex
        << red;
    EXPECT_EQ(pixel(3 * w / 4, h / 4), 0x00FF00ul);
    EXPECT_EQ(pixel(w / 2, 3 * h / 4), 0x0000FFul);
    // A palette change shows at once, without a new frame.
    palette_fade[1][0] = 0, palette_fade[1][1] = 0, palette_fade[1][2] = 255;
    ASSERT_EQ(videosetpalette(1, 1), 0);
    XSync(x, False);
    EXPECT_TRUE(pumpuntil([&] { return pixel(w / 4, h / 4) == 0x0000FFul; }));
    // Once the next frame is being drawn, a change waits for it to be shown: the window never
    // shows a frame half drawn.
    framelock();
    for (int y = 0; y < 100; y++) memset(frame_base + row_offset[y], 2, 160);
    frameunlock();
    palette_fade[1][0] = 255, palette_fade[1][1] = 255, palette_fade[1][2] = 255;
    ASSERT_EQ(videosetpalette(1, 1), 0);
    for (int i = 0; i < 5; i++) pumpevents();
    XSync(x, False);
    EXPECT_EQ(pixel(w / 4, h / 4), 0x0000FFul);
    showframe();
    XSync(x, False);
    EXPECT_TRUE(pumpuntil([&] { return pixel(w / 4, h / 4) == 0x00FF00ul; }));
}

// Nearest-neighbour conversion at the frame's own size, whole and odd enlargements, and 2, 3 and
// 4 bytes a pixel, against the plain formula.
TEST(SdlConvert, ScalesThroughTheMapAtEverySize) {
    const int32 w = 37, h = 11, pitch = 41;
    std::vector<uint8> frame((size_t)pitch * h);
    for (size_t i = 0; i < frame.size(); i++) frame[i] = (uint8)(i * 29 + i / 7);
    uint32 map[256];
    for (int i = 0; i < 256; i++) map[i] = 0x9E3779B9u * (uint32)(i + 1);
    struct Case {
        int32 dw, dh;
        int bytes;
    } cases[] = {{37, 11, 4}, {74, 22, 4}, {111, 33, 4}, {50, 19, 4}, {20, 7, 4}, {74, 22, 2}, {60, 13, 3}};
    for (const Case& c : cases) {
        const int32 dpitch = c.dw * c.bytes + 12;
        std::vector<uint8> out((size_t)dpitch * c.dh, 0xEE);
        sdlscaleframe(frame.data(), pitch, w, h, map, out.data(), dpitch, c.dw, c.dh, c.bytes);
        for (int32 y = 0; y < c.dh; y++)
            for (int32 x = 0; x < c.dw; x++) {
                const uint32 want = map[frame[(size_t)(y * h / c.dh) * pitch + x * w / c.dw]];
                uint32 got = 0;
                memcpy(&got, &out[(size_t)y * dpitch + (size_t)x * c.bytes], (size_t)c.bytes);
                ASSERT_EQ(got, c.bytes == 4 ? want : want & ((1u << (8 * c.bytes)) - 1))
                    << c.dw << "x" << c.dh << " at " << x << "," << y;
            }
        for (int32 y = 0; y < c.dh; y++) ASSERT_EQ(out[(size_t)y * dpitch + (size_t)c.dw * c.bytes], 0xEE);
    }
}

TEST_F(SdlForm, InjectedKeysArriveAsScanCodes) {
    // Through SDL's queue: an extended key gets 0x80.
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    e.key.windowID = SDL_GetWindowID(sdlwindow());
    SDL_PushEvent(&e);
    EXPECT_TRUE(pumpuntil([] { return key_down[KEY_RIGHT] == 1; }));
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    EXPECT_TRUE(pumpuntil([] { return key_down[KEY_RIGHT] == 0; }));

    // Through the X server, when the test tool is there: the key by position, not by letter.
    if (system("command -v xdotool >/dev/null 2>&1") != 0) return;
    // Other windows on the display may take the focus meanwhile: try a few times.
    std::string id = std::to_string(xwindow());
    bool seen = false;
    for (int attempt = 0; attempt < 3 && !seen; attempt++) {
        ASSERT_EQ(system(("xdotool windowfocus --sync " + id + " keydown q 2>/dev/null").c_str()), 0);
        seen = pumpuntil([] { return key_down[KEY_Q] == 1; });
        ASSERT_EQ(system("xdotool keyup q 2>/dev/null"), 0);
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(pumpuntil([] { return key_down[KEY_Q] == 0; }));
    EXPECT_TRUE(pumpuntil([] { return keyreadchar() == 'q'; }));
}

TEST_F(SdlForm, DeepModeMakesAnOpenGlContext) {
    if (videomodeset(640, 480, desktop_bpp, 0) != 0) GTEST_SKIP() << "no OpenGL here";
    EXPECT_STRNE(gl_info.renderer, "");
    EXPECT_STRNE(gl_info.version, "");
    ASSERT_NE(gl.glClear, nullptr);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    showframe();
    framelock();
    EXPECT_EQ(frame_base, nullptr);
    frameunlock();
    // Back to 8 bits: the window is remade without OpenGL and the frame buffer returns.
    ASSERT_EQ(videomodeset(320, 200, 8, 0), 0);
    framelock();
    EXPECT_NE(frame_base, nullptr);
    frameunlock();
}

// Whether any OpenGL library is mapped into the process.
static bool openglmapped() {
    FILE* f = fopen("/proc/self/maps", "r");
    if (!f) return false;
    char line[512];
    bool found = false;
    while (fgets(line, sizeof line, f))
        found |= strstr(line, "/libGL") != nullptr || strstr(line, KOLTA_GL_STANDIN_SHORT) != nullptr;
    fclose(f);
    return found;
}

TEST_F(SdlForm, ADriverLackingAnEntryPointIsFoundWhenAnOpenGlModeIsFirstAskedFor) {
    platformshutdown();
    setenv("KOLTA_GLDRV", KOLTA_GL_STANDIN_SHORT, 1);
    headlesslogclear();
    ASSERT_EQ(platformstart(), 0);
    auto failures = [] {
        int n = 0;
        for (int32 i = 0; i < headlesslogcount(); i++)
            n += std::string(headlesslogline(i)) ==
                 "Failed loading OpenGL driver. GL modes will be unavailable.";
        return n;
    };
    // Eight-bit play loads no OpenGL library at all; the list still offers the deep modes.
    ASSERT_EQ(videomodeset(640, 480, 8, 0), 0);
    EXPECT_EQ(failures(), 0);
    EXPECT_EQ(gllibraryname(), nullptr);
    EXPECT_FALSE(openglmapped());
    bool deep = false;
    for (int32 i = 0; i < num_video_modes; i++) deep |= video_modes[i].bpp > 8;
    EXPECT_EQ(deep, desktop_bpp > 8);
    // The first deep mode asked for tries the driver: it fails once, with the message, and the
    // deep modes leave the list.
    EXPECT_EQ(videomodeset(640, 480, 32, 0), -1);
    unsetenv("KOLTA_GLDRV");
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(gl.glClear, nullptr);
    EXPECT_EQ(videomodeset(640, 480, 32, 0), -1);
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(videomodeset(800, 600, 8, 0), 0);
    ASSERT_GT(num_video_modes, 0);
    for (int32 i = 0; i < num_video_modes; i++) EXPECT_EQ(video_modes[i].bpp, 8);
}

// No X at all: SDL's offscreen driver makes its contexts through EGL, and the table's entry
// points, taken from the OpenGL library, draw into them.
TEST(SdlOffscreen, DeepModeDrawsThroughTheTable) {
    unsetenv("KOLTA_HEADLESS");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    headlesslogecho(0);
    ASSERT_EQ(platformstart(), 0);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (videomodeset(320, 240, 32, 0) != 0 || !gl.glClear) {
        platformshutdown();
        if (getenv("KOLTA_REQUIRE_GL")) FAIL() << "no OpenGL through the offscreen driver";
        GTEST_SKIP() << "no OpenGL through the offscreen driver";
    }
    gl.glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    uint8 px[4] = {};
    gl.glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(gl.glGetError(), GL_NO_ERROR);
    platformshutdown();
}
