// The texture cache against a recording stand-in of the OpenGL function table: which textures
// exist for which keys, what each upload holds (padding, transparency, every mipmap level), the
// driver's size limit, the filters and wrap modes, invalidation and the context reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "platform/gl.h"
#include "tests/engine/poly/gl/gldriver.h"

namespace {

constexpr int TILE_A = 10, TILE_WIDE = 20, TILE_MASKED = 21, TILE_MISSING = 22, TILE_HUGE = 23;

class TextureCache : public ::testing::Test {
  protected:
    std::vector<uint8> shades0, shades1;
    std::map<int, std::vector<uint8>> tiles;

    void SetUp() override {
        gldriverinstall();
        gl_info = {"", "", "", "", 1.0f, 1, 0, 0};
        gltexture_filter = 3;
        gltexture_anisotropy = 1;
        gltexturemaxsize = 0;
        rendermode = RENDER_POLYGL;
        // Palette colour i is (i, 255 - i, i / 2); palette 1 shifts every index up by one.
        for (int i = 0; i < 256; i++) {
            palette_rgb[i][0] = (uint8)i;
            palette_rgb[i][1] = (uint8)(255 - i);
            palette_rgb[i][2] = (uint8)(i / 2);
        }
        shades0.resize(256);
        shades1.resize(256);
        for (int i = 0; i < 256; i++) shades0[i] = (uint8)i, shades1[i] = (uint8)((i + 1) & 255);
        palette_lookups[0] = shades0.data();
        palette_lookups[1] = shades1.data();
        texturecachereset();
        texturecachereset();
    }
    void TearDown() override {
        texturecachefree();
        for (auto& [t, pixels] : tiles) tile_pixels[t] = nullptr, tile_width[t] = tile_height[t] = 0;
        palette_lookups[0] = palette_lookups[1] = nullptr;
        rendermode = RENDER_CLASSIC;
        gl = GlTable{};
        gl_info = {"", "", "", "", 1.0f, 0, 0, 0};
        gltexturemaxsize = 0;
    }
    // A tile whose texel (x, y) is f(x, y), stored column-major as tiles are.
    template <class F> void maketile(int t, int w, int h, F f) {
        std::vector<uint8>& p = tiles[t];
        p.resize((size_t)w * h);
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++) p[(size_t)x * h + y] = (uint8)f(x, y);
        tile_pixels[t] = p.data();
        tile_width[t] = (int16)w;
        tile_height[t] = (int16)h;
    }
    static const uint8* texel(const Upload& u, int x, int y) {
        return u.pixels.data() + ((size_t)y * u.w + x) * 4;
    }
    // The uploads of one texture's last build, level by level.
    std::vector<Upload> lastbuild(GLuint name) {
        std::vector<Upload> out;
        for (const Upload& u : drv.uploads) {
            if (u.texture != name) continue;
            if (u.level == 0) out.clear();
            out.push_back(u);
        }
        return out;
    }
};

TEST_F(TextureCache, OneTexturePerTilePaletteAndClamping) {
    maketile(TILE_A, 8, 8, [](int x, int y) { return x + y; });
    TextureEntry* a = texturefetch(TILE_A, 0, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(texturefetch(TILE_A, 0, 0, 0), a);
    EXPECT_EQ(texturefetch(TILE_A, 0, 1, 0), a) << "blending bits are not part of the key";
    EXPECT_EQ(texturefetch(TILE_A, 256, 2, 0), a) << "palettes wrap at 256";
    TextureEntry* clamped = texturefetch(TILE_A, 0, 4, 0);
    TextureEntry* other = texturefetch(TILE_A, 1, 0, 0);
    // Same bucket, another tile.
    maketile(TILE_A + TEXTURE_BUCKETS, 8, 8, [](int, int) { return 7; });
    TextureEntry* neighbour = texturefetch(TILE_A + TEXTURE_BUCKETS, 0, 0, 0);
    ASSERT_TRUE(clamped && other && neighbour);
    EXPECT_EQ(clamped->flags & TEX_CLAMPED, TEX_CLAMPED);
    EXPECT_EQ(a->flags & TEX_CLAMPED, 0);
    EXPECT_EQ(neighbour->tile, TILE_A + TEXTURE_BUCKETS);
    std::vector<GLuint> names = {a->gl_name, clamped->gl_name, other->gl_name, neighbour->gl_name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(drv.gens, 4);
    EXPECT_EQ(texture_buckets[TILE_A], neighbour) << "new entries go first";
    // The palette's shade table picks the colour: index 3 is colour 3 in palette 0, 4 in palette 1.
    EXPECT_EQ(texel(lastbuild(a->gl_name)[0], 1, 2)[0], 3);
    EXPECT_EQ(texel(lastbuild(other->gl_name)[0], 1, 2)[0], 4);
    // A skybox face has no texture without a replacement image.
    EXPECT_EQ(texturefetch(TILE_A, 0, 0, 1), nullptr);
}

TEST_F(TextureCache, AWideTileIsPaddedByRepeatingOrWithTransparentBlack) {
    maketile(TILE_WIDE, 300, 5, [](int x, int y) { return (x * 7 + y) % 250; });
    TextureEntry* rep = texturefetch(TILE_WIDE, 0, 0, 0);
    TextureEntry* cl = texturefetch(TILE_WIDE, 0, 4, 0);
    ASSERT_TRUE(rep && cl);
    const Upload r = lastbuild(rep->gl_name)[0], c = lastbuild(cl->gl_name)[0];
    ASSERT_EQ(r.w, 512);
    ASSERT_EQ(r.h, 8);
    EXPECT_TRUE(r.isnew);
    EXPECT_EQ(r.internal, (GLint)GL_RGB) << "no transparent texel";
    EXPECT_EQ(c.internal, (GLint)GL_RGBA);
    EXPECT_EQ(r.format, GL_RGBA);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 512; x++) {
            const int sx = x >= 300 ? x - 300 : x, sy = y >= 5 ? y - 5 : y;
            const uint8 want = (uint8)((sx * 7 + sy) % 250);
            ASSERT_EQ(texel(r, x, y)[0], want) << x << "," << y;
            ASSERT_EQ(texel(r, x, y)[3], 255);
            if (x < 300 && y < 5) {
                ASSERT_EQ(texel(c, x, y)[0], want);
                ASSERT_EQ(texel(c, x, y)[3], 255);
                continue;
            }
            ASSERT_EQ(texel(c, x, y)[3], 0) << x << "," << y;
            // Only the column and row next to the picture take its colour; the rest stays black.
            if (x > 300 || y > 5) {
                ASSERT_EQ(texel(c, x, y)[0] | texel(c, x, y)[1] | texel(c, x, y)[2], 0);
            }
        }
    EXPECT_EQ(texel(c, 300, 0)[0], texel(c, 299, 0)[0]);
    EXPECT_EQ(texel(c, 300, 0)[1], texel(c, 299, 0)[1]);
    EXPECT_EQ(drv.params[rep->gl_name][GL_TEXTURE_WRAP_S], GL_REPEAT);
    EXPECT_EQ(drv.params[rep->gl_name][GL_TEXTURE_WRAP_T], GL_REPEAT);
    EXPECT_EQ(drv.params[cl->gl_name][GL_TEXTURE_WRAP_S], GL_CLAMP_TO_EDGE);
    // Without edge clamping the plain clamp serves.
    gl_info.clamp_to_edge = 0;
    TextureEntry* plain = texturefetch(TILE_WIDE, 1, 4, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(drv.params[plain->gl_name][GL_TEXTURE_WRAP_T], GL_CLAMP);
}

TEST_F(TextureCache, MipmapLevelsAverageTheOpaqueTexelsOnly) {
    // 4 x 2: the left 2 x 2 block is all transparent, the right one has one transparent texel.
    const uint8 pic[4][2] = {{255, 255}, {255, 255}, {255, 40}, {100, 200}};
    maketile(TILE_MASKED, 4, 2, [&](int x, int y) { return pic[x][y]; });
    TextureEntry* e = texturefetch(TILE_MASKED, 0, 1, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags & TEX_ALPHA, TEX_ALPHA);
    const std::vector<Upload> levels = lastbuild(e->gl_name);
    ASSERT_EQ(levels.size(), 3u); // 4 x 2, 2 x 1, 1 x 1
    EXPECT_EQ(levels[1].w, 2);
    EXPECT_EQ(levels[1].h, 1);
    EXPECT_EQ(levels[2].w, 1);
    EXPECT_EQ(levels[2].h, 1);
    for (const Upload& u : levels) EXPECT_EQ(u.internal, (GLint)GL_RGBA);
    // Level 0: the transparent texel next to colour 40 takes the colour of its opaque neighbours.
    const uint8* bled = texel(levels[0], 2, 0);
    EXPECT_EQ(bled[3], 0);
    EXPECT_EQ(bled[0], (40 + 100 + 1) >> 1); // right and below
    // The transparent block gives a transparent texel whatever colour bled into it.
    const uint8* left = texel(levels[1], 0, 0);
    EXPECT_EQ(left[3], 0);
    // Three opaque texels: (sum * 85 + 128) >> 8 in every channel, alpha included.
    const uint8* right = texel(levels[1], 1, 0);
    EXPECT_EQ(right[0], (uint8)(((40 + 100 + 200) * 85 + 128) >> 8));
    EXPECT_EQ(right[1], (uint8)(((215 + 155 + 55) * 85 + 128) >> 8));
    EXPECT_EQ(right[3], 254);
    // The last level takes the one opaque texel as it is.
    EXPECT_EQ(texel(levels[2], 0, 0)[0], right[0]);
    EXPECT_EQ(texel(levels[2], 0, 0)[3], 254);
    // The left texel of level 1 got the colour of its opaque neighbour by bleeding.
    EXPECT_EQ(left[0], right[0]);
}

TEST_F(TextureCache, TheSizeLimitComesFromTheDriverAndSkipsLevels) {
    maketile(TILE_A, 8, 8, [](int, int) { return 1; });
    ASSERT_NE(texturefetch(TILE_A, 0, 0, 0), nullptr);
    EXPECT_EQ(gltexturemaxsize, 11); // 2048
    maketile(TILE_HUGE, 4096, 2, [](int x, int) { return x & 127; });
    TextureEntry* e = texturefetch(TILE_HUGE, 0, 0, 0);
    ASSERT_NE(e, nullptr);
    std::vector<Upload> levels = lastbuild(e->gl_name);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0].w, 2048) << "the 4096-wide level is left out";
    EXPECT_EQ(levels[0].h, 1);
    EXPECT_EQ(levels.back().w, 1);
    EXPECT_EQ(levels.size(), 12u);
    // A limit set by hand is kept; a driver that reports nothing gives 64.
    gltexturemaxsize = 2;
    textureinvalidate(TILE_A, 0, 0);
    ASSERT_NE(texturefetch(TILE_A, 0, 0, 0), nullptr);
    EXPECT_EQ(lastbuild(texturefetch(TILE_A, 0, 0, 0)->gl_name)[0].w, 4);
    EXPECT_EQ(gltexturemaxsize, 2);
    gltexturemaxsize = 0;
    drv.max_size = 0;
    textureinvalidate(TILE_A, 0, 0);
    ASSERT_NE(texturefetch(TILE_A, 0, 0, 0), nullptr);
    EXPECT_EQ(gltexturemaxsize, 6);
}

TEST_F(TextureCache, InvalidationRebuildsInPlace) {
    maketile(TILE_A, 8, 4, [](int x, int) { return x; });
    TextureEntry* rep[2] = {texturefetch(TILE_A, 0, 0, 0), texturefetch(TILE_A, 1, 0, 0)};
    TextureEntry* cl = texturefetch(TILE_A, 0, 4, 0);
    ASSERT_TRUE(rep[0] && rep[1] && cl);
    const int gens = drv.gens;
    const size_t uploads = drv.uploads.size();

    // Outside the OpenGL mode the engine's request does nothing.
    rendermode = RENDER_CLASSIC;
    invalidatetexture(TILE_A, -1, 1 | 16);
    rendermode = RENDER_POLYGL;
    EXPECT_EQ(rep[0]->flags & TEX_INVALID, 0);

    // All palettes, the repeating texture only.
    tiles[TILE_A][0] = 99;
    invalidatetexture(TILE_A, -1, 1);
    EXPECT_TRUE(rep[0]->flags & TEX_INVALID);
    EXPECT_TRUE(rep[1]->flags & TEX_INVALID);
    EXPECT_FALSE(cl->flags & TEX_INVALID);
    EXPECT_EQ(texturefetch(TILE_A, 0, 0, 0), rep[0]);
    EXPECT_FALSE(rep[0]->flags & TEX_INVALID);
    EXPECT_EQ(drv.gens, gens) << "rebuilt under the same name";
    const std::vector<Upload> again = lastbuild(rep[0]->gl_name);
    EXPECT_FALSE(again[0].isnew);
    EXPECT_EQ(texel(again[0], 0, 0)[0], 99);
    EXPECT_EQ(texturefetch(TILE_A, 0, 4, 0), cl);
    EXPECT_EQ(drv.uploads.size(), uploads + 4) << "the clamped texture was not rebuilt";

    // One palette, the clamped texture.
    invalidatetexture(TILE_A, 0, 16);
    EXPECT_TRUE(cl->flags & TEX_INVALID);
    EXPECT_TRUE(rep[1]->flags & TEX_INVALID) << "still waiting from before";
    EXPECT_FALSE(rep[0]->flags & TEX_INVALID);

    // A palette change makes every texture stale; a tile of another shape is specified afresh.
    textureinvalidateall();
    for (TextureEntry* e : {rep[0], rep[1], cl}) EXPECT_TRUE(e->flags & TEX_INVALID);
    maketile(TILE_A, 16, 4, [](int, int) { return 255; });
    ASSERT_EQ(texturefetch(TILE_A, 0, 0, 0), rep[0]);
    const std::vector<Upload> reshaped = lastbuild(rep[0]->gl_name);
    EXPECT_TRUE(reshaped[0].isnew);
    EXPECT_EQ(reshaped[0].w, 16);
    EXPECT_EQ(reshaped[0].internal, (GLint)GL_RGBA);
    EXPECT_EQ(drv.gens, gens);
}

TEST_F(TextureCache, AMissingTileGetsAPlaceholderUntilItsPixelsArrive) {
    tile_width[TILE_MISSING] = 16;
    tile_height[TILE_MISSING] = 16;
    TextureEntry* e = texturefetch(TILE_MISSING, 0, 0, 0);
    ASSERT_NE(e, nullptr);
    Upload u = lastbuild(e->gl_name)[0];
    EXPECT_EQ(u.w, 1);
    EXPECT_EQ(u.h, 1);
    EXPECT_EQ(u.internal, (GLint)GL_RGBA);
    EXPECT_EQ(texel(u, 0, 0)[3], 1);
    EXPECT_TRUE(e->flags & TEX_ALPHA);
    EXPECT_EQ(texturefetch(TILE_MISSING, 0, 0, 0), e);
    EXPECT_EQ(drv.uploads.size(), 1u);
    maketile(TILE_MISSING, 16, 16, [](int, int) { return 5; });
    EXPECT_EQ(texturefetch(TILE_MISSING, 0, 0, 0), e);
    u = lastbuild(e->gl_name)[0];
    EXPECT_EQ(u.w, 16);
    EXPECT_TRUE(u.isnew);
    EXPECT_FALSE(e->flags & TEX_ALPHA);
}

TEST_F(TextureCache, TheResetDeletesEveryTextureAndStartsAfresh) {
    maketile(TILE_A, 8, 8, [](int, int) { return 1; });
    maketile(TILE_WIDE, 300, 5, [](int, int) { return 2; });
    std::vector<GLuint> names;
    for (int t : {TILE_A, TILE_WIDE})
        for (int m : {0, 4}) names.push_back(texturefetch(t, 0, m, 0)->gl_name);
    texturecachereset();
    std::vector<GLuint> deleted = drv.deleted;
    std::sort(deleted.begin(), deleted.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(deleted, names);
    for (TextureEntry* head : texture_buckets) ASSERT_EQ(head, nullptr);
    TextureEntry* e = texturefetch(TILE_A, 0, 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(drv.gens, 5);
    EXPECT_TRUE(lastbuild(e->gl_name)[0].isnew);
}

TEST_F(TextureCache, FiltersAndAnisotropyFollowTheSettings) {
    maketile(TILE_A, 8, 8, [](int, int) { return 1; });
    gltexture_filter = 0;
    TextureEntry* a = texturefetch(TILE_A, 0, 0, 0);
    TextureEntry* b = texturefetch(TILE_A, 0, 4, 0);
    EXPECT_EQ(drv.params[a->gl_name][GL_TEXTURE_MIN_FILTER], GL_NEAREST);
    EXPECT_EQ(drv.params[a->gl_name][GL_TEXTURE_MAG_FILTER], GL_NEAREST);
    EXPECT_EQ(drv.params[a->gl_name].count(GL_TEXTURE_MAX_ANISOTROPY), 0u) << "no anisotropic filtering here";
    // Every texture gets the new mode, and the anisotropy once the driver has it: below 1 or
    // above its maximum the maximum is used.
    gl_info.max_anisotropy = 16.0f;
    gltexture_filter = 9;
    gltexture_anisotropy = 0;
    texturefilterapply();
    EXPECT_EQ(gltexture_filter, 5);
    EXPECT_EQ(gltexture_anisotropy, 16);
    for (TextureEntry* e : {a, b}) {
        EXPECT_EQ(drv.params[e->gl_name][GL_TEXTURE_MIN_FILTER], GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(drv.params[e->gl_name][GL_TEXTURE_MAG_FILTER], GL_LINEAR);
        EXPECT_EQ(drv.params[e->gl_name][GL_TEXTURE_MAX_ANISOTROPY], 16.0);
    }
    gltexture_anisotropy = 99;
    gltexture_filter = 2;
    texturefilterapply();
    EXPECT_EQ(gltexture_anisotropy, 16);
    EXPECT_EQ(drv.params[b->gl_name][GL_TEXTURE_MIN_FILTER], GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(drv.params[b->gl_name][GL_TEXTURE_MAG_FILTER], GL_NEAREST);
}

// A tile drawn on the 2D layer is filtered nearest for the while and gets the texture mode back
// when the world draws it next, or when the mode changes; unchanged, nothing is set again.
TEST_F(TextureCache, NearestForTheTwoDLayerGivesTheModeBack) {
    maketile(TILE_A, 8, 8, [](int, int) { return 1; });
    gltexture_filter = 5;
    TextureEntry* e = texturefetch(TILE_A, 0, 4, 0);
    auto filters = [&] {
        return std::pair<double, double>{drv.params[e->gl_name][GL_TEXTURE_MIN_FILTER],
                                         drv.params[e->gl_name][GL_TEXTURE_MAG_FILTER]};
    };
    const std::pair<double, double> mode{GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR}, nearest{GL_NEAREST, GL_NEAREST};
    ASSERT_EQ(filters(), mode);
    drv.bound = e->gl_name;
    texturenearest(e, true);
    EXPECT_EQ(filters(), nearest);
    int calls = drv.param_calls;
    texturenearest(e, true);
    EXPECT_EQ(drv.param_calls, calls);
    texturenearest(e, false);
    EXPECT_EQ(filters(), mode);
    calls = drv.param_calls;
    texturenearest(e, false);
    EXPECT_EQ(drv.param_calls, calls);
    // A new mode reaches the texture while it is nearest, and the next world draw keeps it.
    texturenearest(e, true);
    gltexture_filter = 1;
    texturefilterapply();
    EXPECT_EQ(filters(), (std::pair<double, double>{GL_LINEAR, GL_LINEAR}));
    drv.bound = e->gl_name;
    calls = drv.param_calls;
    texturenearest(e, false);
    EXPECT_EQ(drv.param_calls, calls);
    texturenearest(e, true);
    EXPECT_EQ(filters(), nearest);
}

TEST_F(TextureCache, CompressedFormatsOnlyWhereAllowedAndOffered) {
    const struct {
        int offered, allowed, alpha;
        GLint want;
    } cases[] = {
        {0, 1, 0, (GLint)GL_RGB},
        {0, 1, 1, (GLint)GL_RGBA},
        {1, 0, 1, (GLint)GL_RGBA},
        {1, 1, 0, (GLint)GL_COMPRESSED_RGB},
        {1, 1, 1, (GLint)GL_COMPRESSED_RGBA},
    };
    for (const auto& c : cases) {
        gl_info.texture_compress = c.offered;
        glusetexcompr = c.allowed;
        EXPECT_EQ(textureformat(c.alpha), c.want) << c.offered << c.allowed << c.alpha;
    }
    glusetexcompr = 1;
    gl_info.texture_compress = 0;
}

} // namespace
