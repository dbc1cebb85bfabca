// Previous positions of the sprites between ticks, and values between two ticks.
#include "game/loop/interp.h"

SpritePrevious sprite_prev[SPRITE_LIMIT];
// Matches how often each status list's sprites move.
const int8 status_interp_mask[13] = {-1, 0, -1, 0, 0, 0, 1, 3, 0, 3, 15, -1, -1};

void interpsavesprites(int32 tick) {
    for (int list = 12; list >= 0; list--) {
        const int32 m = status_interp_mask[list];
        if (m < 0) continue;
        for (int i = status_sprite_head[list]; i >= 0; i = next_in_status[i])
            if ((((uint32)tick - (uint32)i) & (uint32)m) == 0)
                sprite_prev[i] = {sprites[i].x, sprites[i].y, sprites[i].z};
    }
}

int32 interpangle(int16 prev, int16 cur, int32 fraction) {
    const int32 d = ((cur - prev + 1024) & 2047) - 1024;
    return (prev + ((d * fraction) >> 16)) & 2047;
}
