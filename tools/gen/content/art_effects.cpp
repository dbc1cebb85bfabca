// Projectiles, the bomb, the explosion, the splash frames and debris.
#include "tools/gen/content/art.h"

namespace {

// Paints the effect sprites pixel by pixel in integer arithmetic and appends them to the caller's
// list, each under a fixed tile number. Round shapes take their distance from the centre through
// this square root, which counts up and so rounds down, then turn it into a brightness in
// sixteenths of a ramp step for rampdither. The painters share no state, but within a canvas later
// strokes cover earlier ones, so drawing order matters.
int isq(int v) {
    int r = 0;
    while ((r + 1) * (r + 1) <= v) r++;
    return r;
}

// Radial glow: bright core fading out along a ramp, transparent beyond radius.
Canvas glow(int size, int ramp, int core, int edge, uint32_t seed) {
    Canvas c(size, size);
    int m = size / 2, r = size / 2 - 1;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Doubled coordinates put the centre between the middle pixels of an even size; the
            // root is halved afterwards to get back to pixels.
            int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            int d = isq(dx * dx + dy * dy) / 2; // 0..r
            int wob = int(hash3(x, y, seed) % 3);
            // The wobble counts only when it is 2, so it drops scattered pixels of the outermost
            // ring and nothing further in.
            if (d + wob / 2 > r) continue;
            // Dividing by r + 1 stops the fade just short of edge: size 12 with 31 to 12 gives 496
            // at d = 0 and 243 at d = 5.
            int lv = core * 16 - (core - edge) * 16 * d / (r + 1);
            c.set(x, y, rampdither(ramp, lv, x, y));
        }
    (void)m;
    return c;
}

Canvas energyball() {
    Canvas c = glow(12, R_BLUE, 31, 12, 401);
    disc(c, 5, 5, 1, 1, rampat(R_GREY, 31));
    return c;
}

Canvas homing() {
    Canvas c(16, 16);
    for (int k = 0; k < 6; k++) disc(c, 2 + k, 13 - k, 1, 1, rampat(R_GREEN, 8 + k * 2)); // trail
    // The core is built on its own canvas and pasted without its clear pixels, so the trail still
    // shows around its corners.
    Canvas core = glow(10, R_GREEN, 31, 14, 403);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++)
            if (core.get(x, y) != CLEAR) c.set(5 + x, 1 + y, core.get(x, y));
    c.set(10, 5, rampat(R_GREY, 31));
    return c;
}

Canvas heavy() {
    Canvas c(16, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            int dx = 2 * x - 15, dy = 2 * y - 15;
            // Not halved here, so d is in half pixels and the limit of 14 means about 7 pixels.
            int d = isq(dx * dx + dy * dy);
            int n = fbm(x, y, 16, 16, 4, 2, 405);
            if (d > 14 + (n - 128) / 24) continue;
            int lv = 31 * 16 - d * 24 + (n - 128) / 2;
            // Red gets 100 extra to stay bright past the switch: with n = 128, d = 8 gives gold at
            // 304 and d = 9 gives 280, drawn as red at 380.
            c.set(x, y, rampdither(lv > 300 ? R_GOLD : R_RED, lv > 300 ? lv : lv + 100, x, y));
        }
    return c;
}

Canvas bomb() {
    Canvas c(12, 12);
    dome(c, 6, 7, 4, 4, R_GREY, 2, 14);
    fillrect(c, 5, 2, 7, 3, rampat(R_STEEL, 12));
    c.set(7, 1, rampat(R_BROWN, 16));
    c.set(8, 0, rampat(R_GOLD, 31));
    c.set(9, 1, rampat(R_GOLD, 24));
    c.set(8, 1, rampat(R_RED, 28));
    c.set(4, 5, rampat(R_GREY, 22));
    outline(c, rampat(R_GREY, 1));
    return c;
}

Canvas explosion() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int dx = 2 * x - 63, dy = 2 * y - 63;
            int d = isq(dx * dx + dy * dy) / 2; // 0..44
            // ragged rim from angular noise
            int ang = (dx >= 0 ? (dy >= 0 ? 0 : 3) : (dy >= 0 ? 1 : 2)) * 16 +
                      (std::abs(dx) * 16 / (std::abs(dx) + std::abs(dy) + 1));
            int rim = 20 + int(hash3(ang, 0, 411) % 10) + fbm(x, y, 64, 64, 8, 2, 413) / 24;
            if (d > rim) continue;
            int n = fbm(x, y, 64, 64, 16, 3, 415);
            // With rim 30 and n = 128, d = 12 gives 318 (gold), d = 15 gives 277 (red) and d = 30
            // gives 74 (smoke).
            int heat = 480 - d * 420 / (rim + 1) + (n - 128);
            if (heat > 300)
                c.set(x, y, rampdither(R_GOLD, heat - 20, x, y));
            else if (heat > 120)
                c.set(x, y, rampdither(R_RED, heat + 120, x, y));
            else
                c.set(x, y, rampdither(R_GREY, 60 + heat / 2, x, y)); // smoke at the rim
        }
    return c;
}

Canvas splash(int frame) {
    // 0: a crown bursts up; 1: a tall column; 2: the column breaks into drops; 3: rings.
    Canvas c(32, 32);
    // Indexed by frame, which must be 0..3; a zero skips that part.
    const int crown[4] = {10, 6, 3, 0}, column[4] = {0, 22, 12, 0}, drops[4] = {6, 10, 14, 6};
    if (crown[frame])
        for (int x = 4; x < 28; x++) { // crown: spikes around the rim
            int d = std::abs(x - 16), spike = ((x * 7) % 5 == 0) ? 3 : 0;
            int top = 30 - crown[frame] - spike + d / 4;
            // Frame 0 leaves columns 12..20 open, so the crown starts hollow.
            if (d > 4 || frame > 0)
                for (int y = top; y < 30; y++)
                    c.set(x, y, rampdither(R_BLUE, 30 * 16 - (y - top) * 30 - d * 6, x, y));
        }
    if (column[frame]) {
        int top = 30 - column[frame];
        for (int y = top; y < 30; y++) {
            // Widens downward: in frame 1 the half-width grows from 2 at the top to 6 at the base.
            int w = 2 + (y - top) / 5;
            for (int x = 16 - w; x <= 16 + w; x++)
                c.set(x, y, rampdither(R_BLUE, 28 * 16 - std::abs(x - 16) * 40, x, y));
        }
        dome(c, 16, top, 3, 3, R_BLUE, 20, 31);
    }
    for (int k = 0; k < drops[frame]; k++) { // flying drops on arcs
        int dir = int(hash3(k, 0, 421) % 200) - 100;
        // Drops thrown further sideways sit lower; the spread grows by 4 pixels a frame.
        int x = 16 + dir * (4 + frame * 4) / 100;
        int y =
            26 - (frame < 3 ? 4 + frame * 6 : 2) * (100 - std::abs(dir)) / 100 - int(hash3(k, 1, 421) % 4);
        disc(c, x, y, 1, 1, rampat(R_BLUE, 26));
        c.set(x, y - 1, rampat(R_GREY, 31));
    }
    // Half-width runs from 6 to 15, so the last ring spans columns 1..31 and still fits the
    // canvas.
    int ring = 6 + frame * 3; // ripple ring on the surface
    for (int x = 16 - ring; x <= 16 + ring; x++)
        for (int t = 0; t < 2; t++) c.set(x, 30 + t, rampat(R_BLUE, 26 - t * 8 - frame * 2));
    outline(c, rampat(R_BLUE, 4));
    return c;
}

Canvas debris() {
    Canvas c(16, 16);
    for (int k = 0; k < 6; k++) {
        int x = 2 + int(hash3(k, 0, 431) % 11), y = 2 + int(hash3(k, 1, 431) % 11),
            r = 1 + int(hash3(k, 2, 431) % 2);
        int ramp = k % 3 == 0 ? R_RED : k % 3 == 1 ? R_VIOLET : R_BROWN;
        dome(c, x, y, r + 1, r, ramp, 6, 22);
    }
    outline(c, 2);
    return c;
}

} // namespace

void makeeffectart(std::vector<GenTile>& out) {
    out.push_back(totile(98, energyball()));
    out.push_back(totile(167, homing()));
    out.push_back(totile(169, heavy()));
    out.push_back(totile(100, bomb()));
    out.push_back(totile(105, explosion()));
    // Frame f must land on tile 106 + f to keep the four splash frames consecutive and in order.
    for (int f = 0; f < 4; f++) out.push_back(totile(106 + f, splash(f)));
    out.push_back(totile(83, debris()));
}
