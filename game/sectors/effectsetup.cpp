// The rest of preparing the effects: vertically scrolling walls, mirrors with their private
// tiles, spinning sprites, and monsters, pods and creatures made ready for the actors.
#include "engine/resource/tiles.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"

// Prepares the effects in one fixed order, the one effectsscan gives: empty the tables, scan the
// sectors, then walls, then sprites. Walls and sprites append to shared tables by raising their
// counts, so the emptying must come first. The interpolation marking comes last, when the sector
// scan has registered its values.
void effectsscansectors();

namespace {

void setupwalls() {
    int16 tiles_used = 0;
    for (int w = 0; w < num_walls; w++) {
        Wall& wl = walls[w];
        if (wl.tag_lo == 1 && vscroll_count < VSCROLL_LIMIT) vscroll_walls[vscroll_count++] = (int16)w;
        if (wl.mask_tile != MIRROR_TILE || !(wl.flags & WALL_ONEWAY) || wl.other_sector < 0 ||
            wl.other_sector >= num_sectors || mirror_count >= MIRROR_LIMIT)
            continue;
        Sector& behind = sectors[wl.other_sector];
        // The sky flag doubles as the sign that a tile was handed out, so two mirror walls onto
        // one sector share it. The first sector gets 4000, the next 4001.
        if (!(behind.floor_flags & SURF_SKY)) {
            behind.ceil_tile = behind.floor_tile = (int16)(MIRROR_TILE_BASE + tiles_used++);
            behind.floor_flags |= SURF_SKY;
        }
        wl.mask_tile = behind.ceil_tile;
        mirrors[mirror_count++] = {(int16)w, wl.other_sector};
    }
    // Runs only after all mirrors are found, because walls given MIRROR_TILE earlier could pass
    // the test above.
    for (int m = 0; m < mirror_count; m++) {
        const Sector& s = sectors[mirrors[m].sector];
        for (int w = s.first_wall; w < s.first_wall + s.wall_count; w++)
            walls[w].tile = walls[w].mask_tile = MIRROR_TILE;
    }
}

void setupsprites() {
    // Goes by index, since spritesetstatus moves sprites between status lists during the loop.
    for (int i = 0; i < SPRITE_LIMIT; i++) {
        Sprite& s = sprites[i];
        if (s.status < 0 || s.status >= STATUS_LIMIT) continue;
        // Must read tag_lo before the branches below replace it.
        if (s.tag_lo == 3 && spin_count < SPIN_LIMIT) spin_sprites[spin_count++] = (int16)i;
        const int t = s.tile >= 0 && s.tile < TILE_LIMIT ? s.tile : 0;
        if (s.tile == 110) {
            if (!(s.flags & SPR_CENTERED)) {
                // A height of 64 with repeat 64 moves z by -8192; the flag then keeps this from
                // happening twice.
                s.z = wrapadd(s.z, -(int64)tile_height[t] * s.repeat_y * 2);
                s.flags |= SPR_CENTERED;
            }
            s.clip_radius = (uint8)((tile_width[t] * s.repeat_x) >> 7);
            // The low 11 bits take the angle and the higher bits survive.
            s.tag_extra = (int16)((s.tag_extra & ~2047) | (s.angle & 2047));
            if (s.status != 1) spritesetstatus(i, 2);
            s.flags |= 0x0101;
            s.tag_lo = (int16)(s.repeat_y * s.repeat_x / 32);
        } else if (s.tile == 114 || s.tile == 115) {
            s.flags |= 0x0101;
            s.tag_lo = 96;
            spritesetstatus(i, s.tile == 114 ? 0 : 10);
        }
    }
}

} // namespace

void effectsscan() {
    effectsreset();
    effectsscansectors();
    setupwalls();
    setupsprites();
    interpmarkpermanent();
}
