// Seams to the game's later pieces: the ray and nearby-tag queries, the actors, the sector
// effects and their animated values, the composed frame, the status bar and
// the multiplayer messages. Each is a hook that its owner registers when it lands; a null hook
// means the piece is not there yet, and the callers fall back as noted.
#pragma once

#include "engine/world/world.h"
#include "game/loop/input.h"

// Nearest tagged sector, wall and sprite in front of a viewer (which: 1 tag_lo, 2 tag_hi,
// 3 either). Null: nothing is found (outs -1, distance 0).
extern void (*findnearbytag_hook)(int32 x, int32 y, int32 z, int16 sector, int16 angle, int16* out_sector,
                                  int16* out_wall, int16* out_sprite, int32* out_distance, int32 range,
                                  int which);
// A 3D ray to the first ceiling, floor, wall or sprite. 0, or -1 for a negative sector.
// Null: the ray hits nothing (outs -1, hit point the start).
extern int (*raycast_hook)(int32 x, int32 y, int32 z, int16 sector, int32 vx, int32 vy, int32 vz,
                           int16* out_sector, int16* out_wall, int16* out_sprite, int32* hit_x, int32* hit_y,
                           int32* hit_z, uint32 clipmask);
// Moves a sprite with clipping (slidemove encoding; -1 when it lost its sector). Null: nothing
// moves (the move returns 0).
extern int32 (*actormove_hook)(int sprite, int32 dx, int32 dy, int32 dz, int32 ceildist, int32 floordist,
                               uint32 clipmask);
// One tick of every actor (monsters, projectiles, effects). Null: actors stand still.
extern void (*actorsadvance_hook)();
// Starts or reverses a door; operates every sector and sprite with a tag value. Null: nothing.
extern void (*sectoractivate_hook)(int sector);
extern void (*activatetag_hook)(int tag);
// Advances the animated values and the sector effects, and copies every animated value to its
// previous copy. Null: nothing moves.
extern void (*animatevalues_hook)();
extern void (*sectoreffects_hook)();
extern void (*animsaveprevious_hook)();
// Draws one frame for a viewer at a tick fraction (0..65536). Null: gamedrawframe draws the
// interpolated view with the classic renderer directly.
extern void (*drawframe_hook)(int viewer, int32 fraction);
// Status bar fields: redraw all of p's fields, or the flight time once per tick.
extern void (*statusbarredraw_hook)(int p);
extern void (*statusbarflight_hook)();
// Multiplayer messages: receive and apply every waiting message; send a sampled packet as
// kind 0 (master to all), 1 (slave to master) or 17 (peer to all); the master hand-over check
// after each tick. Null: a single machine.
extern void (*netreceive_hook)();
extern void (*netsendinput_hook)(int kind, const InputPacket* local);
extern void (*masterhandover_hook)();
// The low byte of the random seed after each tick of a multiplayer game, for the sync check.
extern void (*syncrecord_hook)(uint8 seed_byte);
// Saving and loading the game (Ctrl+S, Ctrl+L). Null: the keys do nothing.
extern void (*savegame_hook)();
extern void (*loadgame_hook)();

// The calls with their fall-backs (named apart from the real operations so both can link).
void gamefindnearbytag(int32 x, int32 y, int32 z, int16 sector, int16 angle, int16* out_sector,
                       int16* out_wall, int16* out_sprite, int32* out_distance, int32 range, int which);
int32 gameactormove(int sprite, int32 dx, int32 dy, int32 dz, int32 ceildist, int32 floordist,
                    uint32 clipmask);
void gamedrawframe(int viewer, int32 fraction);
// Installs the actors and the sector effects, then prepares the map.
void gamemapprepare(const char* name);
