// The overhead line map: edges between sectors of different height, solid walls, and the seen
// sprites as arrows, lines, boxes or (over the textured map) their tiles, all turned so that the
// viewer looks up the screen. Only what the player has seen is drawn.
#include <cstdlib>

#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "game/loop/interp.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/view/view.h"

namespace {

constexpr int32 EDGE_COLOUR_LINES = 152, EDGE_COLOUR_TEXTURED = 12, WALL_COLOUR = 24;
constexpr int32 SPRITE_COLOUR = 56, BLOCKING_COLOUR = 248, OWN_COLOUR = 31;

// The map's turn and scale: a rotation already multiplied by the zoom, a second copy scaled by
// y_aspect for the vertical axis, and the world point that lands on the map centre.
struct Transform {
    int64 xv, yv, xv2, yv2;
    int32 cx, cy;
};
// drawlinemap must fill this before any pass calls toscreen.
Transform tf;

inline int32 sh16(int64 a, int64 b) {
    return (int32)((a * b) >> 16);
}

// Results are in 4096ths of a pixel. The centre comes in half pixels, hence the 2048: a centre of
// 321 gives 657408, which is pixel 160.5.
void toscreen(int64 x, int64 y, int32& sx, int32& sy) {
    const int64 dx = x - tf.cx, dy = y - tf.cy;
    sx = (int32)((int64)mapcentrex2() * 2048 + (int32)((dx * tf.xv - dy * tf.yv) >> 16));
    sy = (int32)((int64)mapcentrey2() * 2048 + (int32)((dx * tf.yv2 + dy * tf.xv2) >> 16));
}

void worldline(int64 x1, int64 y1, int64 x2, int64 y2, int32 colour) {
    int32 a, b, c, d;
    toscreen(x1, y1, a, b);
    toscreen(x2, y2, c, d);
    drawline(a, b, c, d, colour);
}

inline bool edgeflags(int16 f) {
    return (f & 0x30) != 0;
}

void edges(int mode) {
    for (int s = 0; s < num_sectors; s++) {
        const Sector& sec = sectors[s];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count && w < num_walls; w++) {
            const Wall& wl = walls[w];
            const int nw = wl.other_wall;
            if (nw < 0 || nw >= num_walls || !seenget(wall_seen, w)) continue;
            // When both sides are seen, the wall with the higher number draws the shared edge: of
            // walls 5 and 9, 5 is skipped and 9 draws. If 9 is unseen, 5 draws it.
            if (nw > w && seenget(wall_seen, nw)) continue;
            const int t = wl.other_sector;
            if (t < 0 || t >= num_sectors) continue;
            const Sector& ts = sectors[t];
            const bool flagged = edgeflags(wl.flags) || edgeflags(walls[nw].flags);
            // Equal floors and ceilings give no line unless either side has a bit of 0x30 set.
            if (ts.ceil_z == sec.ceil_z && ts.floor_z == sec.floor_z && !flagged) continue;
            int32 colour = EDGE_COLOUR_LINES;
            if (mode == 2) {
                const bool open = sec.floor_z != sec.ceil_z && ts.floor_z != ts.ceil_z;
                // Over the textured map, a step in the ceiling alone gets no line between two open
                // sectors. Where a sector's floor and ceiling meet, the edge still goes on to the
                // floor tile and shade test.
                if (open && !flagged && sec.floor_z == ts.floor_z) continue;
                if (sec.floor_tile != ts.floor_tile || sec.floor_shade != ts.floor_shade) continue;
                colour = EDGE_COLOUR_TEXTURED;
            }
            // A next_point out of range falls back to the wall itself, which gives a line of no
            // length rather than a read outside the array.
            const Wall& np = walls[wl.next_point >= 0 && wl.next_point < num_walls ? wl.next_point : w];
            worldline(wl.x, wl.y, np.x, np.y, colour);
        }
    }
}

// Sprites whose status is outside 0 to 12, or whose mask is negative, stay at their current
// position; the others are placed between sprite_prev and that position.
void spriteposition(int i, int32 fraction, int32& x, int32& y) {
    const Sprite& sp = sprites[i];
    x = sp.x;
    y = sp.y;
    if (sp.status < 0 || sp.status >= 13) return;
    const int32 m = status_interp_mask[sp.status];
    if (m < 0) return;
    // A mask of 0 uses the tick fraction directly. Otherwise the move is spread over m + 1 ticks,
    // staggered by sprite number: with m 3, two ticks gone and fraction 32768, f is (131072 +
    // 32768) / 4 = 40960, or 5/8 of the way.
    const int32 f =
        m == 0
            ? fraction
            : (int32)(((int64)(((uint32)tick_count - (uint32)i) & (uint32)m) * 65536 + fraction) / (m + 1));
    x = interpvalue(sprite_prev[i].x, sp.x, f);
    y = interpvalue(sprite_prev[i].y, sp.y, f);
}

void spritelines(int viewer, int mode, int32 zoom, int16 angle, int32 fraction) {
    const int own = viewer >= 0 && viewer < PLAYER_LIMIT ? players[viewer].body : -1;
    for (int s = 0; s < num_sectors; s++) {
        // The guard ends the walk after SPRITE_LIMIT steps even if the sector's chain loops.
        int guard = 0;
        for (int i = sector_sprite_head[s]; i >= 0 && i < SPRITE_LIMIT && guard < SPRITE_LIMIT;
             i = next_in_sector[i], guard++) {
            const Sprite& sp = sprites[i];
            if (!seenget(sprite_seen, i) || (sp.flags & SPR_INVISIBLE)) continue;
            int32 colour = (sp.flags & SPR_BLOCK) ? BLOCKING_COLOUR : SPRITE_COLOUR;
            if (i == own) colour = OWN_COLOUR;
            int32 x, y;
            spriteposition(i, fraction, x, y);
            const int tile = sp.tile >= 0 && sp.tile < TILE_LIMIT ? sp.tile : 0;
            switch (sp.flags & SPR_ORIENT_MASK) {
            case SPR_FACE: {
                if (mode == 1) {
                    const int64 dx = sine_table[sp.angle & 2047] >> 7,
                                dy = sine_table[(sp.angle + 512) & 2047] >> 7;
                    int32 p = (int32)((dy * tf.xv - dx * tf.yv) >> 16),
                          q = (int32)((dy * tf.yv + dx * tf.xv) >> 16);
                    // The viewer's own arrow points straight up whatever the sprite's angle; at
                    // zoom 1024 q is -32768, eight pixels.
                    if (i == own) p = 0, q = -32 * zoom;
                    const int32 p2 = sh16(p, y_aspect), q2 = sh16(q, y_aspect);
                    int32 cx, cy;
                    toscreen(x, y, cx, cy);
                    // The shaft runs from tail to tip through the sprite's position; the other two
                    // lines join the tip from points a quarter turn to either side of that
                    // position.
                    drawline(cx - p, cy - q2, cx + p, cy + q2, colour);
                    drawline(cx - q, cy + p2, cx + p, cy + q2, colour);
                    drawline(cx + q, cy - p2, cx + p, cy + q2, colour);
                } else if (seenget(map_visited, s) && zoom > 96) {
                    int32 cx, cy;
                    int16 a = (int16)((sp.angle - angle) & 2047);
                    if (i == own) {
                        // The viewer's tile stays upright at the map centre, so neither its angle
                        // nor interpolation moves it.
                        cx = mapcentrex2() * 2048;
                        cy = mapcentrey2() * 2048;
                        a = 0;
                    } else {
                        toscreen(x, y, cx, cy);
                    }
                    // A scale of 65536 is the tile's natural size: repeat_y 64 at zoom 1024 gives
                    // it when y_aspect is 65536.
                    const int32 z =
                        (int32)(((int64)(int32)((uint32)sp.repeat_y * (uint32)zoom) * y_aspect) >> 16);
                    drawscreensprite(cx << 4, cy << 4, z, a, sp.tile, sp.shade, sp.palette,
                                     (sp.flags & SPR_TRANSLUCENT) ? SS_TRANSLUCENT : 0, view_x1, view_y1,
                                     view_x2, view_y2);
                }
                break;
            }
            case SPR_WALL: {
                // The tile's offset is a signed byte, so 200 reads as -56; a flip mirrors the sum
                // of it and the sprite's own offset.
                int64 k = (int8)((tile_anim[tile] >> 8) & 255) + sp.offset_x;
                if (sp.flags & SPR_FLIPX) k = -k;
                const int64 w = tile_width[tile];
                const int64 ex = (int64)sine_table[sp.angle & 2047] * sp.repeat_x;
                const int64 ey = (int64)sine_table[(sp.angle - 512) & 2047] * sp.repeat_x;
                const int64 h = (w >> 1) + k;
                // The line lies across the sprite's heading. With width 64 and k 4 it starts 36
                // columns back from the position and ends 28 beyond it.
                const int64 x1 = x - ((ex * h) >> 16), y1 = y - ((ey * h) >> 16);
                worldline(x1, y1, x1 + ((ex * w) >> 16), y1 + ((ey * w) >> 16), colour);
                break;
            }
            case SPR_FLOOR: {
                if (mode != 1) break;
                int64 xo = (int8)((tile_anim[tile] >> 8) & 255) + sp.offset_x;
                int64 yo = (int8)((tile_anim[tile] >> 16) & 255) + sp.offset_y;
                if (sp.flags & SPR_FLIPX) xo = -xo;
                if (sp.flags & SPR_FLIPY) yo = -yo;
                const int64 c = sine_table[(sp.angle + 512) & 2047], sn = sine_table[sp.angle & 2047];
                const int64 W = tile_width[tile], H = tile_height[tile];
                const int64 dax = ((W >> 1) + xo) * sp.repeat_x, day = ((H >> 1) + yo) * sp.repeat_y;
                const int64 l = W * sp.repeat_x, l2 = H * sp.repeat_y;
                // The first corner lies half the size plus the offset away from the position; the
                // others step back by the full width and height, in an order that walks round the
                // outline.
                const int64 x1 = x + ((sn * dax + c * day) >> 16), y1 = y + ((sn * day - c * dax) >> 16);
                const int64 x2 = x1 - ((sn * l) >> 16), y2 = y1 + ((c * l) >> 16);
                const int64 x3 = x2 - ((c * l2) >> 16), y3 = y2 - ((sn * l2) >> 16);
                const int64 x4 = x1 - ((c * l2) >> 16), y4 = y1 - ((sn * l2) >> 16);
                worldline(x1, y1, x2, y2, colour);
                worldline(x2, y2, x3, y3, colour);
                worldline(x3, y3, x4, y4, colour);
                worldline(x4, y4, x1, y1, colour);
                break;
            }
            default: break;
            }
        }
    }
}

void solidwalls() {
    for (int s = 0; s < num_sectors; s++) {
        const Sector& sec = sectors[s];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count && w < num_walls; w++) {
            const Wall& wl = walls[w];
            if (wl.other_wall >= 0 || !seenget(wall_seen, w)) continue;
            const int tile = wl.tile >= 0 && wl.tile < TILE_LIMIT ? wl.tile : 0;
            // A solid wall whose tile has no size gets no line.
            if (tile_width[tile] <= 0 || tile_height[tile] <= 0) continue;
            const Wall& np = walls[wl.next_point >= 0 && wl.next_point < num_walls ? wl.next_point : w];
            worldline(wl.x, wl.y, np.x, np.y, WALL_COLOUR);
        }
    }
}

int32 linemap_fraction = 65536;
int linemap_viewer = -1;

} // namespace

// The tick fraction the sprites are interpolated at (the frame's; drawframe sets it).
void linemapfraction(int32 fraction) {
    linemap_fraction = fraction;
}

// The choice lasts until the next call; a negative number hands it back to view_player.
void linemapviewer(int p) {
    linemap_viewer = p;
}

void drawlinemap(int32 cx, int32 cy, int32 zoom, int16 angle) {
    const int viewer = linemap_viewer >= 0 ? linemap_viewer : view_player;
    const int mode = viewer >= 0 && viewer < PLAYER_LIMIT ? players[viewer].view_mode : 1;
    tf.cx = cx;
    tf.cy = cy;
    // Turning by the negative angle sends the viewer's heading up the screen: at angle 0, xv is 0
    // and yv is negative, so a larger world x lands higher.
    tf.xv = (int64)sine_table[(-angle) & 2047] * zoom;
    tf.yv = (int64)sine_table[(-angle - 512) & 2047] * zoom;
    tf.xv2 = (tf.xv * y_aspect) >> 16;
    tf.yv2 = (tf.yv * y_aspect) >> 16;
    edges(mode);
    spritelines(viewer, mode, zoom, angle, linemap_fraction);
    solidwalls();
}
