// OpenGL on Windows: the driver library loaded at run time (KOLTA_GLDRV, default
// "opengl32.dll"), the child window that holds the context, the pixel format and the context
// made current, and the capability flags read from it.
// The Windows header first: the others build on it.
#include "platform/windows/winform.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif
#ifndef GL_TEXTURE_COMPRESSION_HINT_ARB
#define GL_TEXTURE_COMPRESSION_HINT_ARB 0x84EF
#endif

namespace {

HMODULE driver;
char driver_name[MAX_PATH];
int32 system_driver; // the system's own opengl32.dll: the system's pixel-format calls serve
HWND child;
HDC child_dc;
HGLRC context;

using CreateContextFn = HGLRC(WINAPI*)(HDC);
using DeleteContextFn = BOOL(WINAPI*)(HGLRC);
using GetProcFn = PROC(WINAPI*)(LPCSTR);
using MakeCurrentFn = BOOL(WINAPI*)(HDC, HGLRC);
using SwapFn = BOOL(WINAPI*)(HDC);
using ChooseFn = int(WINAPI*)(HDC, const PIXELFORMATDESCRIPTOR*);
using SetFn = BOOL(WINAPI*)(HDC, int, const PIXELFORMATDESCRIPTOR*);

CreateContextFn createcontext;
DeleteContextFn deletecontext;
GetProcFn getprocaddress;
MakeCurrentFn makecurrent;
SwapFn swapbuffers;
ChooseFn choosepixelformat;
SetFn setpixelformat;

template <typename F> F entry(const char* name) {
    return driver ? (F)(void*)GetProcAddress(driver, name) : nullptr;
}

int hasextension(const char* list, const char* name) {
    size_t n = strlen(name);
    for (const char* p = list; p && (p = strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return 1;
    return 0;
}

const char* text(const GLubyte* s) {
    return s ? (const char*)s : "";
}

void readcapabilities() {
    using GetString = const GLubyte*(WINAPI*)(GLenum);
    using Enable = void(WINAPI*)(GLenum);
    using Hint = void(WINAPI*)(GLenum, GLenum);
    using ShadeModel = void(WINAPI*)(GLenum);
    using ClearColor = void(WINAPI*)(GLfloat, GLfloat, GLfloat, GLfloat);
    using GetFloat = void(WINAPI*)(GLenum, GLfloat*);
    auto getstring = (GetString)wglproc("glGetString");
    auto enable = (Enable)wglproc("glEnable");
    auto disable = (Enable)wglproc("glDisable");
    auto hint = (Hint)wglproc("glHint");
    auto shademodel = (ShadeModel)wglproc("glShadeModel");
    auto clearcolor = (ClearColor)wglproc("glClearColor");
    auto getfloat = (GetFloat)wglproc("glGetFloatv");
    if (!getstring || !enable || !disable || !hint || !shademodel || !clearcolor || !getfloat) return;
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
    // The new window shows black until the first frame, not what the screen held before.
    using Clear = void(WINAPI*)(GLbitfield);
    if (auto clear = (Clear)wglproc("glClear")) {
        clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        wglswap();
        clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

} // namespace

int wglload() {
    if (driver) return 0;
    const char* name = getenv("KOLTA_GLDRV");
    if (!name || !*name) name = "opengl32.dll";
    logprintf("Loading %s\n", name);
    driver = LoadLibraryA(name);
    if (!driver) return -1;
    strncpy(driver_name, name, sizeof driver_name - 1);
    system_driver = _stricmp(name, "opengl32.dll") == 0;
    createcontext = entry<CreateContextFn>("wglCreateContext");
    deletecontext = entry<DeleteContextFn>("wglDeleteContext");
    getprocaddress = entry<GetProcFn>("wglGetProcAddress");
    makecurrent = entry<MakeCurrentFn>("wglMakeCurrent");
    swapbuffers = entry<SwapFn>("wglSwapBuffers");
    choosepixelformat = entry<ChooseFn>("wglChoosePixelFormat");
    setpixelformat = entry<SetFn>("wglSetPixelFormat");
    if (!createcontext || !deletecontext || !getprocaddress || !makecurrent || !swapbuffers ||
        (!system_driver && (!choosepixelformat || !setpixelformat))) {
        wglunload();
        return 1;
    }
    return 0;
}

void wglunload() {
    wglstop();
    if (driver) FreeLibrary(driver);
    driver = nullptr;
    driver_name[0] = 0;
    createcontext = nullptr;
    deletecontext = nullptr;
    getprocaddress = nullptr;
    makecurrent = nullptr;
    swapbuffers = nullptr;
    choosepixelformat = nullptr;
    setpixelformat = nullptr;
}

int wglavailable() {
    return driver != nullptr;
}

int wglstart(int32 width, int32 height) {
    child = CreateWindowExA(0, WINDOW_CLASS, "OpenGL Window", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                            main_window, (HMENU)1, win_instance, nullptr);
    if (!child) {
        winerror("Error creating OpenGL child window.");
        return -1;
    }
    child_dc = GetDC(child);
    if (!child_dc) {
        winerror("Error getting device context");
        wglstop();
        return -1;
    }
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = (BYTE)(desktop_bpp > 8 ? desktop_bpp : 32);
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    int format = system_driver ? ChoosePixelFormat(child_dc, &pfd) : choosepixelformat(child_dc, &pfd);
    if (!format) {
        winerror("Can't choose pixel format");
        wglstop();
        return -1;
    }
    BOOL set =
        system_driver ? SetPixelFormat(child_dc, format, &pfd) : setpixelformat(child_dc, format, &pfd);
    if (!set) {
        winerror("Can't set pixel format");
        wglstop();
        return -1;
    }
    context = createcontext(child_dc);
    if (!context) {
        winerror("Can't create GL RC");
        wglstop();
        return -1;
    }
    if (!makecurrent(child_dc, context)) {
        winerror("Can't activate GL RC");
        wglstop();
        return -1;
    }
    readcapabilities();
    return 0;
}

void wglstop() {
    if (context) {
        makecurrent(nullptr, nullptr);
        deletecontext(context);
    }
    context = nullptr;
    if (child_dc && child) ReleaseDC(child, child_dc);
    child_dc = nullptr;
    if (child) DestroyWindow(child);
    child = nullptr;
    gl_info = {"", "", "", "", 1.0f, 0, 0, 0};
}

void wglswap() {
    if (!child_dc) return;
    if (system_driver)
        SwapBuffers(child_dc);
    else
        swapbuffers(child_dc);
}

void* wglproc(const char* name) {
    if (!driver) return nullptr;
    void* p = (void*)GetProcAddress(driver, name);
    if (!p && context && getprocaddress) {
        p = (void*)getprocaddress(name);
        // Some drivers answer small numbers for names they do not know.
        if ((uintptr_t)p < 4 || (intptr_t)p == -1) p = nullptr;
    }
    return p;
}
