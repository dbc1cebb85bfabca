// actorsadvance in its fixed list order, actormove, and the helpers the actor kinds share.
#include "game/actors/actor.h"

#include <cstdlib>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sectors/effects.h"

// Moves sprites with clipping and answers what the actor kinds ask: which sprites are due, which
// player is nearest, who is in sight. A mover notes the sprite's sector, calls actormove, then
// gives the old sector to actorwarped, which acts only on entry to a warp sector. The ceiling and
// floor found by actormove stay in shared globals, so a caller must read them before the next
// move.
int32 actormovewarping(int sprite, int32 dx, int32 dy, int32 dz, int32 ceildist, int32 floordist,
                       uint32 clipmask) {
    const int16 old = sprites[sprite].sector;
    const int32 r = actormove(sprite, dx, dy, dz, ceildist, floordist, clipmask);
    return actorwarped(sprite, old) ? 0 : r;
}

void actorsadvance() {
    // The order is part of the game: every machine must run the lists alike.
    monstersadvance();
    creaturesadvance();
    projectilesadvance();
    dormantadvance();
    effectsadvance();
}

int32 spritetileheight(const Sprite& s) {
    return s.tile >= 0 && s.tile < TILE_LIMIT ? tile_height[s.tile] : 0;
}

int32 actorsin(int32 angle) {
    return sine_table[angle & 2047];
}
int32 actorcos(int32 angle) {
    return sine_table[(angle + 512) & 2047];
}

bool actordue(int sprite, int n) {
    // The mask needs n to be a power of two. With n = 16, sprite 5 is due at ticks 5, 21 and 37,
    // which spreads a list's work over the ticks.
    return (((uint32)tick_count - (uint32)sprite) & (uint32)(n - 1)) == 0;
}

int32 actormove(int sprite, int32 dx, int32 dy, int32 dz, int32 ceildist, int32 floordist, uint32 clipmask) {
    Sprite& s = sprites[sprite];
    const int t = s.tile >= 0 && s.tile < TILE_LIMIT ? s.tile : 0;
    const int32 h = (s.flags & SPR_CENTERED) ? 0 : -2 * tile_height[t] * s.repeat_y;
    const int32 walldist = s.clip_radius * 4;
    int32 x = s.x, y = s.y;
    int16 sect = s.sector;
    const int32 r = slidemove(&x, &y, s.z + h, &sect, dx, dy, walldist, ceildist, floordist, clipmask);
    // Nothing is written back yet, and clip_ceil_z and clip_floor_z are not refreshed for this
    // sprite.
    if (sect < 0 || sect >= num_sectors) return -1;
    s.x = x, s.y = y;
    if (sect != s.sector) spritesetsector(sprite, sect);
    const int16 saved = s.flags;
    // Without its blocking bit the sprite cannot be found as its own floor or ceiling.
    s.flags &= ~SPR_BLOCK;
    zrangeat(s.x, s.y, s.z - 1, sect, &clip_ceil_z, &clip_ceil_hit, &clip_floor_z, &clip_floor_hit, walldist,
             clipmask);
    s.flags = saved;
    const int64 nz = (int64)s.z + h + dz;
    // The sideways move stands even when the height is refused. A height equal to the floor fits,
    // one equal to the ceiling does not.
    if (clip_ceil_z >= nz || clip_floor_z < nz) return r ? r : HIT_SECTOR + sect;
    s.z += dz;
    return r;
}

bool actorwarped(int sprite, int16 old_sector) {
    const int16 s = sprites[sprite].sector;
    if (s == old_sector || s < 0 || s >= num_sectors || sectors[s].tag_lo != SECTOR_WARP_TAG) return false;
    warpsprite(sprite);
    return true;
}

int nearestplayer(int32 x, int32 y) {
    int best = -1;
    int64 best_d = 0;
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) {
        const int64 d = std::llabs((int64)players[p].x - x) + std::llabs((int64)players[p].y - y);
        // Only a strictly nearer player replaces the best, so a tie goes to the earlier one in the
        // list.
        if (best < 0 || d < best_d) best = p, best_d = d;
    }
    return best;
}

bool spriteseesplayer(const Sprite& s, int p) {
    if (p < 0) return false;
    const int t = s.tile >= 0 && s.tile < TILE_LIMIT ? s.tile : 0;
    const Player& pl = players[p];
    return lineofsight(s.x, s.y, s.z - tile_height[t] * 128, s.sector, pl.x, pl.y, pl.z, pl.sector) != 0;
}
