// The OpenGL form's frame state: the 3D viewport and its projection, the switch to 2D and to the
// whole screen, fog per sector, the red-blue views, and a record of the state last set, so
// that a polygon changing nothing sets nothing.
#include <cmath>

#include "engine/poly/gl2d.h"
#include "engine/poly/glsettings.h"
#include "engine/poly/polygl.h"
#include "engine/render/render.h"
#include "engine/world/tables.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace {

// What was last set; -1 (or false in `known`) when unknown.
struct State {
    int8 caps[6]; // texture 2D, blend, alpha test, depth test, fog, cull face
    int64 texture;
    int32 mask; // colour mask bits r g b a, -1 unknown
    int32 depth_func;
    float alpha_ref;
    bool alpha_known;
    bool viewport_known;
    int32 viewport[4];
    bool projection_3d; // the loaded projection is the 3D view's for `viewport`
    int32 pass;         // depth range and writes of the world (1) or sprite (0) pass, -1 unknown
};

State unknownstate() {
    State s{};
    for (int8& c : s.caps) c = -1;
    s.texture = -1;
    s.mask = -1;
    s.depth_func = -1;
    s.pass = -1;
    return s;
}

State state = unknownstate();

// The frame's colour mask (all channels, or a red-blue view's).
int32 frame_mask = 15;
// The viewport of the current scene (red-blue views shift it).
int32 scene_viewport[4];
bool scene_viewport_set;

int32 redblue_last;            // glredbluemode at the last frame
int32 redblue_frames;          // frames drawn in red-blue mode
int32 redblue_frame_seen = -1; // frame_count of the last frame counted
int32 redblue_cleared;         // frames whose colour buffer was cleared since the switch
bool fog_on;                   // fog is enabled for the frame

int capindex(GLenum cap) {
    switch (cap) {
    case GL_TEXTURE_2D: return 0;
    case GL_BLEND: return 1;
    case GL_ALPHA_TEST: return 2;
    case GL_DEPTH_TEST: return 3;
    case GL_FOG: return 4;
    case GL_CULL_FACE: return 5;
    default: return -1;
    }
}

void glviewportset(int32 x, int32 y, int32 w, int32 h) {
    if (state.viewport_known && state.viewport[0] == x && state.viewport[1] == y && state.viewport[2] == w &&
        state.viewport[3] == h)
        return;
    gl.glViewport(x, y, w, h);
    state.viewport[0] = x, state.viewport[1] = y, state.viewport[2] = w, state.viewport[3] = h;
    state.viewport_known = true;
    state.projection_3d = false;
}

// The 3D view's projection: the vertices carry the reciprocal depth in w, so that OpenGL does
// the perspective division.
void projection3d() {
    GLfloat m[16] = {};
    m[0] = (GLfloat)view_height;
    m[2] = 1;
    m[5] = (GLfloat)view_width;
    m[6] = 1;
    m[10] = 1;
    m[11] = (GLfloat)view_height;
    m[14] = -1;
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(m);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    state.projection_3d = true;
}

void maskset(int32 bits) {
    if (state.mask == bits) return;
    gl.glColorMask((bits & 1) ? GL_TRUE : GL_FALSE, (bits & 2) ? GL_TRUE : GL_FALSE,
                   (bits & 4) ? GL_TRUE : GL_FALSE, (bits & 8) ? GL_TRUE : GL_FALSE);
    state.mask = bits;
}

} // namespace

bool polyglready() {
    return gl.glBegin != nullptr && deepvideomode();
}

void glstatecap(GLenum cap, bool on) {
    const int i = capindex(cap);
    if (i >= 0 && state.caps[i] == (on ? 1 : 0)) return;
    if (on)
        gl.glEnable(cap);
    else
        gl.glDisable(cap);
    if (i >= 0) state.caps[i] = on ? 1 : 0;
}

void glstatetexture(uint32 name) {
    if (state.texture == (int64)name) return;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    state.texture = name;
}

void glstatetextureforget() {
    state.texture = -1;
}

void glstatecolourmask(bool red, bool green, bool blue, bool alpha) {
    maskset((red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) | (alpha ? 8 : 0));
}

void glstateframemask() {
    maskset(frame_mask);
}

void glstateallmask() {
    maskset(15);
}

void glstatedepthfunc(GLenum func) {
    if (state.depth_func == (int32)func) return;
    gl.glDepthFunc(func);
    state.depth_func = (int32)func;
}

void glstatealpharef(float ref) {
    if (state.alpha_known && state.alpha_ref == ref) return;
    gl.glAlphaFunc(GL_GREATER, ref);
    state.alpha_ref = ref;
    state.alpha_known = true;
}

void glstatefardepth() {
    gl.glDepthMask(GL_TRUE);
    gl.glDepthRange(1.0, 1.0);
    state.pass = -1;
}

void polyglforget() {
    state = unknownstate();
    scene_viewport_set = false;
}

void polyglprepare() {
    if (!polyglready()) return;
    if (glredbluemode != redblue_last) {
        if (!glredbluemode) {
            frame_mask = 15;
            state.viewport_known = false;
        } else {
            redblue_cleared = 0;
        }
        redblue_last = glredbluemode;
    }
    if (!glredbluemode) frame_mask = 15;
    const int32 x = view_x1, y = screen_height - view_y2 - 1;
    glviewportset(x, y, view_width, view_height);
    if (!state.projection_3d) projection3d();
    scene_viewport[0] = x, scene_viewport[1] = y, scene_viewport[2] = view_width,
    scene_viewport[3] = view_height;
    scene_viewport_set = true;
    fog_on = !no_fog;
    if (fog_on) {
        static const GLfloat black[4] = {0, 0, 0, 0};
        gl.glFogi(GL_FOG_MODE, (GLint)GL_EXP);
        gl.glFogf(GL_FOG_DENSITY, 1.0f);
        gl.glFogf(GL_FOG_START, 0.0f);
        gl.glFogf(GL_FOG_END, 1.0f);
        gl.glFogfv(GL_FOG_COLOR, black);
    }
    glstatecap(GL_FOG, fog_on);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glstatecap(GL_CULL_FACE, false);
    glstateframemask();
}

void polyglredblue() {
    if (!glredbluemode || !polyglready()) return;
    // Counted by frames shown, not by scenes: a mirror's or a reflection's scene is drawn in the
    // same colours as the view around it.
    if (frame_count != redblue_frame_seen) {
        redblue_frame_seen = frame_count;
        redblue_frames++;
        const int32 pages = video_pages > 0 ? video_pages : 1;
        if (redblue_cleared < pages) {
            // The view window only: the status bar and the border stay.
            glclear(0, 0);
            redblue_cleared++;
        }
    }
    const int32 y = screen_height - view_y2 - 1;
    if (redblue_frames & 1) {
        glviewportset(view_x1 - 16, y, view_width + 16, view_height);
        frame_mask = 1 | 8;
        cam_x += cam_sin / 1024;
        cam_y -= cam_cos / 1024;
    } else {
        glviewportset(view_x1, y, view_width + 16, view_height);
        frame_mask = 2 | 4 | 8;
        cam_x -= cam_sin / 1024;
        cam_y += cam_cos / 1024;
    }
    projection3d();
    for (int i = 0; i < 4; i++) scene_viewport[i] = state.viewport[i];
    glstateframemask();
}

void polygl2d() {
    if (!polyglready()) return;
    glviewportset(0, 0, screen_width, screen_height);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(0, screen_width, screen_height, 0, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    glstatecap(GL_DEPTH_TEST, false);
    glstatecap(GL_TEXTURE_2D, false);
    glstatecap(GL_BLEND, false);
    glstatecap(GL_ALPHA_TEST, false);
    glstatecap(GL_FOG, false);
    // 2D drawing shows in full colour also between red-blue views.
    glstateallmask();
    state.projection_3d = false;
}

void polygl3d() {
    if (!polyglready()) return;
    if (!scene_viewport_set) {
        polyglprepare();
    } else {
        glviewportset(scene_viewport[0], scene_viewport[1], scene_viewport[2], scene_viewport[3]);
        if (!state.projection_3d) projection3d();
        glstateframemask();
        glstatecap(GL_FOG, fog_on);
    }
    polyglworldpass(false);
}

void polyglscreen() {
    if (!polyglready()) return;
    glviewportset(0, 0, screen_width, screen_height);
    GLfloat m[16] = {};
    m[0] = 1;
    m[5] = screen_height > 0 ? (GLfloat)screen_width / (GLfloat)screen_height : 1.0f;
    m[10] = 1.0001f;
    m[11] = 1;
    m[14] = -0.0001f;
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(m);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    state.projection_3d = false;
    glstatecap(GL_DEPTH_TEST, false);
    glstatecap(GL_ALPHA_TEST, false);
    glstatecap(GL_TEXTURE_2D, true);
    glstatecap(GL_FOG, false);
    glstateallmask();
}

void polyglworldpass(bool world) {
    if (!polyglready()) return;
    glstatecap(GL_TEXTURE_2D, true);
    glstatecap(GL_DEPTH_TEST, true);
    glstatedepthfunc(world ? GL_ALWAYS : GL_LEQUAL);
    if (state.pass == (world ? 1 : 0)) return;
    gl.glDepthMask(GL_TRUE);
    if (world)
        gl.glDepthRange(0.00001, 1.0);
    else
        gl.glDepthRange(0.0, 0.99999);
    state.pass = world ? 1 : 0;
}

void polyglfog(int sector) {
    if (!fog_on || rendermode != RENDER_POLYGL || !polyglready() || sector < 0 || sector >= num_sectors)
        return;
    const Sector& s = sectors[sector];
    const uint8* f = palette_fog[s.floor_palette];
    const GLfloat colour[4] = {f[0] / 63.0f, f[1] / 63.0f, f[2] / 63.0f, 0};
    gl.glFogfv(GL_FOG_COLOR, colour);
    const double r = view_range * (double)y_aspect_recip * 2.9103830456733704e-10;
    const double density = ((s.vis_factor + 16) & 255) * (double)frame_wall_factor * r * 0.0000384;
    gl.glFogf(GL_FOG_DENSITY, (GLfloat)density);
}

void polyglfogenable(bool on) {
    if (!fog_on || rendermode != RENDER_POLYGL || !polyglready()) return;
    glstatecap(GL_FOG, on);
}
