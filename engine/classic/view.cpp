// View window, projection, per-view lookup tables, palette brightness, clears and the video
// mode change of the classic renderer.
#include "engine/classic/view.h"

#include <cstdlib>
#include <cstring>

#include "engine/classic/kernels.h"
#include "engine/world/hooks.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

int32 screen_width, screen_height, screen_bpp;
uint8 screen_fullscreen;
int32 mode_ready;
int32 rendermode;

int32 view_x1, view_y1, view_x2, view_y2;
int32 view_width, view_height, view_half_width;
int64 view_width_recip;
int32 view_bounds_fixed[4];
int16 start_top[VIEW_WIDTH_LIMIT];
int16 start_bottom[VIEW_WIDTH_LIMIT];

int32 view_range, view_range_recip;
int32 y_aspect, y_aspect_recip;
int32 y_scale_by_width, x_scale;

int32* row_distance;
int32 row_block_height;
int32* row_distance_scaled;
int32 column_angle[VIEW_WIDTH_LIMIT];
int32 distance_recip[65536];
int32 voxel_near_bound, voxel_far_bound;

int32 brightness;
uint8 palette_rgb[256][4];

void (*screenspritedraw_hook)(const QueuedScreenSprite* entry);
void (*consoledraw_hook)();
void (*polypalette_hook)();
void (*polytilechanged_hook)(int tile);
void (*polymodereset_hook)();
void (*polyclear_hook)(int32 colour, int whole_screen);

namespace {

int32* row_block;
bool tables_stale = true;
int32 built_yar, built_width, built_range;
const uint8* current_palette = base_palette;

int32 recip32(int64 v) {
    if (v == 0) return 0x7fffffff;
    int64 r = ((int64)1 << 32) / v;
    if (r > 0x7fffffff) return 0x7fffffff;
    if (r < -0x7fffffff) return -0x7fffffff;
    return (int32)r;
}

bool rowblockensure(int32 height) {
    if (row_block && row_block_height == height) return true;
    std::free(row_block);
    row_block = (int32*)std::malloc((size_t)32 * (height > 0 ? height : 1));
    row_block_height = row_block ? height : 0;
    row_distance = row_block;
    row_distance_scaled = row_block ? row_block + 4 * height : nullptr;
    tables_stale = true;
    return row_block != nullptr;
}

void pitchchanged(int32 pitch) {
    kernelsetpitch(pitch);
}

} // namespace

void setviewport(int32 x1, int32 y1, int32 x2, int32 y2) {
    // Keep the window inside what the per-column arrays can hold.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > x1 + VIEW_WIDTH_LIMIT - 1) x2 = x1 + VIEW_WIDTH_LIMIT - 1;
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
    setprojection(65536, (int32)(((int64)sh * 320 * 65536) / ((int64)sw * 200)));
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

void viewtablesrebuild() {
    // Off-screen targets can be taller than the screen; the tables cover both.
    int32 h = screen_height > view_y2 + 1 ? screen_height : view_y2 + 1;
    if (!rowblockensure(h > row_block_height ? h : row_block_height)) return;
    if (!tables_stale && built_yar == y_aspect_recip && built_width == view_width &&
        built_range == view_range)
        return;
    tables_stale = false;
    built_yar = y_aspect_recip;
    built_width = view_width;
    built_range = view_range;

    h = row_block_height;
    const int32 c = 2 * h;
    const int64 denom = (int64)y_aspect_recip * 320;
    for (int32 i = 0; i < 4 * h; i++) {
        if (i == c - 1) {
            row_distance[i] = 1 << 29;
            row_distance_scaled[i] = denom ? (int32)(((int64)1 << 43) / denom) : 0;
            continue;
        }
        int32 rd = (1 << 28) / (i - c + 1);
        row_distance[i] = rd;
        int64 a = rd < 0 ? -(int64)rd : rd;
        row_distance_scaled[i] = denom ? (int32)((a * 16384) / denom) : 0;
    }

    const int64 step = ((int64)view_range * 320 * view_width_recip) >> 32;
    int64 d = (int64)640 * 65536 - step * view_width / 2;
    for (int32 x = 0; x < view_width; x++, d += step) {
        int64 i = d >> 16;
        if (i < 0) i = 0;
        if (i > 1278) i = 1278;
        int64 a0 = arctan_table[i], a1 = arctan_table[i + 1];
        column_angle[x] = (int32)((a0 + (((a1 - a0) * (d & 65535)) >> 16)) >> 6);
    }

    distance_recip[0] = 0;
    for (int32 i = 1; i < 65536; i++) distance_recip[i] = (int32)(((int64)view_width << 20) / i);
    voxel_near_bound = view_width * 2100;
    voxel_far_bound = 0x3FF00000;
}

void applybrightness(int32 level, const uint8* palette, int32 flags) {
    if (!(flags & BRIGHT_KEEP_LEVEL)) {
        if (level < 0) level = 0;
        if (level > 14) level = 15;
        brightness = level;
    }
    if (palette) current_palette = palette;
    for (int i = 0; i < 256; i++) {
        for (int k = 0; k < 3; k++) {
            int c = current_palette[i * 3 + k] & 63;
            palette_rgb[i][k] = brightness_table[brightness * 256 + 4 * c];
        }
        palette_rgb[i][3] = 0;
    }
    std::memcpy(palette_fade, palette_rgb, sizeof palette_rgb);
    if (!(flags & BRIGHT_NO_DEVICE)) videosetpalette(0, 256);
    if (rendermode == 3 && !(flags & BRIGHT_NO_POLY) && polypalette_hook) polypalette_hook();
}

void fillviewwindow(int32 colour) {
    if (mode_ready != MODE_READY) return;
    if (rendermode == 3 && !frame_base && !offscreen_rendering) {
        if (polyclear_hook) polyclear_hook(colour, 0);
        periodiccall();
        return;
    }
    framelock();
    if (frame_base)
        for (int32 y = view_y1; y <= view_y2; y++)
            std::memset(frame_base + row_offset[y] + view_x1, colour & 255, view_width);
    frameunlock();
    periodiccall();
}

void fillscreen(int32 colour) {
    if (mode_ready != MODE_READY && !frame_base) {
        periodiccall();
        return;
    }
    if (rendermode == 3 && !offscreen_rendering) {
        if (polyclear_hook) polyclear_hook(colour, 1);
        periodiccall();
        return;
    }
    framelock();
    if (frame_base) std::memset(frame_base, colour & 255, (size_t)bytes_per_line * screen_height);
    frameunlock();
    periodiccall();
}

int changevideomode(int32 fullscreen, int32 width, int32 height, int32 bpp) {
    if (mode_ready == MODE_READY && !videoinvalidatepending() && fullscreen == screen_fullscreen &&
        width == screen_width && height == screen_height && bpp == screen_bpp)
        return 0;
    pitch_hook = pitchchanged;
    int32 prevbpp = screen_bpp;
    if (videomodeset(width, height, bpp, fullscreen) != 0) return -1;
    if (bpp > 8)
        rendermode = 3;
    else if (bpp == 8 && prevbpp > 8)
        rendermode = 0;
    // The platform may round the size; the mode it chose is what we draw into.
    screen_width = video_width > 0 ? video_width : width;
    screen_height = video_height > 0 ? video_height : height;
    screen_bpp = bpp;
    screen_fullscreen = (uint8)(fullscreen != 0);
    if (!rowblockensure(screen_height)) return -1;
    tables_stale = true;
    framelock();
    frameunlock();
    kernelsetpitch(bytes_per_line);
    mode_ready = MODE_READY;
    setviewport(0, 0, screen_width - 1, screen_height - 1);
    fillscreen(0);
    applybrightness(brightness, current_palette, BRIGHT_ALL);
    if (rendermode == 3 && polymodereset_hook) polymodereset_hook();
    return 0;
}

void viewshutdown() {
    std::free(row_block);
    row_block = nullptr;
    row_block_height = 0;
    row_distance = row_distance_scaled = nullptr;
    tables_stale = true;
    mode_ready = 0;
}

void viewsetbuffer(uint8* base, int32 width, int32 height, int32 pitch) {
    pitch_hook = pitchchanged;
    screen_width = width;
    screen_height = height;
    screen_bpp = 8;
    offscreen_rendering = 1;
    frame_base = base;
    bytes_per_line = pitch;
    for (int32 i = 0; i <= height && i < ROW_OFFSET_LIMIT; i++) row_offset[i] = i * pitch;
    kernelsetpitch(pitch);
    rowblockensure(height);
    mode_ready = MODE_READY;
    setviewport(0, 0, width - 1, height - 1);
}
