// Tiles made or changed in memory: permanent tiles, piece copies, and the animation frame
// offset of a tile.
#include "engine/resource/cache.h"
#include "engine/resource/tileload.h"
#include "engine/resource/tiles.h"

// Both sides must fit the int16 size tables, and the product is widened to int64 so the comparison
// with cache_size cannot overflow.
uint8* tileallocpermanent(int tile, int width, int height) {
    if (width <= 0 || height <= 0 || tile < 0 || tile >= TILE_LIMIT || !cache_base) return nullptr;
    if ((int64)width * height > cache_size || width > 32767 || height > 32767) return nullptr;
    // Set before allocache, which is handed this lock's address, so the block is permanent from
    // the start.
    tile_lock[tile] = CACHE_LOCK_PERMANENT;
    allocache(&tile_pixels[tile], width * height, &tile_lock[tile]);
    tile_width[tile] = (int16)width;
    tile_height[tile] = (int16)height;
    tile_anim[tile] = 0;
    tile_size_bits[tile] = tilesizebits(width, height);
    return tile_pixels[tile];
}

// The source piece repeats by wrapping, while the destination is clipped, and colour 255 leaves
// the destination pixel as it was.
void tilecopypiece(int src, int sx, int sy, int w, int h, int dst, int dx, int dy) {
    if (src < 0 || src >= TILE_LIMIT || dst < 0 || dst >= TILE_LIMIT) return;
    int sw = tile_width[src], sh = tile_height[src];
    int dw = tile_width[dst], dh = tile_height[dst];
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    if (!tile_pixels[src]) loadtile(src);
    // Loading the destination must not evict the source: hold it for the copy.
    uint8 held = tile_lock[src];
    if (held < CACHE_LOCK_HELD) tile_lock[src] = CACHE_LOCK_HELD;
    if (!tile_pixels[dst]) loadtile(dst);
    // The earlier lock returns even when the destination failed to load, because the null test
    // comes after this.
    tile_lock[src] = held;
    const uint8* from = tile_pixels[src];
    uint8* to = tile_pixels[dst];
    if (!from || !to) return;
    for (int i = 0; i < w; i++) {
        int x = dx + i;
        if (x < 0 || x >= dw) continue;
        // The second modulo keeps negative starts in range: with sw 64 and sx + i = -1, -1 + 64
        // gives column 63.
        int cx = ((sx + i) % sw + sw) % sw;
        for (int j = 0; j < h; j++) {
            int y = dy + j;
            if (y < 0 || y >= dh) continue;
            int cy = ((sy + j) % sh + sh) % sh;
            uint8 c = from[cx * sh + cy];
            if (c != 255) to[x * dh + y] = c;
        }
    }
}

int tileanimoffset(int tile) {
    if (tile < 0 || tile >= TILE_LIMIT) return 0;
    int32 a = tile_anim[tile];
    int frames = a & 63;
    if (frames == 0) return 0;
    // The unsigned cast keeps the modulo results below from being negative.
    uint32 clock = (uint32)anim_clock >> ((a >> 24) & 15);
    switch ((a >> 6) & 3) {
    // Back and forth: 3 frames give 0, 1, 2, 3, 2, 1 and then repeat.
    case 1: {
        uint32 c = clock % (uint32)(2 * frames);
        return c < (uint32)frames ? (int)c : 2 * frames - (int)c;
    }
    // Forward loop over frames + 1 pictures: 3 frames give 0, 1, 2, 3, then 0.
    case 2: return (int)(clock % (uint32)(frames + 1));
    case 3: return -(int)(clock % (uint32)(frames + 1));
    default: return 0;
    }
}
