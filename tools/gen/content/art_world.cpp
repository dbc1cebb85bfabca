// World textures: seamless walls, floors and ceilings, masked grates and windows, doors,
// and the animated surfaces.
#include "tools/gen/content/art.h"
#include "tools/gen/content/tileset.h"

namespace {

// Bevelled rectangle into a surface: raises the inside, lights the rim.
void bevel(Surface& s, int x0, int y0, int x1, int y1, int depth, int rise) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            int d = std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
            // Height climbs in even parts from the edge: with depth 2 and rise 40 the rings get
            // 13, 26, then 40 everywhere inside. The amount is added, so bevels stack, and a
            // negative rise sinks the area.
            int hgt = d >= depth ? rise : rise * (d + 1) / (depth + 1);
            s.height[s.at(x, y)] += hgt;
        }
}

Canvas brick() {
    Surface s(64, 64, R_RED, 200);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int row = y / 8, off = (row & 1) * 8;
            int bx = (x + off) % 16, by = y % 8;
            // The modulo lets a brick cut by the right edge keep its number: in row 1, x = 60
            // gives (68 / 16) % 4 = 0, the same as x = 0, so both halves get one tone and the seam
            // stays hidden.
            int id = ((x + off) / 16) % 4 + row * 4;
            size_t i = s.at(x, y);
            int n = fbm(x, y, 64, 64, 16, 3, 11);
            if (bx == 0 || by == 0) {
                s.ramp[i] = R_GREY;
                s.level[i] = 150 + n / 4;
                s.height[i] = -20;
            } else {
                int tone = int(hash3(id, 0, 5) % 90);
                s.level[i] = 150 + tone + (n - 128) / 2 + int(hash3(x, y, 9) & 15);
                s.height[i] = 20 + n / 16;
            }
        }
    return finish(s, 40);
}

Canvas stone() {
    // Ashlar: rows 16 high of blocks 32 wide, every other row shifted by half a block.
    Surface s(64, 64, R_GREY, 220);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int row = y / 16, off = (row & 1) * 16;
            int bx = (x + off) % 32, by = y % 16;
            int id = ((x + off) / 32) % 2 + row * 2;
            size_t i = s.at(x, y);
            int n = fbm(x, y, 64, 64, 16, 4, 21);
            if (bx == 0 || by == 0) {
                s.level[i] = 110;
                s.height[i] = -16;
            } else {
                s.level[i] = 170 + int(hash3(id, 1, 3) % 60) + (n - 128) * 2 / 3;
                s.height[i] = n / 8 + (bx == 1 || by == 1 ? -6 : 0);
                int crack = valuenoise(x, y, 8, 8, 8, 77);
                // Only values 121 to 123 pass, a thin slice of smooth noise, so the hits follow a
                // contour and form wandering lines rather than spots. A wider range would thicken
                // the cracks.
                if (crack > 120 && crack < 124) {
                    s.level[i] -= 60;
                    s.height[i] -= 6;
                }
            }
        }
    return finish(s, 36);
}

Canvas metal() {
    Surface s(64, 64, R_STEEL, 230);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            // Scaling y by 4 squeezes the noise into fine horizontal streaks. The height argument
            // grows to 256 with it, so the pattern still repeats every 64 pixels.
            int n = fbm(x, y * 4, 64, 256, 16, 3, 31);
            s.level[i] = 210 + (n - 128) / 3 + (y & 1) * 6;
        }
    bevel(s, 1, 1, 30, 62, 2, 40);
    bevel(s, 33, 1, 62, 30, 2, 40);
    bevel(s, 33, 33, 62, 62, 2, 40);
    for (int k = 0; k < 64; k++)
        for (int e : {0, 31, 32, 63}) {
            s.level[s.at(e, k)] -= 60;
            if (e >= 32) s.level[s.at(k, e)] -= 60;
        }
    int rivets[][2] = {{4, 4},  {27, 4},  {4, 59},  {27, 59}, {4, 31},  {27, 31}, {36, 4},
                       {59, 4}, {36, 27}, {59, 27}, {36, 36}, {59, 36}, {36, 59}, {59, 59}};
    // Each rivet is a plus of five pixels raised by 50 on top of the bevel. Only the height
    // changes, so rivets show through the shading in finish() and have to be added before that
    // call.
    for (auto& r : rivets)
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (dx * dx + dy * dy <= 1) s.height[s.at(r[0] + dx, r[1] + dy)] += 50;
    return finish(s, 40);
}

Canvas wood() {
    Surface s(64, 64, R_BROWN, 230);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int plank = x / 16, px = x % 16;
            int shift = int(hash3(plank, 0, 41) % 64);
            // Four noise columns per pixel against one noise row stretch the grain along the
            // plank. The noise repeats every 64 rows, so the shift moves a plank's pattern without
            // opening a seam, and each plank has its own seed.
            int g = fbm(x * 4, y + shift, 256, 64, 32, 3, 43 + plank);
            int ring = (g * 6) & 255; // grain bands
            // Folds the sawtooth into a triangle so that neighbouring bands meet without a jump: g
            // = 50 gives ring 44 and band 44, g = 64 gives ring 128 and band 127.
            int band = ring < 128 ? ring : 255 - ring;
            s.level[i] = 170 + band / 2 + int(hash3(plank, 1, 7) % 40);
            s.height[i] = band / 12;
            if (px == 0) {
                s.level[i] = 80;
                s.height[i] = -30;
            }
            if ((px == 3 || px == 12) && (y % 32 == 6)) s.level[i] = 60; // nails
        }
    return finish(s, 32);
}

Canvas tech() {
    Surface s(64, 64, R_STEEL, 150);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) s.level[s.at(x, y)] = 140 + (fbm(x, y, 64, 64, 8, 2, 51) - 128) / 4;
    bevel(s, 2, 2, 61, 25, 2, 30);
    bevel(s, 2, 28, 29, 61, 2, 30);
    bevel(s, 32, 28, 61, 61, 2, 30);
    for (int y = 36; y < 56; y += 3)
        for (int x = 8; x < 24; x++) s.height[s.at(x, y)] -= 30; // vent slots
    for (int x = 6; x < 58; x++)
        for (int y = 10; y < 18; y++) {
            size_t i = s.at(x, y);
            s.ramp[i] = R_BLUE;
            s.level[i] = 120 + ((x / 4) % 3 == 0 ? 200 : 60) + (y == 13 ? 60 : 0);
            // Replaces the 30 that the bevel raised, so the strip lies flat and sunken in its
            // panel. The bevel must therefore run first.
            s.height[i] = 0;
        }
    for (int k = 0; k < 3; k++) {
        int cx = 38 + k * 8, cy = 36;
        uint8_t r = k == 0 ? R_RED : k == 1 ? R_GOLD : R_GREEN;
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++)
                if (dx * dx + dy * dy <= 4) {
                    size_t i = s.at(cx + dx, cy + dy);
                    s.ramp[i] = r;
                    s.level[i] = 470 - (dx * dx + dy * dy) * 40;
                }
    }
    return finish(s, 40);
}

Canvas floortile() {
    Surface s(64, 64, R_GREY, 300);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            bool dark = ((x / 32) ^ (y / 32)) & 1;
            int n = fbm(x, y, 64, 64, 16, 3, 61);
            s.ramp[i] = dark ? R_STEEL : R_GREY;
            s.level[i] = (dark ? 170 : 300) + (n - 128) / 3;
        }
    for (int ty = 0; ty < 2; ty++)
        for (int tx = 0; tx < 2; tx++) bevel(s, tx * 32 + 1, ty * 32 + 1, tx * 32 + 30, ty * 32 + 30, 2, 36);
    for (int k = 0; k < 64; k++) {
        s.level[s.at(k, 0)] = s.level[s.at(0, k)] = s.level[s.at(k, 32)] = s.level[s.at(32, k)] = 90;
        s.ramp[s.at(k, 0)] = s.ramp[s.at(0, k)] = s.ramp[s.at(k, 32)] = s.ramp[s.at(32, k)] = R_GREY;
    }
    return finish(s, 40);
}

Canvas earth() {
    Surface s(64, 64, R_BROWN, 160);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int n = fbm(x, y, 64, 64, 16, 4, 71), clod = valuenoise(x, y, 4, 16, 16, 75);
            s.level[i] = 90 + n / 2 + (clod > 180 ? 30 : clod < 60 ? -25 : 0);
            s.height[i] = n / 4 + clod / 16;
        }
    for (int k = 0; k < 10; k++) { // pebbles
        int cx = int(hash3(k, 0, 73) % 64), cy = int(hash3(k, 1, 73) % 64), r = 1 + int(hash3(k, 2, 73) % 2);
        // Fills an ellipse with half-axes r + 1 and r, the division multiplied out to stay in
        // integers. For r = 1 the test is dx * dx + 4 * dy * dy <= 4: five pixels in the middle
        // row, one above and one below.
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r - 1; dx <= r + 1; dx++)
                if (dx * dx * r * r + dy * dy * (r + 1) * (r + 1) <= r * r * (r + 1) * (r + 1)) {
                    size_t i = s.at(cx + dx, cy + dy);
                    s.ramp[i] = k & 1 ? R_GREY : R_BROWN;
                    s.level[i] = 150 + int(hash3(k, 3, 73) % 80);
                    s.height[i] += 24;
                }
    }
    return finish(s, 40);
}

Canvas grass() {
    Surface s(64, 64, R_GREEN, 150);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int n = fbm(x, y, 64, 64, 16, 3, 81);
            s.level[i] = 90 + n / 2;
        }
    for (int k = 0; k < 260; k++) { // blades leaning with the wind
        int x = int(hash3(k, 0, 83) % 64), y = int(hash3(k, 1, 83) % 64), len = 3 + int(hash3(k, 2, 83) % 4);
        int lv = 200 + int(hash3(k, 3, 83) % 200);
        for (int t = 0; t < len; t++) {
            // Grows upward from the root and moves one column right every three steps, first at t
            // = 2 and again at t = 5. Blades that leave the tile depend on s.at() to bring their
            // coordinates back in.
            size_t i = s.at(x + (t + 1) / 3, y - t);
            // Brightens towards the tip: with len 6 and lv 300 the levels run from 240 to 290.
            // Where blades cross, the later one sets the level, while the heights add up.
            s.level[i] = lv - (len - t) * 10;
            s.height[i] += 8;
        }
    }
    for (int k = 0; k < 6; k++) { // small flowers
        int x = int(hash3(k, 5, 87) % 64), y = int(hash3(k, 6, 87) % 64);
        s.ramp[s.at(x, y)] = k & 1 ? R_GOLD : R_VIOLET;
        s.level[s.at(x, y)] = 460;
    }
    return finish(s, 24);
}

Canvas ceilpanel() {
    // Suspended ceiling: four acoustic tiles in a metal grid, speckled with pin holes.
    Surface s(64, 64, R_GREY, 250);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int n = fbm(x, y, 64, 64, 16, 2, 91);
            s.level[i] = 240 + (n - 128) / 5 + int(hash3((x / 32) + (y / 32) * 2, 0, 97) % 24);
            if (hash3(x, y, 93) % 11 == 0) s.level[i] -= 60; // pin holes
            int gx = x % 32, gy = y % 32;
            if (gx < 2 || gy < 2) { // the grid bars
                s.ramp[i] = R_STEEL;
                s.level[i] = gx == 0 || gy == 0 ? 300 : 170;
                s.height[i] = 20;
            }
        }
    return finish(s, 24);
}

Canvas concrete() {
    Surface s(64, 64, R_GREY, 220);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int n = fbm(x, y, 64, 64, 32, 5, 101);
            s.level[i] = 160 + n / 2 + int(hash3(x, y, 103) % 24);
            s.height[i] = n / 5;
            if (y == 0 || (y == 32 && x % 32 != 0)) s.level[i] -= 50; // form lines
        }
    for (int k = 0; k < 4; k++) {
        // k % 2 picks the column and k / 2 the row, so k = 3 gives (40, 48). With the partner 16
        // pixels to the right this makes eight dark dots, at 8, 24, 40 and 56 in rows 16 and 48.
        int cx = 8 + k % 2 * 32, cy = 16 + k / 2 * 32;
        s.level[s.at(cx, cy)] = 80;
        s.level[s.at(cx + 16, cy)] = 80;
    }
    return finish(s, 28);
}

Canvas plate() {
    Surface s(64, 64, R_STEEL, 230);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            s.level[i] = 200 + (fbm(x, y, 64, 64, 16, 3, 111) - 128) / 3;
            // raised diamond treads in a staggered lattice
            int cx = x % 16, cy = y % 16;
            // A second lattice, half a cell off both ways, whose treads lean the other way and
            // fill the gaps of the first. The period of 16 divides 64, so both carry on across the
            // tile edges.
            int ax = (x + 8) % 16, ay = (y + 8) % 16;
            auto tread = [](int u, int v, bool rising) {
                // a measures across the bar and b along it; swapping them turns the lean. For a
                // rising tread (10, 6) gives a = 0 and b = 4, which is inside, and (10, 10) gives
                // a = 4, which is outside.
                int a = rising ? u + v - 16 : u - v;
                int b = rising ? u - v : u + v - 16;
                return a >= -1 && a <= 1 && b > -8 && b < 8;
            };
            if (tread(cx, cy, true) || tread(ax, ay, false)) s.height[i] = 40;
        }
    return finish(s, 44);
}

Canvas grate() {
    Canvas c(64, 64);
    Surface s(64, 64, R_STEEL, 200);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int bx = x % 8, by = y % 8;
            size_t i = s.at(x, y);
            s.height[i] = (bx < 2 ? 20 - bx * 10 : 0) + (by < 2 ? 20 - by * 10 : 0);
            s.level[i] = 170 + (fbm(x, y, 64, 64, 16, 2, 121) - 128) / 3;
        }
    // The whole surface is shaded first and masked afterwards, so the drop in height from bar to
    // gap is still part of the shading at the bars' edges.
    Canvas lit = finish(s, 48);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            bool bar = x % 8 < 2 || y % 8 < 2 || x < 3 || x > 60 || y < 3 || y > 60;
            c.set(x, y, bar ? lit.get(x, y) : CLEAR);
        }
    return c;
}

Canvas window() {
    Surface s(64, 64, R_BROWN, 200);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            s.level[s.at(x, y)] = 170 + (fbm(x * 3, y, 192, 64, 16, 2, 131) - 128) / 2;
    bevel(s, 0, 0, 63, 63, 5, 40);
    // Without wrapping, the outer edge takes its slope from its own side and not from the opposite
    // edge of the tile.
    Canvas lit = finish(s, 40, false);
    Canvas c = lit;
    // The panes span 6 to 30 and 33 to 57 both ways. That leaves a frame 6 pixels wide, just
    // enough for the bevel's depth of 5, and a bar of 2 pixels between the panes.
    for (int py = 0; py < 2; py++)
        for (int pxn = 0; pxn < 2; pxn++)
            for (int y = 6 + py * 27; y < 31 + py * 27; y++)
                for (int x = 6 + pxn * 27; x < 31 + pxn * 27; x++) c.set(x, y, CLEAR);
    return c;
}

Canvas door(bool metal_door) {
    Surface s(64, 64, metal_door ? R_STEEL : R_BROWN, 210);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int n = metal_door ? fbm(x, y, 64, 64, 16, 3, 141) : fbm(x * 4, y, 256, 64, 32, 3, 143);
            s.level[i] = 200 + (n - 128) / (metal_door ? 3 : 2);
        }
    bevel(s, 0, 0, 63, 63, 3, 30);
    if (metal_door) {
        // The negative rise sinks the panels by 25 from the door's 30, leaving 5. The two rings at
        // the panel's edge go down by 8 and 16.
        bevel(s, 8, 8, 55, 28, 2, -25);
        bevel(s, 8, 36, 55, 55, 2, -25);
        for (int y = 0; y < 64; y++) // yellow and black stripes along the foot
            for (int x = 0; x < 64; x++)
                if (y >= 57 && y <= 61) {
                    size_t i = s.at(x, y);
                    bool yel = ((x + y) / 4) % 2 == 0;
                    s.ramp[i] = yel ? R_GOLD : R_GREY;
                    s.level[i] = yel ? 380 : 60;
                }
        for (int y = 30; y < 34; y++)
            for (int x = 20; x < 44; x++) {
                s.ramp[s.at(x, y)] = R_RED;
                s.level[s.at(x, y)] = 360 + (y == 31 ? 80 : 0);
            }
    } else {
        for (int y = 0; y < 64; y++)
            for (int x = 8; x < 64; x += 12) s.height[s.at(x, y)] -= 20;
        for (int y = 28; y < 36; y++)
            for (int x = 50; x < 56; x++) {
                s.ramp[s.at(x, y)] = R_GOLD;
                s.level[s.at(x, y)] = 330;
                s.height[s.at(x, y)] += 30;
            }
    }
    return finish(s, 40, false);
}

Canvas hazard() {
    Surface s(64, 64, R_GOLD, 330);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            bool dark = ((x + y) / 16) % 2 == 1;
            int n = fbm(x, y, 64, 64, 16, 3, 151);
            s.ramp[i] = dark ? R_GREY : R_GOLD;
            s.level[i] = (dark ? 70 : 330) + (n - 128) / 3;
            if (n > 190) { // scuffs
                s.ramp[i] = R_BROWN;
                s.level[i] = 150;
            }
        }
    return finish(s, 24);
}

Canvas pipes() {
    Surface s(64, 64, R_GREY, 100);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) s.level[s.at(x, y)] = 80 + fbm(x, y, 64, 64, 16, 2, 161) / 5;
    const int cx[] = {6, 19, 30, 47, 58};
    const int rw[] = {5, 7, 3, 9, 4};
    const uint8_t rr[] = {R_STEEL, R_BROWN, R_GOLD, R_STEEL, R_RED};
    for (int p = 0; p < 5; p++)
        for (int y = 0; y < 64; y++)
            for (int dx = -rw[p]; dx <= rw[p]; dx++) {
                size_t i = s.at(cx[p] + dx, y);
                // Brightness falls with the square of the distance from the axis. The + 1 keeps
                // the rim above zero: with half width 5 the edge gives 256 - 246 = 10.
                int cosv = 256 - dx * dx * 256 / (rw[p] * rw[p] + 1);
                // Tilts the shading: on the same pipe the left edge becomes 80 and the right edge
                // -60, which make levels 173 and 10. The joint rows take off another 40, and
                // rampdither() clamps what falls below zero.
                int lit = cosv - dx * 70 / rw[p]; // lit from the left
                s.ramp[i] = rr[p];
                s.level[i] = 80 + lit * 300 / 256 + (y % 32 < 2 ? -40 : 0);
            }
    // A light of 0 switches the relief off, because the roundness is already in the levels and no
    // heights were set.
    return finish(s, 0);
}

Canvas rock() {
    Surface s(64, 64, R_BROWN, 160);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int n = fbm(x, y, 64, 64, 32, 5, 171);
            int r = valuenoise(x, y, 16, 4, 4, 173);
            s.ramp[i] = r > 150 ? R_GREY : R_BROWN;
            s.level[i] = 100 + n * 3 / 4;
            s.height[i] = n / 2;
        }
    return finish(s, 40);
}

Canvas fence() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Adding 64 keeps the difference positive, since % gives negative results when x < y.
            // As 64 is a multiple of 16, the pattern itself does not change.
            int a = (x + y) % 16, b = (x - y + 64) % 16;
            if (a == 0 || b == 0) c.set(x, y, rampat(R_STEEL, a == 0 ? 20 : 14));
            if (a == 1 && b != 0) c.set(x, y, rampat(R_STEEL, 10));
            if (y < 3 || y > 60) c.set(x, y, rampat(R_STEEL, y < 3 ? 22 - y * 3 : 8 + (63 - y) * 3));
        }
    return c;
}

Canvas lightpanel() {
    Surface s(64, 64, R_GREY, 180);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) s.level[s.at(x, y)] = 170 + (fbm(x, y, 64, 64, 16, 2, 181) - 128) / 4;
    bevel(s, 0, 0, 63, 63, 3, 30);
    for (int y = 12; y < 52; y++)
        for (int x = 12; x < 52; x++) {
            size_t i = s.at(x, y);
            // Doubling puts the centre between pixels 31 and 32 without fractions. d runs from 1
            // in the middle to 39 at the edge, in square rings, so the level falls from 497 to 383
            // before the grid lines take 60 off.
            int d = std::max(std::abs(2 * x - 63), std::abs(2 * y - 63)); // 0..39
            s.ramp[i] = R_GOLD;
            s.level[i] = 500 - d * 3;
            s.height[i] = 0;
            if ((x - 12) % 10 == 0 || (y - 12) % 10 == 0) s.level[i] -= 60;
        }
    return finish(s, 32, false);
}

// A shipping crate: a frame of dark boards around three planks with gaps between them, a
// diagonal brace, steel corner brackets and a stencilled mark in the team-colour ramp, so that
// every palette it is drawn with (a player's remap, a colour shift, fog) still shows a crate.
Canvas crate() {
    Surface s(64, 64, R_BROWN, 230);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            const bool frame = x < 8 || x > 55 || y < 8 || y > 55;
            const int g = fbm(frame && (y < 8 || y > 55) ? x * 4 : x, frame && (y < 8 || y > 55) ? y : y * 4,
                              256, 256, 32, 3, 191);
            s.level[i] = (frame ? 150 : 230) + ((g * 5) & 127) / 3;
            s.height[i] = frame ? 30 : 0;
            // gaps between the inner planks and around the frame's boards
            if (!frame && (y == 23 || y == 24 || y == 39 || y == 40)) s.level[i] = 70, s.height[i] = -20;
            if (x == 7 || x == 56 || y == 7 || y == 56) s.level[i] = 60, s.height[i] = -20;
        }
    // the brace from corner to corner, raised over the planks
    for (int t = -3; t <= 3; t++)
        for (int k = 8; k < 56; k++) {
            size_t i = s.at(k, 63 - k + t);
            s.height[i] = 34;
            s.level[i] = 170 + ((k * 7) & 31);
        }
    // The brackets and the stencil go onto the finished canvas, so the relief of the boards does
    // not alter their shades.
    Canvas c = finish(s, 40, false);
    // steel brackets on the corners, with rivets
    for (int cx : {0, 52})
        for (int cy : {0, 52}) {
            // The mirrored coordinates count from the crate's outer corner, so the limit of 14
            // clips the inner corner of each bracket alike. The rivet sits 3 pixels in from the
            // outer edges: 52 + 8 = 60 on the far side.
            for (int y = 0; y < 12; y++)
                for (int x = 0; x < 12; x++)
                    if ((cx ? 11 - x : x) + (cy ? 11 - y : y) < 14)
                        c.set(cx + x, cy + y, rampdither(R_STEEL, 330 - (x + y) * 8, cx + x, cy + y));
            c.set(cx + (cx ? 8 : 3), cy + (cy ? 8 : 3), rampat(R_STEEL, 30));
        }
    // the stencil: a ring and a bar across the middle plank
    for (int y = 26; y < 38; y++)
        for (int x = 14; x < 50; x++) {
            const int dx = x - 24, dy = y - 31;
            // Squared radii from 14 to 36 make a ring about two pixels thick. The hash then drops
            // roughly one pixel in nine for a worn look, and picks the same ones on every run.
            const bool ring = dx * dx + dy * dy >= 14 && dx * dx + dy * dy <= 36;
            const bool bar = x >= 32 && x <= 47 && (y == 30 || y == 31 || y == 32);
            if ((ring || bar) && hash3(x, y, 197) % 9)
                c.set(x, y, rampat(R_GREEN, 17 + (hash3(x, y, 199) % 4)));
        }
    return c;
}

// The way on: two gold chevrons pointing to the top of the tile, for a floor sprite whose angle
// is the direction to go.
Canvas arrow() {
    Canvas c(32, 32);
    for (int k = 0; k < 2; k++) {
        const int tip = 3 + k * 12;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 32; x++) {
                // Zero along both slopes from the tip, so an arm is the six pixels from there
                // down: rows 0 to 5 at x = 16, rows 4 to 9 at x = 20.
                const int d = std::abs(x - 16) - y; // the chevron's upper edge
                if (d <= 0 && d > -6) c.set(x, tip + y, rampat(R_GOLD, 31 - (y + k * 6) / 3));
            }
    }
    outline(c, rampat(R_BROWN, 2));
    return c;
}

Canvas lava(int frame) {
    Surface s(64, 64, R_GOLD, 200);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            // both layers drift a whole period over the loop, so the last frame leads to the first
            int n = fbm(x + frame * 8, y + frame * 8, 64, 64, 16, 3, 201);
            // Runs sideways against the first layer, so the surface churns instead of sliding as
            // one piece. The coordinates go negative here, which valuenoise() wraps.
            int m = fbm(x - frame * 8, y, 64, 64, 32, 2, 203);
            int v = (n + m) / 2;
            s.ramp[i] = v < 110 ? R_RED : R_GOLD;
            // The two formulas nearly meet at the colour change: v = 109 gives 229 in red and v =
            // 110 gives 225 in gold.
            s.level[i] = v < 110 ? 120 + v : 60 + v * 3 / 2;
            s.height[i] = v / 3;
        }
    return finish(s, 16);
}

Canvas screen(int frame) {
    Surface s(64, 64, R_STEEL, 140);
    bevel(s, 0, 0, 63, 63, 4, 40);
    Canvas c = finish(s, 40, false);
    for (int y = 8; y < 56; y++)
        for (int x = 8; x < 56; x++) c.set(x, y, rampdither(R_GREEN, 40 + (y & 1) * 16, x, y));
    // scrolling readout and a pulse trace
    for (int row = 0; row < 5; row++) {
        // The hash takes row + frame, so a length moves to the row above in the next frame and the
        // text seems to scroll up. Lengths run from 8 to 37, which keeps the bars inside the green
        // area.
        int len = 8 + int(hash3(row + frame, 0, 207) % 30);
        for (int x = 12; x < 12 + len; x += 2) c.set(x, 12 + row * 4, rampat(R_GREEN, 26));
    }
    for (int x = 10; x < 54; x++) {
        // Twelve per frame add up to 48 over four frames, one whole period, so the trace loops
        // while moving 4 pixels left each time.
        int ph = (x * 3 + frame * 12) % 48;
        // ph advances in threes, so a pulse is drawn at rows 44, 32 and 38 and then stays flat at
        // 44.
        int yv = ph < 4 ? 44 - ph * 4 : ph < 8 ? 28 + (ph - 4) * 5 : 44;
        c.set(x, yv, rampat(R_GREEN, 30));
        c.set(x, yv + 1, rampat(R_GREEN, 22));
    }
    return c;
}

Canvas field(int frame) {
    Canvas c(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Sixteen rows per frame make 64 over four frames, the full period of the noise, so
            // the drift loops without a jump.
            int n = fbm(x, y + frame * 16, 64, 64, 16, 3, 211);
            int band = ((y + frame * 16) % 16);
            int lv = n + (band < 2 ? 120 : 0);
            if (lv > 150) c.set(x, y, rampdither(R_VIOLET, 200 + (lv - 150) * 2, x, y));
        }
    for (int y = 0; y < 64; y++) // emitter rails stay solid
        for (int x : {0, 1, 62, 63}) c.set(x, y, rampat(R_STEEL, x == 0 || x == 63 ? 8 : 18));
    return c;
}

Canvas beacon(int frame) {
    // A red lamp behind a steel grille, hanging from a short stem; nothing around it, so the
    // translucent spinning sprite shows only the lamp.
    Canvas c(64, 64);
    fillrect(c, 29, 0, 34, 9, rampat(R_STEEL, 10));
    fillrect(c, 24, 8, 39, 12, rampat(R_STEEL, 14));
    // The dome's darkest step is 8 below glow, so the lamp dims as a whole, from steps 22 to 30 in
    // frame 0 down to 0 to 8 in frame 3.
    int glow = frame == 0 ? 30 : frame == 1 ? 24 : frame == 2 ? 14 : 8;
    dome(c, 32, 36, 22, 22, R_RED, glow - 8, glow);
    for (int k = 0; k < 6; k++) {
        // The bars lie seven rows apart, from 18 to 53. Testing for CLEAR clips them to the round
        // shape of the lamp, which must be drawn before them.
        const int y = 36 - 18 + k * 7;
        for (int x = 10; x < 54; x++)
            if (c.get(x, y) != CLEAR) c.set(x, y, rampat(R_STEEL, 6));
    }
    outline(c, rampat(R_STEEL, 3));
    return c;
}

} // namespace

// Appends one tile per picture to whatever out already holds. A tile's number comes from its T_
// constant and not from its position in the list.
void makeworldart(std::vector<GenTile>& out) {
    out.push_back(totile(T_BRICK, brick()));
    out.push_back(totile(T_STONE, stone()));
    out.push_back(totile(T_METAL, metal()));
    out.push_back(totile(T_WOOD, wood()));
    out.push_back(totile(T_TECH, tech()));
    out.push_back(totile(T_FLOORTILE, floortile()));
    out.push_back(totile(T_EARTH, earth()));
    out.push_back(totile(T_GRASS, grass()));
    out.push_back(totile(T_CEILPANEL, ceilpanel()));
    out.push_back(totile(T_CONCRETE, concrete()));
    out.push_back(totile(T_PLATE, plate()));
    out.push_back(totile(T_GRATE, grate()));
    out.push_back(totile(T_WINDOW, window()));
    out.push_back(totile(T_DOOR, door(true)));
    out.push_back(totile(T_WOODDOOR, door(false)));
    out.push_back(totile(T_HAZARD, hazard()));
    out.push_back(totile(T_PIPES, pipes()));
    out.push_back(totile(T_ROCK, rock()));
    out.push_back(totile(T_FENCE, fence()));
    out.push_back(totile(T_LIGHTPANEL, lightpanel()));
    out.push_back(totile(T_CRATE, crate()));
    out.push_back(totile(T_ARROW, arrow()));
    // Frames take consecutive numbers from the base, and animword() wants the count less one, so
    // eight frames pass 7. One tile in the set carries the word and the others get 0; a changed
    // frame count has to be changed in both places.
    for (int f = 0; f < 8; f++)
        out.push_back(totile(T_LAVA + f, lava(f), f == 0 ? animword(7, 2, 0, 0, 4) : 0));
    for (int f = 0; f < 4; f++)
        out.push_back(totile(T_SCREEN + f, screen(f), f == 0 ? animword(3, 1, 0, 0, 5) : 0));
    // Here the word, with kind 3, goes to the tile numbered T_FIELD_LAST, where the other animated
    // sets put theirs on frame 0.
    for (int f = 0; f < 4; f++)
        out.push_back(
            totile(T_FIELD + f, field(f), T_FIELD + f == T_FIELD_LAST ? animword(3, 3, 0, 0, 3) : 0));
    for (int f = 0; f < 4; f++)
        out.push_back(totile(T_BEACON + f, beacon(f), f == 0 ? animword(3, 2, 0, 0, 3) : 0));
}
