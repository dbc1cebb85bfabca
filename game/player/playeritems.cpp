// Item pick-ups: health, ammunition and the flight power-up, and their respawn delays.
#include <algorithm>
#include <cstdlib>

#include "engine/geometry/geometry.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sound/sound.h"
#include "game/view/view.h"
#include "platform/platform.h"
#include "platform/keys.h"

namespace {

// Picks up for player p the items of one sector near (x, y, z).
void pickupat(int p, int32 x, int32 y, int32 z, int sector) {
    if (p < 0 || p >= PLAYER_LIMIT || sector < 0 || sector >= num_sectors) return;
    Player& pl = players[p];
    const bool local = p == my_player;
    // The successor is read before the item is handled, because spriteremove can take i out of
    // this list.
    for (int i = sector_sprite_head[sector], next; i >= 0; i = next) {
        next = next_in_sector[i];
        Sprite& s = sprites[i];
        // A collected item that will return stays in the sector list but invisible, so this test
        // keeps it from being taken again.
        if (s.flags & SPR_INVISIBLE) continue;
        // The two axis distances are added, so 300 + 211 is in reach and 256 + 256 is not. The
        // 64-bit differences cannot overflow.
        if (std::llabs((int64)x - s.x) + std::llabs((int64)y - s.y) >= 512) continue;
        // Compares z with the point half the sprite's height above s.z, in units of 256. With
        // height 32, z 0 and s.z 8192 the result is 16 + 0 - 32 = -16, which is in reach.
        if (std::llabs((int64)spritetileheight(s) / 2 + (z >> 8) - (s.z >> 8)) > 40) continue;
        const int32 rx = s.repeat_x, ry = s.repeat_y;
        int32 pitch, volume = 256, delay;
        switch (s.tile) {
        case 76:
            healthchange(p, 5);
            pitch = basepitch(), volume = 192, delay = 7200;
            break;
        case 77:
            healthchange(p, 25);
            pitch = basepitch(), delay = 21600;
            break;
        case 78:
            // The gain follows the sprite's size: repeats of 64 by 64 give 16, while 8 by 8 would
            // round to 0 and is raised to 1.
            healthchange(p, std::max(rx * ry / 256, 1));
            pitch = (krandom() & 127) - rx * ry / 16 + 4352, volume = 208, delay = (rx + ry) * 90;
            break;
        case 79:
            healthchange(p, 15);
            pitch = basepitch(), delay = 14400;
            break;
        case 101:
            ammochangeb(p, (rx + ry) / 2);
            if (local) key_down[KEY_3] = 1;
            pitch = (krandom() & 127) + 3520, delay = (rx + ry) * 60;
            break;
        case 148:
            // Time still left is extended and an expired deadline counts from now. With both
            // repeats 64 at clock 1000, a deadline of 1500 becomes 9180 and one of 200 becomes
            // 8680.
            pl.flight_deadline = std::max(pl.flight_deadline, game_clock) + (rx + ry) * 60;
            statusbarflight();
            pitch = basepitch(), delay = (rx + ry) * 120;
            break;
        case 168:
            ammochangeg(p, (rx + ry) / 2);
            if (local) key_down[KEY_5] = 1;
            pitch = (krandom() & 127) + 3520, delay = (rx + ry) * 120;
            break;
        case 171:
            ammochangem(p, (rx + ry) / 2);
            if (local) key_down[KEY_4] = 1;
            pitch = (krandom() & 127) + 3520, delay = (rx + ry) * 90;
            break;
        default: continue;
        }
        soundplay("getstuff.wav", pitch, volume, pl.x, pl.y, 0);
        if (s.status == 12) {
            spriteremove(i);
        } else {
            s.flags |= SPR_INVISIBLE;
            // The delay has to fit 16 bits: tile 148 with both repeats 255 asks for 61200 and gets
            // 32767.
            s.tag_extra = (int16)std::min(delay, 32767);
            spritesetstatus(i, 11);
        }
    }
}

} // namespace

void pickupitems(int p, int sector) {
    pickupat(p, players[p].x, players[p].y, players[p].z, sector);
}

void pickupitemsfor(int sprite, int sector) {
    const Sprite& s = sprites[sprite];
    // Shots carry the player number + 4096 as their owner.
    pickupat(s.owner - PLAYER_OWNER_BASE, s.x, s.y, s.z, sector);
}

void pickupitemsaround(int p) {
    const int16 sect = players[p].sector;
    if (sect < 0 || sect >= num_sectors) return;
    pickupitems(p, sect);
    const Sector& sec = sectors[sect];
    // A neighbour behind several walls is searched once per wall, which is harmless because items
    // taken the first time are by then invisible or removed.
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (walls[w].other_sector >= 0) pickupitems(p, walls[w].other_sector);
}
