// lineofsight against an exact walk of the segment through the ray map, plus the one-way wall
// and the point seen from itself.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "tests/engine/geometry/rayworld.h"

namespace {

// 1 or 0 from walking sector to sector along the segment; -1 when a decision falls within a
// unit or two of a boundary.
int refsight(double x1, double y1, double z1, int s1, double x2, double y2, double z2, int s2) {
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    int cs = s1;
    // Position along the segment, from 0 to 1, where it entered the current sector; crossings
    // before it are ignored.
    double t_in = 0;
    for (int step = 0; step < 64; step++) {
        // Starting at 1 means a wall beyond the end point never becomes the exit. The runner-up is
        // kept in second to detect near ties.
        double exit_t = 1, second = 2;
        int exit_w = -1;
        const Sector& sec = sectors[cs];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            const Wall& a = walls[w];
            const Wall& b = walls[a.next_point];
            const double bx = b.x - a.x, by = b.y - a.y, qx = a.x - x1, qy = a.y - y1;
            const double d = dx * by - dy * bx;
            if (d <= 0) continue; // parallel or crossed from behind
            // t is the position along the segment and u along the wall. From (2000, 3000) to
            // (2000, 5000), the wall from (4096, 4096) to (0, 4096) gives t = 0.548 and u of about
            // 0.51.
            const double t = (qx * by - qy * bx) / d, u = (qx * dy - qy * dx) / d;
            if (t < t_in - 1e-9 || u < 0 || u > 1) continue;
            if (std::min(u, 1 - u) * std::hypot(bx, by) < 2) return -1;
            if (t < exit_t)
                second = exit_t, exit_t = t, exit_w = w;
            else if (t < second)
                second = t;
        }
        // No exit means the segment ends in this sector, so sight holds only if it is the target's
        // sector.
        if (exit_w < 0) return cs == s2;
        // Undecided when two crossings nearly coincide or the end point lies almost on the exit
        // wall.
        if ((second - exit_t) * len < 2 || (1 - exit_t) * len < 2) return -1;
        const Wall& ew = walls[exit_w];
        if (ew.other_sector < 0 || (ew.flags & WALL_ONEWAY)) return 0;
        const double px = x1 + dx * exit_t, py = y1 + dy * exit_t, pz = z1 + (z2 - z1) * exit_t;
        // The height must fit both sides of the portal. At z = -6000 the segment is inside C but
        // above E's ceiling at -4096, so the slit blocks it.
        for (int s : {cs, (int)ew.other_sector}) {
            const double c = ceilexact(s, px, py), f = floorexact(s, px, py);
            if (std::fabs(pz - c) < 4 || std::fabs(pz - f) < 4) return -1;
            if (pz <= c || pz >= f) return 0;
        }
        cs = ew.other_sector;
        t_in = exit_t;
    }
    // Still undecided after 64 sectors, so the caller skips the pair.
    return -1;
}

RayPoint randompoint(std::mt19937& rng, const RayMap& map) {
    RayPoint p;
    // One draw can land in A's pillar, so draws repeat until a point is accepted.
    while (!drawpoint(rng, map, p)) {
    }
    return p;
}

TEST(LineOfSight, RandomPairsMatchTheExactWalk) {
    const RayMap map = buildraymap();
    std::mt19937 rng(99);
    int outcomes[2] = {0, 0};
    for (int n = 0; n < 20000; n++) {
        const RayPoint p = randompoint(rng, map), q = randompoint(rng, map);
        const int ref = refsight(p.x, p.y, p.z, p.s, q.x, q.y, q.z, q.s);
        // Undecided pairs are dropped, which is why the totals are checked after the loop: each
        // outcome must occur over 1000 times for the comparison to mean something.
        if (ref < 0) continue;
        ASSERT_EQ(lineofsight(p.x, p.y, p.z, (int16)p.s, q.x, q.y, q.z, (int16)q.s), ref)
            << "from (" << p.x << ", " << p.y << ", " << p.z << ") in " << p.s << " to (" << q.x << ", "
            << q.y << ", " << q.z << ") in " << q.s;
        outcomes[ref]++;
    }
    EXPECT_GT(outcomes[0], 1000);
    EXPECT_GT(outcomes[1], 1000);
}

TEST(LineOfSight, OneWayWallBlocksAWideOpening) {
    const RayMap map = buildraymap();
    // This wall already carries WALL_STOPRAYS, so a result of 1 shows that flag does not block
    // sight, and the 0 below comes from WALL_ONEWAY alone.
    ASSERT_EQ(lineofsight(2000, 3000, -8192, (int16)map.a, 2000, 5000, -8192, (int16)map.d), 1);
    walls[map.wall_ad].flags |= WALL_ONEWAY;
    EXPECT_EQ(lineofsight(2000, 3000, -8192, (int16)map.a, 2000, 5000, -8192, (int16)map.d), 0);
    // The pillar in A hides one side of the room from the other.
    EXPECT_EQ(lineofsight(1792, 1000, -8192, (int16)map.a, 1792, 3000, -8192, (int16)map.a), 0);
    // At x = 1000 the line passes west of the pillar, which spans x 1536 to 2048.
    EXPECT_EQ(lineofsight(1000, 1000, -8192, (int16)map.a, 1000, 3000, -8192, (int16)map.a), 1);
}

TEST(LineOfSight, PointSeesItselfOnlyInTheSameSector) {
    const RayMap map = buildraymap();
    struct Case {
        int s1, s2, expected;
    } cases[] = {{map.a, map.a, 1}, {map.a, map.b, 0}, {-1, -1, 1}, {map.a, -1, 0}};
    // Both points share x and y but differ in z, and the result follows only from whether the
    // sector numbers match, even for -1 with -1.
    for (const Case& c : cases)
        EXPECT_EQ(lineofsight(3000, 3000, -100, (int16)c.s1, 3000, 3000, -9000, (int16)c.s2), c.expected)
            << c.s1 << " " << c.s2;
}

} // namespace
