// Palette state: "palette.dat" with its shade and translucency tables, the remap tables
// built from it, and the nearest-colour search through colour buckets.
#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Loading checks the header and file size, copies the base colours, reads the shade and
// translucency tables and sorts the 256 colours into buckets; palette_loaded is set only after all
// that. shadelookupmake does nothing without that flag, and builds a remap table either by
// reindexing the base shade table or by blending towards a fog colour and asking paletteclosest
// for the nearest entry. Each table has a flag telling whether malloc supplied it, which
// paletteshutdown consults before freeing. Shutdown clears palette_loaded, so a later paletteload
// reads the file again.
constexpr int SHADE_LIMIT = 256; // more shade levels than this is a damaged file

bool lookup_malloced[256];
bool translucency_malloced;

// Nearest-colour search: buckets of 8 x 8 x 8 component values, numbered with a margin
// of one empty bucket on every side so that neighbour offsets never leave the table.
constexpr int BUCKET_SIDE = 10;
constexpr int BUCKET_COUNT = BUCKET_SIDE * BUCKET_SIDE * BUCKET_SIDE;
int32 red_dist[129], green_dist[129], blue_dist[129]; // weight * d^2 at [d + 64]
int16 bucket_head[BUCKET_COUNT];
int16 bucket_next[256];
uint8 bucket_used[(BUCKET_COUNT + 7) >> 3];
int neighbour_offset[27];

// The three bucket numbers act as decimal digits, each 1..8 for components 0..63: (63, 0, 8) gives
// 8, 1 and 2, so bucket 812.
int bucketof(int r, int g, int b) {
    return (((r >> 3) + 1) * BUCKET_SIDE + (g >> 3) + 1) * BUCKET_SIDE + (b >> 3) + 1;
}

int clamp63(int v) {
    return v < 0 ? 0 : v > 63 ? 63 : v;
}

// The system allocator first; the cache (permanently locked) when that fails.
void tablealloc(uint8** slot, int32 size, bool* malloced) {
    *slot = (uint8*)std::malloc((size_t)size);
    *malloced = *slot != nullptr;
    // The flag stays false on this path, so paletteshutdown will not pass the block to free.
    if (!*slot) allocache(slot, size, &cache_permanent_lock);
}

void buildmatching() {
    for (int d = -64; d <= 64; d++) {
        red_dist[d + 64] = 30 * d * d;
        green_dist[d + 64] = 59 * d * d;
        blue_dist[d + 64] = 11 * d * d;
    }
    std::memset(bucket_used, 0, sizeof bucket_used);
    for (int16& h : bucket_head) h = -1;
    // Pushing at the head from 255 down leaves each chain in ascending index order, so ties within
    // a bucket go to the lowest index.
    for (int i = 255; i >= 0; i--) {
        int k = bucketof(base_palette[3 * i], base_palette[3 * i + 1], base_palette[3 * i + 2]);
        bucket_next[i] = bucket_head[k];
        bucket_head[k] = (int16)i;
        seenset(bucket_used, k);
    }
    int n = 1;
    neighbour_offset[0] = 0;
    for (int dr = -1; dr <= 1; dr++)
        for (int dg = -1; dg <= 1; dg++)
            for (int db = -1; db <= 1; db++)
                if (dr || dg || db) neighbour_offset[n++] = (dr * BUCKET_SIDE + dg) * BUCKET_SIDE + db;
}

int distance(int i, int r, int g, int b) {
    return red_dist[base_palette[3 * i] - r + 64] + green_dist[base_palette[3 * i + 1] - g + 64] +
           blue_dist[base_palette[3 * i + 2] - b + 64];
}

} // namespace

void paletteload() {
    if (palette_loaded) return;
    int h = fileopen("palette.dat", 0);
    if (h < 0) return;
    uint8 head[770];
    int32 size = filesize(h);
    int got = fileread(h, head, (int)sizeof head);
    // A short header read gives 0 and a count with its top bit set turns negative, so both fail
    // the test below.
    int shades = got == (int)sizeof head ? (int16)(head[768] | (head[769] << 8)) : 0;
    // For 32 shade levels the file needs at least 770 + 8192 + 65536 = 74498 bytes.
    if (shades < 1 || shades > SHADE_LIMIT || size < 770 + 256 * shades + 65536) {
        std::printf("paletteload(): palette.dat is damaged (%d bytes, %d shade levels)\n", (int)size, shades);
        fileclose(h);
        return;
    }
    paletteshutdown();
    // The mask keeps components in 0..63, the range bucketof and the distance tables are indexed
    // by.
    for (int i = 0; i < 768; i++) base_palette[i] = head[i] & 63;
    num_shades = (int16)shades;
    tablealloc(&palette_lookups[0], 256 * shades, &lookup_malloced[0]);
    tablealloc(&translucency_table, 65536, &translucency_malloced);
    fileread(h, palette_lookups[0], 256 * shades);
    fileread(h, translucency_table, 65536);
    fileclose(h);
    std::memset(palette_fog, 0, sizeof palette_fog);
    buildmatching();
    palette_loaded = true;
}

int paletteclosest(int r, int g, int b) {
    r = clamp63(r);
    g = clamp63(g);
    b = clamp63(b);
    // A colour outside the 27 buckets differs by at least edge + 8 in some component, so the
    // smallest weighted square of those is a bound no outside colour can beat. For (0, 0, 0) the
    // squares are 1920, 3776 and 704, so best starts at 705 and a match of up to 704 is accepted.
    static const int edge[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    int er = edge[r & 7] + 8, eg = edge[g & 7] + 8, eb = edge[b & 7] + 8;
    int best = 30 * er * er;
    if (59 * eg * eg < best) best = 59 * eg * eg;
    if (11 * eb * eb < best) best = 11 * eb * eb;
    best++;
    int found = -1;
    int centre = bucketof(r, g, b);
    for (int n = 0; n < 27; n++) {
        int k = centre + neighbour_offset[n];
        if (!seenget(bucket_used, k)) continue;
        for (int i = bucket_head[k]; i >= 0; i = bucket_next[i]) {
            const uint8* c = base_palette + 3 * i;
            int d = red_dist[c[0] - r + 64];
            // Every term is non-negative, so a partial sum that already reaches best rules the
            // colour out.
            if (d >= best) continue;
            d += green_dist[c[1] - g + 64];
            if (d >= best) continue;
            d += blue_dist[c[2] - b + 64];
            if (d >= best) continue;
            best = d;
            found = i;
        }
    }
    if (found >= 0) return found;
    // Nothing lay within the bound, so a nearer colour may be in a farther bucket and all 256 must
    // be compared. Here ties go to the highest index, because the scan runs downwards.
    int least = 0x7FFFFFFF;
    for (int i = 255; i >= 0; i--) {
        int d = distance(i, r, g, b);
        if (d < least) {
            least = d;
            found = i;
        }
    }
    return found;
}

// A null remap means identity. With fill zero, or a fog component outside 0..63, the table is
// allocated if absent but its contents are not written.
void shadelookupmake(int n, const uint8* remap, int fog_r, int fog_g, int fog_b, int fill) {
    if (!palette_loaded || n < 0 || n > 255) return;
    int32 size = 256 * num_shades;
    if (!palette_lookups[n]) tablealloc(&palette_lookups[n], size, &lookup_malloced[n]);
    if (!fill) return;
    if (fog_r < 0 || fog_r > 63 || fog_g < 0 || fog_g > 63 || fog_b < 0 || fog_b > 63) return;
    uint8 identity[256];
    if (!remap) {
        for (int j = 0; j < 256; j++) identity[j] = (uint8)j;
        remap = identity;
    }
    // Built aside first: table n may be the base table that the rows are read from.
    static uint8 built[256 * SHADE_LIMIT];
    const uint8* base = palette_lookups[0];
    if (fog_r || fog_g || fog_b) {
        for (int s = 0; s < num_shades; s++) {
            // Fog strength is a 16-bit fraction, 0 in the first row and below 65536 in the last.
            // With 32 levels, row 16 gives 32768, moving a component of 10 towards fog 50 to 30.
            int64 e = (int64)s * 65536 / num_shades;
            for (int j = 0; j < 256; j++) {
                const uint8* c = base_palette + 3 * remap[j];
                int r = c[0] + (int)(((int64)(fog_r - c[0]) * e) >> 16);
                int g = c[1] + (int)(((int64)(fog_g - c[1]) * e) >> 16);
                int b = c[2] + (int)(((int64)(fog_b - c[2]) * e) >> 16);
                built[s * 256 + j] = (uint8)paletteclosest(r, g, b);
            }
        }
    } else {
        // Black fog counts as no fog: each row is the base table's row looked up through remap.
        for (int s = 0; s < num_shades; s++)
            for (int j = 0; j < 256; j++) built[s * 256 + j] = base[s * 256 + remap[j]];
    }
    std::memcpy(palette_lookups[n], built, (size_t)size);
    palette_fog[n][0] = (uint8)fog_r;
    palette_fog[n][1] = (uint8)fog_g;
    palette_fog[n][2] = (uint8)fog_b;
}

void paletteshutdown() {
    // Tables that came from the cache go with the arena; only the system's are freed here.
    for (int n = 0; n < 256; n++) {
        if (palette_lookups[n] && lookup_malloced[n]) std::free(palette_lookups[n]);
        // A null slot makes shadelookupmake allocate afresh, at the size of the next palette's
        // shade count.
        palette_lookups[n] = nullptr;
        lookup_malloced[n] = false;
    }
    if (translucency_table && translucency_malloced) std::free(translucency_table);
    translucency_table = nullptr;
    translucency_malloced = false;
    palette_loaded = false;
}
