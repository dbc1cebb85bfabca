// The effect tables and the helpers the scan and the effects share.
#include "engine/geometry/geometry.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"

// Storage for the tables that the scan fills and the per-tick effects read. An entry counts only
// below its table's count, so a reset leaves old contents in place and zeroes the counts.
int16 warp_sectors[WARP_LIMIT];
int16 warp_count;
int16 scroll_sectors[SCROLLSECTOR_LIMIT];
int16 scroll_sector_count;
int16 vscroll_walls[VSCROLL_LIMIT];
int16 vscroll_count;
int16 slime_sectors[SLIME_LIMIT];
int16 slime_count;
int16 spin_sprites[SPIN_LIMIT];
int16 spin_count;
int16 water_sectors[WATER_LIMIT];
int16 water_count;
Platform platforms[PLATFORM_LIMIT];
int16 platform_count;
SwingDoor swing_doors[SWINGDOOR_LIMIT];
int16 swing_door_count;
Rotator rotators[ROTATOR_LIMIT];
int16 rotator_count;
Train trains[TRAIN_LIMIT];
int16 train_count;
Mirror mirrors[MIRROR_LIMIT];
int16 mirror_count;

void effectsreset() {
    warp_count = scroll_sector_count = vscroll_count = slime_count = spin_count = water_count = 0;
    platform_count = swing_door_count = rotator_count = train_count = mirror_count = 0;
}

// The same walk round the vertex that vertexmove makes, registering each wall it would move.
void interpaddpoint(int16 w) {
    constexpr int STEPS = 64;
    if (w < 0 || w >= num_walls) return;
    interpadd(wallxref(w));
    interpadd(wallyref(w));
    int cur = w, steps = 0;
    for (;;) {
        // Both walks share this budget of 64 steps, so damaged wall links cannot loop forever.
        if (++steps > STEPS) return;
        const int other = walls[cur].other_wall;
        // A wall with nothing behind it stops the walk this way round; the second loop then covers
        // the other side.
        if (other < 0 || other >= num_walls) break;
        cur = walls[other].next_point;
        // Back at w the circle is closed and every wall at the vertex is registered, so the
        // backward walk is not needed.
        if (cur < 0 || cur >= num_walls || cur == w) return;
        interpadd(wallxref(cur));
        interpadd(wallyref(cur));
    }
    // Starts again from w, this time stepping through the wall before each one.
    cur = w;
    while (steps++ < STEPS) {
        const int before = wallbefore((int16)cur);
        const int other = walls[before].other_wall;
        if (other < 0 || other >= num_walls || other == w) return;
        cur = other;
        interpadd(wallxref(cur));
        interpadd(wallyref(cur));
    }
}
