// Monsters: awake ones chase the nearest player, turn when blocked or at a drop, and shoot
// leading their target; dormant ones wake when a player in front of them comes into sight.
#include <algorithm>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/player/playermove.h"
#include "game/sound/sound.h"

namespace {

// Runs two status lists that hand monsters to each other: a dormant one wakes on sight of a
// player, and an awake one may doze off when it fails to see its target. An awake monster each
// tick may shoot, then walks, then turns toward a goal angle. The goal lives in the low 11 bits of
// tag_extra and the aiming mode in the two bits above, so code that changes one must preserve the
// other.
constexpr int32 LEDGE_DROP = 12288;
constexpr int32 TURN_RATE = 32;

// Turns toward the goal angle by TURN_RATE the shorter way, landing on it exactly.
void turntowardgoal(Sprite& m) {
    const int32 goal = m.tag_extra & 2047;
    // Wraps the difference into -1024..1023. From angle 2040 to goal 10 it gives 18, not -2030, so
    // the turn goes through zero.
    const int32 diff = ((goal - m.angle + 1024) & 2047) - 1024;
    if (std::abs(diff) <= TURN_RATE)
        m.angle = (int16)goal;
    else
        m.angle = (int16)((m.angle + (diff > 0 ? TURN_RATE : -TURN_RATE)) & 2047);
}

void monsterthink(int i) {
    Sprite& m = sprites[i];
    // One draw serves several choices: low six bits of 23 allow a shot, and 1 allows a new goal.
    // Adding or reordering draws would change the random sequence for everything after.
    const int32 r = krandom();
    const int p = nearestplayer(m.x, m.y);
    if ((r & 63) == 23 && p >= 0) {
        if (spriteseesplayer(m, p))
            monstershoot(i, p);
        else if ((r & 0xF00) == 0xB00)
            spritesetstatus(i, STAT_DORMANT);
    }
    // Repeats of 64 by 64 give 32 units a tick; the floor of 4 keeps tiny monsters moving.
    const int32 speed = std::max(m.repeat_x * m.repeat_y / 128, 4);
    const int32 ox = m.x, oy = m.y;
    const int16 osect = m.sector;
    const int32 hit =
        actormove(i, actorcos(m.angle) * speed, actorsin(m.angle) * speed, 0, 1024, 1024, 0x00010001);
    bool blocked = hit != 0;
    // After -1 the clip globals do not describe this monster, so its height is left alone.
    if (hit != -1) {
        if ((int64)clip_floor_z - m.z > LEDGE_DROP) {
            // Never walk off a ledge: back to where it stood, as if it had hit a wall.
            m.x = ox, m.y = oy;
            // The walk passed dz = 0 and z is not set yet, so position and sector are all there is
            // to restore.
            if (m.sector != osect) spritesetsector(i, osect);
            blocked = true;
        } else {
            m.z = clip_floor_z - spritetileheight(m) * m.repeat_y * 2;
        }
    }
    actorwarped(i, osect);
    // A new goal waits until the last turn is complete, so a monster stuck at a wall does not keep
    // changing its mind.
    if ((blocked || (r & 63) == 1) && p >= 0 && m.angle == (m.tag_extra & 2047)) {
        const int32 toward = vecangle(players[p].x - m.x, players[p].y - m.y);
        // The offset is -512..511, so the goal lies within a quarter turn of the player's
        // direction.
        const int32 goal = (toward + (krandom() & 1023) - 512) & 2047;
        m.tag_extra = (int16)((m.tag_extra & ~2047) | goal);
    }
    turntowardgoal(m);
}

void dormantthink(int i) {
    Sprite& m = sprites[i];
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) {
        const int64 dx = (int64)players[p].x - m.x, dy = (int64)players[p].y - m.y;
        // A negative dot product means the player is behind; this cheap test spares the line of
        // sight.
        if (actorcos(m.angle) * dx + actorsin(m.angle) * dy < 0) continue;
        if (!spriteseesplayer(m, p)) continue;
        spritesetstatus(i, STAT_AWAKE);
        soundplay("iseeyou.wav", basepitch(), 256, m.x, m.y, 0);
        return;
    }
}

} // namespace

void monstersadvance() {
    for (int i = status_sprite_head[STAT_AWAKE], next; i >= 0; i = next) {
        // Read first, because thinking can move the monster to another list and change its link.
        next = next_in_status[i];
        monsterthink(i);
    }
}

void dormantadvance() {
    for (int i = status_sprite_head[STAT_DORMANT], next; i >= 0; i = next) {
        next = next_in_status[i];
        if (actordue(i, 16)) dormantthink(i);
    }
}

void monstershoot(int i, int p) {
    Sprite& m = sprites[i];
    const Player& pl = players[p];
    soundplay("monshoot.wav", (krandom() & 127) + 5080, 256, m.x, m.y, 0);
    // Where the target walks, as its own movement would take it (flight not counted).
    int32 vx, vy;
    walkvelocity(pl.angle, current_input[p], &vx, &vy);
    const int32 dx = pl.x - m.x, dy = pl.y - m.y;
    const int64 d = intsqrt((uint32)dx * (uint32)dx + (uint32)dy * (uint32)dy);
    const int mode = (m.tag_extra >> 11) & 3;
    // Modes 0 and 2 lead by the full distance, 1 aims behind the player's walk by half, and 3 aims
    // straight. The mode steps on with each shot.
    const int64 lead = mode == 1 ? -d / 2 : mode == 3 ? 0 : d;
    m.tag_extra = (int16)(m.tag_extra + 0x800);
    int32 px = pl.x, py = pl.y;
    int16 ps = pl.sector;
    const auto velocity = [&](int64 v) {
        // The division leaves whole map units before scaling to 1/16384: v = 6144 and lead = 1024
        // give 4 units, passed as 65536.
        return (int32)std::clamp<int64>((v * lead / 1572864) * 16384, INT32_MIN, INT32_MAX);
    };
    // Slides a copy of the player's position, so the predicted spot respects walls and the player
    // does not move.
    if (ps >= 0) slidemove(&px, &py, pl.z, &ps, velocity(vx), velocity(vy), 128, 1024, 1024, 0x00010001);
    const int32 a = (vecangle(px - m.x, py - m.y) + (krandom() & 7) - 4) & 2047;
    const int s = spawnsprite(m.sector, STAT_PROJECTILE, m.x, m.y, m.z);
    if (s >= 0) {
        Sprite& shot = sprites[s];
        shot.flags = SPR_CENTERED;
        shot.clip_radius = 16;
        shot.repeat_x = m.repeat_x, shot.repeat_y = m.repeat_y;
        shot.tile = TILE_SHOT;
        shot.angle = (int16)a;
        shot.vel_x = (int16)(actorcos(a) >> 6);
        shot.vel_y = (int16)(actorsin(a) >> 6);
        const int64 rise = (int64)pl.z - m.z + 2048;
        // Keeps rise to distance equal to vel_z to horizontal speed: rise 4096, dx 1024 and vel_x
        // 256 give 1024. The dy branch avoids dividing by zero.
        if (dx != 0)
            shot.vel_z = clamp16(rise * shot.vel_x / dx);
        else if (dy != 0)
            shot.vel_z = clamp16(rise * shot.vel_y / dy);
        shot.owner = (int16)i;
    }
    m.tag_extra = (int16)(m.tag_extra & ~2047);
}

void monsterdie(int i, int16 sector, int32 x, int32 y, int32 z, int16 owner) {
    Sprite& m = sprites[i];
    soundplay("mondie.wav", basepitch(), 256, m.x, m.y, 0);
    // Must come before the tile changes, since the height is that of the live monster's tile; it
    // undoes the lift monsterthink gives above the floor.
    m.z += spritetileheight(m) * m.repeat_y * 2;
    m.tile = TILE_DEAD_MONSTER;
    m.flags &= 0x7C;
    spritesetstatus(i, STAT_VANISH);
    const int e = spawnsprite(sector, STAT_EXPLOSION, x, y, z + 8192);
    if (e < 0) return;
    Sprite& s = sprites[e];
    s.tile = TILE_EXPLOSION;
    s.shade = -4;
    s.repeat_x = s.repeat_y = 64;
    s.tag_lo = 31;
    s.owner = owner;
}
