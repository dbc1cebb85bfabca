// The start-up window on SDL2: a plain window painted by startpaint (enlarged by a whole factor
// on very large desktops), and its events turned into the start-up window's keys, pointer and
// close requests, whether the SDL form's pump or its own poll takes them from the queue.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sdl/sdlform.h"
#include "platform/sdl/startpaint.h"

namespace {

// One SDL window, its scale and the last pointer position are shared by the functions that
// sdl_startform hands out and by the event functions below. open picks the scale and makes the
// window, redraw has startpaint fill a canvas at scale 1 and copies it enlarged to the window's
// surface, and close gives everything back except window_id. Events come in through
// sdlstartupevent, called by poll or from outside, which divides positions by the scale and passes
// them to the startup entry points.
SDL_Window* window;
uint32 window_id; // kept after the window goes, so that its late events are dropped
int32 scale = 1;
int32 client_w, client_h;
int32 pointer_x, pointer_y;
std::vector<uint32> canvas, enlarged;

// The factor is the whole number of 1600 x 1000 blocks that fit the usable desktop, then lowered
// until the window fits too: 3840 x 2160 gives 2 and 2, so a 616 x 320 window opens at 1232 x 640.
// When the bounds cannot be read it stays 1.
int32 choosescale(int32 w, int32 h) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
    int32 k = r.w / 1600 < r.h / 1000 ? r.w / 1600 : r.h / 1000;
    if (k < 1) k = 1;
    while (k > 1 && (w * k > r.w || h * k > r.h)) k--;
    return k;
}

// Says yes without touching SDL; whether a display can really be had is found out in open, which
// returns -1 if not.
int canopen() {
    return FORM_CAN;
}

int open(int32 w, int32 h) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) sdlvideohints();
    // SDL counts subsystem starts, so each failure path below and close undo this one with the
    // same flags, leaving another user's start of the video subsystem in place.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return -1;
    // A driver that shows nothing would leave a dialog no one can answer.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !strcmp(driver, "offscreen") || !strcmp(driver, "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    scale = choosescale(w, h);
    window = SDL_CreateWindow("Startup", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale, h * scale,
                              SDL_WINDOW_SHOWN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    // From here on sdlstartupowns recognises the window's events; the id is not reset in close.
    window_id = SDL_GetWindowID(window);
    SDL_RaiseWindow(window);
    client_w = w;
    client_h = h;
    return 0;
}

void close() {
    if (!window) return;
    SDL_DestroyWindow(window);
    window = nullptr;
    canvas.clear();
    enlarged.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Paints the whole picture anew each time, so nothing depends on what the window held before.
void redraw() {
    if (!window) return;
    canvas.assign((size_t)client_w * (size_t)client_h, 0);
    PaintTarget t = {canvas.data(), client_w, client_h};
    startpaint(t);
    const uint32* src = canvas.data();
    if (scale > 1) {
        // Each canvas pixel becomes a block of scale x scale: at scale 2, window pixels (6,4) to
        // (7,5) all come from canvas pixel (3,2).
        enlarged.resize(canvas.size() * (size_t)scale * (size_t)scale);
        int32 w = client_w * scale;
        for (int32 y = 0; y < client_h * scale; y++)
            for (int32 x = 0; x < w; x++)
                enlarged[(size_t)y * w + x] = canvas[(size_t)(y / scale) * client_w + x / scale];
        src = enlarged.data();
    }
    // The surface is asked for on each redraw because SDL invalidates it when the window's size
    // changes.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return;
    // The surface may not have the size asked for, so only the part both share is copied; the
    // source pitch stays that of the full enlarged row.
    int32 w = client_w * scale < s->w ? client_w * scale : s->w;
    int32 h = client_h * scale < s->h ? client_h * scale : s->h;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, src, client_w * scale * 4, s->format->format, s->pixels,
                      s->pitch);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(window);
}

void resize(int32 w, int32 h) {
    if (!window) return;
    client_w = w;
    client_h = h;
    SDL_SetWindowSize(window, w * scale, h * scale);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void settitle(const char* caption) {
    if (window) SDL_SetWindowTitle(window, caption);
}

int ctrlheld() {
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

// Events without a window, such as SDL_QUIT, give 0, which sdlstartupowns never matches.
uint32 eventwindow(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
    }
}

void keydown(const SDL_KeyboardEvent& k) {
    // The key code comes from the key's position and ch from the keyboard layout, so a mnemonic
    // can follow the letter the layout gives. Keys without a code are dropped.
    int code = sdlkeycode(k.keysym.scancode);
    if (!code) return;
    int mods = (k.keysym.mod & KMOD_SHIFT ? STARTKEY_SHIFT : 0) |
               (k.keysym.mod & KMOD_CTRL ? STARTKEY_CTRL : 0) | (k.keysym.mod & KMOD_ALT ? STARTKEY_ALT : 0);
    SDL_Keycode sym = k.keysym.sym;
    int ch = (sym >= 'a' && sym <= 'z') || (sym >= '0' && sym <= '9') ? (int)sym : 0;
    startupkey(code, mods, ch);
}

void poll() {
    SDL_PumpEvents();
    SDL_Event batch[64];
    int n;
    // SDL_GETEVENT removes what it returns, so events of other windows are discarded here.
    // SDL_QUIT belongs to no window, so sdlstartupevent answers 0 for it and it is handled
    // separately.
    while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < n; i++)
            if (!sdlstartupevent(batch[i]) && batch[i].type == SDL_QUIT) startupcloserequest();
}

} // namespace

int sdlstartupowns(const SDL_Event& e) {
    return window_id != 0 && eventwindow(e) == window_id;
}

int sdlstartupevent(const SDL_Event& e) {
    if (!sdlstartupowns(e)) return 0;
    // A late event of the closed window still counts as taken, so the caller does not handle it as
    // its own.
    if (!window) return 1;
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) startupcloserequest();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            startupexposed();
        break;
    case SDL_KEYDOWN: keydown(e.key); break;
    case SDL_MOUSEMOTION:
        pointer_x = e.motion.x / scale;
        pointer_y = e.motion.y / scale;
        startupmouse(SM_MOVE, pointer_x, pointer_y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        pointer_x = e.button.x / scale;
        pointer_y = e.button.y / scale;
        startupmouse(e.type == SDL_MOUSEBUTTONDOWN ? SM_DOWN : SM_UP, pointer_x, pointer_y);
        break;
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports the opposite sign, so it is negated to keep up positive. The
        // position is the one remembered from the last motion or left button event.
        int32 y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (y) startupmouse(y > 0 ? SM_WHEEL_UP : SM_WHEEL_DOWN, pointer_x, pointer_y);
        break;
    }
    default: break;
    }
    return 1;
}

SDL_Window* sdlstartupwindow() {
    return window;
}

const StartForm sdl_startform = {
    "sdl", canopen, open, close, poll, redraw, resize, settitle, ctrlheld, &sdl_form,
};
