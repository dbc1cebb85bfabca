// What a platform form (the SDL window or the in-memory form) supplies to the common code,
// and the common entry points a form calls while it drains its events.
#pragma once

#include "platform/platform.h"

struct DisplayMode {
    int32 width;
    int32 height;
    int32 bpp;
    int32 refresh; // Hz, 0 when unknown
};

// The sizes offered when the display cannot list its modes, largest first (video.cpp); the
// in-memory display offers them by default.
constexpr int STANDARD_SIZE_COUNT = 12;
extern const int32 standard_sizes[STANDARD_SIZE_COUNT][2];

struct PlatformForm {
    const char* name;
    int (*start)();     // 0, or -1 when the form cannot run (no display)
    void (*shutdown)(); // safe to repeat
    void (*desktop)(int32* width, int32* height, int32* bpp);
    // The display's modes in its own order (8-bit entries for sizes an 8-bit frame can be shown
    // in full screen); -1 when the display cannot list them.
    int (*displaymodes)(DisplayMode* out, int limit);
    // Switches to the mode; refresh is -1 when not chosen. 0 or -1.
    int (*switchmode)(int32 width, int32 height, int32 bpp, int32 fullscreen, int32 refresh);
    // Shows an 8-bit frame of video_width x video_height through palette_fade.
    void (*present)(const uint8* frame, int32 pitch);
    void (*swapbuffers)();
    void (*setpalette)(int32 first, int32 count);
    void (*poll)(); // drains pending events into the platform* handlers below
    uint64 (*clockcount)();
    uint64 (*clockfrequency)(); // counts per second, 0 when unavailable
    void (*grab)(int take);     // capture (1) or free (0) the pointer
    void (*settitle)(const char* title);
    void* (*glproc)(const char* name);
};

extern const PlatformForm sdl_form;
extern const PlatformForm headless_form;
extern const PlatformForm* platform_form; // null before platformstart
// KOLTA_HEADLESS=1 is set: the in-memory forms serve video, input and audio.
int headlessrequested();

// Event entry points, called by a form from inside its poll.
void platformkey(int code, int pressed); // key hook, key_down, auto-repeat bookkeeping
void platformpausekey();                 // release of the Pause key
void platformchar(int c);                // typed character (dropped when the ring is full)
void platformmousemove(int32 dx, int32 dy);
void platformmousebutton(int32 bit, int pressed);
void platformmousewheel(int away); // 1 wheel turned away from the user, 0 toward
void platformactivate(int active); // focus gained or lost, window shown or minimised
void platformquitrequest();        // close request
void platformdesktopchanged(int32 width, int32 height, int32 bpp);

// Common internals shared by the files of platform/.
void platforminputstep();     // wheel ageing before events; kept apart for the pump order
void platformautorepeat();    // after the events of one pump
void platformtimersample();   // step 3 of pumpevents
void platformmousereleased(); // mouse state cleared on a release
void platformvideoshutdown();
extern int32 mouse_taken;     // the pointer is captured
extern int32 mouse_reporting; // mouseinit has run
