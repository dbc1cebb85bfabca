// The OpenGL context of the deep video modes: the driver library SDL makes contexts with, the
// context's creation, its first state and the capability flags the polygonal renderer reads.
// Every OpenGL call goes through the function table.
#include <cstring>

#include "platform/gl.h"
#include "platform/sdl/sdlform.h"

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

int sdlglload(const char* library) {
    // Under X the contexts come from the library the table was resolved from; the other drivers
    // make them through EGL, whose own library SDL finds.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && !strcmp(driver, "x11");
    if (SDL_GL_LoadLibrary(x11 ? library : nullptr) != 0) {
        logprintf("SDL cannot make OpenGL contexts: %s\n", SDL_GetError());
        return -1;
    }
    return 0;
}

int sdlglstart(SDL_Window* window) {
    if (!gl.glGetString) {
        errorbox("Can't create GL RC: no OpenGL driver is loaded");
        return -1;
    }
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
    gl.glEnable(GL_TEXTURE_2D);
    gl.glShadeModel(GL_SMOOTH);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.glDisable(GL_DITHER);

    gl_info.vendor = text(gl.glGetString(GL_VENDOR));
    gl_info.renderer = text(gl.glGetString(GL_RENDERER));
    gl_info.version = text(gl.glGetString(GL_VERSION));
    gl_info.extensions = text(gl.glGetString(GL_EXTENSIONS));
    gl_info.max_anisotropy = 1.0f;
    if (hasextension(gl_info.extensions, "GL_EXT_texture_filter_anisotropic"))
        gl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &gl_info.max_anisotropy);
    gl_info.clamp_to_edge = hasextension(gl_info.extensions, "GL_EXT_texture_edge_clamp") ||
                            hasextension(gl_info.extensions, "GL_SGIS_texture_edge_clamp");
    gl_info.bgra = hasextension(gl_info.extensions, "GL_EXT_bgra");
    gl_info.texture_compress = hasextension(gl_info.extensions, "GL_ARB_texture_compression");
    if (gl_info.texture_compress) gl.glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
    return 0;
}

void sdlglstop() {
    if (gl_context) SDL_GL_DeleteContext(gl_context);
    gl_context = nullptr;
    gl_info = {"", "", "", "", 1.0f, 0, 0, 0};
}
