// Reading the view window back from OpenGL and drawing pixels over it through one texture kept
// for the purpose.
#include "engine/poly/glpixels.h"

#include "engine/poly/polygl.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"

namespace {

// Zero means no texture exists yet. glviewwrite makes it on first use and keeps it for later
// calls, so the name and the size below are cleared together.
uint32 pixel_texture;
int32 pixel_width, pixel_height; // its power-of-two size

} // namespace

void glpixelsforget() {
    if (pixel_texture && gl.glDeleteTextures) gl.glDeleteTextures(1, &pixel_texture);
    pixel_texture = 0;
    pixel_width = pixel_height = 0;
}

void glpixelsdrop() {
    pixel_texture = 0;
    pixel_width = pixel_height = 0;
}

bool glviewread(std::vector<uint8>& rgb) {
    // On failure the caller's vector is left as it was.
    if (!openglframe() || !polyglready() || view_width <= 0 || view_height <= 0) return false;
    const int32 w = view_width, h = view_height;
    std::vector<uint8> rgba((size_t)w * h * 4);
    // OpenGL counts rows from the bottom: with a screen_height of 200 and view_y2 of 159, reading
    // starts at row 40.
    gl.glReadPixels(view_x1, screen_height - view_y2 - 1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    rgb.resize((size_t)w * h * 3);
    for (int32 y = 0; y < h; y++) {
        // The rows arrive bottom first, so with h of 160 output row 0 is taken from row 159.
        const uint8* s = &rgba[(size_t)(h - 1 - y) * w * 4];
        uint8* d = &rgb[(size_t)y * w * 3];
        for (int32 x = 0; x < w; x++)
            d[x * 3] = s[x * 4], d[x * 3 + 1] = s[x * 4 + 1], d[x * 3 + 2] = s[x * 4 + 2];
    }
    return true;
}

void glviewwrite(const uint8* rgb) {
    if (!rgb || !openglframe() || !polyglready() || view_width <= 0 || view_height <= 0) return;
    const int32 w = view_width, h = view_height, pw = texturepow2(w), ph = texturepow2(h);
    polygl2d();
    glstatecap(GL_TEXTURE_2D, true);
    // If either side is too small, both take the new size, so the other side may shrink but still
    // holds this window.
    if (!pixel_texture || pw > pixel_width || ph > pixel_height) {
        if (!pixel_texture) gl.glGenTextures(1, &pixel_texture);
        glstatetexture(pixel_texture);
        // The default minifying filter expects mipmaps; with only level 0 defined the texture
        // would be incomplete and not be applied.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)GL_NEAREST);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, (GLint)GL_RGB, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        pixel_width = pw, pixel_height = ph;
    }
    glstatetexture(pixel_texture);
    // Four bytes a pixel keep every row aligned whatever the unpack alignment is.
    std::vector<uint8> rgba((size_t)w * h * 4);
    for (size_t i = 0, n = (size_t)w * h; i < n; i++)
        rgba[i * 4] = rgb[i * 3], rgba[i * 4 + 1] = rgb[i * 3 + 1], rgba[i * 4 + 2] = rgb[i * 3 + 2],
                 rgba[i * 4 + 3] = 255;
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl.glColor4f(1, 1, 1, 1);
    // Divided by the kept size, which may exceed pw and ph: a width of 320 in a 512 texture gives
    // 0.625, leaving the unused texels out.
    const double s = (double)w / pixel_width, t = (double)h / pixel_height;
    const GLfloat x0 = (GLfloat)view_x1, y0 = (GLfloat)view_y1, x1 = (GLfloat)(view_x2 + 1),
                  y1 = (GLfloat)(view_y2 + 1);
    gl.glBegin(GL_QUADS);
    gl.glTexCoord2d(0, 0);
    gl.glVertex2f(x0, y0);
    gl.glTexCoord2d(s, 0);
    gl.glVertex2f(x1, y0);
    gl.glTexCoord2d(s, t);
    gl.glVertex2f(x1, y1);
    gl.glTexCoord2d(0, t);
    gl.glVertex2f(x0, y1);
    gl.glEnd();
    glstatecap(GL_TEXTURE_2D, false);
}
