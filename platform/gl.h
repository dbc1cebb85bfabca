// The OpenGL entry points the program uses, resolved at run time from the driver library into
// one table: nothing links the OpenGL library, and every OpenGL call anywhere goes through
// `gl`. Also the types and the constants the callers need, so no system OpenGL header is used.
// A test may fill the table with functions of its own to stand in for a driver.
#pragma once

#include "platform/types.h"

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLsizei = int;
using GLuint = unsigned int;
using GLubyte = unsigned char;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;

#if defined(_WIN32) && !defined(_WIN64)
#define KOLTA_GLCALL __stdcall
#else
#define KOLTA_GLCALL
#endif

// Every entry point in the order it is resolved: result, name, parameters.
#define KOLTA_GL_ENTRIES(X)                                                                                  \
    X(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha))                     \
    X(void, glClear, (GLbitfield mask))                                                                      \
    X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                  \
    X(void, glAlphaFunc, (GLenum func, GLclampf ref))                                                        \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                                   \
    X(void, glCullFace, (GLenum mode))                                                                       \
    X(void, glFrontFace, (GLenum mode))                                                                      \
    X(void, glPolygonOffset, (GLfloat factor, GLfloat units))                                                \
    X(void, glEnable, (GLenum cap))                                                                          \
    X(void, glDisable, (GLenum cap))                                                                         \
    X(void, glGetFloatv, (GLenum pname, GLfloat * params))                                                   \
    X(void, glGetIntegerv, (GLenum pname, GLint * params))                                                   \
    X(void, glPushAttrib, (GLbitfield mask))                                                                 \
    X(void, glPopAttrib, ())                                                                                 \
    X(GLenum, glGetError, ())                                                                                \
    X(const GLubyte*, glGetString, (GLenum name))                                                            \
    X(void, glHint, (GLenum target, GLenum mode))                                                            \
    X(void, glDepthFunc, (GLenum func))                                                                      \
    X(void, glDepthMask, (GLboolean flag))                                                                   \
    X(void, glDepthRange, (GLclampd near_val, GLclampd far_val))                                             \
    X(void, glMatrixMode, (GLenum mode))                                                                     \
    X(void, glOrtho,                                                                                         \
      (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val))   \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                   \
    X(void, glPushMatrix, ())                                                                                \
    X(void, glPopMatrix, ())                                                                                 \
    X(void, glLoadIdentity, ())                                                                              \
    X(void, glLoadMatrixf, (const GLfloat* m))                                                               \
    X(void, glBegin, (GLenum mode))                                                                          \
    X(void, glEnd, ())                                                                                       \
    X(void, glVertex2f, (GLfloat x, GLfloat y))                                                              \
    X(void, glVertex2i, (GLint x, GLint y))                                                                  \
    X(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z))                                                \
    X(void, glVertex3fv, (const GLfloat* v))                                                                 \
    X(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                            \
    X(void, glColor4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha))                           \
    X(void, glTexCoord2d, (GLdouble s, GLdouble t))                                                          \
    X(void, glTexCoord2f, (GLfloat s, GLfloat t))                                                            \
    X(void, glShadeModel, (GLenum mode))                                                                     \
    X(void, glReadPixels,                                                                                    \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels))           \
    X(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param))                                         \
    X(void, glGenTextures, (GLsizei n, GLuint * textures))                                                   \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                           \
    X(void, glBindTexture, (GLenum target, GLuint texture))                                                  \
    X(void, glTexImage2D,                                                                                    \
      (GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,       \
       GLenum format, GLenum type, const void* pixels))                                                      \
    X(void, glTexSubImage2D,                                                                                 \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,           \
       GLenum type, const void* pixels))                                                                     \
    X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param))                                   \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                                     \
    X(void, glFogf, (GLenum pname, GLfloat param))                                                           \
    X(void, glFogi, (GLenum pname, GLint param))                                                             \
    X(void, glFogfv, (GLenum pname, const GLfloat* params))

#define KOLTA_GL_FIELD(result, name, params) result(KOLTA_GLCALL* name) params;
struct GlTable {
    KOLTA_GL_ENTRIES(KOLTA_GL_FIELD)
};
#undef KOLTA_GL_FIELD

#define KOLTA_GL_COUNT(result, name, params) +1
constexpr int GL_ENTRY_COUNT = 0 KOLTA_GL_ENTRIES(KOLTA_GL_COUNT);
#undef KOLTA_GL_COUNT

// All null until glload succeeds, and again after glunload.
extern GlTable gl;
// The entry point names in table order.
extern const char* const gl_entry_names[GL_ENTRY_COUNT];

// Loads the driver library (null: the system's default, "libGL.so.1" here) and resolves every
// entry point from the library itself, printing "Loading <name>" and one line per entry point
// it lacks. 0 on success or when a library is loaded already; -1 when the library cannot be
// loaded; 1 when entry points are missing (the library is released again and the table stays
// empty).
int glload(const char* driver);
// Releases the library and empties the table; 0. Nothing happens when nothing is loaded.
int glunload();
// The name of the loaded library, null when none is.
const char* gllibraryname();

// OpenGL capabilities, gathered each time a context is made (empty strings without one).
struct GlInfo {
    const char* vendor;
    const char* renderer;
    const char* version;
    const char* extensions;
    float max_anisotropy;   // 1 without the anisotropic filtering extension
    int32 clamp_to_edge;    // edge clamping is available
    int32 bgra;             // BGRA uploads are available
    int32 texture_compress; // compressed textures are available
};
extern GlInfo gl_info;

// A new context, just made current: the first state every form gives it (texturing on, smooth
// shading, nicest hints, no dithering) and its capabilities read into gl_info.
void glcontextstart();
// The context is gone: gl_info empty again.
void glcontextforget();
// 1 when `name` is a whole word of the space-separated extension list (null: none).
int glhasextension(const char* list, const char* name);

// ---- Constants ------------------------------------------------------------------------------

constexpr GLenum GL_NO_ERROR = 0;
constexpr GLboolean GL_FALSE = 0;
constexpr GLboolean GL_TRUE = 1;

constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
constexpr GLbitfield GL_ALL_ATTRIB_BITS = 0x000FFFFF;

// Primitives.
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_LINES = 0x0001;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
constexpr GLenum GL_QUADS = 0x0007;

// Comparison functions and blend factors.
constexpr GLenum GL_NEVER = 0x0200;
constexpr GLenum GL_LESS = 0x0201;
constexpr GLenum GL_EQUAL = 0x0202;
constexpr GLenum GL_LEQUAL = 0x0203;
constexpr GLenum GL_GREATER = 0x0204;
constexpr GLenum GL_ALWAYS = 0x0207;
constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;

// Faces.
constexpr GLenum GL_FRONT = 0x0404;
constexpr GLenum GL_BACK = 0x0405;
constexpr GLenum GL_CW = 0x0900;
constexpr GLenum GL_CCW = 0x0901;

// Capabilities.
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_FOG = 0x0B60;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_ALPHA_TEST = 0x0BC0;
constexpr GLenum GL_DITHER = 0x0BD0;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_POLYGON_OFFSET_FILL = 0x8037;

// Queries.
constexpr GLenum GL_VIEWPORT = 0x0BA2;
constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
constexpr GLenum GL_EXTENSIONS = 0x1F03;
constexpr GLenum GL_MAX_TEXTURE_MAX_ANISOTROPY = 0x84FF;

// Hints.
constexpr GLenum GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
constexpr GLenum GL_POLYGON_SMOOTH_HINT = 0x0C53;
constexpr GLenum GL_FOG_HINT = 0x0C54;
constexpr GLenum GL_TEXTURE_COMPRESSION_HINT = 0x84EF;
constexpr GLenum GL_DONT_CARE = 0x1100;
constexpr GLenum GL_FASTEST = 0x1101;
constexpr GLenum GL_NICEST = 0x1102;

// Matrices and shading.
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_PROJECTION = 0x1701;
constexpr GLenum GL_FLAT = 0x1D00;
constexpr GLenum GL_SMOOTH = 0x1D01;

// Pixel data.
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_ALPHA = 0x1906;
constexpr GLenum GL_RGB = 0x1907;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_BGRA = 0x80E1;
constexpr GLenum GL_COMPRESSED_RGB = 0x84ED;
constexpr GLenum GL_COMPRESSED_RGBA = 0x84EE;

// Textures.
constexpr GLenum GL_TEXTURE_ENV = 0x2300;
constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum GL_MODULATE = 0x2100;
constexpr GLenum GL_REPLACE = 0x1E01;
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
constexpr GLenum GL_CLAMP = 0x2900;
constexpr GLenum GL_REPEAT = 0x2901;
constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY = 0x84FE;

// Fog.
constexpr GLenum GL_EXP = 0x0800;
constexpr GLenum GL_EXP2 = 0x0801;
constexpr GLenum GL_FOG_DENSITY = 0x0B62;
constexpr GLenum GL_FOG_START = 0x0B63;
constexpr GLenum GL_FOG_END = 0x0B64;
constexpr GLenum GL_FOG_MODE = 0x0B65;
constexpr GLenum GL_FOG_COLOR = 0x0B66;
