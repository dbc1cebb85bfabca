// Interpolation of moving things between the last two ticks: the previous positions of the
// sprites, which status lists keep them up to date, and the values at a tick fraction.
#pragma once

#include "engine/world/world.h"

struct SpritePrevious {
    int32 x, y, z;
};
extern SpritePrevious sprite_prev[SPRITE_LIMIT];
// Per status list 0..12: -1 never, else the copy is taken when ((tick_count - sprite) & mask) == 0.
extern const int8 status_interp_mask[13];

// Remembers previous positions of the sprites whose lists are due this tick.
void interpsavesprites(int32 tick);
// Value at a fraction (0..65536) of the way from prev to cur.
inline int32 interpvalue(int32 prev, int32 cur, int32 fraction) {
    return (int32)(prev + (((int64)cur - prev) * fraction >> 16));
}
// Angle at a fraction, the short way round.
int32 interpangle(int16 prev, int16 cur, int32 fraction);
