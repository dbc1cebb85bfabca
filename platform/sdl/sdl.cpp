// The SDL2 form: the window, the 8-bit frame shown through the palette and scaled to the
// window, full-screen and OpenGL modes, keyboard, mouse and window events, the clock.
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdlform.h"

namespace {

int32 video_ok;  // the video subsystem is up
int32 gl_loaded; // an OpenGL driver is loaded
SDL_Window* window;
int32 window_gl; // the window was made for OpenGL
int32 focused = 1, minimised;
uint32 palette_map[256]; // palette_fade in the window surface's pixel format
uint32 mapped_format;    // surface format palette_map was built for (0 = rebuild)
int32 clear_borders = 1;
// The frame last shown (the platform's back buffer), so that a palette change shows at once, as
// on an 8-bit display, while nothing has been drawn into it since.
const uint8* last_frame;
int32 last_pitch;

int32 desktopdepth(uint32 format) {
    int bytes = SDL_BYTESPERPIXEL(format);
    return bytes >= 3 ? 32 : SDL_BITSPERPIXEL(format);
}

int sstart() {
    // SDL counts the starts of its video: the start-up window may hold one of its own.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) sdlvideohints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return -1;
    // Without a named driver SDL may settle on one that shows nothing: that is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!getenv("SDL_VIDEODRIVER") && driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    video_ok = 1;
    logprintf("Initialising SDL video (%s driver)\n", driver ? driver : "unknown");
    SDL_StartTextInput();
    focused = 1;
    minimised = 0;
    return 0;
}

void sshutdown() {
    last_frame = nullptr;
    sdlglstop();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (gl_loaded) SDL_GL_UnloadLibrary();
    gl_loaded = 0;
    if (video_ok) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    video_ok = 0;
    // Nothing else uses SDL any more: shut it down entirely.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void sdesktop(int32* w, int32* h, int32* bpp) {
    SDL_DisplayMode m;
    if (video_ok && SDL_GetDesktopDisplayMode(0, &m) == 0) {
        *w = m.w;
        *h = m.h;
        *bpp = desktopdepth(m.format);
    } else {
        *w = *h = *bpp = 0;
    }
}

int sdisplaymodes(DisplayMode* out, int limit) {
    if (!video_ok) return -1;
    int n = SDL_GetNumDisplayModes(0), count = 0;
    if (n < 1) return -1;
    // Any size the display offers can show the 8-bit frame (converted when shown).
    int32 widest = 0, tallest = 0;
    for (int i = 0; i < n && count + 1 < limit; i++) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w < 1 || m.h < 1) continue;
        out[count++] = {m.w, m.h, 8, m.refresh_rate};
        if (!gl_modes_unavailable) out[count++] = {m.w, m.h, desktopdepth(m.format), m.refresh_rate};
        widest = m.w > widest ? m.w : widest;
        tallest = m.h > tallest ? m.h : tallest;
    }
    // The 8-bit frame is scaled onto the desktop in full screen, so every standard size the
    // display can hold is a full-screen 8-bit mode too, whatever modes the display lists itself.
    for (const auto& s : standard_sizes) {
        if (s[0] > widest || s[1] > tallest || count >= limit) continue;
        bool listed = false;
        for (int i = 0; i < count; i++)
            listed |= out[i].bpp == 8 && out[i].width == s[0] && out[i].height == s[1];
        if (!listed) out[count++] = {s[0], s[1], 8, 0};
    }
    return count;
}

// The largest whole enlargement of a small mode that fits the desktop's usable area.
int32 windowscale(int32 w, int32 h) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
        r.w = desktop_width;
        r.h = desktop_height;
    }
    int32 k = 1;
    while (w * (k + 1) <= r.w - 16 && h * (k + 1) <= r.h - 48) k++;
    return k;
}

int sswitchmode(int32 w, int32 h, int32 bpp, int32 fullscreen, int32 refresh) {
    if (!video_ok) return -1;
    int wantgl = bpp > 8;
    if (wantgl && !gl_loaded) {
        errorbox("Video mode not supported.");
        return -1;
    }
    sdlglstop();
    if (window && window_gl != wantgl) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    int32 k = (!fullscreen && !wantgl) ? windowscale(w, h) : 1;
    if (!window) {
        uint32 flags = SDL_WINDOW_HIDDEN | (wantgl ? SDL_WINDOW_OPENGL : SDL_WINDOW_RESIZABLE);
        if (wantgl) {
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        }
        window =
            SDL_CreateWindow(app_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * k, h * k, flags);
        if (!window) {
            errorbox("Unable to create window: %s", SDL_GetError());
            return -1;
        }
        window_gl = wantgl;
    }
    SDL_SetWindowFullscreen(window, 0);
    if (fullscreen) {
        SDL_DisplayMode m;
        SDL_zero(m);
        m.w = w;
        m.h = h;
        m.refresh_rate = refresh > 0 ? refresh : 0;
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(0, &m, &closest)) SDL_SetWindowDisplayMode(window, &closest);
        // An 8-bit frame of any size fills the desktop; without a window manager to do it, the
        // window is made that large itself.
        SDL_Rect desk;
        if (!wantgl && SDL_GetDisplayBounds(0, &desk) == 0) {
            SDL_SetWindowSize(window, desk.w, desk.h);
            SDL_SetWindowPosition(window, desk.x, desk.y);
        } else {
            SDL_SetWindowSize(window, w, h);
        }
        // The 8-bit frame is scaled onto the desktop; OpenGL modes change the display mode.
        if (SDL_SetWindowFullscreen(window, wantgl ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP) !=
            0) {
            errorbox("Video mode not supported.");
            return -1;
        }
    } else {
        SDL_SetWindowSize(window, w * k, h * k);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_SetWindowTitle(window, app_title);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    if (wantgl && sdlglstart(window) != 0) return -1;
    last_frame = nullptr;
    mapped_format = 0;
    clear_borders = 1;
    return 0;
}

void buildpalettemap(const SDL_PixelFormat* f) {
    for (int i = 0; i < 256; i++)
        palette_map[i] = SDL_MapRGB(f, palette_fade[i][0], palette_fade[i][1], palette_fade[i][2]);
    mapped_format = f->format;
}

void spresent(const uint8* frame, int32 pitch) {
    if (!window) return;
    last_frame = frame;
    last_pitch = pitch;
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return;
    if (mapped_format != s->format->format) buildpalettemap(s->format);
    int32 w = video_width, h = video_height;
    if (w <= 0 || h <= 0) return;
    // The largest rectangle of the frame's aspect that fits, centred.
    int32 dw = s->w, dh = (int32)((int64)s->w * h / w);
    if (dh > s->h) {
        dh = s->h;
        dw = (int32)((int64)s->h * w / h);
    }
    if (dw < 1 || dh < 1) return;
    int32 dx0 = (s->w - dw) / 2, dy0 = (s->h - dh) / 2;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    // Borders only where the frame leaves some.
    if (clear_borders) {
        if (dw != s->w || dh != s->h) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        clear_borders = 0;
    }
    int bytes = s->format->BytesPerPixel;
    sdlscaleframe(frame, pitch, w, h, palette_map,
                  (uint8*)s->pixels + (size_t)dy0 * s->pitch + (size_t)dx0 * bytes, s->pitch, dw, dh, bytes);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(window);
}

void sswap() {
    if (window && window_gl) SDL_GL_SwapWindow(window);
}

void ssetpalette(int32, int32) {
    mapped_format = 0;
    // Once the next frame is being drawn, it shows the new colours when it is presented.
    if (window && !window_gl && last_frame && !frame_drawn_since_shown) spresent(last_frame, last_pitch);
}

void activity() {
    platformactivate(focused && !minimised);
}

void windowevent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: platformquitrequest(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused = 1;
        activity();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused = 0;
        activity();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        minimised = 1;
        activity();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        minimised = 0;
        activity();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
        clear_borders = 1;
        mapped_format = 0;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
        int32 w, h, bpp;
        sdesktop(&w, &h, &bpp);
        platformdesktopchanged(w, h, bpp);
        break;
    }
    default: break;
    }
}

// Typed characters the text events do not carry: the editing keys and Ctrl with a letter.
void controlchar(const SDL_KeyboardEvent& e) {
    switch (e.keysym.scancode) {
    case SDL_SCANCODE_BACKSPACE: platformchar(8); return;
    case SDL_SCANCODE_TAB: platformchar(9); return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: platformchar(13); return;
    case SDL_SCANCODE_ESCAPE: platformchar(27); return;
    default: break;
    }
    if ((e.keysym.mod & KMOD_CTRL) && !(e.keysym.mod & KMOD_ALT) && e.keysym.sym >= 'a' &&
        e.keysym.sym <= 'z')
        platformchar(e.keysym.sym - 'a' + 1);
}

// Latin-1 characters of a UTF-8 text; others have no byte code and are left out.
void textchars(const char* t) {
    const uint8* p = (const uint8*)t;
    while (*p) {
        if (*p < 0x80) {
            platformchar(*p++);
        } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            int c = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
            if (c < 256) platformchar(c);
            p += 2;
        } else {
            p++;
            while ((*p & 0xC0) == 0x80) p++;
        }
    }
}

void keyevent(const SDL_KeyboardEvent& e) {
    int pressed = e.type == SDL_KEYDOWN;
    if (pressed) controlchar(e);
    if (e.repeat) return; // the platform makes its own repeats
    if (e.keysym.scancode == SDL_SCANCODE_PAUSE) {
        if (!pressed) platformpausekey();
        return;
    }
    int code = sdlkeycode(e.keysym.scancode);
    if (code) platformkey(code, pressed);
}

int32 buttonbit(uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return MOUSE_MIDDLE;
    case SDL_BUTTON_X1: return MOUSE_FOURTH;
    default: return 0;
    }
}

void spoll() {
    if (!video_ok) return;
    SDL_PumpEvents();
    // Typed characters of this pump are queued before its key events, so that the console
    // finds them when it sees the key.
    SDL_Event batch[256];
    int n = SDL_PeepEvents(batch, 256, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < n; i++)
        if (batch[i].type == SDL_TEXTINPUT && !sdlstartupowns(batch[i])) textchars(batch[i].text.text);
    for (int i = 0; i < n; i++) {
        const SDL_Event& e = batch[i];
        if (sdlstartupevent(e)) continue;
        switch (e.type) {
        case SDL_QUIT: platformquitrequest(); break;
        case SDL_WINDOWEVENT: windowevent(e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: keyevent(e.key); break;
        case SDL_MOUSEMOTION: platformmousemove(e.motion.xrel, e.motion.yrel); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int32 bit = buttonbit(e.button.button);
            if (bit) platformmousebutton(bit, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int32 y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (y) platformmousewheel(y > 0);
            break;
        }
        default: break;
        }
    }
}

uint64 sclock() {
    return SDL_GetPerformanceCounter();
}
uint64 sfrequency() {
    return SDL_GetPerformanceFrequency();
}

void sgrab(int take) {
    if (!window) return;
    SDL_SetRelativeMouseMode(take ? SDL_TRUE : SDL_FALSE);
}

void ssettitle(const char* title) {
    if (window) SDL_SetWindowTitle(window, title);
}

int sglstart(const char* library) {
    if (!video_ok) return -1;
    gl_loaded = sdlglload(library) == 0;
    return gl_loaded ? 0 : -1;
}

} // namespace

void sdlvideohints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Window surfaces are written directly; a renderer behind one would remake its window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SDL_Window* sdlwindow() {
    return window;
}

// Whether a display opens is known only by trying: start says so.
static int scanrun() {
    return FORM_CAN;
}

const PlatformForm sdl_form = {
    "sdl",     scanrun,  sstart,      sshutdown, sdesktop, sdisplaymodes, sswitchmode,
    spresent,  sswap,    ssetpalette, spoll,     sclock,   sfrequency,    sgrab,
    ssettitle, sglstart, &sdl_audio,  0,         1,
};
