// Real OpenGL for the renderer's tests.
#include "tests/engine/poly/gl/glfix.h"

#include <cstdlib>

#include "engine/poly/glsettings.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "engine/world/tables.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "tests/common/glsetup.h"

namespace {

bool tried, opened;

} // namespace

bool glfixmode(int32 width, int32 height) {
    fixtureinit();
    if (!tried) {
        tried = true;
        testglenvironment();
        offscreen_rendering = 0;
        frame_base = nullptr;
        mode_ready = 0;
        platformstart();
        renderstart();
        opened = true;
    }
    if (!opened) return false;
    // Back from a software frame drawn into memory: the window is the target again.
    offscreen_rendering = 0;
    frame_base = nullptr;
    // The driver may be loaded only now, when the first OpenGL mode is asked for.
    if (changevideomode(0, width, height, 32) != 0 || !openglframe() || !gl.glBegin ||
        screen_width != width || screen_height != height) {
        opened = false;
        return false;
    }
    testglkeepdriver();
    no_fog = 1;
    glusetexcompr = 0;
    if (gltexture_filter != 0) {
        gltexture_filter = 0;
        texturefilterapply();
    }
    // The fixture's palette as it shows (its brightness table is not loaded), and the fixture's
    // tiles may have been made anew since their textures were.
    for (int c = 0; c < 256; c++)
        for (int k = 0; k < 3; k++) palette_rgb[c][k] = (uint8)(base_palette[c * 3 + k] * 255 / 63);
    textureinvalidateall();
    return true;
}

std::vector<uint8_t> glfixread() {
    const int32 w = screen_width, h = screen_height;
    std::vector<uint8_t> rgba((size_t)w * h * 4), rgb((size_t)w * h * 3);
    gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int32 y = 0; y < h; y++)
        for (int32 x = 0; x < w; x++)
            for (int k = 0; k < 3; k++)
                rgb[((size_t)y * w + x) * 3 + k] = rgba[((size_t)(h - 1 - y) * w + x) * 4 + k];
    return rgb;
}

std::vector<uint8_t> glfixrgb(TestFrame& f) {
    std::vector<uint8_t> rgb((size_t)f.width * f.height * 3);
    for (int32 y = 0; y < f.height; y++)
        for (int32 x = 0; x < f.width; x++)
            for (int k = 0; k < 3; k++)
                rgb[((size_t)y * f.width + x) * 3 + k] = palette_rgb[f.pixels()[y * f.pitch + x]][k];
    return rgb;
}

double glfixagreement(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32 width, int32 height,
                      int tolerance, bool neighbours) {
    if (a.size() != b.size() || a.size() != (size_t)width * height * 3) return 0;
    int64 agreed = 0;
    for (int32 y = 0; y < height; y++)
        for (int32 x = 0; x < width; x++) {
            const uint8_t* p = &a[((size_t)y * width + x) * 3];
            auto near = [&](int32 px, int32 py) {
                if (px < 0 || py < 0 || px >= width || py >= height) return false;
                const uint8_t* q = &b[((size_t)py * width + px) * 3];
                for (int k = 0; k < 3; k++)
                    if (std::abs(p[k] - q[k]) > tolerance) return false;
                return true;
            };
            agreed += near(x, y) ||
                      (neighbours && (near(x - 1, y) || near(x + 1, y) || near(x, y - 1) || near(x, y + 1)));
        }
    return (double)agreed / ((double)width * height);
}
