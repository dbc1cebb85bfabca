// raycast against an exact double-precision walk of the same map: random rays through portals,
// steps, slopes, a one-way stop and a narrow slit, with sprites of every orientation; plus the
// cases a walk cannot show (straight up, the vector's reach, rays from inside a sprite, rays
// along a wall).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "tests/engine/geometry/rayworld.h"

namespace {

constexpr uint32 RAY_MASK = 0x01000040; // walls that stop rays, sprites that stop rays
// The exact walk: from the start sector to the first wall crossed from its front, passing
// portals whose opening holds the ray's height; surfaces of each sector met within twice the
// vector; sprites of every sector passed. Results that lie within a unit or two of a decision
// boundary are marked ambiguous and not compared.
struct RefHit {
    int sector = -1, wall = -1, sprite = -1;
    double t = 1e30, x = 0, y = 0, z = 0;
    bool ambiguous = false;
};

struct RefRay {
    double x, y, z, vx, vy, vz, vlen;
    uint32 mask;
    RefHit best;
    std::vector<double> events; // parameters of every decision, to find near ties

    void offer(double t, int sector, int wall, int sprite) {
        events.push_back(t);
        if (t < best.t) {
            best.t = t, best.sector = sector, best.wall = wall, best.sprite = sprite;
            best.x = x + vx * t, best.y = y + vy * t, best.z = z + vz * t;
        }
    }
    void near(double a, double b) { // a decision made on a value a against a limit b (z units)
        if (std::fabs(a - b) < 4) best.ambiguous = true;
    }
};

// Parameter at which the ray meets surface `ceiling` of sector s, or a negative value.
double refsurface(RefRay& r, int s, bool ceiling) {
    const auto h = [&](double t) {
        const double px = r.x + r.vx * t, py = r.y + r.vy * t;
        return ceiling ? ceilexact(s, px, py) : floorexact(s, px, py);
    };
    const double h0 = h(0), rate = h(1) - h0; // surfaces are planes
    const double gap = h0 - r.z, rel = r.vz - rate;
    if (ceiling ? (gap > 0 || rel >= 0) : (gap < 0 || rel <= 0)) return -1;
    r.near(gap, 0);
    const double t = gap / rel;
    if (std::fabs(t - 2) * r.vlen < 4) r.best.ambiguous = true;
    if (t <= 2) r.events.push_back(t);
    return t <= 2 ? t : -1;
}

bool refsegment(const RefRay& r, double x1, double y1, double x2, double y2, double* t, double* u) {
    const double bx = x2 - x1, by = y2 - y1, qx = x1 - r.x, qy = y1 - r.y;
    const double d = r.vx * by - r.vy * bx;
    if (d == 0) return false;
    *t = (qx * by - qy * bx) / d;
    *u = (qx * r.vy - qy * r.vx) / d;
    return *t >= 0 && *u >= 0 && *u <= 1;
}

void refsprites(RefRay& r, int s) {
    for (int i = sector_sprite_head[s]; i >= 0; i = next_in_sector[i]) {
        const Sprite& sp = sprites[i];
        if (!(sp.flags & (int32)(r.mask >> 16))) continue;
        int32 top, bottom;
        spriteextent(sp, &top, &bottom);
        const int kind = sp.flags & SPR_ORIENT_MASK;
        if (kind == SPR_FACE) {
            const double l = r.vx * r.vx + r.vy * r.vy, g = (sp.x - r.x) * r.vx + (sp.y - r.y) * r.vy;
            if (l == 0 || g <= 0) continue;
            const double t = g / l, px = r.x + r.vx * t, py = r.y + r.vy * t, pz = r.z + r.vz * t;
            const double w = tile_width[sp.tile] * sp.repeat_x;
            const double d2 = (px - sp.x) * (px - sp.x) + (py - sp.y) * (py - sp.y);
            if (std::fabs(std::sqrt(d2) - std::sqrt(w * w / 128)) < 2) r.best.ambiguous = true;
            r.near(pz, top), r.near(pz, bottom);
            if (d2 <= w * w / 128 && pz >= top && pz <= bottom) r.offer(t, s, -1, i);
        } else if (kind == SPR_WALL) {
            int32 x1, y1, x2, y2;
            wallspriteends(sp, &x1, &y1, &x2, &y2);
            const double side = (r.y - y1) * (double)(x2 - x1) - (r.x - x1) * (double)(y2 - y1);
            if ((sp.flags & SPR_ONESIDED) && side <= 0) continue;
            double t, u;
            if (!refsegment(r, x1, y1, x2, y2, &t, &u)) continue;
            const double pz = r.z + r.vz * t;
            r.near(pz, top), r.near(pz, bottom);
            if (pz > top && pz < bottom) r.offer(t, s, -1, i);
        } else if (kind == SPR_FLOOR) {
            if (r.vz == 0 || (sp.z - r.z) * r.vz <= 0) continue;
            if ((sp.flags & SPR_ONESIDED) && (r.z < sp.z) == bool(sp.flags & SPR_FLIPY)) continue;
            const double t = (sp.z - r.z) / r.vz, px = r.x + r.vx * t, py = r.y + r.vy * t;
            int32 cx[4], cy[4];
            floorspritecorners(sp, cx, cy);
            int pos = 0, neg = 0;
            for (int e = 0; e < 4; e++) {
                const int f = (e + 1) & 3;
                const double len = std::hypot(cx[f] - cx[e], cy[f] - cy[e]);
                const double v = ((py - cy[e]) * (cx[f] - cx[e]) - (px - cx[e]) * (cy[f] - cy[e])) / len;
                if (std::fabs(v) < 2) r.best.ambiguous = true;
                pos += v > 0, neg += v < 0;
            }
            if (pos == 0 || neg == 0) r.offer(t, s, -1, i);
        }
    }
}

RefHit refraycast(double x, double y, double z, int sector, double vx, double vy, double vz, uint32 mask) {
    RefRay r{x, y, z, vx, vy, vz, std::hypot(vx, vy, vz), mask, {}, {}};
    std::vector<int> visited;
    int cs = sector;
    for (int step = 0; step < 64 && cs >= 0; step++) {
        visited.push_back(cs);
        refsprites(r, cs);
        // The exit: the nearest wall of this sector that the ray crosses from its front.
        double exit_t = 1e30;
        int exit_w = -1;
        const Sector& sec = sectors[cs];
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            const Wall& a = walls[w];
            const Wall& b = walls[a.next_point];
            const double side = (r.y - a.y) * (double)(b.x - a.x) - (r.x - a.x) * (double)(b.y - a.y);
            if (side < 0) continue;
            double t, u;
            if (!refsegment(r, a.x, a.y, b.x, b.y, &t, &u)) continue;
            const double wl = std::hypot(b.x - a.x, b.y - a.y);
            if (std::min(u, 1 - u) * wl < 2) r.best.ambiguous = true; // near a corner
            if (std::fabs(t - exit_t) * std::hypot(vx, vy) < 2) r.best.ambiguous = true;
            if (t < exit_t) exit_t = t, exit_w = w;
        }
        if (exit_w >= 0) r.events.push_back(exit_t);
        const double tc = refsurface(r, cs, true), tf = refsurface(r, cs, false);
        // A surface counts only where the ray is still inside the sector.
        if (tc >= 0 && tc <= exit_t) r.offer(tc, cs, -1, -1);
        if (tf >= 0 && tf <= exit_t) r.offer(tf, cs, -1, -1);
        if (exit_w < 0 || std::min(tc < 0 ? 1e30 : tc, tf < 0 ? 1e30 : tf) < exit_t) break;
        const Wall& ew = walls[exit_w];
        const double px = x + vx * exit_t, py = y + vy * exit_t, pz = z + vz * exit_t;
        const int next = ew.other_sector;
        bool open = next >= 0 && !(ew.flags & (int32)(mask & 0xffff));
        if (open) {
            const double c = ceilexact(next, px, py), f = floorexact(next, px, py);
            r.near(pz, c), r.near(pz, f);
            open = pz > c && pz < f;
        }
        if (!open) {
            r.offer(exit_t, cs, exit_w, -1);
            break;
        }
        cs = next;
    }
    // Two different events too close together along the ray cannot be told apart reliably.
    for (double e : r.events)
        if (e != r.best.t && std::fabs(e - r.best.t) * std::hypot(vx, vy) < 4) r.best.ambiguous = true;
    return r.best;
}

class Raycast : public ::testing::Test {
  protected:
    RayMap map;
    void SetUp() override { map = buildraymap(); }
    struct Hit {
        int rc;
        int16 sector, wall, sprite;
        int32 x, y, z;
    };
    Hit cast(int32 x, int32 y, int32 z, int16 s, int32 vx, int32 vy, int32 vz, uint32 mask = RAY_MASK) {
        Hit h{};
        h.rc = raycast(x, y, z, s, vx, vy, vz, &h.sector, &h.wall, &h.sprite, &h.x, &h.y, &h.z, mask);
        return h;
    }
};

TEST_F(Raycast, RandomRaysMatchTheExactWalk) {
    std::mt19937 rng(12345);
    int compared = 0, kinds[4] = {0, 0, 0, 0}, sprite_hits[5] = {0, 0, 0, 0, 0};
    for (int n = 0; n < 12000; n++) {
        RayPoint p;
        if (!drawpoint(rng, map, p)) continue;
        const int32 x = p.x, y = p.y, z = p.z;
        const int s = p.s;
        const double ang = (rng() % 4096) * M_PI / 2048;
        const int32 scale = (rng() & 1) ? 16384 : 256 + (int32)(rng() % 2048);
        const int32 vx = (int32)std::lround(std::cos(ang) * scale),
                    vy = (int32)std::lround(std::sin(ang) * scale);
        const int32 vz = (int32)(rng() % 8) == 0 ? 0 : (int32)(rng() % 16384) - 8192;
        const uint32 mask = (rng() % 4) == 0 ? 0x01000000 : RAY_MASK;
        const RefHit ref = refraycast(x, y, z, s, vx, vy, vz, mask);
        if (ref.ambiguous) continue;
        const Hit h = cast(x, y, z, (int16)s, vx, vy, vz, mask);
        SCOPED_TRACE(::testing::Message()
                     << "ray " << n << " from (" << x << ", " << y << ", " << z << ") in " << s << " along ("
                     << vx << ", " << vy << ", " << vz << ")");
        ASSERT_EQ(h.rc, 0);
        ASSERT_EQ(h.sector, ref.sector);
        ASSERT_EQ(h.wall, ref.wall);
        ASSERT_EQ(h.sprite, ref.sprite);
        if (ref.sector >= 0) {
            EXPECT_NEAR(h.x, ref.x, 2);
            EXPECT_NEAR(h.y, ref.y, 2);
            EXPECT_NEAR(h.z, ref.z, 2 + std::fabs(vz) / 65536.0);
        }
        compared++;
        kinds[ref.sprite >= 0 ? 3 : ref.wall >= 0 ? 2 : ref.sector >= 0 ? 1 : 0]++;
        if (ref.sprite >= 0) sprite_hits[ref.sprite]++;
    }
    // The sample must reach surfaces, walls and sprites, or the comparison proves little.
    EXPECT_GT(compared, 6000);
    for (int k = 1; k < 3; k++) EXPECT_GT(kinds[k], 100) << "result kind " << k;
    for (int i = 0; i < 5; i++) EXPECT_GE(sprite_hits[i], 5) << "sprite " << i;
}

TEST_F(Raycast, StraightUpReachesTheCeilingOnlyWithinTwiceTheVector) {
    // Start 4096 below the ceiling: a vector of 2049 reaches it, one of 2048 does not.
    Hit h = cast(3000, 3000, -12288, (int16)map.a, 0, 0, -2049);
    EXPECT_EQ(h.sector, map.a);
    EXPECT_EQ(h.wall, -1);
    EXPECT_EQ(h.sprite, -1);
    EXPECT_EQ(h.x, 3000);
    EXPECT_EQ(h.y, 3000);
    EXPECT_EQ(h.z, -16384);
    h = cast(3000, 3000, -12288, (int16)map.a, 0, 0, -2048);
    EXPECT_EQ(h.sector, -1);
    EXPECT_EQ(h.x, RAY_FAR);
}

TEST_F(Raycast, PortalOpeningsAndMasksDecideWhereRaysStop) {
    // Into the slit E from C: inside the opening the ray passes to E's far wall; above or
    // below it the ray stops at the slit's wall.
    Hit h = cast(7000, 2000, -2048, (int16)map.c, 16384, 0, 0);
    EXPECT_EQ(h.sector, map.e);
    EXPECT_EQ(h.x, 10240);
    for (int32 z : {-6000, -512}) {
        h = cast(7000, 2000, z, (int16)map.c, 16384, 0, 0);
        EXPECT_EQ(h.sector, map.c);
        EXPECT_EQ(h.wall, map.wall_ce);
        EXPECT_EQ(h.x, 8192);
    }
    // The wall into D stops rays under the weapon mask and lets them through without it.
    h = cast(3000, 3000, -8192, (int16)map.a, 0, 16384, 0);
    EXPECT_EQ(h.wall, map.wall_ad);
    h = cast(3000, 3000, -8192, (int16)map.a, 0, 16384, 0, 0);
    EXPECT_EQ(h.sector, map.d);
    EXPECT_EQ(h.y, 6144);
    // A negative sector is refused.
    EXPECT_EQ(cast(3000, 3000, -8192, -1, 0, 16384, 0).rc, -1);
}

TEST_F(Raycast, RayFromInsideAFaceSpritePassesItsOwnSprite) {
    // From the sprite's centre the sprite is never ahead; from just behind it, it is.
    const Sprite& s = sprites[map.face_a];
    Hit h = cast(s.x, s.y, -1024, (int16)map.a, 16384, 0, 0);
    EXPECT_NE(h.sprite, map.face_a);
    h = cast(s.x - 100, s.y, -1024, (int16)map.a, 16384, 0, 0);
    EXPECT_EQ(h.sprite, map.face_a);
    EXPECT_EQ(h.x, s.x);
    EXPECT_EQ(h.y, s.y);
    // Outside its height the ray passes over it.
    h = cast(s.x - 100, s.y, -8192, (int16)map.a, 16384, 0, 0);
    EXPECT_NE(h.sprite, map.face_a);
}

TEST_F(Raycast, OneSidedWallSpriteStopsRaysFromItsFrontOnly) {
    // The sprite at angle 0 stands across y at x = 7000 and faces +x.
    Hit h = cast(7500, 600, -1024, (int16)map.c, -16384, 0, 0);
    EXPECT_EQ(h.sprite, map.onesided);
    EXPECT_EQ(h.x, 7000);
    h = cast(6500, 600, -1024, (int16)map.c, 16384, 0, 0);
    EXPECT_NE(h.sprite, map.onesided);
    EXPECT_EQ(h.x, 8192);
}

TEST_F(Raycast, RayAlongAWallLineIsNotStoppedByIt) {
    // Along y = 0, the bottom walls are parallel to the ray: it crosses the portals at their
    // end points and stops at the wall that starts at C's far corner.
    Hit h = cast(100, 0, -4096, (int16)map.a, 16384, 0, 0);
    EXPECT_EQ(h.sector, map.c);
    ASSERT_GE(h.wall, 0);
    EXPECT_EQ(walls[h.wall].x, 8192);
    EXPECT_EQ(walls[h.wall].y, 0);
    EXPECT_EQ(h.x, 8192);
    EXPECT_EQ(h.y, 0);
}

} // namespace
