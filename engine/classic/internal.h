// Helpers shared by the files of the classic renderer: surface heights, shade-table choice,
// per-sector shading factors and the shared wall texture state. Internal to the classic
// renderer.
#pragma once

#include "engine/classic/scene.h"
#include "engine/geometry/geometry.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"

// Height of a sector's ceiling (which 0) or floor (which 1) at a point, following its slope.
inline int32 surfacezat(int sector, int32 x, int32 y, int which) {
    return which ? floorzat((int16)sector, x, y) : ceilzat((int16)sector, x, y);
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

// The tile shown for a tile number: out-of-range numbers become 0, then this scene's animation
// frame.
inline int tileshown(int tile) {
    return tileanimated(validtile(tile));
}

// Loads a tile's pixels if needed and marks it as drawn; false when it has nothing to draw.
bool tileready(int tile);

// v shifted left by n bits, or right by -n bits when n is negative.
inline int64 shl(int64 v, int n) {
    return n >= 0 ? (int64)((uint64)v << n) : v >> -n;
}
// a / b rounded toward minus infinity.
inline int64 floordiv(int64 a, int64 b) {
    int64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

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

// Traversal internals used by the bunch drawing.
void scansector(int s);
bool sectorvisited(int s);
