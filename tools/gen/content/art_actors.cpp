// Actor and pick-up sprites: monster, pod, creature, player bodies, pick-ups, bumper, and the
// one-shot switch with its caged monster.
// Bold silhouettes with a dark outline so each reads at a glance.
#include "tools/gen/content/art.h"

namespace {

const uint8_t INK = 2; // outline colour, near black

void rectramp(Canvas& c, int x0, int y0, int x1, int y1, int ramp, int lo, int hi) {
    // vertical cylinder shading across x: lit on the left
    for (int x = x0; x <= x1; x++) {
        int t = x1 > x0 ? (x - x0) * 256 / (x1 - x0) : 128;
        int lv = hi * 16 - (hi - lo) * 16 * (t < 80 ? 80 - t : t - 80) / 176;
        for (int y = y0; y <= y1; y++) c.set(x, y, rampdither(ramp, lv, x, y));
    }
}

void eye(Canvas& c, int cx, int cy, int r, int pupilramp) {
    disc(c, cx, cy, r, r, rampat(R_GREY, 28));
    disc(c, cx + (r + 1) / 3, cy, r / 2, r / 2, rampat(pupilramp, 3));
    c.set(cx + (r + 1) / 3, cy, rampat(pupilramp, 2));
    c.set(cx - r / 2, cy - r / 2, rampat(R_GREY, 31));
}

Canvas monster() {
    Canvas c(32, 32);
    // legs
    rectramp(c, 8, 22, 12, 29, R_VIOLET, 6, 16);
    rectramp(c, 19, 22, 23, 29, R_VIOLET, 6, 16);
    fillrect(c, 6, 29, 13, 30, rampat(R_GREY, 6));
    fillrect(c, 18, 29, 25, 30, rampat(R_GREY, 6));
    // arms with claws
    rectramp(c, 2, 12, 6, 21, R_VIOLET, 8, 20);
    rectramp(c, 25, 12, 29, 21, R_VIOLET, 6, 16);
    for (int k = 0; k < 3; k++) {
        c.set(2 + k * 2, 22, rampat(R_GREY, 28));
        c.set(2 + k * 2, 23, rampat(R_GREY, 20));
        c.set(25 + k * 2, 22, rampat(R_GREY, 24));
        c.set(25 + k * 2, 23, rampat(R_GREY, 16));
    }
    // body and head
    dome(c, 16, 16, 10, 9, R_VIOLET, 6, 26);
    dome(c, 16, 8, 8, 6, R_VIOLET, 8, 28);
    // horns
    for (int k = 0; k < 5; k++) {
        c.set(9 - k / 2, 4 - k, rampat(R_GOLD, 26 - k * 2));
        c.set(23 + k / 2, 4 - k, rampat(R_GOLD, 22 - k * 2));
        c.set(10 - k / 2, 4 - k, rampat(R_GOLD, 18 - k * 2));
        c.set(22 + k / 2, 4 - k, rampat(R_GOLD, 16 - k * 2));
    }
    // one big glowing eye and a fanged mouth
    dome(c, 16, 8, 4, 3, R_GOLD, 18, 31);
    disc(c, 16, 8, 1, 2, rampat(R_RED, 4));
    c.set(14, 7, rampat(R_GREY, 31));
    fillrect(c, 11, 15, 21, 17, rampat(R_RED, 4));
    for (int x = 11; x <= 21; x += 2) {
        c.set(x, 15, rampat(R_GREY, 30));
        c.set(x + 1, 17, rampat(R_GREY, 26));
    }
    // belly plates
    for (int y = 19; y < 24; y += 2) line(c, 12, y, 20, y, rampat(R_VIOLET, 18));
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

// The body a monster leaves, lying at the bottom middle of a 64x64 frame: as a sprite it lies
// on the floor where the monster fell (and heals whoever takes its glowing heart); on a wall
// switch's face it is what is left in the niche once the caged monster's switch is pulled.
Canvas deadmonster() {
    Canvas body(32, 20);
    dome(body, 16, 13, 14, 6, R_VIOLET, 4, 20);
    dome(body, 8, 10, 6, 5, R_VIOLET, 6, 22);
    for (int k = -2; k <= 2; k++) { // crossed-out eye
        body.set(8 + k, 10 + k, rampat(R_GOLD, 26));
        body.set(8 + k, 10 - k, rampat(R_GOLD, 26));
    }
    for (int k = 0; k < 4; k++) body.set(3 - k / 2, 7 - k, rampat(R_GOLD, 20));
    disc(body, 21, 16, 5, 2, rampat(R_RED, 10)); // puddle
    // the glowing heart it leaves: this is what heals
    dome(body, 20, 9, 4, 4, R_GREEN, 14, 31);
    body.set(19, 7, rampat(R_GREY, 31));
    body = pad(body, 1, false);
    outline(body, INK);
    Canvas c(64, 64);
    const int x0 = (64 - body.w) / 2, y0 = 64 - body.h;
    for (int y = 0; y < body.h; y++)
        for (int x = 0; x < body.w; x++)
            if (body.get(x, y) != CLEAR) c.set(x0 + x, y0 + y, body.get(x, y));
    return c;
}

// The one-shot switch: a live monster in a cage, set in a dark niche, with a pull handle on a
// warning plate. Pulled, the switch shows tile 78 instead: the cage and plate gone, the monster
// lying dead at the bottom of the niche.
Canvas cagedmonster() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const int n = fbm(x, y, 64, 64, 16, 2, 621);
            c.set(x, y, rampdither(R_STEEL, 60 + (n - 128) / 6 + y / 2, x, y)); // the niche's dim back
        }
    const Canvas beast = monster();
    const int bx = (64 - beast.w) / 2, by = 50 - beast.h;
    for (int y = 0; y < beast.h; y++)
        for (int x = 0; x < beast.w; x++)
            if (beast.get(x, y) != CLEAR) c.set(bx + x, by + y, beast.get(x, y));
    // the cage: a frame, a roof and bars in front of the monster
    for (int x = 4; x < 60; x += 7) fillrect(c, x, 6, x + 1, 50, rampat(R_STEEL, 24));
    fillrect(c, 2, 3, 61, 6, rampat(R_STEEL, 18));
    fillrect(c, 2, 3, 61, 3, rampat(R_STEEL, 28));
    fillrect(c, 2, 50, 61, 53, rampat(R_STEEL, 16));
    fillrect(c, 2, 3, 3, 53, rampat(R_STEEL, 20));
    fillrect(c, 60, 3, 61, 53, rampat(R_STEEL, 12));
    // the warning plate and its handle
    for (int x = 2; x < 62; x++)
        for (int y = 54; y < 63; y++) c.set(x, y, ((x + y) / 3) & 1 ? rampat(R_GOLD, 24) : rampat(R_GREY, 3));
    fillrect(c, 15, 55, 48, 62, rampat(R_RED, 12));
    drawtext(c, 16, 55, "PULL", rampat(R_GREY, 31));
    return c;
}

Canvas pod() {
    Canvas c(24, 28);
    dome(c, 12, 15, 10, 12, R_GREEN, 6, 24);
    for (int k = 0; k < 4; k++) { // veins
        int x = 5 + k * 4;
        for (int y = 6; y < 25; y++) c.set(x + ((y / 3 + k) % 3) - 1, y, rampat(R_VIOLET, 12 + (y & 1) * 4));
    }
    dome(c, 9, 10, 3, 4, R_GREEN, 18, 31); // wet highlight
    fillrect(c, 4, 25, 20, 27, rampat(R_BROWN, 6));
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

Canvas creature() {
    Canvas c(32, 32);
    for (int k = 0; k < 5; k++) { // tentacles
        int x0 = 6 + k * 5;
        for (int y = 20; y < 31; y++) {
            int x = x0 + ((y + k * 2) / 3 % 2 ? 1 : -1);
            c.set(x, y, rampat(R_RED, 10 + (y & 1) * 4));
            c.set(x + 1, y, rampat(R_RED, 6));
        }
    }
    dome(c, 16, 16, 13, 11, R_RED, 6, 26);
    for (int k = 0; k < 7; k++) // spots
        disc(c, 6 + int(hash3(k, 0, 301) % 20), 9 + int(hash3(k, 1, 301) % 12), 1, 1, rampat(R_GOLD, 14 + k));
    // eye stalks
    line(c, 10, 7, 8, 1, rampat(R_RED, 18));
    line(c, 22, 7, 24, 1, rampat(R_RED, 14));
    eye(c, 8, 2, 2, R_GREY);
    eye(c, 24, 2, 2, R_GREY);
    eye(c, 16, 13, 3, R_GREY);
    fillrect(c, 11, 20, 21, 21, rampat(R_RED, 2));
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

// Player body: colours 192..223 carry the team colour and get remapped per player.
Canvas player() {
    Canvas c(20, 32);
    rectramp(c, 5, 19, 8, 29, R_STEEL, 6, 18); // legs
    rectramp(c, 11, 19, 14, 29, R_STEEL, 4, 14);
    fillrect(c, 4, 29, 8, 31, rampat(R_GREY, 5)); // boots
    fillrect(c, 11, 29, 15, 31, rampat(R_GREY, 4));
    rectramp(c, 4, 9, 15, 19, R_GREEN, 8, 26);       // torso in the team colour
    fillrect(c, 4, 17, 15, 18, rampat(R_BROWN, 10)); // belt
    c.set(9, 17, rampat(R_GOLD, 26));
    c.set(10, 17, rampat(R_GOLD, 20));
    rectramp(c, 1, 10, 3, 19, R_GREEN, 8, 22); // arms
    rectramp(c, 16, 10, 18, 19, R_GREEN, 6, 16);
    fillrect(c, 1, 19, 3, 20, rampat(R_BROWN, 18)); // hands
    fillrect(c, 16, 19, 18, 20, rampat(R_BROWN, 14));
    fillrect(c, 5, 10, 14, 11, rampat(R_GREEN, 28)); // shoulder plate highlight
    dome(c, 9, 5, 5, 5, R_STEEL, 8, 28);             // helmet
    fillrect(c, 6, 4, 13, 6, rampat(R_BLUE, 26));    // visor
    fillrect(c, 7, 4, 9, 4, rampat(R_BLUE, 31));
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

Canvas deadplayer() {
    Canvas c(32, 14);
    disc(c, 18, 10, 13, 3, rampat(R_RED, 8)); // blood pool
    rectramp(c, 8, 5, 22, 10, R_GREEN, 6, 20);
    rectramp(c, 22, 6, 29, 9, R_STEEL, 4, 14);
    dome(c, 5, 7, 4, 4, R_STEEL, 6, 22);
    fillrect(c, 3, 6, 6, 8, rampat(R_BLUE, 16));
    for (int k = 0; k < 5; k++) c.set(10 + k * 3, 4 + (k & 1), rampat(R_RED, 14));
    rectramp(c, 11, 1, 13, 5, R_GREEN, 8, 20); // an arm flung up
    fillrect(c, 11, 0, 13, 0, rampat(R_BROWN, 16));
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

// Health kits: white box with a red cross, bigger for more health.
Canvas medkit(int w, int h, const char* label) {
    Canvas c(w, h + 2);
    for (int y = 2; y < h + 2; y++)
        for (int x = 0; x < w; x++) {
            int lv = 26 * 16 - (y - 2) * 6 * 16 / h - (x * 4 * 16 / w);
            c.set(x, y, rampdither(R_GREY, lv, x, y));
        }
    fillrect(c, w / 2 - 3, 0, w / 2 + 2, 1, rampat(R_GREY, 10)); // handle
    int cx = w / 2, cy = 2 + h / 2, arm = std::max(2, std::min(w, h) / 3), th = std::max(1, arm / 2);
    fillrect(c, cx - arm, cy - th, cx + arm - 1, cy + th - 1, rampat(R_RED, 20));
    fillrect(c, cx - th, cy - arm, cx + th - 1, cy + arm - 1, rampat(R_RED, 20));
    fillrect(c, cx - arm, cy - th, cx + arm - 1, cy - th, rampat(R_RED, 26));
    if (label) drawtext(c, 1, h - 6, label, rampat(R_GREY, 8));
    line(c, 0, 2, w - 1, 2, rampat(R_GREY, 31));
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

Canvas ammobox(int ramp, char letter, int kind) {
    Canvas c(24, 20);
    for (int y = 6; y < 20; y++)
        for (int x = 0; x < 24; x++) c.set(x, y, rampdither(R_STEEL, 14 * 16 - (y - 6) * 8 - x * 3, x, y));
    line(c, 0, 6, 23, 6, rampat(R_STEEL, 24));
    // contents peeking out of the open box
    for (int k = 0; k < 4; k++) {
        int x = 3 + k * 5;
        if (kind == 0)
            dome(c, x + 1, 4, 2, 2, R_GREY, 2, 12); // bombs
        else if (kind == 1) {
            fillrect(c, x, 1, x + 2, 6, rampat(ramp, 18 + (k & 1) * 4)); // shells
            fillrect(c, x, 0, x + 2, 0, rampat(R_GOLD, 28));
        } else
            dome(c, x + 1, 4, 2, 3, ramp, 12, 31); // cells
    }
    fillrect(c, 7, 9, 16, 18, rampat(ramp, 12));
    char s[2] = {letter, 0};
    drawtext(c, 7, 10, s, rampat(ramp, 31));
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

Canvas flight() {
    Canvas c(32, 24);
    // winged boot
    for (int k = 0; k < 3; k++) // feathers on both sides
        for (int side = 0; side < 2; side++) {
            int x0 = side ? 20 : 11, dir = side ? 1 : -1;
            for (int t = 0; t < 9 - k * 2; t++) {
                int x = x0 + dir * t, y = 4 + k * 4 - t / 2;
                c.set(x, y, rampat(R_GREY, 30 - k * 3));
                c.set(x, y + 1, rampat(R_GREY, 22 - k * 3));
                c.set(x, y + 2, rampat(R_STEEL, 14));
            }
        }
    rectramp(c, 11, 4, 20, 16, R_BLUE, 8, 28);
    fillrect(c, 11, 16, 26, 21, rampat(R_BLUE, 16));
    fillrect(c, 11, 21, 27, 22, rampat(R_GREY, 6));
    fillrect(c, 11, 9, 20, 10, rampat(R_GOLD, 28));
    fillrect(c, 22, 17, 26, 18, rampat(R_BLUE, 26));
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

Canvas bumper() {
    Canvas c(32, 32);
    dome(c, 16, 16, 15, 15, R_RED, 6, 24);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
            if (d > 80 && d < 130) c.set(x, y, rampdither(R_GOLD, 28 * 16 - (x + y) * 4, x, y));
        }
    dome(c, 16, 16, 7, 7, R_GOLD, 14, 31);
    c = pad(c, 1, false);
    outline(c, INK);
    return c;
}

} // namespace

void makeactorart(std::vector<GenTile>& out) {
    out.push_back(totile(110, monster()));
    out.push_back(totile(78, deadmonster()));
    out.push_back(totile(15, cagedmonster()));
    out.push_back(totile(114, pod()));
    out.push_back(totile(115, creature()));
    out.push_back(totile(120, player()));
    out.push_back(totile(113, deadplayer()));
    out.push_back(totile(76, medkit(14, 10, nullptr)));
    out.push_back(totile(79, medkit(20, 14, nullptr)));
    out.push_back(totile(77, medkit(28, 18, nullptr)));
    out.push_back(totile(101, ammobox(R_GOLD, 'B', 0)));
    out.push_back(totile(171, ammobox(R_RED, 'M', 1)));
    out.push_back(totile(168, ammobox(R_GREEN, 'G', 2)));
    out.push_back(totile(148, flight()));
    out.push_back(totile(162, bumper()));
}
