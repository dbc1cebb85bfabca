// Map loading: reads a version 7 or 8 map through the resource layer into the world tables.
#include "engine/start/mapload.h"

#include "engine/geometry/geometry.h"
#include "engine/resource/file.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Refusals go to the start-up log, which the console also receives.
void maplog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void maplog(const char* fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    // The finished text goes through "%s" so that a percent sign in a map name is not read as a
    // format.
    logprintf("%s", text);
}

// One of these is shared by both map checks, so it ends up with the first problem of the two
// together.
struct FirstProblem {
    char text[160];
    bool set;
};

bool keepfirst(void* ctx, const char* problem) {
    FirstProblem* f = (FirstProblem*)ctx;
    // The flag is needed although false is returned: the second check calls again and must not
    // overwrite the first text.
    if (!f->set) std::snprintf(f->text, sizeof(f->text), "%s", problem);
    f->set = true;
    return false;
}

// A short read counts as failure; zero bytes succeed without touching the file.
bool readall(int h, void* dest, int bytes) {
    return bytes == 0 || fileread(h, dest, bytes) == bytes;
}

void clearseen(uint8* bits, int count) {
    // One bit per record, rounded up to whole bytes: 1024 sectors clear 128 bytes.
    std::memset(bits, 0, (size_t)(count + 7) >> 3);
}

// A refused map leaves an empty world: no sectors, no walls, and every sprite free. Sprites
// are linked only after every check passed, but records read before the refusal carry the
// file's sector and status, so the lists are reset again.
int refuse(int h, const char* name, const char* problem) {
    // Closes the handle for the caller and returns -1, so a failing step can return this call
    // directly.
    fileclose(h);
    num_sectors = 0;
    num_walls = 0;
    spritelistsreset();
    maplog("Map %s refused: %s\n", name, problem);
    return -1;
}

} // namespace

// Opens the file and checks its version before touching the world, then reads the records in file
// order straight into the tables. Links and values are checked once everything is in, and only
// then are the sprites linked.
int maploadfile(char* name, int search_mode, int32* start_x, int32* start_y, int32* start_z,
                int16* start_angle, int16* start_sector) {
    size_t len = std::strlen(name);
    if (len > 0 && (uint8)name[len - 1] == 0xFF) {
        // The marker is removed in the caller's own buffer, so name must be writable.
        name[len - 1] = 0;
        search_mode = 1;
    }
    int h = fileopen(name, search_mode);
    if (h < 0) return -1;

    int32 version = 0;
    // Up to the version test the old world is still whole, so these failures close the file
    // themselves instead of calling refuse, which would empty it.
    if (!readall(h, &version, 4)) {
        fileclose(h);
        maplog("Map %s refused: too short for a map header\n", name);
        return -1;
    }
    MapLimits lim = maplimits(version);
    if (lim.sectors == 0) {
        fileclose(h);
        maplog("Map %s refused: version %d is not 7 or 8\n", name, (int)version);
        return -1;
    }

    // From here on the old world is being replaced, and each failure must go through refuse.
    spritelistsreset();
    clearseen(sector_seen, lim.sectors);
    clearseen(wall_seen, lim.walls);
    clearseen(sprite_seen, lim.sprites);

    // The start values go straight to the caller's variables, so they may already be changed when
    // the map is refused later.
    if (!readall(h, start_x, 4) || !readall(h, start_y, 4) || !readall(h, start_z, 4) ||
        !readall(h, start_angle, 2) || !readall(h, start_sector, 2))
        return refuse(h, name, "the file ends inside the header");

    char problem[160];
    int16 count = 0;
    if (!readall(h, &count, 2)) return refuse(h, name, "the file ends before the sector count");
    num_sectors = count;
    // The count is signed in the file and is tested before the bulk read, which would otherwise
    // run past the version's limit. refuse sets num_sectors back to zero.
    if (count < 0 || count > lim.sectors) {
        std::snprintf(problem, sizeof(problem), "%d sectors, version %d allows 0..%d", count, (int)version,
                      lim.sectors);
        return refuse(h, name, problem);
    }
    // Records are read as raw bytes, so the size and layout of Sector must stay those of the file;
    // the same holds for Wall and Sprite.
    if (!readall(h, sectors, count * (int)sizeof(Sector)))
        return refuse(h, name, "the file ends inside the sectors");

    if (!readall(h, &count, 2)) return refuse(h, name, "the file ends before the wall count");
    num_walls = count;
    if (count < 0 || count > lim.walls) {
        std::snprintf(problem, sizeof(problem), "%d walls, version %d allows 0..%d", count, (int)version,
                      lim.walls);
        return refuse(h, name, problem);
    }
    if (!readall(h, walls, count * (int)sizeof(Wall)))
        return refuse(h, name, "the file ends inside the walls");

    int16 nsprites = 0;
    if (!readall(h, &nsprites, 2)) return refuse(h, name, "the file ends before the sprite count");
    if (nsprites < 0 || nsprites > lim.sprites) {
        std::snprintf(problem, sizeof(problem), "%d sprites, version %d allows 0..%d", nsprites, (int)version,
                      lim.sprites);
        return refuse(h, name, problem);
    }
    spritelistswritten(nsprites);
    if (!readall(h, sprites, nsprites * (int)sizeof(Sprite)))
        return refuse(h, name, "the file ends inside the sprites");

    if (!mapvalueok(*start_x) || !mapvalueok(*start_y) || !mapvalueok(*start_z)) {
        std::snprintf(problem, sizeof(problem), "the start (%d, %d, %d) lies beyond +-%d", *start_x, *start_y,
                      *start_z, MAP_VALUE_LIMIT);
        return refuse(h, name, problem);
    }
    FirstProblem first{};
    // Both checks run even if the first finds something, so the total covers both: with three
    // problems the message gives the first and "and 2 more problems".
    int bad = mapchecklinks(sectors, num_sectors, walls, num_walls, sprites, nsprites, keepfirst, &first);
    bad += mapcheckvalues(sectors, num_sectors, walls, num_walls, sprites, nsprites, keepfirst, &first);
    if (bad > 0) {
        char text[200];
        if (bad > 1)
            std::snprintf(text, sizeof(text), "%s (and %d more problems)", first.text, bad - 1);
        else
            std::snprintf(text, sizeof(text), "%s", first.text);
        return refuse(h, name, text);
    }

    // Sprites take slots 0, 1, 2, ... in file order, so each list ends up in reverse file order.
    for (int i = 0; i < nsprites; i++) {
        // Only the combination with all orientation bits set is changed, and it becomes zero;
        // other values stay as read.
        if ((sprites[i].flags & SPR_ORIENT_MASK) == SPR_ORIENT_MASK) sprites[i].flags &= ~SPR_ORIENT_MASK;
        // The inserts take the file's own status and sector, which mapchecklinks has already found
        // in range.
        statuslistinsert(sprites[i].status);
        sectorlistinsert(sprites[i].sector);
    }

    // Replaces the sector read from the header with the one found for the start point. It comes
    // after the checks because it works on the loaded world.
    findsector(*start_x, *start_y, start_sector);
    fileclose(h);
    spriteextraclear();
    return 0;
}
