// Helpers shared by the files of the classic renderer only: surface heights, the table square
// root, shade-table choice and per-sector shading factors.
#pragma once

#include "engine/classic/scene.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"

// Square root through the lookup tables (the geometry queries' definition).
inline uint32 classicsqrt(uint32 n) {
    uint16 sh = n < (1u << 24) ? sqrt_shift_small[n >> 12] : sqrt_shift_large[n >> 24];
    return (uint32)sqrt_table[(n >> (sh & 255)) & 4095] >> (sh >> 8);
}

// Height of a sector's ceiling (which 0) or floor (which 1) at a point, following its slope.
inline int32 surfacezat(int sector, int32 x, int32 y, int which) {
    const Sector& s = sectors[sector];
    int32 z = which ? s.floor_z : s.ceil_z;
    int16 flags = which ? s.floor_flags : s.ceil_flags;
    if (!(flags & SURF_SLOPED)) return z;
    const Wall& a = walls[s.first_wall];
    const Wall& b = walls[a.next_point];
    int32 dx = b.x - a.x, dy = b.y - a.y;
    uint32 len = classicsqrt((uint32)dx * (uint32)dx + (uint32)dy * (uint32)dy) << 5;
    if (len == 0) return z;
    int32 d = (int32)(((int64)dx * (y - a.y) - (int64)dy * (x - a.x)) >> 3);
    int16 slope = which ? s.floor_slope : s.ceil_slope;
    return z + (int32)(((int64)slope * d) / (int64)len);
}

// The shade rows of a palette, or of palette 0 when that palette has none.
inline const uint8* shadetable(int palette) {
    const uint8* t = palette_lookups[palette & 255];
    return t ? t : palette_lookups[0];
}

inline int32 sectorfactor(int32 factor, uint8 vis) {
    return vis ? (int32)(((int64)factor * ((vis + 16) & 255)) >> 4) : factor;
}

inline int32 clampshade(int64 shade) {
    if (shade < 0) return 0;
    if (shade > num_shades - 1) return num_shades > 0 ? num_shades - 1 : 0;
    return (int32)shade;
}

// Tile number as drawn: out-of-range numbers become 0, then the animation frame.
inline int drawtile(int tile) {
    if (tile < 0 || tile >= TILE_LIMIT) tile = 0;
    return tileanimated(tile);
}

// Loads a tile's pixels if needed and marks it as drawn; false when it has nothing to draw.
bool tileready(int tile);

inline int floorlog2(int32 v) {
    int k = 0;
    while ((1 << (k + 1)) <= v && k < 30) k++;
    return k;
}
inline int ceillog2(int32 v) {
    int k = 0;
    while ((1 << k) < v && k < 30) k++;
    return k;
}

// Shared drawing state of walls, masked walls and skies.
struct WallTexture {
    int tile;
    const uint8* pixels;
    int32 width, height;
    bool pow2_width, pow2_height;
    int32 shift;   // 32 - k, k = log2 of the height rounded up
    uint32 yscale; // coordinate step per unit of wall_scale
    uint32 zoff;   // coordinate at the horizon
    const uint8* shades;
    int32 shade;
    int32 factor;
    int32 pan_x;
};
extern WallTexture wall_tex;

// Prepares wall_tex; false when the tile has nothing to draw.
bool walltexture(int tile, int32 shade, int palette, int32 pan_x, int32 pan_y, int32 repeat_y, int32 zref,
                 bool flipy, int32 factor);
// Draws wall_tex over x1..x2 between the two lines, limited by col_top/col_bottom; masked uses
// the transparent kernels.
void wallcolumns(int32 x1, int32 x2, const int16* top, const int16* bottom, bool masked);

// Angle of a vector, 0..2047 (the geometry queries' definition).
inline int32 classicvecangle(int32 dx, int32 dy) {
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0) return dy < 0 ? 1536 : 512;
    if (dy == 0) return dx < 0 ? 1024 : 0;
    if (dx == dy) return dx < 0 ? 1280 : 256;
    if (dx == -dy) return dx > 0 ? 1792 : 768;
    int64 ax = dx < 0 ? -(int64)dx : dx, ay = dy < 0 ? -(int64)dy : dy;
    if (ax > ay) {
        int64 i = (160 * (int64)dy) / dx;
        return ((arctan_table[640 + i] >> 6) - (dx < 0 ? 1024 : 0)) & 2047;
    }
    int64 i = (160 * (int64)dx) / dy;
    return ((arctan_table[640 - i] >> 6) - (dy < 0 ? 1024 : 0) + 512) & 2047;
}

// Traversal internals used by the bunch drawing.
void scansector(int s);
bool sectorvisited(int s);
