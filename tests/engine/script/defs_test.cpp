// The definitions file: every directive and block once, with the state it leaves and every
// message it prints; includes (missing and cyclic), defines, and damaged files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/poly/model/model.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/resource/cache.h"
#include "engine/resource/voxel.h"
#include "engine/script/defs.h"
#include "tests/common/modelfixture.h"
#include "tests/common/scratch.h"
#include "tests/common/scriptmessages.h"
#include "tests/common/voxelbytes.h"

namespace {

// One definitions script with everything it should cause. The text is written to t.def and loaded,
// the messages must match in number, wording and order, and check then looks at the tables the
// load filled. Most texts mix valid lines with faulty ones, so a case also shows that reading goes
// on after an error and that the faulty line left nothing behind. Each case starts from resetall,
// which lets the checks use fixed model numbers and voxel slots.
struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> messages;
    std::function<void()> check;
};

// Brings models, replacements, voxels and symbols back to their starting state, so a define such
// as WALL in one case cannot change the numbers read in the next. The cache is set up on the first
// call only, and its arena is static because the cache keeps using it.
void resetall() {
    alignas(16) static uint8 arena[1 << 20];
    static bool cache = false;
    if (!cache) initcache(arena, sizeof arena);
    cache = true;
    modelsreset();
    replacementsreset();
    voxelreset();
    next_voxel_slot = 2; // the game's own two voxels come first
    symbolsclear();
}

// The frame order gives the indices the checks rely on: stand is 0, run1 is 1, run2 is 2 and run3
// is 3. The file inc.def includes itself, which provides the cyclic include.
void writefixtures() {
    writebytes("fx.md2", md2bytes(fixturemodel({"stand", "run1", "run2", "run3"})));
    writebytes("fx.md3", md3bytes(fixturemodel({"stand", "run1", "run2", "run3"}, 2)));
    writebytes("vx.kvx", voxelfilebytes({voxelboxmip(2, 2, 2)}));
    writebytes("inc.def", bytesof("define INC 5\n#include \"inc.def\"\n"));
}

const Model* model(int n) {
    const Model* m = modelget(n);
    EXPECT_NE(m, nullptr) << "model " << n;
    return m;
}

// Passing -1 for all three states that the tile has no model assigned.
void expecttile(int tile, int m, int skin, int frame) {
    EXPECT_EQ(tile_model[tile].model, m) << "tile " << tile;
    EXPECT_EQ(tile_model[tile].skin, skin) << "tile " << tile;
    EXPECT_EQ(tile_model[tile].frame, frame) << "tile " << tile;
}

// The message for a word that is no directive. When a directive gives up early, the rest of its
// line is read as new directives and each word earns one of these: a block whose model failed to
// load leaves "{ scale 2 }" behind, which makes four.
std::string err(int line) {
    return "Error on line t.def:" + std::to_string(line) + ".\n";
}

std::vector<Case> cases() {
    return {
        {"include",
         "include \"inc.def\"\ninclude \"missing.def\"\ndefinetint INC 1 2 3 0\n",
         {"Warning: Not including inc.def again on line inc.def:2: it is already being read\n",
          "Warning: Failed including missing.def on line t.def:2\n"},
         [] {
             // The tint landing in entry 5 proves that INC was defined before the nested include
             // was refused, and that the main file was read on after both warnings.
             EXPECT_EQ(tints[5].red, 1);
             EXPECT_EQ(tints[5].blue, 3);
         }},
        {"define",
         "#define WALL 1000\ndefine wall 7\ndefinetexture WALL 0 0 0 0 0 \"w.png\"\n",
         {"Warning: Symbol wall was NOT redefined to 7 on line t.def:2\n"},
         [] {
             // Symbols ignore letter case, so "wall" collides with WALL. The first value stays,
             // and the texture goes to tile 1000 instead of 7.
             const ReplacementRecord* r = replacementfind(1000, 0, 0);
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->file, "w.png");
         }},
        {"definetexture",
         "definetexture 48 3 0 0 0 0 \"a.png\"\ndefinetexture 9216 0 0 0 0 0 \"a.png\"\n"
         "definetexture 5 256 0 0 0 0 \"a.png\"\ndefinetexture 5 0 x 0 0 0 \"a.png\"\ndefinetexture 5 0 1",
         {"Invalid tile number on line t.def:2\n", "Invalid palette number on line t.def:3\n",
          "Error on line t.def:4: expecting int, got \"x\"\n", err(4), err(4), err(4), err(4),
          "Error on line t.def:5: unexpected eof\n"},
         [] {
             ASSERT_NE(replacementfind(48, 3, 0), nullptr);
             EXPECT_EQ(replacementfind(48, 4, 0), nullptr);
             EXPECT_EQ(replacementfind(5, 0, 0), nullptr);
         }},
        {"defineskybox",
         "defineskybox 89 0 0 ft.png rt.png bk.png lf.png up.png dn.png\ndefineskybox 93 0 0 a b c",
         {"Error on line t.def:2: unexpected eof\n"},
         [] {
             // A third argument of 0 asks for a plain texture, a non-zero one for a skybox. Faces
             // keep the order of the directive, from ft at 0 to dn at 5.
             const ReplacementRecord* r = replacementfind(89, 0, 1);
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->faces[0], "ft.png");
             EXPECT_EQ(r->faces[5], "dn.png");
             EXPECT_EQ(replacementfind(89, 0, 0), nullptr); // a skybox is not a texture
             // The file ended after three of the six faces, so no partly filled record may be
             // left.
             EXPECT_EQ(replacementfind(93, 0, 1), nullptr);
         }},
        {"definetint",
         "definetint 3 300 -5 128 7\ndefinetint 256 1 1 1 0\n",
         {"Invalid palette number on line t.def:2\n"},
         [] {
             // Colour parts are clamped, 300 to 255 and -5 to 0, while a palette number out of
             // range is refused. Only the two low bits of the effects stay: 7 becomes 3.
             EXPECT_EQ(tints[3].red, 255);
             EXPECT_EQ(tints[3].green, 0);
             EXPECT_EQ(tints[3].blue, 128);
             EXPECT_EQ(tints[3].effects, 3);
         }},
        {"definemodel",
         "definemodel \"fx.md2\" 2.5 4\ndefinemodel \"none.md2\" 1 0\ndefinemodel \"fx.md2\" big 0\n",
         {"Failure loading MD2/MD3 model \"none.md2\" on line t.def:2\n",
          "Error on line t.def:3: expecting float, got \"big\"\n", err(3)},
         [] {
             // Neither failing line adds a model: not the missing file, nor the scale "big", whose
             // trailing 0 is then reported as an unknown word.
             ASSERT_EQ(modelcount(), 1);
             EXPECT_FLOAT_EQ(model(0)->scale, 2.5f);
             EXPECT_EQ(model(0)->shade, 4);
             EXPECT_FLOAT_EQ(model(0)->z_offset, 0.0f);
         }},
        {"definemodelframe",
         "definemodelframe \"run1\" 1 1\ndefinemodel \"fx.md2\" 1 0\ndefinemodelframe \"run1\" 20 10\n"
         "definemodelframe \"RUN1\" 5 5\ndefinemodelframe \"stand\" 9215 9300\n",
         {"Warning: Ignoring frame definition on line t.def:1.\n",
          "Warning: backwards tile range on line t.def:3\n", "Invalid frame name on line t.def:4\n",
          "Invalid tile number on line t.def:5\n"},
         [] {
             // The backwards range 20 to 10 is swapped after its warning. Frame names, unlike
             // symbols, must match in letter case, so "RUN1" is refused and tile 5 stays free.
             for (int t = 10; t <= 20; t++) expecttile(t, 0, 0, 1);
             expecttile(9, -1, -1, -1);
             expecttile(5, -1, -1, -1);
             // The range 9215 to 9300 is applied tile by tile: the last valid tile keeps its
             // frame, and the first invalid one ends the range with a single message.
             expecttile(9215, 0, 0, 0);
         }},
        {"definemodelanim",
         "definemodelanim a b 1 0\ndefinemodel \"fx.md3\" 1 0\ndefinemodelanim run1 run3 10 1\n"
         "definemodelanim walk run3 10 0\ndefinemodelanim run1 walk 10 0\ndefinemodelanim run3 run1 10 0\n"
         "definemodelanim run1 run2 1e30 0\n",
         {"Warning: Ignoring animation definition on line t.def:1.\n",
          "Invalid starting frame name on line t.def:4\n", "Invalid ending frame name on line t.def:5\n",
          "Invalid ending frame name on line t.def:6\n", "Invalid animation speed on line t.def:7\n"},
         [] {
             // Of the six definitions only run1 to run3 is kept. The others come before any model,
             // name an unknown frame, end on a frame before their start, or have a speed out of
             // range.
             ASSERT_EQ(model(0)->anims.size(), 1u);
             const ModelAnim& a = model(0)->anims[0];
             EXPECT_EQ(a.first, 1);
             EXPECT_EQ(a.last, 3);
             EXPECT_EQ(a.speed, 655); // floor(10 x 65.536)
             EXPECT_EQ(a.flags, 1);
         }},
        {"definemodelskin and selectmodelskin",
         "definemodelskin 0 x.png\ndefinemodel \"fx.md2\" 1 0\ndefinemodelskin 0 a.png\n"
         "definemodelframe run1 1 1\ndefinemodelskin 0 b.png\ndefinemodelskin 5 c.png\nselectmodelskin 7\n"
         "definemodelframe run2 2 2\ndefinemodelskin 256 d.png\ndefinemodelskin 0 \"\"\nselectmodelskin "
         "nine\n",
         {"Invalid palette number on line t.def:9\n", "Invalid skin filename on line t.def:10\n",
          "Error on line t.def:11: expecting symbol, got \"nine\"\n"},
         [] {
             // A skin defined after a frame starts the next skin number. So a.png is 0, the frame
             // for tile 1 uses it, and b.png becomes 1; c.png follows with no frame between and
             // shares that number under palette 5.
             const std::vector<ModelSkin>& s = model(0)->skins;
             ASSERT_EQ(s.size(), 3u);
             EXPECT_EQ(s[0].file, "a.png");
             EXPECT_EQ(s[0].skin, 0);
             EXPECT_EQ(s[1].file, "b.png");
             EXPECT_EQ(s[1].skin, 1);
             EXPECT_EQ(s[2].file, "c.png");
             EXPECT_EQ(s[2].skin, 1);
             EXPECT_EQ(s[2].palette, 5);
             expecttile(1, 0, 0, 1);
             // The number set by selectmodelskin goes to the frames that follow, even though no
             // skin 7 was defined.
             expecttile(2, 0, 7, 2);
         }},
        {"definevoxel and definevoxeltiles",
         "definevoxeltiles 1 2\ndefinevoxel \"vx.kvx\"\ndefinevoxeltiles 30 20\ndefinevoxeltiles 9000 9216\n"
         "definevoxel \"none.kvx\"\n",
         {"Warning: Ignoring voxel tiles definition on line t.def:1.\n",
          "Warning: backwards tile range on line t.def:3\n", "Invalid tile range on line t.def:4\n",
          "Failure loading voxel file \"none.kvx\" on line t.def:5\n"},
         [] {
             // The first voxel takes slot 2. The file that failed to load must not use up a slot,
             // so the counter stops at 3.
             EXPECT_EQ(next_voxel_slot, 3);
             EXPECT_NE(voxel_data[2][0], nullptr);
             for (int t = 20; t <= 30; t++) EXPECT_EQ(tile_voxel[t], 2);
             EXPECT_EQ(tile_voxel[19], -1);
             // A voxel range reaching past the last tile is refused as a whole, unlike a model
             // frame range, which keeps its valid part.
             EXPECT_EQ(tile_voxel[9000], -1);
         }},
        {"model block",
         "model \"fx.md3\" {\n scale 2 shade 3 zadd 1.5\n skin { pal 0 file \"s0.png\" }\n"
         " skin { pal 2 file \"s2.png\" }\n frame { name \"run1\" tile0 100 tile1 101 }\n"
         " frame { frame stand tile 102 }\n skin { file \"s1.png\" } whatever\n"
         " anim { frame0 run1 frame1 run3 fps 10 flags 1 }\n"
         " hud { tile 102 xadd 1 yadd 2 zadd 3 angadd 2560 nobob flipped }\n hud { tile0 8 tile1 7 hide "
         "nodepth }\n}\n"
         "definemodelframe run2 103 103\n",
         {"Warning: backwards tile range on line t.def:10\n"},
         [] {
             // The stray word "whatever" inside the block is passed over without a message,
             // whereas an unknown word outside a block is an error.
             const Model* m = model(0);
             EXPECT_FLOAT_EQ(m->scale, 2.0f);
             EXPECT_EQ(m->shade, 3);
             EXPECT_FLOAT_EQ(m->z_offset, 1.5f);
             ASSERT_EQ(m->skins.size(), 3u);
             // Two skins in a row share number 0 under different palettes. The one after the
             // frames moves on to 1, the same rule as for the single directives.
             EXPECT_EQ(m->skins[1].palette, 2);
             EXPECT_EQ(m->skins[1].skin, 0);
             EXPECT_EQ(m->skins[2].skin, 1);
             expecttile(100, 0, 0, 1);
             expecttile(101, 0, 0, 1);
             expecttile(102, 0, 0, 0);
             expecttile(103, 0, 0, 2); // skin numbering starts again after the block
             ASSERT_EQ(m->anims.size(), 1u);
             EXPECT_EQ(m->anims[0].flags, 1);
             // The first index picks the flipped set, so the entry for tile 102 in set 0 must stay
             // untouched.
             const ModelHud& h = model_hud[1][102];
             EXPECT_FLOAT_EQ(h.x, 1);
             EXPECT_FLOAT_EQ(h.y, 2);
             EXPECT_FLOAT_EQ(h.z, 3);
             // The 2048 bit is also there when a hud block gives no angle, as the faults case
             // shows for tile 9215. That tells a defined entry from an untouched one, whose angle
             // is 0.
             EXPECT_EQ(h.angle, 512 | 2048);
             EXPECT_EQ(h.flags, HUD_NOBOB | HUD_FLIPPED);
             EXPECT_EQ(model_hud[0][102].angle, 0);
             // Tiles 8 to 7 are swapped after the warning, so both ends of the range get the
             // flags.
             EXPECT_EQ(model_hud[0][7].flags, HUD_HIDE | HUD_NODEPTH);
             EXPECT_EQ(model_hud[0][8].flags, HUD_HIDE | HUD_NODEPTH);
         }},
        {"model block faults",
         "model \"fx.md2\" {\n frame { name run1 }\n frame { name run1 tile0 5 }\n anim { frame1 run3 }\n"
         " anim { frame0 run1 }\n skin { pal 1 }\n hud { }\n hud { tile0 3 }\n hud { tile0 9215 tile1 9217 "
         "}\n"
         " frame { name nothere tile 6 }\n frame { name run1 tile -1 }\n}\n",
         {"Error: missing 'first tile number' for frame definition near line t.def:2\n",
          "Error: missing 'last tile number' for frame definition near line t.def:3\n",
          "Error: missing 'start frame' for anim definition near line t.def:4\n",
          "Error: missing 'end frame' for anim definition near line t.def:5\n",
          "Error: missing 'skin filename' for skin definition near line t.def:6\n",
          "Error: missing 'first tile number' for hud definition near line t.def:7\n",
          "Error: missing 'last tile number' for hud definition near line t.def:8\n",
          "Invalid tile number on line t.def:9\n", "Invalid frame name on line t.def:10\n",
          "Invalid tile number on line t.def:11\n"},
         [] {
             // The hud range 9215 to 9217 sets its one valid tile before the invalid one stops it.
             // In this block each faulty part reports only the first thing it lacks.
             EXPECT_EQ(model_hud[0][9215].angle, 2048);
             EXPECT_TRUE(model(0)->anims.empty());
             // A frame given tile0 without tile1 is dropped and not taken as a range of one tile.
             expecttile(5, -1, -1, -1);
         }},
        {"model block whose model is missing",
         "model \"none.md3\" { scale 2 }\n",
         {"Failure loading MD2/MD3 model \"none.md3\" on line t.def:1\n", err(1), err(1), err(1), err(1)},
         [] { EXPECT_EQ(modelcount(), 0); }},
        {"voxel block",
         "voxel \"vx.kvx\" { tile 40 tile 9216 tile0 52 tile1 50 scale 0.5 }\ndefinevoxeltiles 1 1\n"
         "voxel \"vx.kvx\" { scale -1 tile0 9000 tile1 9999 }\n",
         {"Invalid tile number on line t.def:1\n", "Warning: backwards tile range on line t.def:1\n",
          "Warning: Ignoring voxel tiles definition on line t.def:2.\n",
          "Invalid voxel scale on line t.def:3\n", "Invalid tile range on line t.def:3\n"},
         [] {
             // A bad tile number inside the block is reported and skipped, and the settings around
             // it still count.
             EXPECT_EQ(tile_voxel[40], 2);
             for (int t = 50; t <= 52; t++) EXPECT_EQ(tile_voxel[t], 2);
             // Scales are 16.16 fixed point: 0.5 x 65536 = 32768. The refused -1 leaves the second
             // voxel at 65536, which is 1.0.
             EXPECT_EQ(voxel_scale[2], 32768);
             EXPECT_EQ(voxel_scale[3], 65536);
             // The current voxel ends with its block, so definevoxeltiles right after it has
             // nothing to assign and is ignored.
             EXPECT_EQ(tile_voxel[1], -1);
         }},
        {"skybox block",
         "skybox { tile 93 pal 1 ft a rt b bk c lf d top e floor f }\nskybox { pal 1 front a }\n",
         {"Error: missing 'tile number' for skybox definition near line t.def:2\n",
          "Error: missing 'right face filename' for skybox definition near line t.def:2\n",
          "Error: missing 'back face filename' for skybox definition near line t.def:2\n",
          "Error: missing 'left face filename' for skybox definition near line t.def:2\n",
          "Error: missing 'top face filename' for skybox definition near line t.def:2\n",
          "Error: missing 'bottom face filename' for skybox definition near line t.def:2\n"},
         [] {
             // Any face number finds the whole record: 6 works here as 1 does for the directive.
             // The block accepts several names for a face, such as top and floor for the last two.
             const ReplacementRecord* r = replacementfind(93, 1, 6);
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->faces[4], "e");
             EXPECT_EQ(r->faces[5], "f");
             // The second block lacks its tile and five faces. Each gets its own message, and
             // nothing is recorded.
             EXPECT_EQ(replacementfind(93, 0, 1), nullptr);
         }},
        {"tint block",
         "tint { pal 4 r 300 green 20 b -1 flags 6 }\ntint { red 1 }\ntint { pal 900 }\n",
         {"Error: missing 'palette number' for tint definition near line t.def:2\n",
          "Invalid palette number on line t.def:3\n"},
         [] {
             // Clamping and masking match the directive: 300 becomes 255, -1 becomes 0, and flags
             // 6 keep only 2.
             EXPECT_EQ(tints[4].red, 255);
             EXPECT_EQ(tints[4].green, 20);
             EXPECT_EQ(tints[4].blue, 0);
             EXPECT_EQ(tints[4].effects, 2);
         }},
        {"unknown words and unbalanced braces",
         "bogus 1\nmodel \"fx.md2\" { scale 2 frame { name run1 tile 5\n",
         {err(1), err(1)},
         [] {
             // A block that is never closed is dropped without a message: neither the scale nor
             // the frame before the end of the file takes effect.
             EXPECT_FLOAT_EQ(model(0)->scale, 1.0f);
             expecttile(5, -1, -1, -1);
         }},
        {"stray closing braces",
         "} } definetint 1 2 2 2 0 }\n",
         {err(1), err(1), err(1)},
         [] { EXPECT_EQ(tints[1].red, 2); }},
    };
}

TEST(Definitions, EveryDirectiveAndBlock) {
    ScratchDir scratch;
    writefixtures();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        resetall();
        writebytes("t.def", bytesof(c.text));
        Messages m;
        // Faults inside the file do not change the result, which stays 0; the -1 is for a file
        // that cannot be opened.
        EXPECT_EQ(defsload("t.def"), 0);
        EXPECT_EQ(m.list(), c.messages);
        c.check();
    }
}

TEST(Definitions, MissingFileAndMaximumVoxels) {
    ScratchDir scratch;
    writefixtures();
    resetall();
    Messages m;
    EXPECT_EQ(defsload("nothing.def"), -1);
    EXPECT_TRUE(m.list().empty());
    // With the counter at the limit no slot is free, so both forms are refused. The block form
    // then leaves "{ tile 3 }" to be read as four unknown words.
    next_voxel_slot = VOXEL_LIMIT;
    writebytes("t.def", bytesof("definevoxel vx.kvx\nvoxel vx.kvx { tile 3 }\n"));
    EXPECT_EQ(defsload("t.def"), 0);
    const std::vector<std::string> want = {"Maximum number of voxels already defined on line t.def:1.\n",
                                           "Maximum number of voxels already defined on line t.def:2.\n",
                                           err(2),
                                           err(2),
                                           err(2),
                                           err(2)};
    EXPECT_EQ(m.list(), want);
    EXPECT_EQ(tile_voxel[3], -1);
}

TEST(Definitions, CrLfFilesReportTheSameLines) {
    ScratchDir scratch;
    writefixtures();
    std::vector<std::string> seen[2];
    for (int k = 0; k < 2; k++) {
        resetall();
        std::string text =
            "// header\n\nbogus\ndefinemodel \"fx.md2\" 1 0\n/* a\nb */ definemodelframe nope 1 1\n";
        // The second pass puts a carriage return before each newline. The search resumes at i + 2
        // because the insertion moves the newline to i + 1, and starting there would find the same
        // one again without end.
        if (k)
            for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 2))
                text.insert(i, "\r");
        writebytes("t.def", bytesof(text));
        Messages m;
        defsload("t.def");
        seen[k] = m.list();
    }
    const std::vector<std::string> want = {err(3), "Invalid frame name on line t.def:6\n"};
    EXPECT_EQ(seen[0], want);
    EXPECT_EQ(seen[1], want);
}

} // namespace
