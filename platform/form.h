// What a platform form (the SDL window or the in-memory form) supplies to the common code, the
// table of forms platformstart chooses from, and the common entry points a form calls while it
// drains its events.
#pragma once

#include "platform/audioform.h"
#include "platform/platform.h"

struct DisplayMode {
    int32 width;
    int32 height;
    int32 bpp;
    int32 refresh; // Hz, 0 when unknown
};

// The sizes offered when the display cannot list its modes, largest first (video.cpp); the
// in-memory display offers them by default.
constexpr int STANDARD_SIZE_COUNT = 23;
extern const int32 standard_sizes[STANDARD_SIZE_COUNT][2];

// What a form's canrun says, asked in table order at platformstart.
constexpr int FORM_CANNOT = 0;   // not here and now
constexpr int FORM_FALLBACK = 1; // only when no form that can run starts
constexpr int FORM_CAN = 2;      // try to start it

struct PlatformForm {
    const char* name;
    int (*canrun)();    // FORM_CANNOT, FORM_FALLBACK or FORM_CAN
    int (*start)();     // 0, or -1 when the form cannot run after all (no display)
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
    // Makes OpenGL modes available through the driver library glload has loaded (its name
    // given); 0, or -1 when the form cannot make contexts with it. Null: no OpenGL here.
    int (*glstart)(const char* library);
    AudioForm* audio; // the sound output that goes with this form
    int32 in_memory;  // the in-memory form: platform_headless is 1 while it serves
    // 1: the driver is loaded (and glstart called) when an OpenGL mode is first asked for, not
    // at platformstart, so that 8-bit play never pays for it; the mode list offers OpenGL modes
    // until a load has failed.
    int32 gl_when_asked;
};

// Input devices a form opens apart from its window's events (DirectInput on Windows): inputinit
// starts them (its failure is inputinit's), mouseshutdown and platformshutdown stop them,
// inputreleaseall lets go of their own state. Null when the form's events bring all input.
struct InputDevices {
    int (*start)(); // 0, or -1 after reporting why
    void (*stop)(); // safe to repeat
    void (*releaseall)();
};
extern const InputDevices* input_devices;
// Shows an error report to the user where the form has a way to (a message box); errorbox has
// written it to standard error and the log already.
extern void (*error_box_hook)(const char* text);

extern const PlatformForm sdl_form;
extern const PlatformForm headless_form;
extern const PlatformForm* platform_form; // null before platformstart

// The forms this operating system's build offers, in the order they are asked (platform/posix/).
extern const PlatformForm* const platform_forms[];
extern const int32 platform_form_count;

// Starts the first form of the table whose canrun says FORM_CAN and whose start succeeds, else
// the first FORM_FALLBACK form that starts (logging that no display could be opened). When none
// starts, the first FORM_CAN form still serves the clock and the log, unstarted, and the log says
// video modes are unavailable. Null only when no form can run at all.
const PlatformForm* platformpickform(const PlatformForm* const* forms, int32 count);
// The form that platformstart would try first; its sound goes with it before the platform starts.
const PlatformForm* platformfirstform(const PlatformForm* const* forms, int32 count);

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
void platformtimersample();   // advances clockticks; the pump's last work
void platformmousereleased(); // mouse state cleared on a release
void platformvideoshutdown();
// The back buffer may differ from the frame the display shows: a framelock has run since the last
// showframe, or the buffer was made anew for a mode.
extern int32 frame_drawn_since_shown;
// The form makes OpenGL contexts but no driver could be loaded for it: no deeper mode is listed.
extern int32 gl_modes_unavailable;
// Loads the OpenGL driver (KOLTA_GLDRV, else the system's) and has the form make contexts with
// it, once; a failure logs the message, marks OpenGL modes unavailable and returns -1. 0 when it
// is loaded, or when the form needs no driver for its deep modes.
int platformglready();
extern int32 mouse_taken;     // the pointer is captured
extern int32 mouse_reporting; // mouseinit has run
