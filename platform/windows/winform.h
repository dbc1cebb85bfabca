// Internals shared by the files of the Windows form: the instance, the main window and its
// procedure, the three ways frames reach the screen (GDI DIB section, DirectDraw full screen,
// OpenGL child window), DirectInput and the sound output.
#pragma once

#include <windows.h>

#include "platform/form.h"

// ---- Process and windows (entry.cpp, window.cpp) ----------------------------------------------

extern HINSTANCE win_instance;
extern HWND main_window;
extern const char WINDOW_CLASS[]; // "koltaapp"
int winregisterclass();           // 0, or -1 after the error box
LRESULT CALLBACK winproc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
void windowpump();                  // dispatches every pending message
int startupdialogmessage(MSG* msg); // the start-up window's dialog navigation took the message
// "%s: %s" with the text and the system's text for the last error, in an error box.
void winerror(const char* text);
void winerrorbox(const char* text); // the box alone, captioned with the application title
extern int32 win_desktop_8bit;      // the desktop has 8 bits or fewer per pixel

// ---- GDI windowed 8-bit target (gdi.cpp) -------------------------------------------------------

int gdistart(int32 width, int32 height); // 0, or -1 after the error box
void gdistop();
void gdipresent(const uint8* frame, int32 pitch);
void gdisetpalette(int32 first, int32 count);
void gdiactivate(int active);   // re-applies or gives back the palette and system colours
void gdisavesystemcolours();    // at start on an 8-bit desktop
void gdirestoresystemcolours(); // at shutdown and on deactivation

// ---- DirectDraw full-screen 8-bit target (ddraw.cpp) --------------------------------------------

int ddrawinit(); // 0, or -1 (full-screen modes are then unavailable)
void ddrawuninit();
int ddrawavailable();
int ddrawmodes(DisplayMode* out, int limit); // -1 when the display cannot list them
int ddrawstart(int32 width, int32 height);   // exclusive full screen; 0 or -1 after the error box
void ddrawstop();                            // surfaces and palette released
void ddrawrestore();                         // the desktop's mode back, normal cooperation
void ddrawpresent(const uint8* frame, int32 pitch);
void ddrawsetpalette(int32 first, int32 count);

// ---- OpenGL through WGL (wgl.cpp) ---------------------------------------------------------------

// The context operations of the library glload loaded (its name given); 0, or -1 when it lacks one.
int wglload(const char* library);
void wglunload();
int wglavailable();
int wglstart(int32 width, int32 height); // child window and context; 0 or -1 after the error box
void wglstop();
void wglswap();

// ---- DirectInput (dinput.cpp) -------------------------------------------------------------------

extern const InputDevices dinput_devices;
void dinputstep();         // the input step of the pump
void dinputtake(int mode); // 0 release all, 1 take all, 0x80 release the mouse, 0x81 take it

// ---- Sound output (waveout.cpp) ------------------------------------------------------------------

extern AudioForm waveout_audio;

// The form itself, for the table of forms (forms.cpp).
extern const PlatformForm windows_form;
