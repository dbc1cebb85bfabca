// The polygonal renderer's OpenGL record (render mode 3): its settings at start-up, the texture
// cache emptied with each new context and brought up to date when the palette or a tile
// changes, the scene, sprites and masked walls through OpenGL with the opaque-first pass, the 2D
// layer, and screenshots taken from the finished frame just before it is shown.
#include <cstring>

#include "engine/poly/gl2d.h"
#include "engine/poly/glpixels.h"
#include "engine/poly/glsettings.h"
#include "engine/poly/polygl.h"
#include "engine/poly/renderer.h"
#include "engine/poly/scene.h"
#include "engine/poly/texcache.h"
#include "engine/resource/tiles.h"
#include "platform/platform.h"

namespace {

// A screenshot asked for after the frame was shown waits for the next frame, read before it is
// shown (the back buffer is undefined after the swap).
char capture_template[260];
uint8 capture_option;
bool capture_pending;

void contextreset() {
    texturecachereset();
    glfontforget();
    glpixelsforget();
    polyglforget();
}

void glstart() {
    texturesettingsregister();
    glreset_hook = contextreset;
}

void glstop() {
    if (glreset_hook == contextreset) glreset_hook = nullptr;
    texturecachefree();
    glfontdrop();
    glpixelsdrop();
    polyglforget();
    capture_pending = false;
}

// A deep mode without an OpenGL context (a display that makes none) cannot be drawn: refused.
int glmodereset() {
    polyglforget();
    capture_pending = false;
    return deepvideomode() && !polyglready() ? -1 : 0;
}

void glpalettechanged() {
    textureinvalidateall();
}

void gltilechanged(int tile) {
    invalidatetexture(tile, -1, 17);
}

void screenentry(const QueuedScreenSprite* e) {
    if (!e) return;
    polyscreensprite(e->x, e->y, e->zoom, e->angle, e->tile, e->shade, e->palette, e->flags, e->clip_x1,
                     e->clip_y1, e->clip_x2, e->clip_y2, e->extra);
}

// Sprites and masked walls drawn from replacement images without transparency go before the
// sorted pass (they hide what lies behind them like the world does); the lists keep their order.
void glopaquefirst() {
    if (!polyglready()) return;
    int kept = 0;
    for (int i = 0; i < num_render_sprites; i++) {
        const Sprite& s = render_sprites[i];
        const int tile = tileanimated(validtile(s.tile));
        if (!(s.flags & SPR_TRANSLUCENT) && s.owner >= 0 && textureopaquereplacement(tile, s.palette)) {
            polysprite(i);
            continue;
        }
        if (kept != i) {
            render_sprites[kept] = render_sprites[i];
            sprite_depth[kept] = sprite_depth[i];
            sprite_screen_x[kept] = sprite_screen_x[i];
        }
        kept++;
    }
    num_render_sprites = kept;
    kept = 0;
    for (int i = 0; i < num_masked_walls; i++) {
        const int z = masked_walls[i];
        const int w = z >= 0 && z < num_visible_walls ? vw_wall[z] : -1;
        if (w >= 0 && w < num_walls && !(walls[w].flags & WALL_TRANSLUCENT) &&
            textureopaquereplacement(tileanimated(validtile(walls[w].mask_tile)), walls[w].palette)) {
            polymaskedwall(i);
            continue;
        }
        masked_walls[kept++] = (int16)z;
    }
    num_masked_walls = kept;
}

void nooverheadmap(int32, int32, int32, int16) {
    // The textured overhead map is the software renderers' alone.
}

void mirrordone() {
    poly_scene_mirror = false;
}

int glcapture(const char* templ, uint8 option) {
    if (!templ || std::strlen(templ) >= sizeof capture_template) return -1;
    std::memcpy(capture_template, templ, std::strlen(templ) + 1);
    capture_option = option;
    capture_pending = true;
    return 0;
}

void glpresent() {
    if (!capture_pending) return;
    capture_pending = false;
    // Mode 0's capture reads the OpenGL frame back; here the frame is complete and not yet shown.
    const Renderer* base = rendererfor(RENDER_CLASSIC);
    if (base && base->capture) base->capture(capture_template, capture_option);
}

const Renderer gl_record = {
    .name = "polygonal OpenGL",
    .start = glstart,
    .stop = glstop,
    .modereset = glmodereset,
    .palettechanged = glpalettechanged,
    .tilechanged = gltilechanged,
    .clear = glclear,
    .drawscene = renderscenepoly,
    .opaquefirst = glopaquefirst,
    .drawsprite = polysprite,
    .drawmaskedwall = polymaskedwall,
    .screensprite = screenentry,
    .text = gltext,
    .line = glline,
    .overheadmap = nooverheadmap,
    .switchto2d = polygl2d,
    .roll = polyroll,
    .mirrorfinish = mirrordone,
    .beginrendertotile = nullptr,
    .endrendertotile = nullptr,
    .capture = glcapture,
    .present = glpresent,
    .shade = glshade,
};

} // namespace

void polyglregister() {
    renderregister(RENDER_POLYGL, &gl_record);
}
