// `kolta render MAP [--pos X,Y,Z] [--angle A] [--horizon H] [--size WxH] [--renderer 0|1|2|3]
// --out FILE.png`: one frame of a map drawn headless by the classic renderer (0) or the polygonal
// one, flat-shaded (1), textured (2) or through OpenGL (3, offscreen unless SDL_VIDEODRIVER names
// a display), from the map's start or any point.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/start/engine.h"
#include "engine/script/defs.h"
#include "engine/start/mapload.h"
#include "engine/world/tables.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"
#include "tools/pngwrite/pngwrite.h"
#include "game/view/view.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: kolta render MAP [--pos X,Y,Z] [--angle A] [--horizon H] [--size WxH] "
                         "[--renderer 0|1|2|3] --out FILE.png\n");
    return 2;
}

bool number(const char*& s, long lo, long hi, int32& out) {
    errno = 0;
    char* end;
    long v = std::strtol(s, &end, 10);
    if (end == s || errno || v < lo || v > hi) return false;
    out = (int32)v;
    s = end;
    return true;
}

// "a,b,c" or "WxH": count numbers separated by sep, nothing else.
bool numbers(const char* s, char sep, int count, long lo, long hi, int32* out) {
    for (int i = 0; i < count; i++) {
        if (!number(s, lo, hi, out[i])) return false;
        if (i + 1 < count && *s++ != sep) return false;
    }
    return *s == 0;
}

} // namespace

int verb_render(int argc, char** argv) {
    const char* map = nullptr;
    const char* out = nullptr;
    int32 pos[3] = {0, 0, 0}, size[2] = {640, 480}, angle = 0, horizon = 100, renderer = RENDER_CLASSIC;
    bool haspos = false, hasangle = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (!std::strcmp(a, "--pos") && v) {
            ok = numbers(v, ',', 3, -0x7fffffffL, 0x7fffffffL, pos), haspos = true, i++;
        } else if (!std::strcmp(a, "--angle") && v) {
            ok = numbers(v, 0, 1, -0x7fffffffL, 0x7fffffffL, &angle), hasangle = true, i++;
        } else if (!std::strcmp(a, "--horizon") && v) {
            ok = numbers(v, 0, 1, -10000, 10000, &horizon), i++;
        } else if (!std::strcmp(a, "--size") && v) {
            ok = numbers(v, 'x', 2, 1, 100000, size), i++;
            if (ok && (size[0] > VIEW_WIDTH_LIMIT || size[1] > 4096)) {
                std::fprintf(stderr, "kolta render: the view is at most %dx%d\n", VIEW_WIDTH_LIMIT, 4096);
                return 2;
            }
        } else if (!std::strcmp(a, "--renderer") && v) {
            ok = numbers(v, 0, 1, RENDER_CLASSIC, RENDER_POLYGL, &renderer), i++;
        } else if (!std::strcmp(a, "--out") && v) {
            out = v, i++;
        } else if (a[0] != '-' && !map) {
            map = a;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "kolta render: bad argument '%s'\n", a);
            return usage();
        }
    }
    if (!map || !out) return usage();

    datamount();
    if (tablesload()) {
        std::fprintf(stderr, "kolta render: %s\n", notfound("tables.dat").c_str());
        datadrop();
        return 1;
    }
    paletteload();
    if (!palette_loaded) {
        std::fprintf(stderr, "kolta render: palette.dat not found or damaged\n");
        datadrop();
        return 1;
    }
    loadpics("tiles000.art", 32 * 1048576);
    voxelreset();
    voxelloadfortile("voxel000.kvx", 120);
    voxelloadfortile("voxel001.kvx", 110);
    // Models, replacements, skyboxes and tints, as the game has them; only OpenGL draws them.
    defsload("tamkolta.def");

    std::vector<char> name(map, map + std::strlen(map) + 1);
    int32 sx, sy, sz;
    int16 sa, ss;
    if (maploadfile(name.data(), 0, &sx, &sy, &sz, &sa, &ss) < 0) {
        std::fprintf(stderr, "kolta render: cannot load map %s (on disk or in %s/stuff.dat)\n", map,
                     datadir().c_str());
        datadrop();
        return 1;
    }
    if (!haspos) pos[0] = sx, pos[1] = sy, pos[2] = sz;
    if (!hasangle) angle = sa;

    const int32 w = size[0], h = size[1];
    std::vector<uint8> frame((size_t)w * h, 0);
    renderersregister();
    const bool opengl = renderer == RENDER_POLYGL;
    if (opengl) {
#ifndef _WIN32
        // A window of SDL's offscreen driver has OpenGL without any display (Windows makes a
        // window of its own form).
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
        const char* fog = std::getenv("KOLTA_NOFOG");
        no_fog = fog ? (int32)std::strtol(fog, nullptr, 10) : 0;
        platformstart();
        renderstart();
        if (changevideomode(0, w, h, 32) != 0 || screen_width != w || screen_height != h) {
            std::fprintf(stderr,
                         "kolta render: no %dx%d OpenGL mode here (widths are multiples of 8 from "
                         "320 to 1600, heights 200 to 1200)\n",
                         w, h);
            renderstop();
            platformshutdown();
            datadrop();
            return 1;
        }
    } else {
        viewsetbuffer(frame.data(), w, h, w);
    }
    rendermode = renderer;
    // The game sets the sky's repeat from the sky tiles its previous frame drew: a first pass
    // finds them, so the picture matches what a player sees from there.
    renderscene(pos[0], pos[1], pos[2], angle, horizon, ss >= 0 ? ss : 0);
    if (seenget(tile_drawn, SKY2_TILE)) sky_tile_bits = 1;
    if (seenget(tile_drawn, SKY8_TILE)) sky_tile_bits = 3;
    renderscene(pos[0], pos[1], pos[2], angle, horizon, ss >= 0 ? ss : 0);
    rendermasks();

    std::vector<uint8> rgb((size_t)w * h * 3);
    if (opengl) {
        // Read back before anything is shown; OpenGL's rows run bottom to top.
        std::vector<uint8> rgba((size_t)w * h * 4);
        gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int32 y = 0; y < h; y++)
            for (int32 x = 0; x < w; x++)
                for (int k = 0; k < 3; k++)
                    rgb[((size_t)y * w + x) * 3 + k] = rgba[((size_t)(h - 1 - y) * w + x) * 4 + k];
    } else {
        for (size_t i = 0; i < frame.size(); i++)
            for (int k = 0; k < 3; k++) rgb[i * 3 + k] = (uint8)(base_palette[frame[i] * 3 + k] * 255 / 63);
    }
    int rc = pngwrite(out, rgb.data(), w, h, 3);
    renderstop();
    if (opengl) platformshutdown();
    datadrop();
    if (rc) {
        std::fprintf(stderr, "kolta render: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %dx%d from (%d, %d, %d) angle %d horizon %d, sector %d, %d walls in view, %s\n", out, w,
                h, pos[0], pos[1], pos[2], angle & 2047, horizon, cam_sector, num_visible_walls,
                rendererfor(renderer) ? rendererfor(renderer)->name : "no renderer");
    return 0;
}
