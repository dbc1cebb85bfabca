// The OpenGL context of the deep video modes: the driver library SDL makes contexts with, the
// context's creation, its first state and the capability flags the polygonal renderer reads.
// Every OpenGL call goes through the function table.
#include <cstring>

#include "platform/gl.h"
#include "platform/sdl/sdlform.h"

static SDL_GLContext gl_context;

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
    glcontextstart();
    return 0;
}

void sdlglstop() {
    if (gl_context) SDL_GL_DeleteContext(gl_context);
    gl_context = nullptr;
    glcontextforget();
}
