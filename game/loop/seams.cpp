// The seam hooks and their fall-backs: what the game does while the ray queries, the actors
// and the sector effects are not there yet; map preparation installs them.
#include "game/loop/seams.h"

#include "game/actors/actor.h"
#include "game/sectors/effects.h"
#include "game/loop/interp.h"
#include "game/start/mapprepare.h"

void (*findnearbytag_hook)(int32, int32, int32, int16, int16, int16*, int16*, int16*, int32*, int32, int);
int (*raycast_hook)(int32, int32, int32, int16, int32, int32, int32, int16*, int16*, int16*, int32*, int32*,
                    int32*, uint32);
int32 (*actormove_hook)(int, int32, int32, int32, int32, int32, uint32);
void (*actorsadvance_hook)();
void (*sectoractivate_hook)(int);
void (*activatetag_hook)(int);
void (*animatevalues_hook)();
void (*sectoreffects_hook)();
void (*animsaveprevious_hook)();
void (*drawframe_hook)(int, int32);
void (*statusbarredraw_hook)(int);
void (*statusbarflight_hook)();
void (*netreceive_hook)();
void (*netsendinput_hook)(int, const InputPacket*);
void (*masterhandover_hook)();
void (*syncrecord_hook)(uint8);
void (*savegame_hook)();
void (*loadgame_hook)();

void gamefindnearbytag(int32 x, int32 y, int32 z, int16 sector, int16 angle, int16* out_sector,
                       int16* out_wall, int16* out_sprite, int32* out_distance, int32 range, int which) {
    *out_sector = *out_wall = *out_sprite = -1;
    *out_distance = 0;
    if (findnearbytag_hook)
        findnearbytag_hook(x, y, z, sector, angle, out_sector, out_wall, out_sprite, out_distance, range,
                           which);
}

int32 gameactormove(int sprite, int32 dx, int32 dy, int32 dz, int32 ceildist, int32 floordist,
                    uint32 clipmask) {
    // Nothing moves before the actors are installed.
    return actormove_hook ? actormove_hook(sprite, dx, dy, dz, ceildist, floordist, clipmask) : 0;
}

void gamedrawframe(int viewer, int32 fraction) {
    if (drawframe_hook)
        drawframe_hook(viewer, fraction);
    else
        interpdrawview(viewer, fraction);
}

void gamemapprepare(const char* name) {
    // The ray queries, the actors and the sector effects register themselves before any map
    // is played.
    actorsinstall();
    sectorsinstall();
    mapprepare(name);
}
