// The generated models and definitions: "tamkolta.def" loads from the game's data without a
// message and gives every actor, pick-up and the weapon a model that animates, with skins that
// decode; every model winds its faces for the renderer's culling; the map-hack file turns one
// sprite and freezes another; and the `kolta defs` and `kolta model` verbs report them.
#include <gtest/gtest.h>
#include <png.h>

#include <set>
#include <string>
#include <vector>

#include "engine/image/image.h"

#include "engine/poly/model/model.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "engine/resource/voxel.h"
#include "engine/script/defs.h"
#include "engine/script/maphack.h"
#include "platform/bytes.h"
#include "tests/common/run.h"
#include "tests/common/scratch.h"
#include "tests/common/scriptmessages.h"
#include "tools/gen/content/content.h"
#include "tools/gen/content/models.h"

namespace {

// Reads a whole file through the engine's file layer, so the group file must be open. A missing
// file and an empty one both give an empty vector, which the callers catch when they decode it or
// check its size.
std::vector<uint8_t> resource(const std::string& name) {
    std::vector<uint8_t> b;
    const int h = fileopen(name.c_str(), 0);
    if (h < 0) return b;
    b.resize((size_t)filesize(h));
    if (!b.empty()) fileread(h, b.data(), (int)b.size());
    fileclose(h);
    return b;
}

struct Picture {
    int width = 0, height = 0;
    bool alpha = false;
};

// Decoded with the reference PNG library: the size, and whether any texel is clear.
bool decode(const std::vector<uint8_t>& bytes, Picture* p) {
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // Asking for RGBA makes libpng convert whatever the file stores, so every fourth byte below is
    // alpha, and 255 throughout for an image without it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    p->width = (int)image.width;
    p->height = (int)image.height;
    // The flag is only ever raised, so the caller must pass a fresh Picture.
    for (size_t i = 3; i < rgba.size(); i += 4) p->alpha = p->alpha || rgba[i] < 255;
    return true;
}

// The model, replacement and voxel tables are global and outlast a test, so each test clears them
// before it loads definitions. Otherwise it could pass on what an earlier test left behind.
struct GameData : testing::Test {
    void SetUp() override {
        ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0);
        // The cache is set up once for the whole process, so its 4 MiB arena is static: memory
        // local to one test would be gone when the next one used it.
        alignas(16) static uint8 arena[4 << 20];
        static bool cache = false;
        if (!cache) initcache(arena, sizeof arena);
        cache = true;
        modelsreset();
        replacementsreset();
        voxelreset();
        next_voxel_slot = 2; // the game's own two voxels come first
    }
    void TearDown() override { grpshutdown(); }
};

TEST_F(GameData, DefinitionsGiveEveryActorPickupAndTheWeaponAnAnimatedModel) {
    // Made before the load, so that messages from the script are caught.
    Messages m;
    ASSERT_EQ(defsload("tamkolta.def"), 0);
    EXPECT_TRUE(m.list().empty()) << m.joined();
    for (int tile : {110, 78, 120, 113, 76, 79, 77, 101, 171, 168, 148, 102}) {
        SCOPED_TRACE(tile);
        const ModelTile& t = tile_model[tile];
        const Model* model = modelget(t.model);
        ASSERT_NE(model, nullptr);
        bool animates = false;
        // A tile animates when some animation of its model begins at the very frame the tile is
        // mapped to.
        for (const ModelAnim& a : model->anims) animates = animates || a.first == t.frame;
        // The dead player lies still; everything else moves.
        EXPECT_EQ(animates, tile != 113);
    }
    EXPECT_EQ(model_hud[0][102].angle & 2048, 2048);
    EXPECT_NE(replacementfind(48, 5, 0), nullptr); // palette 0's texture serves every palette
    // The record's own palette is checked because the palette 0 texture can stand in for a missing
    // one, as the line above shows. A mere non-null result would prove nothing.
    EXPECT_EQ(replacementfind(22, 3, 0)->palette, 3);
    EXPECT_NE(replacementfind(89, 0, 6), nullptr);
    EXPECT_NE(replacementfind(93, 0, 1), nullptr);
    EXPECT_EQ(tints[17].effects, 1);
    EXPECT_EQ(tints[16].effects, 2);
    // The voxels take slots in turn from next_voxel_slot, which SetUp put at 2.
    EXPECT_EQ(tile_voxel[76], 2);
    EXPECT_EQ(tile_voxel[79], 3);
    EXPECT_EQ(tile_voxel[77], 4);
    // The scale is 16.16 fixed point: 1.4 * 65536 is 91750.4, cut to 91750.
    EXPECT_EQ(voxel_scale[3], (int32)(1.4 * 65536));
    ASSERT_NE(voxel_data[4][0], nullptr);

    // Every image named decodes; an MD2 model's skin has the size its file gives.
    std::vector<std::string> images;
    // Skins named by the definitions are collected for the loop further down. Those named inside
    // the model file are checked here, since only they must match the size the model states.
    for (int k = 0; k < modelcount(); k++) {
        const Model* model = modelget(k);
        for (const ModelSkin& s : model->skins) images.push_back(s.file);
        for (int b = 0; b < model->builtin_skin_count; b++) {
            // The names lie in one block, MODEL_NAME_BYTES apart, and each is read up to its
            // terminating zero. The model's directory goes in front.
            const std::string name = model->directory + &model->skin_names[(size_t)b * MODEL_NAME_BYTES];
            Picture p;
            ASSERT_TRUE(decode(resource(name), &p)) << name;
            EXPECT_EQ(p.width, model->skin_width) << name;
            EXPECT_EQ(p.height, model->skin_height) << name;
        }
    }
    for (const std::string& name : images) {
        Picture p;
        EXPECT_TRUE(decode(resource(name), &p)) << name;
        EXPECT_GT(p.width, 0) << name;
        EXPECT_EQ(p.alpha, name == "flight.png") << name; // one skin cuts its feathers out
    }
    // The monster's skin is not a power of two wide: the renderer pads it.
    EXPECT_EQ(modelget(tile_model[110].model)->skin_width, 96);
}

TEST_F(GameData, ReplacementsAreFourTimesTheirTilesInEveryFormatAndTheSkyboxIsWhole) {
    Messages m;
    ASSERT_EQ(defsload("tamkolta.def"), 0);
    // The tiles are made afresh and compared with the shipped replacements, so the data must come
    // from the same generator code as this test.
    const GenPalette pal = makepalette();
    const std::vector<GenTile> tiles = maketiles(pal);
    std::set<int> formats;
    int replaced = 0;
    for (int t = 0; t < TILE_LIMIT; t++)
        for (const ReplacementRecord* r = replacement_heads[t]; r; r = r->next) {
            // A record may carry a file, a skybox or both, so the two are checked independently.
            if (!r->file.empty()) {
                SCOPED_TRACE(r->file);
                replaced++;
                const std::vector<uint8_t> b = resource(r->file);
                int32 w = 0, h = 0;
                imagesize(b.data(), (int32)b.size(), &w, &h);
                std::vector<uint32> px((size_t)w * h);
                // The row pitch is in bytes, four to a pixel.
                ASSERT_EQ(imagedecode(b.data(), (int32)b.size(), px.data(), w * 4, w, h, 0, 0), 0);
                formats.insert(imageformat(b.data(), (int32)b.size()));
                const GenTile* tile = nullptr;
                // Finds the generated tile with this number. A replacement for a tile the
                // generator does not make stops the test at the assertion below.
                for (const GenTile& g : tiles) tile = g.number == t ? &g : tile;
                ASSERT_NE(tile, nullptr);
                // A tile 64 wide needs a picture 256 wide.
                EXPECT_EQ(w, tile->width * 4);
                EXPECT_EQ(h, tile->height * 4);
                // Clear texels where the tile has them, and only there.
                bool clear = false, tile_clear = false;
                // Alpha below 128 counts as clear in the picture, and index 255 in the tile. What
                // is compared is whether each has any such texel, not where they lie.
                for (uint32 v : px) clear = clear || (v >> 24) < 128;
                for (uint8_t c : tile->pixels) tile_clear = tile_clear || c == 255;
                EXPECT_EQ(clear, tile_clear);
            }
            if (r->skybox) {
                for (const std::string& face : r->faces) {
                    Picture p;
                    ASSERT_TRUE(decode(resource(face), &p)) << face;
                    EXPECT_EQ(p.width, 256) << face;
                    EXPECT_EQ(p.height, 256) << face;
                }
            }
        }
    // The set comparison that follows is exact: each of the seven formats must be used at least
    // once and no other may turn up.
    EXPECT_GE(replaced, 10);
    EXPECT_EQ(formats,
              (std::set<int>{IMAGE_PNG, IMAGE_JPEG, IMAGE_GIF, IMAGE_CEL, IMAGE_BMP, IMAGE_PCX, IMAGE_TGA}));
    EXPECT_NE(replacementfind(89, 0, 1), nullptr) << "the courtyard's sky";
}

TEST_F(GameData, MapHackTurnsOneModelAndFreezesAnother) {
    const std::vector<uint8_t> map = resource("nukeland.map");
    ASSERT_GT(map.size(), 22u);
    // The map is not loaded into the engine here, so the sprites' tiles are read from the file
    // itself. After a 20 byte header come two tables, of 40 and 32 byte records, each behind a
    // 16-bit count. With counts of 10 and 60 the sprite count would lie at 20 + 2 + 400 + 2 + 1920
    // = 2344, and the sprites at 2346.
    size_t at = 20;
    at += 2 + 40 * (size_t)readle16(&map[at]);
    at += 2 + 32 * (size_t)readle16(&map[at]);
    const int count = readle16(&map[at]);
    at += 2;
    Messages m;
    ASSERT_EQ(maphacksload("nukeland.mhk"), 0);
    EXPECT_TRUE(m.list().empty()) << m.joined();
    int turned = 0, frozen = 0;
    for (int i = 0; i < count; i++) {
        // Sprite records are 44 bytes long with the tile at byte 14. The index i also selects the
        // sprite's entry in sprite_extra, so the file's order must be kept.
        const int16 tile = (int16)readle16(&map[at + 44 * (size_t)i + 14]);
        // 512 is a quarter of the 2048 units in a full turn.
        if (sprite_extra[i].angle_offset == 512) turned = tile;
        if (sprite_extra[i].extra_flags == 2) frozen = tile;
    }
    EXPECT_EQ(turned, 78);
    EXPECT_EQ(frozen, 148);
}

// Seen from outside, every face of a closed part runs clockwise: the signed volume of the
// whole mesh, taken with the right-hand rule, is negative in every frame.
TEST(GenModels, FacesWindClockwiseSeenFromOutside) {
    const GenPalette pal = makepalette();
    const ModelBuild builds[] = {monstermodel(), deadmonstermodel(), playermodel(),
                                 medkitmodel(),  ammomodel(0),       ammomodel(1),
                                 ammomodel(2),   flightmodel(),      weaponmodel()};
    for (const ModelBuild& b : builds) {
        const BuiltModel m = buildmodel(b, pal);
        // An empty result would mean the MD3 writer gave nothing for this model.
        EXPECT_FALSE(md3bytes(m.model).empty()) << b.name;
        for (size_t f = 0; f < b.frame_names.size(); f++) {
            double volume = 0;
            for (const GenSurface& s : m.model.surfaces) {
                const std::vector<int> t = gentriangles(s);
                // Each frame holds its own copy of the vertex positions, three floats to a vertex,
                // while the triangles are shared by all frames.
                const std::vector<float>& p = s.frames[f];
                for (size_t i = 0; i < t.size(); i += 3) {
                    const float* a = &p[3 * (size_t)t[i]];
                    const float* c = &p[3 * (size_t)t[i + 1]];
                    const float* d = &p[3 * (size_t)t[i + 2]];
                    // The triple product of the three corners is six times the signed volume of
                    // the tetrahedron they form with the origin. Summed over a closed mesh it does
                    // not depend on where the origin lies. Corners (1,0,0), (0,1,0), (0,0,1) run
                    // anticlockwise seen from outside and give 1; swapping the last two gives -1.
                    // Only the sign matters, so nothing is divided by six.
                    volume += a[0] * (c[1] * d[2] - c[2] * d[1]) - a[1] * (c[0] * d[2] - c[2] * d[0]) +
                              a[2] * (c[0] * d[1] - c[1] * d[0]);
                }
            }
            EXPECT_LT(volume, 0) << b.name << " frame " << b.frame_names[f];
        }
    }
}

TEST(GenModels, TwoRunsGiveTheSameFiles) {
    const GenPalette pal = makepalette();
    const std::vector<GenTile> tiles = maketiles(pal);
    const std::vector<GenFile> a = makemodelfiles(pal, tiles), b = makemodelfiles(pal, tiles);
    // The sizes must agree before the loop indexes both lists. Comparing in order also means that
    // the files must come out in the same sequence.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_TRUE(a[i].bytes == b[i].bytes) << a[i].name;
        EXPECT_LE(a[i].name.size(), 12u) << a[i].name; // group-file names
    }
}

// Runs the built tool with its data directory set for that one command, and returns the exit code
// and what it printed.
Ran kolta(const std::string& args) {
    return runcommand("KOLTA_DATA=" KOLTA_DATA_DIR " " KOLTA_BIN " " + args);
}

TEST(GenModels, DefsAndModelVerbs) {
    // Has to last until the end of the test, as the tool is given files written here by their bare
    // names.
    ScratchDir scratch;
    Ran ok = kolta("defs check tamkolta.def");
    EXPECT_EQ(ok.code, 0) << ok.out;
    EXPECT_NE(ok.out.find("11 models"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("0 messages, 0 missing files"), std::string::npos) << ok.out;
    // Each line has one fault: the file includes itself, uses an unknown word, and names a texture
    // that does not exist. All three must be reported, so the checker has to carry on after the
    // first.
    writebytes("bad.def",
               bytesof("include \"bad.def\"\nnonsense\ndefinetexture 48 0 0 0 0 0 \"nowhere.png\"\n"));
    Ran bad = kolta("defs check bad.def");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("Warning: Not including bad.def again on line bad.def:1"), std::string::npos)
        << bad.out;
    EXPECT_NE(bad.out.find("Error on line bad.def:2.\n"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("missing texture \"nowhere.png\""), std::string::npos) << bad.out;
    EXPECT_EQ(kolta("defs check none.def").code, 1);

    Ran info = kolta("model info monster.md2");
    EXPECT_EQ(info.code, 0) << info.out;
    EXPECT_NE(info.out.find("frames: stand walk1"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("animation walk1..walk8"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("tile 110: frame walk1"), std::string::npos) << info.out;
    Ran md3 = kolta("model info weapon.md3");
    EXPECT_NE(md3.out.find("surface \"gun\""), std::string::npos) << md3.out;
    EXPECT_NE(md3.out.find("tile 102: frame idle1, skin 0, on screen"), std::string::npos) << md3.out;
    EXPECT_EQ(kolta("model info nothing.md2").code, 1);
    // This test has no fixture, so it opens the group file only long enough to read one model.
    ASSERT_GE(grpinit(KOLTA_DATA_DIR "/stuff.dat"), 0);
    std::vector<uint8_t> cut = resource("monster.md2");
    grpshutdown();
    // Without this check the subtraction below could wrap round on a short file and ask for a huge
    // size.
    ASSERT_GT(cut.size(), 100u);
    // Taking 100 bytes off the end leaves the header as it was, so the GL commands it places there
    // now run past the end and the model must be refused.
    cut.resize(cut.size() - 100);
    writebytes("cut.md2", cut);
    Ran refused = kolta("model info cut.md2");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.out.find("cut.md2 has GL commands outside the file"), std::string::npos) << refused.out;
}

} // namespace
