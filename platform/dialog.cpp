// The dialog on the start-up window: its template in dialog units, its controls' state, and
// how it answers the keyboard (Tab, arrows, Enter, Escape, Space, mnemonics with or without
// Alt, type-ahead in the list) and the pointer (buttons press on release inside, the list drops
// down, rows follow the pointer, the scroll bar, the wheel).
#include <cstdio>
#include <cstring>

#include "platform/keys.h"
#include "platform/startform.h"

// Keeps one dialog at a time in dialog_state, built by dialogcreate from a template and hidden
// until dialogshow. Key and pointer events enter through dialogkey and dialogmouse, which route
// them by whether the list is dropped down; the handlers change focus, check mark, highlight or
// selection, and report clicks and choices through notify to the dialog procedure. That procedure
// can destroy the dialog during the call, so code that goes on afterwards tests d.open again.
// Controls go by index inside and by id outside, with -1 for no index.
DialogState dialog_state;

namespace {

DialogState& d = dialog_state;

// Dialog units of the font the forms draw with: a character cell of 6 x 13 pixels averages
// four horizontal and eight vertical units.
constexpr int32 BASE_X = 6, BASE_Y = 13;

// Rounds to the nearest pixel: 5 units give (30 + 2) / 4 = 8, for an exact 7.5.
int32 unitsx(int32 v) {
    return (v * BASE_X + 2) / 4;
}
int32 unitsy(int32 v) {
    return (v * BASE_Y + 4) / 8;
}

struct TemplateControl {
    int id; // -1 for controls the procedure never names
    DialogKind kind;
    const char* text;
    int32 x, y, w, h; // dialog units
};

struct Template {
    int resource;
    int32 w, h;
    TemplateControl controls[DIALOG_CONTROL_LIMIT];
    int32 count;
};

// Array order is the Tab order, and a label's mnemonic leads to the next tab stop after it, so
// "&Mode:" must stand just before its list. The closing count has to match the entries, since
// dialogcreate copies that many.
const Template TEMPLATES[] = {
    {DIALOG_VIDEOMODE,
     279,
     168,
     {
         {-1, DK_GROUP, "Video mode", 5, 3, 128, 46},
         {DIALOG_FULLSCREEN, DK_CHECK, "&Fullscreen", 45, 15, 49, 10},
         {-1, DK_LABEL, "&Mode:", 12, 30, 37, 8},
         {DIALOG_MODELIST, DK_DROPLIST, "", 50, 28, 75, 56},
         {DIALOG_CONTINUE, DK_DEFBUTTON, "&Continue", 140, 145, 64, 17},
         {DIALOG_EXIT, DK_BUTTON, "E&xit", 208, 145, 64, 17},
     },
     6},
};

// The letter each key of the main block carries by its position, for mnemonics.
char positionletter(int code) {
    // Relies on consecutive key codes within each letter row: the code one past KEY_Q gives 'w'.
    static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int firsts[] = {KEY_Q, KEY_A, KEY_Z};
    for (int r = 0; r < 3; r++) {
        int n = (int)strlen(rows[r]);
        if (code >= firsts[r] && code < firsts[r] + n) return rows[r][code - firsts[r]];
    }
    if (code >= KEY_1 && code <= KEY_9) return (char)('1' + code - KEY_1);
    if (code == KEY_0) return '0';
    return 0;
}

char lower(int c) {
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : (char)c;
}

// "E&xit" gives 'x'. Null text, no ampersand, or one at the very end gives 0.
char mnemonic(const char* text) {
    const char* amp = text ? strchr(text, '&') : nullptr;
    return amp && amp[1] ? lower((unsigned char)amp[1]) : 0;
}

int32 indexof(int id) {
    // Id 0 means the dialog itself in dialogrect and dialogmove, so it matches no control.
    if (id == 0) return -1;
    for (int32 i = 0; i < d.count; i++)
        if (d.controls[i].id == id) return i;
    return -1;
}

// Labels and group frames are left out, which also keeps the pointer from finding them in
// controlat.
int tabstop(int32 i) {
    DialogKind k = d.controls[i].kind;
    return k == DK_CHECK || k == DK_DROPLIST || k == DK_BUTTON || k == DK_DEFBUTTON;
}

int pushbutton(int32 i) {
    return i >= 0 && (d.controls[i].kind == DK_BUTTON || d.controls[i].kind == DK_DEFBUTTON);
}

int32 listindex() {
    for (int32 i = 0; i < d.count; i++)
        if (d.controls[i].kind == DK_DROPLIST) return i;
    return -1;
}

// The next (step 1) or previous (step -1) tab stop after control i, wrapping.
int32 nexttabstop(int32 i, int step) {
    for (int32 n = 0; n < d.count; n++) {
        // Adding d.count keeps the remainder from going negative: from 0 with step -1 and 6
        // controls, (0 - 1 + 6) % 6 = 5. Starting on a control, the last index tried is that
        // control, so a lone tab stop keeps the focus.
        i = (i + step + d.count) % d.count;
        if (tabstop(i)) return i;
    }
    return -1;
}

void notify(int32 i, int note) {
    if (d.proc && i >= 0) d.proc(d.controls[i].id, note);
}

// Moving the focus closes an open list without choosing its highlighted row.
void setfocus(int32 i) {
    if (i != d.focus) d.dropped = 0;
    d.focus = i;
}

// A click: the check box toggles first, then the procedure is told.
void click(int32 i) {
    // Enter and Escape pass -1 when the dialog lacks the button they look for.
    if (i < 0) return;
    if (d.controls[i].kind == DK_CHECK) {
        setfocus(i);
        d.controls[i].checked = !d.controls[i].checked;
    }
    notify(i, DIALOG_CLICKED);
}

void choose(int32 item) {
    // Choosing the row already selected sends no notification.
    if (item < 0 || item >= d.item_count || item == d.selection) return;
    // Stored before the call, so that the procedure reads the new choice.
    d.selection = item;
    notify(listindex(), DIALOG_SELCHANGE);
}

// An empty list gives 0, which is not a valid item; callers must make sure there are items first.
int32 clampitem(int32 item) {
    if (item >= d.item_count) item = d.item_count - 1;
    return item < 0 ? 0 : item;
}

// Scrolls just far enough to bring the highlighted row into view: with 5 rows, top 0 and hot 7,
// the top becomes 7 - 5 + 1 = 3. The clamps then keep the last page full.
void showhot() {
    int32 rows;
    dialogdroprect(&rows);
    if (d.hot < d.drop_top) d.drop_top = d.hot;
    if (d.hot >= d.drop_top + rows) d.drop_top = d.hot - rows + 1;
    int32 most = d.item_count - rows;
    if (d.drop_top > most) d.drop_top = most;
    if (d.drop_top < 0) d.drop_top = 0;
}

void dropdown() {
    if (d.item_count == 0) return;
    d.dropped = 1;
    d.grab = -1;
    // The highlight starts on the current choice, and d.selection stays as it is until closeup
    // commits.
    d.hot = d.selection >= 0 ? d.selection : 0;
    d.drop_top = 0;
    showhot();
}

// Closes the open list, choosing its highlighted row when commit is set.
void closeup(int commit) {
    // The list is marked closed before choose runs the procedure, which therefore never sees it
    // half open.
    int32 hot = d.hot;
    d.dropped = 0;
    d.grab = -1;
    if (commit) choose(hot);
}

// The next item after `from` (wrapping) whose text starts with the character.
int32 typeahead(int32 from, char ch) {
    for (int32 n = 1; n <= d.item_count; n++) {
        // from may be -1 for no selection: the first index tried is then 0. The search ends on
        // `from` itself, so a single match is found again, and an empty list never reaches the
        // division.
        int32 i = (from + n + d.item_count) % d.item_count;
        if (lower((unsigned char)d.items[i].text[0]) == ch) return i;
    }
    return -1;
}

// A mnemonic: a label hands the focus to the control after it; a list takes the focus, the
// check box and the buttons are clicked.
int mnemonicpress(char ch) {
    for (int32 i = 0; i < d.count; i++) {
        // Texts without a mnemonic also yield 0, so a key without a letter must be ruled out
        // first.
        if (!ch || mnemonic(d.controls[i].text) != ch) continue;
        if (d.controls[i].kind == DK_LABEL || d.controls[i].kind == DK_GROUP) {
            int32 next = nexttabstop(i, 1);
            if (next >= 0) setfocus(next);
        } else if (d.controls[i].kind == DK_DROPLIST) {
            setfocus(i);
        } else {
            click(i);
        }
        return 1;
    }
    return 0;
}

// Signed distance in rows for a movement key, 0 for other keys. A page is one row short of the
// visible rows, so one row stays in view as a landmark.
int32 dropstep(int code, int32 rows) {
    switch (code) {
    case KEY_UP:
    case KEY_LEFT: return -1;
    case KEY_DOWN:
    case KEY_RIGHT: return 1;
    case KEY_PAGEUP: return -(rows > 1 ? rows - 1 : 1);
    case KEY_PAGEDOWN: return rows > 1 ? rows - 1 : 1;
    // No index reaches the limit, so this distance overshoots from any row and clampitem brings it
    // back to the end.
    case KEY_HOME: return -DIALOG_ITEM_LIMIT;
    case KEY_END: return DIALOG_ITEM_LIMIT;
    default: return 0;
    }
}

void droppedkey(int code, int mods, char ch) {
    int32 rows;
    dialogdroprect(&rows);
    if (int32 step = dropstep(code, rows)) {
        // Alt with Up or Down closes the list and takes the highlighted row instead of moving.
        if ((mods & STARTKEY_ALT) && (code == KEY_UP || code == KEY_DOWN)) {
            closeup(1);
            return;
        }
        d.hot = clampitem(d.hot + step);
        showhot();
        return;
    }
    switch (code) {
    case KEY_ENTER:
    case KEY_KPENTER:
    case KEY_F4: closeup(1); return;
    case KEY_ESCAPE: closeup(0); return;
    case KEY_TAB:
        closeup(1);
        // The choice just committed may have led the procedure to destroy the dialog.
        if (d.open) setfocus(nexttabstop(d.focus, (mods & STARTKEY_SHIFT) ? -1 : 1));
        return;
    default: break;
    }
    if (mods & STARTKEY_ALT) {
        closeup(1);
        if (d.open) mnemonicpress(ch);
    } else if (ch) {
        // Letters move only the highlight here; in a closed list they change the choice at once.
        int32 at = typeahead(d.hot, ch);
        if (at >= 0) {
            d.hot = at;
            showhot();
        }
    }
}

void closedkey(int code, int mods, char ch) {
    int32 focus = d.focus;
    int onlist = focus >= 0 && d.controls[focus].kind == DK_DROPLIST;
    // Alt combinations end here, so Alt with Tab, Enter or Escape never acts as the plain key.
    if (mods & STARTKEY_ALT) {
        if (onlist && code == KEY_DOWN)
            dropdown();
        else
            mnemonicpress(ch);
        return;
    }
    switch (code) {
    case KEY_TAB: setfocus(nexttabstop(focus, (mods & STARTKEY_SHIFT) ? -1 : 1)); return;
    case KEY_ENTER:
    case KEY_KPENTER: click(dialogdefaultindex()); return;
    case KEY_ESCAPE: click(indexof(DIALOG_EXIT)); return;
    case KEY_SPACE:
        // Space presses the focused button or check box but does not open the list.
        if (focus >= 0 && !onlist) click(focus);
        return;
    case KEY_F4:
        if (onlist) dropdown();
        return;
    default: break;
    }
    int32 rows;
    dialogdroprect(&rows);
    // On a closed list the movement keys change the choice directly, by the page size the list
    // would have when open.
    if (int32 step = dropstep(code, rows)) {
        if (onlist) {
            // With no selection, a forward step counts from -1 so that Down lands on item 0; a
            // backward step counts from 0 and is clamped there.
            if (d.item_count > 0)
                choose(clampitem((d.selection < 0 ? (step > 0 ? -1 : 0) : d.selection) + step));
        } else if (code != KEY_PAGEUP && code != KEY_PAGEDOWN && code != KEY_HOME && code != KEY_END) {
            // Off the list, arrows act like Tab and Shift+Tab, one stop per press; the page, Home
            // and End keys do nothing.
            setfocus(nexttabstop(focus, step > 0 ? 1 : -1));
        }
        return;
    }
    if (!ch) return;
    if (onlist) {
        int32 at = typeahead(d.selection, ch);
        if (at >= 0) choose(at);
    } else {
        mnemonicpress(ch);
    }
}

// The right and bottom edges are excluded, so adjoining rectangles never both claim a point.
int inside(const StartupRect& r, int32 x, int32 y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

int32 controlat(int32 x, int32 y) {
    for (int32 i = 0; i < d.count; i++)
        if (tabstop(i) && inside(dialogcontrolrect(i), x, y)) return i;
    return -1;
}

void droppedmouse(int kind, int32 x, int32 y) {
    int32 rows;
    StartupRect r = dialogdroprect(&rows);
    StartupRect rowsrect = r;
    StartupScroll bar = startupscrollbar(r, d.item_count, rows, d.drop_top);
    int hasbar = d.item_count > rows;
    if (hasbar) rowsrect.w = bar.x - r.x;
    // While the scroll bar is held, the pointer works only the bar, even outside the list, and its
    // release chooses no row.
    if (d.grab >= 0) {
        if (kind == SM_MOVE) d.drop_top = startupscrolldrag(bar, y, d.grab, d.item_count, rows);
        if (kind == SM_UP) d.grab = -1;
        return;
    }
    // One pixel of border lies above the first row. Just above the list the division can still
    // round to a row, which is why onrow checks y as well.
    int32 row = d.drop_top + (y - r.y - 1) / STARTUP_LINE_HEIGHT;
    int onrow = inside(rowsrect, x, y) && y > r.y && y < r.y + r.h - 1 && row < d.item_count;
    switch (kind) {
    case SM_MOVE:
        if (onrow) d.hot = row;
        break;
    case SM_DOWN:
        if (hasbar && inside(r, x, y) && x >= bar.x) {
            d.drop_top = startupscrollpress(bar, y, d.item_count, rows, d.drop_top, &d.grab);
        } else if (onrow) {
            d.hot = row;
        } else if (!inside(r, x, y)) {
            // A press outside closes the list; on the field it is the press that opened it.
            closeup(0);
        }
        break;
    case SM_UP:
        // Because the press on the field opens the list, one press, drag and release picks a row.
        // A release off the rows leaves the list open.
        if (onrow) {
            d.hot = row;
            closeup(1);
        }
        break;
    case SM_WHEEL_UP:
    case SM_WHEEL_DOWN: {
        int32 most = d.item_count - rows;
        // The wheel scrolls three rows and leaves the highlight where it is, even out of view.
        d.drop_top += kind == SM_WHEEL_UP ? -3 : 3;
        if (d.drop_top > most) d.drop_top = most;
        if (d.drop_top < 0) d.drop_top = 0;
        break;
    }
    default: break;
    }
}

} // namespace

// Control positions are relative to the dialog; this gives them in window coordinates for hit
// tests.
StartupRect dialogcontrolrect(int32 i) {
    const DialogControl& c = d.controls[i];
    return {d.x + c.x, d.y + c.y, c.w, c.h};
}

// Places the open list and reports its visible rows, at least 1 even when empty or absent. Key
// handling also calls it while the list is closed, for the page size.
StartupRect dialogdroprect(int32* rows) {
    int32 li = listindex();
    *rows = 1;
    if (li < 0) return {0, 0, 0, 0};
    StartupRect f = dialogcontrolrect(li);
    int32 n = d.item_count > 0 ? d.item_count : 1;
    int32 below = (startup_window.height - (f.y + f.h) - 2 - 2) / STARTUP_LINE_HEIGHT;
    int32 above = (f.y - 2 - 2) / STARTUP_LINE_HEIGHT;
    // Prefers below when all rows fit there or it has no less room than above. With 30 items, 8
    // rows free below and 12 above, the list opens upward showing 12.
    int downward = n <= below || below >= above;
    int32 fit = downward ? below : above;
    *rows = n < fit ? n : (fit > 1 ? fit : 1);
    int32 h = *rows * STARTUP_LINE_HEIGHT + 2;
    return {f.x, downward ? f.y + f.h : f.y - h, f.w, h};
}

// A focused push button takes Enter over the template's default button.
int32 dialogdefaultindex() {
    if (pushbutton(d.focus)) return d.focus;
    for (int32 i = 0; i < d.count; i++)
        if (d.controls[i].kind == DK_DEFBUTTON) return i;
    return -1;
}

int dialogcreate(int resource, DialogProc proc) {
    // One dialog at a time, and only while the start-up window is open.
    if (d.open || !startupwindowisopen()) return -1;
    const Template* t = nullptr;
    for (const Template& each : TEMPLATES)
        if (each.resource == resource) t = &each;
    if (!t) return -1;
    // Clears the items and position of the previous dialog too; the new one sits at 0, 0 until
    // dialogmove places it.
    memset(&d, 0, sizeof d);
    d.resource = resource;
    d.proc = proc;
    d.w = unitsx(t->w);
    d.h = unitsy(t->h);
    d.count = t->count;
    for (int32 i = 0; i < t->count; i++) {
        const TemplateControl& tc = t->controls[i];
        DialogControl& c = d.controls[i];
        c.id = tc.id;
        c.kind = tc.kind;
        c.text = tc.text;
        c.x = unitsx(tc.x);
        c.y = unitsy(tc.y);
        c.w = unitsx(tc.w);
        // A drop-down list's height in the template is its open height; closed it is one field.
        c.h = tc.kind == DK_DROPLIST ? DIALOG_FIELD_HEIGHT : unitsy(tc.h);
    }
    // These are indices, or a grab tested with >= 0, so the zero left by memset would already mean
    // something.
    d.focus = -1;
    d.selection = -1;
    d.pressed = -1;
    d.grab = -1;
    d.open = 1;
    startup_window.dirty = 1;
    return 0;
}

void dialogdestroy() {
    if (!d.open) return;
    d.open = d.shown = 0;
    d.dropped = 0;
    // Silences notify for whatever handler is still running when the procedure destroys its own
    // dialog.
    d.proc = nullptr;
    startup_window.dirty = 1;
}

int dialogexists() {
    return d.open;
}

void dialogshow() {
    if (!d.open) return;
    d.shown = 1;
    startup_window.dirty = 1;
}

// Id 0 gives the dialog in window coordinates; another id gives the control relative to the
// dialog. Outputs are untouched on -1.
int dialogrect(int control, int32* x, int32* y, int32* width, int32* height) {
    if (!d.open) return -1;
    if (control == 0) {
        *x = d.x, *y = d.y, *width = d.w, *height = d.h;
        return 0;
    }
    int32 i = indexof(control);
    if (i < 0) return -1;
    const DialogControl& c = d.controls[i];
    *x = c.x, *y = c.y, *width = c.w, *height = c.h;
    return 0;
}

int dialogmove(int control, int32 x, int32 y, int32 width, int32 height) {
    if (!d.open || width < 0 || height < 0) return -1;
    startup_window.dirty = 1;
    if (control == 0) {
        d.x = x, d.y = y, d.w = width, d.h = height;
        return 0;
    }
    int32 i = indexof(control);
    if (i < 0) return -1;
    DialogControl& c = d.controls[i];
    c.x = x, c.y = y, c.w = width, c.h = height;
    return 0;
}

// Unlike a click, this neither notifies the procedure nor moves the focus.
void dialogcheckset(int control, int checked) {
    int32 i = indexof(control);
    if (!d.open || i < 0) return;
    d.controls[i].checked = checked ? 1 : 0;
    startup_window.dirty = 1;
}

int dialogcheckget(int control) {
    int32 i = indexof(control);
    return d.open && i >= 0 ? d.controls[i].checked : 0;
}

// Ids that cannot hold the focus, such as labels, are ignored.
void dialogfocus(int control) {
    int32 i = indexof(control);
    if (!d.open || i < 0 || !tabstop(i)) return;
    setfocus(i);
    startup_window.dirty = 1;
}

int dialogfocused() {
    return d.open && d.focus >= 0 ? d.controls[d.focus].id : 0;
}

void dialoglistclear(int control) {
    if (!d.open || indexof(control) != listindex()) return;
    d.item_count = 0;
    d.selection = -1;
    d.dropped = 0;
    startup_window.dirty = 1;
}

int dialoglistadd(int control, const char* text, int32 data) {
    if (!d.open || indexof(control) != listindex() || d.item_count >= DIALOG_ITEM_LIMIT) return -1;
    DialogItem& item = d.items[d.item_count];
    // Text too long for the item is cut to fit, and null becomes an empty string.
    snprintf(item.text, sizeof item.text, "%s", text ? text : "");
    item.data = data;
    startup_window.dirty = 1;
    // Returns the new item's index, which is the count before it grew.
    return d.item_count++;
}

int dialoglistcount(int control) {
    return d.open && indexof(control) == listindex() ? d.item_count : 0;
}

// The pointer leads into the dialog's own storage, so its text changes when the list is cleared
// and refilled.
const char* dialoglisttext(int control, int index) {
    if (!d.open || indexof(control) != listindex() || index < 0 || index >= d.item_count) return nullptr;
    return d.items[index].text;
}

int32 dialoglistdata(int control, int index) {
    if (!d.open || indexof(control) != listindex() || index < 0 || index >= d.item_count) return -1;
    return d.items[index].data;
}

void dialoglistselect(int control, int index) {
    if (!d.open || indexof(control) != listindex()) return;
    // An index out of range clears the selection. The procedure is not notified.
    d.selection = index >= 0 && index < d.item_count ? index : -1;
    startup_window.dirty = 1;
}

int dialoglistselection(int control) {
    return d.open && indexof(control) == listindex() ? d.selection : -1;
}

// Returns 1 whenever a dialog is open, even if hidden or if the key did nothing, and 0 when none
// is.
int dialogkey(int code, int mods, int ch) {
    if (!d.open) return 0;
    if (!d.shown) return 1;
    // A typed character wins; the key's position serves only when none came with it.
    char c = ch ? lower(ch) : positionletter(code);
    if (mods & STARTKEY_CTRL) return 1;
    if (d.dropped)
        droppedkey(code, mods, c);
    else
        closedkey(code, mods, c);
    return 1;
}

int dialogmouse(int kind, int32 x, int32 y) {
    if (!d.open) return 0;
    if (!d.shown) return 1;
    if (d.dropped) {
        // A press that closes the list is used up here and does not reach the control beneath it.
        droppedmouse(kind, x, y);
        return 1;
    }
    switch (kind) {
    case SM_DOWN: {
        int32 i = controlat(x, y);
        if (i < 0) break;
        setfocus(i);
        // The list opens on the press; check boxes and buttons wait for the release.
        if (d.controls[i].kind == DK_DROPLIST) {
            dropdown();
        } else {
            d.pressed = i;
            d.pressed_in = 1;
        }
        break;
    }
    case SM_MOVE:
        // Dragging off and back on updates pressed_in, but the release decides by its own
        // position.
        if (d.pressed >= 0) d.pressed_in = inside(dialogcontrolrect(d.pressed), x, y);
        break;
    case SM_UP:
        if (d.pressed >= 0) {
            int32 i = d.pressed;
            int in = inside(dialogcontrolrect(i), x, y);
            // Cleared before click, since the procedure may destroy this dialog or create another.
            d.pressed = -1;
            if (in) click(i);
        }
        break;
    case SM_WHEEL_UP:
    case SM_WHEEL_DOWN:
        // The wheel steps the list's choice while the list holds the focus.
        if (d.focus >= 0 && d.focus == listindex() && d.item_count > 0)
            choose(clampitem((d.selection < 0 ? 0 : d.selection) + (kind == SM_WHEEL_UP ? -1 : 1)));
        break;
    default: break;
    }
    return 1;
}
