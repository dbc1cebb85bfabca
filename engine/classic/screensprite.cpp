// The drawing step of screen sprites: a tile placed anywhere on the 8-bit frame at any zoom and
// rotation, clipped to a rectangle and to the view's columns.
#include <algorithm>

#include "engine/classic/internal.h"
#include "engine/classic/screen.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

namespace {

// Narrows [lo, hi] to the k for which a0 + k * step lies inside [vmin, vmax].
void narrow(int64 a0, int64 step, int64 vmin, int64 vmax, int64& lo, int64& hi) {
    // A constant value is either inside for each k or for none; setting hi below lo makes the
    // range empty.
    if (step == 0) {
        if (a0 < vmin || a0 > vmax) hi = lo - 1;
        return;
    }
    int64 k1, k2;
    if (step > 0) {
        // Negating both sides of a floor division rounds up. With a0 = -5, step 3 and vmin 0 this
        // gives k1 = 2, the first k whose value (1) is not below vmin.
        k1 = -floordiv(-(vmin - a0), step); // ceil
        k2 = floordiv(vmax - a0, step);
    } else {
        // With a falling value the upper limit decides the first k and the lower limit the last.
        k1 = -floordiv(-(vmax - a0), step);
        k2 = floordiv(vmin - a0, step);
    }
    lo = std::max(lo, k1);
    hi = std::min(hi, k2);
}

// Maps the tile's corners to the screen for a bounding box, then walks the box column by column
// with the inverse mapping, so each covered pixel is written once. Positions and zoom are 16.16,
// and a zoom of 65536 is one pixel per texel before any scaling.
void drawsprite(const QueuedScreenSprite& e) {
    if (e.tile < 0 || e.tile >= TILE_LIMIT) return;
    const int tile = tileanimated(e.tile);
    const int32 w = tile_width[tile], h = tile_height[tile];
    if (w <= 0 || h <= 0 || e.zoom <= 16 || !palette_lookups[0]) return;
    int64 x = e.x, y = e.y, zoom = e.zoom;
    const uint8 flags = e.flags;
    const bool aspect = (flags & SS_SCALE320) || !(flags & SS_WHOLESCREEN);

    if (flags & SS_SCALE320) {
        // Coordinates of the 320 by 200 layout are taken relative to its centre, so that scaling
        // keeps the centre in place.
        x -= (int64)160 << 16;
        y -= (int64)100 << 16;
        if (!(flags & SS_WHOLESCREEN)) {
            // The + 2 puts the centre on a pixel centre: a clip range of 0 to 319 gives 321 *
            // 32768, which is 160.5 pixels.
            x = (int64)(e.clip_x1 + e.clip_x2 + 2) * 32768 + x * view_width / 320;
            y = (int64)(e.clip_y1 + e.clip_y2 + 2) * 32768 + ((y * y_scale_by_width) >> 16);
            zoom = (zoom * y_scale_by_width) >> 16;
        } else {
            const int64 sw = (int64)screen_width * y_aspect / 320;
            x = x * screen_width / 320 + (int64)screen_width * 32768 + 32768;
            y = ((y * sw) >> 16) + (int64)(screen_height + 1) * 32768;
            zoom = (zoom * sw) >> 16;
        }
    }
    // Tested again because scaling can shrink the zoom, which is a divisor below.
    if (zoom <= 16) return;

    int32 cx1 = std::max(e.clip_x1, 0), cy1 = std::max(e.clip_y1, 0);
    int32 cx2 = std::min(e.clip_x2, screen_width - 1), cy2 = std::min(e.clip_y2, screen_height - 1);
    // start_top and start_bottom are read per column in this case, so the column must stay within
    // the view's width limit.
    if (!(flags & SS_WHOLESCREEN)) cx2 = std::min(cx2, VIEW_WIDTH_LIMIT - 1);
    if (cx2 < cx1 || cy2 < cy1) return;

    // Anchor texel point and the forward mapping texel -> screen (16.16).
    int64 ox = 0, oy = 0;
    // Without SS_TOPLEFT the anchor is the tile's middle shifted by the tile's own offset.
    if (!(flags & SS_TOPLEFT)) {
        ox = tilexoffset(tile) + w / 2;
        oy = tileyoffset(tile) + h / 2;
    }
    // Rows are mirrored when texels are fetched, so the anchor row is mirrored to match.
    if (flags & SS_FLIPY) oy = h - oy;
    const int64 cosv = sine_table[(e.angle + 512) & 2047], sinv = sine_table[e.angle & 2047];
    const int64 c = (cosv * zoom) >> 14, s = (sinv * zoom) >> 14;
    const int64 cx = aspect ? (c * y_aspect_recip) >> 16 : c;
    const int64 sx = aspect ? (s * y_aspect_recip) >> 16 : s;
    const int64 cu[4] = {0, w, w, 0}, cv[4] = {0, 0, h, h};
    int64 minx = INT64_MAX, maxx = INT64_MIN, miny = INT64_MAX, maxy = INT64_MIN;
    for (int i = 0; i < 4; i++) {
        int64 px = x + (cu[i] - ox) * cx - (cv[i] - oy) * sx;
        int64 py = y + (cu[i] - ox) * s + (cv[i] - oy) * c;
        minx = std::min(minx, px), maxx = std::max(maxx, px);
        miny = std::min(miny, py), maxy = std::max(maxy, py);
    }
    if (maxy < (int64)cy1 << 16 || miny >= (int64)(cy2 + 1) << 16 || maxx < (int64)cx1 << 16 ||
        minx >= (int64)(cx2 + 1) << 16)
        return;
    // Columns and rows whose centres the bounding box can hold.
    const int32 bx1 = (int32)std::max<int64>(cx1, (minx - 32768) >> 16);
    const int32 bx2 = (int32)std::min<int64>(cx2, (maxx + 32768) >> 16);
    const int32 by1 = (int32)std::max<int64>(cy1, (miny - 32768) >> 16);
    const int32 by2 = (int32)std::min<int64>(cy2, (maxy + 32768) >> 16);
    if (bx2 < bx1 || by2 < by1) return;

    if (!tileready(tile)) return;
    const uint8* pixels = tile_pixels[tile];
    const uint8* shades = shadetable(e.palette) + 256 * clampshade(e.shade);

    // Inverse mapping: texel steps per screen column and row (16.16 texels).
    const int64 z = ((int64)1 << 32) / zoom;
    // At angle 0 a zoom of 131072 makes z 32768, half a texel per pixel. The aspect correction
    // here undoes the one applied to cx and sx, so both must change together.
    int64 ux = (cosv * z) >> 14, vx = -((sinv * z) >> 14);
    if (aspect) {
        ux = (ux * y_aspect) >> 16;
        vx = (vx * y_aspect) >> 16;
    }
    const int64 uy = (sinv * z) >> 14, vy = (cosv * z) >> 14;
    const int64 umax = ((int64)w << 16) - 1, vmax = ((int64)h << 16) - 1;
    const bool flipy = flags & SS_FLIPY;
    // Translucent wins over opaque. Mode 0 writes each texel, mode 1 skips index 255, and mode 2
    // skips 255 and blends the rest with the pixel already in the frame.
    const int mode = (flags & SS_TRANSLUCENT) ? 2 : (flags & SS_OPAQUE) ? 0 : 1;
    const bool source_first = flags & SS_SOURCEFIRST;
    const uint8* blends = translucency_table;
    if (mode == 2 && !blends) return;

    for (int32 px = bx1; px <= bx2; px++) {
        int64 lo = by1, hi = by2;
        if (!(flags & SS_WHOLESCREEN)) {
            lo = std::max<int64>(lo, start_top[px]);
            hi = std::min<int64>(hi, start_bottom[px] - 1);
        }
        if (lo > hi) continue;
        const int64 dx = (int64)px * 65536 + 32768 - x;
        const int64 dy0 = (int64)lo * 65536 + 32768 - y;
        // Texel position at the centre of the column's first pixel, measured from the anchor.
        const int64 u0 = (ox << 16) + ((dx * ux + dy0 * uy) >> 16);
        const int64 v0 = (oy << 16) + ((dx * vx + dy0 * vy) >> 16);
        int64 k1 = 0, k2 = hi - lo;
        // Cuts the run to the rows whose texel lies inside the tile on both axes, so the inner
        // loop needs no test for leaving it.
        narrow(u0, uy, 0, umax, k1, k2);
        narrow(v0, vy, 0, vmax, k1, k2);
        uint8* dest = frame_base + row_offset[lo + k1] + px;
        int64 u = u0 + k1 * uy, v = v0 + k1 * vy;
        for (int64 k = k1; k <= k2; k++, u += uy, v += vy, dest += bytes_per_line) {
            int64 tu = std::clamp<int64>(u >> 16, 0, w - 1);
            int64 tv = std::clamp<int64>(v >> 16, 0, h - 1);
            if (flipy) tv = h - 1 - tv;
            // Tiles are stored column after column, hence the height as the stride.
            const uint8 t = pixels[tu * h + tv];
            if (mode == 0) {
                *dest = shades[t];
            } else if (t != 255) {
                if (mode == 1)
                    *dest = shades[t];
                else
                    *dest = source_first ? blends[shades[t] * 256 + *dest] : blends[*dest * 256 + shades[t]];
            }
        }
        if (((px - bx1) & 31) == 31) periodiccall();
    }
    periodiccall();
}

} // namespace

void classicscreensprite(const QueuedScreenSprite* entry) {
    if (!entry) return;
    framelock();
    if (frame_base) drawsprite(*entry);
    frameunlock();
}
