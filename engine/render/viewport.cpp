// The view window with its start bounds and the projection scale factors.
#include "engine/render/render.h"

#include "platform/platform.h"

// Derives from a window and the screen's shape the numbers that projection and column clipping
// work with. setviewport clamps the corners, stores the window, then calls setprojection, which
// reads view_width and so must run after it is set.
static_assert(VIEW_WIDTH_LIMIT >= VIDEO_WIDTH_LIMIT, "a view spans the widest mode");

namespace {

int32 recip32(int64 v) {
    // Gives 2^32 / v, the 16.16 reciprocal: 65536 yields 65536. Zero and results too large for 32
    // bits, such as v = 1, saturate.
    if (v == 0) return 0x7fffffff;
    int64 r = ((int64)1 << 32) / v;
    if (r > 0x7fffffff) return 0x7fffffff;
    if (r < -0x7fffffff) return -0x7fffffff;
    return (int32)r;
}

} // namespace

void setviewport(int32 x1, int32 y1, int32 x2, int32 y2) {
    // Keep the window inside what the per-column arrays can hold.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > x1 + VIEW_WIDTH_LIMIT - 1) x2 = x1 + VIEW_WIDTH_LIMIT - 1;
    // An inverted window becomes one column wide, so the division by view_width below never meets
    // zero.
    if (x2 < x1) x2 = x1;
    if (y2 < y1) y2 = y1;
    view_x1 = x1;
    view_y1 = y1;
    view_x2 = x2;
    view_y2 = y2;
    view_width = x2 - x1 + 1;
    view_height = y2 - y1 + 1;
    view_half_width = view_width >> 1;
    view_width_recip = ((int64)1 << 32) / view_width;
    view_bounds_fixed[0] = x1 << 12;
    view_bounds_fixed[1] = y1 << 12;
    view_bounds_fixed[2] = (x2 + 1) << 12;
    view_bounds_fixed[3] = (y2 + 1) << 12;
    int32 sw = screen_width > 0 ? screen_width : x2 + 1, sh = screen_height > 0 ? screen_height : y2 + 1;
    int64 range = 65536;
    // Wider than 4:3: the range grows as the width does, and the vertical scale with it.
    if (widescreen && (int64)sw * 3 > (int64)sh * 4) range = ((int64)sw * 3 * 65536) / ((int64)sh * 4);
    // At 1920 x 1080 with widescreen on, range is 87381 and the aspect 78642, practically the
    // 78643 of a 640 x 480 screen.
    setprojection((int32)range, (int32)(((int64)sh * 320 * range) / ((int64)sw * 200)));
    for (int x = 0; x < VIEW_WIDTH_LIMIT; x++) {
        if (x >= x1 && x <= x2) {
            start_top[x] = (int16)y1;
            start_bottom[x] = (int16)(y2 + 1);
        } else {
            start_top[x] = 1;
            start_bottom[x] = 0;
        }
    }
}

void setprojection(int32 range, int32 yaspect) {
    view_range = range;
    view_range_recip = recip32(range);
    y_aspect = yaspect;
    y_aspect_recip = recip32(yaspect);
    y_scale_by_width = (int32)(((int64)view_width * y_aspect) / 320);
    x_scale = view_width > 0 ? (int32)(((int64)320 * y_aspect_recip) / view_width) : 0;
}
