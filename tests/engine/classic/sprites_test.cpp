// Golden frames of every sprite kind, translucency, flipping, sprites seen through portals and
// across a masked wall, and voxel objects from several angles and distances; the rules that
// decide what is drawn (near sprites, one-sided cards, voxel switches, refused voxel files);
// and random views that must stay inside the frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/render/render.h"
#include "engine/geometry/clip.h"
#include "engine/geometry/ray.h"
#include "engine/resource/voxel.h"
#include "engine/world/tables.h"
#include "tests/common/spritescene.h"

namespace {

// The sprite is taken by value, so the caller's copy keeps its shade.
Sprite shaded(Sprite s, int shade) {
    s.shade = (int8)shade;
    return s;
}

// Shared eye position, angle and pitch. Angle 0 looks along +x, so a sprite with a larger x and a
// y near 2048 stands in front of it.
const View ahead{512, 2048, -8192, 0, 100};

// A golden has no name of its own: the scene's name labels it in the check.
struct Golden {
    SpriteScene scene;
    uint64_t hash;
};

// The shared face sprites scene with its far figure shaded.
SpriteScene shadedfaces() {
    SpriteScene s = spritescene("face_sprites");
    // Relies on the far figure being entry 3 of the shared scene, so reordering that scene would
    // shade another sprite and change the hash.
    s.sprites[3] = shaded(s.sprites[3], 12);
    return s;
}

// The last three scenes circle one sprite at (2048, 2048), and each view must be turned towards it
// by hand, with 2048 angle units to a full turn. From (800, 800) that is 256, an eighth of a turn.
// From (2898, 2348) the sprite lies 850 back in x and 300 back in y, which gives 1024 + 110 =
// 1134.
std::vector<Golden> goldens() {
    return {
        {shadedfaces(), 0x3801eecdd9911addull},
        {spritescene("flipped"), 0xcd7eb130aaaf2851ull},
        {spritescene("translucent"), 0x5992dd432fcf2217ull},
        {spritescene("wall_sprites"), 0xe4945dc3ada8b235ull},
        {spritescene("floor_sprites"), 0x658f61c992dba45bull},
        {spritescene("through_portal"), 0x2897021a2067f66aull},
        {spritescene("straddling_masked"), 0x627d0589fc935ffcull},
        {{"voxel_front",
          closedroom,
          {spritemake(2048, 2048, 0, TILE_STANDIN, 0, 128, 1024)},
          {512, 2048, -8192, 0, 100}},
         0x9d190d9e18629b69ull},
        {{"voxel_diagonal",
          closedroom,
          {spritemake(2048, 2048, 0, TILE_STANDIN, 0, 128, 1024)},
          {800, 800, -9000, 256, 100}},
         0x08fe6fec7df7a6b6ull},
        {{"voxel_behind_above",
          closedroom,
          {spritemake(2048, 2048, 0, TILE_STANDIN, 0, 128, 1024)},
          {2898, 2348, -11000, 1134, 20}},
         0xb25bef7682305c9full},
    };
}

// Hash of one scene drawn at the default frame size. Two hashes can only be compared when both
// frames have the same size.
uint64_t scenehash(const MapWriter& m, const std::vector<Sprite>& list, View v) {
    TestFrame f = scenedraw(m, list, v);
    return framehash(f);
}

// Far voxels at four times their size: each distance shows its own level.
TEST(SpriteFrames, GoldenVoxelLevels) {
    MapWriter hall;
    roomadd(hall, 0, 0, 65536, 8192, -32768, 0);
    // Seen from (512, 4096) the sprites lie 3488, 13488 and 25488 units ahead and 1496 and 396 to
    // one side, then 804 to the other, so they stand apart on screen and none hides the next.
    const std::vector<Sprite> list = {spritemake(4000, 2600, 0, TILE_STANDIN, 0, 128, 1024 - 100),
                                      spritemake(14000, 3700, 0, TILE_STANDIN, 0, 128, 1024 - 100),
                                      spritemake(26000, 4900, 0, TILE_STANDIN, 0, 128, 1024 - 100)};
    const View v{512, 4096, -8192, 0, 100};
    scenesinit();
    // 65536 is the natural size. The scale is global state, as is novoxmips, so both are put back
    // before the checks; a later test would otherwise draw different voxels.
    voxel_scale[0] = 4 * 65536;
    TestFrame f = scenedraw(hall, list, v, 480, 300);
    // The same list and view again with the coarser levels switched off, so a difference between
    // the two frames comes from the choice of level alone.
    novoxmips = 1;
    TestFrame full = scenedraw(hall, list, v, 480, 300);
    novoxmips = 0;
    voxel_scale[0] = 65536;
    goldenpng(f, "voxel_levels");
    goldenpng(full, "voxel_levels_full");
    // Prints the hashes in the same form as the constants below, so that a changed value can be
    // read from the log.
    std::printf("voxel_levels 0x%016llx full 0x%016llx\n", (unsigned long long)framehash(f),
                (unsigned long long)framehash(full));
    EXPECT_EQ(framehash(f), 0x8363e6f39c3b1454ull);
    EXPECT_EQ(framehash(full), 0xbb1e92987de3f54eull);
    EXPECT_TRUE(guardsintact(f));
}

// Draws the list twice, with and without entry drop, and compares the hashes; true means the
// sprite left no trace. The list is a copy, so the erase stays local. The index must be inside the
// list.
bool samewithout(const MapWriter& m, std::vector<Sprite> with, size_t drop, View v) {
    TestFrame a = scenedraw(m, with, v);
    uint64_t ha = framehash(a);
    with.erase(with.begin() + (long)drop);
    TestFrame b = scenedraw(m, with, v);
    return ha == framehash(b);
}

} // namespace

TEST(SpriteFrames, Golden) {
    for (const Golden& g : goldens()) {
        const SpriteScene& s = g.scene;
        TestFrame f = scenedraw(s.map(), s.sprites, s.view);
        goldencheck(f, s.name, g.hash);
        // A scene inside a closed map has to paint the whole frame, so a sentinel pixel left over
        // is a hole in the picture.
        EXPECT_EQ(sentinelcount(f), 0) << s.name;
    }
}

namespace {

// The id is carried through the sort in tag_lo, which lets the test recognise a sprite after it
// has moved.
struct SortSprite {
    int id;
    int32 x, z;
    int16 status, flags;
};

struct SortCase {
    const char* name;
    std::vector<SortSprite> list;
    std::vector<int> drawn; // ids, first drawn first
};

// The camera at the origin looking along +x: depth is 256 per unit of x; tile 0 is 8 x 8, so a
// sprite of repeat 64 is 2048 z units tall (half height 1024).
std::vector<int> drawnorder(const std::vector<SortSprite>& list) {
    scenesinit();
    framemake(320, 200);
    // Sets the camera globals directly instead of rendering a scene, so spritesort sees exactly
    // the listed sprites and no visibility step can remove one first.
    cam_x = cam_y = cam_z = 0;
    cam_cos = cam_cos_range = 16384;
    cam_sin = cam_sin_range = 0;
    num_render_sprites = 0;
    for (const SortSprite& s : list) {
        Sprite& r = render_sprites[num_render_sprites++];
        r = spritemake(s.x, 0, s.z, 0, s.flags, 64);
        r.status = s.status;
        r.tag_lo = (int16)s.id;
        r.owner = (int16)s.id;
    }
    spritesort();
    std::vector<int> order;
    // The count is read again after the sort, because spritesort lowers it when it drops a sprite.
    // The array ends up nearest first and is drawn from its end: x of 100, 300 and 200 sorts to
    // ids 1, 3, 2 and draws as 2, 3, 1.
    for (int i = num_render_sprites - 1; i >= 0; i--) order.push_back(render_sprites[i].tag_lo);
    return order;
}

} // namespace

TEST(SpriteOrder, SortAndTieRules) {
    const int FL = SPR_FLOOR, WL = SPR_WALL, C = SPR_CENTERED;
    // At equal depth status decides first, then distance in height from the eye at z 0. A standing
    // sprite is measured at its middle, 1024 above its z: z 2900 gives 1876, which is less than
    // the centred sprite's 2000, so the centred one is drawn first. A middle within 1024 counts as
    // 0, as with z 1500, whose middle is at 476. In the last case x 4 is depth 1024 and is
    // dropped, while x 5 is 1280 and stays.
    const SortCase cases[] = {
        {"far to near", {{1, 100, 0, 0, 0}, {2, 300, 0, 0, 0}, {3, 200, 0, 0, 0}}, {2, 3, 1}},
        {"equal depth: the height farther from the eye first",
         {{1, 100, 5000, 0, 0}, {2, 100, 20000, 0, 0}},
         {2, 1}},
        {"equal depth: within half its height of the eye counts as at the eye",
         {{1, 100, 1500, 0, 0}, {2, 100, -3000, 0, 0}},
         {2, 1}},
        {"equal depth: a centred sprite keys on its z",
         {{1, 100, -2000, 0, C}, {2, 100, 2900, 0, 0}},
         {1, 2}},
        {"equal depth: a floor sprite keys on its z", {{1, 100, 600, 0, FL}, {2, 100, 3000, 0, 0}}, {2, 1}},
        {"equal depth: the lower status last, whatever the heights",
         {{1, 100, 0, 2, 0}, {2, 100, 30000, 5, 0}},
         {2, 1}},
        {"equal depth: status after height",
         {{1, 100, 9000, 1, 0}, {2, 100, 3000, 1, 0}, {3, 100, 20000, 0, 0}},
         {1, 2, 3}},
        {"a face sprite at depth 1024 or nearer is dropped; cards stay",
         {{1, 4, 0, 0, 0}, {2, 4, 0, 0, WL}, {3, 4, 0, 0, FL}, {4, 5, 0, 0, 0}, {5, -50, 0, 0, 0}},
         {4, 2, 3}},
    };
    for (const SortCase& c : cases) EXPECT_EQ(drawnorder(c.list), c.drawn) << c.name;

    // Many sprites: every adjacent pair is drawn far before near.
    std::mt19937 rng(7);
    std::vector<SortSprite> many;
    // The smallest x is 10, or depth 2560, so no sprite is dropped as too near and the size check
    // below can ask for all of them. The id equals the index, so the result can be looked up in
    // the list again.
    for (int i = 0; i < 1000; i++) many.push_back({i, 10 + (int32)(rng() % 5000), 0, 0, 0});
    std::vector<int> order = drawnorder(many);
    ASSERT_EQ(order.size(), many.size());
    // Equal x values can occur among the random ones, hence greater or equal.
    for (size_t i = 1; i < order.size(); i++) EXPECT_GE(many[order[i - 1]].x, many[order[i]].x);
}

TEST(SpriteOrder, MaskedWallsInterleave) {
    const MapWriter m = maskedportal();
    const View v{1500, 2000, -8192, 0, 100};
    TestFrame bare = scenedraw(m, {}, v);
    // The frame without sprites tells which pixels belong to the bars, and serves as the reference
    // for both rounds.
    std::vector<uint8> wall(bare.pixels(), bare.pixels() + bare.pitch * bare.height);
    for (bool behind : {true, false}) {
        // The masked wall stands at x 4096 between the two sectors. The sprite at 5000 is
        // therefore in sector 1 behind it, and the one at 3600 is in sector 0 in front.
        Sprite s = behind ? spritemake(5000, 2048, 0, TILE_FIGURE, 0, 128, 0, 1)
                          : spritemake(3600, 2048, 0, TILE_FIGURE, 0, 128);
        TestFrame f = scenedraw(m, {s}, v);
        int bars_kept = 0, bars_covered = 0, changed = 0;
        for (int32 i = 0; i < f.pitch * f.height; i++) {
            if (f.pixels()[i] != wall[i]) changed++;
            // Sixteen palette entries make one colour row, so row 12 is the indexes 192 to 207.
            if (wall[i] / 16 != 12) continue; // the bars of the masked wall
            (f.pixels()[i] == wall[i] ? bars_kept : bars_covered)++;
        }
        // Without this check the round behind the wall would also pass if the sprite were not
        // drawn at all, since it would then cover no bars.
        EXPECT_GT(changed, 300) << behind;
        if (behind)
            EXPECT_EQ(bars_covered, 0);
        else
            EXPECT_GT(bars_covered, 50);
    }
}

TEST(SpriteVisibility, HiddenSpritesDrawNothing) {
    const MapWriter m = closedroom();
    // One-sided wall card seen from behind; one-sided floor decal seen from its hidden side;
    // face sprite too near; zero repeat; invisible sprite.
    Sprite zero = spritemake(2600, 2048, 0, TILE_FIGURE, 0, 64);
    zero.repeat_y = 0;
    // The near figure stands 3 units ahead of the eye, which is depth 768 and under the limit of
    // 1024 for face sprites.
    const Sprite hidden[] = {
        spritemake(2600, 2048, -4000, TILE_CARD, SPR_WALL | SPR_ONESIDED, 48, 0),
        spritemake(2000, 2048, -15000, TILE_DECAL, SPR_FLOOR | SPR_ONESIDED, 64, 0),
        spritemake(1500, 2048, 0, TILE_DECAL, SPR_FLOOR | SPR_ONESIDED | SPR_FLIPY, 64, 0),
        spritemake(ahead.x + 3, 2048, -4000, TILE_FIGURE, 0, 64),
        zero,
        spritemake(2600, 2048, 0, TILE_FIGURE, SPR_INVISIBLE, 64),
    };
    const Sprite marker = spritemake(3000, 1000, 0, TILE_FIGURE, 0, 32);
    // The hidden sprite is entry 1, so the marker is present in both frames. The pointer
    // difference prints the index of the case that failed.
    for (const Sprite& s : hidden) EXPECT_TRUE(samewithout(m, {marker, s}, 1, ahead)) << &s - hidden;
    // The two-sided card seen from behind does show, mirrored.
    EXPECT_FALSE(
        samewithout(m, {marker, spritemake(2600, 2048, -4000, TILE_CARD, SPR_WALL, 48, 0)}, 1, ahead));
}

// A one-sided floor sprite is one surface with one rule: from the side it is drawn on it stops
// rays, is a floor or ceiling to stand under or on, and blocks movement; from the other side it
// is neither seen nor felt. Unflipped it shows from above, flipped from below.
TEST(SpriteVisibility, OneSidedFloorSpritesAreSolidWhereTheyAreDrawn) {
    const MapWriter m = closedroom();
    const Sprite marker = spritemake(3000, 1000, 0, TILE_FIGURE, 0, 32);
    const int32 z = -8000;
    for (int flip : {0, SPR_FLIPY})
        for (int32 dz : {-3000, 3000}) { // the eye above, then below
            // z grows downwards, so the eye at -8000 - 3000 = -11000 is above the decal.
            const bool above = dz < 0;
            const Sprite decal = spritemake(
                2000, 2048, z, TILE_DECAL, SPR_FLOOR | SPR_ONESIDED | SPR_BLOCK | SPR_STOPRAYS | flip, 64, 0);
            const View eye{200, 2048, z + dz, 0, 100};
            // Visibility is measured from the picture first, and then serves as the expected
            // answer for the ray, the height query and the movement below, so the four cannot
            // drift apart unnoticed.
            const bool drawn = !samewithout(m, {marker, decal}, 1, eye);
            EXPECT_EQ(drawn, above != bool(flip)) << flip << " " << dz;

            // Loads the map afresh so that the decal is its only sprite; the marker was needed
            // only for the drawing.
            worldload(m);
            const int idx = spriteadd(0, 0);
            sprites[idx] = decal;
            int16 hs, hw, hp;
            int32 hx, hy, hz;
            // The direction is the offset from the eye to the decal's centre: 200 + 1800 = 2000 in
            // x, and -dz brings the height back to z.
            raycast(eye.x, eye.y, eye.z, 0, 1800, 0, -dz, &hs, &hw, &hp, &hx, &hy, &hz,
                    (uint32)SPR_STOPRAYS << 16);
            EXPECT_EQ(hp == idx, drawn) << "raycast " << flip << " " << dz;

            int32 cz, ch, fz, fh;
            // A point 100 units from the decal, on the same side as the eye.
            const int32 near = z + (above ? -100 : 100);
            zrangeat(2000, 2048, near, 0, &cz, &ch, &fz, &fh, 128, (uint32)SPR_BLOCK << 16);
            // From above, the decal can only be the floor underfoot; from below, only the ceiling
            // overhead. So a different result is examined on each side.
            EXPECT_EQ((above ? fh : ch) == HIT_SPRITE + idx, drawn) << "zrangeat " << flip << " " << dz;

            int32 x = 1400, y = 2048;
            int16 sect = 0;
            const int32 hit =
                slidemove(&x, &y, near, &sect, 600 << 14, 0, 128, 1024, 1024, (uint32)SPR_BLOCK << 16);
            EXPECT_EQ((hit & 0xffff) == HIT_SPRITE + idx, drawn) << "slidemove " << flip << " " << dz;
            // Unhindered, the move of 600 from x 1400 would reach 2000. Ending short of 1744 shows
            // that the decal really stopped it, beyond the hit code alone.
            EXPECT_EQ(x < 2000 - 256, drawn) << "slidemove " << flip << " " << dz;
        }
}

TEST(SpriteVisibility, SeenBitsAndPolygonalHandOver) {
    const MapWriter m = closedroom();
    const std::vector<Sprite> list = {spritemake(2600, 1500, 0, TILE_FIGURE),
                                      spritemake(514, 2048, -4000, TILE_FIGURE),
                                      spritemake(2600, 2500, 0, TILE_DECAL, SPR_FLOOR)};
    // The seen bits are global and survive from earlier drawing, so they are cleared before
    // marking is switched on for this one scene.
    std::fill(std::begin(sprite_seen), std::end(sprite_seen), 0);
    scenesinit();
    mark_seen = true;
    scenedraw(m, list, ahead);
    mark_seen = false;
    EXPECT_TRUE(seenget(sprite_seen, 0));
    EXPECT_FALSE(seenget(sprite_seen, 1)); // too near to draw
    EXPECT_TRUE(seenget(sprite_seen, 2));

    // A polygonal mode hands every sprite, sorted, to the renderer registered for it.
    static std::vector<int> handed;
    handed.clear();
    Renderer poly{};
    poly.drawsprite = [](int i) { handed.push_back(render_sprites[i].owner); };
    TestFrame f = framemake(320, 200);
    worldload(m);
    for (const Sprite& s : list) sprites[spriteadd(0, 0)] = s;
    renderscene(ahead.x, ahead.y, ahead.z, ahead.angle, ahead.pitch, 0);
    renderregister(RENDER_POLYFLAT, &poly);
    // The mode changes only after renderscene, so the classic renderer collects the sprites and
    // rendermasks alone takes the polygonal path. The renderer is a local, so it is unregistered
    // before the test returns.
    rendermode = RENDER_POLYFLAT;
    rendermasks();
    rendermode = RENDER_CLASSIC;
    renderregister(RENDER_POLYFLAT, nullptr);
    // Sprite 1 is too near and is dropped. The other two share x 2600 and so tie in depth; the
    // floor sprite's z 0 is farther from the eye's height than the middle of the standing figure,
    // so it goes first.
    EXPECT_EQ(handed, (std::vector<int>{2, 0}));
    EXPECT_EQ(num_render_sprites, 0);
}

TEST(SpriteVoxels, SwitchesAndLevels) {
    const MapWriter m = closedroom();
    const View v{512, 2048, -8192, 0, 100};
    const Sprite standin = spritemake(2048, 2048, 0, TILE_STANDIN, 0, 128, 1024);
    scenesinit();
    // The comparisons below mean nothing unless this tile is bound to voxel slot 0, so the test
    // stops here if it is not.
    ASSERT_EQ(tile_voxel[TILE_STANDIN], 0);
    const uint64_t voxel = scenehash(m, {standin}, v);
    usevoxels = 0;
    const uint64_t flat = scenehash(m, {standin}, v);
    usevoxels = 1;
    EXPECT_NE(voxel, flat);
    // The sprite's own opt-out draws the flat tile too.
    scenesinit();
    worldload(m);
    spriteextraclear();
    // Built by hand because the opt-out must be set after the sprite is added and before the scene
    // is rendered. The first sprite on a freshly loaded map gets index 0, which the next line
    // relies on.
    sprites[spriteadd(0, 0)] = standin;
    sprite_extra[0].extra_flags = 1;
    TestFrame f = framemake(320, 200);
    renderscene(v.x, v.y, v.z, v.angle, v.pitch, 0);
    rendermasks();
    EXPECT_EQ(framehash(f), flat);
    spriteextraclear();
    // A voxel-kind sprite names its slot in its tile field.
    Sprite kind3 = standin;
    kind3.flags = SPR_VOXEL;
    kind3.tile = 0;
    TestFrame k = scenedraw(m, {kind3}, v);
    EXPECT_EQ(framehash(k), voxel);
    kind3.tile = 1; // an empty slot draws nothing
    TestFrame none = scenedraw(m, {kind3}, v);
    TestFrame bare = scenedraw(m, {}, v);
    EXPECT_EQ(framehash(none), framehash(bare));

    // Far away the coarser levels are drawn, unless novoxmips asks for full detail.
    MapWriter hall;
    roomadd(hall, 0, 0, 65536, 4096, -16384, 0);
    const Sprite far = spritemake(14000, 2048, 0, TILE_STANDIN, 0, 128, 1024);
    voxel_scale[0] = 4 * 65536;
    const uint64_t mipped = scenehash(hall, {far}, v);
    novoxmips = 1;
    const uint64_t full = scenehash(hall, {far}, v);
    voxel_scale[0] = 65536;
    // The scale is back to normal here but novoxmips is still set. Matching the first hash shows
    // that a near voxel already uses full detail, so the switch matters only far away.
    const uint64_t nearfull = scenehash(m, {standin}, v);
    novoxmips = 0;
    EXPECT_NE(mipped, full);
    EXPECT_EQ(nearfull, voxel);
}

TEST(SpriteFrames, RandomViewsStayInsideTheFrame) {
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) {
        // Both ends are included. The sum is done in 64 bits because a range such as -0x7fffffff
        // to 0x7fffffff holds 4294967295 values, more than int can count.
        return (int)((int64)lo + (int64)(rng() % (uint64_t)((int64)hi - lo + 1)));
    };
    const MapWriter m = maskedportal();
    // The list ends with a large tile number and a negative one, so the drawing code also meets
    // numbers that are not ordinary tiles.
    const int tiles[] = {TILE_FIGURE, TILE_CARD, TILE_DECAL, TILE_STANDIN, TILE_SMALL, TILE_ODD, 9300, -5};
    for (int round = 0; round < 60; round++) {
        std::vector<Sprite> list;
        for (int i = 0; i < 40; i++) {
            int32 x = pick(-200, 8400), y = pick(-200, 4300);
            Sprite s = spritemake(x, y, pick(-30000, 8000), tiles[pick(0, 7)], pick(0, 0x3ff), pick(1, 255),
                                  pick(-4096, 4096), x > 4096 ? 1 : 0);
            s.repeat_y = (uint8)pick(1, 255);
            s.offset_x = (int8)pick(-128, 127);
            s.offset_y = (int8)pick(-128, 127);
            s.shade = (int8)pick(-128, 127);
            list.push_back(s);
        }
        // A new scale is set in every third round and stays for the two that follow, so extreme
        // voxel sizes meet several lists and views.
        if (round % 3 == 0) voxel_scale[0] = pick(1, 0x7fffffff);
        View v{pick(50, 8100), pick(1100, 3000), pick(-16000, -100), pick(0, 2047), pick(-300, 500)};
        if (v.x > 4096 && (v.y < 1030 || v.y > 3066)) v.y = 2048;
        // Frames go down to a single pixel in width or height, where rounding at the edges has the
        // least room.
        const int32 w = pick(1, 400), h = pick(1, 300);
        TestFrame f = scenedraw(m, list, v, w, h);
        // The seed is fixed, so the printed round can be reached again by running the test once
        // more.
        ASSERT_TRUE(guardsintact(f)) << round;
    }
    voxel_scale[0] = 65536;

    // A huge room with sprites anywhere, some at extreme heights, and the camera anywhere in it.
    MapWriter huge;
    roomadd(huge, -4000000, -4000000, 4000000, 4000000, -1000000, 1000000);
    for (int round = 0; round < 40; round++) {
        // Gives -3999500 to 3999499, which keeps the camera at least 500 units inside the room's
        // walls at 4000000.
        auto far = [&] { return (int32)(rng() % 7999000u) - 3999500; };
        std::vector<Sprite> list;
        View v{far(), far(), pick(-999000, 999000), pick(0, 2047), pick(-300, 500)};
        for (int i = 0; i < 30; i++) {
            // The first fifteen sprites may be anywhere; the rest are within 20000 units of the
            // camera, so that some are likely to be large on screen.
            int32 x = i < 15 ? far() : v.x + pick(-20000, 20000),
                  y = i < 15 ? far() : v.y + pick(-20000, 20000);
            // The first fifteen heights span nearly all of int32, so their distance from the
            // camera's z can exceed 32 bits.
            Sprite s = spritemake(x, y, i < 15 ? pick(-0x7fffffff, 0x7fffffff) : v.z + pick(-20000, 20000),
                                  tiles[pick(0, 7)], pick(0, 0x3ff), pick(1, 255), pick(0, 2047));
            s.repeat_y = (uint8)pick(1, 255);
            list.push_back(s);
        }
        TestFrame f = scenedraw(huge, list, v, 160, 100);
        ASSERT_TRUE(guardsintact(f)) << round;
    }
}
