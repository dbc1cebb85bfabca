// The scroll-back buffer: printing with wrap, new lines, re-laying the buffer out for a
// new screen size, and the log file every print is copied to.
#include "console/osdstate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void newline(bool wrapped) {
    // Rows from lines_used on hold only blanks, so only the used ones need to move.
    const int moved = osd.lines_used < osd.capacity ? osd.lines_used : osd.capacity - 1;
    std::memmove(osd.text + osd.columns, osd.text, (size_t)moved * osd.columns);
    std::memmove(osd.continued + 1, osd.continued, (size_t)moved);
    std::memset(osd.text, ' ', osd.columns);
    osd.continued[0] = wrapped;
    if (osd.lines_used < osd.capacity) osd.lines_used++;
    osd.write_column = 0;
}

void put(char c) {
    osd.text[osd.write_column++] = c;
    if (osd.write_column >= osd.columns) newline(true);
}

// The used lines laid out again at the current width, oldest first, each printed line (its
// wrapped pieces joined) wrapped anew, so that a narrower console loses none of its text.
// `text` and `continued` hold the lines as they were, `columns` wide.
void rewrap(const char* text, const bool* continued, int columns, int used, int write_column) {
    for (int i = used - 1; i >= 0; i--) {
        const char* line = text + (size_t)i * columns;
        // A piece that went on into the next keeps its every column; the last piece of a printed
        // line ends at its last character (the newest at the write position too).
        int length = columns;
        if (i == 0 || !continued[i - 1]) {
            while (length > 0 && line[length - 1] == ' ') length--;
            if (i == 0) length = std::max(length, std::min(write_column, columns));
        }
        for (int k = 0; k < length; k++) put(line[k]);
        if (i > 0 && !continued[i - 1]) newline(false);
    }
}

} // namespace

void osdresettext() {
    std::memset(osd.text, ' ', sizeof osd.text);
    std::memset(osd.continued, 0, sizeof osd.continued);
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
            newline(false);
        } else {
            put(*p);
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
    // At a new width the lines as they were are laid out again; at the same width they stay.
    if (columns != osd.columns) {
        static char old_text[OSD_TEXT_BYTES];
        static bool old_continued[OSD_TEXT_BYTES];
        const int old_columns = osd.columns, used = osd.lines_used, write_column = osd.write_column;
        std::memcpy(old_text, osd.text, sizeof old_text);
        std::memcpy(old_continued, osd.continued, sizeof old_continued);
        std::memset(osd.text, ' ', sizeof osd.text);
        std::memset(osd.continued, 0, sizeof osd.continued);
        osd.columns = columns;
        osd.capacity = OSD_TEXT_BYTES / columns;
        osd.lines_used = 1;
        osd.write_column = 0;
        rewrap(old_text, old_continued, old_columns, used, write_column);
    }
    osd.max_rows = std::max(height / cell - 2, 1);
    if ((int)osd.rows > osd.max_rows || (int)osd.rows < 1) osd.rows = osd.max_rows;
    osd.scroll = 0;
    osd.input_scroll = 0;
    osd.input_width = std::max(columns - 4, 1);
    osdinputview(); // a narrower view may have left the cursor outside it
}

int osdscale() {
    return osd.scale < 1 ? 1 : osd.scale;
}
