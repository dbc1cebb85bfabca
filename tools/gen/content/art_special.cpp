// Tiles the game's rules act on: fallback, switches, faucet, shootable wall, skies, water,
// mirror and the slime pool (the one-shot switch, a caged monster, is drawn with the actors).
#include "tools/gen/content/art.h"
#include "tools/gen/content/synth.h"

namespace {

Surface panel(int ramp, uint32_t seed) {
    Surface s(64, 64, uint8_t(ramp), 170);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) s.level[s.at(x, y)] = 160 + (fbm(x, y, 64, 64, 16, 3, seed) - 128) / 4;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int d = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
            s.height[s.at(x, y)] = d < 3 ? d * 12 : 36;
        }
    return s;
}

// Wall switch plate with a lever: up and red when off, down and green when on.
Canvas lever(bool on) {
    Surface s = panel(R_STEEL, 601);
    for (int y = 12; y < 52; y++)
        for (int x = 22; x < 42; x++)
            s.height[s.at(x, y)] =
                36 - 14 + (std::min(std::min(x - 22, 41 - x), std::min(y - 12, 51 - y)) < 2 ? 14 : 0);
    Canvas c = finish(s, 36, false);
    fillrect(c, 30, 18, 33, 45, rampat(R_GREY, 2)); // slot
    int ky = on ? 40 : 22;
    fillrect(c, 29, ky - 2, 34, ky + 2, rampat(R_STEEL, 20));
    dome(c, 31, on ? ky + 7 : ky - 7, 5, 4, on ? R_GREEN : R_RED, 10, 31);
    line(c, 31, ky, 31, on ? ky + 4 : ky - 4, rampat(R_STEEL, 26));
    dome(c, 31, 8, 2, 2, on ? R_GREEN : R_RED, on ? 20 : 6, on ? 31 : 14); // indicator lamp
    return c;
}

// Push button: a red dome when armed, pressed in and green once used.
Canvas button(bool on) {
    Surface s = panel(R_GREY, 603);
    Canvas c = finish(s, 36, false);
    disc(c, 32, 32, 16, 16, rampat(R_GREY, 4));
    disc(c, 32, 32, 14, 14, rampat(R_GOLD, 14));
    if (on)
        dome(c, 32, 33, 10, 9, R_GREEN, 6, 28);
    else
        dome(c, 32, 31, 11, 11, R_RED, 8, 31);
    for (int x = 4; x < 60; x++) // hazard frame
        for (int y : {4, 5, 58, 59}) c.set(x, y, ((x / 4) & 1) ? rampat(R_GREY, 3) : rampat(R_GOLD, 26));
    return c;
}

// Tiled wall with a tap; the open tap pours water.
Canvas faucet(bool on) {
    Surface s(64, 64, R_GREY, 330);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            s.level[i] = 320 + (fbm(x, y, 64, 64, 16, 2, 611) - 128) / 5;
            if (x % 16 == 0 || y % 16 == 0) {
                s.level[i] = 200;
                s.height[i] = -20;
            }
        }
    Canvas c = finish(s, 32);
    fillrect(c, 26, 14, 37, 18, rampat(R_STEEL, 22)); // pipe from the wall
    fillrect(c, 34, 18, 38, 26, rampat(R_STEEL, 18)); // spout
    fillrect(c, 34, 26, 38, 27, rampat(R_STEEL, 10));
    dome(c, 30, 10, 5, 3, on ? R_BLUE : R_RED, 10, 28); // handle
    fillrect(c, 20, 50, 52, 55, rampat(R_STEEL, 16));   // basin
    fillrect(c, 22, 56, 50, 57, rampat(R_STEEL, 8));
    if (on)
        for (int y = 28; y < 50; y++)
            for (int x = 35; x < 38; x++)
                c.set(x, y, rampdither(R_BLUE, 360 + ((y * 3 + x * 5) % 7) * 20, x, y));
    return c;
}

// Cracked, charred-looking panel with a target painted on: it begs to be shot.
Canvas shootable() {
    Surface s(64, 64, R_BROWN, 180);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int n = fbm(x, y, 64, 64, 16, 4, 621);
            s.level[i] = 150 + n / 3;
            s.height[i] = n / 6;
            int cr = valuenoise(x, y, 16, 4, 4, 623);
            if (cr > 124 && cr < 132) {
                s.level[i] = 40;
                s.height[i] = -30;
            }
            int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
            if ((d2 > 380 && d2 < 484) || (d2 > 100 && d2 < 169) || d2 < 20) {
                s.ramp[i] = R_RED;
                s.level[i] = 320;
            }
        }
    return finish(s, 36);
}

Canvas sky89() {
    // Dusk panorama: violet zenith to a gold horizon, clouds lit from below, far ridges.
    // The rows above 24 stay one colour so the vertical wrap never shows.
    const int W = 512, H = 256;
    Canvas c(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int ramp = R_VIOLET, lv = 24;
            if (y >= 24 && y < 84) {
                lv = 24 + (y - 24) * 2;
            } else if (y >= 84 && y < 104) {
                ramp = R_RED;
                lv = 150 + (y - 84) * 6;
            } else if (y >= 104 && y < 132) {
                ramp = R_GOLD;
                lv = 230 + (y - 104) * 8;
            } else if (y >= 132)
                lv = 24;
            if (y > 36 && y < 112) {
                int cl = fbm(x, y * 4, W, H * 4, 64, 4, 631) - (std::abs(y - 74) / 2);
                if (cl > 140) { // cloud bank: dark bodies with glowing undersides
                    int under = fbm(x, y * 4 + 12, W, H * 4, 64, 4, 631) - (std::abs(y + 3 - 74) / 2);
                    ramp = under <= 140 ? R_GOLD : R_RED;
                    lv = under <= 140 ? 300 : 60 + (y - 36) + (cl - 140) / 2;
                }
            }
            c.set(x, y, rampdither(ramp, lv, x, y));
        }
    for (int x = 0; x < W; x++) {
        int far = 122 - fbm(x, 0, W, 64, 64, 4, 641) / 8;
        int near = 128 - fbm(x, 7, W, 64, 32, 4, 643) / 12;
        for (int y = far; y < H; y++)
            c.set(x, y, rampdither(R_VIOLET, std::max(24, 110 - (y - far) * 3), x, y));
        for (int y = near; y < 168; y++) c.set(x, y, rampdither(R_BLUE, std::max(12, 50 - (y - near)), x, y));
    }
    // Below the land the rows fade into the zenith colour: a view tilted far up wraps
    // around to them.
    for (int y = 168; y < H; y++)
        for (int x = 0; x < W; x++)
            c.set(x, y, y < 184 && ((x + y) & 1) ? rampat(R_BLUE, 1) : rampdither(R_VIOLET, 24, x, y));
    for (int k = 0; k < 70; k++) { // first stars high up
        int x = int(hash3(k, 0, 645) % W), y = 26 + int(hash3(k, 1, 645) % 34);
        if (c.get(x, y) < R_RED) continue;
        c.set(x, y, rampat(R_GREY, 18 + int(hash3(k, 2, 645) % 12)));
    }
    return c;
}

Canvas sky93() {
    // Night: deep blue with stars, a ringed planet and a city skyline on the horizon; the
    // tile repeats eight times around the view, so it tiles left to right.
    const int W = 256, H = 256;
    Canvas c(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int lv = y < 128 ? 16 + std::max(0, y - 40) * 2 : 16;
            int neb = fbm(x, y, W, H, 64, 3, 651);
            int ramp = R_BLUE;
            if (y > 30 && y < 110 && neb > 160) {
                ramp = R_VIOLET;
                lv = 40 + (neb - 160) * 2;
            }
            c.set(x, y, rampdither(ramp, lv, x, y));
        }
    for (int k = 0; k < 90; k++) {
        int x = int(hash3(k, 0, 653) % W), y = int(hash3(k, 1, 653) % 120);
        c.set(x, y, rampat(k % 7 == 0 ? R_GOLD : R_GREY, 20 + int(hash3(k, 2, 653) % 12)));
    }
    dome(c, 180, 60, 18, 18, R_GREEN, 4, 24);
    for (int x = 152; x < 209; x++) { // ring
        int y = 60 + (x - 180) / 5;
        c.set(x, y, rampat(R_GOLD, 22));
        c.set(x, y + 1, rampat(R_GOLD, 14));
    }
    for (int x = 0; x < W; x++) { // skyline
        int b = x / 8;
        int h = 8 + int(hash3(b % 32, 0, 655) % 22);
        for (int y = 128 - h; y < 168; y++) c.set(x, y, rampat(R_GREY, 2));
        for (int y = 168; y < H; y++) c.set(x, y, rampdither(R_BLUE, 16, x, y)); // wraps to the top rows
        if (x % 8 != 0 && x % 8 != 7)
            for (int y = 128 - h + 3; y < 126; y += 4)
                if (hash3(x / 2, y, 657) % 5 == 0) c.set(x, y, rampat(R_GOLD, 26));
    }
    return c;
}

Canvas water() {
    // Two crossing swells, bent by noise so they do not look ruled; bright crests where
    // they add up. Whole periods across the tile, so it tiles.
    Canvas c(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int n = fbm(x, y, 64, 64, 32, 2, 661), m = fbm(x, y, 64, 64, 16, 2, 663);
            double a = sinetable((x * 2 + y + (m - 128) / 6) / 64.0),
                   b = sinetable((y * 3 - x + (n - 128) / 5) / 64.0);
            double v = a + b; // -2..2
            int lv = 150 + int(v * 45) + (n - 128) / 4;
            if (v > 1.45) lv += int((v - 1.45) * 300);
            c.set(x, y, rampdither(R_BLUE, lv, x, y));
        }
    return c;
}

Canvas mirror() {
    Surface s(64, 64, R_STEEL, 300);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            size_t i = s.at(x, y);
            int streak = ((x + 64 - y) % 64);
            s.level[i] = 280 + (streak > 20 && streak < 28 ? 120 : 0) + (streak > 34 && streak < 37 ? 80 : 0);
        }
    return finish(s, 0);
}

Canvas slime() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) c.set(x, y, uint8_t(R_GREEN + 2 + fbm(x, y, 128, 128, 32, 3, 671) / 9));
    return c;
}

} // namespace

void makespecialart(std::vector<GenTile>& out) {
    out.push_back(totile(66, lever(false)));
    out.push_back(totile(69, lever(true)));
    out.push_back(totile(146, button(false)));
    out.push_back(totile(147, button(true)));
    out.push_back(totile(90, faucet(false)));
    out.push_back(totile(91, faucet(true)));
    out.push_back(totile(48, shootable()));
    out.push_back(totile(89, sky89()));
    out.push_back(totile(93, sky93()));
    out.push_back(totile(166, water()));
    out.push_back(totile(165, mirror()));
    out.push_back(totile(34, slime()));
}
