// `kolta mapinfo FILE`: a map's version, counts and start position, and a check of every link.
#include "engine/geometry/geometry.h"
#include "engine/resource/file.h"
#include "engine/start/mapload.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads a map from front to back, the header and then a count and a table each for sectors, walls
// and sprites, and reports on what it holds. A file cut short or a negative count ends the run,
// while later findings add up in problems so that one run shows them all. Only a map with no
// problems is copied into the engine's globals, where findsector looks for the start point. The
// status is 0 for a sound map, 1 for a malformed one and 2 for a bad call or an unreadable file.
struct Reader {
    const std::vector<uint8>& bytes;
    size_t pos = 0;
    bool get(void* dest, size_t n) {
        // pos never passes the size, so the subtraction cannot wrap; a failed read leaves pos and
        // dest as they were.
        if (bytes.size() - pos < n) return false;
        if (n == 0) return true; // an empty table has no storage to copy into
        std::memcpy(dest, bytes.data() + pos, n);
        pos += n;
        return true;
    }
};

// ctx is the caller's counter, which must start at 0 for each check. The 200th problem is still
// printed, and false is returned from that one on.
bool printproblem(void* ctx, const char* problem) {
    int* shown = (int*)ctx;
    if (++*shown <= 200) std::printf("  %s\n", problem);
    return *shown < 200;
}

} // namespace

int verb_mapinfo(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kolta mapinfo FILE\n");
        return 2;
    }
    const char* path = argv[1];
    std::vector<uint8> bytes;
    if (!readnamed("mapinfo", path, bytes)) return 2;
    Reader r{bytes};
    int32 version, sx, sy, sz;
    int16 sa, ss;
    if (!r.get(&version, 4) || !r.get(&sx, 4) || !r.get(&sy, 4) || !r.get(&sz, 4) || !r.get(&sa, 2) ||
        !r.get(&ss, 2)) {
        std::printf("%s: %zu bytes, too short for a map header\n", path, bytes.size());
        return 1;
    }
    MapLimits lim = maplimits(version);
    std::printf("%s: version %d%s\n", path, (int)version,
                lim.sectors ? "" : " (not a known version: 7 or 8)");
    std::printf("start: x %d y %d z %d angle %d sector %d\n", sx, sy, sz, sa, ss);
    int problems = 0;
    if (!lim.sectors) {
        // An unknown version counts as a problem, but version 8's limits stand in so that the rest
        // can still be examined.
        lim = maplimits(8);
        problems++;
    }

    std::vector<Sector> sects;
    std::vector<Wall> wls;
    std::vector<Sprite> sprs;
    // Once truncated or negative is set, each later step is skipped. That keeps the offending
    // count in n for the message below.
    const char* truncated = nullptr;
    int16 n;
    const char* negative = nullptr;
    if (!r.get(&n, 2)) truncated = "the sector count";
    // The sign has to be tested before resize, where a negative count would turn into a huge
    // size_t.
    if (!truncated && n < 0) negative = "sector";
    if (!truncated && !negative) {
        sects.resize(n);
        // Records are copied straight into the structs, so Sector, Wall and Sprite must keep the
        // file's exact layout.
        if (!r.get(sects.data(), sects.size() * sizeof(Sector))) truncated = "the sectors";
    }
    if (!truncated && !negative && !r.get(&n, 2)) truncated = "the wall count";
    if (!truncated && !negative && n < 0) negative = "wall";
    if (!truncated && !negative) {
        wls.resize(n);
        if (!r.get(wls.data(), wls.size() * sizeof(Wall))) truncated = "the walls";
    }
    if (!truncated && !negative && !r.get(&n, 2)) truncated = "the sprite count";
    if (!truncated && !negative && n < 0) negative = "sprite";
    if (!truncated && !negative) {
        sprs.resize(n);
        if (!r.get(sprs.data(), sprs.size() * sizeof(Sprite))) truncated = "the sprites";
    }
    if (negative) {
        std::printf("problem: the %s count is %d\n", negative, n);
        return 1;
    }
    // These are the counts the file declares, even for a table cut short, since each vector is
    // sized before it is filled; a table never reached shows 0.
    std::printf("sectors %zu of %d, walls %zu of %d, sprites %zu of %d\n", sects.size(), lim.sectors,
                wls.size(), lim.walls, sprs.size(), lim.sprites);
    if (truncated) {
        std::printf("problem: the file ends inside %s\n", truncated);
        return 1;
    }
    if (r.pos < bytes.size())
        std::printf("note: %zu bytes after the sprites are ignored\n", bytes.size() - r.pos);
    if ((int)sects.size() > lim.sectors || (int)wls.size() > lim.walls || (int)sprs.size() > lim.sprites) {
        std::printf("problem: a count is above the version's limit\n");
        problems++;
    }

    int portals = 0;
    for (const Wall& w : wls) portals += w.other_sector >= 0;
    std::printf("walls: %d portal, %zu solid\n", portals, wls.size() - portals);

    int shown = 0;
    std::printf("links:\n");
    int bad = mapchecklinks(sects.data(), (int)sects.size(), wls.data(), (int)wls.size(), sprs.data(),
                            (int)sprs.size(), printproblem, &shown);
    // With 250 bad links, 200 lines are printed and then "... 50 more".
    if (bad > 200) std::printf("  ... %d more\n", bad - 200);
    if (bad == 0) std::printf("  all sound\n");
    problems += bad;

    // Coordinates and heights the engine's arithmetic can carry.
    shown = 0;
    std::printf("values within +-%d:\n", MAP_VALUE_LIMIT);
    int far = mapcheckvalues(sects.data(), (int)sects.size(), wls.data(), (int)wls.size(), sprs.data(),
                             (int)sprs.size(), printproblem, &shown);
    // The start point is in none of the tables, so it is tested here. It shares the 200-line
    // allowance and counts as one problem however many of its coordinates are out of range.
    if (!mapvalueok(sx) || !mapvalueok(sy) || !mapvalueok(sz)) {
        if (++shown <= 200) std::printf("  the start lies beyond them\n");
        far++;
    }
    if (far > 200) std::printf("  ... %d more\n", far - 200);
    if (far == 0) std::printf("  all\n");
    problems += far;

    // A count above the limits has already raised problems, so oversized tables do not reach the
    // copies into the engine's arrays.
    if (problems == 0) {
        // The loader re-derives the start sector from the start point; show what it finds.
        num_sectors = (int16)sects.size();
        num_walls = (int16)wls.size();
        std::copy(sects.begin(), sects.end(), sectors);
        std::copy(wls.begin(), wls.end(), walls);
        // The search begins with the stored sector. A different result is only mentioned: it does
        // not make the map malformed.
        int16 found = ss;
        findsector(sx, sy, &found);
        std::printf("start point lies in sector %d%s\n", found,
                    found == ss ? "" : " (the stored sector differs)");
    }
    std::printf("%s: %s\n", path, problems ? "malformed" : "sound");
    return problems ? 1 : 0;
}
