// The in-memory platform form: no window, a frame buffer and palette that tests read, input
// that tests inject, and a clock that only moves when a test advances it.
//
// Select it with KOLTA_HEADLESS=1 in the environment (tests: setenv before platformstart), or
// by setting platform_headless_fallback for tools that must run without a display.
//
// Injected events queue up and take effect at the next pumpevents, in the order given, as
// device events would. The clock starts at 0 and advances only through headlessadvance (unless
// KOLTA_HEADLESS_CLOCK, below, asks for another clock).
//
// Scripted runs of the game (KOLTA_HEADLESS=1 tamkolta <map>) set two more variables:
//   KOLTA_HEADLESS_CLOCK  "manual" (default), "real" (the machine's monotonic clock), or a
//                         step in milliseconds that every pumpevents adds ("7.5").
//   KOLTA_HEADLESS_SCRIPT a file of input lines "<ms> <command>", each applied at the first
//                         pump at or after its time (in file order); '#' starts a comment:
//     key <code> <1|0>   scan code pressed or released      char <code>   a typed character
//     text <words>       typed characters                   pause         the Pause key
//     mouse <dx> <dy>    motion       button <1-4> <1|0>    wheel <1 away|0 toward>
//     focus <1|0>        window activation                  close         close request
//     shot <file.ppm>    the last shown frame through the palette, as a binary PPM
//     startup key <code> [mods]   startup click <x> <y>   startup close
//                        events of the in-memory start-up window (KOLTA_HEADLESS_STARTWIN=1
//                        opens one in such a run); a startup line, and the lines after it,
//                        wait while the window is open until it shows its dialog
#pragma once

#include "platform/platform.h"

// Input, taking effect at the next pumpevents.
void headlesskey(int code, int pressed); // a key event with a scan code (0x80 set for extended keys)
void headlesspause();                    // the Pause key pressed and released
void headlesschar(int c);                // a typed character
void headlessmousemove(int32 dx, int32 dy);
void headlessmousebutton(int32 bit, int pressed); // MOUSE_LEFT ... MOUSE_FOURTH
void headlessmousewheel(int away);                // one notch: 1 away from the user, 0 toward
void headlessactivate(int active);                // focus gained (1) or lost / minimised (0)
void headlessclose();                             // the window system asks to close
void headlessdesktopchange(int32 width, int32 height, int32 bpp);

// The clock: advances by the given time (no events are processed until the next pump).
void headlessadvance(uint32 milliseconds);
void headlessadvanceus(uint64 microseconds);

// The display. Before platformstart (or any time before videomodesdetect runs) a test may set
// the desktop and the list of display modes; by default the desktop is 1920x1080x32 and the
// display offers every standard size at 60 Hz in 8 and 32 bits. Setting count -1 makes the
// display unable to list its modes.
struct DisplayMode;
void headlesssetdesktop(int32 width, int32 height, int32 bpp);
void headlesssetdisplaymodes(const DisplayMode* modes, int count);
void headlessdefaultdisplay();     // back to the default desktop and display modes
void headlessfailswitch(int fail); // makes the next mode switches fail (1) or succeed (0)

// What the display last showed: the frame is copied at each showframe, rows of video_width
// bytes with no padding; the palette is the copy made by videosetpalette (256 x R, G, B, flags).
const uint8* headlessframe();
int32 headlessframecount(); // number of frames shown since platformstart
const uint8* headlesspalette();
const char* headlesstitle();
int32 headlessgrabbed(); // the pointer is captured

// The start-up log's lines as logprintf built them (line 0 the oldest kept), and a switch for
// their echo on standard output (on by default).
int32 headlesslogcount();
const char* headlesslogline(int32 i);
void headlesslogclear();
void headlesslogecho(int echo);

// The in-memory start-up window (platform/startwindow.h). It opens only after a test allowed it
// (or with KOLTA_HEADLESS_STARTWIN=1);
// its events queue up like the others and take effect at the next pumpevents (before
// platformstart too). Positions are pixels of its client area; mods are STARTKEY_* bits and ch
// the typed letter (0: the letter of the key's position); kind is a StartMouse value.
void headlessstartupallow(int allow);
void headlessstartupkey(int code, int mods = 0, int ch = 0);
void headlessstartupmouse(int kind, int32 x, int32 y);
void headlessstartupclick(int32 x, int32 y); // move there, press and release
void headlessstartupclose();                 // the window system asks it to close
void headlessstartupctrl(int held);          // a Ctrl key is held (1) or not (0)
int32 headlessstartupshown();
int32 headlessstartupredraws(); // redraws since it opened
const char* headlessstartupcaption();
void headlessstartupsize(int32* width, int32* height); // its client area
// A hook run at each redraw, while the window's state is as shown (null for none).
void headlessstartupwatch(void (*hook)());
