// The actors: everything that moves by itself. Each status list holds one kind (awake and
// dormant monsters, creatures, projectiles, short-lived effects, pick-ups waiting to come
// back) and actorsadvance runs the lists once per tick in a fixed order, drawing randomness
// only from krandom so every machine computes the same world.
#pragma once

#include "engine/world/world.h"

// Status lists of the game.
constexpr int16 STAT_STATIC = 0;
constexpr int16 STAT_AWAKE = 1;
constexpr int16 STAT_DORMANT = 2;
constexpr int16 STAT_PUFF = 3;
constexpr int16 STAT_SPLASH = 4;
constexpr int16 STAT_EXPLOSION = 5;
constexpr int16 STAT_PROJECTILE = 6;
constexpr int16 STAT_FRAGMENT = 7;
constexpr int16 STAT_BODY = 8;
constexpr int16 STAT_DEBRIS = 9;
constexpr int16 STAT_CREATURE = 10;
// Breeding stops while this many creatures live: unchecked, they fill the sprite table within
// minutes, and since each creature clips against the others in its sector, a crowd of several
// hundred costs tens of milliseconds a tick, more than a tick lasts.
constexpr int CREATURE_LIMIT = 128;
constexpr int16 STAT_WAITING = 11;
constexpr int16 STAT_VANISH = 12;

// Tiles with a role.
constexpr int16 TILE_DEAD_MONSTER = 78;
constexpr int16 TILE_DEBRIS = 83;
constexpr int16 TILE_SHOT = 98;
constexpr int16 TILE_BOMB = 100;
constexpr int16 TILE_EXPLOSION = 105;
constexpr int16 TILE_SPLASH = 106;
constexpr int16 TILE_MONSTER = 110;
constexpr int16 TILE_POD = 114;
constexpr int16 TILE_CREATURE = 115;
constexpr int16 TILE_BUMPER = 162;
constexpr int16 TILE_HOMING = 167;
constexpr int16 TILE_HEAVY = 169;

constexpr int16 SECTOR_WARP_TAG = 10;
constexpr int16 SPRITE_TARGET_TAG = 5;
constexpr int16 WALL_BOUNCE_TAG = 8;

// One tick of every actor list.
void actorsadvance();
// Moves a sprite by (dx, dy) in 1/16384 units with clipping and by dz when the new height fits
// between the ceiling and floor found there (kept in clip_ceil_z / clip_floor_z). Returns the
// slidemove hit code, HIT_SECTOR + sector when only the height was blocked, -1 when the move
// left every sector (the sprite then stays where it was).
int32 actormove(int sprite, int32 dx, int32 dy, int32 dz, int32 ceildist, int32 floordist, uint32 clipmask);
// actormove for what the rest of the game moves (the puff of a shot): a move that enters a warp
// sector warps the sprite, as every actor's own moves do, and returns 0.
int32 actormovewarping(int sprite, int32 dx, int32 dy, int32 dz, int32 ceildist, int32 floordist,
                       uint32 clipmask);
// The explosion of projectile p: flash, fragments, area damage; p is removed.
void explode(int p);
// A creature (or barrel) bursts into debris that keeps its tag_lo as its life.
void burstdebris(int sprite);

// The pieces of actorsadvance, list by list, and what they share.
void monstersadvance();
void dormantadvance();
void creaturesadvance();
void projectilesadvance();
void effectsadvance();
void monstershoot(int monster, int player);
// A monster killed by a shot: falls, becomes a dead monster (a health pick-up) and leaves an
// explosion at (x, y, z) in `sector`, owned by `owner`.
void monsterdie(int monster, int16 sector, int32 x, int32 y, int32 z, int16 owner);
// The nearest player in connection-list order by |dx| + |dy|; -1 when there is none.
int nearestplayer(int32 x, int32 y);
// Whether a sprite's eye (z - tile_height * 128) sees player p's eye.
bool spriteseesplayer(const Sprite& s, int p);
// On ticks where (tick_count - sprite) is a multiple of n (a power of two).
bool actordue(int sprite, int n);
// Warps a sprite that has just moved from old_sector into a warp sector; true when it did.
bool actorwarped(int sprite, int16 old_sector);
// The height of a sprite's tile, 0 for a tile number out of range.
int32 spritetileheight(const Sprite& s);
// A velocity or other value clamped into 16 bits.
inline int16 clamp16(int64 v) {
    return v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : (int16)v;
}
// Sine and cosine from the table, any angle.
int32 actorsin(int32 angle);
int32 actorcos(int32 angle);
