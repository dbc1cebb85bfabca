// The start-up window's state: opening through the first form that can show it, the layout
// around the picture, the log list that follows the last line, its keys and pointer, closing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keys.h"
#include "platform/log.h"
#include "platform/startform.h"

// Holds the one start-up window's state and drives it through the form chosen at opening. Log
// changes, keys and pointer events alter the selection or first row and set dirty; startuppump
// then has the form redraw once for however many changes came before. The dialog is offered keys
// and pointer events first, and the log list gets them only when no dialog is open. sw.form is set
// only while the window is open, so functions that use it test sw.open first.
StartupWindow startup_window;

namespace {

StartupWindow& sw = startup_window;

void layout() {
    int32 w = sw.has_picture ? sw.picture_w : STARTUP_PICTURE_W;
    int32 h = sw.has_picture ? sw.picture_h : STARTUP_PICTURE_H;
    // Without a picture this gives a window of 616 x 320 with a list 292 high; a picture 200 high
    // still gets a window 280 high.
    if (h < STARTUP_MIN_HEIGHT) h = STARTUP_MIN_HEIGHT;
    sw.width = w + STARTUP_AREA_WIDTH;
    sw.height = h;
    sw.text = {w + 5, 5, STARTUP_AREA_WIDTH - 10, STARTUP_TEXT_HEIGHT};
    sw.list = {w + 5, STARTUP_TEXT_HEIGHT + 10, STARTUP_AREA_WIDTH - 10, h - STARTUP_TEXT_HEIGHT - 15};
    sw.area = {w, 0, STARTUP_AREA_WIDTH, h};
}

void showcaption() {
    char caption[300];
    snprintf(caption, sizeof caption, "%s Startup", app_title);
    if (sw.form->settitle) sw.form->settitle(caption);
}

// Keeps the selected line within the rows shown, and the rows within the list.
void scrollto(int32 line) {
    int32 rows = startuploglines();
    if (line < sw.log_top) sw.log_top = line;
    if (line >= sw.log_top + rows) sw.log_top = line - rows + 1;
    int32 most = log_list.count - rows;
    if (sw.log_top > most) sw.log_top = most;
    // This test comes last because most is negative when the lines do not fill the list.
    if (sw.log_top < 0) sw.log_top = 0;
}

void scrollby(int32 rows_moved) {
    int32 most = log_list.count - startuploglines();
    sw.log_top += rows_moved;
    if (sw.log_top > most) sw.log_top = most;
    if (sw.log_top < 0) sw.log_top = 0;
    sw.dirty = 1;
}

void selectline(int32 line) {
    if (log_list.count == 0) return;
    // Callers may step past either end, as the arrow and page keys do; the line is brought back
    // into the list here.
    if (line < 0) line = 0;
    if (line >= log_list.count) line = log_list.count - 1;
    sw.log_selected = line;
    scrollto(line);
    sw.dirty = 1;
}

int envset(const char* name) {
    const char* v = getenv(name);
    return v && *v && strcmp(v, "0") != 0;
}

} // namespace

int32 startuploglines() {
    int32 rows = (sw.list.h - 2) / STARTUP_LINE_HEIGHT;
    return rows > 1 ? rows : 1;
}

int startupwindowopen(const char* title_line) {
    if (sw.open) return 0;
    if (envset("KOLTA_NOSTARTWIN")) return -1;
    const StartForm* form = nullptr;
    // Only the first form that says it can is tried; when its open fails, no other form is asked.
    for (int32 i = 0; i < startup_form_count && !form; i++)
        if (startup_forms[i]->canopen() == FORM_CAN) form = startup_forms[i];
    if (!form) return -1;
    snprintf(sw.title_line, sizeof sw.title_line, "%s", title_line ? title_line : "");
    sw.has_picture = 0;
    sw.picture_w = sw.picture_h = 0;
    sw.log_enabled = 1;
    sw.log_grab = -1;
    sw.log_top = 0;
    sw.log_selected = -1;
    sw.gone = nullptr;
    // The layout must be known before the form opens, since it supplies the window's size.
    layout();
    if (form->open(sw.width, sw.height) != 0) return -1;
    sw.form = form;
    sw.open = 1;
    showcaption();
    selectline(log_list.count - 1);
    sw.dirty = 1;
    // Paints at once instead of waiting for the pump's next turn.
    startuppump();
    return 0;
}

void startupwindowclose() {
    if (!sw.open) return;
    dialogdestroy();
    // The hook runs while the window is still open, and is cleared first so that this registration
    // is not called again.
    void (*gone)() = sw.gone;
    sw.gone = nullptr;
    if (gone) gone();
    sw.form->close();
    sw.open = 0;
    sw.form = nullptr;
}

int startupwindowisopen() {
    return sw.open;
}

int startupwindowquery(StartupArea* area, void (*gone)()) {
    if (!sw.open) return -1;
    // The caller gets a copy; a picture of another width given later moves the area, and the copy
    // does not follow. The hook replaces any earlier one.
    if (area) *area = {sw.area.x, sw.area.y, sw.area.w, sw.area.h};
    sw.gone = gone;
    return 0;
}

int startupwindowpicture(const uint8* bytes, int32 size, const char* name) {
    if (!sw.open) return -1;
    const char* why = "";
    int32 w = 0, h = 0;
    // A refused picture writes no pixels, so one shown before stays.
    if (startuppicturedecode(bytes, size, sw.picture, STARTUP_PICTURE_LIMIT, &w, &h, &why) != 0) {
        logprintf("%s: %s; the start-up window shows no picture\n", name ? name : "picture", why);
        return -1;
    }
    int32 old_w = sw.width, old_h = sw.height;
    sw.picture_w = w;
    sw.picture_h = h;
    sw.has_picture = 1;
    layout();
    if ((sw.width != old_w || sw.height != old_h) && sw.form->resize) sw.form->resize(sw.width, sw.height);
    // The new height may show a different number of rows, so the first row is fitted again.
    scrollto(sw.log_selected < 0 ? 0 : sw.log_selected);
    sw.dirty = 1;
    startuppump();
    return 0;
}

void startupwindowenablelog(int enable) {
    sw.log_enabled = enable ? 1 : 0;
    sw.dirty = 1;
}

int startupctrlheld() {
    return sw.open && sw.form->ctrlheld ? sw.form->ctrlheld() : 0;
}

void startuplogchanged() {
    if (!sw.open) return;
    selectline(log_list.count - 1);
}

void startuptitlechanged() {
    if (sw.open) showcaption();
}

void startupcloserequest() {
    // Only asks the platform to quit; the window stays until startupwindowclose is called.
    platformquitrequest();
}

void startupexposed() {
    sw.dirty = 1;
}

void startuppump() {
    if (!sw.open) return;
    // When the platform's own form is the owner, its poll already routes this window's events, and
    // polling here would take events from the queue it reads.
    if (platform_form != sw.form->owner && sw.form->poll) sw.form->poll();
    // Polling may have closed the window, so open is tested again. dirty is cleared before the
    // redraw, so a change made during it is drawn on the next turn.
    if (sw.open && sw.dirty) {
        sw.dirty = 0;
        sw.form->redraw();
    }
}

void startupkey(int code, int mods, int ch) {
    if (!sw.open) return;
    if (dialogkey(code, mods, ch)) {
        sw.dirty = 1;
        return;
    }
    // Without a dialog the list holds the focus and moves its selection.
    if (dialog_state.open || !sw.log_enabled) return;
    int32 rows = startuploglines(), at = sw.log_selected;
    switch (code) {
    case KEY_UP: selectline(at - 1); break;
    case KEY_DOWN: selectline(at + 1); break;
    case KEY_PAGEUP: selectline(at - (rows - 1)); break;
    case KEY_PAGEDOWN: selectline(at + (rows - 1)); break;
    case KEY_HOME: selectline(0); break;
    case KEY_END: selectline(log_list.count - 1); break;
    default: break;
    }
}

void startupmouse(int kind, int32 x, int32 y) {
    if (!sw.open) return;
    if (dialogmouse(kind, x, y)) {
        sw.dirty = 1;
        return;
    }
    if (dialog_state.open || !sw.log_enabled) return;
    const StartupRect& l = sw.list;
    int32 rows = startuploglines(), total = log_list.count;
    StartupScroll bar = startupscrollbar(l, total, rows, sw.log_top);
    // A drag is handled before the bounds test, so it goes on when the pointer leaves the list,
    // and other events are swallowed until the button is released.
    if (sw.log_grab >= 0) {
        if (kind == SM_MOVE) sw.log_top = startupscrolldrag(bar, y, sw.log_grab, total, rows);
        if (kind == SM_UP) sw.log_grab = -1;
        sw.dirty = 1;
        return;
    }
    if (x < l.x || y < l.y || x >= l.x + l.w || y >= l.y + l.h) return;
    if (kind == SM_WHEEL_UP || kind == SM_WHEEL_DOWN) {
        scrollby(kind == SM_WHEEL_UP ? -3 : 3);
    } else if (kind == SM_DOWN) {
        // The bar, shown when the lines do not fit, scrolls; a row selects its line.
        if (total > rows && x >= bar.x) {
            sw.log_top = startupscrollpress(bar, y, total, rows, sw.log_top, &sw.log_grab);
            sw.dirty = 1;
            return;
        }
        // The border pixel is taken off first: a press 40 pixels below the list's top is (40 - 1)
        // / 13 = row 3. A press below the last line selects nothing.
        int32 line = sw.log_top + (y - l.y - 1) / STARTUP_LINE_HEIGHT;
        if (line < total) selectline(line);
    }
}
