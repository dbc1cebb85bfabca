// The start-up window and the dialog shown on it: the small window visible while the game
// starts (its picture, a centred title line and the list of log lines), and the one dialog that
// may be placed over the area beside the picture (the video-mode choice). The state and its
// rules are the same for every form; a form only shows them and feeds its events in
// (platform/startform.h).
//
// The window opens at the process entry and goes away when the game's window opens (the first
// successful videomodeset) or at shutdown. It does not open when KOLTA_NOSTARTWIN is set to
// anything but "" or "0", when no display opens, or on the in-memory form (there only a test
// opens one, headlessstartupallow).
#pragma once

#include "platform/platform.h"

// ---- The start-up window ---------------------------------------------------------------------

struct StartupArea {
    int32 x, y, width, height; // in the window's client area
};

// Opens the window with its centred title line; 0, or -1 when there is none.
int startupwindowopen(const char* title_line);
// Takes the window away (safe to repeat); the hook given to startupwindowquery runs first.
void startupwindowclose();
int startupwindowisopen();
// The area beside the picture, where a dialog goes, and a hook to run when the window goes
// away (null for none). 0, or -1 when there is no start-up window.
int startupwindowquery(StartupArea* area, void (*gone)());
// Shows the picture read from the bytes of an uncompressed BMP (8 bits with a palette, 24 or
// 32 bits); name is used in the messages. 0, or -1 with a log line (the window keeps its empty
// picture area).
int startupwindowpicture(const uint8* bytes, int32 size, const char* name);
// Enables (1) or disables (0) the log list, which a dialog does while it is open.
void startupwindowenablelog(int enable);
// Whether a Ctrl key is held, asked of the window system directly (0 without a window).
int startupctrlheld();

// ---- The dialog on the start-up window ---------------------------------------------------------

constexpr int DIALOG_VIDEOMODE = 2000; // the video-mode choice
// Its controls.
constexpr int DIALOG_FULLSCREEN = 100; // the "&Fullscreen" check box
constexpr int DIALOG_MODELIST = 101;   // the "&Mode:" drop-down list
constexpr int DIALOG_CONTINUE = 1;     // "&Continue", the default push button
constexpr int DIALOG_EXIT = 2;         // "E&xit"; Escape presses it too
// What the dialog procedure is told about a control.
constexpr int DIALOG_CLICKED = 0;   // a button was pressed, the check box toggled
constexpr int DIALOG_SELCHANGE = 1; // the list's selection was changed by the user

// The dialog's reactions: called with a control and what happened to it. It may call any of the
// operations below, dialogdestroy included.
using DialogProc = void (*)(int control, int notification);

// Creates the dialog over the start-up window, hidden, at the top left of the client area.
// 0, or -1 without a start-up window, for an unknown resource, or while another is open.
int dialogcreate(int resource, DialogProc proc);
void dialogdestroy(); // safe to repeat
int dialogexists();
void dialogshow();
// The rectangle of a control within the dialog, or of the dialog itself (control 0) within the
// window's client area. 0, or -1 for an unknown control.
int dialogrect(int control, int32* x, int32* y, int32* width, int32* height);
int dialogmove(int control, int32 x, int32 y, int32 width, int32 height);
void dialogcheckset(int control, int checked);
int dialogcheckget(int control); // 0 or 1
void dialogfocus(int control);
int dialogfocused(); // the control holding the keyboard focus, 0 when none

// The drop-down list. Items are kept in the order added; texts are cut to 63 characters.
void dialoglistclear(int control);
int dialoglistadd(int control, const char* text, int32 data); // the item's index, or -1 when full
int dialoglistcount(int control);
const char* dialoglisttext(int control, int index); // null past the end
int32 dialoglistdata(int control, int index);       // -1 past the end
void dialoglistselect(int control, int index);      // -1 selects nothing; no notification
int dialoglistselection(int control);               // -1 when nothing is selected
