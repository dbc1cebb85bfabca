// Swinging doors (sector tag 13). Each leaf is an inner loop of the door's sector (a solid
// block standing in it) with one wall tagged 4: that wall's start point is the hinge, and every
// other point of the loop turns about it, a quarter turn to open. The leaf opens toward the
// side where the door's sector holds the swept leaf (growing angles when both sides do), so the
// sector is the floor the leaf swings over. A leaf backs off from a player it would hit.
#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/player/player.h"
#include "game/sound/sound.h"

namespace {

constexpr int SUBSTEPS = 12;
constexpr int BACKOFF_ATTEMPTS = 256;
constexpr int32 PLAYER_RADIUS = 128;

void registerleaf(const SwingDoor& d) {
    for (int i = 0; i < d.point_count; i++) {
        interpadd(wallxref(d.walls[i]));
        interpadd(wallyref(d.walls[i]));
    }
}

void unregisterleaf(const SwingDoor& d) {
    for (int i = 0; i < d.point_count; i++) {
        interpremove(wallxref(d.walls[i]));
        interpremove(wallyref(d.walls[i]));
    }
}

// One angle step; false when it reached an end and stopped there.
bool turnstep(SwingDoor& d, int16 step) {
    d.angle = (int16)((d.angle + step) & 2047);
    if (d.angle == d.closed_angle) {
        soundplay("closdoor.wav", (krandom() & 511) + 3840, 256, d.start_x[0], d.start_y[0], 0);
        d.velocity = 0;
        return false;
    }
    if (d.angle == d.open_angle) {
        d.velocity = 0;
        return false;
    }
    return true;
}

bool neighbours(int16 a, int16 b) {
    if (a == b) return true;
    if (a < 0 || a >= num_sectors) return false;
    const Sector& s = sectors[a];
    for (int w = s.first_wall; w < s.first_wall + s.wall_count; w++)
        if (walls[w].other_sector == b) return true;
    return false;
}

bool leaftouches(const SwingDoor& d, const Player& pl) {
    for (int i = 0; i < d.point_count; i++)
        if (boxtoucheswall(pl.x, pl.y, PLAYER_RADIUS, d.walls[i])) return true;
    return false;
}

int16 touchingplayer(const SwingDoor& d) {
    for (int p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p]) {
        const Player& pl = players[p];
        if (neighbours(d.sector, pl.sector) && leaftouches(d, pl)) return (int16)p;
    }
    return -1;
}

void advance(SwingDoor& d) {
    const int16 start = d.angle;
    for (int i = 0; i < SUBSTEPS; i++)
        if (!turnstep(d, d.velocity)) break;
    swingdoorplace(d);
    if (d.velocity != 0 && touchingplayer(d) >= 0) {
        for (int attempt = 0; attempt < BACKOFF_ATTEMPTS && touchingplayer(d) >= 0; attempt++) {
            if (attempt == 0) {
                d.velocity = (int16)-d.velocity;
                d.angle = start;
                swingdoorplace(d);
            } else {
                const bool moving = turnstep(d, d.velocity);
                swingdoorplace(d);
                if (!moving) break;
            }
        }
    }
    if (d.velocity == 0) unregisterleaf(d);
}

} // namespace

void swingdoorplace(const SwingDoor& d) {
    for (int i = 1; i < d.point_count; i++) {
        int32 x, y;
        rotateabout(d.start_x[0], d.start_y[0], d.start_x[i], d.start_y[i], d.angle, &x, &y);
        walls[d.walls[i]].x = x;
        walls[d.walls[i]].y = y;
    }
}

void swingdooractivate(int s) {
    for (int i = 0; i < swing_door_count; i++) {
        SwingDoor& d = swing_doors[i];
        if (d.sector != s) continue;
        if (d.velocity == 0) {
            if (d.angle == d.closed_angle) {
                d.velocity = d.speed;
                soundplay("opendoor.wav", (krandom() & 511) + 3840, 256, d.start_x[0], d.start_y[0], 0);
            } else {
                d.velocity = (int16)-d.speed;
            }
        } else {
            d.velocity = (int16)-d.velocity;
        }
        registerleaf(d);
    }
}

void swingdoorsadvance() {
    for (int i = 0; i < swing_door_count; i++)
        if (swing_doors[i].velocity != 0) advance(swing_doors[i]);
}
