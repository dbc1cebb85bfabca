// Golden frames and drawing invariants of the classic 3D view.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/classic/scene.h"
#include "engine/start/mapload.h"
#include "tests/common/frame.h"

namespace {

// Renders small hand-built maps and checks the frames against stored hashes, or against rules such
// as no pixel left at the sentinel and no write outside the buffer or window. Most tests build a
// MapWriter and pass it with a View to draw(), which loads the world, makes a frame, renders from
// sector 0 and then adds the masked walls. Tests that need something between those steps make the
// calls themselves. The sky settings, seen bits, mirror state and visible-wall tables are globals,
// so their order of setting matters.
struct View {
    int32 x, y, z, angle, pitch;
};

// Uses the list the latest renderscene left behind, so it must follow that call and precede the
// next. Counting down draws number 0 last, over the others; with no masked walls it does nothing.
void maskedwallsdraw() {
    for (int i = num_masked_walls - 1; i >= 0; i--) drawmaskedwall(i);
}

// Reloads the map on every call, so sprites or world changes made after an earlier load do not
// belong here. The search starts in sector 0 wherever the camera stands, even outside the map.
TestFrame draw(const MapWriter& m, View v, int32 w = 320, int32 h = 200) {
    fixtureinit();
    worldload(m);
    TestFrame f = framemake(w, h);
    renderscene(v.x, v.y, v.z, v.angle, v.pitch, 0);
    maskedwallsdraw();
    return f;
}

// Sets the global sky_mode as a side effect of building the map. The mode is not kept with the
// result, so with several maps the one built last decides.
MapWriter skymoderoom(int mode, int bits = 0) {
    sky_mode = (uint8)mode;
    return skyroom(bits);
}

// The map is a function, not a finished MapWriter, so that it runs inside the test and its sky
// settings are in force when its own frame is drawn.
struct Golden {
    const char* name;
    std::function<MapWriter()> map;
    View view;
    uint64_t hash;
    bool closed; // every pixel must be drawn
};

// z grows downward, so a ceiling at -12000 lies above a floor at -3000. A full turn is 2048 and
// angle 0 looks along +x. The rooms of tworooms meet at x = 4096: edge_on stands on that line and
// looks along it, on_portal_line stands on it and looks across.
const Golden goldens[] = {
    {"closed_room", closedroom, {2048, 2048, -8192, 300, 100}, 0xf447e1a675ec7b71ull, true},
    {"portal_lower_room",
     [] { return tworooms(-12000, -3000); },
     {1500, 2048, -8192, 0, 100},
     0xa0916da23138024aull,
     true},
    {"portal_taller_room",
     [] { return tworooms(-24000, 4000); },
     {1500, 2048, -8192, 0, 100},
     0x3ee15a488e234c5full,
     true},
    {"sloped", slopedroom, {500, 1000, -12000, 256, 100}, 0x00aaac173d9a588cull, true},
    {"sloped_across", slopedroom, {2048, 500, -14000, 512, 100}, 0x853494f4271ba329ull, true},
    {"sky_linear", [] { return skymoderoom(0); }, {2048, 2048, -8192, 100, 60}, 0x96670ce9a3b88fc4ull, true},
    {"sky_angles", [] { return skymoderoom(1); }, {2048, 2048, -8192, 100, 60}, 0x757771ab1cc8ba59ull, true},
    {"sky_cosine", [] { return skymoderoom(2); }, {2048, 2048, -8192, 100, 60}, 0xb7105318826376dcull, true},
    {"sky_four_tiles",
     [] { return skymoderoom(2, 2); },
     {2048, 2048, -8192, 512, 60},
     0x59f39d1d99f258cbull,
     true},
    {"masked_wall", maskedportal, {1500, 2000, -8192, 0, 100}, 0x1086388dbd30c640ull, true},
    {"edge_on",
     [] { return tworooms(-12000, -3000); },
     {4096, 200, -8192, 512, 100},
     0x63084a6e185282c9ull,
     true},
    {"on_portal_line",
     [] { return tworooms(-12000, -3000); },
     {4096, 2048, -8192, 0, 100},
     0x1938e65d425cebeeull,
     true},
    {"in_corner", closedroom, {1, 1, -8192, 256, 100}, 0xf7dc914f61f22f47ull, true},
    {"look_down", closedroom, {2048, 2048, -8192, 0, -400}, 0x0424949a52a25383ull, true},
    {"look_up", closedroom, {2048, 2048, -8192, 0, 600}, 0x58b1a27c58a0ef03ull, true},
    {"flags", flagged, {1500, 2048, -8192, 60, 100}, 0xa397a4d41e535ed6ull, true},
    {"translucent_masked", translucentportal, {1500, 2000, -8192, 0, 100}, 0xf62587ee0c4365a1ull, true},
    {"huge_and_tiny", hugeandtiny, {2990, 2990, -10000, 256, 150}, 0x2a291b9586ba1d0cull, true},
};

} // namespace

TEST(ClassicScene, GoldenFrames) {
    for (const Golden& g : goldens) {
        // Reset before g.map() runs, because a sky map sets its own values there; the other way
        // round would wipe them.
        sky_mode = 2;
        sky_tile_bits = 0;
        MapWriter m = g.map();
        TestFrame f = draw(m, g.view);
        goldencheck(f, g.name, g.hash); // KOLTA_GOLDEN_WRITE=1 rewrites the PNGs beside this test
        if (g.closed) {
            EXPECT_EQ(sentinelcount(f), 0) << g.name;
        }
    }
    // The last golden may have changed these globals, and later tests expect the usual values.
    sky_mode = 2;
    sky_tile_bits = 0;
}

TEST(ClassicScene, MaskedFloorShowsWhatLiesBehind) {
    MapWriter m = closedroom();
    m.sectors[0].floor_flags |= SURF_MASKED;
    m.sectors[0].floor_tile = TILE_MASK;
    TestFrame f = draw(m, {2048, 2048, -8192, 300, 100});
    // Only the floor (the lower part of the frame) is left showing the sentinel, through its gaps.
    int32 upper = 0, lower = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) (y < 100 ? upper : lower) += f.pixels()[y * f.pitch + x] == SENTINEL;
    EXPECT_EQ(upper, 0);
    // The gaps must show in more than 8000 of the 32000 lower pixels, yet not in all of them, or
    // the floor was not drawn at all.
    EXPECT_GT(lower, 320 * 100 / 4);
    EXPECT_LT(lower, 320 * 100);
}

// Does not use draw(), since the smaller window has to be set between making the frame and
// rendering.
TEST(ClassicScene, NoWriteOutsideTheViewWindow) {
    const View views[] = {{2048, 2048, -8192, 300, 100},
                          {1, 1, -100, 1700, -900},
                          {4095, 4095, -16000, 900, 900},
                          {4096, 2048, -8192, 0, 100}};
    for (const View& v : views) {
        fixtureinit();
        worldload(tworooms(-12000, -3000));
        TestFrame f = framemake(320, 200);
        setviewport(40, 30, 279, 169);
        renderscene(v.x, v.y, v.z, v.angle, v.pitch, 0);
        maskedwallsdraw();
        EXPECT_TRUE(guardsintact(f));
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                bool inside = x >= 40 && x <= 279 && y >= 30 && y <= 169;
                uint8 p = f.pixels()[y * f.pitch + x];
                // Checks both directions at once: a pixel outside the window must keep the
                // sentinel, and one inside must have lost it. The window's edges, columns 40 and
                // 279 and rows 30 and 169, count as inside.
                ASSERT_EQ(p == SENTINEL, !inside) << x << "," << y << " angle " << v.angle;
            }
    }
}

// The second frame starts from whatever the first left in the renderer's globals, so state leaking
// from one frame to the next shows as a difference. Comparing memory covers the whole buffer, not
// just the visible pixels.
TEST(ClassicScene, SameFrameTwice) {
    MapWriter m = maskedportal();
    View v{1200, 1800, -7000, 77, 130};
    TestFrame a = draw(m, v, 333, 211);
    TestFrame b = draw(m, v, 333, 211);
    EXPECT_EQ(framehash(a), framehash(b));
    EXPECT_EQ(a.memory, b.memory);
}

TEST(ClassicScene, OneColumnViewStopsWhenItCloses) {
    MapWriter m = tworooms(-12000, -3000);
    TestFrame f = draw(m, {1500, 2048, -8192, 0, 100}, 1, 50);
    EXPECT_EQ(sentinelcount(f), 0);
    // In a closed room the only column must end up covered from top to bottom, which leaves no
    // column open.
    EXPECT_EQ(open_columns, 0);
    EXPECT_TRUE(guardsintact(f));
}

TEST(ClassicScene, PortalsOneWayWallsAndSeenBits) {
    // Three rooms in a row; the wall between rooms 1 and 2 is one-way from room 1.
    MapWriter m;
    roomadd(m, {{0, 0}, {4096, 0}, {4096, 1024}, {4096, 3072}, {4096, 4096}, {0, 4096}}, -16384, 0);
    roomadd(m, {{4096, 1024}, {8192, 1024}, {8192, 1536}, {8192, 2560}, {8192, 3072}, {4096, 3072}}, -16384,
            0);
    roomadd(m, 8192, 1536, 12288, 2560, -16384, 0);
    for (int pass = 0; pass < 2; pass++) {
        // Matches the walls of room 1 that lead into room 2. The flag is written in both passes
        // because they share the map, and before draw() loads it.
        for (Wall& w : m.walls)
            if (w.other_sector == 2) w.flags = pass ? WALL_ONEWAY : 0;
        // Seen bits add up from frame to frame, so room 2's bit from the first pass would spoil
        // the second if it were not cleared.
        std::memset(sector_seen, 0, sizeof sector_seen);
        std::memset(wall_seen, 0, sizeof wall_seen);
        mark_seen = true;
        TestFrame f = draw(m, {1000, 2048, -8192, 0, 100});
        mark_seen = false;
        EXPECT_TRUE(seenget(sector_seen, 0));
        EXPECT_TRUE(seenget(sector_seen, 1));
        // Seen from (1000, 2048) looking along +x, both openings line up. Room 2 is reached in
        // pass 0; in pass 1 the one-way wall stops the view and must be drawn solid, which the
        // sentinel count confirms.
        EXPECT_EQ(seenget(sector_seen, 2), pass == 0) << "pass " << pass;
        EXPECT_EQ(sentinelcount(f), 0);
        int seen_walls = 0;
        for (int w = 0; w < num_walls; w++) seen_walls += seenget(wall_seen, w);
        EXPECT_GT(seen_walls, 3);
    }
}

TEST(ClassicScene, RenderSpritesAreCappedAndKeepTheirNumbers) {
    fixtureinit();
    MapWriter m = closedroom();
    worldload(m);
    for (int i = 0; i < 1100; i++) {
        int s = spriteadd(0, 0);
        ASSERT_GE(s, 0);
        // Clears everything spriteadd filled in, the sector included, which is why the sector is
        // set again below.
        sprites[s] = {};
        // A different x for each sprite lets the check at the end tell which one a render entry
        // was copied from.
        sprites[s].x = 3000 + i;
        sprites[s].y = 2048;
        sprites[s].sector = 0;
        sprites[s].repeat_x = sprites[s].repeat_y = 8;
        sprites[s].tile = TILE_MASK;
    }
    // One behind the camera, one invisible, one with no size: none of them collected.
    sprites[0].x = 100;
    sprites[1].flags = SPR_INVISIBLE;
    sprites[2].repeat_x = 0;
    // draw() would load the map again, so the scene is rendered directly to keep the sprites added
    // above.
    TestFrame f = framemake(64, 40);
    renderscene(2048, 2048, -8192, 0, 100, 0);
    EXPECT_EQ(num_render_sprites, RENDER_SPRITE_LIMIT);
    for (int i = 0; i < num_render_sprites; i++) {
        int n = render_sprites[i].owner;
        // Owners 0 to 2 are the three sprites that must be left out. owner has to stay the index
        // into sprites even though the skipped ones shift the positions in the list.
        ASSERT_GE(n, 3);
        EXPECT_EQ(render_sprites[i].x, sprites[n].x);
    }
}

TEST(ClassicScene, WallInFrontOrdersAndCrosses) {
    fixtureinit();
    MapWriter m;
    // Loose walls: each sector holds one two-wall loop, only their lines matter here.
    auto loop = [&](int32 x1, int32 y1, int32 x2, int32 y2) {
        // The first wall's index in the whole map. The two walls name each other as next_point,
        // which closes the loop, and -1 marks them as leading nowhere.
        int w = (int)m.walls.size();
        Wall a{}, b{};
        a.x = x1, a.y = y1, a.next_point = (int16)(w + 1), a.other_wall = a.other_sector = -1;
        b.x = x2, b.y = y2, b.next_point = (int16)w, b.other_wall = b.other_sector = -1;
        m.walls.push_back(a);
        m.walls.push_back(b);
        return w;
    };
    int near = loop(1000, -500, 1000, 500), far = loop(3000, -800, 3000, 800),
        cross = loop(0, -300, 2000, 300);
    worldload(m);
    // No scene is rendered here, so the camera and the visible-wall slots that wallinfront reads
    // are filled by hand. Its arguments are slots in vw_wall, not wall numbers.
    cam_x = cam_y = 0;
    vw_wall[0] = (int16)near;
    vw_wall[1] = (int16)far;
    vw_wall[2] = (int16)cross;
    EXPECT_EQ(wallinfront(0, 1), 0); // the first is nearer
    EXPECT_EQ(wallinfront(1, 0), 1);
    // The crossing wall passes through (1000, 0), so each of the two lines has the other's ends on
    // both its sides.
    EXPECT_EQ(wallinfront(0, 2), -2); // crossing lines decide nothing
    vw_wall[3] = (int16)near;
    EXPECT_EQ(wallinfront(0, 3), -1); // the same line
    // The same walls far out, where the side products no longer fit 32 bits.
    for (int32 k : {1 << 10, 1 << 18}) {
        MapWriter big = m;
        // The camera is at the origin, so scaling keeps the order and the answers must not change.
        // The largest coordinate, 3000 << 18 = 786432000, still fits int32, but products of two
        // such values need 64 bits.
        for (Wall& w : big.walls) w.x *= k, w.y *= k;
        worldload(big);
        vw_wall[0] = (int16)near, vw_wall[1] = (int16)far, vw_wall[2] = (int16)cross;
        EXPECT_EQ(wallinfront(0, 1), 0) << k;
        EXPECT_EQ(wallinfront(1, 0), 1) << k;
        EXPECT_EQ(wallinfront(0, 2), -2) << k;
    }
}

TEST(ClassicScene, AWorldAtTheValueLimitDraws) {
    // Rooms as large as the map loader allows, heights at the limit, seen from their corners.
    const int32 L = MAP_VALUE_LIMIT;
    MapWriter m;
    roomadd(m, -L, -L, 0, L, -L, L);
    roomadd(m, 0, -L, L, L, -L / 2, L / 2);
    // The second and fourth spots lie in room 1 although draw() starts from sector 0, so a start
    // sector that does not hold the camera is tried as well.
    const int32 spots[][2] = {{-L + 300, -L + 300}, {L - 300, L - 300}, {-300, 0}, {300, L - 300}};
    for (auto& p : spots)
        for (int32 a = 0; a < 2048; a += 160)
            for (int32 z : {-L + 1000, 0, L - 1000}) {
                // Angles divisible by 3, which are 0, 480, 960, 1440 and 1920, use the pitch -400
                // and the others the usual 100.
                TestFrame f = draw(m, View{p[0], p[1], z, a, a % 3 ? 100 : -400}, 96, 60);
                ASSERT_TRUE(guardsintact(f)) << p[0] << "," << p[1] << " angle " << a;
            }
}

TEST(ClassicScene, AnyCameraStaysInsideTheFrame) {
    // Cameras anywhere: inside, on walls and corners, outside the map, at extreme pitches.
    uint32 seed = 12345;
    // Gives a value from lo to hi, both included. The lowest 8 bits are dropped because they
    // repeat quickly in this kind of generator.
    auto next = [&](int32 lo, int32 hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (int32)((seed >> 8) % (uint32)(hi - lo + 1));
    };
    const MapWriter maps[] = {tworooms(-12000, -3000), slopedroom(), maskedportal(), skymoderoom(0)};
    // Building the fourth map set sky_mode to 0, so the mode for the whole run is chosen after the
    // list.
    sky_mode = 2;
    for (int i = 0; i < 400; i++) {
        const MapWriter& m = maps[i % 4];
        // Values in braces are evaluated left to right, so the fields take the generator's numbers
        // in a fixed order.
        View v{next(-500, 9000), next(-500, 4600), next(-40000, 8000), next(0, 2047), next(-1200, 1400)};
        if (i % 7 == 0) v.x = (i % 2) ? 4096 : 0; // exactly on a wall line
        // Replaces the random view, on-wall x included, with values at the ends of int32, where
        // careless sums would overflow. i = 0 takes the lowest z and pitch and i = 50 the highest.
        if (i % 50 == 0)
            v = {INT32_MAX - i, INT32_MIN + i, i % 100 ? INT32_MAX : INT32_MIN, i,
                 i % 100 ? INT32_MAX : INT32_MIN};
        TestFrame f = draw(m, v, 1 + next(0, 200), 1 + next(0, 150));
        ASSERT_TRUE(guardsintact(f)) << i;
    }
}

// An eye on the corner of a low block (a crawl space under a ceiling mass), above the block's
// ceiling, sees the block's faces edge-on and its ceiling from behind: neither may close rows it
// does not draw, so the rows go to what lies beyond.
TEST(ClassicScene, AnEyeOnALowBlocksCornerLeavesNothingUndrawn) {
    MapWriter block;
    const std::vector<MapPoint> corner = {{3072, 3072}, {4096, 3072}, {4096, 4096}, {3072, 4096}};
    // The same four points form the hole in the outer sector and the outline of the block, so
    // their walls share corners. The block's ceiling is at -1536, well below the eye at -8192.
    mapaddsector(block, {{{0, 0}, {8192, 0}, {8192, 8192}, {0, 8192}}, corner}, -16384, 0);
    mapaddsector(block, corner, -1536, 0);
    for (Sector& sec : block.sectors) sec.ceil_tile = TILE_CEIL, sec.floor_tile = TILE_FLOOR;
    for (Wall& w : block.walls) w.tile = TILE_WALL;
    for (int32 size : {321, 160, 1001})
        for (int32 angle = 0; angle < 2048; angle += 32)
            for (int32 horizon : {20, 100, 180}) {
                TestFrame f = draw(block, {4096, 3072, -8192, angle, horizon}, size, size * 5 / 8);
                ASSERT_EQ(sentinelcount(f), 0) << size << " wide, angle " << angle << " horizon " << horizon;
            }
}

TEST(ClassicScene, MirrorReflectsTheCameraAndFlipsTheRectangle) {
    MapWriter m = tworooms(-16384, 0);
    fixtureinit();
    worldload(m);
    // Room 0's wall into sector 1 serves as the mirror; it lies on x = 4096.
    int portal = -1;
    for (int w = 0; w < (int)m.walls.size(); w++)
        if (m.walls[w].other_sector == 1) portal = w;
    ASSERT_GE(portal, 0);
    int32 x = 0, y = 0, a = 0;
    mirrorbegin(1000, 2000, -8192, 100, 100, portal, &x, &y, &a);
    // Reflection in x = 4096 takes 1000 to 8192 - 1000 = 7192 and leaves y alone; angle 100
    // becomes 1024 - 100 = 924.
    EXPECT_EQ(x, 2 * 4096 - 1000);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(a, (1024 - 100) & 2047);
    // The mirrored view through the portal: only the portal's columns are drawn, then flipped.
    TestFrame plain = framemake(320, 200);
    mirrorbegin(1000, 2000, -8192, 100, 100, portal, &x, &y, &a);
    // The reflected eye is on the far side of the portal, so rendering starts in sector 1. Without
    // mirrorfinish this frame keeps the unflipped picture for comparison.
    renderscene(x, y, -8192, a, 100, 1);
    TestFrame flipped = framemake(320, 200);
    mirrorbegin(1000, 2000, -8192, 100, 100, portal, &x, &y, &a);
    renderscene(x, y, -8192, a, 100, 1);
    mirrorfinish();
    EXPECT_TRUE(guardsintact(flipped));
    int32 drawn = 320 * 200 - sentinelcount(plain);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 320 * 200); // the columns beside the portal are left to the normal view
    EXPECT_NE(plain.memory, flipped.memory);
    mirrorfinish(); // nothing remembered any more: no effect
    std::vector<uint8> before = flipped.memory;
    // Arms the mirror without rendering, so mirrorfinish has no drawn columns to flip and the
    // frame must stay the same.
    mirrorbegin(0, 0, 0, 0, 100, portal, &x, &y, &a);
    mirrorfinish(); // armed but no scene drawn: only disarms
    EXPECT_EQ(flipped.memory, before);
    // Every column the real view sees the portal in holds the reflection, its end columns too.
    for (int32 angle : {100, 60, 1900}) {
        TestFrame real = framemake(320, 200);
        renderscene(1000, 2000, -8192, angle, 100, 0);
        // An empty range: if the portal is not among the visible walls, x1 stays above x2 and the
        // assertion below fails.
        int32 x1 = -1, x2 = -2;
        // Copied now, because the mirrored render that follows refills the visible-wall tables.
        for (int i = 0; i < num_visible_walls; i++)
            if (vw_wall[i] == portal) x1 = vw_x1[i], x2 = vw_x2[i];
        ASSERT_LE(x1, x2) << angle;
        TestFrame mirrored = framemake(320, 200);
        mirrorbegin(1000, 2000, -8192, angle, 100, portal, &x, &y, &a);
        renderscene(x, y, -8192, a, 100, 1);
        mirrorfinish();
        // Both ends are included, since a flip that is off by one would leave the sentinel in the
        // first or last column. Row 100 is the middle of the frame.
        for (int32 c = x1; c <= x2; c++)
            EXPECT_NE(mirrored.pixels()[100 * mirrored.pitch + c], SENTINEL) << angle << " " << c;
    }
}
