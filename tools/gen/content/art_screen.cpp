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
    Canvas c(256, 112);
    // "TAMKOLTA" in 4x letters with a metal gradient and a dark rim, over a red swoosh
    for (int y = 60; y < 96; y++)
        for (int x = 8; x < 248; x++) {
            int d = std::abs((y - 78) * 8 - (x - 128) / 3);
            if (d < 60 - std::abs(x - 128) / 3) c.set(x, y, rampdither(R_RED, 260 - d * 3, x, y));
        }
    Canvas text(256, 112);
    drawtext(text, 8, 20, "TAMKOLTA", 1, 4);
    for (int y = 0; y < 112; y++)
        for (int x = 0; x < 256; x++)
            if (text.get(x, y) != CLEAR)
                c.set(x, y, rampdither(R_GOLD, 31 * 16 - (y - 20) * 10 + ((y - 20) % 4 == 0 ? 40 : 0), x, y));
    // rim around the letters
    for (int y = 1; y < 111; y++)
        for (int x = 1; x < 255; x++)
            if (text.get(x, y) == CLEAR && (text.get(x - 1, y) != CLEAR || text.get(x + 1, y) != CLEAR ||
                                            text.get(x, y - 1) != CLEAR || text.get(x, y + 1) != CLEAR))
                c.set(x, y, rampat(R_BROWN, 3));
    drawtext(c, 72, 98, "the kolta engine", rampat(R_GREY, 28));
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
    Surface s(64, 64, R_BLUE, 60);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int a = (x + y) % 32, b = (x - y + 64) % 32;
            s.level[i] = 40 + fbm(x, y, 64, 64, 16, 2, 521) / 6;
            if (a < 2 || b < 2) s.height[i] = 30; // diagonal lattice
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

Canvas weapon() {
    Canvas c(96, 64);
    // A two-handed blaster seen from behind, pointing into the screen.
    for (int y = 0; y < 64; y++) {
        int half = 8 + y * 22 / 64; // widens toward the player
        for (int x = 48 - half; x <= 48 + half; x++) {
            int t = (x - (48 - half)) * 256 / (2 * half + 1);
            int lit = 256 - std::abs(t - 100) * 2;
            c.set(x, y, rampdither(R_STEEL, 60 + lit + y, x, y));
        }
    }
    dome(c, 48, 6, 7, 5, R_BLUE, 10, 31); // muzzle emitter
    disc(c, 48, 5, 2, 2, rampat(R_GREY, 31));
    for (int y = 16; y < 60; y += 6)
        line(c, 48 - 6 - y / 8, y, 48 + 6 + y / 8, y, rampat(R_STEEL, 8)); // cooling fins
    fillrect(c, 44, 20, 52, 40, rampat(R_GOLD, 16));
    fillrect(c, 45, 21, 51, 24, rampat(R_GOLD, 28));
    // hands in gloves at both sides
    dome(c, 20, 52, 12, 12, R_BROWN, 6, 20);
    dome(c, 76, 52, 12, 12, R_BROWN, 6, 18);
    for (int k = 0; k < 3; k++) {
        line(c, 24, 44 + k * 5, 30, 44 + k * 5, rampat(R_BROWN, 4));
        line(c, 66, 44 + k * 5, 72, 44 + k * 5, rampat(R_BROWN, 4));
    }
    outline(c, 2);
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
    // anchored at its bottom centre: draw it at the bottom middle of the view
    out.push_back(totile(102, weapon(), animword(0, 0, 0, 32, 0)));
}
