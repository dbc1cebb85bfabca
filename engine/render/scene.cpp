// The start of a scene: the camera both renderers draw from, its sector, the frame's clocks and
// shading factors; then the renderer selected by rendermode draws it. Also the mirror's camera,
// the tile animation and what the game learns from the visible-wall list.
#include "engine/geometry/geometry.h"
#include "engine/render/table.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

void renderscene(int32 x, int32 y, int32 z, int32 angle, int32 pitch, int32 sector) {
    cam_x = x;
    cam_y = y;
    cam_z = z;
    cam_angle = angle & 2047;
    scene_presented = 0;
    cam_sin = sine_table[cam_angle];
    cam_cos = sine_table[(cam_angle + 512) & 2047];
    cam_cos_range = (int32)(((int64)cam_cos * view_range) >> 16);
    cam_sin_range = (int32)(((int64)cam_sin * view_range) >> 16);
    int64 horizon = view_height / 2 + ((((int64)pitch - 100) * y_scale_by_width) >> 16);
    // Far beyond the window every row is sky or surface alike; the bound keeps row sums in range.
    horizon_row = (int32)(horizon < -(1 << 24) ? -(1 << 24) : horizon > (1 << 24) ? (1 << 24) : horizon);
    frame_clock = clockticks;
    anim_clock = clockticks;
    const int64 scale = ((int64)y_scale_by_width * view_range_recip) >> 16;
    frame_wall_factor = (int32)(((int64)vis_level * scale) >> 16);
    frame_sky_factor = (int32)(((int64)sky_vis_level * scale) >> 16);
    if (sector >= SECTOR_LIMIT) {
        cam_sector = (int16)(sector - SECTOR_LIMIT);
    } else {
        int16 s = (int16)sector;
        findsector(x, y, &s);
        cam_sector = s >= 0 ? s : (int16)sector;
    }
    if (auto f = renderslot(&Renderer::drawscene)) f();
}

void mirrorbegin(int32 x, int32 y, int32, int32 angle, int32, int wall, int32* outx, int32* outy,
                 int32* outangle) {
    if (wall < 0 || wall >= num_walls) return;
    const Wall& a = walls[wall];
    const Wall& b = walls[a.next_point];
    int64 dx = (int64)b.x - a.x, dy = (int64)b.y - a.y;
    int64 f = dx * dx + dy * dy;
    if (f == 0) return;
    int64 g = 2 * (((int64)y - a.y) * dy + ((int64)x - a.x) * dx);
    *outx = (int32)(2 * (int64)a.x + (int64)((__int128)dx * g / f) - x);
    *outy = (int32)(2 * (int64)a.y + (int64)((__int128)dy * g / f) - y);
    *outangle = (2 * vecangle((int32)dx, (int32)dy) - angle) & 2047;
    mirror_armed = true;
}

// The animation frame shown this scene (anim_clock is set from frame_clock by renderscene).
int tileanimated(int tile) {
    int r = tile + tileanimoffset(tile);
    return (r >= 0 && r < TILE_LIMIT) ? r : tile;
}

void visiblemasktilesmark(int first, int count) {
    for (int i = 0; i < num_visible_walls; i++) {
        const int w = vw_wall[i];
        if (w < 0 || w >= num_walls) continue;
        const int t = walls[w].mask_tile;
        if (t >= first && t < first + count) seenset(tile_drawn, t);
    }
}
