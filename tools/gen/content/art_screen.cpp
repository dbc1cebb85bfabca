// Screen art: status bar and its fillers, font sheet, title card, death overlay, loading
// indicator, border pattern, status background and the weapon overlay.
#include "tools/gen/content/art.h"

namespace {

// Brushed steel with a bevelled rim, the common look of the status bar pieces.
Surface barmetal(int w, int h, uint32_t seed) {
    Surface s(w, h, R_STEEL, 150);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            size_t i = s.at(x, y);
            s.level[i] = 140 + (fbm(x * 4 % 256, y, 256, 32, 16, 2, seed) - 128) / 4 + (y < 2 ? 120 : 0) -
                         (y > h - 3 ? 60 : 0);
        }
    return s;
}

void recess(Surface& s, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            size_t i = s.at(x, y);
            s.ramp[i] = R_GREY;
            s.level[i] = 24;
            s.height[i] = -40;
        }
}

Canvas statusbar() {
    Surface s = barmetal(320, 32, 501);
    recess(s, 4, 3, 52, 28);       // ammo counts
    recess(s, 112, 5, 208, 26);    // health and deaths
    recess(s, 258, 9, 316, 22);    // flight time
    for (int x = 60; x < 104; x++) // team-colour light strips
        for (int y = 13; y < 19; y++) {
            size_t i = s.at(x, y);
            s.ramp[i] = R_GOLD;
            s.level[i] = 220 + (y == 15 ? 160 : 60) - ((x / 4) % 2) * 60;
        }
    for (int x = 216; x < 250; x++)
        for (int y = 13; y < 19; y++) {
            size_t i = s.at(x, y);
            s.ramp[i] = R_GOLD;
            s.level[i] = 220 + (y == 15 ? 160 : 60) - ((x / 4) % 2) * 60;
        }
    for (int x : {56, 108, 212, 254}) // rivets
        for (int y : {5, 26}) s.height[s.at(x, y)] += 60;
    for (int x0 : {62, 218}) // vent grilles above and below the strips
        for (int k = 0; k < (x0 == 62 ? 10 : 8); k++)
            for (int y : {5, 6, 7, 8, 23, 24, 25, 26}) s.height[s.at(x0 + k * 4, y)] -= 40;
    return finish(s, 32, false);
}

Canvas filler(int w) {
    Surface s = barmetal(w, 32, 503);
    for (int y = 0; y < 32; y++) s.height[s.at(w / 2, y)] -= 30; // seam
    return finish(s, 32);
}

Canvas fontsheet() {
    Canvas c(128, 128);
    for (int ch = 32; ch < 127; ch++) {
        const uint8_t* g = fontglyph(ch);
        int ox = (ch % 16) * 8, oy = (ch / 16) * 8;
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++)
                if (g[r] & (0x80 >> b)) {
                    c.set(ox + b + 1, oy + r + 1, rampat(R_GREY, 1)); // drop shadow
                }
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++)
                if (g[r] & (0x80 >> b))
                    c.set(ox + b, oy + r, rampat(R_GOLD, 31 - r * 2)); // gold, lit from above
    }
    return c;
}

Canvas title() {
    // A bevelled plaque with the name in bold extruded gold over a red swoosh.
    const int W = 256, H = 112;
    Surface plate(W, H, R_STEEL, 70);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int cx = std::min(x, W - 1 - x), cy = std::min(y, H - 1 - y);
            size_t i = plate.at(x, y);
            plate.level[i] = 50 + fbm(x, y, W, H, 32, 3, 541) / 8;
            plate.height[i] = std::min(std::min(cx, cy), 4) * 10;
        }
    Canvas c = finish(plate, 32, false);
    for (int y = 0; y < H; y++) // round the corners off
        for (int x = 0; x < W; x++) {
            int dx = std::max(0, std::max(8 - x, x - (W - 9))),
                dy = std::max(0, std::max(8 - y, y - (H - 9)));
            if (dx * dx + dy * dy > 64) c.set(x, y, CLEAR);
        }
    for (int y = 66; y < 90; y++)
        for (int x = 12; x < 244; x++) {
            int d = std::abs((y - 78) * 8 - (x - 128) / 3);
            if (d < 60 - std::abs(x - 128) / 3) c.set(x, y, rampdither(R_RED, 280 - d * 3, x, y));
        }
    // glyph mask: 5x7 font at 5x, letters 6 columns apart, solid 5 x 5 blocks
    Canvas mask(W, H);
    const char* name = "TAMKOLTA";
    for (int k = 0; name[k]; k++) {
        const uint8_t* g = fontglyph(name[k]);
        int ox = 8 + k * 30, oy = 12;
        for (int r = 0; r < 7; r++)
            for (int b = 0; b < 5; b++)
                if (g[r] & (0x40 >> b))
                    fillrect(mask, ox + b * 5, oy + r * 5, ox + b * 5 + 4, oy + r * 5 + 4, 1);
    }
    for (int depth = 3; depth >= 1; depth--) // extrusion toward the lower right
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (mask.get(x, y) != CLEAR)
                    c.set(x + depth, y + depth, rampat(R_BROWN, 3 + (3 - depth) * 2));
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (mask.get(x, y) != CLEAR) {
                bool rim = y == 0 || x == 0 || mask.get(x, y - 1) == CLEAR || mask.get(x - 1, y) == CLEAR;
                c.set(x, y, rim ? rampat(R_GOLD, 31) : rampdither(R_GOLD, 30 * 16 - (y - 12) * 8, x, y));
            }
    drawtext(c, 64, 96, "the kolta engine", rampat(R_GREY, 28));
    return c;
}

Canvas deathoverlay() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            int dx = x - 64, dy = y - 64;
            int d2 = dx * dx + dy * dy;
            int n = fbm(x, y, 128, 128, 16, 3, 511);
            int lim = 1600 + (n - 128) * 30;
            if (d2 < lim) c.set(x, y, rampdither(R_RED, 60 + n / 2, x, y));
        }
    for (int k = 0; k < 14; k++) { // spatter drops around it
        int x = int(hash3(k, 0, 513) % 128), y = int(hash3(k, 1, 513) % 128),
            r = 1 + int(hash3(k, 2, 513) % 4);
        disc(c, x, y, r, r, rampat(R_RED, 8 + k % 6));
    }
    for (int k = 0; k < 6; k++) { // runs dripping down
        int x = 40 + int(hash3(k, 3, 513) % 48), len = 20 + int(hash3(k, 4, 513) % 36);
        for (int y = 64; y < std::min(127, 64 + len); y++) {
            c.set(x, y, rampat(R_RED, 10));
            c.set(x + 1, y, rampat(R_RED, 6));
        }
    }
    return c;
}

Canvas loading() {
    Canvas c(16, 16);
    fillrect(c, 1, 1, 14, 14, rampat(R_BLUE, 10)); // a data disk
    fillrect(c, 4, 1, 11, 5, rampat(R_GREY, 24));
    fillrect(c, 8, 2, 9, 4, rampat(R_BLUE, 6));
    fillrect(c, 3, 8, 12, 14, rampat(R_GREY, 28));
    line(c, 4, 10, 11, 10, rampat(R_GREY, 12));
    line(c, 4, 12, 11, 12, rampat(R_GREY, 12));
    c.set(14, 1, CLEAR);
    outline(c, 2);
    return c;
}

Canvas border() {
    Surface s(64, 64, R_STEEL, 110);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int a = (x + y) % 32, b = (x - y + 64) % 32;
            s.level[i] = 110 + fbm(x, y, 64, 64, 16, 2, 521) / 4; // the game darkens it by shade 8
            if (a < 2 || b < 2) {                                 // diagonal lattice, raised and lit
                s.height[i] = 30;
                s.level[i] += a < 1 || b < 1 ? 60 : 30;
            }
        }
    return finish(s, 48);
}

Canvas statusback() {
    Surface s(64, 64, R_STEEL, 60);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            s.level[i] = 50 + fbm(x, y, 64, 64, 16, 2, 531) / 8;
            if (x % 4 == 0 || y % 4 == 0) s.height[i] = 20;
        }
    return finish(s, 32);
}

// Fills the rows y0..y1 between two straight edges that move from (l0, r0) to (l1, r1).
void trapezoid(Canvas& c, int y0, int y1, int l0, int r0, int l1, int r1, int ramp, int lo, int hi) {
    for (int y = y0; y <= y1; y++) {
        int l = l0 + (l1 - l0) * (y - y0) / std::max(1, y1 - y0),
            r = r0 + (r1 - r0) * (y - y0) / std::max(1, y1 - y0);
        for (int x = l; x <= r; x++) {
            int t = (x - l) * 256 / std::max(1, r - l); // lit from the upper left
            int lit = t < 80 ? 256 - (80 - t) : 256 - (t - 80) * 256 / 176;
            c.set(x, y, rampdither(ramp, lo * 16 + (hi - lo) * lit / 16, x, y));
        }
    }
}

Canvas crosshair() {
    // Four short bright strokes around an open centre with a dot in it, outlined dark so that
    // they read over any wall.
    Canvas c(11, 11);
    const uint8_t lit = rampat(R_GREEN, 28), dot = rampat(R_GREEN, 31);
    for (int k = 1; k <= 3; k++) {
        c.set(5, 5 - k - 1, lit);
        c.set(5, 5 + k + 1, lit);
        c.set(5 - k - 1, 5, lit);
        c.set(5 + k + 1, 5, lit);
    }
    c.set(5, 5, dot);
    outline(c, 2);
    return c;
}

// Weapon frames: at rest, firing, and the flash dying away.
enum WeaponPhase { AT_REST, FIRING, COOLING };

// Room above the muzzle for the flash; the frames all stand on their bottom row.
const int WEAPON_FLASH_ROOM = 16;

// A burst of light around (cx, cy): a ragged fireball, white-hot in the middle and darker to
// its rim, with broad rays out of it.
void flash(Canvas& c, int cx, int cy, int rx, int ry, int ramp, uint32_t seed) {
    static const int dir[8][2] = {{0, -16},  {9, -13}, {-9, -13}, {16, -5},
                                  {-16, -5}, {12, 6},  {-12, 6},  {0, 12}};
    for (int k = 0; k < 8; k++) {
        const int len = rx * (9 + int(hash3(k, 0, seed) % 6)) / 10;
        for (int t = len; t >= rx / 3; t--) {
            const uint8_t col = rampat(ramp, 30 - t * 12 / std::max(1, len));
            const int x = cx + dir[k][0] * t / 16, y = cy + dir[k][1] * t / 16;
            c.set(x, y, col);
            if (t < len * 2 / 3) c.set(x + (dir[k][1] != 0 ? 1 : 0), y + (dir[k][1] == 0 ? 1 : 0), col);
        }
    }
    for (int y = -ry - 2; y <= ry + 2; y++)
        for (int x = -rx - 2; x <= rx + 2; x++) {
            const int q = (x * x * ry * ry + y * y * rx * rx) * 1024 / (rx * rx * ry * ry);
            if (q > 860 + int(hash3(cx + x, cy + y, seed) % 300)) continue;
            c.set(cx + x, cy + y,
                  rampdither(ramp, 31 * 16 - std::min(q, 1024) * 13 * 16 / 1024, cx + x, cy + y));
        }
}

Canvas weapon(WeaponPhase phase) {
    // The blaster held low in the middle of the view: barrel into the distance, a glowing
    // chamber, one gloved hand on the grip and one under the fore-end. Firing, a flash bursts
    // from the muzzle and the chamber burns bright; cooling, a small flame and smoke are left.
    const int d = WEAPON_FLASH_ROOM;
    Canvas c(96, 64 + d);
    trapezoid(c, d + 4, d + 34, 43, 53, 39, 57, R_STEEL, 6, 24);   // barrel
    trapezoid(c, d + 26, d + 63, 33, 63, 24, 72, R_STEEL, 4, 20);  // body
    trapezoid(c, d + 22, d + 40, 45, 51, 44, 52, R_STEEL, 12, 28); // top rail
    fillrect(c, 46, d + 20, 50, d + 22, rampat(R_RED, 24));        // sight
    for (int k = 0; k < 3; k++) {                                  // chamber windows
        int y = d + 40 + k * 7;
        if (phase == AT_REST)
            trapezoid(c, y, y + 3, 38 - k * 2, 58 + k * 2, 37 - k * 2, 59 + k * 2, R_BLUE, 14, 31);
        else // charged white-hot, then cooling through gold
            trapezoid(c, y, y + 3, 38 - k * 2, 58 + k * 2, 37 - k * 2, 59 + k * 2,
                      phase == FIRING ? R_GOLD : R_BLUE, phase == FIRING ? 22 : 24, 31);
    }
    disc(c, 48, d + 4, 6, 2, rampat(R_STEEL, 4)); // muzzle
    disc(c, 48, d + 4, 3, 1, rampat(phase == AT_REST ? R_BLUE : R_GOLD, 30));
    trapezoid(c, d + 44, d + 63, 62, 76, 66, 86, R_BROWN, 6, 20); // right glove on the grip
    for (int k = 0; k < 4; k++)
        line(c, 64 + k * 2, d + 46 + k * 4, 76 + k * 2, d + 46 + k * 4, rampat(R_BROWN, 4));
    dome(c, 62, d + 48, 4, 3, R_BROWN, 10, 24);                   // thumb over the body
    trapezoid(c, d + 36, d + 52, 16, 32, 10, 30, R_BROWN, 6, 18); // left glove under the fore-end
    for (int k = 0; k < 3; k++) line(c, 18 - k * 2, d + 40 + k * 4, 31, d + 40 + k * 4, rampat(R_BROWN, 4));
    outline(c, 2);
    if (phase == FIRING) {
        flash(c, 48, d + 1, 13, 9, R_GOLD, 561);
    } else if (phase == COOLING) {
        for (int k = 5; k >= 0; k--) { // smoke rising from the muzzle, thinning as it goes
            const int x = 47 + int(hash3(k, 0, 565) % 4) - (k & 1) * 3, y = d - 3 - k * 3;
            dome(c, x, y, 2 + k / 2, 2 + k / 3, R_GREY, 8 - k, 18 - k);
        }
        flash(c, 48, d + 2, 5, 3, R_GOLD, 567);
    }
    return c;
}

} // namespace

void makescreenart(std::vector<GenTile>& out) {
    out.push_back(totile(87, statusbar()));
    out.push_back(totile(160, filler(8)));
    out.push_back(totile(161, filler(4)));
    out.push_back(totile(80, fontsheet()));
    out.push_back(totile(75, title()));
    out.push_back(totile(74, deathoverlay()));
    out.push_back(totile(49, loading()));
    out.push_back(totile(37, border()));
    out.push_back(totile(73, statusback()));
    // anchored at their bottom centre: drawn at the bottom middle of the view
    const int32_t bottom = animword(0, 0, 0, (64 + WEAPON_FLASH_ROOM) / 2, 0);
    out.push_back(totile(102, weapon(AT_REST), bottom));
    out.push_back(totile(103, weapon(FIRING), bottom));
    out.push_back(totile(104, weapon(COOLING), bottom));
    out.push_back(totile(81, crosshair()));
}
