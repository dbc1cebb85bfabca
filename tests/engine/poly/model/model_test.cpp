// The model registry and readers: generated MD2 and MD3 files load, damaged ones are refused
// with their fault and leave nothing behind; frames, animations, skins and HUD entries; the
// animation clock with its wrap and stop; interpolation; skin choice by palette and number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/poly/model/model.h"
#include "engine/poly/model/modelframes.h"
#include "engine/poly/model/modelskin.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "tests/common/modelfixture.h"
#include "tests/common/scratch.h"

namespace {

// A frame's index is its position here, so stand is 0 and run3 is 3. The generated model moves
// along x by 2 units per frame, which the interpolation test builds on.
const std::vector<std::string> FRAMES = {"stand", "run1", "run2", "run3"};

// Built anew on each call, so a test can damage its copy without affecting another.
std::vector<uint8_t> md2() {
    return md2bytes(fixturemodel(FRAMES));
}
// Two surfaces, so that per-surface offsets and the step from one surface to the next are
// exercised.
std::vector<uint8_t> md3() {
    return md3bytes(fixturemodel(FRAMES, 2));
}

// Fields are stored little-endian whatever the host's byte order. Floats are damaged through this
// too, by passing their bit pattern.
void set32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    writele32(&b[at], (uint32_t)v);
}
int32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return (int32_t)readle32(&b[at]);
}

// One way of harming a well-formed file, with the exact fault text the reader must give for it.
struct Damage {
    const char* fault; // null: loads
    std::function<void(std::vector<uint8_t>&)> harm;
};

// Every case starts from an empty registry and a fresh file, so one case cannot influence the
// next. The expectations do not abort, so a single run shows all cases that go wrong.
void expectfaults(const char* kind, std::vector<uint8_t> (*make)(), const std::vector<Damage>& cases) {
    for (const Damage& d : cases) {
        modelsreset();
        std::vector<uint8_t> b = make();
        d.harm(b);
        const char* fault = nullptr;
        const int n = modeladdbytes("x", b.data(), (int64)b.size(), &fault);
        if (!d.fault) {
            // The unharmed file has to load as model 0. Without this case the refusals would prove
            // little, as the generator itself might be producing bad files.
            EXPECT_EQ(n, 0) << kind << ": " << (fault ? fault : "");
            continue;
        }
        EXPECT_EQ(n, -1) << kind << ": " << d.fault;
        EXPECT_STREQ(fault, d.fault) << kind;
        // A refusal must leave neither a model in the registry nor a raised vertex maximum, even
        // if the fault was found late in the file.
        EXPECT_EQ(modelcount(), 0) << kind << ": " << d.fault;
        EXPECT_EQ(model_vertex_max, 0) << kind << ": " << d.fault;
    }
}

// MD2 header fields.
constexpr size_t SKINW = 8, FRAMESIZE = 16, SKINS = 20, VERTS = 24, GLCMDS = 36, NFRAMES = 40;
// Byte offsets of header fields that themselves hold the file offset of a block.
constexpr size_t OFS_SKINS = 44, OFS_FRAMES = 56, OFS_GLCMDS = 60;

TEST(ModelReaders, Md2RefusesWhatDoesNotFit) {
    // Writes one word of the command list. Word 0 is the first strip's count, words 1 and 2 are
    // its first vertex's s and t, and word 3 is that vertex's index. The model has vertices 0 to
    // 3, so index 4 is the first one out of range.
    auto glcmd = [](std::vector<uint8_t>& b, int word, int32_t v) {
        set32(b, (size_t)get32(b, OFS_GLCMDS) + 4 * word, v);
    };
    // Most cases change one field and keep it within the other limits, so the intended check has
    // to catch it. 1000 frames pass the limit of 1024 but overrun the file, and so do 100000
    // commands against 1048576. A count of INT32_MIN is separate from -100 because it cannot be
    // negated. Taking one off the command count cuts away the final zero word.
    expectfaults(
        "md2", md2,
        {
            {nullptr, [](std::vector<uint8_t>&) {}},
            {"is shorter than an MD2 header", [](std::vector<uint8_t>& b) { b.resize(60); }},
            {"is neither an MD2 nor an MD3 model", [](std::vector<uint8_t>& b) { b[3] = '9'; }},
            {"has an MD2 version other than 8", [](std::vector<uint8_t>& b) { set32(b, 4, 7); }},
            {"has a frame count outside 1 to 1024", [](std::vector<uint8_t>& b) { set32(b, NFRAMES, 0); }},
            {"has a frame count outside 1 to 1024", [](std::vector<uint8_t>& b) { set32(b, NFRAMES, 1025); }},
            {"has a vertex count outside 1 to 4096", [](std::vector<uint8_t>& b) { set32(b, VERTS, 4097); }},
            {"has a vertex count outside 1 to 4096", [](std::vector<uint8_t>& b) { set32(b, VERTS, -1); }},
            {"has a skin count outside 0 to 32", [](std::vector<uint8_t>& b) { set32(b, SKINS, 33); }},
            {"has a GL-command count outside 1 to 1048576",
             [](std::vector<uint8_t>& b) { set32(b, GLCMDS, 0); }},
            {"has a frame size other than 40 + 4 x its vertex count",
             [](std::vector<uint8_t>& b) { set32(b, FRAMESIZE, get32(b, FRAMESIZE) + 4); }},
            {"has frames outside the file",
             [](std::vector<uint8_t>& b) { set32(b, OFS_FRAMES, (int32_t)b.size()); }},
            {"has frames outside the file", [](std::vector<uint8_t>& b) { set32(b, OFS_FRAMES, -4); }},
            {"has frames outside the file", [](std::vector<uint8_t>& b) { set32(b, NFRAMES, 1000); }},
            {"has GL commands outside the file", [](std::vector<uint8_t>& b) { set32(b, GLCMDS, 100000); }},
            {"has skin names outside the file",
             [](std::vector<uint8_t>& b) { set32(b, OFS_SKINS, 0x7fffffff); }},
            {"has a skin name without its terminator",
             [](std::vector<uint8_t>& b) { std::memset(&b[(size_t)get32(b, OFS_SKINS)], 'a', 64); }},
            {"has a frame scale or offset that is not a number",
             [](std::vector<uint8_t>& b) { set32(b, (size_t)get32(b, OFS_FRAMES) + 4, 0x7fc00000); }},
            {"has a GL command vertex outside its vertices",
             [&](std::vector<uint8_t>& b) { glcmd(b, 3, 4); }},
            {"has a GL command vertex outside its vertices",
             [&](std::vector<uint8_t>& b) { glcmd(b, 3, -1); }},
            {"has a GL command texture coordinate that is not a number",
             [&](std::vector<uint8_t>& b) { glcmd(b, 2, 0x7f800000); }},
            {"has a GL command strip running past the list",
             [&](std::vector<uint8_t>& b) { glcmd(b, 0, 1000); }},
            {"has a GL command strip running past the list",
             [&](std::vector<uint8_t>& b) { glcmd(b, 0, -100); }},
            {"has a GL command of impossible length",
             [&](std::vector<uint8_t>& b) { glcmd(b, 0, INT32_MIN); }},
            {"has GL commands without their end marker",
             [](std::vector<uint8_t>& b) { set32(b, GLCMDS, get32(b, GLCMDS) - 1); }},
        });
    (void)SKINW;
}

// MD3 header and surface fields.
constexpr size_t M3FRAMES = 76, M3TAGS = 80, M3SURFS = 84, M3SKINS = 88, M3OFS_FRAMES = 92, M3OFS_TAGS = 96,
                 M3OFS_SURFS = 100;
// These are relative to the start of a surface header, and the S_OFS_ values stored there are
// relative to that same start, not to the file.
constexpr size_t S_FRAMES = 72, S_SHADERS = 76, S_VERTS = 80, S_TRIS = 84, S_OFS_TRIS = 88,
                 S_OFS_SHADERS = 92, S_OFS_ST = 96, S_OFS_XYZ = 100, S_OFS_END = 104;

// Start of the first surface; the damage below is done there, and the second surface normally
// stays intact.
size_t surf(const std::vector<uint8_t>& b) {
    return (size_t)get32(b, M3OFS_SURFS);
}

TEST(ModelReaders, Md3RefusesWhatDoesNotFit) {
    using B = std::vector<uint8_t>;
    // Sets a field of the first surface header.
    auto sset = [](B& b, size_t field, int32_t v) { set32(b, surf(b) + field, v); };
    auto sget = [](const B& b, size_t field) { return get32(b, surf(b) + field); };
    // Several cases sit just past a limit. Frames 55 bytes before the end lack one byte for even a
    // single 56-byte record. Surfaces starting past the end and a header that begins inside but
    // does not fit give different faults. With a count of 3, the third header would begin where
    // the second surface ends. Triangle index 4 is one beyond the last vertex.
    expectfaults(
        "md3", md3,
        {
            {nullptr, [](B&) {}},
            {"is shorter than an MD3 header", [](B& b) { b.resize(100); }},
            {"has a model name without its terminator", [](B& b) { std::memset(&b[8], 'n', 64); }},
            {"has a frame count outside 1 to 1024", [](B& b) { set32(b, M3FRAMES, 0); }},
            {"has a frame count outside 1 to 1024", [](B& b) { set32(b, M3FRAMES, 5000); }},
            {"has a tag count outside 0 to 16", [](B& b) { set32(b, M3TAGS, 17); }},
            {"has a surface count outside 1 to 32", [](B& b) { set32(b, M3SURFS, 0); }},
            {"has a surface count outside 1 to 32", [](B& b) { set32(b, M3SURFS, 33); }},
            {"has a skin count outside 0 to 256", [](B& b) { set32(b, M3SKINS, 257); }},
            {"has frames outside the file", [](B& b) { set32(b, M3OFS_FRAMES, (int32_t)b.size() - 55); }},
            {"has tags outside the file",
             [](B& b) { set32(b, M3TAGS, 1), set32(b, M3OFS_TAGS, (int32_t)b.size()); }},
            {"has a tag name without its terminator",
             [](B& b) { set32(b, M3TAGS, 1), std::memset(&b[(size_t)get32(b, M3OFS_TAGS)], 't', 64); }},
            {"has surfaces outside the file", [](B& b) { set32(b, M3OFS_SURFS, (int32_t)b.size() + 1); }},
            {"has a surface header outside the file",
             [](B& b) { set32(b, M3OFS_SURFS, (int32_t)b.size() - 50); }},
            {"has a surface header outside the file", [](B& b) { set32(b, M3SURFS, 3); }},
            {"has a surface without its identifier", [](B& b) { b[surf(b)] = 'X'; }},
            {"has a surface name without its terminator",
             [](B& b) { std::memset(&b[surf(b) + 4], 's', 64); }},
            {"has a surface whose frame count differs from the model's", [&](B& b) { sset(b, S_FRAMES, 3); }},
            {"has a surface shader count outside 0 to 256", [&](B& b) { sset(b, S_SHADERS, 257); }},
            {"has a surface vertex count outside 1 to 4096", [&](B& b) { sset(b, S_VERTS, 0); }},
            {"has a surface vertex count outside 1 to 4096", [&](B& b) { sset(b, S_VERTS, 4097); }},
            {"has a surface triangle count outside 1 to 8192", [&](B& b) { sset(b, S_TRIS, 8193); }},
            {"has surface triangles outside the file", [&](B& b) { sset(b, S_OFS_TRIS, 1 << 30); }},
            {"has surface triangles outside the file", [&](B& b) { sset(b, S_OFS_TRIS, -12); }},
            {"has surface shaders outside the file", [&](B& b) { sset(b, S_SHADERS, 200); }},
            {"has surface texture coordinates outside the file",
             [&](B& b) { sset(b, S_OFS_ST, (int32_t)b.size()); }},
            {"has surface vertices outside the file",
             [&](B& b) { sset(b, S_OFS_XYZ, sget(b, S_OFS_XYZ) + 100000); }},
            {"has a surface ending outside the file", [&](B& b) { sset(b, S_OFS_END, 100); }},
            {"has a surface ending outside the file", [&](B& b) { sset(b, S_OFS_END, (int32_t)b.size()); }},
            {"has a surface triangle outside its vertices",
             [&](B& b) { set32(b, surf(b) + (size_t)sget(b, S_OFS_TRIS) + 8, 4); }},
            {"has a surface triangle outside its vertices",
             [&](B& b) { set32(b, surf(b) + (size_t)sget(b, S_OFS_TRIS), -1); }},
            {"has a shader name without its terminator",
             [&](B& b) { std::memset(&b[surf(b) + (size_t)sget(b, S_OFS_SHADERS)], 'h', 64); }},
            {"has a texture coordinate that is not a number",
             [&](B& b) { set32(b, surf(b) + (size_t)sget(b, S_OFS_ST) + 4, 0xff800000); }},
            // 32 surface headers whose blocks all point at one copy of the data: more than the file holds.
            {"has surfaces sharing their data",
             [&](B& b) {
                 // Taken before b is overwritten, as are the three copies that follow; the new
                 // file is put together from them.
                 const size_t s0 = surf(b);
                 const B head(b.begin(), b.begin() + (long)s0);
                 const B header(b.begin() + (long)s0, b.begin() + (long)s0 + 108);
                 // The first surface's blocks without its 108-byte header. The second surface is
                 // dropped.
                 const B data(b.begin() + (long)s0 + 108, b.begin() + (long)s0 + sget(b, S_OFS_END));
                 b = head;
                 // Each header has to reach the single data copy behind all 32 of them. Header 31
                 // stands directly before it and keeps its offsets; header 0 has 31 more headers
                 // in between and adds 31 x 108 = 3348.
                 for (int i = 0; i < 32; i++) {
                     const size_t at = b.size();
                     b.insert(b.end(), header.begin(), header.end());
                     for (size_t f : {S_OFS_TRIS, S_OFS_SHADERS, S_OFS_ST, S_OFS_XYZ})
                         set32(b, at + f, get32(header, f) + 108 * (31 - i));
                     // The surface ends right after its own header, so the reader finds the next
                     // header there instead of the data.
                     set32(b, at + S_OFS_END, 108);
                 }
                 b.insert(b.end(), data.begin(), data.end());
                 // 32 is the highest count allowed and each block on its own lies inside the file,
                 // so neither the count check nor the range checks can refuse this one.
                 set32(b, M3SURFS, 32);
             }},
        });
}

TEST(ModelRegistry, LoadsThroughTheResourceHandles) {
    ScratchDir scratch;
    modelsreset();
    std::filesystem::create_directories("dir");
    writebytes("dir/fx.md2", md2());
    std::vector<uint8_t> bad = md3();
    // Cutting the tail damages the block stored last, the vertices of the second surface, which is
    // the fault expected in the log.
    bad.resize(bad.size() - 10);
    writebytes("bad.md3", bad);
    std::string log;
    // The hook captures nothing and cannot reach a local, so it goes through this static pointer.
    // It points at a local, so the hook must be removed before the test returns.
    static std::string* seen;
    seen = &log;
    log_hook = [](const char* text) { *seen += text; };
    EXPECT_EQ(modeladd("dir/fx.md2"), 0);
    // A file that cannot be opened returns -1 without logging; the exact comparison of the log
    // below would show any extra line.
    EXPECT_EQ(modeladd("missing.md2"), -1);
    EXPECT_EQ(modeladd("bad.md3"), -1);
    log_hook = nullptr;
    EXPECT_EQ(log, "Model file \"bad.md3\" has surface vertices outside the file; not loaded.\n");
    const Model* m = modelget(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, MODEL_MD2);
    // Kept with its trailing slash, so that a skin's file name can be appended directly.
    EXPECT_EQ(m->directory, "dir/");
    EXPECT_EQ(m->frame_count, 4);
    EXPECT_EQ(m->builtin_skin_count, 1);
    EXPECT_FLOAT_EQ(m->base_scale, 0.01f);
    EXPECT_FLOAT_EQ(m->scale, 1.0f);
    EXPECT_EQ(model_vertex_max, 4);
    // Three attempts, one model: the two failures took up no index.
    EXPECT_EQ(modelcount(), 1);
}

TEST(ModelRegistry, FramesAnimationsSkinsAndHud) {
    modelsreset();
    // The two calls build two equal temporaries. Both live until the end of the full expression,
    // and so throughout the load.
    ASSERT_EQ(modeladdbytes("a.md3", md3().data(), (int64)md3().size(), nullptr), 0);
    EXPECT_EQ(modelframeindex(modelget(0), "run2"), 2);
    EXPECT_EQ(modelframename(modelget(0), 3), "run3");

    // The codes tell the bad argument: -1 for an unknown model, -2 for a tile outside 0 to 9215,
    // -3 for a frame name the model does not have.
    EXPECT_EQ(modelsetframe(1, "run1", 5, 0), -1);
    EXPECT_EQ(modelsetframe(0, "run1", 9216, 0), -2);
    EXPECT_EQ(modelsetframe(0, "run1", -1, 0), -2);
    EXPECT_EQ(modelsetframe(0, "Run1", 5, 0), -3); // names are compared with their case
    EXPECT_EQ(modelsetframe(0, nullptr, 5, 0), -3);
    // Skin number 2 is accepted although no skin record exists yet, so definitions may name a skin
    // before adding it.
    EXPECT_EQ(modelsetframe(0, "run1", 5, 2), 0);
    EXPECT_EQ(tile_model[5].model, 0);
    EXPECT_EQ(tile_model[5].skin, 2);
    EXPECT_EQ(tile_model[5].frame, 1);

    // Here -1 is again the model, while -2 means the first frame is unknown and -3 the last.
    EXPECT_EQ(modeladdanim(-1, "run1", "run3", 1, 0), -1);
    EXPECT_EQ(modeladdanim(0, "walk", "run3", 1, 0), -2);
    EXPECT_EQ(modeladdanim(0, "run1", "walk", 1, 0), -3);
    EXPECT_EQ(modeladdanim(0, "run1", "run3", 1, 0), 0);
    EXPECT_EQ(modeladdanim(0, "run2", "run3", 2, 1), 0);
    ASSERT_EQ(modelget(0)->anims.size(), 2u);
    // The order matters: the newest animation is found first when several start at the same frame.
    EXPECT_EQ(modelget(0)->anims[0].first, 2); // the newest at the front

    EXPECT_EQ(modeladdskin(0, "a.png", 3, 1), 0);
    // A marker in the record. It is still there after the second call, which shows that the same
    // palette and number updated the existing record and added no other.
    modelget(0)->skins[0].textures[2] = 77;
    EXPECT_EQ(modeladdskin(0, "b.png", 3, 1), 0);
    EXPECT_EQ(modeladdskin(0, "", 3, 1), -2);
    EXPECT_EQ(modeladdskin(0, nullptr, 3, 1), -2);
    // Palettes run from 0 to 255; both neighbours of that range give -3.
    EXPECT_EQ(modeladdskin(0, "c.png", 256, 1), -3);
    EXPECT_EQ(modeladdskin(0, "c.png", -1, 1), -3);
    ASSERT_EQ(modelget(0)->skins.size(), 1u);
    EXPECT_EQ(modelget(0)->skins[0].file, "b.png");
    EXPECT_EQ(modelget(0)->skins[0].textures[2], 77u);

    EXPECT_EQ(modelsethud(3, 102, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(modelsethud(0, 9216, 0, 0, 0, 0, 0), -2);
    // HUD_FLIPPED selects the second table, so the normal and the mirrored view of a tile have
    // separate entries.
    EXPECT_EQ(modelsethud(0, 102, 1, 2, 3, -512, HUD_FLIPPED | HUD_NOBOB), 0);
    EXPECT_EQ(model_hud[1][102].angle, -512);
    // Bit 2048 marks an entry as set. In two's complement -512 has every bit from 512 upwards set,
    // this one included, so its value is unchanged by the mark.
    EXPECT_EQ(model_hud[1][102].angle & 2048, 2048);
    EXPECT_EQ(model_hud[0][102].angle, 0);
    EXPECT_EQ(modelsethud(0, 102, 0, 0, 0, 0, 0), 0);
    // Angle 0 is stored as 2048, which keeps an entry set to zero distinct from one that was never
    // set.
    EXPECT_EQ(model_hud[0][102].angle, 2048);

    EXPECT_EQ(modelsetparams(7, 1, 0, 0), -1);
    EXPECT_EQ(modelsetparams(0, 2, 2000000000, 3), 0);
    // The shade is limited to 65536; 2000000000 is accepted and clipped, not refused.
    EXPECT_EQ(modelget(0)->shade, 65536);

    EXPECT_EQ(model_vertex_max, 4);
    ASSERT_NE(modelvertexbuffer(), nullptr);
    modelsreset();
    EXPECT_EQ(modelcount(), 0);
    EXPECT_EQ(modelget(0), nullptr);
    EXPECT_EQ(model_vertex_max, 0);
    // After a reset no tile may refer to a model, because the indices will be handed out again
    // from 0.
    for (const ModelTile& t : tile_model) ASSERT_TRUE(t.model == -1 && t.skin == -1 && t.frame == -1);
    EXPECT_EQ(model_hud[0][102].angle, 0);
}

// The animation clock of a sprite: (clock, current, next, fraction) after each call.
TEST(ModelAnimation, WrapStopAndRestart) {
    modelsreset();
    ASSERT_EQ(modeladdbytes("a.md2", md2().data(), (int64)md2().size(), nullptr), 0);
    Model* m = modelget(0);
    // A tile selects its animation through its frame: the animation that starts at that frame is
    // the one played.
    modelsetframe(0, "run1", 10, 0); // loops run1..run3, 1 frame per 64 ms
    modelsetframe(0, "run2", 11, 0); // plays run2..run3 once
    modelsetframe(0, "stand", 12, 0);
    // The rate is in 1/65536 frame per millisecond: 64 ms x 1024 = 65536, one whole frame. Three
    // frames make a loop of 192 ms.
    modeladdanim(0, "run1", "run3", 1024, 0);
    // Two frames at this rate last 128 ms, after which it stays on run3.
    modeladdanim(0, "run2", "run3", 1024, MODEL_ANIM_ONCE);
    struct Step {
        int32 tile, clock, current, next;
        float fraction;
        // At 1096, 96 ms give 1.5 frames: run2, halfway to run3. At 2936, 1936 ms are ten loops
        // and 16 ms, so the fraction is 16 / 64 = 0.25, while the start moves up by one loop only,
        // 1000 + 192. The single run stops at 5000 + 128 with fraction 0, so the next frame
        // carries no weight.
        int32 start; // anim_start_time afterwards
    } steps[] = {
        {10, 1000, 1, 1, 0, 1000},                 // a new animation starts here
        {10, 1096, 2, 3, 0.5f, 1000},              // 1.5 frames in
        {10, 1160, 3, 1, 0.5f, 1000},              // from the last frame back to the first
        {10, 1224, 1, 2, 0.5f, 1000},              // one loop of 192 ms later
        {10, 1000 + 1920 + 16, 1, 2, 0.25f, 1192}, // far on: the start catches up by one loop
        {10, 900, 1, 2, 0, 900},                   // the clock ran backwards
        {11, 5000, 2, 2, 0, 5000},                 // another animation: restart
        {11, 5032, 2, 3, 0.5f, 5000},
        {11, 9000, 3, 2, 0, 5128}, // stopped on its last frame
        {12, 9100, 0, 0, 0, 5128}, // a frame without an animation
    };
    // Shared by all steps. Each row depends on the animation and start time left by the row
    // before, so rows cannot be reordered or removed singly.
    SpriteExtra extra{};
    for (const Step& s : steps) {
        modelanimate(m, s.tile, &extra, s.clock);
        EXPECT_EQ(m->current_frame, s.current) << s.clock;
        EXPECT_EQ(m->next_frame, s.next) << s.clock;
        EXPECT_FLOAT_EQ(m->fraction, s.fraction) << s.clock;
        // The start time is part of the result: the next call measures from it. A tile without an
        // animation leaves it untouched, hence 5128 again in the last row.
        EXPECT_EQ(extra.anim_start_time, s.start) << s.clock;
    }
    // A sprite that must not animate always shows its tile's frame.
    extra = SpriteExtra{};
    // Bit 2 holds the sprite still. Tile 10 does have an animation, so without the bit these
    // clocks would show other frames and fractions.
    extra.extra_flags = 2;
    for (int32 clock : {100, 500, 900}) {
        modelanimate(m, 10, &extra, clock);
        EXPECT_EQ(m->current_frame, 1);
        EXPECT_EQ(m->next_frame, 1);
        EXPECT_EQ(m->fraction, 0);
    }
    // The newest animation starting at a frame wins.
    modeladdanim(0, "run1", "run2", 2048, 0);
    // Cleared so that neither the bit nor an earlier start time carries over.
    extra = SpriteExtra{};
    // The first call only sets the start, here 0; the one after it measures from there.
    modelanimate(m, 10, &extra, 0);
    modelanimate(m, 10, &extra, 48); // 1.5 frames of run1..run2
    // 48 x 2048 / 65536 = 1.5 frames: run2, then back to run1. The older animation would have got
    // only 0.75 of a frame and still show run1.
    EXPECT_EQ(m->current_frame, 2);
    EXPECT_EQ(m->next_frame, 1);
}

TEST(ModelAnimation, Interpolation) {
    modelsreset();
    // The return values are asserted because the loop uses them as indices: 0 is the MD2 model, 1
    // the MD3 one.
    ASSERT_EQ(modeladdbytes("a.md2", md2().data(), (int64)md2().size(), nullptr), 0);
    ASSERT_EQ(modeladdbytes("a.md3", md3().data(), (int64)md3().size(), nullptr), 1);
    for (int k = 0; k < 2; k++) {
        Model* m = modelget(k);
        // Set by hand, so that the blend is checked apart from the animation clock. The frames
        // need not be neighbours.
        m->current_frame = 1;
        m->next_frame = 3;
        m->fraction = 0.25f;
        // Three floats for each of the four vertices, the vertex count of every surface in the
        // generated models.
        float out[4 * 3];
        const int surfaces = k ? 2 : 1;
        for (int s = 0; s < surfaces; s++) {
            if (k)
                md3interpolate(m, s, out);
            else
                md2interpolate(m, out);
            // x = corner + 2 x (0.75 x 1 + 0.25 x 3) + surface
            const float corner[4][3] = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {0, 0, 8}};
            for (int v = 0; v < 4; v++) {
                // 2 x (0.75 x 1 + 0.25 x 3) = 3 is the shift along x, and surface s adds s more.
                // The tolerance leaves room for rounding, since both formats store coordinates as
                // scaled integers.
                EXPECT_NEAR(out[3 * v], corner[v][0] + 3.0f + s, 1e-4) << k << " " << v;
                EXPECT_NEAR(out[3 * v + 1], corner[v][1], 1e-4) << k << " " << v;
                EXPECT_NEAR(out[3 * v + 2], corner[v][2], 1e-4) << k << " " << v;
            }
        }
    }
    EXPECT_FLOAT_EQ(modelget(1)->bounds_min[0], 0.0f);
    // The bounds cover all frames and surfaces, not the current pose: corner 8, frame 3 at 2 units
    // each and surface 1 give 15. The minimum of 0 comes from frame 0 of surface 0.
    EXPECT_FLOAT_EQ(modelget(1)->bounds_max[0], 8 + 2 * 3 + 1);
}

TEST(ModelSkins, ChoiceByPaletteAndNumber) {
    modelsreset();
    ASSERT_EQ(modeladdbytes("models/a.md2", md2().data(), (int64)md2().size(), nullptr), 0);
    ASSERT_EQ(modeladdbytes("a.md3", md3().data(), (int64)md3().size(), nullptr), 1);
    Model* m = modelget(0);
    // Filled in by modelskinchoose: the file, the slot for its texture, and either the record or
    // the number of the built-in skin.
    ModelSkinChoice c;
    // Without skin records an MD2 model has its built-in skin, named beside the model file.
    ASSERT_EQ(modelskinchoose(m, 5, 3, 2, &c), 0);
    EXPECT_EQ(c.builtin, 0);
    EXPECT_EQ(c.file, "models/fixture.png");
    // The slot is indexed by the effects, so each effect combination keeps a texture of its own.
    EXPECT_EQ(c.texture, &m->builtin_textures[2]);
    EXPECT_EQ(modelskinchoose(modelget(1), 0, 0, 0, &c), -1); // an MD3 model has none

    // Four records cover each pairing of palettes 0 and 5 with skins 0 and 3, so every step of the
    // search has something to find.
    modeladdskin(0, "p0s0.png", 0, 0);
    modeladdskin(0, "p5s0.png", 5, 0);
    modeladdskin(0, "p0s3.png", 0, 3);
    modeladdskin(0, "p5s3.png", 5, 3);
    // The picks walk through the search in order: palette 5, skin 3 has an exact record; palette 7
    // falls back to palette 0 with the same skin; skin 9 falls back to skin 0 of palette 5;
    // palette 8 with skin 9 ends at palette 0, skin 0.
    struct Pick {
        int32 skin, palette, effects;
        const char* file;
    } picks[] = {
        {3, 5, 0, "p5s3.png"}, {3, 7, 1, "p0s3.png"}, {9, 5, 3, "p5s0.png"},
        {9, 8, 0, "p0s0.png"}, {0, 0, 2, "p0s0.png"},
    };
    for (const Pick& p : picks) {
        ASSERT_EQ(modelskinchoose(m, p.skin, p.palette, p.effects, &c), 0);
        EXPECT_EQ(c.file, p.file) << p.skin << " " << p.palette;
        ASSERT_NE(c.skin, nullptr);
        EXPECT_EQ(c.texture, &c.skin->textures[p.effects]);
    }
    // Palette 5, skin 3 without its exact record: (palette 0, skin 3) before (palette 5, skin 0).
    m->skins.pop_back();
    // Removing the last record took away p5s3.png, as skins are appended, unlike animations. The
    // choice is made anew because c still refers to the removed record.
    ASSERT_EQ(modelskinchoose(m, 3, 5, 0, &c), 0);
    EXPECT_EQ(c.file, "p0s3.png");
    // A skin whose image failed is never tried again.
    modelskinfailed(m, &c);
    // Still 0: the failed record goes on being chosen, and the search does not move on to palette
    // 5, skin 0.
    ASSERT_EQ(modelskinchoose(m, 3, 5, 0, &c), 0);
    EXPECT_EQ(c.file, "");
    m->skins.clear();
    // With all records gone the built-in skin is chosen again, and its failure is remembered in
    // the same manner.
    ASSERT_EQ(modelskinchoose(m, 0, 0, 0, &c), 0);
    modelskinfailed(m, &c);
    ASSERT_EQ(modelskinchoose(m, 0, 0, 0, &c), 0);
    EXPECT_EQ(c.builtin, 0);
    EXPECT_EQ(c.file, "");
}

TEST(ModelSkins, FirstMd2SkinScalesTextureCoordinates) {
    modelsreset();
    ASSERT_EQ(modeladdbytes("a.md2", md2().data(), (int64)md2().size(), nullptr), 0);
    Model* m = modelget(0);
    // Reads a vertex's s and t from the first strip: one count word, then three words per vertex.
    // Vertex 1 therefore starts at word 1 + 3 x 1 = 4.
    auto st = [m](int vertex) {
        float f[2];
        std::memcpy(f, &m->glcmds[1 + 3 * (size_t)vertex], 8);
        return std::make_pair(f[0], f[1]);
    };
    EXPECT_FLOAT_EQ(st(1).first, 0.25f);
    EXPECT_FLOAT_EQ(st(1).second, 1.0f);
    // A 48 x 20 image in a 64 x 32 texture fills 48 / 64 = 0.75 of the width and 20 / 32 = 0.625
    // of the height; the coordinates shrink by the same factors.
    md2skinsized(m, 2, 48, 20, 64, 32);
    // Stored as the skin number plus one, 2 + 1 = 3, so that 0 can mean that no skin has been
    // sized yet.
    EXPECT_EQ(m->skin_size_checked, 3);
    EXPECT_FLOAT_EQ(st(1).first, 0.25f * 48 / 64);
    EXPECT_FLOAT_EQ(st(1).second, 20.0f / 32);
    md2skinsized(m, 0, 10, 10, 16, 16); // only the first skin counts
    // Applying the second size as well would multiply s by another 10 / 16. The coordinates are
    // changed in place, so the scaling may happen only once per model.
    EXPECT_FLOAT_EQ(st(1).first, 0.25f * 48 / 64);
}

} // namespace
