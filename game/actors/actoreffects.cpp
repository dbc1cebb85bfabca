// The short-lived effect sprites (puffs, splashes, explosion flashes, fragments, debris) and
// the pick-ups waiting to reappear.
#include "engine/geometry/geometry.h"
#include "game/actors/actor.h"
#include "game/sound/sound.h"

namespace {

// Runs f on every sprite of a status list; f may remove the sprite or move it to another list.
template <class F> void eachinlist(int16 list, F f) {
    for (int i = status_sprite_head[list], next; i >= 0; i = next) {
        next = next_in_status[i];
        f(i);
    }
}

// Counts down a life by `step`; removes the sprite and returns false once it is negative.
bool age(int i, int16 step) {
    sprites[i].tag_lo = (int16)(sprites[i].tag_lo - step);
    if (sprites[i].tag_lo >= 0) return true;
    spriteremove(i);
    return false;
}

// Fragments and debris fly without changing sector and bounce between its ceiling and floor.
void fly(int i, int scale_num, int scale_shift, int32 gravity, int32 margin, bool friction) {
    Sprite& s = sprites[i];
    const int32 ox = s.x, oy = s.y, oz = s.z;
    s.x += (int32)(((int64)s.vel_x * scale_num) >> scale_shift);
    s.y += (int32)(((int64)s.vel_y * scale_num) >> scale_shift);
    s.z += (int32)(((int64)s.vel_z * scale_num) >> scale_shift);
    s.vel_z = (int16)(s.vel_z + gravity);
    const Sector& sec = sectors[s.sector];
    if (s.z < sec.ceil_z + margin || s.z > sec.floor_z - margin) {
        s.x = ox, s.y = oy, s.z = oz;
        if (friction) {
            s.vel_x = (int16)(s.vel_x - s.vel_x / 4);
            s.vel_y = (int16)(s.vel_y - s.vel_y / 4);
        }
        s.vel_z = (int16) - (s.vel_z >> 1);
    }
}

} // namespace

void effectsadvance() {
    eachinlist(STAT_PUFF, [](int i) {
        if (age(i, 3)) sprites[i].z -= 192;
    });
    eachinlist(STAT_SPLASH, [](int i) {
        if (age(i, 3)) sprites[i].tile = (int16)(TILE_SPLASH + ((63 - sprites[i].tag_lo) >> 4));
    });
    eachinlist(STAT_EXPLOSION, [](int i) { age(i, 3); });
    eachinlist(STAT_FRAGMENT, [](int i) {
        Sprite& s = sprites[i];
        s.repeat_x = s.repeat_y = (uint8)(s.tag_lo >> 2);
        if (!age(i, 12)) return;
        if (actordue(i, 4)) fly(i, 3, 2, 1536, 1024, false);
    });
    eachinlist(STAT_DEBRIS, [](int i) {
        Sprite& s = sprites[i];
        s.repeat_x = s.repeat_y = (uint8)(s.tag_lo >> 2);
        if (!age(i, 3)) return;
        if (actordue(i, 4)) fly(i, 3, 0, 768, 0, true);
    });
    eachinlist(STAT_WAITING, [](int i) {
        Sprite& s = sprites[i];
        s.tag_extra = (int16)(s.tag_extra - 3);
        if (s.tag_extra >= 0) return;
        soundplay("warp.wav", (krandom() & 127) + 6080, 128, s.x, s.y, 0);
        s.flags &= ~SPR_INVISIBLE;
        s.tag_extra = -1;
        spritesetstatus(i, STAT_STATIC);
    });
}
