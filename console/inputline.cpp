// The input line: character editing, history, name completion, and the key filter
// through which every keyboard event passes before the game sees it.
#include "console/osdstate.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <cstring>

// Keyboard events arrive at osdkeyfilter, which returns 0 to swallow a key or its code to let it
// through. While the console is open, a key press first runs osdtypepending, which feeds queued
// characters to typechar, and then presskey, which handles keys such as arrows and paging. Both
// edit the shared osd state, where the cursor stays between 0 and input_length and the line stays
// zero-terminated. Enter puts the line at the front of the history and counts it in osd.queued;
// nothing is executed here. Changes to the cursor are followed by osdinputview, so that it stays
// in view.
void osdinputview() {
    if (osd.cursor < osd.input_scroll) osd.input_scroll = osd.cursor;
    // With a width of 56, a scroll of 0 and the cursor at 60, the scroll becomes 60 - 56 + 1 = 5,
    // which puts the cursor in the last visible cell.
    if (osd.cursor - osd.input_scroll >= osd.input_width) osd.input_scroll = osd.cursor - osd.input_width + 1;
}

namespace {

// Removes input[from, to) and leaves the cursor at from.
void removerange(int from, int to) {
    // The extra byte carries the terminator along. Removing [1, 3) from "abcd" moves 4 - 3 + 1 = 2
    // bytes and leaves "ad".
    std::memmove(osd.input + from, osd.input + to, osd.input_length - to + 1);
    osd.input_length -= to - from;
    osd.cursor = from;
    osdinputview();
}

void setline(const char* text) {
    std::strncpy(osd.input, text, OSD_LINE_LIMIT);
    // strncpy writes no terminator when the text fills the limit, and the strlen below depends on
    // one.
    osd.input[OSD_LINE_LIMIT] = 0;
    osd.input_length = (int)std::strlen(osd.input);
    osd.cursor = osd.input_length;
    osdinputview();
}

// Start of the word before p (skipping the spaces just before it).
int wordbefore(int p) {
    while (p > 0 && osd.input[p - 1] == ' ') p--;
    while (p > 0 && osd.input[p - 1] != ' ') p--;
    // For "foo bar  " and p = 9 the first loop stops at 7 and the second at 4, the start of "bar".
    return p;
}

int maxscroll() {
    int rows = (int)osd.rows;
    // With 50 used lines and 20 rows the view can go back 30 lines; a buffer that fits the rows
    // cannot scroll.
    return osd.lines_used > rows ? osd.lines_used - rows : 0;
}

bool matches(const OsdSymbol* s) {
    return !osdnamecompare(s->name, osd.completion_prefix, std::strlen(osd.completion_prefix));
}

// The first Tab stores the typed word as the prefix; further Tabs keep that prefix and step to the
// next matching symbol, until another character or key clears osd.completing.
void complete() {
    if (!osd.completing) {
        int start = osd.cursor;
        while (start > 0 && osd.input[start - 1] != ' ') start--;
        if (start == osd.cursor) return;
        std::memcpy(osd.completion_prefix, osd.input + start, osd.cursor - start);
        osd.completion_prefix[osd.cursor - start] = 0;
        osd.completion_start = start;
        osd.completion_last = nullptr;
        osd.completing = true;
    }
    OsdSymbol* found = nullptr;
    for (OsdSymbol* s = osd.completion_last ? osd.completion_last->next : osd_symbols; s && !found;
         s = s->next) {
        if (matches(s)) found = s;
    }
    // Nothing matched after the last completion, so the search wraps to the head of the list. A
    // sole match is found again here.
    for (OsdSymbol* s = osd_symbols; s && !found; s = s->next) {
        if (matches(s)) found = s;
    }
    if (!found) return;
    int name_length = (int)std::strlen(found->name);
    int tail = osd.input_length - osd.cursor;
    // A name that would overflow the line is refused before anything is changed.
    if (osd.completion_start + name_length + tail > OSD_LINE_LIMIT) return;
    // The text after the cursor moves before the name is copied, or a longer name would overwrite
    // it. Completing "os" in "os x" to "osdrows" moves 3 bytes to index 7, giving length 9 and
    // cursor 7.
    std::memmove(osd.input + osd.completion_start + name_length, osd.input + osd.cursor, tail + 1);
    std::memcpy(osd.input + osd.completion_start, found->name, name_length);
    osd.input_length = osd.completion_start + name_length + tail;
    osd.cursor = osd.completion_start + name_length;
    osd.completion_last = found;
    osdinputview();
}

void pushhistory(const char* line) {
    // Entry 0 is the newest, so each entry shifts up by one and the last is dropped. The copy
    // below takes a whole history slot, so line must point to a buffer at least that large, as
    // osd.input is.
    std::memmove(osd.history[1], osd.history[0], sizeof osd.history[0] * (OSD_HISTORY - 1));
    std::memcpy(osd.history[0], line, sizeof osd.history[0]);
    if (osd.history_count < OSD_HISTORY) osd.history_count++;
}

void enter() {
    if (osd.input_length > 0) {
        // The queue is the newest history: a line that cannot be queued stays out of the
        // history too, so it cannot push a waiting line out.
        if (osd.queued >= OSD_HISTORY) {
            osdprint("Command Buffer Warning: Failed queueing command for execution. Buffer full.\n");
        } else {
            pushhistory(osd.input);
            osd.queued++;
        }
        // Browsing starts afresh, so the next Up shows the newest entry. The line is cleared below
        // even if it could not be queued.
        osd.browse = -1;
    }
    osd.input[0] = 0;
    osd.input_length = 0;
    osd.cursor = 0;
    osd.input_scroll = 0;
}

void typechar(int c) {
    if (c != 9) osd.completing = false;
    switch (c) {
    case 8:
        if (osd.cursor == 0) return;
        if (osd.overwrite) {
            // In overwrite mode backspace just steps left and leaves the character in place.
            osd.cursor--;
            osdinputview();
        } else {
            removerange(osd.cursor - 1, osd.cursor);
        }
        return;
    case 9: complete(); return;
    case 13: enter(); return;
    case 21: removerange(0, osd.cursor); return;
    case 23: removerange(wordbefore(osd.cursor), osd.cursor); return;
    default: break;
    }
    if (c < 32 || c > 255) return;
    // At the end of the line there is nothing to overwrite, so the character is inserted and the
    // length limit applies.
    if (osd.overwrite && osd.cursor < osd.input_length) {
        osd.input[osd.cursor++] = (char)c;
    } else {
        if (osd.input_length >= OSD_LINE_LIMIT) return;
        std::memmove(osd.input + osd.cursor + 1, osd.input + osd.cursor, osd.input_length - osd.cursor + 1);
        osd.input[osd.cursor++] = (char)c;
        osd.input_length++;
    }
    osdinputview();
}

void setvisible(bool visible) {
    osd.visible = visible;
    // A modifier released while the console is closed does not reach the code that clears its
    // flag, so a flag kept across a toggle could stick.
    osd.ctrl = false;
    osd.shift = false;
    osd.releasing = true;
    // The game has the mouse only while the console is closed; opening lets go of every
    // held key so the game does not keep acting on them.
    mousesetgrab(visible ? 0 : 1);
    if (visible) {
        inputreleaseall();
        keyclearchars();
        osd.drop_typed = true;
    }
    osd.releasing = false;
}

void presskey(int code) {
    switch (code) {
    case KEY_ESCAPE: setvisible(false); break;
    case KEY_LCTRL:
    case KEY_RCTRL: osd.ctrl = true; break;
    case KEY_LSHIFT:
    case KEY_RSHIFT: osd.shift = true; break;
    case KEY_CAPSLOCK: osd.caps = !osd.caps; break;
    case KEY_HOME:
        if (osd.ctrl) {
            osd.scroll = maxscroll();
        } else {
            osd.cursor = 0;
        }
        break;
    case KEY_UP:
        // browse is -1 when no entry is shown, so the first Up gives entry 0. With an empty
        // history the test is -1 < -1 and nothing happens.
        if (osd.browse < osd.history_count - 1) setline(osd.history[++osd.browse]);
        break;
    case KEY_PAGEUP:
        if (osd.scroll < maxscroll()) osd.scroll++;
        break;
    case KEY_LEFT:
        if (osd.ctrl) {
            osd.cursor = wordbefore(osd.cursor);
        } else if (osd.cursor > 0) {
            osd.cursor--;
        }
        break;
    case KEY_RIGHT:
        if (osd.ctrl) {
            while (osd.cursor < osd.input_length && osd.input[osd.cursor] != ' ') osd.cursor++;
            while (osd.cursor < osd.input_length && osd.input[osd.cursor] == ' ') osd.cursor++;
        } else if (osd.cursor < osd.input_length) {
            osd.cursor++;
        }
        break;
    case KEY_END:
        if (osd.ctrl) {
            osd.scroll = 0;
        } else {
            osd.cursor = osd.input_length;
        }
        break;
    case KEY_DOWN:
        if (osd.browse > 0) {
            setline(osd.history[--osd.browse]);
        } else if (osd.browse == 0) {
            // Going down past the newest entry leaves the history and empties the line.
            osd.browse = -1;
            setline("");
        }
        break;
    case KEY_PAGEDOWN:
        if (osd.scroll > 0) osd.scroll--;
        break;
    case KEY_INSERT: osd.overwrite = !osd.overwrite; break;
    case KEY_DELETE:
        if (osd.cursor < osd.input_length) removerange(osd.cursor, osd.cursor + 1);
        break;
    default: break;
    }
    // Several cases above move the cursor directly, so the view is brought up to date once for
    // them all.
    osdinputview();
}

} // namespace

void osdresetinput() {
    osd.input[0] = 0;
    osd.input_length = 0;
    osd.cursor = 0;
    osd.input_scroll = 0;
    osd.overwrite = false;
    osd.ctrl = false;
    osd.shift = false;
    osd.caps = false;
    // The old texts stay in the array, but a count of 0 puts them out of reach of Up.
    osd.history_count = 0;
    osd.browse = -1;
    osd.queued = 0;
    osd.completing = false;
    osd.completion_last = nullptr;
}

void osdtypepending() {
    for (int c; (c = keyreadchar()) != 0;) typechar(c);
}

int osdkeyfilter(int code, int pressed) {
    if (!osd.initialised) return code;
    // The console key is tested before visibility because it has to work in both states, and
    // neither its press nor its release is passed on.
    if (code == osd.key) {
        if (pressed && !osd.key_held) {
            osd.key_held = true;
            setvisible(!osd.visible);
        } else if (!pressed && !osd.releasing) {
            osd.key_held = false;
        }
        return 0;
    }
    if (!osd.visible) return code;
    if (!pressed) {
        if (code == KEY_LCTRL || code == KEY_RCTRL) osd.ctrl = false;
        if (code == KEY_LSHIFT || code == KEY_RSHIFT) osd.shift = false;
        return 0;
    }
    if (code != KEY_TAB) osd.completing = false;
    // Characters waiting at a key press were typed after the console opened.
    osd.drop_typed = false;
    // Characters typed before this key must be applied first: "ab" followed by Left has to insert
    // both letters before the cursor moves.
    osdtypepending();
    presskey(code);
    return 0;
}

void osdsetkey(int code) {
    osdinit();
    // 0 is no key: taking it would leave the console impossible to open.
    if (code < 1 || code > 255) return;
    osd.key = code;
    // The hold belonged to the previous key, whose release would no longer clear it.
    osd.key_held = false;
}

int osdgetkey() {
    osdinit();
    return osd.key;
}

bool osdvisible() {
    // osdshutdown leaves osd.visible as it was, so the flag counts only while the console is
    // initialised.
    return osd.initialised && osd.visible;
}
