// Projectiles: straight shots, bouncing bombs, heavy shots and homing shots. Each moves every
// second tick; floors, ceilings, bounce walls and bumpers turn it back, anything else it hits
// takes the hit (damage, a target prize, a pod swelling) and the projectile ends.
#include <algorithm>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sound/sound.h"

namespace {

constexpr int32 BOMB_REST = 512;   // a bomb slower than this (speed squared) explodes
constexpr int32 BOMB_SWELL = 4096; // below this it swells and trembles before it goes
constexpr int32 HOMING_SPEED = 512;

// The player who fired a projectile, or -1 for a monster's, a creature's or a bounced one.
int shooterplayer(const Sprite& p) {
    const int v = p.owner - PLAYER_OWNER_BASE;
    return p.owner >= PLAYER_OWNER_BASE && v < PLAYER_LIMIT ? v : -1;
}

// Homing: steer toward the nearest visible player (not the shooter) or monster.
void home(int i) {
    Sprite& p = sprites[i];
    const int shooter = shooterplayer(p);
    if (shooter >= 0) pickupitemsfor(i, p.sector);
    int64 best = -1, tx = 0, ty = 0, tz = 0;
    const auto consider = [&](int32 x, int32 y, int32 z, int16 sector) {
        const int64 dx = (int64)x - p.x, dy = (int64)y - p.y, dz = (int64)z - p.z;
        const uint64 sq = (uint64)(dx * dx + dy * dy + dz * dz / 256);
        const int64 d = intsqrt((uint32)std::min<uint64>(sq, 0xffffffffu));
        if (best >= 0 && d >= best) return;
        if (!lineofsight(p.x, p.y, p.z, p.sector, x, y, z, sector)) return;
        best = d, tx = dx, ty = dy, tz = dz;
    };
    for (int32 pl = connect_head; pl >= 0; pl = connect_next[pl])
        if (pl != shooter) consider(players[pl].x, players[pl].y, players[pl].z, players[pl].sector);
    for (int16 list : {STAT_AWAKE, STAT_DORMANT})
        for (int m = status_sprite_head[list]; m >= 0; m = next_in_status[m])
            consider(sprites[m].x, sprites[m].y, sprites[m].z, sprites[m].sector);
    if (best <= 0) return;
    int64 vx = p.vel_x + tx * 128 / best, vy = p.vel_y + ty * 128 / best, vz = p.vel_z + tz * 128 / best;
    const uint64 sq = (uint64)(vx * vx + vy * vy + vz * vz / 256);
    const int64 len = intsqrt((uint32)std::min<uint64>(sq, 0xffffffffu));
    if (len <= 0) return;
    vx = vx * HOMING_SPEED / len, vy = vy * HOMING_SPEED / len, vz = vz * HOMING_SPEED / len;
    p.vel_x = clamp16(vx), p.vel_y = clamp16(vy), p.vel_z = clamp16(vz);
    p.angle = (int16)vecangle(p.vel_x, p.vel_y);
}

// The first wall's direction of a sector, the axis its slopes hinge on.
int32 hingeangle(int16 sector) {
    const Wall& a = walls[sectors[sector].first_wall];
    const Wall& b = walls[a.next_point];
    return vecangle(b.x - a.x, b.y - a.y);
}

// Bouncing bomb: rolls down slopes, falls, bounces between ceiling and floor, slows down and
// at last explodes. False when it exploded.
bool bombstep(int i) {
    Sprite& p = sprites[i];
    const Sector& sec = sectors[p.sector];
    const int32 half = tile_height[TILE_BOMB] * 64;
    if ((sec.floor_flags & SURF_SLOPED) && p.z > floorzat(p.sector, p.x, p.y) - 2048) {
        const int32 a = hingeangle(p.sector);
        p.vel_x = clamp16(p.vel_x + (((int64)actorsin(a - 1024) * sec.floor_slope) >> 22));
        p.vel_y = clamp16(p.vel_y + (((int64)actorsin(a + 512) * sec.floor_slope) >> 22));
    }
    p.z += p.vel_z;
    p.vel_z = clamp16(p.vel_z + 384);
    int32 c, f;
    ceilfloorzat(p.sector, p.x, p.y, &c, &f);
    if (p.z < c + half) p.z = c + half, p.vel_z = (int16) - (p.vel_z >> 1);
    if (p.z > f - half) p.z = f - half, p.vel_z = (int16) - (p.vel_z >> 1);
    const int64 q = (int64)p.vel_x * p.vel_x + (int64)p.vel_y * p.vel_y;
    if (q < BOMB_REST) {
        explode(i);
        return false;
    }
    if (q < BOMB_SWELL) {
        p.repeat_x = p.repeat_y = (uint8)std::min<int64>(98304 / (q + 2048), 255);
        p.offset_x = (int8)((krandom() & 15) - 8);
        p.offset_y = (int8)((krandom() & 15) - 8);
    }
    if ((((int64)krandom() * q) >> 30) == 0) {
        p.vel_x = (int16)(p.vel_x - (p.vel_x > 0) + (p.vel_x < 0));
        p.vel_y = (int16)(p.vel_y - (p.vel_y > 0) + (p.vel_y < 0));
    }
    return true;
}

// Mirrors the horizontal velocity about a line at angle a; returns the bounce volume.
int mirror(Sprite& p, int32 a) {
    const int64 c2 = actorcos(2 * a), s2 = actorsin(2 * a);
    const int64 vx = p.vel_x, vy = p.vel_y;
    const int64 nx = (vx * c2 + vy * s2) >> 14, ny = (vx * s2 - vy * c2) >> 14;
    p.vel_x = clamp16(nx), p.vel_y = clamp16(ny);
    const int64 dx = p.vel_x - vx, dy = p.vel_y - vy;
    return (int)std::min<int64>((dx * dx + dy * dy) >> 8, 256);
}

// Bounce off the ceiling or floor of sector s, sloped or flat, about the surface normal.
void surfacebounce(Sprite& p, int16 s) {
    const Sector& sec = sectors[s];
    const int32 a = hingeangle(s);
    int32 c, f;
    ceilfloorzat(s, p.x, p.y, &c, &f);
    const int64 k = p.z < ((int64)c + f) / 2 ? sec.ceil_slope : sec.floor_slope;
    const int64 nx = (k * actorsin(a)) >> 14, ny = (k * actorsin(a - 512)) >> 14, nz = 4096;
    const int64 dot = (int64)p.vel_z * 256 + p.vel_y * ny + p.vel_x * nx;
    const int64 nn = ny * ny + nx * nx + 16777216;
    if ((std::abs(dot) >> 14) >= nn) return;
    const int64 fac = dot * 131072 / nn;
    p.vel_x = clamp16(p.vel_x - ((nx * fac) >> 16));
    p.vel_y = clamp16(p.vel_y - ((ny * fac) >> 16));
    p.vel_z = clamp16(p.vel_z - ((nz * fac) >> 12));
}

// Turns the projectile back when it hit something that bounces; true when it did.
bool bounce(int i, int32 hit) {
    Sprite& p = sprites[i];
    const int32 kind = hit & HIT_KIND_MASK, index = hit & HIT_INDEX_MASK;
    int volume = -1;
    if (kind == HIT_SECTOR && index < num_sectors) {
        surfacebounce(p, (int16)index);
        volume = 255;
    } else if (kind == HIT_WALL && index < num_walls && walls[index].tag_lo == WALL_BOUNCE_TAG) {
        if (p.tile == TILE_BOMB && (int64)p.vel_x * p.vel_x + (int64)p.vel_y * p.vel_y < BOMB_REST)
            return false;
        const Wall& a = walls[index];
        const Wall& b = walls[a.next_point];
        volume = mirror(p, vecangle(b.x - a.x, b.y - a.y));
        if (p.tile == TILE_BOMB) {
            p.vel_x = (int16)(p.vel_x - p.vel_x / 8);
            p.vel_y = (int16)(p.vel_y - p.vel_y / 8);
        }
    } else if (kind == HIT_SPRITE && sprites[index].tile == TILE_BUMPER) {
        Sprite& b = sprites[index];
        if ((b.flags & SPR_ORIENT_MASK) == SPR_FACE) {
            p.vel_x = (int16)-p.vel_x, p.vel_y = (int16)-p.vel_y, p.vel_z = (int16)-p.vel_z;
            volume = 255;
        } else if ((b.flags & SPR_ORIENT_MASK) == SPR_WALL) {
            // A wall bumper's face runs across its angle.
            volume = mirror(p, b.angle + 512);
        }
    }
    if (volume < 0) return false;
    p.owner = -1;
    soundplay("bouncy.wav", basepitch(), volume, p.x, p.y, 0);
    return true;
}

// Health taken by a hit from projectile p, and what a homing shot hands to its shooter.
int32 damageof(const Sprite& p) {
    return (p.repeat_x * p.repeat_y) >> 8;
}
int32 drainof(const Sprite& p) {
    return (p.repeat_x * p.repeat_y * 3) >> 9;
}

void targetprize(int i) {
    Sprite& p = sprites[i];
    const int k = krandom() & 63;
    if (k >= 32) {
        spriteremove(i);
        return;
    }
    p.tile = k <= 9    ? 76
             : k <= 16 ? 79
             : k <= 19 ? 77
             : k <= 23 ? 78
             : k <= 25 ? 168
             : k <= 27 ? 171
             : k <= 30 ? 101
                       : 148;
    p.vel_x = p.vel_y = p.vel_z = 0;
    p.flags &= 0x7C;
    spritesetstatus(i, STAT_VANISH);
}

// A light shot (plain or homing) hitting sprite t; false when the projectile lives on.
bool shothitsprite(int i, int t) {
    Sprite& p = sprites[i];
    Sprite& s = sprites[t];
    const int shooter = shooterplayer(p);
    if (p.tile == TILE_HOMING && s.tag_lo == SPRITE_TARGET_TAG) {
        soundplay("niceshot.wav", (krandom() & 127) + 3776, 256, p.x, p.y, 0);
        targetprize(i);
        return false;
    }
    // A shot never hurts whoever fired it (until it bounces and loses its owner).
    if (s.tile == PLAYER_BODY_TILE && s.owner == p.owner) return true;
    if (p.owner >= 0 && p.owner < PLAYER_OWNER_BASE && t == p.owner) return true;
    if (s.tile == PLAYER_BODY_TILE) {
        soundplay("ouch.wav", basepitch(), 256, s.x, s.y, 0);
        const int victim = s.owner - PLAYER_OWNER_BASE;
        if (victim < 0 || victim >= PLAYER_LIMIT) return true;
        if (p.tile == TILE_HOMING) {
            if (shooter >= 0) healthchange(shooter, drainof(p));
            healthchange(victim, -drainof(p));
        } else {
            healthchange(victim, -damageof(p));
        }
    } else if (s.tile == TILE_MONSTER) {
        if (s.tag_lo > 0) {
            if (p.tile == TILE_HOMING) {
                if (shooter >= 0) healthchange(shooter, drainof(p));
                s.tag_lo = (int16)(s.tag_lo - drainof(p));
            }
            s.tag_lo = (int16)(s.tag_lo - damageof(p));
            if (s.tag_lo < 1) {
                monsterdie(t, s.sector, p.x, p.y, p.z, (int16)t);
            } else {
                soundplay("hurt.wav", (krandom() & 511) + 3840, 256, s.x, s.y, 0);
                if (s.tag_lo <= 25) s.flags |= SPR_TRANSLUCENT;
            }
        }
    } else if (s.tile == TILE_POD) {
        soundplay("blowup.wav", (krandom() & 127) + 5080, 256, s.x, s.y, 0);
        s.repeat_x = (uint8)std::min(s.repeat_x + 2, 255);
        s.repeat_y = (uint8)std::min(s.repeat_y + 2, 255);
        if (s.repeat_x >= 38) {
            s.tile = TILE_CREATURE;
            spritesetstatus(t, STAT_CREATURE);
        }
    } else if (s.tile == TILE_CREATURE) {
        burstdebris(t);
    } else {
        soundplay("bullseye.wav", basepitch(), 256, p.x, p.y, 0);
    }
    return true;
}

void projectilestep(int i) {
    Sprite& p = sprites[i];
    const int16 osect = p.sector;
    const int32 dz = p.tile == TILE_BOMB ? 0 : (p.vel_z * 3) >> 2;
    int32 hit = actormove(i, p.vel_x * 12288, p.vel_y * 12288, dz, 1024, 1024, 0x01000040);
    if (actorwarped(i, osect)) hit = 0;
    if (p.tile == TILE_HOMING) home(i);
    if (p.tile == TILE_BOMB && !bombstep(i)) return;
    if (hit == 0 || bounce(i, hit)) return;
    const int32 kind = hit & HIT_KIND_MASK, index = hit & HIT_INDEX_MASK;
    if (p.tile == TILE_HEAVY || p.tile == TILE_BOMB) {
        if (hit != -1 && kind == HIT_SPRITE && sprites[index].tag_lo == SPRITE_TARGET_TAG) {
            soundplay("niceshot.wav", (krandom() & 127) + 3776, 256, p.x, p.y, 0);
            spriteremove(i);
        } else {
            explode(i);
        }
        return;
    }
    if (hit != -1 && kind == HIT_WALL && index < num_walls) {
        Wall& w = walls[index];
        if (w.tile == 48) {
            if (tile_width[9215] > 0) w.tile = 9215;
            soundplay("hello.wav", basepitch(), 256, p.x, p.y, 0);
        } else {
            soundplay("bullseye.wav", basepitch(), 256, p.x, p.y, 0);
        }
    } else if (hit != -1 && kind == HIT_SPRITE) {
        if (!shothitsprite(i, index)) return;
    }
    spriteremove(i);
}

} // namespace

void projectilesadvance() {
    for (int i = status_sprite_head[STAT_PROJECTILE], next; i >= 0; i = next) {
        next = next_in_status[i];
        const int16 t = sprites[i].tile;
        if (t != TILE_SHOT && t != TILE_BOMB && t != TILE_HOMING && t != TILE_HEAVY) continue;
        if (actordue(i, 2)) projectilestep(i);
    }
}
