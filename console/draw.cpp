// Drawing the open console over the finished frame through the engine's hooks: the frame
// darkened behind it, the newest text rows at the bottom, then the input line with its markers
// and cursor, in cells of 8 pixels times the console's scale.
#include "console/osdstate.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>

void (*osd_text_hook)(int x, int y, const char* text, int colour, int scale) = nullptr;
int (*osd_colour_hook)() = nullptr;
void (*osd_backdrop_hook)(int x1, int y1, int x2, int y2) = nullptr;
int (*osd_scale_hook)(int width, int height) = nullptr;

namespace {

// Without a palette to ask, the last entry stands in.
constexpr int FALLBACK_COLOUR = 255;

void drawat(int column, int row, const char* text, int length, int colour) {
    char cut[OSD_PRINT_LIMIT + 1];
    length = std::clamp(length, 0, OSD_PRINT_LIMIT);
    std::memcpy(cut, text, length);
    cut[length] = 0;
    const int s = osdscale();
    osd_text_hook(8 * s * column, 8 * s * row, cut, colour, s);
}

} // namespace

int osdbrightest(const std::uint8_t* rgb, int count, int stride) {
    int best = 0;
    int best_sum = -1;
    for (int i = 0; i < count; i++) {
        const std::uint8_t* c = rgb + (size_t)i * stride;
        int sum = c[0] + c[1] + c[2];
        if (sum > best_sum) {
            best = i;
            best_sum = sum;
        }
    }
    return best;
}

void osddraw() {
    if (!osd.initialised || !osd.visible) return;
    // Characters the platform queued after their key event are shown this frame, except the
    // console key's own character when nothing else was pressed since it opened the console.
    if (osd.drop_typed) {
        osd.drop_typed = false;
        keyclearchars();
    } else {
        osdtypepending();
    }
    if (!osd_text_hook) return;
    if (osd.colour < 0 && osd_colour_hook) osd.colour = osd_colour_hook();
    int colour = osd.colour < 0 ? FALLBACK_COLOUR : osd.colour;
    int rows = (int)osd.rows;
    // The text rows and the input row, with a quarter of a cell below so that the input line
    // does not end on the view.
    const int cell = 8 * osdscale();
    const int right = std::max(osd.screen_width, cell * (osd.columns + 1)) - 1;
    if (osd_backdrop_hook) osd_backdrop_hook(0, 0, right, cell * (rows + 1) + cell / 4 - 1);
    int shown = std::min(osd.lines_used - osd.scroll, rows);
    for (int k = 0; k < shown; k++) {
        drawat(0, rows - 1 - k, osd.text + (size_t)(osd.scroll + k) * osd.columns, osd.columns, colour);
    }
    if (osd.caps) drawat(0, rows, "C", 1, colour);
    if (osd.shift) drawat(1, rows, "H", 1, colour);
    drawat(2, rows, ">", 1, colour);
    int visible = std::min(osd.input_length - osd.input_scroll, osd.input_width);
    if (visible > 0) drawat(3, rows, osd.input + osd.input_scroll, visible, colour);
    drawat(3 + osd.cursor - osd.input_scroll, rows, osd.overwrite ? "#" : "_", 1, colour);
}
