// Models through real OpenGL: a one-sided card model facing the camera shows its skin, stays
// visible when flipped either way (the winding turns with the flip, so culling keeps its
// front), turns its back when the sprite turns away, and blends at 66 % and 33 % for the two
// translucent flags; `usemodels` off gives back the sprite's picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/poly/glsettings.h"
#include "engine/poly/model/model.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/render/render.h"
#include "engine/world/tables.h"
#include "tests/common/spritescene.h"
#include "tests/engine/poly/gl/glfix.h"
#include "tools/gen/modelwrite.h"
#include "tools/gen/writers.h"
#include "tools/pngwrite/pngwrite.h"

namespace {

constexpr int32 W = 320, H = 200;
const uint8_t SKIN[3] = {220, 40, 40};

// A 40 x 40 card in the model's y-z plane facing along its x axis, standing on its origin.
GenModel cardmodel() {
    GenModel m;
    m.name = "card";
    m.frame_names = {"stand"};
    m.skin_width = 16;
    m.skin_height = 8;
    m.skins = {"card.png"};
    GenSurface s;
    s.name = "card";
    s.shader = "card.png";
    s.uv = {0, 1, 1, 1, 0, 0, 1, 0};
    s.strips = {{2, 3, 0, 1}};
    s.frames = {{0, -20, 0, 0, 20, 0, 0, -20, 40, 0, 20, 40}};
    m.surfaces.push_back(s);
    return m;
}

// The working directory of one test, removed after it.
struct Workdir {
    std::filesystem::path old, dir;
    Workdir()
        : old(std::filesystem::current_path()),
          dir(std::filesystem::temp_directory_path() / "kolta_glmodel") {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~Workdir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

std::vector<uint8_t> frameof(const MapWriter& m, const std::vector<Sprite>& list) {
    worldload(m);
    spriteextraclear();
    for (const Sprite& sp : list) {
        const int i = spriteadd(sp.sector, sp.status);
        if (i >= 0) sprites[i] = sp;
    }
    renderscene(512, 2048, -8192, 0, 100, 0);
    rendermasks();
    return glfixread();
}

} // namespace

TEST(PolyGlModels, SkinCullingFlipsAndTranslucency) {
    scenesinit();
    GLFIX_REQUIRE(W, H);
    Workdir workdir;
    std::vector<uint8_t> skin;
    for (int i = 0; i < 16 * 8; i++) skin.insert(skin.end(), SKIN, SKIN + 3);
    ASSERT_EQ(writefile("card.png", pngencode(skin.data(), 16, 8, 3)), 0);
    // Tints unchanged and skins at their own brightness, as the engine's start sets them.
    replacementsinit();
    brightness = 0;
    for (int c = 0; c < 256; c++) brightness_table[c] = (uint8)c;
    modelsreset();
    const std::vector<uint8_t> bytes = md2bytes(cardmodel());
    const int model = modeladdbytes("card.md2", bytes.data(), (int64)bytes.size(), nullptr);
    ASSERT_GE(model, 0);
    ASSERT_EQ(modelsetparams(model, 4, 0, 0), 0);
    ASSERT_EQ(modelsetframe(model, "stand", TILE_FIGURE, 0), 0);
    ASSERT_EQ(modeladdskin(model, "card.png", 0, 0), 0);
    usemodels = 1;

    const MapWriter room = closedroom();
    auto card = [](int flags, int angle) {
        Sprite s = spritemake(2800, 2048, 0, TILE_FIGURE, flags, 64, angle);
        s.repeat_y = 16;
        return s;
    };
    const std::vector<uint8_t> bg = frameof(room, {});
    const std::vector<uint8_t> solid = frameof(room, {card(0, 1024)});
    if (const char* dir = std::getenv("KOLTA_GLGAME_PNG"))
        pngwrite((std::string(dir) + "/card model.png").c_str(), solid.data(), W, H, 3);
    // The card's pixels: the skin's colour (unshaded) where the room was something else.
    std::vector<size_t> at;
    for (size_t i = 0; i < solid.size(); i += 3) {
        bool skinned = true, moved = false;
        for (int k = 0; k < 3; k++) {
            skinned &= std::abs(solid[i + k] - SKIN[k]) <= 8;
            moved |= std::abs(solid[i + k] - bg[i + k]) > 40;
        }
        if (skinned && moved) at.push_back(i);
    }
    ASSERT_GT(at.size(), 500u) << "the card shows its skin";

    auto shown = [&](const std::vector<uint8_t>& f) {
        size_t n = 0;
        for (size_t i : at) n += std::abs(f[i] - SKIN[0]) <= 8 && std::abs(f[i + 1] - SKIN[1]) <= 8;
        return (double)n / (double)at.size();
    };
    EXPECT_GT(shown(frameof(room, {card(SPR_FLIPX, 1024)})), 0.95) << "x flip";
    EXPECT_GT(shown(frameof(room, {card(SPR_FLIPY, 1024)})), 0.5) << "y flip";
    EXPECT_LT(shown(frameof(room, {card(0, 0)})), 0.01) << "its back is culled";
    usemodels = 0;
    EXPECT_LT(shown(frameof(room, {card(0, 1024)})), 0.5) << "usemodels off";
    usemodels = 1;

    struct Blend {
        int flags;
        double alpha;
    };
    for (const Blend& b : {Blend{SPR_TRANSLUCENT, 0.66}, Blend{SPR_TRANSLUCENT | SPR_TRANSREVERSE, 0.33}}) {
        const std::vector<uint8_t> f = frameof(room, {card(b.flags, 1024)});
        size_t held = 0;
        for (size_t i : at) {
            bool ok = true;
            for (int k = 0; k < 3; k++)
                ok &= std::abs(f[i + k] - (b.alpha * SKIN[k] + (1 - b.alpha) * bg[i + k])) <= 10;
            held += ok;
        }
        EXPECT_GT((double)held / (double)at.size(), 0.95) << "alpha " << b.alpha;
    }
    modelsreset();
}
