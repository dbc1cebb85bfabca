// The scroll bar of the start-up window's lists: its geometry, and what a press or a drag on it
// does to the first row shown.
#include "platform/startform.h"

namespace {

// Turns a first row into a bar with a thumb, and a press or drag back into a first row. Nothing is
// kept here: the caller holds top and the grab offset and passes them in with a freshly computed
// bar.
int32 clamptop(int32 top, int32 total, int32 rows) {
    int32 most = total - rows;
    if (top > most) top = most;
    return top < 0 ? 0 : top;
}

} // namespace

StartupScroll startupscrollbar(const StartupRect& list, int32 total, int32 rows, int32 top) {
    StartupScroll s;
    s.w = STARTUP_SCROLL_WIDTH;
    s.x = list.x + list.w - 1 - s.w;
    s.y = list.y + 1;
    s.h = list.h - 2;
    int32 track = s.h - 2 * s.w;
    if (track < 0) track = 0;
    int32 span = total > rows ? total : rows;
    if (span < 1) span = 1;
    // With a track of 264 pixels, 22 rows and 100 lines, the thumb is 264 * 22 / 100 = 58 high and
    // has 206 pixels of room; top 39 of at most 78 puts it 103 below the arrow.
    s.thumb_h = track * rows / span;
    if (s.thumb_h < 8) s.thumb_h = track < 8 ? track : 8;
    int32 room = track - s.thumb_h, most = total - rows;
    s.thumb_y = s.y + s.w + (most > 0 ? room * clamptop(top, total, rows) / most : 0);
    return s;
}

int32 startupscrollpress(const StartupScroll& bar, int32 y, int32 total, int32 rows, int32 top, int32* grab) {
    *grab = -1;
    if (y < bar.y + bar.w) return clamptop(top - 1, total, rows);
    if (y >= bar.y + bar.h - bar.w) return clamptop(top + 1, total, rows);
    // A page is one row less than is shown, so one row stays in view, but at least one row.
    if (y < bar.thumb_y) return clamptop(top - (rows - 1 > 0 ? rows - 1 : 1), total, rows);
    if (y >= bar.thumb_y + bar.thumb_h) return clamptop(top + (rows - 1 > 0 ? rows - 1 : 1), total, rows);
    *grab = y - bar.thumb_y;
    return top;
}

int32 startupscrolldrag(const StartupScroll& bar, int32 y, int32 grab, int32 total, int32 rows) {
    int32 room = bar.h - 2 * bar.w - bar.thumb_h, most = total - rows;
    if (room <= 0 || most <= 0) return 0;
    int32 offset = y - grab - (bar.y + bar.w);
    // Adding half the room rounds to the nearest row.
    return clamptop((offset * most + room / 2) / room, total, rows);
}
