// Paints the start-up window from its state: the picture at the top left, the centred title
// line and the log list beside it, or the dialog over that area with its group box, check box,
// label, drop-down list (open or closed) and push buttons, in the colours of a plain desktop.
#include "platform/sdl/startpaint.h"

#include <initializer_list>

#include "platform/log.h"

namespace {

// Colours are 0x00RRGGBB, the target's own pixel layout, and are stored without conversion. The
// light comes from the upper left: light upper edges over dark lower ones look raised, the reverse
// looks sunk.
constexpr uint32 FACE = 0xD4D0C8, HILITE = 0xFFFFFF, LIGHT = 0xE8E6E1, SHADOW = 0x808080, DARK = 0x404040,
                 TEXT = 0x000000, GREYTEXT = 0x8C8A85, WINDOW = 0xFFFFFF, SELECTED = 0x2A5DB0,
                 SELECTEDTEXT = 0xFFFFFF, TRACK = 0xEAE8E4, EMPTY = 0x1C2026;

constexpr int32 ARROW_BUTTON = 17; // the drop-down list's button

PaintClip whole(const PaintTarget& t) {
    return {0, 0, t.w, t.h};
}

// Intersects r with the clip c, with the right and lower ends exclusive: x 10 and width 20 in a
// clip of 0 to 25 give 10 to 25. Where they do not meet, the end is not past the start and nothing
// is drawn. Nested calls can only narrow the clip.
PaintClip inner(const StartupRect& r, const PaintClip& c) {
    PaintClip k = {r.x, r.y, r.x + r.w, r.y + r.h};
    if (k.x0 < c.x0) k.x0 = c.x0;
    if (k.y0 < c.y0) k.y0 = c.y0;
    if (k.x1 > c.x1) k.x1 = c.x1;
    if (k.y1 > c.y1) k.y1 = c.y1;
    return k;
}

// The limits are worked out before the loops, as the store itself has no test, unlike paintpixel.
// A negative start must be raised to 0 first, or the cast to size_t would turn it into a huge
// index.
void fill(PaintTarget& t, const StartupRect& r, uint32 colour, const PaintClip& c) {
    PaintClip k = inner(r, c);
    for (int32 y = k.y0 < 0 ? 0 : k.y0; y < k.y1 && y < t.h; y++)
        for (int32 x = k.x0 < 0 ? 0 : k.x0; x < k.x1 && x < t.w; x++) t.px[(size_t)y * t.w + x] = colour;
}

// Both ends are drawn, unlike the exclusive ends of a clip, so callers pass the last pixel and not
// the width.
void hline(PaintTarget& t, int32 x0, int32 x1, int32 y, uint32 colour, const PaintClip& c) {
    for (int32 x = x0; x <= x1; x++) paintpixel(t, x, y, colour, c);
}

void vline(PaintTarget& t, int32 x, int32 y0, int32 y1, uint32 colour, const PaintClip& c) {
    for (int32 y = y0; y <= y1; y++) paintpixel(t, x, y, colour, c);
}

// One-pixel frame: upper and left edges in one colour, lower and right in the other.
void frame(PaintTarget& t, const StartupRect& r, uint32 upper, uint32 lower, const PaintClip& c) {
    int32 x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    // The upper and left lines stop one pixel short, which leaves the top right and bottom left
    // corners to the lower colour. A 10 x 5 frame at 0,0 has its top on x 0 to 8 and its bottom on
    // x 0 to 9.
    hline(t, r.x, x1 - 1, r.y, upper, c);
    vline(t, r.x, r.y, y1 - 1, upper, c);
    hline(t, r.x, x1, y1, lower, c);
    vline(t, x1, r.y, y1, lower, c);
}

StartupRect shrink(const StartupRect& r, int32 n) {
    return {r.x + n, r.y + n, r.w - 2 * n, r.h - 2 * n};
}

// The border is two rings thick and lies inside r, so whatever fills r has to be painted before
// it.
void sunken(PaintTarget& t, const StartupRect& r, const PaintClip& c) {
    frame(t, r, SHADOW, HILITE, c);
    frame(t, shrink(r, 1), DARK, LIGHT, c);
}

void raised(PaintTarget& t, const StartupRect& r, const PaintClip& c) {
    frame(t, r, LIGHT, DARK, c);
    frame(t, shrink(r, 1), HILITE, SHADOW, c);
}

void pushed(PaintTarget& t, const StartupRect& r, const PaintClip& c) {
    frame(t, r, DARK, HILITE, c);
    frame(t, shrink(r, 1), SHADOW, LIGHT, c);
}

// The dotted rectangle of the keyboard focus.
void focusframe(PaintTarget& t, const StartupRect& r, const PaintClip& c) {
    for (int32 x = r.x; x < r.x + r.w; x += 2) {
        paintpixel(t, x, r.y, TEXT, c);
        paintpixel(t, x, r.y + r.h - 1, TEXT, c);
    }
    for (int32 y = r.y; y < r.y + r.h; y += 2) {
        paintpixel(t, r.x, y, TEXT, c);
        paintpixel(t, r.x + r.w - 1, y, TEXT, c);
    }
}

// A small triangle pointing down (dir 1) or up (-1), centred in r.
void arrow(PaintTarget& t, const StartupRect& r, int dir, uint32 colour, const PaintClip& c) {
    int32 cx = r.x + r.w / 2, cy = r.y + r.h / 2 - 1;
    // The rows are 7, 5, 3 and 1 pixels wide. Either direction covers the same four rows, cy - 1
    // to cy + 2, so up and down arrows sit at the same height.
    for (int32 i = 0; i < 4; i++) {
        int32 y = dir > 0 ? cy - 1 + i : cy + 2 - i;
        hline(t, cx - 3 + i, cx + 3 - i, y, colour, c);
    }
}

void scrollbar(PaintTarget& t, const StartupScroll& s, int enabled, const PaintClip& c) {
    fill(t, {s.x, s.y, s.w, s.h}, TRACK, c);
    // The end buttons are squares as wide as the bar, painted over the ends of the track.
    StartupRect up = {s.x, s.y, s.w, s.w}, down = {s.x, s.y + s.h - s.w, s.w, s.w};
    for (const StartupRect& b : {up, down}) {
        fill(t, b, FACE, c);
        raised(t, b, c);
    }
    uint32 ink = enabled ? TEXT : GREYTEXT;
    arrow(t, up, -1, ink, c);
    arrow(t, down, 1, ink, c);
    // A thumb height of 0 leaves the track bare. thumb_y is a position in the target, not an
    // offset within the bar.
    if (s.thumb_h > 0) {
        StartupRect thumb = {s.x, s.thumb_y, s.w, s.thumb_h};
        fill(t, thumb, FACE, c);
        raised(t, thumb, c);
    }
}

// Rows of text inside a list's border; the selected row is highlighted.
void listrows(PaintTarget& t, const StartupRect& box, int32 top, int32 count, int32 rows, int32 selected,
              int enabled, int hasbar, const char* (*text)(int32), const PaintClip& c) {
    // right is the first column past the rows: the box's border, or the scroll bar's place when
    // there is one. A box 100 wide at x 0 without a bar gives rows on columns 1 to 98.
    int32 right = hasbar ? box.x + box.w - 1 - STARTUP_SCROLL_WIDTH : box.x + box.w - 1;
    for (int32 r = 0; r < rows && top + r < count; r++) {
        int32 line = top + r, y = box.y + 1 + r * STARTUP_LINE_HEIGHT;
        StartupRect row = {box.x + 1, y, right - box.x - 1, STARTUP_LINE_HEIGHT};
        // The text is clipped to its own row, so a long line cannot run into the scroll bar or the
        // border.
        PaintClip rc = inner(row, c);
        uint32 ink = enabled ? TEXT : GREYTEXT;
        if (line == selected) {
            // In a disabled list the selected row is marked by the face colour only, and its text
            // stays grey.
            fill(t, row, enabled ? SELECTED : FACE, c);
            if (enabled) ink = SELECTEDTEXT;
        }
        const char* s = text(line);
        if (s) fontdraw(t, row.x + 2, y, s, ink, rc, 0);
    }
}

const char* logline(int32 i) {
    return loglistline(&log_list, i);
}

// An index outside the items gives null, which listrows takes as a row without text.
const char* itemline(int32 i) {
    return i >= 0 && i < dialog_state.item_count ? dialog_state.items[i].text : nullptr;
}

void paintlog(PaintTarget& t, const PaintClip& c) {
    const StartupWindow& sw = startup_window;
    int32 rows = startuploglines(), count = log_list.count;
    const StartupRect& l = sw.list;
    fill(t, l, WINDOW, c);
    // The border is one pixel larger than the list on each side: its outer ring lies outside, its
    // inner ring on the list's edge pixels, which listrows leaves free by starting one pixel in.
    sunken(t, {l.x - 1, l.y - 1, l.w + 2, l.h + 2}, c);
    int hasbar = count > rows;
    listrows(t, l, sw.log_top, count, rows, sw.log_selected, sw.log_enabled, hasbar, logline, c);
    if (hasbar) scrollbar(t, startupscrollbar(l, count, rows, sw.log_top), sw.log_enabled, c);
}

void painttitle(PaintTarget& t, const PaintClip& c) {
    const StartupWindow& sw = startup_window;
    int32 w = fonttextwidth(sw.title_line, 0);
    int32 x = sw.text.x + (sw.text.w - w) / 2;
    // A title wider than its area would start left of it: 140 pixels in 100 give an offset of -20.
    // Starting at the left edge keeps the beginning readable and lets the clip cut the end.
    if (x < sw.text.x) x = sw.text.x;
    fontdraw(t, x, sw.text.y, sw.title_line, TEXT, inner(sw.text, c), 0);
}

// Text centred in the height of r, starting at x.
void textin(PaintTarget& t, int32 x, const StartupRect& r, const char* s, uint32 ink, const PaintClip& c) {
    fontdraw(t, x, r.y + (r.h - STARTUP_LINE_HEIGHT) / 2, s, ink, inner(r, c), 1);
}

void paintgroup(PaintTarget& t, const StartupRect& r, const char* s, const PaintClip& c) {
    // The frame starts 6 pixels down so that its top line runs behind the caption.
    StartupRect f = {r.x, r.y + 6, r.w, r.h - 6};
    frame(t, f, SHADOW, HILITE, c);
    // The same two colours swapped one pixel further in make the frame look like an engraved
    // groove.
    frame(t, {f.x + 1, f.y + 1, f.w - 2, f.h - 2}, HILITE, SHADOW, c);
    StartupRect area = painttextarea(DK_GROUP, r);
    int32 w = fonttextwidth(s, 1);
    // Clears a gap in the frame for the caption, two pixels wider at either side, so it must come
    // after the frames and before the text. A caption of 40 pixels gets a gap of 44, and a long
    // one is held to the text area.
    fill(t, {area.x - 2, r.y, (w < area.w ? w : area.w) + 4, STARTUP_LINE_HEIGHT}, FACE, c);
    fontdraw(t, area.x, r.y - 1, s, TEXT, inner(area, c), 1);
}

void paintcheck(PaintTarget& t, const DialogControl& k, const StartupRect& r, int focused, int down,
                const PaintClip& c) {
    StartupRect box = {r.x, r.y + (r.h - 13) / 2, 13, 13};
    fill(t, box, down ? FACE : WINDOW, c);
    sunken(t, box, c);
    if (k.checked) {
        // A tick of three pixels' thickness.
        static const int32 tick[7][2] = {{3, 5}, {4, 6}, {5, 7}, {6, 6}, {7, 5}, {8, 4}, {9, 3}};
        // Each point is the top of a three-pixel column, so the tick spans columns 3 to 9 and rows
        // 3 to 9, clear of the box's two-pixel border.
        for (const auto& p : tick)
            for (int32 dy = 0; dy < 3; dy++) paintpixel(t, box.x + p[0], box.y + p[1] + dy, TEXT, c);
    }
    StartupRect area = painttextarea(DK_CHECK, r);
    textin(t, area.x, area, k.text, TEXT, c);
    if (focused) {
        int32 w = fonttextwidth(k.text, 1) + 4;
        // The focus rectangle leaves two pixels either side of the text, but its right edge never
        // passes that of the text area.
        focusframe(
            t, {area.x - 2, r.y + (r.h - STARTUP_LINE_HEIGHT) / 2 + 1, w < area.w + 2 ? w : area.w + 2, 12},
            c);
    }
}

void paintbutton(PaintTarget& t, const DialogControl& k, const StartupRect& r, int focused, int isdefault,
                 int down, const PaintClip& c) {
    fill(t, r, FACE, c);
    StartupRect b = r;
    if (isdefault) {
        frame(t, r, TEXT, TEXT, c);
        // The black frame takes the outermost pixel, so the button's own edge and the focus
        // rectangle move in by one.
        b = shrink(r, 1);
    }
    if (down) {
        frame(t, b, SHADOW, SHADOW, c);
    } else {
        raised(t, b, c);
    }
    int32 w = fonttextwidth(k.text, 1), shift = down ? 1 : 0;
    // The text area comes from r and not from b, so the text stays in place when the button gains
    // or loses the default frame.
    StartupRect area = painttextarea(k.kind, r);
    // The clip moves with the text of a held button; otherwise the shifted text could lose its
    // last row or column.
    StartupRect text = {area.x + shift, area.y + shift, area.w, area.h};
    textin(t, area.x + (area.w - w) / 2 + shift, text, k.text, TEXT, c);
    if (focused) focusframe(t, shrink(b, 3), c);
}

void paintfield(PaintTarget& t, const StartupRect& r, int focused, const PaintClip& c) {
    const DialogState& d = dialog_state;
    fill(t, r, WINDOW, c);
    sunken(t, r, c);
    StartupRect button = {r.x + r.w - 2 - ARROW_BUTTON, r.y + 2, ARROW_BUTTON, r.h - 4};
    fill(t, button, FACE, c);
    if (d.dropped)
        pushed(t, button, c);
    else
        raised(t, button, c);
    arrow(t, button, 1, TEXT, c);
    // The highlight ends one pixel short of the button: for a field 100 wide the button starts at
    // 81 and the highlight covers 3 to 79. The item's text starts two pixels further in and ends
    // at the same column.
    StartupRect text = {r.x + 3, r.y + 3, button.x - r.x - 4, r.h - 6}, area = painttextarea(DK_DROPLIST, r);
    uint32 ink = TEXT;
    // While the list is open the highlight belongs to its hot row, so the field shows the chosen
    // item plainly.
    if (focused && !d.dropped) {
        fill(t, text, SELECTED, c);
        ink = SELECTEDTEXT;
    }
    // With no valid selection, as in an empty list, the field stays blank.
    if (d.selection >= 0 && d.selection < d.item_count)
        fontdraw(t, area.x, area.y + (area.h - STARTUP_LINE_HEIGHT) / 2, d.items[d.selection].text, ink,
                 inner(area, c), 0);
    if (focused && !d.dropped) focusframe(t, text, c);
}

void paintdropped(PaintTarget& t, const PaintClip& c) {
    const DialogState& d = dialog_state;
    int32 rows;
    // dialogdroprect also sets rows, which has no value before this call.
    StartupRect r = dialogdroprect(&rows);
    fill(t, r, WINDOW, c);
    frame(t, r, TEXT, TEXT, c);
    int hasbar = d.item_count > rows;
    listrows(t, r, d.drop_top, d.item_count, rows, d.hot, 1, hasbar, itemline, c);
    if (hasbar) scrollbar(t, startupscrollbar(r, d.item_count, rows, d.drop_top), 1, c);
}

void paintdialog(PaintTarget& t, const PaintClip& c) {
    const DialogState& d = dialog_state;
    StartupRect box = {d.x, d.y, d.w, d.h};
    fill(t, box, FACE, c);
    PaintClip dc = inner(box, c);
    int32 def = dialogdefaultindex();
    for (int32 i = 0; i < d.count; i++) {
        const DialogControl& k = d.controls[i];
        StartupRect r = dialogcontrolrect(i);
        // A control looks held only while it is the pressed one and pressed_in is set as well.
        int focused = i == d.focus, down = i == d.pressed && d.pressed_in;
        switch (k.kind) {
        case DK_GROUP: paintgroup(t, r, k.text, dc); break;
        case DK_CHECK: paintcheck(t, k, r, focused, down, dc); break;
        case DK_LABEL: fontdraw(t, r.x, r.y, k.text, TEXT, inner(painttextarea(DK_LABEL, r), dc), 1); break;
        case DK_DROPLIST: paintfield(t, r, focused, dc); break;
        case DK_BUTTON:
        // The default frame follows dialogdefaultindex, not the control's kind, so a DK_BUTTON can
        // carry it too.
        case DK_DEFBUTTON: paintbutton(t, k, r, focused, i == def, down, dc); break;
        }
    }
    // The open list lies over everything, inside the window.
    if (d.dropped) paintdropped(t, c);
}

} // namespace

// The painters above use this both to place and to clip text, so a change here moves the two
// together.
StartupRect painttextarea(DialogKind kind, const StartupRect& r) {
    switch (kind) {
    case DK_GROUP: return {r.x + 8, r.y - 1, r.w - 16, STARTUP_LINE_HEIGHT};
    case DK_CHECK: return {r.x + 13 + 4, r.y, r.w - 13 - 4, r.h};
    case DK_DROPLIST: return {r.x + 5, r.y + 3, r.w - 2 - ARROW_BUTTON - 1 - 5, r.h - 6};
    case DK_BUTTON:
    case DK_DEFBUTTON: return shrink(r, 4);
    default: return {r.x, r.y - 2, r.w, r.h + 4}; // a label's descenders may pass its bottom
    }
}

// Repaints everything from the shared state, back to front, and keeps nothing between calls.
void startpaint(PaintTarget& t) {
    const StartupWindow& sw = startup_window;
    PaintClip c = whole(t);
    fill(t, {0, 0, t.w, t.h}, FACE, c);
    if (sw.has_picture) {
        // Source and target have different row lengths, so each is indexed by its own width. A
        // target smaller than the picture cuts it off.
        for (int32 y = 0; y < sw.picture_h && y < t.h; y++)
            for (int32 x = 0; x < sw.picture_w && x < t.w; x++)
                t.px[(size_t)y * t.w + x] = sw.picture[(size_t)y * sw.picture_w + x];
    } else {
        fill(t, {0, 0, sw.area.x, sw.height}, EMPTY, c);
    }
    // The dialog takes the place of the title and log, and needs both flags; one that is open but
    // not yet shown leaves the log visible.
    if (dialog_state.open && dialog_state.shown) {
        paintdialog(t, c);
    } else {
        painttitle(t, c);
        paintlog(t, c);
    }
}
