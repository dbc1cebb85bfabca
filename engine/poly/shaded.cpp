// Pre-shaded tiles for the opaque fillers: a tile's texels already passed through a shade row,
// so that a pixel costs one load instead of two. Made once a (tile, shade row) pair has been asked
// for more pixels than it has texels, and kept for one scene: tiles and palettes may change
// between scenes, and a copy is not worth making for what a scene draws only a little of.
#include <cstring>
#include <vector>

#include "engine/poly/raster.h"

namespace {

constexpr int SLOTS = 4096; // a power of two
// Above this much copied texels in a scene, tiles are shaded pixel by pixel again.
constexpr size_t POOL_LIMIT = 16u << 20;

struct Slot {
    const uint8* pixels;
    const uint8* shades;
    uint32 scene; // the scene the slot belongs to; others are free
    int32 texels;
    double wanted; // pixels asked for so far
    int64 offset;  // of the copy in the pool, -1 while none
};

Slot slots[SLOTS];
std::vector<uint8> pool;
size_t pool_used;
uint32 scene = 1;
int32 slots_used;

} // namespace

void shadedreset() {
    scene++;
    if (scene == 0) {
        for (Slot& s : slots) s.scene = 0;
        scene = 1;
    }
    pool_used = 0;
    slots_used = 0;
}

const uint8* shadedtile(const uint8* pixels, int32 texels, const uint8* shades, double wanted) {
    if (!pixels || !shades || texels <= 0) return nullptr;
    const uintptr_t key = (uintptr_t)pixels ^ ((uintptr_t)shades * 31);
    uint32 at = (uint32)((key >> 4) ^ (key >> 17)) & (SLOTS - 1);
    Slot* s = nullptr;
    for (int probe = 0; probe < 16; probe++, at = (at + 1) & (SLOTS - 1)) {
        Slot& c = slots[at];
        if (c.scene != scene) {
            // Half full at most, so that probing stays short.
            if (slots_used >= SLOTS / 2) return nullptr;
            c = Slot{pixels, shades, scene, texels, 0, -1};
            slots_used++;
            s = &c;
            break;
        }
        if (c.pixels == pixels && c.shades == shades && c.texels == texels) {
            s = &c;
            break;
        }
    }
    if (!s) return nullptr;
    if (s->offset >= 0) return pool.data() + s->offset;
    s->wanted += wanted;
    if (s->wanted < texels || pool_used + (size_t)texels > POOL_LIMIT) return nullptr;
    if (pool.size() < pool_used + (size_t)texels) pool.resize(pool_used + (size_t)texels + (64u << 10));
    uint8* copy = pool.data() + pool_used;
    for (int32 i = 0; i < texels; i++) copy[i] = shades[pixels[i]];
    s->offset = (int64)pool_used;
    pool_used += (size_t)texels;
    return copy;
}
