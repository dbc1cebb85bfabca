// World tables: the sector, wall and sprite records, their fixed-capacity global
// tables, the per-sector and per-status sprite lists and the overhead-map seen bits.
// Every other directory includes this header; it depends only on the integer names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

constexpr int SECTOR_LIMIT = 4096;
constexpr int WALL_LIMIT = 16384;
constexpr int SPRITE_LIMIT = 16384;
constexpr int STATUS_LIMIT = 1024;

#pragma pack(push, 1)
struct Sector {
    int16 first_wall;
    int16 wall_count;
    int32 ceil_z;
    int32 floor_z;
    int16 ceil_flags;
    int16 floor_flags;
    int16 ceil_tile;
    int16 ceil_slope;
    int8 ceil_shade;
    uint8 ceil_palette;
    uint8 ceil_panx;
    uint8 ceil_pany;
    int16 floor_tile;
    int16 floor_slope;
    int8 floor_shade;
    uint8 floor_palette;
    uint8 floor_panx;
    uint8 floor_pany;
    uint8 vis_factor;
    uint8 reserved;
    int16 tag_lo;
    int16 tag_hi;
    int16 tag_extra;
};

struct Wall {
    int32 x;
    int32 y;
    int16 next_point;
    int16 other_wall;
    int16 other_sector;
    int16 flags;
    int16 tile;
    int16 mask_tile;
    int8 shade;
    uint8 palette;
    uint8 repeat_x;
    uint8 repeat_y;
    uint8 pan_x;
    uint8 pan_y;
    int16 tag_lo;
    int16 tag_hi;
    int16 tag_extra;
};

struct Sprite {
    int32 x;
    int32 y;
    int32 z;
    int16 flags;
    int16 tile;
    int8 shade;
    uint8 palette;
    uint8 clip_radius;
    uint8 reserved;
    uint8 repeat_x;
    uint8 repeat_y;
    int8 offset_x;
    int8 offset_y;
    int16 sector;
    int16 status;
    int16 angle;
    int16 owner;
    int16 vel_x;
    int16 vel_y;
    int16 vel_z;
    int16 tag_lo;
    int16 tag_hi;
    int16 tag_extra;
};

#pragma pack(pop)

// Per-sprite model and voxel options; 16384 world sprites plus 256 screen-sprite identities.
// Never stored in a file, so it keeps natural alignment (its fields can be used by reference).
struct SpriteExtra {
    int32 anim_start_time;
    int16 anim_start_frame;
    uint8 extra_flags; // bit 0: never a model or voxel; bit 1: do not animate
    int16 angle_offset;
};

static_assert(sizeof(Sector) == 40);
static_assert(offsetof(Sector, first_wall) == 0 && offsetof(Sector, wall_count) == 2);
static_assert(offsetof(Sector, ceil_z) == 4 && offsetof(Sector, floor_z) == 8);
static_assert(offsetof(Sector, ceil_flags) == 12 && offsetof(Sector, floor_flags) == 14);
static_assert(offsetof(Sector, ceil_tile) == 16 && offsetof(Sector, ceil_slope) == 18);
static_assert(offsetof(Sector, ceil_shade) == 20 && offsetof(Sector, ceil_palette) == 21);
static_assert(offsetof(Sector, ceil_panx) == 22 && offsetof(Sector, ceil_pany) == 23);
static_assert(offsetof(Sector, floor_tile) == 24 && offsetof(Sector, floor_slope) == 26);
static_assert(offsetof(Sector, floor_shade) == 28 && offsetof(Sector, floor_palette) == 29);
static_assert(offsetof(Sector, floor_panx) == 30 && offsetof(Sector, floor_pany) == 31);
static_assert(offsetof(Sector, vis_factor) == 32 && offsetof(Sector, reserved) == 33);
static_assert(offsetof(Sector, tag_lo) == 34 && offsetof(Sector, tag_hi) == 36 &&
              offsetof(Sector, tag_extra) == 38);
static_assert(sizeof(Wall) == 32);
static_assert(offsetof(Wall, x) == 0 && offsetof(Wall, y) == 4);
static_assert(offsetof(Wall, next_point) == 8 && offsetof(Wall, other_wall) == 10);
static_assert(offsetof(Wall, other_sector) == 12 && offsetof(Wall, flags) == 14);
static_assert(offsetof(Wall, tile) == 16 && offsetof(Wall, mask_tile) == 18);
static_assert(offsetof(Wall, shade) == 20 && offsetof(Wall, palette) == 21);
static_assert(offsetof(Wall, repeat_x) == 22 && offsetof(Wall, repeat_y) == 23);
static_assert(offsetof(Wall, pan_x) == 24 && offsetof(Wall, pan_y) == 25);
static_assert(offsetof(Wall, tag_lo) == 26 && offsetof(Wall, tag_hi) == 28 &&
              offsetof(Wall, tag_extra) == 30);
static_assert(sizeof(Sprite) == 44);
static_assert(offsetof(Sprite, x) == 0 && offsetof(Sprite, y) == 4 && offsetof(Sprite, z) == 8);
static_assert(offsetof(Sprite, flags) == 12 && offsetof(Sprite, tile) == 14);
static_assert(offsetof(Sprite, shade) == 16 && offsetof(Sprite, palette) == 17);
static_assert(offsetof(Sprite, clip_radius) == 18 && offsetof(Sprite, reserved) == 19);
static_assert(offsetof(Sprite, repeat_x) == 20 && offsetof(Sprite, repeat_y) == 21);
static_assert(offsetof(Sprite, offset_x) == 22 && offsetof(Sprite, offset_y) == 23);
static_assert(offsetof(Sprite, sector) == 24 && offsetof(Sprite, status) == 26);
static_assert(offsetof(Sprite, angle) == 28 && offsetof(Sprite, owner) == 30);
static_assert(offsetof(Sprite, vel_x) == 32 && offsetof(Sprite, vel_y) == 34 &&
              offsetof(Sprite, vel_z) == 36);
static_assert(offsetof(Sprite, tag_lo) == 38 && offsetof(Sprite, tag_hi) == 40 &&
              offsetof(Sprite, tag_extra) == 42);
static_assert(offsetof(SpriteExtra, anim_start_frame) == 4 && offsetof(SpriteExtra, extra_flags) == 6);
static_assert(offsetof(SpriteExtra, angle_offset) == 8);

// Records are stored little-endian in memory exactly as in map files.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "world records assume a little-endian host");

// Surface flag bits (ceil_flags / floor_flags).
constexpr int SURF_SKY = 0x0001;
constexpr int SURF_SLOPED = 0x0002;
constexpr int SURF_SWAPXY = 0x0004;
constexpr int SURF_DOUBLE = 0x0008;
constexpr int SURF_FLIPX = 0x0010;
constexpr int SURF_FLIPY = 0x0020;
constexpr int SURF_ALIGNWALL = 0x0040;
constexpr int SURF_MASKED = 0x0080;
constexpr int SURF_TRANSLUCENT = 0x0100;

// Wall flag bits.
constexpr int WALL_BLOCK = 0x0001;
constexpr int WALL_BOTTOMSWAP = 0x0002;
constexpr int WALL_ALIGNOTHER = 0x0004;
constexpr int WALL_FLIPX = 0x0008;
constexpr int WALL_MASKED = 0x0010;
constexpr int WALL_ONEWAY = 0x0020;
constexpr int WALL_STOPRAYS = 0x0040;
constexpr int WALL_TRANSLUCENT = 0x0080;
constexpr int WALL_FLIPY = 0x0100;
constexpr int WALL_TRANSREVERSE = 0x0200;

// Sprite flag bits.
constexpr int SPR_BLOCK = 0x0001;
constexpr int SPR_TRANSLUCENT = 0x0002;
constexpr int SPR_FLIPX = 0x0004;
constexpr int SPR_FLIPY = 0x0008;
constexpr int SPR_ORIENT_MASK = 0x0030;
constexpr int SPR_FACE = 0x0000;
constexpr int SPR_WALL = 0x0010;
constexpr int SPR_FLOOR = 0x0020;
constexpr int SPR_VOXEL = 0x0030;
constexpr int SPR_ONESIDED = 0x0040;
constexpr int SPR_CENTERED = 0x0080;
constexpr int SPR_STOPRAYS = 0x0100;
constexpr int SPR_TRANSREVERSE = 0x0200;
constexpr int SPR_INVISIBLE = (int16)0x8000;

constexpr int SPRITEEXTRA_LIMIT = SPRITE_LIMIT + 256;

extern Sector sectors[SECTOR_LIMIT];
extern Wall walls[WALL_LIMIT];
extern Sprite sprites[SPRITE_LIMIT];
extern SpriteExtra sprite_extra[SPRITEEXTRA_LIMIT];

extern int16 num_sectors;
extern int16 num_walls;

extern int16 sector_sprite_head[SECTOR_LIMIT + 1];
extern int16 status_sprite_head[STATUS_LIMIT + 1];
extern int16 prev_in_sector[SPRITE_LIMIT], next_in_sector[SPRITE_LIMIT];
extern int16 prev_in_status[SPRITE_LIMIT], next_in_status[SPRITE_LIMIT];

extern uint8 sector_seen[(SECTOR_LIMIT + 7) >> 3];
extern uint8 wall_seen[(WALL_LIMIT + 7) >> 3];
extern uint8 sprite_seen[(SPRITE_LIMIT + 7) >> 3];

inline bool seenget(const uint8* bits, int i) {
    return (bits[i >> 3] >> (i & 7)) & 1;
}
inline void seenset(uint8* bits, int i) {
    bits[i >> 3] |= (uint8)(1 << (i & 7));
}
inline void seenclear(uint8* bits, int i) {
    bits[i >> 3] &= (uint8) ~(1 << (i & 7));
}

// List primitives; each keeps one side (sector or status) of the lists.
int sectorlistinsert(int list);
int statuslistinsert(int list);
int sectorlistremove(int s);
int statuslistremove(int s);

// The operations the rest of the system calls. A reset restores only the slots the list
// operations touched since the last one (the rest still hold the reset state); a reader that
// writes records straight into the table says how many with spritelistswritten first.
void spritelistsreset();
void spritelistswritten(int count);
int spriteadd(int sector, int status);
int spriteremove(int s);
int spritesetsector(int s, int sector);
int spritesetstatus(int s, int status);

// Clears every SpriteExtra record.
void spriteextraclear();
