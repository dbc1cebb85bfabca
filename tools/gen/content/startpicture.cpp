// The start-up window's picture, "startup.bmp": a night over the outpost seen through an open
// doorway, with the game's name above, in the game's palette, written as an 8-bit BMP.
#include "tools/gen/content/startpicture.h"

#include "tools/gen/content/draw.h"

namespace {

constexpr int W = 240, H = 320;
constexpr int HORIZON = 196;

void sky(Canvas& c) {
    for (int y = 0; y < HORIZON; y++)
        for (int x = 0; x < W; x++) {
            // Deep blue above, a violet haze toward the horizon.
            int level = 16 + y * 150 / HORIZON;
            c.set(x, y,
                  y > HORIZON - 40 ? rampdither(R_VIOLET, level - 40 + (y - (HORIZON - 40)), x, y)
                                   : rampdither(R_BLUE, level, x, y));
            uint32_t h = hash3(x, y, 0x5747u);
            if (y < HORIZON - 50 && h % 97 == 0) c.set(x, y, rampat(R_STEEL, 20 + int(h >> 8) % 12));
        }
}

void moon(Canvas& c) {
    dome(c, 178, 104, 30, 30, R_STEEL, 6, 26);
    // Craters: darker discs with a lit lower rim.
    const int craters[4][3] = {{170, 94, 5}, {188, 110, 4}, {166, 116, 3}, {184, 92, 2}};
    for (const auto& k : craters) {
        disc(c, k[0], k[1] + 1, k[2], k[2], rampat(R_STEEL, 18));
        disc(c, k[0], k[1], k[2], k[2], rampat(R_STEEL, 11));
    }
}

// Two ridges of hills, the far one lighter.
void hills(Canvas& c) {
    for (int layer = 0; layer < 2; layer++)
        for (int x = 0; x < W; x++) {
            int top = HORIZON - 26 + layer * 12 -
                      fbm(x * 2 + layer * 97, 7 + layer * 13, 1024, 1024, 64, 3, 0x41u + uint32_t(layer)) /
                          (layer ? 9 : 6);
            for (int y = top; y < HORIZON; y++)
                c.set(x, y, rampdither(layer ? R_GREY : R_VIOLET, (layer ? 40 : 70) - (y - top) / 2, x, y));
        }
}

// A floor of square plates in perspective, fading into the dark, lit in front of the doorway
// by the light of the room behind it.
constexpr int DOOR_X0 = 78, DOOR_X1 = 162, DOOR_TOP = 104, DOOR_BOTTOM = HORIZON + 22;

void ground(Canvas& c) {
    for (int y = HORIZON; y < H; y++) {
        int dy = y - HORIZON + 1;
        int depth = 4096 / dy; // distance along the view
        for (int x = 0; x < W; x++) {
            int across = (x - W / 2) * depth / 64;
            int plate = ((across >> 5) ^ (depth >> 4)) & 1;
            int edge = (across & 31) < 1 || (depth & 15) < 1;
            int level = 250 - depth * 2 + (plate ? 40 : 0) - (edge ? 60 : 0);
            c.set(x, y, rampdither(R_BROWN, level, x, y));
            if (y < DOOR_BOTTOM) continue;
            // The lit patch widens toward the viewer and fades at its sides and with distance.
            int half = (DOOR_X1 - DOOR_X0) / 2 - 12 + (y - DOOR_BOTTOM) * 3 / 5;
            int off = x - W / 2, side = (off < 0 ? -off : off) - half;
            int light = 250 - (y - DOOR_BOTTOM) * 3 / 2 - (side > 0 ? side * 5 : 0) + (plate ? 24 : 0) -
                        (edge ? 50 : 0);
            if (light > level + 30) c.set(x, y, rampdither(R_GOLD, light - 40, x, y));
        }
    }
}

// The doorway: two steel posts and a lintel with the warm light of a lit room between them.
void doorway(Canvas& c) {
    const int x0 = DOOR_X0, x1 = DOOR_X1, top = DOOR_TOP, bottom = DOOR_BOTTOM;
    // The lit corridor behind it, drawn toward a far wall: u is 0 at the opening's edge and 256
    // at the vanishing point; the side walls are darker than the floor and the ceiling.
    const int ox0 = x0 + 12, ox1 = x1 - 12, oy0 = top + 14, cx = (ox0 + ox1) / 2, cy = (oy0 + bottom) / 2 + 4;
    const int hw = (ox1 - ox0) / 2, hh = (bottom - oy0) / 2;
    for (int y = oy0; y < bottom; y++)
        for (int x = ox0; x < ox1; x++) {
            int fx = (x - cx) * 256 / hw, fy = (y - cy) * 256 / hh;
            int ax = fx < 0 ? -fx : fx, ay = fy < 0 ? -fy : fy;
            int edge = ax > ay ? ax : ay, u = 256 - edge;
            int level;
            if (u > 190) {
                level = 330 - ((x + y) % 9 == 0 ? 30 : 0); // the far wall
            } else if (ax > ay) {
                level = 150 + u - (((y - cy) * 256 / (edge + 1)) % 40 == 0 ? 40 : 0);
            } else {
                int depth = 4096 / (edge + 16);
                int seam = fy > 0 && (depth % 12 == 0 || ((x - cx) * 256 / (edge + 1)) % 64 == 0);
                level = 190 + u / 2 + (fy > 0 ? 40 : -20) - (seam ? 50 : 0);
            }
            c.set(x, y, rampdither(R_GOLD, level, x, y));
        }
    for (int y = top; y < bottom; y++)
        for (int x = x0; x < x1; x++) {
            bool post = x < x0 + 12 || x >= x1 - 12, lintel = y < top + 14;
            if (!post && !lintel) continue;
            int shade = 200 - (x < x0 + 12 ? (x0 + 12 - x) * 6 : 0) - (y - top) / 3;
            if (lintel) shade = 260 - (y - top) * 8;
            if ((x - x0) % 12 == 0 || (lintel && y == top + 13)) shade -= 90;
            c.set(x, y, rampdither(R_STEEL, shade, x, y));
        }
}

// The name in large letters, outlined, lit from above.
void title(Canvas& c) {
    const char* name = "TamKolta";
    // The font's glyphs are 5 pixels wide in cells of 8: set closer, six apart.
    const int scale = 4, advance = 6 * scale, width = 8 * advance - scale, x = (W - width) / 2, y = 18;
    Canvas letters(W, 40);
    for (int i = 0; name[i]; i++) {
        const uint8_t* g = fontglyph((unsigned char)name[i]);
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++)
                if (g[r] & (0x80 >> b))
                    fillrect(letters, x + i * advance + b * scale, 4 + r * scale,
                             x + i * advance + b * scale + scale - 1, 4 + r * scale + scale - 1, 0);
    }
    for (int ly = 0; ly < letters.h; ly++)
        for (int lx = 0; lx < W; lx++)
            if (letters.get(lx, ly) != CLEAR) letters.set(lx, ly, rampdither(R_GOLD, 480 - ly * 8, lx, ly));
    Canvas outlined = letters;
    outline(outlined, rampat(R_BROWN, 1));
    outline(outlined, rampat(R_BROWN, 3));
    for (int ly = 0; ly < outlined.h; ly++)
        for (int lx = 0; lx < W; lx++)
            if (outlined.get(lx, ly) != CLEAR) c.set(lx, y - 4 + ly, outlined.get(lx, ly));
    const char* under = "a Kolta engine game";
    int uw = 19 * 8;
    drawtext(c, (W - uw) / 2 + 1, y + 41, under, rampat(R_BLUE, 2));
    drawtext(c, (W - uw) / 2, y + 40, under, rampat(R_STEEL, 27));
}

void writele(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> startpicturefile(const GenPalette& pal) {
    Canvas c(W, H, 0);
    sky(c);
    moon(c);
    hills(c);
    ground(c);
    doorway(c);
    title(c);

    // An uncompressed 8-bit BMP, bottom row first; 240 pixels make whole four-byte rows.
    const uint32_t header = 14 + 40 + 256 * 4, pixels = W * H;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    writele(out, header + pixels, 4);
    writele(out, 0, 4);
    writele(out, header, 4);
    writele(out, 40, 4);
    writele(out, W, 4);
    writele(out, H, 4);
    writele(out, 1, 2);
    writele(out, 8, 2);
    writele(out, 0, 4);
    writele(out, pixels, 4);
    writele(out, 2835, 4); // 72 pixels an inch
    writele(out, 2835, 4);
    writele(out, 256, 4);
    writele(out, 0, 4);
    for (int i = 0; i < 256; i++) {
        const uint8_t* rgb = &pal.rgb[i * 3];
        for (int k = 2; k >= 0; k--) out.push_back(uint8_t((rgb[k] * 255 + 31) / 63));
        out.push_back(0);
    }
    for (int y = H - 1; y >= 0; y--)
        for (int x = 0; x < W; x++) out.push_back(c.get(x, y));
    return out;
}
