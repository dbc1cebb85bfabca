// 2D drawing of the OpenGL form: clearing the screen or the view window to a palette colour,
// text in the two built-in fonts from one alpha texture, and lines clipped to the view window.
#include "engine/poly/gl2d.h"

#include <algorithm>
#include <cmath>

#include "engine/poly/polygl.h"
#include "engine/render/render.h"
#include "engine/world/hooks.h"
#include "engine/world/tables.h"

namespace {

// The font texture: large glyph c in the 8 x 8 cell at column c % 32, row c / 32 of the upper
// half, small glyph c (4 wide) at the same cell of the lower half.
constexpr int FONT_WIDTH = 256, FONT_HEIGHT = 128;
uint32 font_texture;

void colourof(int32 colour, float alpha) {
    const uint8* c = palette_rgb[colour & 255];
    gl.glColor4f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, alpha);
}

bool fontmake() {
    if (font_texture) return true;
    static uint8 alpha[FONT_WIDTH * FONT_HEIGHT];
    for (int c = 0; c < 256; c++) {
        const int cx = (c % 32) * 8, cy = (c / 32) * 8;
        for (int r = 0; r < 8; r++) {
            const uint8 large = font_large.glyph[c][r], small = (uint8)(font_small.glyph[c][r] << 1);
            for (int i = 0; i < 8; i++) {
                alpha[(cy + r) * FONT_WIDTH + cx + i] = (large & (0x80 >> i)) ? 255 : 0;
                alpha[(64 + cy + r) * FONT_WIDTH + cx + i] = i < 4 && (small & (0x80 >> i)) ? 255 : 0;
            }
        }
    }
    gl.glGenTextures(1, &font_texture);
    if (!font_texture) return false;
    glstatetexture(font_texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)GL_CLAMP);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)GL_CLAMP);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, (GLint)GL_ALPHA, FONT_WIDTH, FONT_HEIGHT, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                    alpha);
    return true;
}

void rectangle(double x0, double y0, double x1, double y1) {
    gl.glBegin(GL_QUADS);
    gl.glVertex2f((GLfloat)x0, (GLfloat)y0);
    gl.glVertex2f((GLfloat)x1, (GLfloat)y0);
    gl.glVertex2f((GLfloat)x1, (GLfloat)y1);
    gl.glVertex2f((GLfloat)x0, (GLfloat)y1);
    gl.glEnd();
}

} // namespace

void glfontforget() {
    if (font_texture && gl.glDeleteTextures) gl.glDeleteTextures(1, &font_texture);
    font_texture = 0;
}

void glfontdrop() {
    font_texture = 0;
}

void glclear(int32 colour, int32 whole) {
    if (polyglready()) {
        const uint8* c = palette_rgb[colour & 255];
        if (whole) {
            polygl2d();
            gl.glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 0.5f);
            gl.glDepthMask(GL_TRUE);
            gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gl.glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
        } else {
            // Only the view window: the rest of the screen (the status bar, the border) stays. Its
            // depth goes to the far end too, as a cleared buffer's would.
            polygl2d();
            glstatecap(GL_DEPTH_TEST, true);
            glstatedepthfunc(GL_ALWAYS);
            glstatefardepth();
            colourof(colour, 1.0f);
            rectangle(view_x1, view_y1, view_x2 + 1.0, view_y2 + 1.0);
            glstatecap(GL_DEPTH_TEST, false);
        }
    }
    periodiccall();
}

void gltext(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small, int32 scale) {
    if (!text || !polyglready()) return;
    if (scale < 1) scale = 1;
    polygl2d();
    // A glyph pixel is a scale x scale block, as the software text draws it.
    const int32 width = (small ? 4 : 8) * scale, first = small ? -scale : 0, height = 8 * scale;
    int32 n = 0;
    while (text[n]) n++;
    if (n == 0) return;
    if (background >= 0) {
        colourof(background, 1.0f);
        rectangle(x + first, y, x + first + (double)width * n, y + height);
    }
    if (!fontmake()) return;
    glstatecap(GL_TEXTURE_2D, true);
    glstatetexture(font_texture);
    glstatecap(GL_ALPHA_TEST, true);
    glstatealpharef(0.5f);
    colourof(colour, 1.0f);
    const double tw = 1.0 / FONT_WIDTH, th = 1.0 / FONT_HEIGHT;
    const double du = (small ? 4 : 8) * tw, dv = 8 * th;
    gl.glBegin(GL_QUADS);
    for (int32 i = 0; i < n; i++) {
        const int c = (unsigned char)text[i];
        const double u = (c % 32) * 8 * tw, v = ((c / 32) * 8 + (small ? 64 : 0)) * th;
        const double x0 = x + first + (double)width * i, x1 = x0 + width;
        gl.glTexCoord2d(u, v);
        gl.glVertex2f((GLfloat)x0, (GLfloat)y);
        gl.glTexCoord2d(u + du, v);
        gl.glVertex2f((GLfloat)x1, (GLfloat)y);
        gl.glTexCoord2d(u + du, v + dv);
        gl.glVertex2f((GLfloat)x1, (GLfloat)(y + height));
        gl.glTexCoord2d(u, v + dv);
        gl.glVertex2f((GLfloat)x0, (GLfloat)(y + height));
    }
    gl.glEnd();
    glstatecap(GL_ALPHA_TEST, false);
    glstatecap(GL_TEXTURE_2D, false);
}

void glshade(int32 x1, int32 y1, int32 x2, int32 y2, int32 shade) {
    if (!polyglready() || num_shades <= 0) return;
    polygl2d();
    // The shade table darkens toward black in num_shades steps; a black quad of that share of
    // opacity shows the same dimmer picture.
    const float alpha = std::clamp((float)shade / (float)num_shades, 0.0f, 1.0f);
    glstatecap(GL_BLEND, true);
    gl.glColor4f(0.0f, 0.0f, 0.0f, alpha);
    rectangle(x1, y1, x2 + 1.0, y2 + 1.0);
    glstatecap(GL_BLEND, false);
}

void glline(int32 x1, int32 y1, int32 x2, int32 y2, int32 colour) {
    if (!polyglready() || !palette_lookups[0]) return;
    // Clipped to the view window (right and bottom edges exclusive), as in software.
    double ax = x1 / 4096.0, ay = y1 / 4096.0, bx = x2 / 4096.0, by = y2 / 4096.0;
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - view_x1, view_x2 + 1.0 - ax, ay - view_y1, view_y2 + 1.0 - ay};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (!(t0 < t1)) return;
    polygl2d();
    colourof(palette_lookups[0][colour & 255], 1.0f);
    // Software takes the pixel a line's x (or y) falls in at each row's (column's) centre; the
    // line is moved half a pixel across its length so that OpenGL's pixels are the same ones.
    const bool steep = std::fabs(dy) > std::fabs(dx);
    const double ox = steep ? 0.5 : 0, oy = steep ? 0 : 0.5;
    gl.glBegin(GL_LINES);
    gl.glVertex2f((GLfloat)(ax + t0 * dx + ox), (GLfloat)(ay + t0 * dy + oy));
    gl.glVertex2f((GLfloat)(ax + t1 * dx + ox), (GLfloat)(ay + t1 * dy + oy));
    gl.glEnd();
}
