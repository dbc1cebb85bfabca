// Rotating sectors (sector tag 14): every wall point turns about the sector's centre, the
// middle of the bounding box of its points (so extra points along an edge do not shift it).
#include "engine/geometry/geometry.h"
#include "game/sectors/effects.h"

void rotatorsadvance() {
    for (int i = 0; i < rotator_count; i++) {
        Rotator& r = rotators[i];
        r.angle = (int16)((r.angle - 12) & 2047);
        const Sector& sec = sectors[r.sector];
        for (int k = 0; k < r.point_count; k++) {
            int32 x, y;
            rotateabout(r.centre_x, r.centre_y, r.start_x[k], r.start_y[k], r.angle, &x, &y);
            vertexmove((int16)(sec.first_wall + k), x, y);
        }
    }
}
