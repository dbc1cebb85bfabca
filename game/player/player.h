// The players: per-player state, their body sprites, one tick of movement and actions, damage,
// ammunition, respawning and item pick-ups. Everything here reads only current_input, the world
// tables and game state, and draws randomness only from krandom, so every machine agrees.
#pragma once

#include "engine/world/world.h"
#include "net/net.h"

struct Player {
    int32 x, y, z; // eye position; z grows downward
    int16 angle;   // 0..2047
    int16 sector;  // sector holding the eye point
    int32 horizon; // view pitch 0..200, 100 level
    int32 vel_z;   // vertical velocity, z units per tick
    int32 health;  // 100 at start, at most 999; -1 and below while dying
    int16 body;    // body sprite, -1 when none
    uint8 view_mode;
    uint8 moving; // 1 when a move was pushed this tick
    int32 zoom;   // overhead-map zoom 48..4096
    uint16 prev_buttons;
    int16 deaths;
    int16 ammo_b, ammo_m, ammo_g; // weapons 2, 3 and 4
    int32 flight_deadline;        // game_clock until which the player flies
    int32 last_fire;              // game_clock of the last shot of weapon 0
    int16 faucet_wall;            // wall of a running faucet, -1 none
    int16 water_timer, slime_timer;
    // Interpolation copies, taken at the start of each tick.
    int32 prev_x, prev_y, prev_z, prev_horizon, prev_zoom;
    int16 prev_sector, prev_angle;
};

extern Player players[PLAYER_LIMIT];

// Scratch results of the last clipping queries and the last nearby-tag search, shared by
// every player and overwritten by each.
extern int32 clip_ceil_z, clip_ceil_hit, clip_floor_z, clip_floor_hit;
extern int16 near_sector, near_wall, near_sprite;
extern int32 near_distance;

constexpr int16 PLAYER_BODY_TILE = 120;
constexpr int16 PLAYER_DEAD_TILE = 113;
constexpr int16 PLAYER_STATUS = 8;
constexpr int32 PLAYER_OWNER_BASE = 4096;

// Puts every player at the start position with the starting state (no body sprite yet).
void playersreset(int32 x, int32 y, int32 z, int16 angle, int16 sector);
// Creates the body sprite of p (when it has none) and builds its shade lookup.
void playerinit(int p);
// One tick for player p from current_input[p].
void playermove(int p);
// Items in one sector for player p; pickupitemsfor does the same for a thrown sprite on behalf
// of player (owner - 4096).
void pickupitems(int p, int sector);
void pickupitemsfor(int sprite, int sector);
// Pick-ups in the player's sector and every sector on the other side of its walls.
void pickupitemsaround(int p);
// 1 when the player is dead afterwards. Only a living player (health > 0) changes.
int healthchange(int p, int amount);
void ammochangeb(int p, int amount);
void ammochangem(int p, int amount);
void ammochangeg(int p, int amount);
// A random free place to respawn; the outputs stay unchanged when none is found.
void respawnpoint(int32* x, int32* y, int16* sector);
// Told of every shot a player fires (the weapon 0..4), after it is fired; the view registers it
// for the weapon's recoil. It must not change the game.
extern void (*shot_hook)(int player, int weapon);
// Fires one shot of a weapon 0..4 from a shooter (player or sprite number).
void shoot(int shooter, int32 x, int32 y, int32 z, int16 angle, int32 horizon, int16 sector, int weapon);

// A new sprite with its interpolation copy, seen bit and cleared extra record; -1 when the
// sprite table is full.
int spawnsprite(int16 sector, int16 status, int32 x, int32 y, int32 z);
