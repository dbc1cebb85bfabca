// The Windows form: the main window and its procedure, the mode switch between the three frame
// targets, the mode list, the clock, and the form's record for the table of forms.
#include <cstdio>
#include <cstring>

#include "platform/windows/winform.h"

HWND main_window;
const char WINDOW_CLASS[] = "koltaapp";
int32 win_desktop_8bit;

namespace {

int32 started;
int32 window_fullscreen; // the window's style is the full-screen one
// Together with target_fullscreen this selects the backend for every frame, palette and release
// call: above 8 is OpenGL, 8 is DirectDraw in full screen and GDI in a window, 0 is no target.
int32 target_bpp;        // depth of the current target, 0 when none
int32 target_fullscreen;
int32 window_x, window_y;

// Depth is bits per pixel times planes, so a planar display with 1 bit in each of 4 planes counts
// as 4. Without a screen device context the depth is 0.
void readdesktop(int32* w, int32* h, int32* bpp) {
    HDC dc = GetDC(nullptr);
    *w = GetSystemMetrics(SM_CXSCREEN);
    *h = GetSystemMetrics(SM_CYSCREEN);
    *bpp = dc ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0;
    if (dc) ReleaseDC(nullptr, dc);
}

int wcanrun() {
    return FORM_CAN;
}

void wshutdown();

// A second call changes nothing. The system colours are saved before any target can alter them,
// and a DirectDraw failure is only logged, because windowed modes and OpenGL do not need it.
int wstart() {
    if (started) return 0;
    logprintf("Initialising Windows DirectX/GDI system interface\n");
    int32 w, h, bpp;
    readdesktop(&w, &h, &bpp);
    win_desktop_8bit = bpp <= 8;
    if (win_desktop_8bit) gdisavesystemcolours();
    if (ddrawinit() != 0)
        logprintf("DirectDraw initialisation failed. Fullscreen modes will be unavailable.\n");
    input_devices = &dinput_devices;
    error_box_hook = winerrorbox;
    started = 1;
    return 0;
}

// Stops the backend but leaves target_bpp and target_fullscreen as they are: wshutdown and
// wswitchmode still read them afterwards to decide how the desktop gets its mode back, and clear
// them only then.
void releasetarget() {
    if (target_bpp > 8) {
        wglstop();
    } else if (target_bpp == 8) {
        if (target_fullscreen)
            ddrawstop();
        else
            gdistop();
    }
}

void wshutdown() {
    if (!started) return;
    releasetarget();
    dinputtake(0);
    if (dinput_devices.stop) dinput_devices.stop();
    // The display mode is undone by the same system that set it: ChangeDisplaySettingsA for OpenGL
    // modes, DirectDraw for 8-bit ones. This must come before ddrawuninit.
    if (target_fullscreen) {
        if (target_bpp > 8)
            ChangeDisplaySettingsA(nullptr, 0);
        else
            ddrawrestore();
    }
    target_bpp = target_fullscreen = 0;
    ddrawuninit();
    if (win_desktop_8bit) gdirestoresystemcolours();
    if (main_window) DestroyWindow(main_window);
    main_window = nullptr;
    wglunload();
    input_devices = nullptr;
    error_box_hook = nullptr;
    started = 0;
}

void wdesktop(int32* w, int32* h, int32* bpp) {
    readdesktop(w, h, bpp);
}

// The display's modes: DirectDraw's list for the 8-bit ones (when DirectDraw is there), the
// system's for the deeper ones, which OpenGL uses.
int wdisplaymodes(DisplayMode* out, int limit) {
    int count = 0;
    if (ddrawavailable()) {
        int n = ddrawmodes(out, limit);
        if (n > 0) {
            // Packs the 8-bit entries to the front of the same array. count never passes i, so no
            // entry is overwritten before it is read. If 3 of 5 modes are 8-bit, they end in
            // out[0] to out[2] and the deeper modes below continue at out[3].
            for (int i = 0; i < n; i++)
                if (out[i].bpp == 8) out[count++] = out[i];
        }
    }
    // Separates an empty result from a failed one: 0 means the system listed modes but none was
    // usable, -1 means neither source gave anything.
    int any = count > 0;
    if (wglavailable()) {
        DEVMODEA dm;
        dm.dmSize = sizeof dm;
        for (DWORD i = 0; count < limit && EnumDisplaySettingsA(nullptr, i, &dm); i++) {
            any = 1;
            if (dm.dmBitsPerPel <= 8) continue;
            out[count++] = {(int32)dm.dmPelsWidth, (int32)dm.dmPelsHeight, (int32)dm.dmBitsPerPel,
                            (int32)dm.dmDisplayFrequency};
        }
    }
    return any ? count : -1;
}

// In full screen the window covers w by h from the corner. Otherwise w by h is the client area,
// and the window is made larger by its frame and centred. The frame is worked out from the
// window's current style, so wswitchmode sets the style first.
void placewindow(int32 w, int32 h, int32 fullscreen) {
    if (fullscreen) {
        SetWindowPos(main_window, HWND_TOPMOST, 0, 0, w, h, SWP_NOACTIVATE);
        return;
    }
    RECT r = {0, 0, w, h};
    DWORD style = (DWORD)GetWindowLongPtrA(main_window, GWL_STYLE);
    DWORD exstyle = (DWORD)GetWindowLongPtrA(main_window, GWL_EXSTYLE);
    AdjustWindowRectEx(&r, style, FALSE, exstyle);
    // AdjustWindowRectEx moves left and top below zero, hence the subtractions. If 640x480 became
    // (-3, -22) to (643, 483), the window would be 646x505 and sit at 189, 131 on a 1024x768
    // screen.
    int32 ww = r.right - r.left, wh = r.bottom - r.top;
    int32 x = (GetSystemMetrics(SM_CXSCREEN) - ww) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - wh) / 2;
    SetWindowPos(main_window, HWND_NOTOPMOST, x, y, ww, wh, SWP_NOACTIVATE);
}

constexpr DWORD WINDOWED_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD FULLSCREEN_STYLE = WS_POPUP;

// Runs in a fixed order: release the old target, restore the desktop if needed, restyle or create
// the window, place and show it, then start the new backend. The target variables stay 0 until a
// backend is up, so a failed switch leaves wpresent and wsetpalette doing nothing.
int wswitchmode(int32 w, int32 h, int32 bpp, int32 fullscreen, int32 refresh) {
    if (!started) return -1;
    if (bpp > 8 && !wglavailable()) {
        errorbox("Video mode not supported.");
        return -1;
    }
    if (main_window) {
        releasetarget();
        // Leaving full screen, or changing depth within it, gives the desktop its mode back.
        if (target_fullscreen && (!fullscreen || (target_bpp > 8) != (bpp > 8))) {
            // Going from 32 to 16 bits within full screen skips this, since the new mode simply
            // replaces the old one. Going from 32 to 8 bits passes through it, because DirectDraw
            // takes over from ChangeDisplaySettingsA.
            if (target_bpp > 8)
                ChangeDisplaySettingsA(nullptr, 0);
            else
                ddrawrestore();
        }
        target_bpp = target_fullscreen = 0;
        // A new style is put on a hidden window. Between windowed modes the window stays shown:
        // hiding it would hand the keyboard focus away, and a desktop without a window manager
        // never gives it back.
        if (fullscreen != window_fullscreen) {
            ShowWindow(main_window, SW_HIDE);
            SetWindowLongPtrA(main_window, GWL_STYLE, fullscreen ? FULLSCREEN_STYLE : WINDOWED_STYLE);
            SetWindowLongPtrA(main_window, GWL_EXSTYLE, fullscreen ? WS_EX_TOPMOST : 0);
            // Windows keeps using the old frame after a style change until SWP_FRAMECHANGED makes
            // it recalculate; the other flags keep position, size and stacking untouched.
            SetWindowPos(main_window, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
        }
    } else {
        main_window = CreateWindowExA(fullscreen ? WS_EX_TOPMOST : 0, WINDOW_CLASS, app_title,
                                      fullscreen ? FULLSCREEN_STYLE : WINDOWED_STYLE, CW_USEDEFAULT,
                                      CW_USEDEFAULT, 320, 200, nullptr, nullptr, win_instance, nullptr);
        if (!main_window) {
            winerror("Unable to create window");
            return -1;
        }
    }
    window_fullscreen = fullscreen;
    placewindow(w, h, fullscreen);
    SetWindowTextA(main_window, app_title);
    ShowWindow(main_window, SW_SHOWNORMAL);
    SetForegroundWindow(main_window);
    SetFocus(main_window);

    int ok;
    if (bpp == 8 && fullscreen) {
        if (win_desktop_8bit) gdirestoresystemcolours();
        ok = ddrawavailable() ? ddrawstart(w, h) : -1;
        // Without DirectDraw no full-screen 8-bit target can exist, so the bare topmost window is
        // removed instead of being left over the desktop. The next switch then creates a new one.
        if (ok != 0 && !ddrawavailable()) {
            DestroyWindow(main_window);
            main_window = nullptr;
        }
    } else if (bpp > 8 && fullscreen) {
        DEVMODEA dm = {};
        dm.dmSize = sizeof dm;
        dm.dmPelsWidth = (DWORD)w;
        dm.dmPelsHeight = (DWORD)h;
        dm.dmBitsPerPel = (DWORD)bpp;
        dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        // The refresh rate is passed on only when one was asked for; with 0 the field stays
        // unflagged and the driver picks the rate.
        if (refresh > 0) {
            dm.dmDisplayFrequency = (DWORD)refresh;
            dm.dmFields |= DM_DISPLAYFREQUENCY;
        }
        if (ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
            errorbox("Video mode not supported.");
            ok = -1;
        } else {
            // Recorded before the context is tried: the display mode has already changed, so if
            // wglstart fails, the next switch or wshutdown still knows that it has to be undone.
            target_fullscreen = 1;
            target_bpp = bpp;
            ok = wglstart(w, h);
        }
    } else if (bpp == 8) {
        ok = gdistart(w, h);
    } else {
        ok = wglstart(w, h);
    }
    if (ok != 0) return -1;
    target_bpp = bpp;
    target_fullscreen = fullscreen;
    UpdateWindow(main_window);
    return 0;
}

// Only 8-bit targets take a finished frame from memory. OpenGL draws straight into its own buffers
// and is shown by wswap instead.
void wpresent(const uint8* frame, int32 pitch) {
    if (!main_window || target_bpp != 8) return;
    if (target_fullscreen)
        ddrawpresent(frame, pitch);
    else
        gdipresent(frame, pitch);
}

void wswap() {
    if (target_bpp > 8) wglswap();
}

void wsetpalette(int32 first, int32 count) {
    if (target_bpp != 8) return;
    if (target_fullscreen)
        ddrawsetpalette(first, count);
    else
        gdisetpalette(first, count);
}

void wpoll() {
    windowpump();
    dinputstep();
}

uint64 wclock() {
    LARGE_INTEGER c;
    return QueryPerformanceCounter(&c) ? (uint64)c.QuadPart : 0;
}

uint64 wfrequency() {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) ? (uint64)f.QuadPart : 0;
}

void wgrab(int take) {
    dinputtake(take ? 0x81 : 0x80);
}

void wsettitle(const char* title) {
    if (main_window) SetWindowTextA(main_window, title);
}

int wglstartform(const char* library) {
    return wglload(library);
}

// In the background the process drops to idle priority and gives the processor to other programs.
void activeprocess(int active) {
    SetPriorityClass(GetCurrentProcess(), active ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
}

} // namespace

// Returns once the queue is empty and never waits, so it can run once per frame. WM_QUIT becomes a
// quit request and the remaining messages are still handled.
void windowpump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            platformquitrequest();
            continue;
        }
        // The dialog sees the message first; one it has taken must not be translated and
        // dispatched a second time.
        if (startupdialogmessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK winproc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    // The OpenGL child window, and the main window before it is known, take the defaults.
    if (hwnd != main_window) return DefWindowProcA(hwnd, message, wp, lp);
    switch (message) {
    // DestroyWindow sends this before it returns, so the handle is cleared however the window goes
    // away, and wswitchmode then creates a new one.
    case WM_DESTROY: main_window = nullptr; return 0;
    case WM_MOVE:
        window_x = (int16)LOWORD(lp);
        window_y = (int16)HIWORD(lp);
        return 0;
    // A minimised or hidden window counts as inactive, whatever size the message reports.
    case WM_SIZE: platformactivate(!(wp == SIZE_MINIMIZED || !IsWindowVisible(hwnd))); return 0;
    case WM_ACTIVATE: {
        // The low word tells whether the window gains activation, the high word is nonzero while
        // it is minimised. Clicking a minimised window's taskbar button can therefore report
        // activation that does not count yet.
        int active = LOWORD(wp) != WA_INACTIVE && !HIWORD(wp);
        if (win_desktop_8bit && target_bpp == 8 && !target_fullscreen) gdiactivate(active);
        if (mouse_reporting) dinputtake(active && app_active ? 0x81 : 0x80);
        return 0;
    }
    case WM_CLOSE: platformquitrequest(); return 0;
    // Claims the background is already erased, so Windows does not paint the class brush over the
    // frame and cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_ACTIVATEAPP:
        platformactivate(wp != 0);
        activeprocess(wp != 0);
        return 0;
    case WM_DISPLAYCHANGE: platformdesktopchanged((int32)LOWORD(lp), (int32)HIWORD(lp), (int32)wp); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The pause key is reported on release only, so holding it down and its key repeat cause
        // one report. Other keys go on to the default handling.
        if (wp == VK_PAUSE) {
            if (message == WM_KEYUP) platformpausekey();
            return 0;
        }
        break;
    case WM_CHAR: platformchar((int)(wp & 255)); return 0;
    // Swallowed so that the default procedure does not act on Alt combinations and F10, which
    // would open the window menu or, with Alt+F4, close the window.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_HOTKEY: return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing. The commands caught here would open the menu, start the screen saver or
        // switch the monitor off; all others keep their default effect.
        switch (wp & 0xFFF0) {
        case SC_KEYMENU:
        case SC_SCREENSAVE:
        case SC_HOTKEY:
        case SC_MONITORPOWER: return 0;
        default: break;
        }
        break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        // Moving, sizing and menus run in a loop inside Windows, and the user needs the pointer
        // there. The mouse is released on entry and taken back on exit only if mouse_taken is set.
        if (mouse_reporting) dinputtake(0x80);
        return 0;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        if (mouse_reporting && mouse_taken) dinputtake(0x81);
        return 0;
    case WM_PALETTECHANGED:
        // wp is the window that caused the change. Reacting to its own change would make this
        // window realise its palette again and again.
        if ((HWND)wp != hwnd && app_active && target_bpp == 8 && !target_fullscreen && win_desktop_8bit)
            gdiactivate(1);
        return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wp, lp);
}

int winregisterclass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    // Each window of the class gets a private device context that keeps its settings. The OpenGL
    // child window uses the same class, so its pixel format stays with the context that wglstart
    // obtained.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = winproc;
    wc.hInstance = win_instance;
    wc.hIcon = (HICON)LoadImageA(win_instance, MAKEINTRESOURCEA(100), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR);
    wc.hIconSm = (HICON)LoadImageA(win_instance, MAKEINTRESOURCEA(100), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(16);
    wc.lpszClassName = WINDOW_CLASS;
    if (!RegisterClassExA(&wc)) {
        winerrorbox("Failed to register window class");
        return -1;
    }
    return 0;
}

// With no main window the handle is null and the box simply has no owner, so it also works before
// the first mode switch.
void winerrorbox(const char* text) {
    MessageBoxA(main_window, text, app_title, MB_OK | MB_ICONERROR);
}

void winerror(const char* text) {
    char sys[512] = "";
    // Read before any further system call, which could replace the code of the failure being
    // reported.
    DWORD e = GetLastError();
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, e, 0, sys, sizeof sys,
                   nullptr);
    // System messages end in a line break, so "Access is denied.\r\n" loses its last two
    // characters. If no text was found the buffer is still empty, n is 0 and the loop does not
    // run.
    size_t n = strlen(sys);
    while (n && (sys[n - 1] == '\n' || sys[n - 1] == '\r' || sys[n - 1] == ' ')) sys[--n] = 0;
    errorbox("%s: %s", text, sys);
}

const PlatformForm windows_form = {
    "windows", wcanrun,      wstart,         wshutdown, wdesktop, wdisplaymodes, wswitchmode,
    wpresent,  wswap,        wsetpalette,    wpoll,     wclock,   wfrequency,    wgrab,
    wsettitle, wglstartform, &waveout_audio, 0,         0,
};
