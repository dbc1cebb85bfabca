// Writes the sector effects fuzz corpus: small maps with each kind of tagged construction.
#include <cstdio>
#include <string>

#include "tools/mapwriter/mapwriter.h"
#include "fuzz/maps/limitmaps.h"

namespace {

// Corners run in order around the rectangle from (x1, y1), so the same helper gives a sector's
// outline or a hole in one.
std::vector<MapPoint> rect(int32 x1, int32 y1, int32 x2, int32 y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// Searches only the walls of sector s, because a neighbour may have a wall starting at the same
// point. Pass an exact corner: a miss returns 0, which is also a valid wall index.
int wallat(const MapWriter& m, int s, int32 x, int32 y) {
    const Sector& sec = m.sectors[(size_t)s];
    for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
        if (m.walls[(size_t)w].x == x && m.walls[(size_t)w].y == y) return w;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_sectors DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    int failures = 0;

    MapWriter doors;
    mapaddsector(doors, rect(0, 0, 2048, 1024), -16384, 0);
    // Three doors side by side fill x 2048 to 2816 between the two rooms, each 256 wide; k = 1
    // spans 2304 to 2560. Equal ceiling and floor heights start them shut, and tag_lo runs 6 to 8
    // while tag_hi runs 0 to 2.
    for (int k = 0; k < 3; k++) {
        const int d = mapaddsector(doors, rect(2048 + 256 * k, 0, 2304 + 256 * k, 1024), 0, 0);
        doors.sectors[(size_t)d].tag_lo = (int16)(6 + k);
        doors.sectors[(size_t)d].tag_hi = (int16)k;
    }
    mapaddsector(doors, rect(2816, 0, 4096, 1024), -16384, 0);
    mapsetstart(doors, 512, 512, -8192, 0);
    failures += mapwrite(doors, dir + "/doors.map", 7) != 0;

    MapWriter movers;
    mapaddsector(movers, {rect(0, 0, 4096, 4096), rect(1024, 1024, 2048, 2048)}, -16384, 0);
    // Fills the hole left in the room above, so both rectangles must stay identical.
    const int p = mapaddsector(movers, rect(1024, 1024, 2048, 2048), -16384, -1024);
    movers.sectors[(size_t)p].tag_lo = 12;
    movers.walls[(size_t)wallat(movers, p, 2048, 2048)].tag_lo = 3;
    const int sw = mapaddsector(movers, {rect(8192, 0, 9472, 1024), rect(8208, 8, 8240, 1016)}, -16384, 0);
    movers.sectors[(size_t)sw].tag_lo = 13;
    movers.walls[(size_t)wallat(movers, sw, 8240, 8)].tag_lo = 4;
    // The extra point at (1024, 8448) splits the car's top edge, giving the track's hole a wall
    // start there to tag below.
    const std::vector<MapPoint> car = {{512, 8448}, {1024, 8448}, {1536, 8448}, {1536, 8960}, {512, 8960}};
    const int track = mapaddsector(
        movers, {{{0, 8192}, {1024, 8192}, {6144, 8192}, {8192, 8192}, {8192, 9216}, {0, 9216}}, car}, -16384,
        0);
    mapaddsector(movers, car, -16384, -512);
    movers.sectors[(size_t)track].tag_lo = 15;
    for (MapPoint stop : {MapPoint{1024, 8192}, MapPoint{6144, 8192}, MapPoint{1024, 8448}})
        movers.walls[(size_t)wallat(movers, track, stop.x, stop.y)].tag_lo = 5;
    // Shares no edge with the other sectors.
    const int warp = mapaddsector(movers, rect(0, 12288, 1024, 13312), -16384, 0);
    movers.sectors[(size_t)warp].tag_lo = 10;
    // The start lies inside the raised platform, which spans 1024 to 2048 on both axes.
    mapsetstart(movers, 1536, 1536, -9216, 0);
    failures += mapwrite(movers, dir + "/movers.map", 7) != 0;
    failures += writelimitmaps(dir);
    return failures ? 1 : 0;
}
