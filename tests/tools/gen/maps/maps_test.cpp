// Every demo map, as the generator packs it into the game data, passes `kolta mapinfo`'s check
// of its links and start position, and loads through the map loader within its version's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>

#include "engine/start/mapload.h"
#include "tools/gen/nukeland.h"
#include "tools/mapwriter/mapwriter.h"

namespace {

// Returns what the command prints and leaves its wait status in *status, which is 0 only for a
// normal exit with code 0. If the pipe cannot be opened, *status is not touched, so callers start
// it at -1 to make that a failure.
std::string run(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    *status = pclose(p);
    return out;
}

struct MapCase {
    const char* name;
    int version;
};

TEST(Maps, EveryMapInTheDataPassesTheChecker) {
    for (MapCase c : {MapCase{"nukeland.map", 8}, MapCase{"outpost.map", 7}}) {
        SCOPED_TRACE(c.name);
        int status = -1;
        // The program is looked up beside the data directory, so both must be built before the
        // test runs. Sending errors to the same stream puts them in the failure message.
        const std::string out =
            run(std::string(KOLTA_DATA_DIR "/../bin/kolta mapinfo ") + c.name + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find(std::string(c.name) + ": sound"), std::string::npos) << out;
        EXPECT_NE(out.find("version " + std::to_string(c.version)), std::string::npos) << out;
        EXPECT_NE(out.find("start point lies in sector"), std::string::npos) << out;
    }
}

// Each map named on the command line (".map" appended) plays headless for a second of ticks.
TEST(Maps, EachMapPlaysFromTheCommandLine) {
    // The process id keeps test runs at the same time out of each other's directory.
    const std::string dir = "/tmp/kolta_levels_run_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    for (const char* name : {"nukeland", "outpost"}) {
        SCOPED_TRACE(name);
        int status = -1;
        // The program runs inside the scratch directory, so anything it leaves in its working
        // directory goes when that is removed. If the cd fails, && passes the failure on as the
        // status.
        const std::string out =
            run("cd " + dir + " && KOLTA_HEADLESS=1 KOLTA_TICKS=47 " KOLTA_DATA_DIR "/../bin/tamkolta " +
                    name + " 2>&1",
                &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("world hash"), std::string::npos) << out;
        EXPECT_EQ(out.find("Board not found"), std::string::npos) << out;
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so this cleanup is reached
    // even after a failure.
    std::system(("rm -rf " + dir).c_str());
}

TEST(Maps, TheLoaderTakesBothVersions) {
    struct Made {
        std::vector<uint8_t> bytes;
        int version;
    } made[] = {{makenukeland(), 8}, {makeoutpost(), 7}};
    for (const Made& m : made) {
        ASSERT_FALSE(m.bytes.empty());
        const std::string path = "/tmp/kolta_levels_" + std::to_string(getpid()) + ".map";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(m.bytes.data(), 1, m.bytes.size(), f);
        std::fclose(f);
        int32 x, y, z;
        int16 a, s;
        // The loader is handed a writable buffer, so it gets a copy and path still names the file
        // to remove.
        std::string name = path;
        EXPECT_EQ(maploadfile(name.data(), 0, &x, &y, &z, &a, &s), 0) << "version " << m.version;
        std::remove(path.c_str());
        // The start sector is negative when the start point lies in none.
        EXPECT_GE(s, 0);
        EXPECT_GT(num_sectors, 1);
    }
}

// nukeland holds every feature a player meets in the game: each tag, each kind of pick-up and
// actor, both skies, water in both blend orders, slime, a mirror, slopes, the step heights,
// places to respawn, hand-panned walls, and switches that show their toggle and work a door.
TEST(Maps, NukelandHoldsEveryFeature) {
    const std::vector<uint8_t> bytes = makenukeland();
    const std::string path = "/tmp/kolta_levels_all_" + std::to_string(getpid()) + ".map";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    int32 x, y, z;
    int16 a, st;
    std::string name = path;
    // Loading fills the global sectors, walls and sprites that the rest of the test reads, so a
    // failure has to stop here.
    ASSERT_EQ(maploadfile(name.data(), 0, &x, &y, &z, &a, &st), 0);
    std::remove(path.c_str());
    // Must hold before st is used as an index on the next line.
    ASSERT_GE(st, 0);
    EXPECT_EQ(sectors[st].tag_lo, 0) << "the start lies in a tagged sector";

    std::set<int> sector_tags, wall_tags, sprite_tags, tiles, sky_tiles, floor_tiles;
    int respawns = 0, warps_paired = 0;
    std::set<int> switch_tiles, channels, water_blends;
    bool sloped_floor = false, sloped_ceil = false, sky_floor = false, mirror = false, step256 = false,
         step257 = false, panned = false;
    // The channels are gathered in a pass of their own, because a switch may work a sector that
    // comes later in the array than its own.
    for (int s = 0; s < num_sectors; s++)
        if (sectors[s].tag_lo >= 6 && sectors[s].tag_lo <= 16) channels.insert(sectors[s].tag_hi);
    for (int s = 0; s < num_sectors; s++) {
        const Sector& sec = sectors[s];
        sector_tags.insert(sec.tag_lo);
        floor_tiles.insert(sec.floor_tile);
        // Only the two blend bits are kept, so the set tells translucent water from water that is
        // masked as well, whatever other flags the floor has.
        if (sec.floor_tile == 166) water_blends.insert(sec.floor_flags & (SURF_MASKED | SURF_TRANSLUCENT));
        if (sec.ceil_flags & SURF_SKY) sky_tiles.insert(sec.ceil_tile);
        sky_floor |= (sec.floor_flags & SURF_SKY) != 0;
        // The flag and a slope other than zero are both needed: a sloped flag on a level floor
        // does not count.
        sloped_floor |= (sec.floor_flags & SURF_SLOPED) && sec.floor_slope;
        sloped_ceil |= (sec.ceil_flags & SURF_SLOPED) && sec.ceil_slope;
        // The bounds start inside out, so the first wall sets all four.
        int32 x1 = INT32_MAX, x2 = INT32_MIN, y1 = INT32_MAX, y2 = INT32_MIN;
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            const Wall& wl = walls[w];
            wall_tags.insert(wl.tag_lo);
            tiles.insert(wl.tile);
            tiles.insert(wl.mask_tile);
            mirror |= wl.mask_tile == 165 && (wl.flags & WALL_ONEWAY) && wl.other_sector >= 0;
            // Walls tagged 1 and walls of sectors tagged 11 are left out, so panning there does
            // not pass for panning set by hand.
            panned |= (wl.pan_x || wl.pan_y) && wl.tag_lo != 1 && sec.tag_lo != 11;
            if (wl.tag_lo == 2) {
                // A switch's toggle shows only on a masked or one-way portal.
                EXPECT_TRUE(wl.other_sector >= 0 && (wl.flags & (WALL_MASKED | WALL_ONEWAY))) << "wall " << w;
                // Channel 0 is refused first, since a tagged sector with tag_hi 0 would put 0 in
                // the set.
                EXPECT_TRUE(wl.tag_hi && channels.count(wl.tag_hi)) << "switch " << w << " works nothing";
                switch_tiles.insert(wl.mask_tile);
            }
            x1 = std::min(x1, wl.x), x2 = std::max(x2, wl.x), y1 = std::min(y1, wl.y),
            y2 = std::max(y2, wl.y);
            if (wl.other_sector >= 0) {
                // Heights grow downward, so a positive rise means the neighbour's floor is higher:
                // 8192 beside 7936 gives 256. Seen from the upper side the same step is -256 and
                // does not count, but the loop visits both sides.
                const int32 rise = sec.floor_z - sectors[wl.other_sector].floor_z;
                step256 |= rise == 256;
                step257 |= rise == 257;
            }
        }
        // A place to respawn is untagged, has a floor that is not sky, more than 2048 of headroom,
        // and a bounding box wider than 256 both ways.
        if (!sec.tag_lo && !(sec.floor_flags & SURF_SKY) && sec.ceil_z + 2048 < sec.floor_z &&
            x2 - x1 > 256 && y2 - y1 > 256)
            respawns++;
        // Looking only at later sectors counts each pair once. Two warps sharing a tag_hi add 1,
        // three would add 3.
        if (sec.tag_lo == 10)
            for (int t = s + 1; t < num_sectors; t++)
                warps_paired += sectors[t].tag_lo == 10 && sectors[t].tag_hi == sec.tag_hi;
    }
    // Slots without a valid status and sector are passed over, so unused entries cannot satisfy
    // the checks below.
    for (int i = 0; i < SPRITE_LIMIT; i++)
        if (sprites[i].status >= 0 && sprites[i].status < STATUS_LIMIT && sprites[i].sector >= 0) {
            sprite_tags.insert(sprites[i].tag_lo);
            // Wall and sprite tiles share this set, so the check on it does not tell where a tile
            // was used. Wall switches have their own set.
            tiles.insert(sprites[i].tile);
        }
    for (int t : {1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        EXPECT_TRUE(sector_tags.count(t)) << "sector tag " << t;
    for (int t : {1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_TRUE(wall_tags.count(t)) << "wall tag " << t;
    for (int t : {1, 2, 3, 4, 5}) EXPECT_TRUE(sprite_tags.count(t)) << "sprite tag " << t;
    // Pick-ups, actors, switches, the faucet, the shootable and slime walls.
    for (int t : {76, 77, 78, 79, 101, 148, 168, 171, 110, 114, 115, 162, 15, 66, 146, 90, 48, 34})
        EXPECT_TRUE(tiles.count(t)) << "tile " << t;
    for (int t : {89, 93}) EXPECT_TRUE(sky_tiles.count(t)) << "sky " << t;
    for (int t : {34, 166}) EXPECT_TRUE(floor_tiles.count(t)) << "floor " << t;
    for (int t : {15, 66, 146}) EXPECT_TRUE(switch_tiles.count(t)) << "wall switch " << t;
    // The members must match exactly: one pool with the translucent bit alone and another with
    // both bits.
    EXPECT_TRUE(water_blends.count(SURF_TRANSLUCENT) && water_blends.count(SURF_MASKED | SURF_TRANSLUCENT));
    EXPECT_TRUE(sloped_floor && sloped_ceil && sky_floor && mirror && panned);
    EXPECT_TRUE(step256 && step257);
    EXPECT_GE(respawns, 4);
    EXPECT_GE(warps_paired, 1);
}

} // namespace
