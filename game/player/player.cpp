// Player state, the body sprite, and one tick of a player's movement and actions.
#include "game/player/player.h"

#include <algorithm>
#include <cstring>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "engine/geometry/ray.h"
#include "game/actors/actor.h"
#include "game/loop/interp.h"
#include "game/loop/loop.h"
#include "game/player/playermove.h"
#include "game/sectors/effects.h"
#include "game/sound/sound.h"
#include "game/view/view.h"
#include "platform/platform.h"
#include "platform/keys.h"

// Advances one player per call from the input packet in current_input. playermove copies the
// player into a MoveState, runs the step functions on it and writes the results back, because
// death, respawn and the use and fire actions work on players[] itself. The steps share
// clip_ceil_z and clip_floor_z, which clipheights must fill before goalheight or verticalstep
// reads them. z grows downward, so a smaller z is higher, and a player's z is eye height, 8192
// above the body sprite's z. Dying is a countdown in negative health that ends in a respawn at a
// random sector.
Player players[PLAYER_LIMIT];
// One set for all players: it holds the heights for whichever player clipheights was last called
// for.
int32 clip_ceil_z, clip_ceil_hit, clip_floor_z, clip_floor_hit;
// Results of the last search in useaction, kept until the next one; -1 means nothing was found.
int16 near_sector = -1, near_wall = -1, near_sprite = -1;
void (*shot_hook)(int player, int weapon);
int32 near_distance;

namespace {

// Called by playermove at the end of the death countdown. It writes to players[] directly, so the
// caller has to reload its MoveState. Place, angle and debris come from krandom, so every machine
// must make the same draws in the same order or their games part.
void respawn(int p) {
    Player& pl = players[p];
    pl.vel_z = 0;
    if (p == my_player) {
        inputclearlocal();
        key_down[KEY_2] = 1; // weapon 1 at the next sample
    }
    pl.deaths++;
    pl.ammo_b = pl.ammo_m = pl.ammo_g = 0;
    pl.flight_deadline = 0;
    pl.health = 100;
    int32 x = pl.x, y = pl.y;
    int16 sect = pl.sector;
    respawnpoint(&x, &y, &sect);
    pl.x = x, pl.y = y, pl.sector = sect;
    // The eye starts just above the floor and verticalstep then raises it to standing height over
    // the next ticks.
    if (sect >= 0 && sect < num_sectors) pl.z = floorzat(sect, x, y) - 256;
    pl.horizon = 100;
    const int16 a = (int16)(krandom() & 2047);
    pl.angle = a;
    if (pl.body < 0) return;
    Sprite& b = sprites[pl.body];
    b.x = pl.x, b.y = pl.y, b.z = pl.z + 8192;
    b.tile = PLAYER_BODY_TILE;
    b.angle = a;
    // Undoes the shrinking that playermove applies to the body during the death countdown.
    b.repeat_x = b.repeat_y = 64;
    if (sect >= 0) spritesetsector(pl.body, sect);
    statusbarredraw(p);
    soundplay("zipguns.wav", basepitch(), 256, b.x, b.y, 0);
    for (int i = 0; i < 16; i++) {
        const Sprite& body = sprites[pl.body];
        const int f = spawnsprite(body.sector, 7, body.x, body.y, body.z + 2048);
        if (f < 0) break;
        Sprite& s = sprites[f];
        s.flags = 2;
        s.shade = -4;
        s.clip_radius = 32;
        s.repeat_x = s.repeat_y = 24;
        s.tile = 105;
        s.angle = body.angle;
        s.owner = body.owner;
        s.vel_x = (int16)((krandom() & 511) - 256);
        s.vel_y = (int16)((krandom() & 511) - 256);
        // The mask keeps a single bit, so each piece starts at either -8192 or +8192, with nothing
        // in between.
        s.vel_z = (int16)((krandom() & 0x4000) - 8192);
        s.tag_lo = 96;
    }
}

// Switch overlays: 15 and 78 (works once), 66 and 69, 146 and 147.
bool toggleswitch(int16* tile, int16* tag_lo, int16* tag_hi) {
    switch (*tile) {
    // Clearing the tags is what makes this pair work once: useaction finds its switches by tag_lo
    // and no longer matches this one.
    case 15: *tile = 78, *tag_lo = *tag_hi = 0; return true;
    case 78: *tile = 15, *tag_lo = *tag_hi = 0; return true;
    case 66: *tile = 69; return true;
    case 69: *tile = 66; return true;
    case 146: *tile = 147; return true;
    case 147: *tile = 146; return true;
    }
    return false;
}

// Called every tick while use is held on the faucet. Each call takes 3 from water_timer and each
// 120 used up heals 2, so healing comes every 40 calls. A timer at 0 drops to -3 on the first
// call, which heals at once and leaves 117.
void faucetrun(int p, int16 w) {
    Player& pl = players[p];
    Wall& wl = walls[w];
    if (wl.mask_tile == 90 || wl.tile == 90) {
        soundplay("water.wav", basepitch(), 256, wl.x, wl.y, 0);
        if (wl.mask_tile == 90)
            wl.mask_tile = 91;
        else
            wl.tile = 91;
        pl.faucet_wall = w;
    }
    if (pl.faucet_wall < 0) return;
    pl.water_timer -= 3;
    while (pl.water_timer < 0) {
        pl.water_timer += 120;
        soundplay("water.wav", basepitch(), 256, wl.x, wl.y, 0);
        healthchange(p, 2);
    }
}

void useaction(int p) {
    Player& pl = players[p];
    findnearbytag(pl.x, pl.y, pl.z, pl.sector, pl.angle, &near_sector, &near_wall, &near_sprite,
                  &near_distance, 1024, NEAR_TAG_LO | NEAR_TAG_HI);
    // With no tagged sector in reach, the player's own sector is used if it has a tag, so a lift
    // or door can be worked from inside.
    if (near_sector < 0 && pl.sector >= 0 && pl.sector < num_sectors &&
        (sectors[pl.sector].tag_hi || sectors[pl.sector].tag_lo))
        near_sector = pl.sector;
    if (near_wall >= 0 && walls[near_wall].tag_lo == 7) faucetrun(p, near_wall);
    // Everything below acts only on the tick the button goes down; the faucet above has to run for
    // as long as it is held.
    if (pl.prev_buttons & IP_USE) return;
    if (near_sector >= 0 && sectors[near_sector].tag_hi == 0) sectoractivate(near_sector);
    if (near_wall >= 0 && walls[near_wall].tag_lo == 2) {
        Wall& wl = walls[near_wall];
        // The tag is used before toggleswitch, which may set it to zero.
        activatetag(wl.tag_hi);
        toggleswitch(&wl.mask_tile, &wl.tag_lo, &wl.tag_hi);
        // The sound comes from the middle of the wall; adding in 64 bits keeps the sum of two
        // coordinates from overflowing.
        const Wall& nx = walls[wl.next_point];
        soundplay("switch.wav", (krandom() & 255) + 3968, 256, (int32)(((int64)wl.x + nx.x) >> 1),
                  (int32)(((int64)wl.y + nx.y) >> 1), 0);
    }
    if (near_sprite >= 0) {
        Sprite& s = sprites[near_sprite];
        // The change to tile 115 makes this test fail afterwards, so it happens once per sprite.
        if (s.tag_lo == 1 && s.tile == 114) {
            s.tile = 115;
            s.flags |= 2;
            s.repeat_x = s.repeat_y = 38;
            spritesetstatus(near_sprite, 10);
        } else if (s.tag_lo == 4) {
            activatetag(s.tag_hi);
            toggleswitch(&s.tile, &s.tag_lo, &s.tag_hi);
            soundplay("switch.wav", (krandom() & 255) + 3968, 256, s.x, s.y, 0);
        }
    }
}

void fireaction(int p, uint16 buttons) {
    Player& pl = players[p];
    const int weapon = (buttons & IP_WEAPON) >> IP_WEAPON_SHIFT;
    // Only the local selection falls back here. This tick's shot still goes by the weapon number
    // in the packet, as it does on every other machine.
    if (p == my_player) {
        if (weapon == 2 && pl.ammo_b == 0) selected_weapon = 0;
        if (weapon == 3 && pl.ammo_m == 0) selected_weapon = 1;
        if (weapon == 4 && pl.ammo_g == 0) selected_weapon = 1;
    }
    // A dying player's shots fail more often as health sinks: at -31, 32 of the 128 possible draws
    // fail, and from -127 down all do. The draw is made only when health is negative.
    if (pl.health < 0 && (krandom() & 127) <= -pl.health) return;
    const bool press = !(pl.prev_buttons & IP_FIRE);
    bool fire = false;
    switch (weapon) {
    case 0:
        // The only weapon that repeats while the button is held, once more than 8 clock units have
        // passed; the others need a fresh press.
        if (game_clock > pl.last_fire + 8) fire = true, pl.last_fire = game_clock;
        break;
    case 1: fire = press; break;
    case 2:
        if (press && pl.ammo_b > 0) fire = true, pl.ammo_b--;
        break;
    case 3:
        if (press && pl.ammo_m > 0) fire = true, pl.ammo_m--;
        break;
    case 4:
        if (press && pl.ammo_g > 0) fire = true, pl.ammo_g--;
        break;
    default: break;
    }
    if (!fire) return;
    shoot(p, pl.x, pl.y, pl.z, pl.angle, pl.horizon, pl.sector, weapon);
    if (shot_hook) shot_hook(p, weapon);
}

} // namespace

void playersreset(int32 x, int32 y, int32 z, int16 angle, int16 sector) {
    // Clears ammunition, timers and buttons as well; the loop then sets only the fields whose
    // starting value is not zero.
    std::memset(players, 0, sizeof(players));
    for (Player& pl : players) {
        // Previous and current values start equal, so nothing is drawn sliding in from another
        // place.
        pl.x = pl.prev_x = x;
        pl.y = pl.prev_y = y;
        pl.z = pl.prev_z = z;
        pl.angle = pl.prev_angle = angle;
        pl.sector = pl.prev_sector = sector;
        pl.horizon = pl.prev_horizon = 100;
        pl.zoom = pl.prev_zoom = 768;
        pl.health = 100;
        pl.body = -1;
        pl.view_mode = 3;
        pl.faucet_wall = -1;
    }
}

// Returns the sprite's index, or -1 when none could be added. Slots are reused, so everything the
// last owner left is reset here, including the data kept outside the sprite.
int spawnsprite(int16 sector, int16 status, int32 x, int32 y, int32 z) {
    const int i = spriteadd(sector, status);
    if (i < 0) return -1;
    Sprite& s = sprites[i];
    // The clear below would wipe the sector and status that spriteadd has just assigned, so they
    // are saved and put back.
    const int16 sect = s.sector, stat = s.status;
    std::memset(&s, 0, sizeof(s));
    s.sector = sect, s.status = stat;
    s.x = x, s.y = y, s.z = z;
    sprite_prev[i] = {x, y, z};
    if (seenget(sector_seen, sector))
        seenset(sprite_seen, i);
    else
        seenclear(sprite_seen, i);
    sprite_extra[i] = SpriteExtra{};
    return i;
}

// Does nothing if the player already has a body, so it can be called repeatedly. With no valid
// sector or no free sprite, body stays -1, which the other functions check for.
void playerinit(int p) {
    Player& pl = players[p];
    if (pl.body >= 0) return;
    if (pl.sector < 0 || pl.sector >= num_sectors) return;
    const int b = spawnsprite(pl.sector, PLAYER_STATUS, pl.x, pl.y, pl.z + 8192);
    if (b < 0) return;
    Sprite& s = sprites[b];
    s.flags = 0x0101;
    s.palette = (uint8)p;
    s.clip_radius = 32;
    s.repeat_x = s.repeat_y = 64;
    s.tile = PLAYER_BODY_TILE;
    s.angle = pl.angle;
    s.owner = (int16)(p + PLAYER_OWNER_BASE);
    pl.body = (int16)b;
    if (!palette_loaded) return;
    static const uint8 ramp[8] = {192, 128, 32, 224, 64, 96, 160, 192};
    uint8 remap[256];
    for (int i = 0; i < 256; i++) remap[i] = (uint8)i;
    // Moves colours 192 to 223 to the player's own range: for player 1, 200 becomes 128 + 200 -
    // 192 = 136. Other colours, and all of player 0's, map to themselves.
    if (p >= 1 && p <= 7)
        for (int i = 192; i < 224; i++) remap[i] = (uint8)(ramp[p] + i - 192);
    shadelookupmake(p, remap, 0, 0, 0, 1);
}

// Forward motion follows the angle and sideways motion a direction a quarter turn (512 of 2048)
// away, hence the sine and the sine of angle - 512. Running doubles both.
void walkvelocity(int32 angle, const InputPacket& in, int32* vx, int32* vy) {
    const int32 t = in.buttons & IP_RUN ? 6 : 3;
    const int32 c = actorcos(angle), s = actorsin(angle), sm = actorsin(angle - 512);
    *vx = ((c * in.move_fwd * t) >> 3) + ((s * in.move_side * t) >> 3);
    *vy = ((s * in.move_fwd * t) >> 3) + ((sm * in.move_side * t) >> 3);
}

void walkstep(MoveState& m, const InputPacket& in, int32 flight_deadline) {
    if (!in.move_fwd && !in.move_side) return;
    int32 vx, vy;
    walkvelocity(m.angle, in, &vx, &vy);
    if (game_clock < flight_deadline) vx *= 2, vy *= 2;
    slidemove(&m.x, &m.y, m.z, &m.sector, vx, vy, 128, 1024, 1024, 0x00010001);
}

// Adds 3/16 of the turn input, or 4/16 when running, and wraps to 0..2047. An input of 100 turns
// 300 >> 4 = 18; -100 turns -19, since the shift rounds down, and takes angle 10 to 2039.
void turnstep(MoveState& m, const InputPacket& in) {
    if (in.move_turn)
        m.angle = (int16)((m.angle + ((in.move_turn * (in.buttons & IP_RUN ? 4 : 3)) >> 4)) & 2047);
}

void lookstep(MoveState& m, const InputPacket& in) {
    if ((in.buttons & IP_LOOKDOWN) && m.horizon > 0) m.horizon -= 4;
    if ((in.buttons & IP_LOOKUP) && m.horizon < 200) m.horizon += 4;
}

// Returns the eye height verticalstep steers towards, normally 8192 above the floor. In a sector
// with tag_lo 4 it is 2048, unless a sprite is underfoot, and near that floor the player is also
// pushed along, so x, y and sector may change.
int64 goalheight(MoveState& m, bool* inslime) {
    int64 g = (int64)clip_floor_z - 8192;
    *inslime = false;
    if (m.sector >= 0 && m.sector < num_sectors && sectors[m.sector].tag_lo == 4 &&
        (clip_floor_hit & HIT_KIND_MASK) != HIT_SPRITE) {
        g = (int64)clip_floor_z - 2048;
        if ((int64)m.z >= (int64)clip_floor_z - 2560) {
            slidemove(&m.x, &m.y, m.z, &m.sector, -49152, -49152, 128, 1024, 1024, 0x00010001);
            *inslime = true;
        }
    }
    // Under a low ceiling the goal is halfway: with the floor at 0 and the ceiling at -10000,
    // -8192 is above the limit of -5904, so the goal becomes -5000.
    if (g < (int64)clip_ceil_z + 4096) g = ((int64)clip_ceil_z + clip_floor_z) >> 1;
    return g;
}

// Jump and crouch shift the goal height when walking but the speed itself when flying. A walking
// jump counts only with the eye no higher than standing height, so it cannot be renewed in
// mid-air.
void verticalstep(MoveState& m, const InputPacket& in, int64 g, bool alive, bool flying) {
    const bool run = in.buttons & IP_RUN;
    if (alive) {
        if (in.buttons & IP_JUMP) {
            if (flying)
                m.vel_z -= run ? 384 : 192;
            else if ((int64)m.z >= (int64)clip_floor_z - 8192)
                g -= run ? 10240 : 4096;
        }
        if (in.buttons & IP_CROUCH) {
            if (flying)
                m.vel_z += run ? 384 : 192;
            else
                g += run ? 6144 : 3072;
        }
    }
    if (!flying) {
        // Above the goal the player falls with growing speed. At or below it the speed is 3/32 of
        // the remaining distance: 3200 too low gives -300, so the rise slows as it nears the goal.
        if (m.z < g)
            m.vel_z += 48;
        else
            m.vel_z = (int32)(((g - m.z) * 3) >> 5);
    } else {
        // Flight loses a quarter of its speed each tick. The extra step of one towards zero is
        // needed because small positive speeds shift to nothing: 100 becomes 75, then 74.
        m.vel_z -= m.vel_z >> 2;
        if (m.vel_z > 0) m.vel_z--;
        if (m.vel_z < 0) m.vel_z++;
    }
    int64 z = (int64)m.z + m.vel_z;
    // The ceiling limit comes second and wins when the gap is under 2048, the same gap at which
    // playermove starts to hurt the player.
    if (z > (int64)clip_floor_z - 1024) z = (int64)clip_floor_z - 1024, m.vel_z = 0;
    if (z < (int64)clip_ceil_z + 1024) z = (int64)clip_ceil_z + 1024, m.vel_z = 0;
    m.z = (int32)std::clamp<int64>(z, INT32_MIN, INT32_MAX);
}

void clipheights(MoveState& m, int16 body) {
    // The body must not block during the query, or the player's own sprite could be found as floor
    // or ceiling.
    if (body >= 0) sprites[body].flags &= ~SPR_BLOCK;
    zrangeat(m.x, m.y, m.z, m.sector, &clip_ceil_z, &clip_ceil_hit, &clip_floor_z, &clip_floor_hit, 128,
             0x00010001);
    if (body >= 0) sprites[body].flags |= SPR_BLOCK;
}

void playermove(int p) {
    Player& pl = players[p];
    const InputPacket in = current_input[p];
    MoveState m{pl.x, pl.y, pl.z, pl.vel_z, pl.horizon, pl.angle, pl.sector};

    walkstep(m, in, pl.flight_deadline);
    pl.moving = in.move_fwd || in.move_side ? 1 : 0;

    if (pl.body >= 0) sprites[pl.body].flags &= ~SPR_BLOCK;
    // A negative result counts as crushed. Health never exceeds 999 through healthchange, so -1000
    // kills at any health.
    const bool crushed = unstick(&m.x, &m.y, &m.z, &m.sector, 128, 1024, 1024, 1) < 0;
    if (pl.body >= 0) sprites[pl.body].flags |= SPR_BLOCK;
    if (crushed) healthchange(p, -1000);
    clipheights(m, pl.body);

    turnstep(m, in);
    // Written back now because the death code and respawn below read and change the player, not
    // the MoveState.
    pl.x = m.x, pl.y = m.y, pl.z = m.z, pl.vel_z = m.vel_z, pl.horizon = m.horizon, pl.angle = m.angle;
    pl.sector = m.sector;

    if (pl.health < 0) {
        // Death sets health to -1, so this gives -4, -7 and so on, reaching -160 and the respawn
        // on the 53rd tick. The body shrinks with it, from size 62 at -4 to 0 at -127.
        pl.health -= 3;
        if (pl.health > -160) {
            if (pl.body >= 0) {
                Sprite& b = sprites[pl.body];
                b.repeat_x = b.repeat_y = (uint8)std::max((pl.health + 128) >> 1, 0);
            }
            pl.vel_z += 12;
            pl.horizon = std::max(pl.horizon - 4, 0);
            pl.z += pl.vel_z;
            if ((int64)pl.z > (int64)clip_floor_z - 1024) {
                pl.z = (int32)std::max<int64>((int64)clip_floor_z - 1024, INT32_MIN);
                // On the floor this outweighs the 4 taken above, so the view drops during the fall
                // and then rises by one a tick.
                pl.horizon = std::min(pl.horizon + 5, 200);
                pl.vel_z = 0;
            }
        } else {
            respawn(p);
        }
        // Picks up the fall or the new spawn place; the old copy would otherwise overwrite it
        // below.
        m = MoveState{pl.x, pl.y, pl.z, pl.vel_z, pl.horizon, pl.angle, pl.sector};
    }

    lookstep(m, in);
    bool inslime;
    const int64 g = goalheight(m, &inslime);
    // goalheight may have pushed the player, so the position is stored again.
    pl.x = m.x, pl.y = m.y, pl.sector = m.sector;
    if (inslime && pl.slime_timer >= 0) {
        pl.slime_timer -= 3;
        while (pl.slime_timer < 0) {
            pl.slime_timer += 120;
            soundplay("slime.wav", basepitch(), 256, pl.x, pl.y, 0);
        }
    }
    const bool flying = pl.flight_deadline > game_clock;
    verticalstep(m, in, g, pl.health >= 0, flying);
    pl.z = m.z, pl.vel_z = m.vel_z, pl.horizon = m.horizon;

    if (pl.view_mode != 3) {
        // Zoom moves by a sixteenth of itself, so 768 goes to 720, and steps feel even at any
        // scale.
        if ((in.buttons & IP_ZOOMOUT) && pl.zoom > 48) pl.zoom -= pl.zoom >> 4;
        if ((in.buttons & IP_ZOOMIN) && pl.zoom < 4096) pl.zoom += pl.zoom >> 4;
    }

    if (pl.body >= 0) {
        spritesetpos(pl.body, pl.x, pl.y, pl.z + 8192);
        sprites[pl.body].angle = pl.angle;
    }

    if (pl.health >= 0 &&
        (pl.sector < 0 || pl.sector >= num_sectors || (int64)clip_ceil_z + 2048 > clip_floor_z)) {
        soundplay("ouch.wav", basepitch(), 64, pl.x, pl.y, 0);
        healthchange(p, -3);
    }

    // Shuts the faucet once use is released or the last search no longer points at a faucet wall,
    // and restores whichever of the two tiles was changed.
    if (pl.faucet_wall >= 0 && pl.health >= 0 &&
        !(near_wall >= 0 && walls[near_wall].tag_lo == 7 && (in.buttons & IP_USE))) {
        Wall& fw = walls[pl.faucet_wall];
        if (fw.mask_tile == 91)
            fw.mask_tile = 90;
        else if (fw.tile == 91)
            fw.tile = 90;
        pl.faucet_wall = -1;
    }

    if (in.buttons & IP_USE) useaction(p);
    if (in.buttons & IP_FIRE) fireaction(p, in.buttons);

    // Steps through 1, 2, 3 and back to 1, once per press.
    if ((in.buttons & IP_VIEWMODE) && !(pl.prev_buttons & IP_VIEWMODE))
        pl.view_mode = (uint8)(pl.view_mode % 3 + 1);
    // Must stay after the actions: they compare it with the new buttons to tell a press from a
    // held button.
    pl.prev_buttons = in.buttons;
}

// Returns nonzero when the player is dead. Health at or below zero is left alone, so healing
// cannot revive anyone. Any fatal result becomes -1: 5 - 10 gives -1, not -5, so each death
// countdown has the same length.
int healthchange(int p, int amount) {
    Player& pl = players[p];
    if (pl.health > 0) {
        pl.health = std::min(pl.health + amount, 999);
        if (pl.health <= 0) {
            pl.health = -1;
            soundplay("death.wav", basepitch(), 256, pl.x, pl.y, 0);
            if (pl.body >= 0) sprites[pl.body].tile = PLAYER_DEAD_TILE;
        }
        if (p == view_player) statusbarredraw(p);
    }
    return pl.health <= 0;
}

// Keeps the count within 0..999 and plays a sound when the change leaves nothing.
static void ammochange(int p, int16* ammo, int amount) {
    int32 v = std::min(*ammo + amount, 999);
    if (v <= 0) {
        soundplay("doh.wav", basepitch(), 256, players[p].x, players[p].y, 0);
        v = 0;
    }
    *ammo = (int16)v;
    if (p == view_player) statusbarredraw(p);
}
void ammochangeb(int p, int amount) {
    ammochange(p, &players[p].ammo_b, amount);
}
void ammochangem(int p, int amount) {
    ammochange(p, &players[p].ammo_m, amount);
}
void ammochangeg(int p, int amount) {
    ammochange(p, &players[p].ammo_g, amount);
}

// Tries up to 257 random sectors and writes the outputs only on success; otherwise the caller's
// values stand and respawn reuses the place of death.
void respawnpoint(int32* x, int32* y, int16* sector) {
    if (num_sectors <= 0) return;
    for (int tries = 0; tries < 257; tries++) {
        // Scales a 16-bit draw to a sector number: with 10 sectors, 32768 gives 5.
        int16 s = (int16)(((int64)krandom() * num_sectors) >> 16);
        const Sector& sec = sectors[s];
        if ((int64)sec.ceil_z + 2048 >= sec.floor_z || sec.tag_lo || sec.tag_hi ||
            (sec.floor_flags & SURF_SKY))
            continue;
        if (sec.wall_count <= 0) continue;
        int32 x1 = walls[sec.first_wall].x, x2 = x1, y1 = walls[sec.first_wall].y, y2 = y1;
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            x1 = std::min(x1, walls[w].x), x2 = std::max(x2, walls[w].x);
            y1 = std::min(y1, walls[w].y), y2 = std::max(y2, walls[w].y);
        }
        int32 cx, cy;
        sectorcentre(s, &cx, &cy);
        // The centre of a sector with a bent outline can lie outside it, so being inside is
        // checked as well as the size.
        if ((int64)x2 - x1 <= 256 || (int64)y2 - y1 <= 256 || pointinsector(cx, cy, s) != 1) continue;
        int32 z = sec.floor_z - 8192;
        if (unstick(&cx, &cy, &z, &s, 128, 1024, 1024, 1) != 0) continue;
        *x = cx, *y = cy, *sector = s;
        return;
    }
}
