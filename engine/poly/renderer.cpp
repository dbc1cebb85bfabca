// The polygonal renderer's records for the software modes: what it draws itself (the world,
// sprites, masked walls, screen sprites, the roll) and what it leaves to the 8-bit frame buffer
// forms every renderer shares (clears, text, lines, the maps, tiles, screenshots).
#include "engine/poly/renderer.h"

#include "engine/poly/poly.h"
#include "engine/poly/polygl.h"
#include "engine/poly/scene.h"
#include "platform/platform.h"

namespace {

void screenentry(const QueuedScreenSprite* e) {
    if (!e) return;
    polyscreensprite(e->x, e->y, e->zoom, e->angle, e->tile, e->shade, e->palette, e->flags, e->clip_x1,
                     e->clip_y1, e->clip_x2, e->clip_y2, e->extra);
}

int modechanged() {
    // The next polygon remakes the depth buffer for the new frame.
    depthbufferfree();
    return 0;
}

// The scene and its sprites were drawn mirrored already: nothing to turn round, only the
// mirror to end.
void mirrordone() {
    poly_scene_mirror = false;
}

Renderer software(const char* name) {
    Renderer r{};
    r.name = name;
    r.stop = depthbufferfree;
    r.modereset = modechanged;
    r.drawscene = renderscenepoly;
    r.drawsprite = polysprite;
    r.drawmaskedwall = polymaskedwall;
    r.screensprite = screenentry;
    r.roll = polyroll;
    r.mirrorfinish = mirrordone;
    return r;
}

const Renderer flat_record = software("polygonal flat-shaded software");
const Renderer textured_record = software("polygonal textured software");

} // namespace

void polyregister() {
    renderregister(RENDER_POLYFLAT, &flat_record);
    renderregister(RENDER_POLYTEXTURED, &textured_record);
}

bool polytargetview() {
    PolyTarget& t = poly_target;
    t = PolyTarget{};
    if (rendermode == RENDER_POLYGL) {
        // OpenGL draws the view itself: no frame buffer to address.
        t.width = view_width;
        t.height = view_height;
        t.mode = RENDER_POLYGL;
        return polyglready() && t.width > 0 && t.height > 0;
    }
    if (!frame_base || bytes_per_line <= 0 || screen_height <= 0) return false;
    t.frame = frame_base;
    t.pitch = bytes_per_line;
    t.frame_height = screen_height;
    t.x1 = view_x1 < 0 ? 0 : view_x1;
    t.y1 = view_y1 < 0 ? 0 : view_y1;
    t.width = view_width;
    t.height = view_height;
    // The window stays inside the frame whatever the view was set to.
    if (t.x1 + t.width > t.pitch) t.width = t.pitch - t.x1;
    if (t.y1 + t.height > t.frame_height) t.height = t.frame_height - t.y1;
    t.mode = rendermode;
    return t.width > 0 && t.height > 0;
}
