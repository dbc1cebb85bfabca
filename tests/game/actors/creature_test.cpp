// Creatures and effect sprites: growth before the first step, genes kept by debris, pods that
// hatch when shot, and the lifetimes of the short-lived effects.
#include <gtest/gtest.h>

#include "engine/geometry/geometry.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "tests/game/actors/scene.h"
#include "tests/common/world.h"

namespace {

// One square sector with its floor at 0 and its ceiling at -32768, so heights above the floor are
// negative.
MapWriter room() {
    MapWriter m;
    mapaddsector(m, rectangle(0, 0, 8192, 8192), -32768, 0);
    return m;
}

TEST(Creature, GrowsFromNewbornSizeBeforeItsFirstStep) {
    scenestart(room(), {{500, 500, 0}});
    const int small = scenesprite(2000, 2000, TILE_CREATURE, STAT_CREATURE);
    // 37 is one below newborn size, the largest size that must stay inert.
    sprites[small].repeat_x = sprites[small].repeat_y = 37;
    const int born = scenesprite(6000, 6000, TILE_CREATURE, STAT_CREATURE);
    sprites[born].repeat_x = sprites[born].repeat_y = 38;
    sprites[born].tag_lo = 0; // slowest walker, no other genes
    int first_step = -1;
    // Growth is one unit per tick, capped at 64, so 38 + 26 = 64 is reached at tick 26. The loop
    // ends at the first change of position, or after 80 ticks with first_step still -1, which
    // fails the check below.
    for (int t = 1; t <= 80 && first_step < 0; t++) {
        sceneticks(1);
        if (sprites[born].x != 6000 || sprites[born].y != 6000) first_step = t;
        EXPECT_EQ(sprites[born].repeat_y, std::min(38 + t, 64));
    }
    // A step during growth would come at tick 26 or earlier. Once full size is reached, the walker
    // has 16 more ticks to move.
    EXPECT_GT(first_step, 26);
    EXPECT_LE(first_step, 26 + 16);
    // Below newborn size nothing ever happens to it.
    EXPECT_EQ(sprites[small].repeat_y, 37);
    EXPECT_EQ(sprites[small].x, 2000);
}

TEST(Creature, BreedsInSightOfThePlayerUpToThePopulationLimit) {
    const auto breeder = [](int32 x, int32 y) {
        const int c = scenesprite(x, y, TILE_CREATURE, STAT_CREATURE);
        sprites[c].flags = SPR_BLOCK | SPR_STOPRAYS;
        sprites[c].tag_lo = 0x20; // breeds when it sees a player; slow, no other genes
        return c;
    };
    scenestart(room(), {{500, 500, 0}});
    breeder(4000, 4000);
    sceneticks(400);
    EXPECT_GT(scenelist(STAT_CREATURE).size(), 1u);
    // At the limit no more are born: unborn ones (below newborn size, they never act) fill the
    // population with the breeder.
    scenestart(room(), {{500, 500, 0}});
    // The fillers stand in rows of 23, 90 units apart, so n = 23 starts the second row at y 6090.
    // One place is left for the breeder, which brings the count to exactly CREATURE_LIMIT.
    for (int n = 0; n < CREATURE_LIMIT - 1; n++) {
        const int c = scenesprite(6000 + (n % 23) * 90, 6000 + (n / 23) * 90, TILE_CREATURE, STAT_CREATURE);
        sprites[c].repeat_x = sprites[c].repeat_y = 30;
    }
    breeder(2000, 2000);
    sceneticks(400);
    EXPECT_EQ(scenelist(STAT_CREATURE).size(), (size_t)CREATURE_LIMIT);
}

TEST(Creature, DebrisKeepsTheGenesAndLivesAThirdOfThem) {
    scenestart(room(), {{500, 500, 0}});
    const int c = scenesprite(2000, 2000, TILE_CREATURE, STAT_CREATURE);
    sprites[c].tag_lo = 0x5A;
    // The creature becomes debris in its own slot, so the index c stays valid for the checks that
    // follow.
    burstdebris(c);
    EXPECT_EQ(sprites[c].status, STAT_DEBRIS);
    EXPECT_EQ(sprites[c].tile, TILE_DEBRIS);
    EXPECT_EQ(sprites[c].tag_lo, 0x5A);
    int ticks = 0;
    while (sprites[c].status == STAT_DEBRIS && ticks < 100) sceneticks(1), ticks++;
    // 0x5A is 90, so the debris lasts 90 / 3 + 1 = 31 ticks: thirty to use up the value and one
    // more to end.
    EXPECT_EQ(ticks, 0x5A / 3 + 1);
}

TEST(Creature, PodsSwellWhenShotAndHatch) {
    scenestart(room(), {{1000, 4000, 0}});
    const int pod = scenesprite(2000, 4000, TILE_POD, STAT_STATIC);
    sprites[pod].repeat_x = sprites[pod].repeat_y = 34;
    sprites[pod].flags = SPR_BLOCK | SPR_STOPRAYS;
    // A reference, so each shot starts from the player's position at that moment, even if the
    // ticks in between have moved it.
    const Player& pl = players[0];
    for (int shot = 0; shot < 2; shot++) {
        shoot(0, pl.x, pl.y, -2048, 0, 100, pl.sector, 1); // at the pod's height
        // Waits for the shot to end before the next is fired, for at most 20 ticks, so that the
        // two hits land one after the other.
        for (int t = 0; t < 20 && !scenelist(STAT_PROJECTILE).empty(); t++) sceneticks(1);
    }
    // Two hits take the pod from 34 to 38, two units each. 38 is newborn size, and the pod turns
    // into a creature in the same slot.
    EXPECT_EQ(sprites[pod].repeat_x, 38);
    EXPECT_EQ(sprites[pod].tile, TILE_CREATURE);
    EXPECT_EQ(sprites[pod].status, STAT_CREATURE);
}

TEST(Effects, LifetimesOfTheShortLivedSprites) {
    struct Case {
        int16 status, life;
        // The first three last life / 3 + 1 ticks, 63 giving 22 and 31 giving 11. The fragment is
        // used up faster: 96 / 12 + 1 = 9.
        int ticks; // until it is gone
    } cases[] = {
        {STAT_PUFF, 63, 22}, {STAT_SPLASH, 63, 22}, {STAT_EXPLOSION, 31, 11}, {STAT_FRAGMENT, 96, 9}};
    for (const Case& c : cases) {
        scenestart(room(), {{500, 500, 0}});
        const int s = scenesprite(3000, 3000, TILE_EXPLOSION, c.status);
        // Starts the sprite in mid-air, 8000 above the floor.
        sprites[s].z = -8000;
        sprites[s].tag_lo = c.life;
        // The limit of 200 makes a sprite that never ends fail the comparison instead of hanging
        // the test.
        int ticks = 0;
        while (sprites[s].status == c.status && ticks < 200) sceneticks(1), ticks++;
        EXPECT_EQ(ticks, c.ticks) << "status " << c.status;
    }
}

TEST(Effects, WaitingPickUpsComeBack) {
    scenestart(room(), {{500, 500, 0}});
    const int s = scenesprite(3000, 3000, 76, STAT_WAITING);
    sprites[s].flags = SPR_INVISIBLE;
    // The wait follows the same count as the effects, 30 / 3 + 1 = 11 ticks, so the sprite is
    // still waiting after ten and back on the eleventh.
    sprites[s].tag_extra = 30;
    sceneticks(10);
    EXPECT_EQ(sprites[s].status, STAT_WAITING);
    sceneticks(1);
    EXPECT_EQ(sprites[s].status, STAT_STATIC);
    EXPECT_FALSE(sprites[s].flags & SPR_INVISIBLE);
    // The counter must end at exactly -1, not at whatever the countdown left.
    EXPECT_EQ(sprites[s].tag_extra, -1);
}

} // namespace
