// What a form supplies to show the start-up window, the state it shows (the window's layout,
// picture, log list and the dialog's controls), and the entry points its events go through.
// Coordinates are pixels of the client area at scale 1; a form that enlarges the window divides
// its pointer positions by its scale.
#pragma once

#include "platform/form.h"
#include "platform/startwindow.h"

struct StartForm {
    const char* name;
    // FORM_CANNOT, or FORM_CAN: this form decides whether there is a start-up window.
    int (*canopen)();
    int (*open)(int32 width, int32 height); // 0, or -1 when it cannot be shown
    void (*close)();
    // Drains the window system's events into the startup* entry points below; called by the
    // pump only while the platform's own form is another one (before platformstart).
    void (*poll)();
    void (*redraw)(); // shows the state as it is now
    void (*resize)(int32 width, int32 height);
    void (*settitle)(const char* caption);
    int (*ctrlheld)();
    const PlatformForm* owner; // the platform form whose poll also routes this window's events
};

extern const StartForm sdl_startform;
extern const StartForm headless_startform;
// The start-up forms this operating system's build offers, asked in order (platform/posix/).
extern const StartForm* const startup_forms[];
extern const int32 startup_form_count;

// ---- The window's state --------------------------------------------------------------------

constexpr int32 STARTUP_AREA_WIDTH = 376; // beside the picture
constexpr int32 STARTUP_TEXT_HEIGHT = 13; // the title line, one line of the font
constexpr int32 STARTUP_LINE_HEIGHT = 13; // a row of a list
constexpr int32 STARTUP_PICTURE_W = 240;  // the picture area before a picture is given
constexpr int32 STARTUP_PICTURE_H = 320;
constexpr int32 STARTUP_MIN_HEIGHT = 280;    // room for the dialog however short the picture
constexpr int32 STARTUP_PICTURE_LIMIT = 640; // widest and tallest picture shown

struct StartupRect {
    int32 x, y, w, h;
};

// A vertical scroll bar along the right edge inside a list's one-pixel border: an arrow box at
// each end (w x w), the thumb between them.
constexpr int32 STARTUP_SCROLL_WIDTH = 13;
struct StartupScroll {
    int32 x, y, w, h;       // the whole bar
    int32 thumb_y, thumb_h; // the thumb
};
StartupScroll startupscrollbar(const StartupRect& list, int32 total, int32 rows, int32 top);
// The first row after a press at y on the bar (the arrows step one row, the track one page);
// a press on the thumb starts a drag: *grab gets the offset within the thumb, else -1.
int32 startupscrollpress(const StartupScroll& bar, int32 y, int32 total, int32 rows, int32 top, int32* grab);
// The first row while the thumb is dragged to y with the pointer grab pixels into it.
int32 startupscrolldrag(const StartupScroll& bar, int32 y, int32 grab, int32 total, int32 rows);

struct StartupWindow {
    int32 open;
    const StartForm* form;
    char title_line[128];
    int32 width, height; // client area
    int32 picture_w, picture_h;
    uint32 picture[STARTUP_PICTURE_LIMIT * STARTUP_PICTURE_LIMIT]; // 0x00RRGGBB, row-major
    int32 has_picture;
    StartupRect text, list, area;
    int32 log_enabled;
    int32 log_top;      // first line of log_list shown
    int32 log_selected; // the selected line, -1 when none
    int32 log_grab;     // the scroll bar's thumb is dragged, grab offset; -1 when not
    void (*gone)();
    int32 dirty; // needs a redraw
};
extern StartupWindow startup_window;

int32 startuploglines(); // rows of the log list that fit its height

// ---- The dialog's state ----------------------------------------------------------------------

enum DialogKind { DK_GROUP, DK_CHECK, DK_LABEL, DK_DROPLIST, DK_BUTTON, DK_DEFBUTTON };

constexpr int DIALOG_CONTROL_LIMIT = 8;
constexpr int DIALOG_ITEM_LIMIT = VIDEO_MODE_LIMIT;
constexpr int DIALOG_ITEM_CHARS = 64;
constexpr int32 DIALOG_FIELD_HEIGHT = 20; // the closed drop-down list

struct DialogControl {
    int id;
    DialogKind kind;
    const char* text; // '&' marks the mnemonic letter
    int32 x, y, w, h; // within the dialog
    int32 checked;
};

struct DialogItem {
    char text[DIALOG_ITEM_CHARS];
    int32 data;
};

struct DialogState {
    int32 open, shown;
    int resource;
    DialogProc proc;
    int32 x, y, w, h; // within the start-up window
    DialogControl controls[DIALOG_CONTROL_LIMIT];
    int32 count;
    int32 focus; // control index, -1 when none
    DialogItem items[DIALOG_ITEM_LIMIT];
    int32 item_count;
    int32 selection;  // item index, -1 when none
    int32 dropped;    // the list is open
    int32 hot;        // the highlighted row of the open list
    int32 drop_top;   // its first visible row
    int32 pressed;    // the control the pointer pressed, -1 when none
    int32 pressed_in; // the pointer is still over it
    int32 grab;       // the open list's thumb is dragged, grab offset; -1 when not
};
extern DialogState dialog_state;

// The open list's rectangle in the window (rows of STARTUP_LINE_HEIGHT plus a border of one
// pixel), and the number of rows it shows.
StartupRect dialogdroprect(int32* rows);
// A control's rectangle in the window.
StartupRect dialogcontrolrect(int32 index);
// The control index shown as the default push button: the focused push button, else "&Continue".
int32 dialogdefaultindex();

// ---- Entry points for a form's events -----------------------------------------------------

// Modifier bits of a key press.
constexpr int STARTKEY_SHIFT = 1;
constexpr int STARTKEY_CTRL = 2;
constexpr int STARTKEY_ALT = 4;
// A key press with the platform's key code and modifiers; ch is the character the layout puts on
// the key (lower case), 0 to take the letter of the key's position.
void startupkey(int code, int mods, int ch);
// Pointer events at a position of the client area.
enum StartMouse { SM_MOVE, SM_DOWN, SM_UP, SM_WHEEL_UP, SM_WHEEL_DOWN };
void startupmouse(int kind, int32 x, int32 y);
void startupcloserequest(); // the window system asks the window to close
void startupexposed();      // the window must be drawn again

// Internals between the start-up window's files.
void startuppump();         // the pump's turn: the form's events (before platformstart), the redraw
void startuplogchanged();   // logprintf added text: the last line is selected and shown
void startuptitlechanged(); // setapptitle ran
int dialogkey(int code, int mods, int ch);   // 1 when the dialog took the key
int dialogmouse(int kind, int32 x, int32 y); // 1 when the dialog took the event
// Reads the picture's pixels; 0, or -1 with the reason in *why.
int startuppicturedecode(const uint8* bytes, int32 size, uint32* out, int32 limit, int32* w, int32* h,
                         const char** why);
