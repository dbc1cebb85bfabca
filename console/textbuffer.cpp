// The scroll-back buffer: printing with wrap, new lines, re-laying the buffer out for a
// new screen size, and the log file every print is copied to.
#include "console/osdstate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void newline() {
    // Rows from lines_used on hold only blanks, so only the used ones need to move.
    const int moved = osd.lines_used < osd.capacity ? osd.lines_used : osd.capacity - 1;
    std::memmove(osd.text + osd.columns, osd.text, (size_t)moved * osd.columns);
    std::memset(osd.text, ' ', osd.columns);
    if (osd.lines_used < osd.capacity) osd.lines_used++;
    osd.write_column = 0;
}

} // namespace

void osdresettext() {
    std::memset(osd.text, ' ', sizeof osd.text);
    osd.columns = 60;
    osd.capacity = OSD_TEXT_BYTES / osd.columns;
    osd.lines_used = 1;
    osd.write_column = 0;
    osd.scroll = 0;
    osd.rows = 20;
    osd.max_rows = 20;
    osd.scale = 1;
    osd.screen_width = 0;
    osd.input_width = osd.columns - 4;
}

void osdprinttext(const char* text) {
    osdinit();
    if (osd.log) std::fputs(text, osd.log);
    for (const char* p = text; *p; p++) {
        if (*p == '\r') {
            osd.write_column = 0;
        } else if (*p == '\n') {
            newline();
        } else {
            osd.text[osd.write_column++] = *p;
            if (osd.write_column >= osd.columns) newline();
        }
    }
}

void osdprint(const char* format, ...) {
    char text[OSD_PRINT_LIMIT + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    osdprinttext(text);
}

int osdlogopen(const char* name) {
    osdinit();
    if (osd.log) {
        std::fclose(osd.log);
        osd.log = nullptr;
    }
    if (!name) return -1;
    osd.log = std::fopen(name, "w");
    if (!osd.log) return -1;
    std::setvbuf(osd.log, nullptr, _IONBF, 0);
    return 0;
}

void osdresize(int width, int height) {
    osdinit();
    osd.screen_width = std::max(width, 0);
    osd.scale = std::clamp(osd_scale_hook ? osd_scale_hook(width, height) : 1, 1, OSD_SCALE_LIMIT);
    const int cell = 8 * osd.scale;
    // Tiny or huge screens still leave a usable buffer: at least one column and one row.
    int columns = std::clamp(width / cell - 1, 1, OSD_COLUMN_LIMIT);
    int capacity = OSD_TEXT_BYTES / columns;
    static char fresh[OSD_TEXT_BYTES];
    std::memset(fresh, ' ', sizeof fresh);
    int keep_lines = std::min(osd.capacity, capacity);
    int keep_columns = std::min(osd.columns, columns);
    for (int i = 0; i < keep_lines; i++) {
        std::memcpy(fresh + (size_t)i * columns, osd.text + (size_t)i * osd.columns, keep_columns);
    }
    std::memcpy(osd.text, fresh, sizeof fresh);
    osd.columns = columns;
    osd.capacity = capacity;
    osd.lines_used = std::min(osd.lines_used, capacity);
    osd.max_rows = std::max(height / cell - 2, 1);
    if ((int)osd.rows > osd.max_rows || (int)osd.rows < 1) osd.rows = osd.max_rows;
    osd.write_column = 0;
    osd.scroll = 0;
    osd.input_scroll = 0;
    osd.input_width = std::max(columns - 4, 1);
    osdinputview(); // a narrower view may have left the cursor outside it
}

int osdscale() {
    return osd.scale < 1 ? 1 : osd.scale;
}
