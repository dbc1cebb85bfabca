// The per-tick advance of the sector effects, in a fixed order: triggers, the warp pulse,
// warping players, scrolling walls and slime, spinning sprites, platforms, swinging doors,
// rotating sectors and trains. Also the tag links that switches and triggers operate.
#include "engine/geometry/clip.h"
#include "game/sectors/effects.h"
#include "game/loop/loop.h"
#include "game/player/player.h"

namespace {

void triggers() {
    for (int p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p]) {
        const Player& pl = players[p];
        if (pl.sector < 0 || pl.sector >= num_sectors) continue;
        Sector& s = sectors[pl.sector];
        if (s.tag_lo == 1) {
            const int tag = s.tag_hi;
            s.tag_lo = s.tag_hi = 0;
            activatetag(tag);
        } else if (s.tag_lo == 2 && pl.sector != pl.prev_sector) {
            activatetag(s.tag_hi);
        }
    }
}

void warppulse() {
    int32 d = (game_clock >> 2) & 31;
    if (game_clock & 64) d = 31 - d;
    for (int i = 0; i < warp_count; i++) {
        Sector& s = sectors[warp_sectors[i]];
        s.ceil_shade = s.floor_shade = (int8)d;
        for (int w = s.first_wall; w < s.first_wall + s.wall_count; w++) walls[w].shade = (int8)d;
    }
}

void warpplayers() {
    for (int p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p]) {
        Player& pl = players[p];
        if (pl.sector < 0 || pl.sector >= num_sectors || sectors[pl.sector].tag_lo != 10 ||
            pl.sector == pl.prev_sector)
            continue;
        if (pl.body >= 0) {
            warpsprite(pl.body);
            Sprite& b = sprites[pl.body];
            pl.x = b.x, pl.y = b.y, pl.z = b.z, pl.angle = b.angle, pl.sector = b.sector;
            b.z += 8192;
        } else {
            warpthrough(&pl.x, &pl.y, &pl.z, &pl.angle, &pl.sector);
        }
        // The view jumps rather than sweeping across the map for a frame.
        pl.prev_x = pl.x, pl.prev_y = pl.y, pl.prev_z = pl.z, pl.prev_angle = pl.angle;
    }
}

void scrolls() {
    for (int i = 0; i < scroll_sector_count; i++) {
        const Sector& s = sectors[scroll_sectors[i]];
        for (int w = s.first_wall; w < s.first_wall + s.wall_count; w++)
            walls[w].pan_x = (uint8)(game_clock >> 2);
    }
    for (int i = 0; i < vscroll_count; i++) walls[vscroll_walls[i]].pan_y = (uint8) ~(game_clock & 255);
    for (int i = 0; i < spin_count; i++) {
        Sprite& s = sprites[spin_sprites[i]];
        s.angle = (int16)((s.angle + 12) & 2047);
    }
    for (int i = 0; i < slime_count; i++) {
        Sector& s = sectors[slime_sectors[i]];
        s.floor_panx = s.floor_pany = (uint8)(game_clock >> 2);
    }
}

} // namespace

void sectoreffects() {
    triggers();
    warppulse();
    warpplayers();
    scrolls();
    platformsadvance();
    swingdoorsadvance();
    rotatorsadvance();
    trainsadvance();
}

// Tag 0 links nothing: untagged doors and switches carry it, and a switch or train without a
// link must not work every door the player can open by hand.
void activatetag(int tag) {
    if (tag == 0) return;
    for (int s = 0; s < num_sectors; s++)
        if (sectors[s].tag_hi == tag) sectoractivate(s);
    for (int i = status_sprite_head[0]; i >= 0;) {
        const int next = next_in_status[i];
        const Sprite& s = sprites[i];
        if (s.tag_hi == tag && s.tag_lo == 2) shoot(i, s.x, s.y, s.z, s.angle, 100, s.sector, 2);
        i = next;
    }
}
