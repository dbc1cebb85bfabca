// Link and range checks on a world's sector, wall and sprite records.
#include "engine/start/mapload.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// maploadfile takes a sector limit of zero as the sign of an unknown version, so a supported
// version must have a nonzero one.
MapLimits maplimits(int version) {
    if (version == 7) return {1024, 8192, 4096};
    if (version == 8) return {SECTOR_LIMIT, WALL_LIMIT, SPRITE_LIMIT};
    return {0, 0, 0};
}

namespace {

// Counts problems and passes them on until the receiver has had enough. Each check makes its own,
// so a receiver that returned false in one check is called again by the next.
struct Checker {
    MapReport report;
    void* ctx;
    int problems = 0;

    void say(const char* fmt, ...) {
        problems++;
        if (!report) return;
        // The text lives on this stack frame and is cut to 159 characters; a receiver that keeps
        // it must copy it.
        char text[160];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof(text), fmt, ap);
        va_end(ap);
        if (!report(ctx, text)) report = nullptr; // enough: only count from here on
    }
};

// An empty sector fails too. A sector must pass before its range is used to index the walls.
bool sectorrangeok(const Sector& s, int nwalls) {
    return s.first_wall >= 0 && s.wall_count > 0 && s.first_wall + s.wall_count <= nwalls;
}

} // namespace

// Works in three passes: each wall's own links, then each sector's range and loops, then the
// sprites. An index is used only after its range was tested, so broken records can be checked to
// the end. A next_point outside the table may be counted twice, once for the wall and once for the
// sector holding it.
int mapchecklinks(const Sector* sects, int nsectors, const Wall* wls, int nwalls, const Sprite* sprs,
                  int nsprites, MapReport report, void* ctx) {
    Checker c{report, ctx};
    // A negative count would turn into a huge size, hence the zero.
    std::vector<uint8> marks((size_t)(nwalls > 0 ? nwalls : 0));
    uint8* incoming = marks.data(); // plain indexing: this runs over every wall of a map

    for (int i = 0; i < nwalls; i++) {
        const Wall& w = wls[i];
        if (w.next_point < 0 || w.next_point >= nwalls)
            c.say("wall %d: next_point %d is outside the %d walls", i, w.next_point, nwalls);
        if (w.other_wall == -1 && w.other_sector == -1) continue; // solid wall
        if (w.other_wall < 0 || w.other_sector < 0) {
            c.say("wall %d: other_wall %d with other_sector %d (a portal needs both, a solid wall neither)",
                  i, w.other_wall, w.other_sector);
        } else if (w.other_wall >= nwalls) {
            c.say("wall %d: other_wall %d is outside the %d walls", i, w.other_wall, nwalls);
        } else if (w.other_sector >= nsectors) {
            c.say("wall %d: other_sector %d is outside the %d sectors", i, w.other_sector, nsectors);
        } else {
            const Sector& o = sects[w.other_sector];
            // When the other sector's own range is broken this test is skipped; the sector pass
            // reports that range.
            if (sectorrangeok(o, nwalls) &&
                (w.other_wall < o.first_wall || w.other_wall >= o.first_wall + o.wall_count))
                c.say("wall %d: other_wall %d is not a wall of other_sector %d", i, w.other_wall,
                      w.other_sector);
        }
    }

    for (int i = 0; i < nsectors; i++) {
        const Sector& s = sects[i];
        if (!sectorrangeok(s, nwalls)) {
            c.say("sector %d: first_wall %d with wall_count %d is outside the %d walls", i, s.first_wall,
                  s.wall_count, nwalls);
            continue;
        }
        int lo = s.first_wall, hi = s.first_wall + s.wall_count;
        bool inside = true;
        // Counts how many walls lead to each wall. If all links stay inside and no wall is reached
        // twice, each is reached exactly once. With 4->5, 5->6, 6->5, wall 5 is reached twice and
        // a walk from 4 would never return to it.
        for (int w = lo; w < hi; w++) incoming[w] = 0;
        for (int w = lo; w < hi; w++) {
            int n = wls[w].next_point;
            if (n < lo || n >= hi) {
                c.say("sector %d: wall %d's next_point %d leaves the sector's walls %d..%d", i, w, n, lo,
                      hi - 1);
                inside = false;
            } else if (incoming[n]++) {
                c.say("sector %d: wall loop never closes (wall %d follows two walls)", i, n);
                inside = false;
            }
        }
        // The walk below ends at its start only for a permutation, so a sector with a bad link
        // must not reach it.
        if (!inside) continue;
        // next_point is now a permutation of the sector's walls, so every loop closes;
        // refuse loops too short to enclose anything.
        for (int w = lo; w < hi; w++) incoming[w] = 0;
        // The marks now mean visited, and each unvisited wall starts a new loop. 0->1->2->0 has
        // length 3 and passes; 0->1->0 has length 2 and is reported.
        for (int w = lo; w < hi; w++) {
            if (incoming[w]) continue;
            int len = 0;
            for (int k = w; !incoming[k]; k = wls[k].next_point) incoming[k] = 1, len++;
            if (len < 3) c.say("sector %d: wall loop from wall %d has only %d walls", i, w, len);
        }
    }

    // The loader files sprites into lists by these two numbers, so both must be in range first.
    for (int i = 0; i < nsprites; i++) {
        const Sprite& p = sprs[i];
        if (p.sector < 0 || p.sector >= nsectors)
            c.say("sprite %d: sector %d is outside the %d sectors", i, p.sector, nsectors);
        if (p.status < 0 || p.status >= STATUS_LIMIT)
            c.say("sprite %d: status %d is outside 0..%d", i, p.status, STATUS_LIMIT - 1);
    }
    return c.problems;
}

// Counts one problem per record, not per value: a sector with both heights out of range adds one.
// The limit itself, 1006632960, is still accepted.
int mapcheckvalues(const Sector* sects, int nsectors, const Wall* wls, int nwalls, const Sprite* sprs,
                   int nsprites, MapReport report, void* ctx) {
    Checker c{report, ctx};
    const int limit = MAP_VALUE_LIMIT;
    for (int i = 0; i < nsectors; i++)
        if (!mapvalueok(sects[i].ceil_z) || !mapvalueok(sects[i].floor_z))
            c.say("sector %d: ceiling %d or floor %d lies beyond +-%d", i, sects[i].ceil_z, sects[i].floor_z,
                  limit);
    for (int i = 0; i < nwalls; i++)
        if (!mapvalueok(wls[i].x) || !mapvalueok(wls[i].y))
            c.say("wall %d: point (%d, %d) lies beyond +-%d", i, wls[i].x, wls[i].y, limit);
    for (int i = 0; i < nsprites; i++)
        if (!mapvalueok(sprs[i].x) || !mapvalueok(sprs[i].y) || !mapvalueok(sprs[i].z))
            c.say("sprite %d: position (%d, %d, %d) lies beyond +-%d", i, sprs[i].x, sprs[i].y, sprs[i].z,
                  limit);
    return c.problems;
}
