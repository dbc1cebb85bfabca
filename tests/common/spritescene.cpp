// Scenes of the renderers' sprite tests.
#include "tests/common/spritescene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "engine/render/render.h"
#include "engine/resource/cache.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "tests/common/voxelbytes.h"

namespace {

// The palette index of a level from 0 to 15 in a row of 16, so colour(9, 14) is 158. A higher
// level would run into the next hue.
inline uint8 colour(int hue, int level) {
    return (uint8)(hue * 16 + level);
}

// Starts the tile fully transparent (255) and clears its animation word, so offsets must be set
// after this call, as TILE_SMALL does.
uint8* spritetilemake(int t, int w, int h) {
    tile_anim[t] = 0;
    return tilemake(t, w, h, 255);
}

// Texels are stored column by column, so (x, y) is at x * height + y: in the 32 x 64 figure, (5,
// 10) is texel 330. Using the width as the stride would scramble every tile that is not square.
void spritetiles() {
    uint8* p = spritetilemake(TILE_FIGURE, 32, 64);
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 64; y++) {
            int dx = x - 16, dy = y - 10;
            // A disc of radius 8 around (16, 10) covers rows 3 to 17. The body begins at row 20,
            // which leaves two transparent rows as a neck.
            bool head = dx * dx + dy * dy < 64;
            bool body = y >= 20 && y < 50 && x >= 6 && x < 26;
            bool legs = y >= 50 && ((x >= 8 && x < 14) || (x >= 18 && x < 24));
            if (head) p[x * 64 + y] = colour(9, 14);
            // The halves differ in hue, so a horizontal flip shows in the body as well as in the
            // marker.
            if (body) p[x * 64 + y] = x < 16 ? colour(3, 13) : colour(1, 13);
            if (legs) p[x * 64 + y] = colour(7, 10);
        }
    // The marker sits in one corner only, so each combination of flips moves it to a different
    // corner.
    for (int x = 0; x < 6; x++)
        for (int y = 0; y < 6; y++) p[x * 64 + y] = colour(4, 15);

    p = spritetilemake(TILE_CARD, 64, 32);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 32; y++) {
            bool frame = x < 2 || x >= 62 || y < 2 || y >= 30;
            bool shaft = y >= 14 && y < 18 && x >= 8 && x < 48;
            // The arrowhead narrows toward column 59: at x = 48 the limit is 144 / 2 = 72, giving
            // rows 8 to 24, and at x = 59 it is 1 / 2 = 0, leaving row 16 alone.
            bool head = x >= 48 && x < 60 && (y - 16) * (y - 16) <= (60 - x) * (60 - x) / 2;
            // The frame wins over the arrow and the arrow over the background, whose level rises
            // from 6 to 9 in four bands. Every texel gets a colour, so the card has no transparent
            // part.
            p[x * 32 + y] = frame ? colour(0, 15) : (shaft || head) ? colour(12, 14) : colour(6, 6 + x / 16);
        }
    for (int x = 2; x < 8; x++)
        for (int y = 2; y < 8; y++) p[x * 32 + y] = colour(4, 15);

    p = spritetilemake(TILE_DECAL, 32, 48);
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 48; y++) {
            bool ring = (x - 16) * (x - 16) + (y - 24) * (y - 24) < 15 * 15;
            bool shaft = x >= 13 && x < 19 && y >= 14 && y < 40;
            // Halving both sides gives dx * dx <= (y - 4) * (y - 4) + 1. The added 1 makes the tip
            // three texels wide at row 4, and row 15 spans columns 5 to 27.
            bool head = y >= 4 && y < 16 && (x - 16) * (x - 16) * 2 <= (y - 4) * (y - 4) * 2 + 2;
            // The disc is written first so that the arrow covers it.
            if (ring) p[x * 48 + y] = colour(10, 9);
            if (shaft || head) p[x * 48 + y] = colour(8, 14);
        }
    for (int y = 0; y < 48; y++) p[y] = colour(4, 15);

    p = spritetilemake(TILE_STANDIN, 16, 32);
    for (int x = 0; x < 16; x++)
        for (int y = 0; y < 32; y++) p[x * 32 + y] = colour(0, 8 + (x + y) % 4);

    p = spritetilemake(TILE_SMALL, 15, 21);
    // Every fifth diagonal is transparent, which puts holes throughout a tile whose sides are not
    // powers of two.
    for (int x = 0; x < 15; x++)
        for (int y = 0; y < 21; y++) p[x * 21 + y] = (x + y) % 5 ? colour(11, 12) : 255;
    // Texel (0, 0) lies on a transparent diagonal, so the marker has to be written after the loop.
    p[0] = colour(4, 15);
    // The x offset goes in bits 8 to 15 and the y offset in bits 16 to 23. Casting -4 to uint8
    // gives 252, which keeps its sign bits out of the higher fields; the word becomes 0xFC0300.
    tile_anim[TILE_SMALL] = (3 << 8) | ((uint8)(int8)-4 << 16);
}

} // namespace

// Each level halves the one before, with the 3 cells along y rounded up to 2 in the last.
std::vector<uint8_t> boxvoxelfile() {
    return voxelfilebytes({voxelboxmip(8, 6, 12), voxelboxmip(4, 3, 6), voxelboxmip(2, 2, 3)});
}

void scenesinit() {
    fixtureinit();
    static bool done = false;
    // The fixture call above is repeated every time, but the tiles, cache and voxel below are set
    // up once per process.
    if (done) return;
    done = true;
    spritetiles();
    // Static because the cache is given this memory to work in, and it must outlast this call.
    alignas(16) static uint8 arena[1 << 20];
    initcache(arena, sizeof arena);
    voxelreset();
    std::string path =
        (std::filesystem::temp_directory_path() / ("kolta_box_" + std::to_string(::getpid()) + ".kvx"))
            .string();
    std::vector<uint8_t> bytes = boxvoxelfile();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The file goes into slot 0 while the tile takes its number from the counter, so the two agree
    // only if the counter is 0 here. A load that fails leaves the tile without this voxel.
    if (voxelload(0, path.c_str()) == 0) tile_voxel[TILE_STANDIN] = next_voxel_slot++;
    std::remove(path.c_str());
}

// Fields not set here are zero, status included. The repeat is narrowed to 8 bits, so it must stay
// at 255 or below.
Sprite spritemake(int32 x, int32 y, int32 z, int tile, int flags, int repeat, int angle, int sector) {
    Sprite s{};
    s.x = x;
    s.y = y;
    s.z = z;
    s.tile = (int16)tile;
    s.flags = (int16)flags;
    s.repeat_x = s.repeat_y = (uint8)repeat;
    s.angle = (int16)angle;
    s.sector = (int16)sector;
    return s;
}

void sceneload(const MapWriter& m, const std::vector<Sprite>& list) {
    worldload(m);
    spriteextraclear();
    for (const Sprite& s : list) {
        // Adding first links the new sprite under its sector and status; the copy below then
        // writes the same two values back, so the record still matches its lists. A sprite that
        // gets no index is dropped.
        int i = spriteadd(s.sector, s.status);
        if (i < 0) continue;
        sprites[i] = s;
    }
}

TestFrame scenedraw(const MapWriter& m, const std::vector<Sprite>& list, View v, int32 w, int32 h) {
    scenesinit();
    sceneload(m, list);
    // The frame must exist before drawing, since making it also sets the drawing target. The
    // masked pass follows the scene pass, whose results it draws over.
    TestFrame f = framemake(w, h);
    renderscene(v.x, v.y, v.z, v.angle, v.pitch, 0);
    rendermasks();
    return f;
}

SpriteScene spritescene(const char* name) {
    const int T = SPR_TRANSLUCENT, W = SPR_WALL, F = SPR_FLOOR, FX = SPR_FLIPX, FY = SPR_FLIPY;
    const View ahead{512, 2048, -8192, 0, 100};
    // Angles count 2048 to a full turn, so 1024 is half of one. In "through_portal" the far room's
    // floor is at 4000, lower than the near one at 0, and the figures have that z. In
    // "straddling_masked" the card is centred on the masked wall at x = 4096 and turned off its
    // plane, with one figure on each side.
    const SpriteScene scenes[] = {
        {"face_sprites",
         closedroom,
         {spritemake(2600, 1500, 0, TILE_FIGURE, 0, 64),
          spritemake(2600, 2600, -8192, TILE_FIGURE, SPR_CENTERED, 32),
          spritemake(1800, 2048, 0, TILE_SMALL, 0, 64), spritemake(3900, 3200, 0, TILE_FIGURE, 0, 48)},
         ahead},
        {"flipped",
         closedroom,
         {spritemake(2400, 1400, 0, TILE_FIGURE, 0, 32), spritemake(2400, 1850, 0, TILE_FIGURE, FX, 32),
          spritemake(2400, 2300, 0, TILE_FIGURE, FY, 32), spritemake(2400, 2750, 0, TILE_FIGURE, FX | FY, 32),
          spritemake(2400, 3300, -6000, TILE_CARD, W | FX, 32, 1024 - 100)},
         ahead},
        {"translucent",
         closedroom,
         {spritemake(2800, 2048, 0, TILE_FIGURE, 0, 48), spritemake(2200, 1800, 0, TILE_FIGURE, T, 48),
          spritemake(2200, 2300, 0, TILE_FIGURE, T | SPR_TRANSREVERSE, 48),
          spritemake(1900, 2900, -3000, TILE_CARD, W | T, 32, 1024)},
         ahead},
        {"wall_sprites",
         closedroom,
         {spritemake(2600, 1300, -5000, TILE_CARD, W, 48, 1024 - 200),
          spritemake(2600, 2200, -5000, TILE_CARD, W | SPR_CENTERED, 48, 0),
          spritemake(2600, 3100, -5000, TILE_CARD, W | SPR_ONESIDED, 48, 0),
          spritemake(1400, 1500, -2000, TILE_CARD, W, 64, 1024 + 300)},
         ahead},
        {"floor_sprites",
         closedroom,
         {spritemake(1500, 1400, 0, TILE_DECAL, F, 64, 0), spritemake(1500, 2700, 0, TILE_DECAL, F, 64, 512),
          spritemake(2300, 2048, 0, TILE_DECAL, F | FX, 64, 1024),
          spritemake(1500, 2048, -15000, TILE_DECAL, F | SPR_ONESIDED | FY, 64, 0),
          spritemake(2600, 2048, -15000, TILE_DECAL, F | SPR_ONESIDED, 64, 0),
          spritemake(3000, 1200, 0, TILE_DECAL, F | T, 96, 256)},
         ahead},
        {"through_portal",
         [] { return tworooms(-24000, 4000); },
         {spritemake(5200, 2048, 4000, TILE_FIGURE, 0, 96), spritemake(5600, 1150, 4000, TILE_FIGURE, 0, 48),
          spritemake(6500, 2700, -6000, TILE_CARD, W, 64, 1024 - 150, 1)},
         {1500, 2048, -8192, 0, 100}},
        {"straddling_masked",
         maskedportal,
         {spritemake(4096, 1700, -4000, TILE_CARD, W, 64, 512 + 200),
          spritemake(3500, 2500, 0, TILE_FIGURE, 0, 40), spritemake(4800, 2200, 0, TILE_FIGURE, 0, 40, 0, 1)},
         {1500, 2000, -8192, 0, 100}},
    };
    for (const SpriteScene& s : scenes)
        if (std::strcmp(s.name, name) == 0) return s;
    // A misspelt name stops the test program at once, so no test can go on with a wrong scene.
    std::fprintf(stderr, "no sprite scene %s\n", name);
    std::abort();
}
