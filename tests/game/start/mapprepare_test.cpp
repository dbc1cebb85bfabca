// Map preparation: the refusal of a map that cannot load, the reset of the game state, and the
// set-up of mirrors, monsters, pods, creatures, water and the seen bits; and a long scripted
// run of every moving effect whose result must not depend on the compiler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/geometry/geometry.h"
#include "engine/resource/tiles.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/loop/loop.h"
#include "game/start/mapprepare.h"
#include "game/player/player.h"
#include "game/view/view.h"
#include "tests/common/play.h"

namespace {

TEST(MapPrepare, AMapThatCannotLoadEndsTheProgramWithBoardNotFound) {
    // The death test runs this block in a child process and matches the pattern against its stderr
    // only. Descriptor 1 is therefore pointed at descriptor 2, so that a message printed to stdout
    // is seen as well. The flush comes first so that text already buffered goes to the old stdout
    // and not into the matched output.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            mapprepare("/nonexistent/nowhere.map");
        },
        testing::ExitedWithCode(0), "Board not found\n");
}

TEST(MapPrepare, CompanionFileNames) {
    // Only an extension in the last path component is replaced, and only its last dot counts:
    // "dir.v2/level" has no extension and gains one, while "a.b.map" keeps its "a.b".
    struct Case {
        const char* map;
        const char* hack;
    } cases[] = {{"nukeland.map", "nukeland.mhk"},
                 {"level", "level.mhk"},
                 {"dir.v2/level", "dir.v2/level.mhk"},
                 {"a.b.map", "a.b.mhk"}};
    for (const Case& c : cases) {
        char out[64];
        maphackname(c.map, out, sizeof(out));
        EXPECT_STREQ(out, c.hack) << c.map;
    }
    // Six bytes hold five characters and the terminator, far less than "abcdef.mhk" needs.
    char tiny[6];
    maphackname("abcdef.map", tiny, sizeof(tiny));
    EXPECT_EQ(std::strlen(tiny), 5u) << "cut to fit, never overrun";
}

TEST(MapPrepare, ResetsTheGameAndSetsUpMirrorsActorsWaterAndSeenBits) {
    MapWriter m;
    // Room a borders mirror along x = 2048 and b along y = 2048, and b borders mirror2 along y =
    // 4096. The room called alone shares no edge with any of them, which the seen bits at the end
    // rely on.
    const int a = room(m, 0, 0, 2048, 2048);
    const int mirror = room(m, 2048, 0, 2560, 2048);
    const int b = room(m, 0, 2048, 2048, 4096);
    const int mirror2 = room(m, 0, 4096, 2048, 4608);
    const int alone = room(m, 8192, 0, 9216, 1024);
    m.sectors[(size_t)b].floor_tile = WATER_TILE;
    // Two mirror walls onto the same sector, one onto another.
    for (int w = m.sectors[(size_t)a].first_wall; w < m.sectors[(size_t)a].first_wall + 4; w++)
        if (m.walls[(size_t)w].other_sector == mirror) {
            m.walls[(size_t)w].mask_tile = MIRROR_TILE;
            m.walls[(size_t)w].flags |= WALL_ONEWAY;
        }
    for (int w = m.sectors[(size_t)b].first_wall; w < m.sectors[(size_t)b].first_wall + 4; w++)
        if (m.walls[(size_t)w].other_sector == mirror2) {
            m.walls[(size_t)w].mask_tile = MIRROR_TILE;
            m.walls[(size_t)w].flags |= WALL_ONEWAY;
        }
    const int monster = mapaddsprite(m, 500, 500, 110);
    m.sprites[(size_t)monster].repeat_x = 64;
    m.sprites[(size_t)monster].repeat_y = 48;
    m.sprites[(size_t)monster].angle = 300;
    const int pod = mapaddsprite(m, 700, 500, 114);
    const int creature = mapaddsprite(m, 900, 500, 115);
    mapsetstart(m, 1024, 1024, -8192, 256);
    // The tile size is set by hand because the height and clip radius expected of the monster
    // below are worked out from it.
    tile_width[110] = 32;
    tile_height[110] = 40;
    // The companion file beside the map turns the monster and keeps the pod a flat sprite.
    const std::string hack = testing::TempDir() + std::to_string(getpid()) + "_prepare.mhk";
    // The companion file names its sprites by index, so it can be written only after the sprites
    // have been added to the map.
    std::ofstream(hack) << "sprite " << monster << "\nangleoff 512\nsprite " << pod << "\nnotmd\n";
    sprite_extra[creature].extra_flags = 2; // the file clears what was there
    game_view_width = 320;

    // A used seed and a running animation stand in for the leftovers of an earlier game; both must
    // be gone after gamestart.
    random_seed = 99;
    valueanimate(sectorceilref(0), 5, 1, 0);
    gamestart(m, "prepare.map");
    std::remove(hack.c_str());

    EXPECT_EQ(random_seed, 17u);
    EXPECT_EQ(animation_count, 0);
    EXPECT_EQ(sprite_extra[monster].angle_offset, 512);
    EXPECT_EQ(sprite_extra[pod].extra_flags, 1);
    EXPECT_EQ(sprite_extra[creature].extra_flags, 0);
    EXPECT_GT(game_view_width, 1 << 20) << "the next frame lays the view out again";
    EXPECT_EQ(players[0].x, 1024);
    EXPECT_EQ(players[0].angle, 256);
    EXPECT_EQ(players[0].health, 100);

    ASSERT_EQ(mirror_count, 2);
    EXPECT_EQ(sectors[mirror].ceil_tile, MIRROR_TILE_BASE);
    EXPECT_EQ(sectors[mirror2].floor_tile, MIRROR_TILE_BASE + 1);
    EXPECT_TRUE(sectors[mirror].floor_flags & 1);
    EXPECT_EQ(walls[mirrors[0].wall].mask_tile, MIRROR_TILE_BASE);
    EXPECT_EQ(walls[mirrors[1].wall].mask_tile, MIRROR_TILE_BASE + 1);
    for (int w = sectors[mirror].first_wall; w < sectors[mirror].first_wall + sectors[mirror].wall_count;
         w++) {
        // The walls of a mirror sector carry the plain MIRROR_TILE, whereas the wall that shows
        // the mirror has its own numbered tile, MIRROR_TILE_BASE plus the mirror's index.
        EXPECT_EQ(walls[w].tile, MIRROR_TILE);
        EXPECT_EQ(walls[w].mask_tile, MIRROR_TILE);
    }

    const Sprite& mo = sprites[monster];
    EXPECT_EQ(mo.status, 2);
    // Smaller z is higher, so the monster is lifted 40 * 48 * 2 = 3840 units off the floor.
    EXPECT_EQ(mo.z, ROOM_FLOOR - 40 * 48 * 2);
    EXPECT_EQ(mo.flags & 0x0181, 0x0181);
    // 32 * 64 = 2048, and shifted right by 7 that gives a radius of 16.
    EXPECT_EQ(mo.clip_radius, (32 * 64) >> 7);
    // 48 * 64 / 32 = 96, the same value that the pod gets below.
    EXPECT_EQ(mo.tag_lo, 48 * 64 / 32);
    // The low 11 bits hold an angle, 2048 steps to the turn; the monster keeps the 300 it was
    // placed with.
    EXPECT_EQ(mo.tag_extra & 2047, 300);
    EXPECT_EQ(sprites[pod].status, 0);
    EXPECT_EQ(sprites[pod].tag_lo, 96);
    EXPECT_EQ(sprites[creature].status, 10);
    EXPECT_EQ(sprites[creature].flags & 0x0101, 0x0101);

    ASSERT_EQ(water_count, 1);
    EXPECT_EQ(water_sectors[0], b);
    // The start point (1024, 1024) lies in a, and mirror2 touches a only by way of b, so the bits
    // must reach beyond the direct neighbours.
    EXPECT_TRUE(seenget(sector_seen, a));
    EXPECT_TRUE(seenget(sector_seen, mirror2));
    EXPECT_FALSE(seenget(sector_seen, alone));
}

TEST(MapPrepare, UnworkableConstructionsAreLeftOutAndTheRestRuns) {
    MapWriter m;
    // A platform with nothing around it, a train without stops, a swinging door hinged on its
    // own outline and a rotating sector of 17 walls.
    const int lone = room(m, 0, 0, 1024, 1024);
    m.sectors[(size_t)lone].tag_lo = 12;
    const int train = room(m, 0, 2048, 1024, 3072);
    m.sectors[(size_t)train].tag_lo = 15;
    const int swing = room(m, 0, 4096, 1024, 5120);
    m.sectors[(size_t)swing].tag_lo = 13;
    // The first wall belongs to the sector's outer loop. The working door in everything() has this
    // tag on a wall of an inner loop, the leaf.
    m.walls[(size_t)m.sectors[(size_t)swing].first_wall].tag_lo = 4;
    std::vector<MapPoint> many;
    // The points run along y = 0 in steps of 64 from x = 8192 to 9216; with (9216, 1024) they
    // close a triangle that has many walls on one side.
    for (int i = 0; i <= 16; i++) many.push_back({8192 + i * 64, 0});
    many.push_back({9216, 1024});
    const int spinner = mapaddsector(m, many, ROOM_CEIL, ROOM_FLOOR);
    m.sectors[(size_t)spinner].tag_lo = 14;
    mapsetstart(m, 512, 512, -8192, 0);
    gamestart(m, "unworkable.map");
    EXPECT_EQ(platform_count, 0);
    EXPECT_EQ(train_count, 0);
    EXPECT_EQ(swing_door_count, 0);
    EXPECT_EQ(rotator_count, 0);
    // Activating a sector whose door was left out must do nothing, so the hash of the geometry has
    // to stay the same over the following ticks.
    const uint64 before = geometryhash();
    sectoractivate(swing);
    sceneticks(20);
    EXPECT_EQ(geometryhash(), before);
}

// Every moving effect in one map: two height doors, a platform, a rotating sector, a swinging
// door and a train.
struct Everything {
    // Sector numbers of the three doors, which the tests pass to sectoractivate. The platform, the
    // rotator and the train are never activated by the tests and so are not returned.
    int door6, door8, swing;
};

Everything everything(MapWriter& m) {
    room(m, 0, 0, 2048, 1024);
    // Both height doors start shut, with ceiling and floor at one height: door6 at 0 and door8 at
    // -8192.
    const int door6 = room(m, 2048, 0, 2304, 1024, 0, 0);
    const int door8 = room(m, 2304, 0, 2560, 1024, -8192, -8192);
    room(m, 2560, 0, 4096, 1024);
    m.sectors[(size_t)door6].tag_lo = 6;
    m.sectors[(size_t)door8].tag_lo = 8;
    // Platform hall.
    mapaddsector(m, {rectangle(0, 8192, 4096, 12288), rectangle(1024, 9216, 2048, 10240)}, ROOM_CEIL,
                 ROOM_FLOOR);
    // The platform fills the hole that the hall's second loop leaves, so both must use the same
    // rectangle. The rotator below is built in the same way.
    const int plat = mapaddsector(m, rectangle(1024, 9216, 2048, 10240), ROOM_CEIL, -1024);
    m.sectors[(size_t)plat].tag_lo = 12;
    m.walls[(size_t)wallat(m, plat, 2048, 9216)].tag_lo = 3;
    // Rotator hall.
    mapaddsector(m, {rectangle(8192, 8192, 12288, 12288), rectangle(9216, 9216, 10240, 10752)}, ROOM_CEIL,
                 ROOM_FLOOR);
    const int rot = mapaddsector(m, rectangle(9216, 9216, 10240, 10752), ROOM_CEIL, ROOM_FLOOR);
    m.sectors[(size_t)rot].tag_lo = 14;
    // Swing sector and leaf.
    const int swing = mapaddsector(m, {rectangle(16384, 0, 17664, 1024), rectangle(16400, 8, 16432, 1016)},
                                   ROOM_CEIL, ROOM_FLOOR);
    m.sectors[(size_t)swing].tag_lo = 13;
    m.walls[(size_t)wallat(m, swing, 16432, 8)].tag_lo = 4;
    // Train.
    const std::vector<MapPoint> car = {
        {20992, 16640}, {21504, 16640}, {22016, 16640}, {22016, 17152}, {20992, 17152}};
    const int track = mapaddsector(
        m,
        {{{20480, 16384}, {21504, 16384}, {24576, 16384}, {26624, 16384}, {26624, 17408}, {20480, 17408}},
         car},
        ROOM_CEIL, ROOM_FLOOR);
    mapaddsector(m, car, ROOM_CEIL, -512);
    m.sectors[(size_t)track].tag_lo = 15;
    // Two of the tagged walls are on the track's outline and the third is on the car, at the same
    // x as the first stop.
    for (MapPoint stop : {MapPoint{21504, 16384}, MapPoint{24576, 16384}, MapPoint{21504, 16640}})
        m.walls[(size_t)wallat(m, track, stop.x, stop.y)].tag_lo = 5;
    mapsetstart(m, 512, 512, -8192, 0);
    return {door6, door8, swing};
}

// Compares addresses, not values: v must point at the very coordinate that was registered, as the
// wallxref and sectorceilref family gives it.
bool interpolated(const int32* v) {
    for (int i = 0; i < interp_count; i++)
        if (interp_values[i].target == v) return true;
    return false;
}

TEST(MapPrepare, EveryCoordinateAnEffectMovesIsInterpolated) {
    MapWriter m;
    const Everything e = everything(m);
    gamestart(m, "interp.map");
    for (int s : {e.door6, e.door8, e.swing}) sectoractivate(s);
    for (int t = 0; t < 5; t++) {
        // Copies taken before each tick show which coordinates that tick moved. Only those must be
        // registered; one that stood still is not checked.
        std::vector<Wall> before(walls, walls + num_walls);
        std::vector<Sector> sbefore(sectors, sectors + num_sectors);
        scenetick();
        for (int w = 0; w < num_walls; w++) {
            if (walls[w].x != before[(size_t)w].x) {
                EXPECT_TRUE(interpolated(wallxref(w))) << "wall x " << w;
            }
            if (walls[w].y != before[(size_t)w].y) {
                EXPECT_TRUE(interpolated(wallyref(w))) << "wall y " << w;
            }
        }
        for (int s = 0; s < num_sectors; s++) {
            if (sectors[s].ceil_z != sbefore[(size_t)s].ceil_z) {
                EXPECT_TRUE(interpolated(sectorceilref(s))) << "ceiling " << s;
            }
            if (sectors[s].floor_z != sbefore[(size_t)s].floor_z) {
                EXPECT_TRUE(interpolated(sectorfloorref(s))) << "floor " << s;
            }
        }
    }
}

// Every door opened and caught closing after 320 ticks: the geometry must come out the same
// from every compiler and build.
TEST(MapPrepare, ALongRunOfEveryEffectIsTheSameEverywhere) {
    MapWriter m;
    const Everything e = everything(m);
    gamestart(m, "everything.map");
    // An effect that cannot be set up is left out silently, so the counts are checked first.
    // Otherwise the hash could only report a difference without saying that an effect was missing.
    ASSERT_EQ(platform_count, 1);
    ASSERT_EQ(rotator_count, 1);
    ASSERT_EQ(swing_door_count, 1);
    ASSERT_EQ(train_count, 1);
    for (int s : {e.door6, e.door8, e.swing}) sectoractivate(s);
    sceneticks(300);
    // The second activation comes after 300 ticks, and the last 20 leave the doors part of the
    // way, where a rounding difference would still show in the hash.
    for (int s : {e.door6, e.door8, e.swing}) sectoractivate(s);
    sceneticks(20);
    // The value depends on the map built by everything() and on every tick count above, so
    // changing either changes it. On a mismatch the new hash is printed in hexadecimal.
    EXPECT_EQ(geometryhash(), 0x7d68e312d8b9c936ull) << std::hex << geometryhash();
}

} // namespace
