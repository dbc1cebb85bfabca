// explode: the flash and fragments of an exploding projectile, the push and damage it deals to
// the players it sees within range, and the monsters and creatures it kills.
#include <algorithm>

#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/loop/input.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sound/sound.h"

namespace {

// Compared with squared distances, so no square root is needed; a target at exactly 2048 units is
// already out of range, because both tests skip on >=.
constexpr int64 BLAST_RANGE2 = 4194304; // (2048 world units)^2

// The height difference is divided by 16 before it is squared, so 32768 units of z weigh as much
// as 2048 units of x or y. Widening to int64 before subtracting keeps the difference of two int32
// coordinates from overflowing.
int64 blastdistance2(const Sprite& p, int32 x, int32 y, int32 z) {
    const int64 dx = (int64)x - p.x, dy = (int64)y - p.y, dz = ((int64)z - p.z) >> 4;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void explode(int i) {
    const Sprite p = sprites[i]; // a copy: spawning may not move it, but removal ends it
    // The sight lines below start at this height, while distances are measured from p.z itself.
    const int32 eye = p.z - spritetileheight(p) * 128;
    const int e = spawnsprite(p.sector, STAT_EXPLOSION, p.x, p.y, p.z);
    if (e >= 0) {
        Sprite& s = sprites[e];
        s.shade = -4;
        s.clip_radius = 32;
        s.repeat_x = s.repeat_y = 64;
        s.tile = TILE_EXPLOSION;
        s.angle = p.angle;
        s.tag_lo = 31;
    }
    // A failed spawn only ends the fragments: damage, kills and sound still follow.
    for (int n = 0; n < 12; n++) {
        const int f = spawnsprite(p.sector, STAT_FRAGMENT, p.x, p.y, p.z + 2048);
        if (f < 0) break;
        Sprite& s = sprites[f];
        s.flags = SPR_TRANSLUCENT;
        s.shade = -4;
        s.clip_radius = 32;
        s.repeat_x = s.repeat_y = 24;
        s.tile = TILE_EXPLOSION;
        s.angle = p.angle;
        s.vel_x = (int16)((krandom() >> 7) - 256);
        s.vel_y = (int16)((krandom() >> 7) - 256);
        s.vel_z = (int16)((krandom() >> 2) - 8192);
        s.tag_lo = 96;
    }
    // Nobody is exempt, so a player who fired the projectile is hurt too when in range and in
    // sight.
    for (int32 pl = connect_head; pl >= 0; pl = connect_next[pl]) {
        const Player& who = players[pl];
        const int64 d2 = blastdistance2(p, who.x, who.y, who.z);
        if (d2 >= BLAST_RANGE2) continue;
        if (!lineofsight(p.x, p.y, eye, p.sector, who.x, who.y, who.z, who.sector)) continue;
        // Falls off with squared distance: at d2 = 0 it is 32768 / 4 >> 5 = 256, and just inside
        // the range 32768 / 67 >> 5 = 15. The + 4 also keeps the divisor from being zero.
        const int32 k = (32768 / (int32)((d2 >> 16) + 4)) >> 5;
        if (pl == my_player) {
            // The blast shoves the local player through its own input.
            const int32 phi = vecangle(who.x - p.x, who.y - p.y), theta = who.angle;
            // The push of strength k away from the blast, split into its sine and cosine parts.
            // The two sums below turn it into the player's own axes: when the player faces
            // straight away from the blast (phi equals theta), practically all of it goes to fwd
            // and none to side.
            const int64 ks = (k * (int64)actorsin(phi)) >> 14, kc = (k * (int64)actorcos(phi)) >> 14;
            local_acc.fwd =
                accumulate(local_acc.fwd, (int32)((actorsin(theta) * ks + actorcos(theta) * kc) >> 14));
            local_acc.side =
                accumulate(local_acc.side, (int32)((actorcos(theta) * ks - actorsin(theta) * kc) >> 14));
        }
        healthchange(pl, -k);
    }
    for (int16 list : {STAT_AWAKE, STAT_DORMANT, STAT_CREATURE})
        for (int m = status_sprite_head[list], next; m >= 0; m = next) {
            // Read before the sprite is handled, since burstdebris or the status change may take m
            // off this list.
            next = next_in_status[m];
            Sprite& s = sprites[m];
            // Sprites on the creature list count whatever their tile; on the other two only
            // TILE_MONSTER does, so a monster already turned into TILE_DEAD_MONSTER is passed
            // over.
            if (list != STAT_CREATURE && s.tile != TILE_MONSTER) continue;
            if (blastdistance2(p, s.x, s.y, s.z) >= BLAST_RANGE2) continue;
            if (!lineofsight(p.x, p.y, eye, p.sector, s.x, s.y, s.z, s.sector)) continue;
            if (list == STAT_CREATURE) {
                burstdebris(m);
                continue;
            }
            s.flags &= 0x7C;
            s.z += tile_height[TILE_MONSTER] * s.repeat_y * 2;
            s.tile = TILE_DEAD_MONSTER;
            spritesetstatus(m, STAT_VANISH);
        }
    soundplay("blowup.wav", (krandom() & 127) + 3776, 256, p.x, p.y, 0);
    // Last, once nothing needs the sprite any more; the code above works from the copy p.
    spriteremove(i);
}
