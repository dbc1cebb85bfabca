// The classic renderer's per-view lookup tables, its part of a mode change (row tables and the
// kernels' row pitch) and the clears of the 8-bit frame buffer.
#include "engine/classic/view.h"

#include <cstdlib>
#include <cstring>

#include "engine/classic/kernels.h"
#include "engine/world/hooks.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

int32* row_distance;
int32 row_block_height;
int32* row_distance_scaled;
int32 column_angle[VIEW_WIDTH_LIMIT];
uint32 distance_recip[65536];
static_assert(((uint64)VIEW_WIDTH_LIMIT << 20) <= 0xffffffffull);
int32 voxel_near_bound, voxel_far_bound;

namespace {

int32* row_block;
bool tables_stale = true;
int32 built_yar, built_width, built_range;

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
    for (int32 i = 1; i < 65536; i++) distance_recip[i] = (uint32)(((int64)view_width << 20) / i);
    voxel_near_bound = view_width * 2100;
    voxel_far_bound = 0x3FF00000;
}

int classicmodereset() {
    // The kernels follow every pitch the platform's frame buffer takes.
    pitch_hook = pitchchanged;
    if (!rowblockensure(screen_height)) return -1;
    tables_stale = true;
    // A new video mode's pitch is known once the frame has been locked; a caller's buffer comes
    // with its own.
    if (!offscreen_rendering) {
        framelock();
        frameunlock();
    }
    kernelsetpitch(bytes_per_line);
    return 0;
}

void classicstop() {
    std::free(row_block);
    row_block = nullptr;
    row_block_height = 0;
    row_distance = row_distance_scaled = nullptr;
    tables_stale = true;
}

void classicclear(int32 colour, int32 whole) {
    framelock();
    if (frame_base && whole) {
        std::memset(frame_base, colour & 255, (size_t)bytes_per_line * screen_height);
    } else if (frame_base) {
        for (int32 y = view_y1; y <= view_y2; y++)
            std::memset(frame_base + row_offset[y] + view_x1, colour & 255, view_width);
    }
    frameunlock();
    periodiccall();
}
