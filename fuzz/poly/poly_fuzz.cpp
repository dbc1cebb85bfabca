// Fuzz target: arbitrary polygons and mappings (wild coordinates, NaN and infinite values, huge
// and tiny depths) given to emitpolygon under any pitch, roll and mirror, in both software
// forms and passes, and arbitrary edges given to the occlusion list. The frame sits between
// guard bytes that must stay untouched; the tiles and the depth buffer are exact heap blocks, so
// a read or write past them is caught by the address checker.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/poly/poly.h"
#include "engine/poly/visible.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        n--;
        return *p++;
    }
    double number() {
        // Half the time a raw double (any bit pattern), else a small scaled value.
        const uint8_t kind = byte();
        if (kind & 1) {
            uint64_t bits = 0;
            for (int i = 0; i < 8; i++) bits |= (uint64_t)byte() << (8 * i);
            double d;
            std::memcpy(&d, &bits, 8);
            return d;
        }
        const int16_t v = (int16_t)(byte() | (byte() << 8));
        return v / (double)(1 << (kind >> 4));
    }
};

uint8_t shades[32 * 256];
uint8_t blends[65536];
uint8_t* tiles[4];
const int16_t sizes[4][2] = {{64, 64}, {48, 40}, {1, 1}, {7, 3}};

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    num_shades = 32;
    for (int i = 0; i < 32 * 256; i++) shades[i] = (uint8_t)(i * 7);
    for (int i = 0; i < 65536; i++) blends[i] = (uint8_t)(i * 13 + (i >> 8));
    palette_lookups[0] = shades;
    translucency_table = blends;
    for (int t = 0; t < 4; t++) {
        const size_t bytes = (size_t)sizes[t][0] * sizes[t][1];
        tiles[t] = (uint8_t*)std::malloc(bytes);
        for (size_t i = 0; i < bytes; i++) tiles[t][i] = (uint8_t)(i * 31 + 255 * (i % 5 == 0));
        tile_width[t] = sizes[t][0];
        tile_height[t] = sizes[t][1];
        tile_pixels[t] = tiles[t];
        tile_lock[t] = 255;
    }
}

constexpr int GUARD = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    Reader r{data, size};
    const int32_t w = 1 + r.byte() % 96, h = 1 + r.byte() % 72;
    const int32_t pitch = w + r.byte() % 9;
    const int32_t x1 = r.byte() % (pitch - w + 1);
    const int32_t rows = h + r.byte() % 5, y1 = r.byte() % (rows - h + 1);
    std::vector<uint8_t> mem((size_t)pitch * rows + 2 * GUARD, 0xA5);
    uint8_t* frame = mem.data() + GUARD;
    for (int32_t y = 0; y < h; y++) std::memset(frame + (y1 + y) * pitch + x1, 0, w);
    const uint8_t flags = r.byte();
    poly_target =
        PolyTarget{frame, pitch, rows, x1, y1, w, h, 1 + (flags & 1), (flags & 2) != 0, (flags & 4) != 0};
    polyroll((int16_t)(r.byte() | (r.byte() << 8)));
    polyviewcompute(w, h, (int8_t)r.byte() * 4, (flags & 8) != 0);

    for (int ops = 0; ops < 24 && r.n > 0; ops++) {
        const uint8_t op = r.byte();
        poly_surface.tile = (int16_t)((op >> 4) < 12 ? (op >> 4) % 4 : TILE_LIMIT + (op >> 4));
        poly_surface.palette = (uint8_t)(r.byte() & 1);
        poly_surface.shade = (int8_t)r.byte();
        double m[9];
        for (double& v : m) v = r.number();
        poly_mapping = PolyMapping{m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]};
        const int count = r.byte() % 12;
        double xs[12], ys[12];
        for (int i = 0; i < count; i++) xs[i] = r.number(), ys[i] = r.number();
        if ((op & 3) == 0) {
            emitpolygon(xs, ys, count, r.byte() & 7);
        } else if ((op & 3) == 1) {
            initvisible(xs, ys, count);
        } else {
            paint_method = r.byte() & 7;
            for (int i = 0; i + 1 < count; i += 2) paintedge(xs[i], ys[i], xs[i + 1], ys[i + 1]);
            spanvisible(r.number(), r.number());
        }
    }
    // Nothing outside the view window may change.
    for (size_t i = 0; i < mem.size(); i++) {
        const intptr_t o = (intptr_t)i - GUARD;
        const int32_t y = o >= 0 ? (int32_t)(o / pitch) : -1, x = o >= 0 ? (int32_t)(o % pitch) : -1;
        const bool inside = y >= y1 && y < y1 + h && x >= x1 && x < x1 + w && o < (intptr_t)pitch * rows;
        if (!inside && mem[i] != 0xA5) {
            std::fprintf(stderr, "write outside the view at offset %ld\n", (long)o);
            std::abort();
        }
    }
    return 0;
}
