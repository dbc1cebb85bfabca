// Replacement images, skybox faces and model skins through the texture cache, against a
// recording stand-in of the OpenGL table: which texture serves which palette with which tint
// effects baked in, what each upload holds, re-registration, files that are missing, broken or
// too large (reported once, never read again), the run-time switch, and skins with their
// effects, coordinate fitting, failures and the cache's filter and reset passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/poly/glsettings.h"
#include "engine/poly/model/model.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "platform/gl.h"
#include "tests/engine/poly/gl/gldriver.h"
#include "platform/platform.h"
#include "tests/common/modelfixture.h"
#include "tests/common/scratch.h"
#include "tools/pngwrite/pngwrite.h"

namespace {

// The log hook below captures nothing, so what it gathers has to live at namespace scope. SetUp
// clears it, and the tests then compare whole texts or positions within it.
std::string messages;

// SetUp gives all three tiles the same 8 x 4 pixels, so a fetched texture is told apart by its
// flags, its size and its face, not by the tile art.
constexpr int WALL = 30, SKY = 31, BARE = 32;

// Image texel (x, y) as RGB: red across, green down, blue fixed, so every texel says where it is.
std::vector<uint8_t> picture(int w, int h, int alpha_hole = 0) {
    // Alpha is written only when a hole is asked for. The tests rely on this difference: three
    // channels must upload as GL_RGB, four as GL_RGBA.
    const int n = alpha_hole ? 4 : 3;
    std::vector<uint8_t> p((size_t)w * h * n);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* t = &p[((size_t)y * w + x) * n];
            // Texel (3, 2) becomes (24, 8, 100), the sample most tests look at. Red wraps at x =
            // 32, so it is unique across the 24 and 32 wide images but repeats within the 48 wide
            // faces.
            t[0] = (uint8_t)(x * 8), t[1] = (uint8_t)(y * 4), t[2] = 100;
            // A single clear texel in the corner is enough to make the whole image count as having
            // alpha.
            if (alpha_hole) t[3] = x == 0 && y == 0 ? 0 : 255;
        }
    return p;
}

// The stream is a temporary, so the file is flushed and closed at the end of the statement and can
// be read by the next one. Names are relative to the working directory.
void writefile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Each test starts from an empty cache, no replacement records and a fixed set of image files. The
// settings and tables are engine globals, so whatever SetUp changes, TearDown has to put back or
// later tests in the same process inherit it.
class Replacements : public ::testing::Test {
  protected:
    ScratchDir scratch;
    // The engine's tile and shade tables point into these two vectors. They must outlive every
    // fetch, and TearDown clears the pointers before the fixture is destroyed.
    std::vector<uint8> shades, wall_pixels;

    void SetUp() override {
        gldriverinstall();
        drv.max_size = 4096;
        gl_info = {"", "", "", "", 1.0f, 1, 1, 0}; // BGRA and clamp-to-edge, no compression
        gltexture_filter = 3;
        gltexturemaxsize = 0;
        usehightile = 1;
        rendermode = RENDER_POLYGL;
        brightness = 0;
        // An identity table leaves channel values unchanged, so the tests can compare uploaded
        // bytes with those of the image file.
        for (int c = 0; c < 256; c++) brightness_table[c] = (uint8)c;
        shades.resize(256);
        // Palette index i is plain grey i and the shade table maps each index to itself, so the
        // tile fallback has a simple, well-defined colour.
        for (int i = 0; i < 256; i++)
            shades[i] = (uint8)i, palette_rgb[i][0] = palette_rgb[i][1] = palette_rgb[i][2] = (uint8)i;
        palette_lookups[0] = shades.data();
        // The wall tile is 8 x 4 of index 7; the sky tile too.
        wall_pixels.assign(32, 7);
        for (int t : {WALL, SKY, BARE})
            tile_pixels[t] = wall_pixels.data(), tile_width[t] = 8, tile_height[t] = 4;
        texturecachereset();
        texturecachereset();
        replacementsreset();
        messages.clear();
        log_hook = [](const char* text) { messages += text; };
        // 32 x 16 is already a power of two in both directions and needs no padding.
        writefile("wall.png", pngencode(picture(32, 16).data(), 32, 16, 3));
        // 24 x 12 has to be padded to 32 x 16, which brings the padding and scaling paths into
        // play.
        writefile("odd.png", pngencode(picture(24, 12).data(), 24, 12, 3));
        for (const char* f : {"ft.png", "rt.png", "bk.png", "lf.png", "up.png", "dn.png"})
            writefile(f, pngencode(picture(48, 48).data(), 48, 48, 3));
        // A correct PNG signature followed by bytes that form no valid chunk: the file is
        // recognised as a PNG and the failure comes from decoding it.
        writefile("broken.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    }
    // The cache and the models are released while the recording table is still installed; only
    // afterwards is gl cleared. The pointers into the fixture's vectors go too, since those
    // vectors die with the fixture.
    void TearDown() override {
        log_hook = nullptr;
        texturecachefree();
        replacementsreset();
        modelsreset();
        for (int t : {WALL, SKY, BARE}) tile_pixels[t] = nullptr, tile_width[t] = tile_height[t] = 0;
        palette_lookups[0] = nullptr;
        rendermode = RENDER_CLASSIC;
        gl = GlTable{};
        gl_info = {"", "", "", "", 1.0f, 0, 0, 0};
        gltexturemaxsize = 0;
        usehightile = 1;
    }
    // The level-0 upload of a texture, last made.
    const Upload* level0(GLuint texture) {
        // Searched from the newest, because a texture made again in place keeps its GL name and
        // then has several level-0 uploads. The result points into drv.uploads and is null if the
        // texture was never uploaded.
        for (auto u = drv.uploads.rbegin(); u != drv.uploads.rend(); ++u)
            if (u->texture == texture && u->level == 0) return &*u;
        return nullptr;
    }
    // Uploads hold four bytes per texel, row after row, even when the internal format is GL_RGB.
    // In a 32 wide upload texel (3, 2) starts at byte (2 x 32 + 3) x 4 = 268.
    static const uint8* texel(const Upload* u, int x, int y) {
        return &u->pixels[((size_t)y * u->w + x) * 4];
    }
};

// Effect bit 1 is grey and bit 2 is inverted; tintset keeps just these two, so 7 becomes 7 & 3 =
// 3. Palettes without an image of their own use palette 0's image, with one texture per effect
// combination rather than one per palette.
TEST_F(Replacements, PaletteZeroServesEveryPaletteWithItsEffectsBakedIn) {
    ASSERT_EQ(replacementset(WALL, 0, "wall.png"), 0);
    tintset(2, 255, 128, 0, 1);   // grey
    tintset(3, 255, 255, 255, 2); // inverted
    tintset(4, 10, 20, 30, 7);    // both: stored as 3
    EXPECT_EQ(tints[4].effects, 3);
    EXPECT_EQ(tints[4].red, 10);
    // The decode counter is a running total, so the test compares against its value here instead
    // of expecting an absolute number.
    const int64 decodes = texture_decodes;
    TextureEntry* plain = texturefetch(WALL, 0, 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->flags & (TEX_REPLACEMENT | TEX_SKYFACE | TEX_CLAMPED), TEX_REPLACEMENT);
    EXPECT_EQ(plain->image_width, 32);
    // Scale is image size over tile size: 32 / 8 = 4 across and 16 / 4 = 4 down.
    EXPECT_FLOAT_EQ(plain->scale_x, 4.0f);
    EXPECT_FLOAT_EQ(plain->scale_y, 4.0f);
    EXPECT_EQ(texturefetch(WALL, 5, 0, 0), plain) << "a palette without effects shares palette 0's texture";
    TextureEntry* grey = texturefetch(WALL, 2, 0, 0);
    TextureEntry* inverted = texturefetch(WALL, 3, 0, 0);
    TextureEntry* both = texturefetch(WALL, 4, 0, 0);
    ASSERT_TRUE(grey && inverted && both);
    EXPECT_TRUE(grey != plain && inverted != plain && both != plain && grey != inverted && both != grey);
    EXPECT_EQ(texturefetch(WALL, 2, 0, 0), grey);
    // An entry carries the palette of the record it was made from, not the palette asked for; only
    // the effects tell these four apart.
    for (const TextureEntry* e : {plain, grey, inverted, both}) EXPECT_EQ(e->palette, 0);
    EXPECT_EQ(texture_decodes - decodes, 4) << "one decode per effect combination";

    // Texel (3, 2) is red 24, green 8, blue 100; uploaded blue first.
    const uint8* p = texel(level0(plain->gl_name), 3, 2);
    EXPECT_EQ(level0(plain->gl_name)->format, GL_BGRA);
    EXPECT_EQ(level0(plain->gl_name)->internal, (GLint)GL_RGB);
    EXPECT_EQ((int)p[0], 100);
    EXPECT_EQ((int)p[1], 8);
    EXPECT_EQ((int)p[2], 24);
    const uint8* g = texel(level0(grey->gl_name), 3, 2);
    // Grey takes 100, the largest of 24, 8 and 100; their mean would be 44. The tint's own colour
    // of 255, 128, 0 leaves no trace in the texels, so only the effects are baked in.
    EXPECT_TRUE(g[0] == 100 && g[1] == 100 && g[2] == 100);
    const uint8* n = texel(level0(inverted->gl_name), 3, 2);
    // In upload order: 255 - 100 = 155 for blue, 255 - 8 = 247 for green, 255 - 24 = 231 for red.
    EXPECT_TRUE(n[0] == 155 && n[1] == 247 && n[2] == 231);
    const uint8* b = texel(level0(both->gl_name), 3, 2);
    // Grey comes first and inversion second: 255 - 100 = 155. Inverting first and then taking the
    // largest channel would give 247.
    EXPECT_TRUE(b[0] == 155 && b[1] == 155 && b[2] == 155);

    // An image of palette 2 itself is drawn as it is: no effects.
    ASSERT_EQ(replacementset(WALL, 2, "odd.png"), 0);
    // The new record takes precedence although the grey version of palette 0's image was already
    // cached for this palette.
    TextureEntry* own = texturefetch(WALL, 2, 0, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->palette, 2);
    EXPECT_EQ(own->effects, 0);
    EXPECT_EQ(own->image_width, 24);
    const uint8* o = texel(level0(own->gl_name), 3, 2);
    EXPECT_TRUE(o[0] == 100 && o[1] == 8 && o[2] == 24);
}

TEST_F(Replacements, PaddingRepeatsUnlessClampedAndBlueFirstNeedsTheDriver) {
    ASSERT_EQ(replacementset(WALL, 0, "odd.png"), 0); // 24 x 12 in 32 x 16
    TextureEntry* rep = texturefetch(WALL, 0, 0, 0);
    // The third argument carries the draw method, where 4 asks for a clamped texture. It needs its
    // own entry because both the padding and the wrap mode differ from the repeating one.
    TextureEntry* clamped = texturefetch(WALL, 0, 4, 0);
    ASSERT_TRUE(rep && clamped && rep != clamped);
    EXPECT_EQ(clamped->flags & TEX_CLAMPED, TEX_CLAMPED);
    const Upload* r = level0(rep->gl_name);
    ASSERT_EQ(r->w, 32);
    ASSERT_EQ(r->h, 16);
    // The image ends at column 24 and row 12, so padding texel (26, 13) has to equal image texel
    // (26 - 24, 13 - 12) = (2, 1), all four bytes of it.
    EXPECT_EQ(std::vector<uint8>(texel(r, 26, 13), texel(r, 26, 13) + 4),
              std::vector<uint8>(texel(r, 2, 1), texel(r, 2, 1) + 4));
    const Upload* c = level0(clamped->gl_name);
    EXPECT_EQ((int)texel(c, 26, 13)[3], 0);
    EXPECT_EQ(c->internal, (GLint)GL_RGBA) << "clear padding makes a clamped image see-through";
    EXPECT_EQ(r->internal, (GLint)GL_RGB);
    EXPECT_EQ(drv.params[clamped->gl_name][GL_TEXTURE_WRAP_S], (double)GL_CLAMP_TO_EDGE);
    EXPECT_EQ(drv.params[rep->gl_name][GL_TEXTURE_WRAP_S], (double)GL_REPEAT);

    // Without blue-first uploads the texels are swapped; with compression the format is compressed.
    texturecachereset();
    // The driver's abilities matter when a texture is made. The reset just above forces a new
    // upload; a cached entry would still have the old format.
    gl_info.bgra = 0;
    gl_info.texture_compress = 1;
    TextureEntry* swapped = texturefetch(WALL, 0, 0, 0);
    ASSERT_NE(swapped, nullptr);
    const Upload* s = level0(swapped->gl_name);
    EXPECT_EQ(s->format, GL_RGBA);
    EXPECT_EQ(s->internal, (GLint)GL_COMPRESSED_RGB);
    // Red, 3 x 8 = 24, now comes first and blue, 100, third: the reverse of the blue-first upload.
    EXPECT_EQ((int)texel(s, 3, 2)[0], 24);
    EXPECT_EQ((int)texel(s, 3, 2)[2], 100);
}

// A record is identified by tile and palette. Registering the same pair again changes that record
// in place, clears its failure mark and makes the cached texture stale.
TEST_F(Replacements, ReRegistrationKeepsOneRecordAndRemakesTheTexture) {
    ASSERT_EQ(replacementset(WALL, 0, "missing.png"), 0);
    // Registration accepted the name without looking for the file. The absence is noticed here, on
    // the first fetch, which marks the record failed and returns the tile's own texture.
    EXPECT_EQ(texturefetch(WALL, 0, 0, 0)->flags & TEX_REPLACEMENT, 0) << "falls back to the tile";
    EXPECT_EQ(replacement_heads[WALL]->failed, 1);
    ASSERT_EQ(replacementset(WALL, 0, "wall.png"), 0);
    EXPECT_EQ(replacement_heads[WALL]->failed, 0);
    EXPECT_EQ(replacement_heads[WALL]->file, "wall.png");
    EXPECT_EQ(replacement_heads[WALL]->next, nullptr);
    TextureEntry* first = texturefetch(WALL, 0, 0, 0);
    ASSERT_TRUE(first && (first->flags & TEX_REPLACEMENT));
    const GLuint name = first->gl_name;
    ASSERT_EQ(replacementset(WALL, 0, "odd.png"), 0);
    TextureEntry* again = texturefetch(WALL, 0, 0, 0);
    ASSERT_EQ(again, first) << "made again in place";
    // The GL name survives as well, so the new image was uploaded into the existing texture
    // object.
    EXPECT_EQ(again->gl_name, name);
    EXPECT_EQ(again->image_width, 24);
    // A definitions reload drops the records; an equal new one is not served the old image.
    replacementsreset();
    ASSERT_EQ(replacementset(WALL, 0, "wall.png"), 0);
    EXPECT_EQ(texturefetch(WALL, 0, 0, 0)->image_width, 32);
    // Invalidation by tile and palette reaches replacement textures too.
    const int64 decodes = texture_decodes;
    // Invalidation only marks the entry; the decode counted below happens on the next fetch.
    textureinvalidate(WALL, 0, 0);
    EXPECT_EQ(texturefetch(WALL, 0, 0, 0)->image_width, 32);
    EXPECT_EQ(texture_decodes - decodes, 1);
}

// The flat image and the six faces are separate parts of one record, so setting either keeps the
// other. A fetch chooses between them by its last argument: 0 for the flat image, 1 to 6 for a
// face.
TEST_F(Replacements, ASkyboxAndATextureShareARecord) {
    const char* const faces[6] = {"ft.png", "rt.png", "bk.png", "lf.png", "up.png", "dn.png"};
    ASSERT_EQ(skyboxset(SKY, 0, faces), 0);
    ASSERT_EQ(replacementset(SKY, 0, "wall.png"), 0);
    EXPECT_EQ(replacement_heads[SKY]->next, nullptr);
    TextureEntry* tex = texturefetch(SKY, 0, 0, 0);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->face, 0);
    for (int f = 1; f <= 6; f++) {
        TextureEntry* e = texturefetch(SKY, 0, 4, f);
        ASSERT_NE(e, nullptr) << f;
        EXPECT_EQ(e->face, f);
        EXPECT_EQ(e->flags & (TEX_REPLACEMENT | TEX_SKYFACE | TEX_CLAMPED),
                  TEX_REPLACEMENT | TEX_SKYFACE | TEX_CLAMPED);
        // A face is scaled against its padded texture, 48 / 64 = 0.75, and not against the 8 texel
        // wide tile as a flat replacement is.
        EXPECT_FLOAT_EQ(e->scale_x, 48.0f / 64.0f);
        // A face repeats into its padding even clamped, so its edges meet the next face.
        const Upload* u = level0(e->gl_name);
        // (50, 50) lies in the padding beyond the 48 x 48 image. Clear padding, as on a clamped
        // flat image, would give alpha 0 here.
        EXPECT_EQ((int)texel(u, 50, 50)[3], 255);
    }
    EXPECT_EQ(texturefetch(BARE, 0, 4, 1), nullptr) << "no face falls back to the tile";
    // Off at run time: tiles again, and no skybox.
    usehightile = 0;
    EXPECT_EQ(texturefetch(SKY, 0, 0, 0)->flags & TEX_REPLACEMENT, 0);
    EXPECT_EQ(texturefetch(SKY, 0, 4, 1), nullptr);
    usehightile = 1;
    // Switching replacements off only bypassed the entry; the same pointer comes back without
    // being made again.
    EXPECT_EQ(texturefetch(SKY, 0, 0, 0), tex);
}

TEST_F(Replacements, MissingBrokenAndHugeFilesAreReportedOnceAndNotReadAgain) {
    // A header claiming 65535 x 65535 texels over a few bytes.
    std::vector<uint8_t> huge = pngencode(picture(2, 2).data(), 2, 2, 3);
    // In a PNG the width occupies bytes 16 to 19 and the height bytes 20 to 23, high byte first.
    // Writing 00 00 ff ff into each gives 65535. The header's checksum is left as it was, and the
    // message expected below still speaks of the size.
    for (int k = 16; k < 24; k++) huge[(size_t)k] = k < 18 || (k >= 20 && k < 22) ? 0 : 0xff;
    writefile("huge.png", huge);
    const char* const faces[6] = {"ft.png", "rt.png", "nothere.png", "lf.png", "up.png", "dn.png"};
    ASSERT_EQ(skyboxset(SKY, 0, faces), 0);
    ASSERT_EQ(replacementset(WALL, 0, "broken.png"), 0);
    // Two records share one broken file: each is tried once, yet the file is reported once.
    ASSERT_EQ(replacementset(WALL, 1, "broken.png"), 0);
    ASSERT_EQ(replacementset(BARE, 0, "huge.png"), 0);
    ASSERT_EQ(replacementset(BARE, 1, "gone.png"), 0);
    const int64 decodes = texture_decodes;
    // The first round meets every failure; the other two must return the same fallbacks without
    // decoding anything further.
    for (int round = 0; round < 3; round++) {
        for (int pal : {0, 1}) {
            const TextureEntry* w = texturefetch(WALL, pal, 0, 0);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->flags & TEX_REPLACEMENT, 0)
                << "an image that cannot be decoded falls back to the tile";
            const TextureEntry* b = texturefetch(BARE, pal, 0, 0);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->flags & TEX_REPLACEMENT, 0);
        }
        // The faces before the missing one are made at first; then the box is given up whole.
        for (int f = 1; f <= 6; f++)
            if (round || f > 2)
                EXPECT_EQ(texturefetch(SKY, 0, 4, f), nullptr) << f;
            else
                EXPECT_NE(texturefetch(SKY, 0, 4, f), nullptr) << f;
    }
    // Fetching face 3 set this mark. It covers the whole box, which is why faces 1 and 2 are
    // refused in later rounds although their textures were made.
    EXPECT_EQ(replacement_heads[SKY]->skybox_failed, 1);
    // broken.png for palette 0 and 1, huge.png, and the two faces before the missing one.
    EXPECT_EQ(texture_decodes - decodes, 5);
    // Equal first and last positions mean at most one occurrence. They would also be equal if the
    // text were absent, so the check after this one is needed too.
    EXPECT_EQ(messages.find("Hightile: nothere.png not found!\n"),
              messages.rfind("Hightile: nothere.png not found!\n"));
    EXPECT_NE(messages.find("Hightile: nothere.png not found!\n"), std::string::npos);
    EXPECT_NE(messages.find("Hightile: gone.png not found!\n"), std::string::npos);
    EXPECT_NE(messages.find("Hightile: huge.png cannot be used: the image is too large (65535x65535)\n"),
              std::string::npos)
        << messages;
    const size_t broken = messages.find("Hightile: broken.png cannot be used: ");
    EXPECT_NE(broken, std::string::npos) << messages;
    EXPECT_EQ(broken, messages.rfind("Hightile: broken.png"))
        << "one message for the two records: " << messages;
    // The definitions loaded anew try again.
    replacementsreset();
    ASSERT_EQ(replacementset(WALL, 0, "broken.png"), 0);
    // The result does not matter, only that the fetch tries the file again: the reset dropped the
    // failed record, so the count goes from 5 to 6.
    texturefetch(WALL, 0, 0, 0);
    EXPECT_EQ(texture_decodes - decodes, 6);
}

// Skins.

class Skins : public Replacements {
  protected:
    // Owned by the model registry, not by the fixture; the base TearDown frees it through
    // modelsreset.
    Model* model = nullptr;
    void SetUp() override {
        // The base comes first, since it installs the GL table and clears the cache the skins are
        // made through.
        Replacements::SetUp();
        modelsreset();
        std::vector<uint8_t> md2 = md2bytes(fixturemodel({"a", "b"}));
        // The model is read from memory, so its path need not exist. Only its directory matters,
        // as the built-in skin is looked for beside it.
        ASSERT_EQ(modeladdbytes("models/fix.md2", md2.data(), (int64)md2.size(), nullptr), 0);
        model = modelget(0);
        std::filesystem::create_directories("models");
        writefile("models/fixture.png", pngencode(picture(24, 12, 1).data(), 24, 12, 4)); // the built-in skin
        writefile("skin.png", pngencode(picture(16, 8).data(), 16, 8, 3));
    }
};

TEST_F(Skins, BuiltInSkinLoadsOncePerEffectsAndFitsTheCoordinates) {
    float st[2];
    // Word 0 of the command list is the strip's count; the first vertex follows with s, t and its
    // index. The list holds integers, hence the byte copy into floats. It must be taken before any
    // skin is loaded, because loading rescales the list.
    std::memcpy(st, &model->glcmds[1], 8);
    tintset(6, 255, 255, 255, 2);
    // The arguments are skin number and palette. The result is a GL name, 0 when there is no
    // usable skin.
    const GLuint t = modelskin(model, 0, 0);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(modelskin(model, 0, 0), t) << "made once";
    EXPECT_EQ(modelskin(model, 0, 1), t) << "palettes without effects share it";
    const GLuint inv = modelskin(model, 0, 6);
    ASSERT_NE(inv, 0u);
    EXPECT_NE(inv, t);
    const Upload* u = level0(t);
    ASSERT_TRUE(u && u->w == 32 && u->h == 16);
    EXPECT_EQ(u->internal, (GLint)GL_RGBA);
    // Byte 2 is red, as the upload is blue first: 3 x 8 = 24.
    EXPECT_EQ((int)texel(u, 3, 2)[2], 24);
    EXPECT_EQ((int)texel(level0(inv), 3, 2)[2], 255 - 24);
    EXPECT_EQ(drv.params[t][GL_TEXTURE_WRAP_T], (double)GL_REPEAT);
    EXPECT_EQ(model->skin_has_alpha, 1);
    // The 24 x 12 image in a 32 x 16 texture: coordinates scaled to 3/4 once.
    float now[2];
    std::memcpy(now, &model->glcmds[1], 8);
    // Two textures have been made from this skin by now, one per effect. Scaling for each would
    // leave 0.75 x 0.75 = 0.5625 of the original value.
    EXPECT_FLOAT_EQ(now[0], st[0] * 0.75f);
    EXPECT_FLOAT_EQ(now[1], st[1] * 0.75f);
    EXPECT_EQ(model->skin_size_checked, 1);

    // The cache's passes reach the skins: filters set again, names deleted and forgotten.
    drv.params.clear();
    gltexture_filter = 0;
    texturefilterapply();
    EXPECT_EQ(drv.params[t][GL_TEXTURE_MIN_FILTER], (double)GL_NEAREST);
    EXPECT_EQ(drv.params[inv][GL_TEXTURE_MIN_FILTER], (double)GL_NEAREST);
    texturecachereset();
    EXPECT_NE(std::find(drv.deleted.begin(), drv.deleted.end(), t), drv.deleted.end());
    EXPECT_NE(std::find(drv.deleted.begin(), drv.deleted.end(), inv), drv.deleted.end());
    const GLuint remade = modelskin(model, 0, 0);
    EXPECT_NE(remade, 0u);
    // A different name shows that the model had dropped its stored one; otherwise it would hand
    // out a texture already deleted.
    EXPECT_NE(remade, t);
}

TEST_F(Skins, RecordsWinAndAMissingSkinIsGivenUpOnce) {
    ASSERT_EQ(modeladdskin(0, "skin.png", 0, 0), 0);
    ASSERT_EQ(modeladdskin(0, "absent.png", 5, 0), 0);
    const GLuint t = modelskin(model, 0, 0);
    ASSERT_NE(t, 0u);
    // The record's image is 16 wide; the built-in skin would have given an upload 32 wide.
    EXPECT_EQ(level0(t)->w, 16);
    EXPECT_EQ(model->skin_has_alpha, 0);
    // Palette 5 has a record of its own, so its absent file yields 0 rather than palette 0's skin
    // or the built-in one.
    EXPECT_EQ(modelskin(model, 0, 5), 0u);
    EXPECT_EQ(messages, "MD2 Skin: absent.png not found.\nFailed loading skin file \"absent.png\"\n");
    const int64 decodes = texture_decodes;
    EXPECT_EQ(modelskin(model, 0, 5), 0u);
    // Neither another decode nor another message: the failure is remembered with the record.
    EXPECT_EQ(texture_decodes, decodes);
    EXPECT_EQ(messages, "MD2 Skin: absent.png not found.\nFailed loading skin file \"absent.png\"\n");
    // A broken image is given up the same way.
    ASSERT_EQ(modeladdskin(0, "broken.png", 7, 0), 0);
    messages.clear();
    EXPECT_EQ(modelskin(model, 0, 7), 0u);
    EXPECT_NE(messages.find("Failed loading skin file \"broken.png\"\n"), std::string::npos);
    EXPECT_EQ(modelskin(model, 0, 7), 0u);
    // Two requests for the broken skin cost one decode, and the second was answered from the
    // remembered failure.
    EXPECT_EQ(texture_decodes, decodes + 1);
}

} // namespace
