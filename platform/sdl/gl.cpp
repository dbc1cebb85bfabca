// The OpenGL context of the deep video modes: creation, the first state and the capability
// flags the polygonal renderer reads.
#include <GL/gl.h>

#include <cstring>

#include "platform/sdl/sdlform.h"

#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif
#ifndef GL_TEXTURE_COMPRESSION_HINT_ARB
#define GL_TEXTURE_COMPRESSION_HINT_ARB 0x84EF
#endif

static SDL_GLContext gl_context;

static int hasextension(const char* list, const char* name) {
    size_t n = strlen(name);
    for (const char* p = list; p && (p = strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return 1;
    return 0;
}

static const char* text(const GLubyte* s) {
    return s ? (const char*)s : "";
}

int sdlglstart(SDL_Window* window) {
    gl_context = SDL_GL_CreateContext(window);
    if (!gl_context) {
        errorbox("Can't create GL RC: %s", SDL_GetError());
        return -1;
    }
    if (SDL_GL_MakeCurrent(window, gl_context) != 0) {
        errorbox("Can't activate GL RC: %s", SDL_GetError());
        sdlglstop();
        return -1;
    }
    SDL_GL_SetSwapInterval(0);
    using GetString = const GLubyte* (*)(GLenum);
    using Enable = void (*)(GLenum);
    using Hint = void (*)(GLenum, GLenum);
    using ShadeModel = void (*)(GLenum);
    using ClearColor = void (*)(GLfloat, GLfloat, GLfloat, GLfloat);
    using GetFloat = void (*)(GLenum, GLfloat*);
    auto getstring = (GetString)SDL_GL_GetProcAddress("glGetString");
    auto enable = (Enable)SDL_GL_GetProcAddress("glEnable");
    auto disable = (Enable)SDL_GL_GetProcAddress("glDisable");
    auto hint = (Hint)SDL_GL_GetProcAddress("glHint");
    auto shademodel = (ShadeModel)SDL_GL_GetProcAddress("glShadeModel");
    auto clearcolor = (ClearColor)SDL_GL_GetProcAddress("glClearColor");
    auto getfloat = (GetFloat)SDL_GL_GetProcAddress("glGetFloatv");
    if (!getstring || !enable || !disable || !hint || !shademodel || !clearcolor || !getfloat) {
        errorbox("Can't activate GL RC: missing entry points");
        sdlglstop();
        return -1;
    }
    enable(GL_TEXTURE_2D);
    shademodel(GL_SMOOTH);
    clearcolor(0.0f, 0.0f, 0.0f, 0.5f);
    hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    disable(GL_DITHER);

    gl_info.vendor = text(getstring(GL_VENDOR));
    gl_info.renderer = text(getstring(GL_RENDERER));
    gl_info.version = text(getstring(GL_VERSION));
    gl_info.extensions = text(getstring(GL_EXTENSIONS));
    gl_info.max_anisotropy = 1.0f;
    if (hasextension(gl_info.extensions, "GL_EXT_texture_filter_anisotropic"))
        getfloat(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &gl_info.max_anisotropy);
    gl_info.clamp_to_edge = hasextension(gl_info.extensions, "GL_EXT_texture_edge_clamp") ||
                            hasextension(gl_info.extensions, "GL_SGIS_texture_edge_clamp");
    gl_info.bgra = hasextension(gl_info.extensions, "GL_EXT_bgra");
    gl_info.texture_compress = hasextension(gl_info.extensions, "GL_ARB_texture_compression");
    if (gl_info.texture_compress) hint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_NICEST);
    return 0;
}

void sdlglstop() {
    if (gl_context) SDL_GL_DeleteContext(gl_context);
    gl_context = nullptr;
    gl_info = {"", "", "", "", 1.0f, 0, 0, 0};
}
