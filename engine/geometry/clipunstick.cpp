// unstick: pushes an object out of the walls (and too-high steps) that its square overlaps,
// alternating the direction of the wall walk between passes.
#include "engine/geometry/clip.h"
#include "engine/geometry/clipstep.h"
#include "engine/geometry/geometry.h"
#include "engine/world/tables.h"

namespace {

// The push that finds the budget at 1 fails the call, so at most 31 pushes succeed.
constexpr int PUSH_BUDGET = 32;
constexpr int PUSH_STEPS = 16;

// The point of wall w nearest to (x, y).
void nearestpoint(int w, int32 x, int32 y, int32* nx, int32* ny) {
    const Wall& a = walls[w];
    const Wall& b = walls[a.next_point];
    const int64 lx = (int64)b.x - a.x, ly = (int64)b.y - a.y;
    const int64 len2 = lx * lx + ly * ly;
    const int64 t = ((int64)x - a.x) * lx + ((int64)y - a.y) * ly;
    // A wall of zero length is caught here too, which keeps len2 = 0 out of the divisions below.
    if (len2 <= 0 || t <= 0) {
        *nx = a.x, *ny = a.y;
    } else if (t >= len2) {
        *nx = b.x, *ny = b.y;
    } else {
        *nx = (int32)(a.x + (int64)((__int128)lx * t / len2));
        *ny = (int32)(a.y + (int64)((__int128)ly * t / len2));
    }
}

// Heights can vary along a sloped surface, so the step is judged at the wall point nearest the
// object.
bool portalblocks(int16 from, int w, int32 x, int32 y, int32 z, int32 ceildist, int32 floordist) {
    int32 px, py;
    nearestpoint(w, x, y, &px, &py);
    return steptoohigh(from, walls[w].other_sector, px, py, z, ceildist, floordist);
}

} // namespace

int unstick(int32* x, int32* y, int32* z, int16* sector, int32 walldist, int32 ceildist, int32 floordist,
            uint32 clipmask) {
    if (*sector < 0 || *sector >= num_sectors) return -1;
    const int16 wallmask = (int16)(clipmask & 0xffff);
    // Slightly less than the distance slidemove keeps, so an object resting against a wall is not
    // pushed: walldist 164 tests with 160.
    const int32 r = walldist - 4;
    int budget = PUSH_BUDGET;
    bool forward = true;
    bool pushed;
    do {
        pushed = false;
        if (*sector < 0) return -1;
        clipsectorsreset(*sector);
        for (int c = 0; c < num_clip_sectors; c++) {
            const int16 sect = clip_sectors[c];
            const Sector& sec = sectors[sect];
            for (int k = 0; k < sec.wall_count; k++) {
                const int w = forward ? sec.first_wall + k : sec.first_wall + sec.wall_count - 1 - k;
                // A wall touched from behind (result 2) is left alone, since the push goes towards
                // its front.
                if (boxtoucheswall(*x, *y, r, w) != 1) continue;
                const Wall& wl = walls[w];
                if (wl.other_sector >= 0 && wl.other_sector < num_sectors && !(wl.flags & wallmask) &&
                    !portalblocks(sect, w, *x, *y, *z, ceildist, floordist)) {
                    clipsectoradd(wl.other_sector);
                    continue;
                }
                const Wall& nx = walls[wl.next_point];
                const int32 a = vecangle(nx.x - wl.x, nx.y - wl.y);
                // The step points a quarter turn past the wall's angle, to its front. For a wall
                // along +x, a is 0 and the table is read at 1024 and 512, half and quarter turn,
                // giving a push along +y.
                const int32 stepx = sine_table[(a - 1024) & 2047] >> 11;
                const int32 stepy = sine_table[(a + 512) & 2047] >> 11;
                for (int i = 0; i < PUSH_STEPS; i++) {
                    *x += stepx, *y += stepy;
                    if (!boxtoucheswall(*x, *y, r, w)) break;
                }
                if (budget <= 1) return -1;
                // The current list is finished from the new position; the next pass starts again
                // from the new sector.
                findsector(*x, *y, sector);
                if (*sector < 0) return -1;
                budget--;
                pushed = true;
            }
        }
        forward = !forward;
    } while (pushed);
    // Reached only after a whole pass without a push; z is read but not changed.
    return 0;
}
