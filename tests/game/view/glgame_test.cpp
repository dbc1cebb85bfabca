// The game through OpenGL: frames of nukeland composed by the game (the 3D view with its mirror
// and water passes, the status bar, messages, the weapon, the console, the line map), taken with
// the F12 key and read back by ImageMagick, agree with the textured software frames of the same
// views; red-blue views and fog show; video modes deeper than 8 bits asked for by the console,
// Shift+F4 or the settings switch to OpenGL, and fall back to 8 bits where they cannot be had.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "engine/poly/glsettings.h"
#include "engine/poly/settings.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "game/config/config.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "game/view/view.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "tests/common/run.h"
#include "tests/game/view/glgame.h"

namespace {

constexpr int32 W = 640, H = 480;
// Colours agree within this much per channel (out of 255): software shades through the
// palette's shade tables, OpenGL multiplies the texel colour.
constexpr int TOLERANCE = 32;

enum Extra { NONE, CONSOLE, WEAPON };
struct View {
    const char* name;
    Place place;
    Extra extra;
    double held; // share of pixels within TOLERANCE at the same place, as measured less 0.01
};
const View views[] = {
    {"hall", {1024, 2304, -8192, 0, 100, 3}, NONE, 0.981},
    {"mirror", {2048, 1400, -8192, 1536, 100, 3}, NONE, 0.940},
    {"banners", {2048, 2800, -8192, 512, 100, 3}, NONE, 0.987},
    {"water", {20480, -5900, -512 - 8192, 1536, 100, 3}, NONE, 0.986},
    {"sky looking up", {20480, -5900, -512 - 8192, 1536, 140, 3}, NONE, 0.987},
    {"yard", {7000, 1000, -512 - 8192, 0, 60, 3}, NONE, 0.982},
    {"loft", {2048, 6600, -2048 - 8192, 512, 100, 3}, NONE, 0.987},
    {"line map", {2048, 2304, -8192, 0, 100, 1}, NONE, 0.965},
    {"console", {1024, 2304, -8192, 0, 100, 3}, CONSOLE, 0.989},
    {"weapon and message", {1024, 2304, -8192, 0, 100, 3}, WEAPON, 0.981},
};

void toggleconsole() {
    osdkeyfilter(osdgetkey(), 1);
    osdkeyfilter(osdgetkey(), 0);
}

Shot shotof(const View& v) {
    glgameplace(v.place);
    if (v.extra == CONSOLE) {
        // Enough lines of one text to fill the console, so that both frames show the same words.
        for (int i = 0; i < 64; i++) osdprint("A line of the console\n");
        toggleconsole();
    }
    if (v.extra == WEAPON) {
        players[0].ammo_b = 10;
        std::snprintf(net_message, sizeof net_message, "A message from afar");
        net_message_length = (int32)std::strlen(net_message);
        net_message_deadline = clockticks + 100000;
    }
    Shot s = glgameshot();
    if (v.extra == CONSOLE) toggleconsole();
    players[0].ammo_b = 0;
    net_message_length = 0;
    return s;
}

// The software textured frame of each view, in an 8-bit mode of the same size.
std::vector<Shot> softwareshots() {
    std::vector<Shot> shots;
    if (glgamemode(W, H, 8) != 0) return shots;
    setrendermode(RENDER_POLYTEXTURED);
    for (const View& v : views) {
        shots.push_back(shotof(v));
        glgamepng(shots.back(), std::string(v.name) + " software");
    }
    return shots;
}

// OpenGL with what the comparison needs: no fog, nearest filtering, no compression.
bool openglplain() {
    if (!glgameopengl()) return false;
    no_fog = 1;
    glusetexcompr = 0;
    gltexture_filter = 0;
    texturefilterapply();
    return true;
}

#define GLGAME_REQUIRE()                                                                                     \
    do {                                                                                                     \
        if (!glgamestart()) GTEST_SKIP() << "no generated data";                                             \
        if (!openglplain()) {                                                                                \
            if (std::getenv("KOLTA_REQUIRE_GL")) FAIL() << "no OpenGL on this machine";                      \
            GTEST_SKIP() << "no OpenGL on this machine (set DISPLAY to an X server with GLX, or use EGL)";   \
        }                                                                                                    \
    } while (0)

} // namespace

TEST(GlGame, FramesAgreeWithTheSoftwareFrames) {
    GLGAME_REQUIRE();
    const std::vector<Shot> soft = softwareshots();
    ASSERT_EQ(soft.size(), sizeof views / sizeof views[0]);
    ASSERT_TRUE(openglplain());
    for (size_t i = 0; i < soft.size(); i++) {
        const View& v = views[i];
        const Shot s = shotof(v);
        glgamepng(s, std::string(v.name) + " opengl");
        ASSERT_TRUE(s.ok()) << v.name;
        ASSERT_EQ(s.width, W) << v.name;
        const double share = agreement(s, soft[i], TOLERANCE);
        std::printf("%s: %.4f of the pixels within %d\n", v.name, share, TOLERANCE);
        EXPECT_GE(share, v.held) << v.name;
    }
    // A view turned by a few degrees agrees far less with the software frame.
    Place turned = views[0].place;
    turned.angle += 12;
    glgameplace(turned);
    const double share = agreement(glgameshot(), soft[0], TOLERANCE);
    std::printf("hall turned a little: %.4f\n", share);
    EXPECT_LT(share, 0.9);
}

// Red-blue views: the red channel of the view and the green and blue ones come from views on
// either side of the plain one; the status bar keeps its colours.
TEST(GlGame, RedBlueViews) {
    GLGAME_REQUIRE();
    const Place at = views[0].place;
    glgameplace(at);
    const Shot plain = glgameshot();
    glredbluemode = 1;
    const Shot both = glgameshot();
    glredbluemode = 0;
    ASSERT_TRUE(plain.ok() && both.ok());
    const int32 w = plain.width, bar = plain.height - statusbarheight();
    // The horizontal shift that best lines a channel up with the plain frame's, over the view.
    auto bestshift = [&](int k) {
        int best = 0;
        double least = 1e30;
        for (int d = -40; d <= 40; d++) {
            double sum = 0;
            for (int32 y = 0; y < bar; y += 2)
                for (int32 x = 48; x < w - 48; x++)
                    sum += std::abs(both.rgb[((size_t)y * w + x) * 3 + k] -
                                    plain.rgb[((size_t)y * w + x + d) * 3 + k]);
            if (sum < least) least = sum, best = d;
        }
        return best;
    };
    const int red = bestshift(0), green = bestshift(1), blue = bestshift(2);
    std::printf("red view shifted %d pixels, green %d, blue %d\n", red, green, blue);
    // The two views lie on either side of the plain one, several pixels apart; green and blue come
    // from one view, their best whole shifts at most a pixel apart.
    EXPECT_LE(std::abs(green - blue), 1);
    EXPECT_LT(red * green, 0);
    EXPECT_GE(std::abs(red - green), 4);
    size_t same = 0;
    for (size_t i = (size_t)bar * w * 3; i < plain.rgb.size(); i++) same += plain.rgb[i] == both.rgb[i];
    EXPECT_EQ(same, plain.rgb.size() - (size_t)bar * w * 3);
}

// Fog darkens what lies far off toward the fog colour (black for the hall's palette) and leaves
// what is near as it was; in the mirror it goes toward the mirror's grey.
TEST(GlGame, FogDarkensWithDistance) {
    GLGAME_REQUIRE();
    glgameplace({2048, 400, -8192, 512, 100, 3}); // down the hall, away from the mirror
    const Shot clear = glgameshot();
    no_fog = 0;
    const Shot fogged = glgameshot();
    no_fog = 1;
    ASSERT_TRUE(clear.ok() && fogged.ok());
    const int32 w = clear.width;
    // Mean brightness of a band of rows: the far wall at the centre, the near floor at the bottom.
    auto mean = [&](const Shot& s, int32 y0, int32 y1) {
        double sum = 0;
        for (int32 y = y0; y < y1; y++)
            for (int32 x = w / 4; x < 3 * w / 4; x++)
                for (int k = 0; k < 3; k++) sum += s.rgb[((size_t)y * w + x) * 3 + k];
        return sum / ((y1 - y0) * (w / 2) * 3);
    };
    const int32 mid = (clear.height - 32) / 2, low = clear.height - 60;
    const double far_clear = mean(clear, mid - 20, mid + 20), far_fogged = mean(fogged, mid - 20, mid + 20);
    const double near_clear = mean(clear, low - 20, low), near_fogged = mean(fogged, low - 20, low);
    std::printf("far %.1f -> %.1f, near %.1f -> %.1f\n", far_clear, far_fogged, near_clear, near_fogged);
    EXPECT_LT(far_fogged, far_clear * 0.9);
    EXPECT_GT(near_fogged, near_clear * 0.93);

    // The mirror's picture, as far off, fogs toward the mirror's grey instead: it keeps its
    // brightness (fogged toward black it lost a quarter).
    glgameplace({2048, 4000, -8192, 1536, 100, 3});
    const Shot mirror_clear = glgameshot();
    no_fog = 0;
    const Shot mirror_fogged = glgameshot();
    no_fog = 1;
    const double before = mean(mirror_clear, mid - 20, mid + 20),
                 after = mean(mirror_fogged, mid - 20, mid + 20);
    std::printf("mirror %.1f -> %.1f\n", before, after);
    EXPECT_GT(after, before * 0.95);
}

// The 2D layer at a whole scale is drawn texel for texel as in software whatever the texture
// mode the world is filtered with: at three times (960x600) linear filtering blurred the bar's
// pixel art and drew the top row of the glyph below each blank cell of its font sheet as a dash.
TEST(GlGame, StatusBarStaysCrispInEveryTextureMode) {
    GLGAME_REQUIRE();
    glgameplace(views[0].place);
    ASSERT_EQ(glgamemode(960, 600, 8), 0);
    setrendermode(RENDER_POLYTEXTURED);
    const Shot soft = glgameshot();
    ASSERT_EQ(glgamemode(960, 600, 32), 0);
    ASSERT_EQ(rendermode, RENDER_POLYGL);
    ASSERT_EQ(statusbarheight(), 3 * 32);
    for (int32 mode : {1, 5}) { // GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR
        gltexture_filter = mode;
        texturefilterapply();
        const Shot s = glgameshot();
        ASSERT_TRUE(s.ok() && soft.ok());
        ASSERT_EQ(s.width, soft.width);
        glgamepng(s, "bar in mode " + std::to_string(mode));
        const size_t bar = (size_t)(s.height - statusbarheight()) * s.width * 3;
        size_t agreed = 0, total = 0;
        for (size_t i = bar; i + 2 < s.rgb.size(); i += 3, total++) {
            bool ok = true;
            for (int k = 0; k < 3; k++) ok &= std::abs(s.rgb[i + k] - soft.rgb[i + k]) <= 8;
            agreed += ok;
        }
        const double share = (double)agreed / (double)total;
        std::printf("status bar in texture mode %d: %.4f of its pixels within 8\n", mode, share);
        EXPECT_GE(share, 0.999) << mode;
    }
    gltexture_filter = 0;
    texturefilterapply();
}

// F12 saves the OpenGL frame as TGA, or as PCX with screencaptureformat set: the same picture.
TEST(GlGame, ScreenshotsInBothFormats) {
    GLGAME_REQUIRE();
    glgameplace(views[0].place);
    const Shot tga = glgameshot();
    screencaptureformat = 1;
    const Shot pcx = glgameshot();
    screencaptureformat = 0;
    ASSERT_TRUE(tga.ok() && pcx.ok());
    EXPECT_EQ(pcx.width, tga.width);
    EXPECT_EQ(pcx.height, tga.height);
    EXPECT_TRUE(pcx.rgb == tga.rgb);
}

namespace {

// Share of the view's pixels that are not black: a blank game shows none.
double shown(const Shot& s) {
    size_t lit = 0;
    for (size_t i = 0; i + 2 < s.rgb.size(); i += 3) lit += s.rgb[i] + s.rgb[i + 1] + s.rgb[i + 2] > 24;
    return s.rgb.empty() ? 0 : (double)lit / (double)(s.rgb.size() / 3);
}

} // namespace

// A depth above 8 bits asked for by the console, by Shift+F4 in a deep mode, or by the settings
// draws the game through OpenGL; restartvid makes the context and its textures anew.
TEST(GlGame, DeeperModesDrawThroughOpenGL) {
    GLGAME_REQUIRE();
    static bool registered = false;
    if (!registered) videocommandsregister();
    registered = true;
    glgameplace(views[0].place);

    ASSERT_EQ(glgamemode(W, H, 8), 0);
    ASSERT_EQ(osdexecute("vidmode 32"), 0);
    EXPECT_GT(screen_bpp, 8);
    EXPECT_EQ(rendermode, RENDER_POLYGL);
    const Shot console = glgameshot();
    EXPECT_GT(shown(console), 0.9);

    // Shift+F4 goes full screen (the display's own size under Xvfb) and back, still in OpenGL;
    // a display without full-screen modes (SDL's offscreen driver) has nothing to go to.
    bool listed = false;
    for (int i = 0; i < num_video_modes; i++) listed |= video_modes[i].fullscreen && video_modes[i].bpp > 8;
    if (!listed) std::printf("no full-screen OpenGL mode listed here: Shift+F4 is not tried\n");
    for (int fullscreen : {1, 0}) {
        if (!listed) break;
        key_down[KEY_LSHIFT] = 1;
        key_down[KEY_F4] = 1;
        drawframe(view_player, 65536);
        key_down[KEY_LSHIFT] = 0;
        EXPECT_EQ(screen_fullscreen, fullscreen);
        EXPECT_EQ(rendermode, RENDER_POLYGL);
        EXPECT_GT(shown(glgameshot()), 0.9) << fullscreen;
    }

    ASSERT_EQ(glgamemode(W, H, 8), 0);
    config_bpp = 32;
    config_xdim3d = W, config_ydim3d = H, config_fullscreen = 0;
    EXPECT_EQ(gamevideomodeset(), 0);
    config_bpp = 8;
    EXPECT_EQ(rendermode, RENDER_POLYGL);
    game_view_width = 1 << 30;
    const Shot before = glgameshot();
    EXPECT_GT(shown(before), 0.9);

    const int64 uploads = texture_uploads;
    ASSERT_EQ(osdexecute("restartvid"), 0);
    game_view_width = 1 << 30;
    const Shot after = glgameshot();
    EXPECT_GT(texture_uploads, uploads); // every texture made again in the new context
    EXPECT_GE(agreement(after, before, 0), 0.999);
}

// Where no OpenGL mode can be had (the in-memory display makes no contexts), "bpp = 32" in
// game.cfg gives the same size in 8 bits, said once, and the game plays on.
TEST(GlGame, SettingsAskingForOpenGLWithoutItGetEightBits) {
    if (!std::filesystem::exists(KOLTA_DATA_DIR "/stuff.dat")) GTEST_SKIP() << "no generated data";
    const std::string dir = testing::TempDir() + "kolta_glfallback_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/game.cfg") << "xdim3d = 640\nydim3d = 480\nbpp = 32\n";
    const Ran r =
        runcommand("cd '" + dir + "' && KOLTA_HEADLESS=1 KOLTA_DATA='" KOLTA_DATA_DIR "' '" TAMKOLTA_BIN "'");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.code, 0) << r.out;
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = r.out.find(what); at != std::string::npos; at = r.out.find(what, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(
        count("The 640x480 mode with 32 bits per pixel could not be set: the game runs in an 8-bit mode."),
        1u)
        << r.out;
    EXPECT_EQ(count("Setting video mode 640x480 (8-bit windowed)"), 1u) << r.out;
}
