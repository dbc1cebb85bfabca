// Writes the map loader's seed corpus: small sound maps of both versions, made by the map writer.
#include "tools/mapwriter/mapwriter.h"
#include "fuzz/maps/limitmaps.h"

#include <cstdio>
#include <string>

// Builds two maps in memory, a lone square room and three adjoining rooms with sprites, and saves
// them into the given directory before writelimitmaps adds its own. Failures are only counted, so
// one bad write does not stop the rest, and a nonzero count makes the exit status 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_mapload DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    int failures = 0;

    MapWriter one;
    mapaddsector(one, {{0, 0}, {512, 0}, {512, 512}, {0, 512}}, -4096, 0);
    mapsetstart(one, 10, 10, 0, 0);
    failures += mapwrite(one, dir + "/one_room_v7.map", 7) != 0;

    MapWriter rooms;
    mapaddsector(rooms, {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}, -8192, 0);
    mapaddsector(rooms, {{1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}}, -4096, 512);
    mapaddsector(rooms,
                 {{{0, 1024}, {1024, 1024}, {1024, 2048}, {0, 2048}},
                  {{256, 1280}, {768, 1280}, {768, 1792}, {256, 1792}}},
                 -8192, 0);
    // The flags come out as 0, 16, 32 and 48, so bits 4 and 5 take each of their four values once.
    for (int i = 0; i < 4; i++)
        rooms.sprites[mapaddsprite(rooms, 100 + 200 * i, 300, (int16)i)].flags = (int16)(i << 4);
    mapaddsprite(rooms, 1500, 500, 9);
    mapsetstart(rooms, 1500, 500, -1024, 512);
    failures += mapwrite(rooms, dir + "/three_rooms_v8.map", 8) != 0;
    failures += mapwrite(rooms, dir + "/three_rooms_v7.map", 7) != 0;
    failures += writelimitmaps(dir);
    return failures ? 1 : 0;
}
