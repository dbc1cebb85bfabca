// The game through OpenGL with its definitions file: pick-ups, the monster and the weapon in
// hand drawn as models, walls and floors from the replacement images and the courtyard's sky
// from its box; `usemodels` and `usehightile` switch them at run time. Frames are held against
// golden PNGs within a tolerance (KOLTA_GOLDEN_WRITE=1 writes them anew: look at them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/poly/glsettings.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "engine/script/defs.h"
#include "engine/world/tables.h"
#include "game/player/player.h"
#include "game/view/view.h"
#include "platform/process.h"
#include "tests/game/view/glgame.h"
#include "tools/pngwrite/pngwrite.h"

namespace {

constexpr int TOLERANCE = 32;

// Share of pixels differing by more than the tolerance inside a rectangle.
double changed(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1, int tolerance = TOLERANCE) {
    if (a.width != b.width || a.height != b.height || !a.ok()) return 0;
    size_t n = 0, all = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++, all++) {
            const size_t i = ((size_t)y * a.width + x) * 3;
            bool same = true;
            for (int k = 0; k < 3; k++) same &= std::abs(a.rgb[i + k] - b.rgb[i + k]) <= tolerance;
            n += !same;
        }
    return all ? (double)n / (double)all : 0;
}

std::string goldenpath(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "golden" / (name + ".png")).string();
}

// The shot against golden/<name>.png: at least `held` of the pixels within the tolerance.
void goldenheld(const Shot& s, const std::string& name, double held) {
    ASSERT_TRUE(s.ok()) << name;
    const std::string path = goldenpath(name);
    const char* w = std::getenv("KOLTA_GOLDEN_WRITE");
    if (w && w[0] == '1') {
        pngwrite(path.c_str(), s.rgb.data(), s.width, s.height, 3);
        // Kept small in the tree: deflated again by ImageMagick.
        const std::string squeeze = "convert '" + path + "' -quality 95 '" + path + "'";
        if (std::system(squeeze.c_str()) != 0) std::printf("%s left as written\n", path.c_str());
    }
    const Shot g = magickread(path);
    ASSERT_TRUE(g.ok()) << "no golden frame " << path;
    const double a = agreement(s, g, TOLERANCE);
    std::printf("%s: %.4f of the pixels agree with the golden frame\n", name.c_str(), a);
    EXPECT_GE(a, held) << name;
}

// Every sprite and screen model shows its tile's frame, so frames do not depend on the clock.
void freezeanimations() {
    for (SpriteExtra& e : sprite_extra) e.extra_flags |= 2;
}

// The game on OpenGL with the definitions loaded, nearest filtering, no fog, no compression.
bool modelsready() {
    static int ready = -1;
    if (ready < 0) {
        ready = glgamestart() && glgameopengl() && defsload("tamkolta.def") == 0;
        no_fog = 1;
        glusetexcompr = 0;
        gltexture_filter = 0;
        texturefilterapply();
    }
    return ready == 1;
}

#define MODELS_REQUIRE()                                                                                     \
    do {                                                                                                     \
        if (!std::filesystem::exists(KOLTA_DATA_DIR "/stuff.dat")) GTEST_SKIP() << "no generated data";      \
        if (!modelsready()) {                                                                                \
            if (std::getenv("KOLTA_REQUIRE_GL")) FAIL() << "no OpenGL on this machine";                      \
            GTEST_SKIP() << "no OpenGL on this machine (set DISPLAY to an X server with GLX, or use EGL)";   \
        }                                                                                                    \
    } while (0)

Shot shot(const Place& p, int32 models, int32 hightile, const std::string& name) {
    usemodels = models;
    usehightile = hightile;
    glgameplace(p);
    players[0].ammo_b = 10;
    freezeanimations();
    Shot s = glgameshot();
    glgamepng(s, name);
    return s;
}

const Place HALL{1024, 2304, -8192, 0, 100, 3};

} // namespace

TEST(GlModels, PickupsAndTheWeaponBecomeModelsAndUsemodelsSwitchesThem) {
    MODELS_REQUIRE();
    const Shot flat = shot(HALL, 0, 0, "hall tiles");
    const Shot models = shot(HALL, 1, 0, "hall models");
    const Shot again = shot(HALL, 0, 0, "hall tiles again");
    // Off again at run time: the tiles' frame comes back.
    EXPECT_GE(agreement(flat, again, 0), 0.999);
    // The weapon in hand (the lower middle of the view) and the pick-ups ahead change.
    const int w = models.width, h = models.height;
    EXPECT_GT(changed(flat, models, w * 3 / 8, h * 3 / 5, w * 5 / 8, h * 4 / 5), 0.2);
    EXPECT_GT(changed(flat, models, w / 4, h * 2 / 5, w * 3 / 4, h * 3 / 5), 0.02);
    goldenheld(models, "models_hall", 0.98);
}

TEST(GlModels, TheMonsterIsAModelFacingItsWay) {
    MODELS_REQUIRE();
    int found = -1;
    for (int i = 0; i < SPRITE_LIMIT && found < 0; i++)
        if (sprites[i].status != STATUS_LIMIT && sprites[i].tile == 110) found = i;
    if (found < 0) GTEST_SKIP() << "no monster in the map";
    const Sprite& m = sprites[found];
    // Two thousand units in front of it, looking back at it.
    const double a = (m.angle & 2047) * M_PI / 1024;
    const Place p{(int32)(m.x + 2000 * std::cos(a)),
                  (int32)(m.y + 2000 * std::sin(a)),
                  m.z - 6000,
                  (int32)((m.angle + 1024) & 2047),
                  100,
                  3};
    const Shot flat = shot(p, 0, 1, "monster tiles");
    const Shot model = shot(p, 1, 1, "monster model");
    const int w = model.width, h = model.height;
    EXPECT_GT(changed(flat, model, w / 3, h / 4, w * 2 / 3, h * 3 / 4), 0.05);
    goldenheld(model, "models_monster", 0.98);
}

TEST(GlModels, UsehightileShowsTheReplacementsAndTheSkyBox) {
    MODELS_REQUIRE();
    const Place sky{20480, -5900, -512 - 8192, 1536, 200, 3};
    const Shot tiles = shot(sky, 1, 0, "sky tiles");
    const Shot box = shot(sky, 1, 1, "sky box");
    const Shot off = shot(sky, 1, 0, "sky tiles again");
    EXPECT_GE(agreement(tiles, off, 0), 0.999);
    const int w = box.width, h = box.height;
    // The sky fills the top of the view.
    EXPECT_GT(changed(tiles, box, 0, 0, w, h / 4), 0.5);
    // No hole: nothing of the black the frame is cleared to shows through the box (the view
    // only, above the status bar).
    size_t black = 0, all = 0;
    for (size_t i = 0; i < (size_t)w * (h * 3 / 5) * 3; i += 3, all++)
        black += box.rgb[i] + box.rgb[i + 1] + box.rgb[i + 2] < 12;
    EXPECT_LT((double)black / (double)all, 0.001);
    goldenheld(box, "models_skybox", 0.98);
    // The hall's bricks, floor and ceiling come from the true-colour images.
    const Shot flat = shot(HALL, 1, 0, "hall 8-bit");
    const Shot high = shot(HALL, 1, 1, "hall replacements");
    // (Drawn again from the tiles, they differ from them texel by texel rather than in colour.)
    EXPECT_GT(changed(flat, high, 0, 0, w, h / 6, 4), 0.3);
    EXPECT_GT(changed(flat, high, 0, h / 6, w / 6, h / 2, 4), 0.3);
    goldenheld(high, "models_hall_hightile", 0.98);
}
