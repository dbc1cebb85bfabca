// shoot: the instant ray of weapon 0 with what it does to what it hits, and the projectiles of
// weapons 1 to 4.
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/player/player.h"
#include "game/sound/sound.h"

namespace {

// Resolves a shot either at once or by launching a sprite. shoot passes weapon 0 to instantray,
// which spreads the aim, casts a ray and then handles a special wall, a splash or an ordinary hit;
// a struck sprite goes through hitsprite before the puff is made. The other weapons become status
// 6 sprites whose speed comes from the angle and horizon. Both kinds carry the shooter's number
// plus PLAYER_OWNER_BASE as owner, which is how later code finds who fired.
int effect(int16 sector, int16 status, int32 x, int32 y, int32 z, int16 tile, int repeat, int16 flags,
           int8 shade, int16 life, int16 owner) {
    const int i = spawnsprite(sector, status, x, y, z);
    if (i < 0) return -1;
    Sprite& s = sprites[i];
    s.tile = tile;
    s.repeat_x = s.repeat_y = (uint8)repeat;
    s.flags = flags;
    s.shade = shade;
    s.tag_lo = life;
    s.owner = owner;
    return i;
}

void explosion(int16 sector, int32 x, int32 y, int32 z, int16 owner) {
    // z grows downward, so the added 8192 puts the sprite below the point of impact.
    effect(sector, 5, x, y, z + 8192, 105, 64, 0, -4, 31, owner);
}

void hitsprite(int sp, int16 sector, int32 hx, int32 hy, int32 hz, int16 owner) {
    Sprite& s = sprites[sp];
    if (s.status >= 1024) return;
    if (s.tile == 110) {
        // tag_lo serves as hit points here. Starting from 35, the first hit leaves 25 and sets
        // flag 2, the next two leave 15 and 5, and the fourth reaches -5 and calls monsterdie. A
        // value already at 0 or below goes straight to monsterdie.
        if (s.tag_lo > 0) s.tag_lo -= 10;
        if (s.tag_lo > 0) {
            soundplay("hurt.wav", (krandom() & 511) + 3840, 256, s.x, s.y, 0);
            if (s.tag_lo <= 25) s.flags |= 2;
        } else {
            monsterdie(sp, sector, hx, hy, hz, owner);
        }
    } else if (s.tile == 115) {
        soundplay("blowup.wav", basepitch(), 256, s.x, s.y, 0);
        // With the tile changed, another hit no longer matches this branch and cannot set it off
        // twice.
        s.tile = 83;
        s.flags = 0;
        s.vel_x = (int16)((krandom() & 255) - 128);
        s.vel_y = (int16)((krandom() & 255) - 128);
        // The range is -3072 to 1023, so three quarters of the values send it upward.
        s.vel_z = (int16)((krandom() & 4095) - 3072);
        spritesetstatus(sp, 9);
        explosion(sector, hx, hy, hz, owner);
    } else if (s.tile == PLAYER_BODY_TILE) {
        soundplay("ouch.wav", basepitch(), 256, s.x, s.y, 0);
        const int p = s.owner - PLAYER_OWNER_BASE;
        if (p >= 0 && p < PLAYER_LIMIT) healthchange(p, -10);
    }
}

void instantray(int shooter, int32 x, int32 y, int32 z, int16 angle, int32 horizon, int16 sector) {
    const int16 owner = (int16)(shooter + PLAYER_OWNER_BASE);
    // Spreads the aim by -16 to +15 angle units; the mask wraps the result, so angle 5 with an
    // offset of -16 becomes 2037.
    const int32 a = (angle + (krandom() & 31) - 16) & 2047;
    // A level horizon of 100 adds no slope, while 150 adds -100000, which is upward.
    const int32 vz = ((krandom() - 32768) >> 1) + (100 - horizon) * 2000;
    int16 hs = -1, hw = -1, hsp = -1;
    int32 hx = x, hy = y, hz = z;
    if (raycast(x, y, z, sector, actorcos(a), actorsin(a), vz, &hs, &hw, &hsp, &hx, &hy, &hz, 0x01000040) < 0)
        return;
    if (hw >= 0 && walls[hw].tile == 48) {
        // The wall keeps its tile when tile 9215 has no width, but the sound plays and the shot
        // ends here in both cases.
        if (tile_width[9215] > 0) walls[hw].tile = 9215;
        soundplay("hello.wav", basepitch(), 256, hx, hy, 0);
        return;
    }
    // With neither wall nor sprite hit, the ray ended on a floor or ceiling; hz > z means it went
    // down, so it was the floor.
    const bool floorhit = hw < 0 && hsp < 0 && hs >= 0 && hz > z &&
                          (sectors[hs].floor_tile == 34 || sectors[hs].floor_tile == 166);
    if (floorhit || (hw >= 0 && walls[hw].tile == 34)) {
        soundplay("splash.wav", (krandom() & 511) + 3840, 256, hx, hy, 0);
        const int sp = effect(hs >= 0 ? hs : sector, 4, hx, hy, hz, 106, 64, 2, 0, 63, owner);
        if (sp >= 0) sprites[sp].clip_radius = 32;
        return;
    }
    soundplay("shoot.wav", basepitch(), 256, hx, hy, 0);
    if (hsp >= 0) hitsprite(hsp, hs >= 0 ? hs : sector, hx, hy, hz, owner);
    if (hs < 0) return;
    const int puff = effect(hs, 3, hx, hy, hz + 2048, 105, 16, 2, -4, 63, owner);
    // Moves the puff back along the ray, away from what was hit.
    if (puff >= 0)
        actormovewarping(puff, actorcos(a) * -48, actorsin(a) * -48, 0, 4 << 8, 4 << 8, 0x00010001);
}

} // namespace

void shoot(int shooter, int32 x, int32 y, int32 z, int16 angle, int32 horizon, int16 sector, int weapon) {
    if (weapon == 0) {
        instantray(shooter, x, y, z, angle, horizon, sector);
        return;
    }
    // The weapon check also keeps the index into kinds within its five rows; the blank row 0 lets
    // the weapon number be used directly.
    if (weapon < 1 || weapon > 4 || sector < 0 || sector >= num_sectors) return;
    const int32 c = actorcos(angle), s = actorsin(angle);
    struct Kind {
        int16 tile;
        uint8 repeat, clip;
        int16 flags;
        const char* sound;
        int volume;
    };
    static const Kind kinds[5] = {{},
                                  {98, 64, 16, 0x81, "shoot2.wav", 128},
                                  {100, 16, 12, 0x80, "shoot3.wav", 192},
                                  {169, 32, 16, 0x81, "shoot3.wav", 192},
                                  {167, 64, 16, 0x81, "shoot4.wav", 128}};
    const Kind& k = kinds[weapon];
    const int i = spawnsprite(sector, 6, x, y, z);
    if (i >= 0) {
        Sprite& p = sprites[i];
        p.tile = k.tile;
        p.repeat_x = p.repeat_y = k.repeat;
        p.flags = k.flags;
        p.clip_radius = k.clip;
        p.angle = angle;
        p.owner = (int16)(shooter + PLAYER_OWNER_BASE);
        switch (weapon) {
        case 1:
            p.vel_x = (int16)(c >> 5), p.vel_y = (int16)(s >> 5), p.vel_z = (int16)((100 - horizon) << 6);
            break;
        case 2:
            // Slower than weapon 1 (5/256 of the cosine against 8/256) and aimed higher: a level
            // horizon gives (80 - 100) << 6 = -1280, an upward lob.
            p.vel_x = (int16)((c * 5) >> 8), p.vel_y = (int16)((s * 5) >> 8),
            p.vel_z = (int16)((80 - horizon) << 6);
            break;
        case 3:
            // Both the horizontal and vertical factors are twice those of weapon 1, so the shot
            // flies twice as fast on the same slope.
            p.vel_x = (int16)(c >> 4), p.vel_y = (int16)(s >> 4), p.vel_z = (int16)((100 - horizon) << 7);
            break;
        default:
            p.vel_x = (int16)(c >> 5), p.vel_y = (int16)(s >> 5), p.vel_z = (int16)((100 - horizon) << 6);
            break;
        }
    }
    // The sound is played even when the sprite table was full and no projectile was made.
    soundplay(k.sound, basepitch(), k.volume, x, y, 0);
}
