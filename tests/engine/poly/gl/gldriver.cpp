// The recording stand-in of the OpenGL texture functions.
#include "tests/engine/poly/gl/gldriver.h"

#include <cstddef>

// Stands in for a texture driver by writing down calls instead of drawing. Binding a texture sets
// the state that later uploads and parameters are filed under, and everything gathers in this one
// global, which tests read directly.
Driver drv;

namespace {

void KOLTA_GLCALL gentextures(GLsizei n, GLuint* t) {
    // Names count up and are not reused after deletion, so each stays unique within a recording.
    for (GLsizei i = 0; i < n; i++) t[i] = drv.next_name++;
    drv.gens += n;
}
void KOLTA_GLCALL bindtexture(GLenum, GLuint t) {
    drv.bound = t;
}
void KOLTA_GLCALL deletetextures(GLsizei n, const GLuint* t) {
    drv.deleted.insert(drv.deleted.end(), t, t + n);
}
// Copies the pixels, so the caller may free its buffer afterwards. p must hold four bytes per
// pixel whatever the format says: 2 x 2 reads 16.
void record(bool isnew, GLint level, GLint internal, GLsizei w, GLsizei h, GLenum format, const void* p) {
    const uint8* b = (const uint8*)p;
    drv.uploads.push_back(
        {drv.bound, isnew, level, internal, w, h, format, std::vector<uint8>(b, b + (size_t)w * h * 4)});
}
void KOLTA_GLCALL teximage(GLenum, GLint level, GLint internal, GLsizei w, GLsizei h, GLint, GLenum format,
                           GLenum, const void* p) {
    record(true, level, internal, w, h, format, p);
}
void KOLTA_GLCALL texsubimage(GLenum, GLint level, GLint, GLint, GLsizei w, GLsizei h, GLenum format, GLenum,
                              const void* p) {
    // A partial upload carries no internal format, hence the -1.
    record(false, level, -1, w, h, format, p);
}
void KOLTA_GLCALL parameteri(GLenum, GLenum name, GLint v) {
    drv.params[drv.bound][name] = v;
    drv.param_calls++;
}
void KOLTA_GLCALL parameterf(GLenum, GLenum name, GLfloat v) {
    drv.params[drv.bound][name] = v;
    drv.param_calls++;
}
void KOLTA_GLCALL getintegerv(GLenum name, GLint* v) {
    // Other queries leave *v as it was.
    if (name == GL_MAX_TEXTURE_SIZE) *v = drv.max_size;
}

} // namespace

void gldriverinstall() {
    drv = Driver{};
    gl = GlTable{};
    gl.glGenTextures = gentextures;
    gl.glBindTexture = bindtexture;
    gl.glDeleteTextures = deletetextures;
    gl.glTexImage2D = teximage;
    gl.glTexSubImage2D = texsubimage;
    gl.glTexParameteri = parameteri;
    gl.glTexParameterf = parameterf;
    gl.glGetIntegerv = getintegerv;
}
