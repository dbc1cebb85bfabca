// Text drawing with the two built-in bitmap fonts at any whole scale, darkened areas and clipped
// lines on the 8-bit frame.
#include <algorithm>
#include <cstdlib>

#include "engine/classic/internal.h"
#include "engine/classic/screen.h"
#include "platform/platform.h"

// Writes text, shaded rectangles and lines straight into the 8-bit frame. Each function brackets
// its pixel access with framelock and frameunlock and draws nothing when frame_base is null after
// locking. Text and rectangles are cut to the screen, while lines are first clipped to the view
// window and then tested against the start bounds of each column. Rectangles and lines also need
// palette 0's shade table; text writes its colours directly.
void classictext(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small,
                 int32 scale) {
    if (!text) return;
    framelock();
    if (!frame_base) {
        frameunlock();
        return;
    }
    const FontTable& font = small ? font_small : font_large;
    const int32 s = std::clamp<int32>(scale, 1, TEXT_SCALE_LIMIT);
    // Small glyphs are 4 columns wide and start one scaled pixel to the left of x. The shift of
    // their bits below drops the leftmost stored column.
    const int32 width = small ? 4 : 8, first = small ? -s : 0;
    const uint8 fg = (uint8)colour, bg = (uint8)background;
    // Callers keep their text on the screen; pixels beyond it are dropped all the same, so that
    // a long line cannot write past the frame.
    for (const unsigned char* p = (const unsigned char*)text; *p; p++, x += width * s) {
        // x only grows along the string, so nothing after this character can be on the screen.
        if (x + first >= screen_width) break;
        const uint8* rows = font.glyph[*p];
        for (int32 r = 0; r < 8 * s; r++) {
            if (y + r < 0 || y + r >= screen_height) continue;
            uint8* dest = frame_base + row_offset[y + r];
            const uint8 bits = small ? (uint8)(rows[r / s] << 1) : rows[r / s];
            for (int32 i = 0; i < width * s; i++) {
                const int32 px = x + first + i;
                if (px < 0 || px >= screen_width) continue;
                // Each font bit covers s pixels: at scale 3, i = 0 to 2 test the top bit. A
                // negative background leaves the unset pixels as they were.
                if (bits & (0x80 >> (i / s)))
                    dest[px] = fg;
                else if (background >= 0)
                    dest[px] = bg;
            }
        }
    }
    frameunlock();
}

void classicshade(int32 x1, int32 y1, int32 x2, int32 y2, int32 shade) {
    if (!palette_lookups[0] || num_shades <= 0) return;
    // Shade is limited to the rows the table has, 256 bytes each.
    const uint8* table = palette_lookups[0] + 256 * std::clamp<int32>(shade, 0, num_shades - 1);
    framelock();
    if (frame_base) {
        x2 = std::min(x2, std::min(screen_width, bytes_per_line) - 1);
        y2 = std::min(y2, screen_height - 1);
        for (int32 y = std::max(y1, 0); y <= y2; y++) {
            uint8* row = frame_base + row_offset[y];
            for (int32 x = std::max(x1, 0); x <= x2; x++) row[x] = table[row[x]];
        }
    }
    frameunlock();
}

// End points have 12 fractional bits. The line is clipped against four edges, then stepped along
// its longer axis so that it has no gaps.
void classicline(int32 x1, int32 y1, int32 x2, int32 y2, int32 colour) {
    if (!palette_lookups[0]) return;
    const uint8 col = palette_lookups[0][colour & 255];
    int64 ax = x1, ay = y1, bx = x2, by = y2;
    const int64 wx1 = view_bounds_fixed[0], wy1 = view_bounds_fixed[1];
    const int64 wx2 = view_bounds_fixed[2], wy2 = view_bounds_fixed[3];
    // Clip to the window (right and bottom bounds exclusive), one edge at a time.
    auto clip = [](int64& px, int64& py, int64 qx, int64 qy, int64 bound, bool vertical, bool low) {
        // Moves only p, so each edge needs two calls with the ends swapped. False means both ends
        // are outside the same edge and the line is dropped. Where the division is reached the
        // ends lie on opposite sides of the bound, so the divisor is not zero.
        int64 v = vertical ? px : py, w = vertical ? qx : qy;
        if (low ? v >= bound : v < bound) return true;
        if (low ? w < bound : w >= bound) return false;
        const int64 b = low ? bound : bound - 1;
        // Far end points can be 2^32 apart on both axes: the product needs 128 bits.
        if (vertical) {
            py = py + (int64)((__int128)(qy - py) * (b - px) / (qx - px));
            px = b;
        } else {
            px = px + (int64)((__int128)(qx - px) * (b - py) / (qy - py));
            py = b;
        }
        return true;
    };
    if (!clip(ax, ay, bx, by, wx1, true, true) || !clip(bx, by, ax, ay, wx1, true, true)) return;
    if (!clip(ax, ay, bx, by, wx2, true, false) || !clip(bx, by, ax, ay, wx2, true, false)) return;
    if (!clip(ax, ay, bx, by, wy1, false, true) || !clip(bx, by, ax, ay, wy1, false, true)) return;
    if (!clip(ax, ay, bx, by, wy2, false, false) || !clip(bx, by, ax, ay, wy2, false, false)) return;

    const int64 dx = bx - ax, dy = by - ay;
    framelock();
    if (!frame_base) {
        frameunlock();
        return;
    }
    if (std::llabs(dy) > std::llabs(dx)) {
        if (dy < 0) std::swap(ax, bx), std::swap(ay, by);
        const int64 step = ((bx - ax) << 12) / (by - ay);
        // Rounding to the nearest row edge and stopping before r2 means two lines that meet at a
        // point do not both draw the shared row. For example, 10.25 starts at row 10 and 10.75 at
        // row 11.
        const int32 r1 = (int32)((ay + 2048) >> 12), r2 = (int32)((by + 2048) >> 12);
        // Moves the start from the end point to the centre of the first row, so the slope stays
        // exact for fractional ends.
        int64 x = ax + (((((int64)r1 << 12) + 2048 - ay) * step) >> 12);
        for (int32 r = r1; r < r2; r++, x += step) {
            const int32 px = (int32)(x >> 12);
            // The column range is tested first because px then indexes the start bounds.
            if (px < view_x1 || px > view_x2 || r < start_top[px] || r >= start_bottom[px]) continue;
            frame_base[row_offset[r] + px] = col;
        }
    } else if (dx != 0) {
        if (dx < 0) std::swap(ax, bx), std::swap(ay, by);
        const int64 step = ((by - ay) << 12) / (bx - ax);
        const int32 c1 = (int32)((ax + 2048) >> 12), c2 = (int32)((bx + 2048) >> 12);
        int64 y = ay + (((((int64)c1 << 12) + 2048 - ax) * step) >> 12);
        for (int32 c = c1; c < c2; c++, y += step) {
            const int32 py = (int32)(y >> 12);
            if (c < view_x1 || c > view_x2 || py < start_top[c] || py >= start_bottom[c]) continue;
            frame_base[row_offset[py] + c] = col;
        }
    }
    frameunlock();
}
