// The ray queries' test world, built on the common test worlds, and exact double-precision
// references for the walk along a ray.
#pragma once

#include <random>
#include <vector>

#include "tests/common/world.h"

// Exact even-odd inside test (points on a boundary count as outside).
bool insideexact(int s, double x, double y);
// Ceiling and floor of a sector at a point, following slopes, in double precision.
double ceilexact(int s, double x, double y);
double floorexact(int s, double x, double y);

// Sectors: A a room with a solid pillar; B a raised, sloped passage; C a room; D beyond a wall
// that stops rays; E a low slit beyond C. Sprites: a face sprite and a wall sprite in A, a face
// sprite in B, a one-sided wall sprite and a floor sprite in C.
struct RayMap {
    int a, b, c, d, e;
    int wall_ad = -1, wall_ce = -1;
    int face_a, wall_sprite, face_b, onesided, floor_sprite;
};
RayMap buildraymap();

// A point in one of the map's five sectors, kept 8 units inside its bounding box and 16 clear
// of its ceiling and floor. One draw: false when the point falls outside the sector.
struct RayPoint {
    int32 x, y, z;
    int s;
};
bool drawpoint(std::mt19937& rng, const RayMap& map, RayPoint& p);
