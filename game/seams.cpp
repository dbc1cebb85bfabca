// The seam hooks and their fall-backs: what the game does while the ray queries, the actors,
// the sector effects and map preparation are not there yet.
#include "game/seams.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/resource/tiles.h"
#include "engine/start/mapload.h"
#include "game/actor.h"
#include "game/effects.h"
#include "game/gamemain.h"
#include "game/input.h"
#include "game/interp.h"
#include "game/loop.h"
#include "game/player.h"

// Lets parts of the game be plugged in through global function pointers, which are null until
// something sets them. The search and movement wrappers give a neutral result while their hook is
// null: nothing found, or 0. gamemapprepare runs the installers first and then either hands the
// whole job to mapprepare_hook or loads the map itself, resets the players and loop, and marks the
// sectors that can be reached from the start.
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
void (*mapprepare_hook)(const char*);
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
    // The outputs already say "nothing found", so a hook needs to write only what it finds.
    if (findnearbytag_hook)
        findnearbytag_hook(x, y, z, sector, angle, out_sector, out_wall, out_sprite, out_distance, range,
                           which);
}

int32 gameactormove(int sprite, int32 dx, int32 dy, int32 dz, int32 ceildist, int32 floordist,
                    uint32 clipmask) {
    // Nothing moves before the actors are installed.
    return actormove_hook ? actormove_hook(sprite, dx, dy, dz, ceildist, floordist, clipmask) : 0;
}

namespace {

// Marks every sector reachable through portals from one sector as seen on the overhead map.
void markreachable(int16 start) {
    if (start < 0 || start >= num_sectors) return;
    std::vector<int16> todo{start};
    // Sectors are marked when they are queued, not when they are taken out, so none is queued
    // twice and the walk ends even when portals form loops.
    seenset(sector_seen, start);
    while (!todo.empty()) {
        const int16 s = todo.back();
        todo.pop_back();
        const Sector& sec = sectors[s];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            const int16 n = walls[w].other_sector;
            // A sector that is already marked is not walked through, so marks present before the
            // call stop the walk there.
            if (n >= 0 && n < num_sectors && !seenget(sector_seen, n)) {
                seenset(sector_seen, n);
                todo.push_back(n);
            }
        }
    }
}

} // namespace

void gamemapprepare(const char* name) {
    // The ray queries, the actors and the sector effects register themselves before any map
    // is played.
    actorsinstall();
    sectorsinstall();
    // An installed hook replaces everything below, including the seed, the weapon selection and
    // the player reset.
    if (mapprepare_hook) {
        mapprepare_hook(name);
        return;
    }
    // Machines playing together must start a map from the same seed, or their random draws would
    // part.
    random_seed = 17;
    chat_typing = 0;
    selected_weapon = 0;
    keypad_weapon = 0;
    char buf[MAP_NAME_SIZE];
    std::snprintf(buf, sizeof(buf), "%s", name);
    int32 x, y, z;
    int16 angle, sector;
    if (maploadfile(buf, 0, &x, &y, &z, &angle, &sector) < 0) {
        gameshutdown();
        std::printf("Board not found\n");
        std::fflush(stdout);
        std::exit(0);
    }
    playersreset(x, y, z, angle, sector);
    loopreset();
    // Both copies start equal, so the first interpolated frame does not slide sprites from the
    // positions of an earlier map.
    for (int i = 0; i < SPRITE_LIMIT; i++) sprite_prev[i] = {sprites[i].x, sprites[i].y, sprites[i].z};
    // Must follow playersreset, which sets this sector; all players share the start, so the first
    // one stands for them all.
    markreachable(players[connect_head].sector);
}
