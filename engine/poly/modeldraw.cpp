// Models drawn in place of tiles in the OpenGL form: the frame from the sprite's animation clock,
// vertices between two frames, the skin from the texture cache, the sprite's place, turn, size,
// flips, shade, tint and translucency, and the HUD placement of weapon tiles drawn on screen.
// One matrix takes model coordinates to the eye coordinates world polygons are sent with, so
// models and the world share one depth scale.
#include "engine/poly/modeldraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/console.h"
#include "engine/poly/glsettings.h"
#include "engine/poly/model/modelframes.h"
#include "engine/poly/polygl.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/poly/scene.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "platform/bytes.h"
#include "platform/platform.h"

namespace {

// Sprite flag: drawn in front of what it touches (a nearer depth range, strictly nearer passes).
constexpr int32 SPR_NEARDEPTH = 1024;
constexpr double BASE_SCALE = 0.01;

float readfloat(const uint8* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// The frame_count at which the depth buffer was last cleared for HUD models.
int32 lastdepthclear = -1;

// Multiplies the 3 x 4 affine maps a * b.
ModelMatrix compose(const ModelMatrix& a, const ModelMatrix& b) {
    ModelMatrix r{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) {
            double v = j == 3 ? a.m[i][3] : 0;
            for (int k = 0; k < 3; k++) v += a.m[i][k] * b.m[k][j];
            r.m[i][j] = v;
        }
    return r;
}

void loadmatrix(const ModelMatrix& a) {
    GLfloat m[16] = {};
    // OpenGL wants the matrix column by column, so row i of column j goes to index j * 4 + i.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) m[j * 4 + i] = (GLfloat)a.m[i][j];
    m[15] = 1;
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadMatrixf(m);
}

// Covers the 3 x 3 part only. A negative value means the map mirrors, which reverses the winding
// of the triangles.
double determinant(const ModelMatrix& a) {
    const auto& m = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool hasalpha(const Model* m, uint32 texture) {
    for (uint32 t : m->alpha_textures)
        if (t == texture) return true;
    return false;
}

void drawmd2(const Model* m, const float* v) {
    const int32* c = m->glcmds.data();
    const int32* end = c + m->glcmds.size();
    while (c < end && *c != 0) {
        int32 n = *c++;
        // The sign of the count is the primitive type: 5 is a strip of five vertices, -5 a fan of
        // five.
        gl.glBegin(n > 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
        if (n < 0) n = -n;
        for (; n > 0 && c + 3 <= end; n--, c += 3) {
            float s, t;
            std::memcpy(&s, &c[0], 4);
            std::memcpy(&t, &c[1], 4);
            gl.glTexCoord2f(s, t);
            gl.glVertex3fv(v + 3 * c[2]);
        }
        gl.glEnd();
    }
}

// The indices count within this surface, so v must hold this surface's vertices from the last
// md3interpolate call.
void drawmd3surface(const Md3Surface& s, const float* v) {
    const uint8* tri = s.data.data();
    const uint8* st = s.data.data() + s.st_at;
    gl.glBegin(GL_TRIANGLES);
    for (int32 i = 0; i < s.triangle_count * 3; i++) {
        const int32 k = (int32)readle32(tri + 4 * i);
        gl.glTexCoord2f(readfloat(st + 8 * k), readfloat(st + 8 * k + 4));
        gl.glVertex3fv(v + 3 * k);
    }
    gl.glEnd();
}

} // namespace

// Builds the matrix a column at a time: for each world axis it takes the lateral, height and depth
// parts, turns them by pitch, then by roll. It reads the current view and camera globals, so these
// must be set before a model is drawn.
ModelMatrix modelworldtoeye() {
    const PolyCamera& c = poly_camera;
    const PolyView& v = poly_view;
    // A scale of 0 is replaced by 1 because everything below divides by it.
    const double hw = v.half_width, k = c.k != 0 ? c.k : 1;
    // The eye point of a world point, as the polygon path makes it from the screen point and its
    // reciprocal depth: lateral, height and depth over the scale k, turned by the pitch and roll.
    const double e1[3] = {-hw * c.sin / (16 * k), hw * c.cos / (16 * k), 0};
    const double e2[3] = {0, 0, c.s / k};
    const double e3[3] = {hw * c.cos * c.range / (16 * k), hw * c.sin * c.range / (16 * k), 0};
    const double xs = (poly_xscale < 0 ? -1.0 : 1.0) / (hw * 1024), ys = 1 / (hw * 1024);
    ModelMatrix r{};
    for (int j = 0; j < 3; j++) {
        const double a = v.pitch_cos * e2[j] - v.pitch_sin * e3[j];
        const double depth = v.pitch_sin * e2[j] + v.pitch_cos * e3[j];
        const double px = v.roll_cos * e1[j] - v.roll_sin * a, py = v.roll_cos * a + v.roll_sin * e1[j];
        r.m[0][j] = px * xs;
        // World z grows downwards while OpenGL's y grows upwards, hence the minus.
        r.m[1][j] = -py * ys;
        r.m[2][j] = depth / (1024 * hw);
    }
    // The columns above act on offsets from the camera.
    for (int i = 0; i < 3; i++) r.m[i][3] = -(r.m[i][0] * cam_x + r.m[i][1] * cam_y + r.m[i][2] * cam_z);
    return r;
}

// Maps model coordinates to world coordinates: size, flips, a turn about the vertical axis, then
// the sprite's position.
ModelMatrix modelplacement(const Model* m, const Sprite& s) {
    const int32 offset = s.owner >= 0 && s.owner < SPRITEEXTRA_LIMIT ? sprite_extra[s.owner].angle_offset : 0;
    // A full turn is 2048 units, so 512 becomes a quarter turn; the mask also brings negative sums
    // into range.
    const double theta = (double)((s.angle + offset) & 2047) * (M_PI / 1024);
    const double ct = std::cos(theta), st = std::sin(theta);
    // At repeat 64 and scale 1 a model unit is 10.24 world units across and 163.84 in height. The
    // factor of 16 is there because world z is 16 times finer than x and y, which modelworldtoeye
    // divides out again.
    const double a = 1024 * (s.repeat_x * (double)m->scale / 64) * BASE_SCALE;
    const double b = 16384 * (s.repeat_y * (double)m->scale / 64) * BASE_SCALE;
    // The x flip mirrors the model's y axis; the y flip turns its height over its own extent.
    const double my = (s.flags & SPR_FLIPX) ? -1 : 1;
    double mz = 1, z0 = m->z_offset;
    if (s.flags & SPR_FLIPY) {
        double top = 0;
        if (m->kind == MODEL_MD2 && !m->frames.empty())
            top = 255.0 * readfloat(&m->frames[8]);
        else if (m->kind == MODEL_MD3)
            top = (double)m->bounds_max[1] - (double)m->bounds_min[1];
        mz = -1;
        z0 = top + m->z_offset;
    }
    double oz = s.z;
    // Larger z is lower, so a centred sprite's model is moved down: repeat 64 on a tile 32 high
    // adds 4096.
    if (s.flags & SPR_CENTERED) oz += (double)s.repeat_y * tile_height[validtile(s.tile)] * 2;
    ModelMatrix r{};
    r.m[0][0] = a * ct, r.m[0][1] = a * st * my, r.m[0][3] = s.x;
    // The minus on the model's y axis makes the placement mirror even without flips, so the
    // winding has to come from the determinant of the whole matrix.
    r.m[1][0] = a * st, r.m[1][1] = -a * ct * my, r.m[1][3] = s.y;
    r.m[2][2] = -b * mz, r.m[2][3] = oz - b * z0;
    return r;
}

// False means no model was drawn and the tile can be drawn instead. True means the sprite is dealt
// with, even when memory ran out or there was no texture and nothing appeared.
bool drawmodel(const Sprite& s, int tile) {
    if (tile < 0 || tile >= TILE_LIMIT || !polyglready()) return false;
    Model* m = modelget(tile_model[tile].model);
    if (!m || m->frame_count <= 0) return false;
    float* v = modelvertexbuffer();
    if (!v) {
        osdprint("ERROR: Not enough memory to allocate %d vertices!\n", model_vertex_max);
        return true;
    }
    SpriteExtra scratch{};
    // A sprite whose owner has no record uses a zeroed temporary one, so its animation state is
    // not kept between frames.
    SpriteExtra* extra = s.owner >= 0 && s.owner < SPRITEEXTRA_LIMIT ? &sprite_extra[s.owner] : &scratch;
    // Must come before the interpolation below, which reads the frames and fraction stored in the
    // model.
    modelanimate(m, tile, extra, (int32)frame_time_ms);

    const ModelMatrix full = compose(modelworldtoeye(), modelplacement(m, s));
    loadmatrix(full);
    if (s.flags & SPR_NEARDEPTH) {
        glstatedepthfunc(GL_LESS);
        gl.glDepthRange(0.0, 0.9999);
    }
    // Front faces turn clockwise on screen; the flips and a mirrored view turn the winding over,
    // and the matrix's handedness says which that is.
    glstatecap(GL_CULL_FACE, true);
    gl.glCullFace(GL_BACK);
    gl.glFrontFace(determinant(full) > 0 ? GL_CCW : GL_CW);
    glstatecap(GL_TEXTURE_2D, true);

    // Model and sprite shades add up and are limited to 0..n. With 32 shades a sum of 8 gives a
    // brightness of 0.75, and 32 or more gives black.
    int32 shade = m->shade + s.shade;
    if (shade < 1) shade = 0;
    const int32 n = num_shades > 0 ? num_shades : 1;
    if (shade > n) shade = n;
    const float f = (float)(n - shade) / (float)n;
    const TintEntry& tint = tints[s.palette];
    float alpha = 1.0f;
    const bool translucent = s.flags & SPR_TRANSLUCENT;
    if (translucent) alpha = (s.flags & SPR_TRANSREVERSE) ? 0.33f : 0.66f;
    gl.glColor4f(f * tint.red / 255.0f, f * tint.green / 255.0f, f * tint.blue / 255.0f, alpha);

    const uint32 texture = modelskin(m, tile_model[tile].skin, s.palette);
    glstatetextureforget();
    bool tested = false;
    // Blending is on for see-through skins and translucent sprites, the alpha test only for
    // see-through skins. Its reference of 0.32 lies just under 0.33, the lowest alpha a sprite is
    // given here.
    auto bind = [&](uint32 name) {
        glstatetexture(name);
        const bool see = hasalpha(m, name);
        glstatecap(GL_BLEND, see || translucent);
        glstatecap(GL_ALPHA_TEST, see);
        if (see) glstatealpharef(0.32f), tested = true;
    };
    if (m->kind == MODEL_MD2) {
        if (texture) {
            bind(texture);
            md2interpolate(m, v);
            drawmd2(m, v);
        }
    } else if (texture) {
        bind(texture);
        // The surfaces share one texture and one vertex buffer, so each must be drawn before the
        // next is interpolated.
        for (size_t k = 0; k < m->surfaces.size(); k++) {
            md3interpolate(m, (int)k, v);
            drawmd3surface(m->surfaces[k], v);
        }
    }
    // The states changed above are put back for the drawing that follows. The matrix returns to
    // identity because world polygons are sent in eye coordinates already.
    if (tested) glstatecap(GL_ALPHA_TEST, false);
    glstatecap(GL_CULL_FACE, false);
    if (s.flags & SPR_NEARDEPTH) {
        glstatedepthfunc(GL_LEQUAL);
        gl.glDepthRange(0.0, 0.99999);
    }
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    return true;
}

bool polymodelsprite(const Sprite& s, int tile) {
    // Sets up the view for the current window first, since drawmodel builds its matrix from it.
    polyviewcompute(view_width, view_height, horizon_row, poly_scene_mirror);
    return drawmodel(s, tile);
}

HudPlacement modelhudplacement(int32 x, int32 y, int32 zoom, int32 angle, int tile, int32 flags) {
    const ModelHud& h = model_hud[(flags & SS_FLIPY) ? 1 : 0][tile];
    const double z = zoom / 65536.0;
    HudPlacement p;
    // Cosine and sine of the screen angle, already multiplied by the zoom: zoom 65536 is 1 and the
    // table's 16384 is 1. polymodelhud passes them on as the roll, so the roll also scales the
    // model.
    p.c = z * sine_table[(angle + 512) & 2047] / 16384.0;
    p.s = z * sine_table[angle & 2047] / 16384.0;
    double a = h.x, b = h.y;
    const double f = h.z;
    // Without HUD_NOBOB the tile's screen position is added to the defined one; with it the model
    // ignores x and y.
    if (!(h.flags & HUD_NOBOB)) {
        double px = x / 65536.0, py = y / 65536.0;
        if (flags & SS_TOPLEFT) {
            const double ox = tile_width[tile] / 2 + tilexoffset(tile),
                         oy = tile_height[tile] / 2 + tileyoffset(tile);
            const double k =
                ((flags & SS_WHOLESCREEN) && !(flags & SS_SCALE320)) ? 1.0 : y_aspect_recip / 65536.0;
            px -= (ox * p.c - oy * p.s) * k;
            py -= ox * p.s + oy * p.c;
        }
        if (flags & SS_SCALE320) {
            // Offsets are in half screens from the centre: x 160 adds 0 and x 240 adds 0.5.
            a += px / 160 - 1;
            b += py / 100 - 1;
        } else {
            a += px / (screen_width / 2.0) - 1;
            b += py / (screen_height / 2.0) - 1;
        }
    }
    if (flags & SS_FLIPY) a = -a, b = -b;
    const double cs = cam_cos / 16384.0, sn = cam_sin / 16384.0;
    // Places the model relative to the camera, f along the view direction and a across it, 1024
    // world units for each: f 1 and a 0 is 1024 straight ahead.
    p.x = (int32)(cam_x + 1024 * (f * cs - a * sn));
    p.y = (int32)(cam_y + 1024 * (f * sn + a * cs));
    p.z = (int32)(cam_z + 13107.2 * b);
    // The mask drops the bit that marks a defined entry, leaving the angle relative to the
    // camera's.
    p.angle = (int16)((h.angle + cam_angle) & 2047);
    return p;
}

bool polymodelhud(int32 x, int32 y, int32 zoom, int32 angle, int tile, int32 shade, int palette, int32 flags,
                  int32 identity) {
    const ModelHud& h = model_hud[(flags & SS_FLIPY) ? 1 : 0][tile];
    // Reported as drawn, so a hidden tile does not appear as a tile either.
    if (h.flags & HUD_HIDE) return true;
    // Tested before any view state is changed, so that the caller can still draw the tile.
    if (!modelget(tile_model[tile].model) || !polyglready() || screen_width <= 0 || screen_height <= 0)
        return false;
    // The placement is worked out for the 4:3 projection; through a wider screen's range the model
    // would stand too large and too high, so there the tile itself is drawn.
    if (view_range != 65536) return false;
    const HudPlacement p = modelhudplacement(x, y, zoom, angle, tile, flags);
    Sprite t{};
    t.x = p.x, t.y = p.y, t.z = p.z;
    t.angle = p.angle;
    // Repeat 32 is half of the 64 that stands for full scale in modelplacement.
    t.repeat_x = t.repeat_y = 32;
    t.tile = (int16)tile;
    // Limited to the range of int8: a shade of 200 becomes 127 instead of wrapping to -56.
    t.shade = (int8)std::max(-128, std::min(127, shade));
    t.palette = (uint8)palette;
    // Owners from SPRITE_LIMIT up lie past the world's sprites, so HUD models with different
    // identities do not share an animation record.
    t.owner = (int16)(SPRITE_LIMIT + (identity & 255));
    // Screen translucency as a sprite's, the vertical flip, the reversed translucency.
    t.flags =
        (int16)(((flags & SS_TRANSLUCENT) ? SPR_TRANSLUCENT : 0) | ((flags & SS_FLIPY) ? SPR_FLIPY : 0) |
                ((flags & SS_SOURCEFIRST) ? SPR_TRANSREVERSE : 0));

    // Held until frameunlock below; the path between must not return early, or the lock and the
    // replaced view globals would stay.
    framelock();
    const PolyView saved_view = poly_view;
    const PolyCamera saved_camera = poly_camera;
    const double saved_xscale = poly_xscale;
    const bool view3d = (flags & (SS_SCALE320 | SS_WHOLESCREEN)) == SS_SCALE320;
    double scale_s = poly_camera.s;
    if (view3d) {
        polygl3d();
        poly_view.half_width = view_width / 2.0;
        poly_view.centre_y = view_height / 2.0;
    } else {
        polyglscreen();
        poly_view.half_width = screen_width / 2.0;
        poly_view.centre_y = screen_height / 2.0;
        // The lateral scale follows half_width, but the height scale is separate and has to be
        // widened to match: a view 320 wide on a 640 screen doubles it.
        if (view_width > 0) scale_s *= (double)screen_width / view_width;
    }
    poly_view.pitch_cos = 1, poly_view.pitch_sin = 0;
    poly_view.roll_cos = p.c, poly_view.roll_sin = p.s;
    // A mirrored scene does not mirror the HUD.
    poly_xscale = 1;
    poly_camera.cos = cam_cos / 16384.0, poly_camera.sin = cam_sin / 16384.0;
    poly_camera.range = 1;
    poly_camera.k = 1;
    poly_camera.s = scale_s;
    if (h.flags & HUD_NODEPTH) {
        glstatecap(GL_DEPTH_TEST, false);
    } else {
        glstatecap(GL_DEPTH_TEST, true);
        glstatedepthfunc(GL_LEQUAL);
        gl.glDepthMask(GL_TRUE);
        // Cleared once a frame, by the first HUD model that uses depth, so the world cannot cover
        // these models while they still hide one another correctly.
        if (frame_count != lastdepthclear) {
            gl.glClear(GL_DEPTH_BUFFER_BIT);
            lastdepthclear = frame_count;
        }
    }
    glstatecap(GL_FOG, false);
    drawmodel(t, tile);
    // The view, camera and mirror scale go back to what the world drawing had set.
    poly_view = saved_view;
    poly_camera = saved_camera;
    poly_xscale = saved_xscale;
    glstatecap(GL_DEPTH_TEST, false);
    glstatecap(GL_BLEND, false);
    frameunlock();
    return true;
}
