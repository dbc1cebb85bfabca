// Platform services: the only way the engine, the console and the game reach the operating
// system. Start and stop, the log, the window title, the video mode list and mode setting,
// the 8-bit frame buffer and its presentation, the display palette, the event pump that
// drives the keyboard, mouse and timer state, a millisecond clock, the few process services
// the game needs (its executable's path, a sleep, the end on a fatal error). Two forms serve
// this contract: a window on SDL2 and an in-memory form for tests and tools (platform/headless/),
// picked from the operating system's table of forms; the operating system's own calls live in
// one folder per system (platform/posix/). The start-up window and the dialog shown on it have
// their own header, platform/startwindow.h.
#pragma once

#include <cstdint>

#include "platform/audio.h"
#include "platform/types.h"

// ---- Shared state -----------------------------------------------------------------------

// Indexed by the key codes of platform/keys.h.
extern uint8 key_down[256];  // 1 while held; the game may clear an entry to consume a press
extern int32 clockticks;     // timer count, advanced only inside pumpevents; the game may reset it
extern int32 quit_requested; // the window system asked to close; the game clears it
extern int32 app_active;     // the window is active and not minimised

// Frame buffer, set by framelock (null and 0 in OpenGL modes).
constexpr int ROW_OFFSET_LIMIT = 4097; // rows 0..height inclusive, also for render-to-tile widths
extern uint8* frame_base;
extern int32 bytes_per_line;
extern int32 row_offset[ROW_OFFSET_LIMIT]; // row_offset[i] = i * bytes_per_line
extern int32 frame_lock_count;             // nesting depth of framelock
// Set by the renderer while drawing goes into a tile: framelock, frameunlock and showframe
// then leave frame_base alone.
extern int32 offscreen_rendering;
// Tells the next framelock to recompute bytes_per_line and row_offset (set by every mode
// switch; the renderer sets it after rendering into a tile).
extern int32 video_mode_changed;
// Display copy of the palette: 256 x (red, green, blue, flags), 8-bit components. The renderer
// fills it; videosetpalette makes entries current on the display.
extern uint8 palette_fade[256][4];

// The largest mode the platform sets (and lists): 3840 x 2160.
constexpr int32 VIDEO_WIDTH_LIMIT = 3840;
constexpr int32 VIDEO_HEIGHT_LIMIT = 2160;

// Video mode list, filled once by videomodesdetect.
constexpr int VIDEO_MODE_LIMIT = 256;
struct VideoMode {
    int32 width;
    int32 height;
    uint8 bpp;        // 8, or the desktop depth for OpenGL
    uint8 fullscreen; // 1 full screen, 0 windowed
    int32 refresh;    // Hz, -1 when not chosen
};
extern VideoMode video_modes[VIDEO_MODE_LIMIT];
extern int32 num_video_modes;

// Current mode (valid after the first successful videomodeset).
constexpr int32 VIDEO_MODE_NONE = -1;   // no mode set yet
constexpr int32 VIDEO_MODE_CUSTOM = -2; // a windowed size not in the list
extern int32 video_width;
extern int32 video_height;
extern int32 video_bpp;
extern int32 video_fullscreen;
extern int32 video_mode_index; // index into video_modes, or one of the markers above
extern int32 video_pages;      // 1 for 8-bit modes, 2 for OpenGL
extern int32 desktop_width;
extern int32 desktop_height;
extern int32 desktop_bpp;
extern int32 max_refresh_freq; // highest refresh rate chosen for deep full-screen modes; 0 = no limit

extern char app_title[256]; // initially "Kolta Engine"

// ---- Hooks registered by higher layers (all may stay null) ---------------------------------

// The console's key filter: sees every key event first (code, 1 press / 0 release), and the
// auto-repeated press of a held key again; nonzero swallows the event (key_down unchanged).
extern int (*key_hook)(int code, int pressed);
// Receives every logprintf text (the console prints it and writes its log file).
extern void (*log_hook)(const char* text);
// Called after each mode switch with the new screen size (the console resizes its text).
extern void (*resize_hook)(int32 width, int32 height);
// Called whenever framelock recomputes bytes_per_line (the drawing kernels' row pitch).
extern void (*pitch_hook)(int32 pitch);
// Called after a new OpenGL context is current (the polygonal renderer resets its GL state).
extern void (*glreset_hook)();
// Registers a console command; the handler gets the words after the command name and returns
// 1 for wrong usage (print the help). platformstart registers "maxrefreshfreq" through it.
extern int (*command_hook)(const char* name, const char* help,
                           int (*handler)(int argc, const char* const* argv));

// ---- Operations ---------------------------------------------------------------------------

int platformstart();     // 0; failures only disable a feature, with a log line
void platformshutdown(); // restores the desktop, releases input and windows; safe to repeat
// Formats at most 1023 characters, gives them to log_hook and the start-up log, then pumps.
void logprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setapptitle(const char* title); // at most 255 characters
// Reports a fatal or video error to the user (terminal and log); never blocks.
void errorbox(const char* format, ...) __attribute__((format(printf, 1, 2)));

int videomodesdetect();       // fills video_modes once, returns the number of entries
void videoinvalidate();       // the next videomodeset re-detects and re-applies the mode
int videoinvalidatepending(); // 1 from videoinvalidate until the next videomodeset applies a mode
int videomodeset(int32 width, int32 height, int32 bpp, int32 fullscreen); // 0 or -1
void framelock();                                                         // frame_base = back buffer; nests
void frameunlock();                                                       // ends one level of framelock
void showframe();                              // presents the back buffer (swaps buffers in OpenGL modes)
int videosetpalette(int32 first, int32 count); // shows palette_fade entries; 0 or -1

int pumpevents(); // events, input devices, timer; nonzero when inactive or quit is requested
int inputinit();  // clears keys, characters and mouse state; 0 or -1
void mouseinit(); // starts mouse reporting and takes the mouse
void mousesetgrab(int grab);
void mouseshutdown();
void mousereadstate(int32* x, int32* y, int32* buttons); // motion since last read, button bits
void inputreleaseall(); // every key and button up (offering each release to key_hook)
int keyreadchar();      // next typed character, 0 when none
void keyclearchars();

// Mouse button bits of mousereadstate.
constexpr int32 MOUSE_LEFT = 1;
constexpr int32 MOUSE_RIGHT = 2;
constexpr int32 MOUSE_MIDDLE = 4;
constexpr int32 MOUSE_FOURTH = 8;
constexpr int32 MOUSE_WHEEL_TOWARD = 16; // wheel turned toward the user; clears after 16 pumps
constexpr int32 MOUSE_WHEEL_AWAY = 32;   // wheel turned away from the user

int timerinit(int32 ticks_per_second); // 0, or -1 when no clock is available
void timershutdown();
uint32 msclock(); // milliseconds from a monotonic clock (wraps)

// ---- Fatal errors ---------------------------------------------------------------------------

// Ends the program where it cannot go on (an exhausted fixed resource, a start-up that cannot
// continue, a quit from a loop with no caller to return to): writes message to standard output
// as it stands (no line feed added; "" when the caller has reported already), then the process
// ends with exit code 0. With fatal_hook set the hook gets the message instead and fatalerror
// returns, so callers return their failure value after it.
void fatalerror(const char* message);
extern void (*fatal_hook)(const char* message); // tests trap the fatal path with it

// ---- Operating-system services (one implementation per system, platform/posix/) -----------

uint64 physicalmemory();           // total physical memory in bytes, 0 when unknown
const char* executablepath();      // full path of the running program's file, "" when unknown
void sleepms(uint32 milliseconds); // gives the processor away for about that long
int outputisterminal();            // 1 when standard output is an interactive terminal
// Sends standard output and standard error to the named file, unbuffered; 0, or -1 (nothing
// changes) when the file cannot be opened.
int outputredirect(const char* file);
// The dynamic loader: a library by file name (null when it cannot be loaded), a symbol the
// library itself exports (or one of the libraries it needs; null when missing), the release.
void* libraryopen(const char* name);
void* librarysymbol(void* library, const char* name);
void libraryclose(void* library);
// The file name of the system's OpenGL driver library.
extern const char* const opengl_default_library;
// Installs a handler for invalid memory access unless another one is installed (a sanitizer's):
// it writes "Fatal Signal caught: SIGSEGV. Bailing out." to the log hook and standard error,
// restores the display and ends the process as the signal would.
void crashhandlerinstall();
// The system's own checks and preparation at the process entry: 0, or -1 after telling the user
// why the program cannot run here (on Windows: the system version, the desktop's depth, the
// window class, the named semaphore; nothing on a POSIX system).
int systemprocessstart();
// The system's command line split by the program's own rules, in place of argc and argv where
// the system gives the program one line (Windows); elsewhere they stay as they are.
void systemcommandline(int* argc, char*** argv);

// ---- Form selection ---------------------------------------------------------------------------

// KOLTA_HEADLESS=1 selects the in-memory form at platformstart; so does a failure to open the
// display when platform_headless_fallback is set (tools set it before platformstart).
extern int32 platform_headless;          // 1 while the in-memory form serves the contract
extern int32 platform_headless_fallback; // use the in-memory form when no display opens
