// Creatures: self-replicating sprites whose tag_lo bits are genes (speed, walking backwards,
// bursting when blocked, restlessness, reproduction, shooting). They grow from repeat 38 to 64,
// then act every 16th tick; a burst creature (or a shot barrel) becomes debris.
#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sound/sound.h"

namespace {

// Grows creatures to full size, then lets each act on its due ticks: breed, shoot, walk, turn and
// perhaps burst. The genes in tag_lo steer every one of these steps and are copied to offspring,
// while the parent's own may mutate. A single roll per act drives most choices, so their ranges
// are tied together. The count taken before the pass and raised on breeding caps the population.
constexpr int GENE_SPEED = 0x03;
constexpr int GENE_BACKWARDS = 0x04;
constexpr int GENE_BURSTS = 0x08;
constexpr int GENE_RESTLESS = 0x10;
constexpr int GENE_BREEDS = 0x20;
constexpr int GENE_BREEDS_BLIND = 0x40;
constexpr int GENE_SHY = 0x80;
constexpr uint8 NEWBORN_SIZE = 38;
constexpr uint8 GROWN_SIZE = 64;

int creature_count; // counted at the start of each tick's pass

void facetoward(Sprite& c, int p) {
    c.angle = (int16)vecangle(players[p].x - c.x, players[p].y - c.y);
}

void reproduce(int i) {
    const int k = spawnsprite(sprites[i].sector, STAT_CREATURE, sprites[i].x, sprites[i].y, sprites[i].z);
    if (k >= 0) {
        const Sprite& c = sprites[i];
        Sprite& child = sprites[k];
        child.flags = c.flags, child.shade = c.shade, child.palette = c.palette;
        child.clip_radius = c.clip_radius;
        child.offset_x = c.offset_x, child.offset_y = c.offset_y;
        child.tile = c.tile;
        child.tag_lo = c.tag_lo, child.tag_hi = c.tag_hi, child.tag_extra = c.tag_extra;
        // A newborn gains one a tick in creaturesadvance, so it needs 26 ticks to reach 64 and
        // does not act until then.
        child.repeat_x = child.repeat_y = NEWBORN_SIZE;
        child.angle = (int16)(krandom() & 2047);
        child.owner = (int16)i;
    }
    // The parent mutates a little each time it breeds.
    Sprite& c = sprites[i];
    // The child was copied first, so a change here reaches only later offspring. Rolls 0 to 8 of
    // 32 change something; the parent mutates even when no child could be spawned.
    const int m = krandom() & 31;
    switch (m) {
    case 0: c.flags ^= 0x0002; break;
    case 1: c.flags ^= 0x0200; break;
    case 2: c.shade = (int8)(c.shade + 1); break;
    case 3: c.shade = (int8)(c.shade - 1); break;
    case 4: c.palette ^= 0x10; break;
    case 5:
    case 6:
    // Flips one of the eight low gene bits, whereas roll 8 replaces them all.
    case 7: c.tag_lo = (int16)(c.tag_lo ^ (1 << (krandom() & 7))); break;
    case 8: c.tag_lo = (int16)(krandom() & 255); break;
    default: break;
    }
}

void creatureshoot(int i, int p) {
    const Sprite& c = sprites[i];
    const Player& pl = players[p];
    soundplay("zipguns.wav", (krandom() & 127) + 5080, 256, c.x, c.y, 0);
    // The shot starts at a fixed height above the sector's floor, whatever the creature's own z.
    const int32 z = sectors[c.sector].floor_z - 6144;
    const int32 a = (vecangle(pl.x - c.x, pl.y - c.y) + (krandom() & 15) - 8) & 2047;
    const int s = spawnsprite(c.sector, STAT_PROJECTILE, c.x, c.y, z);
    if (s < 0) return;
    Sprite& shot = sprites[s];
    shot.clip_radius = 16;
    shot.repeat_x = shot.repeat_y = 32;
    shot.tile = TILE_SHOT;
    shot.angle = (int16)a;
    shot.vel_x = (int16)(actorcos(a) >> 6);
    shot.vel_y = (int16)(actorsin(a) >> 6);
    const uint32 dx = (uint32)pl.x - (uint32)c.x, dy = (uint32)pl.y - (uint32)c.y;
    // The shot covers about 256 units a step, so the rise is scaled by 256 over the distance. A
    // rise of 4096 at distance 1023 gives 1024; the added 1 avoids dividing by zero.
    const int64 v = (((int64)pl.z - z + 2048) * 256) / ((int64)intsqrt(dx * dx + dy * dy) + 1);
    shot.vel_z = clamp16(v);
    shot.owner = (int16)i;
}

void creatureact(int i) {
    Sprite& c = sprites[i];
    const int p = nearestplayer(c.x, c.y);
    const int32 r = krandom() & 255;
    // Sight draws no random numbers: it is asked once before the walk and once after it.
    int sight = -1;
    const auto sees = [&] {
        if (sight < 0) sight = spriteseesplayer(sprites[i], p) ? 1 : 0;
        return sight == 1;
    };
    const int genes = c.tag_lo;
    // Cheap tests run first, so sight is checked only when it can matter. Breeding needs r below
    // 48 and shooting at least 208, so one act never does both.
    if ((genes & GENE_BREEDS) && r < 48 && p >= 0 && creature_count < CREATURE_LIMIT &&
        (((genes & GENE_BREEDS_BLIND) && r < 2) || sees())) {
        reproduce(i);
        // Bursts are not subtracted during the pass, so the count leans high and the limit holds.
        creature_count++;
    }
    // Breeding may have mutated the genes.
    if (p >= 0 && r >= ((c.tag_lo & GENE_SHY) ? 240 : 208) && sees()) creatureshoot(i, p);
    // Gene values 0 to 3 give 512, 768, 1024 and 1280.
    int32 v = ((c.tag_lo & GENE_SPEED) + 2) * 256;
    if (c.tag_lo & GENE_BACKWARDS) v = -v;
    const int16 osect = c.sector;
    int32 hit = actormove(i, actorcos(c.angle) * v, actorsin(c.angle) * v, 0, -2048, -2048, 0x00010001);
    // On -1 the floor found belongs to some earlier move, so z must not take it.
    if (hit != -1) c.z = clip_floor_z;
    // A warp counts as a free move, so the creature neither turns away nor bursts for what it
    // touched before.
    if (actorwarped(i, osect)) hit = 0;
    sight = -1;
    if (c.tag_lo & GENE_RESTLESS) {
        // Only 120 and 124 pass, two of the 32 possible values; otherwise a restless creature
        // turns at random even when nothing blocked it.
        if ((r & 0x7C) >= 120 && p >= 0 && sees())
            facetoward(c, p);
        else
            c.angle = (int16)(krandom() & 2047);
    }
    if (hit == 0) return;
    if ((r & 2) && p >= 0 && sees())
        facetoward(c, p);
    else
        c.angle = (int16)(krandom() & 2047);
    const bool by_creature =
        (hit & HIT_KIND_MASK) == HIT_SPRITE && sprites[hit & HIT_INDEX_MASK].tile == TILE_CREATURE;
    // Rolls of 30 and 31 in 32 burst a creature blocked by another or carrying the gene; one that
    // left every sector bursts regardless.
    if ((by_creature && (r & 31) >= 30) || ((c.tag_lo & GENE_BURSTS) && (r & 31) >= 30) || hit == -1)
        burstdebris(i);
}

} // namespace

void creaturesadvance() {
    creature_count = 0;
    // Counted in full beforehand, so that the first creature to act already sees the true total.
    for (int i = status_sprite_head[STAT_CREATURE]; i >= 0; i = next_in_status[i]) creature_count++;
    for (int i = status_sprite_head[STAT_CREATURE], next; i >= 0; i = next) {
        next = next_in_status[i];
        Sprite& c = sprites[i];
        // Anything below newborn size neither grows nor acts.
        if (c.repeat_y < NEWBORN_SIZE) continue;
        if (c.repeat_y < GROWN_SIZE) {
            c.repeat_x++, c.repeat_y++;
            continue;
        }
        if (actordue(i, 16)) creatureact(i);
    }
}

// The genes left in tag_lo become the debris' life, which effectsadvance lowers by 3 a tick: a
// value of 32 lasts until the eleventh tick.
void burstdebris(int i) {
    Sprite& s = sprites[i];
    soundplay("blowup.wav", (krandom() & 127) + 5080, 256, s.x, s.y, 0);
    s.tile = TILE_DEBRIS;
    s.flags = 0;
    s.vel_x = (int16)((krandom() & 255) - 128);
    s.vel_y = (int16)((krandom() & 255) - 128);
    // The range is -3072..1023, and z grows downward, so most debris is thrown up.
    s.vel_z = (int16)((krandom() & 4095) - 3072);
    spritesetstatus(i, STAT_DEBRIS);
}
