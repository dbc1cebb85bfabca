// Sector effects: the tables built from the map's tags when a map is prepared, and the
// operations that run them. Tags: sector tag_lo 1 one-shot trigger, 2 entry trigger, 4 slime
// pool, 6/7/8 doors moving the ceiling, the floor or both, 9 and 16 sliding doors, 10 warp,
// 11 scrolling walls, 12 moving platform, 13 swinging doors, 14 rotating sector, 15 train;
// wall tag_lo 1 scrolls vertically, 3 leads a platform, 4 hinges a swinging door, 5 is a train
// stop, 6 is a moving edge of a tag-16 door; sprite tag_lo 2 is a turret, 3 spins.
#pragma once

#include <cstdint>

#include "engine/world/world.h"

constexpr int WARP_LIMIT = 16;
constexpr int SCROLLSECTOR_LIMIT = 16;
constexpr int VSCROLL_LIMIT = 64;
constexpr int SLIME_LIMIT = 64;
constexpr int SPIN_LIMIT = 16;
constexpr int PLATFORM_LIMIT = 16;
constexpr int SWINGDOOR_LIMIT = 32;
// A leaf is a block of at most five points, so a saved game can name each of its walls.
constexpr int SWINGDOOR_POINTS = 5;
constexpr int ROTATOR_LIMIT = 4;
constexpr int ROTATOR_POINTS = 16;
constexpr int TRAIN_LIMIT = 4;
constexpr int TRAIN_STOPS = 8;
constexpr int TRAIN_SECTORS = 128;
constexpr int WATER_LIMIT = 64;
constexpr int MIRROR_LIMIT = 64;
constexpr int16 WATER_TILE = 166;
constexpr int16 MIRROR_TILE = 165;
constexpr int16 MIRROR_TILE_BASE = 4000;
constexpr int32 TRAIN_WAIT = 720;

extern int16 warp_sectors[WARP_LIMIT];
extern int16 warp_count;
extern int16 scroll_sectors[SCROLLSECTOR_LIMIT];
extern int16 scroll_sector_count;
extern int16 vscroll_walls[VSCROLL_LIMIT];
extern int16 vscroll_count;
extern int16 slime_sectors[SLIME_LIMIT];
extern int16 slime_count;
extern int16 spin_sprites[SPIN_LIMIT];
extern int16 spin_count;
extern int16 water_sectors[WATER_LIMIT];
extern int16 water_count;

struct Platform {
    int16 sector;
    int16 step_x, step_y;               // +16, -16 or 0
    int32 low_x, low_y, high_x, high_y; // travel bounds of the first wall's point
    int32 base_z;                       // the floor bobs about this height
};
extern Platform platforms[PLATFORM_LIMIT];
extern int16 platform_count;

// One leaf of a swinging door: an inner loop of the door's sector. Point 0 is the hinge; the
// others turn about it.
struct SwingDoor {
    int16 sector;
    int16 point_count;
    int16 walls[SWINGDOOR_POINTS];
    int32 start_x[SWINGDOOR_POINTS], start_y[SWINGDOOR_POINTS];
    int16 angle, closed_angle, open_angle;
    int16 speed;    // +1 or -1 per sub-step: the opening direction
    int16 velocity; // 0 while at rest
};
extern SwingDoor swing_doors[SWINGDOOR_LIMIT];
extern int16 swing_door_count;

struct Rotator {
    int16 sector;
    int16 angle;
    int16 point_count;
    int32 centre_x, centre_y;
    int32 start_x[ROTATOR_POINTS], start_y[ROTATOR_POINTS];
};
extern Rotator rotators[ROTATOR_LIMIT];
extern int16 rotator_count;

struct Train {
    int16 sector_count; // sectors[0] is the train sector, then the car sectors
    int16 sectors[TRAIN_SECTORS];
    int32 stops[TRAIN_STOPS];
    int32 stop_count;
    int32 box_x1, box_y1, box_x2, box_y2;
    int32 position, goal, velocity, wait;
};
extern Train trains[TRAIN_LIMIT];
extern int16 train_count;

struct Mirror {
    int16 wall, sector;
};
extern Mirror mirrors[MIRROR_LIMIT];
extern int16 mirror_count;

// Coordinate arithmetic that a map with extreme coordinates cannot overflow: sums wrap, and
// a 64-bit value is clamped into 32 bits.
inline int32 wrapadd(int32 a, int64 b) {
    return (int32)(uint32)((uint64)(uint32)a + (uint64)b);
}
inline int32 clamp32(int64 v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32)v;
}

// Empties every table.
void effectsreset();
// Builds the tables from the tags of the loaded world and registers what they move for
// interpolation; then sets up mirrors, spinning sprites and the monsters, pods and creatures.
void effectsscan();

// The per-tick advance of every sector effect, after the players.
void sectoreffects();
// Starts or reverses the door of a sector.
void sectoractivate(int sector);
// Operates every sector whose tag_hi is tag, and fires every turret with that tag_hi.
void activatetag(int tag);
// The parts of sectoreffects, each once per tick.
void platformsadvance();
void swingdoorsadvance();
void rotatorsadvance();
void trainsadvance();
// Starts or reverses the swinging doors of a sector.
void swingdooractivate(int sector);
// Sets a leaf's walls to its start points turned about the hinge by its angle.
void swingdoorplace(const SwingDoor& d);

// Teleports a point to the next warp sector with the same tag_hi (cyclically through the warp
// list); nothing changes when the sector is not a warp sector.
void warpthrough(int32* x, int32* y, int32* z, int16* angle, int16* sector);
void warpsprite(int sprite);

// Average of a sector's wall points, 0 for an empty sector.
void sectorcentre(int sector, int32* x, int32* y);
// Registers the value pair of every wall record that a move of wall w's start point moves.
void interpaddpoint(int16 w);
