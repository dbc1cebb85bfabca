// OpenGL on Windows: the context operations (the wgl entry points) of the driver library the
// function table was resolved from, the child window that holds the context, its pixel format,
// the context made current, and the capability flags read from it. Every OpenGL call goes
// through the function table.
#include <cstring>

#include "platform/gl.h"
#include "platform/windows/winform.h"

namespace {

// Everything from here to the last function pointer is set and cleared together by wglload and
// wglunload, except the child window, its device context and the context, which wglstart makes and
// wglstop ends. The module handle is borrowed: GetModuleHandleA adds no reference, so wglunload
// only forgets it and never frees the library.
HMODULE driver;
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
using DescribeFn = int(WINAPI*)(HDC, int, UINT, PIXELFORMATDESCRIPTOR*);
using GetFormatFn = int(WINAPI*)(HDC);
using SetFn = BOOL(WINAPI*)(HDC, int, const PIXELFORMATDESCRIPTOR*);

CreateContextFn createcontext;
DeleteContextFn deletecontext;
GetProcFn getprocaddress;
MakeCurrentFn makecurrent;
SwapFn swapbuffers;
ChooseFn choosepixelformat;
DescribeFn describepixelformat;
GetFormatFn getpixelformat;
SetFn setpixelformat;

// Looks one export up and logs a missing one. It returns null instead of stopping, so wglload gets
// through its whole list and the log names every missing function, not just the first.
template <typename F> F entry(const char* name) {
    F f = driver ? (F)(void*)GetProcAddress(driver, name) : nullptr;
    if (!f) logprintf("Failed to find %s in %s\n", name, gllibraryname() ? gllibraryname() : "");
    return f;
}

void readcapabilities() {
    glcontextstart();
    // The new window shows black until the first frame, not what the screen held before.
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With two buffers, one clear reaches only the back one. The swap shows it, and the second
    // clear covers the buffer that then takes its place.
    wglswap();
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

int wglload(const char* library) {
    wglunload();
    if (!library) return -1;
    // The library glload holds: looked up, not loaded again.
    driver = GetModuleHandleA(library);
    if (!driver) return -1;
    // The whole string is compared, ignoring case: "OPENGL32.DLL" gives 1, a name with a folder in
    // front gives 0 and the library's own wgl calls are used.
    system_driver = _stricmp(library, "opengl32.dll") == 0;
    createcontext = entry<CreateContextFn>("wglCreateContext");
    deletecontext = entry<DeleteContextFn>("wglDeleteContext");
    getprocaddress = entry<GetProcFn>("wglGetProcAddress");
    makecurrent = entry<MakeCurrentFn>("wglMakeCurrent");
    swapbuffers = entry<SwapFn>("wglSwapBuffers");
    choosepixelformat = entry<ChooseFn>("wglChoosePixelFormat");
    describepixelformat = entry<DescribeFn>("wglDescribePixelFormat");
    getpixelformat = entry<GetFormatFn>("wglGetPixelFormat");
    setpixelformat = entry<SetFn>("wglSetPixelFormat");
    if (!createcontext || !deletecontext || !getprocaddress || !makecurrent || !swapbuffers ||
        !choosepixelformat || !describepixelformat || !getpixelformat || !setpixelformat) {
        wglunload();
        return -1;
    }
    return 0;
}

void wglunload() {
    wglstop();
    driver = nullptr;
    createcontext = nullptr;
    deletecontext = nullptr;
    getprocaddress = nullptr;
    makecurrent = nullptr;
    swapbuffers = nullptr;
    choosepixelformat = nullptr;
    describepixelformat = nullptr;
    getpixelformat = nullptr;
    setpixelformat = nullptr;
}
int wglavailable() {
    return driver != nullptr;
}

// Needs a loaded driver and an existing main window. The handles are overwritten without a look at
// their old values, so an earlier target must be stopped first, as wswitchmode does through
// releasetarget.
int wglstart(int32 width, int32 height) {
    child = CreateWindowExA(0, WINDOW_CLASS, "OpenGL Window", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                            main_window, (HMENU)1, win_instance, nullptr);
    if (!child) {
        winerror("Error creating OpenGL child window.");
        return -1;
    }
    child_dc = GetDC(child);
    if (!child_dc) {
        // The error is reported before the cleanup here and in the steps below: the calls in
        // wglstop may replace the last-error code that winerror reads.
        winerror("Error getting device context");
        wglstop();
        return -1;
    }
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    // A 16-bit desktop asks for 16 colour bits and a 32-bit one for 32; a desktop of 8 bits or
    // fewer asks for 32, since this target is not palettised.
    pfd.cColorBits = (BYTE)(desktop_bpp > 8 ? desktop_bpp : 32);
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    int format = system_driver ? ChoosePixelFormat(child_dc, &pfd) : choosepixelformat(child_dc, &pfd);
    if (!format) {
        winerror("Can't choose pixel format");
        wglstop();
        return -1;
    }
    // The format has to be on the device context before a context can be created from it. Windows
    // lets a window's pixel format be set only once, which is why each start makes a new child
    // window.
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

// Works from any stage of wglstart and can be repeated: each handle is tested, then cleared. The
// order runs backwards through creation, with the context released from the thread before it is
// deleted and the device context given back while its window still exists.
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
    glcontextforget();
}

void wglswap() {
    if (!child_dc) return;
    if (system_driver)
        SwapBuffers(child_dc);
    else
        swapbuffers(child_dc);
}
