// The texture table: lookups by tile and key, textures made from a tile's pixels through the
// palette, invalidation by tile and palette, the filters set again on request, and the reset
// when the OpenGL context is made anew.
#include "engine/poly/texcache.h"

#include <cstdlib>
#include <new>

#include "engine/poly/model/model.h"
#include "engine/poly/polygl.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

// Finds the texture for a tile, building it when it is absent or stale. A fetch tries a
// replacement image first, then walks the tile's bucket, and on a miss converts the 8-bit pixels
// in the shared conversion buffer, bleeds, uploads and sets filters and wrapping. Invalidation
// merely sets a flag; the next matching fetch rebuilds the entry in place under its existing
// OpenGL name. Because the conversion buffer is shared, an image in it must be uploaded before
// another one is prepared.
TextureEntry* texture_buckets[TEXTURE_BUCKETS];
int64 texture_uploads;
int64 texture_decodes;

namespace {

// False until the first reset, and again after texturecachefree, so the reset that follows a
// shutdown deletes nothing.
bool cache_in_use;
// The conversion buffer, kept between textures; the mipmap levels are made in it too.
uint8* work;
// Bytes allocated at `work`. It grows on demand and drops back to 0 in texturecachefree.
size_t work_size;
// An image larger than this is not made (a texture that large would not fit any driver).
constexpr size_t WORK_LIMIT = (size_t)256 << 20;

// Fills `e` with the texture of its tile and palette; a new entry (gl_name 0) gets a fresh name.
// False when the memory for the image is not there.
bool texturefromtile(TextureEntry* e, int tile, int palette, int clamp, bool solid) {
    const uint8* src = tile_pixels[tile];
    int32 w = tile_width[tile], h = tile_height[tile];
    // A tile without pixels still yields a texture, a 1x1 placeholder, so the caller has something
    // to bind until the pixels arrive.
    const bool missing = !src || w <= 0 || h <= 0;
    if (missing) w = h = 1;
    const int32 pw = texturepow2(w), ph = texturepow2(h);
    // Sized for the padded image at 4 bytes a texel: a 48x100 tile becomes 64x128 and needs 32768
    // bytes. This comes before any change to the entry, so a failure leaves a stale entry still
    // marked stale.
    uint8* img = textureworkarea((size_t)pw * (size_t)ph * 4);
    if (!img) return false;

    bool alpha = missing;
    if (missing) {
        img[0] = img[1] = img[2] = 0;
        // Alpha 1, not 0: the bleeding and the level averaging treat exactly 0 as transparent.
        img[3] = 1;
    } else {
        // A palette without its own lookup borrows palette 0's; if that is absent too, the raw
        // index is used below.
        const uint8* lookup = palette_lookups[palette] ? palette_lookups[palette] : palette_lookups[0];
        for (int32 y = 0; y < ph; y++) {
            uint8* row = img + (size_t)y * pw * 4;
            for (int32 x = 0; x < pw; x++) {
                uint8* t = row + x * 4;
                // The padding of a clamped texture is transparent, and so is the texture: with no
                // alpha kept, filtering at the picture's edge would blend opaque black in.
                if (clamp && (x >= w || y >= h)) {
                    t[0] = t[1] = t[2] = t[3] = 0;
                    alpha = true;
                    continue;
                }
                // The padding of a repeating texture repeats the tile from its start.
                const int32 sx = x >= w ? x - w : x, sy = y >= h ? y - h : y;
                // Tile pixels are stored column by column, so with h = 100 the texel (2, 5) is at
                // 2 * 100 + 5 = 205. One subtraction is enough to wrap sx and sy, because the
                // padded side is always less than twice the tile's.
                const uint8 c = src[(size_t)sx * h + sy];
                if (c == 255 && !solid) {
                    // The texel keeps the real colour of index 255 although its alpha is 0;
                    // bleeding replaces that colour where an opaque neighbour exists.
                    t[0] = palette_rgb[255][0], t[1] = palette_rgb[255][1], t[2] = palette_rgb[255][2];
                    t[3] = 0;
                    alpha = true;
                    continue;
                }
                const uint8 shaded = lookup ? lookup[c] : c;
                t[0] = palette_rgb[shaded][0], t[1] = palette_rgb[shaded][1], t[2] = palette_rgb[shaded][2];
                t[3] = 255;
            }
        }
    }

    const GLint format = (GLint)(alpha ? GL_RGBA : GL_RGB);
    // Pixels can be replaced in place only if the storage has the same size and format. A tile
    // that loses its last transparent texel goes from RGBA to RGB, for example, and needs its
    // storage specified again.
    int isnew =
        e->gl_name == 0 || e->stored_width != pw || e->stored_height != ph || e->stored_format != format;
    if (e->gl_name == 0) gl.glGenTextures(1, &e->gl_name);
    gl.glBindTexture(GL_TEXTURE_2D, e->gl_name);
    glstatetextureforget();
    // Must precede the upload, which sends level 0 from this buffer and then overwrites it with
    // the smaller levels.
    if (alpha) texturebleed(img, pw, ph, w, h, clamp);
    textureupload(pw, ph, isnew, format, GL_RGBA, img, w, h, clamp ? 4 : 0);
    texture_uploads++;
    texturefiltersset();
    texturewrapset(clamp);

    e->tile = (int16)tile;
    e->palette = (uint8)palette;
    e->effects = 0;
    // The flags are assigned whole, which drops TEX_INVALID, and also TEX_NEAREST, in step with
    // the filters just set above.
    e->flags = (uint8)((clamp ? TEX_CLAMPED : 0) | (alpha ? TEX_ALPHA : 0) | (missing ? TEX_PLACEHOLDER : 0) |
                       (solid ? TEX_SOLID : 0));
    e->face = 0;
    e->replacement = nullptr;
    e->replacement_serial = 0;
    e->image_width = e->image_height = 0;
    e->scale_x = e->scale_y = 1.0f;
    e->stored_width = pw;
    e->stored_height = ph;
    e->stored_format = format;
    return true;
}

// Callback for modeltextures: sets the filters again on one skin, skipping skins that have no
// texture (name 0).
void skinfilter(uint32* texture, void*) {
    if (!*texture) return;
    gl.glBindTexture(GL_TEXTURE_2D, *texture);
    glstatetextureforget();
    texturefiltersset();
}

void skindelete(uint32* texture, void*) {
    if (*texture && gl.glDeleteTextures) gl.glDeleteTextures(1, texture);
    *texture = 0;
}

} // namespace

// The buffer may move when it grows, so a pointer from an earlier call must not be used after a
// larger request. The contents are not cleared.
uint8* textureworkarea(size_t bytes) {
    if (bytes > WORK_LIMIT) return nullptr;
    if (bytes <= work_size) return work;
    // Kept apart from `work` until it is known to be valid: a failed realloc leaves the old block
    // allocated, and overwriting the pointer would lose it.
    uint8* p = (uint8*)std::realloc(work, bytes);
    if (!p) return nullptr;
    work = p;
    work_size = bytes;
    return work;
}

// Wrapping is stored with the texture object, so the texture must be bound first and needs this
// once per build.
void texturewrapset(int clamp) {
    const GLint wrap =
        clamp ? (gl_info.clamp_to_edge ? (GLint)GL_CLAMP_TO_EDGE : (GLint)GL_CLAMP) : (GLint)GL_REPEAT;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

TextureEntry* texturefetch(int tile, int palette, int method, int face) {
    // An out-of-range tile is drawn as tile 0, whereas the invalidation functions ignore such a
    // number.
    if (tile < 0 || tile >= TILE_LIMIT) tile = 0;
    palette &= 255;
    // Exactly 0 or 1, because it is compared with the flags below as the value of TEX_CLAMPED.
    const int clamp = (method & 4) ? 1 : 0;
    const bool solid = method & TEXTURE_SOLID;
    if (usehightile && !solid)
        if (const ReplacementRecord* r = replacementfind(tile, palette, face))
            if (TextureEntry* e = texturereplacement(r, tile, palette, clamp, face)) return e;
    // Skybox faces come from replacement images only.
    if (face) return nullptr;
    // A reference, so that assigning to it at the end links the new entry into the table. The mask
    // works because the bucket count is a power of two.
    TextureEntry*& head = texture_buckets[tile & (TEXTURE_BUCKETS - 1)];
    for (TextureEntry* e = head; e; e = e->next) {
        // TEX_REPLACEMENT is in the mask but never in the wanted value, so entries made from
        // images are passed over here. The method bit TEXTURE_SOLID (8) differs from the entry
        // flag TEX_SOLID (16) and has to be translated.
        if (e->tile != tile || e->palette != palette ||
            (e->flags & (TEX_CLAMPED | TEX_REPLACEMENT | TEX_SOLID)) != (clamp | (solid ? TEX_SOLID : 0)))
            continue;
        const bool stale = (e->flags & TEX_INVALID) || ((e->flags & TEX_PLACEHOLDER) && tile_pixels[tile]);
        if (!stale) return e;
        // On failure the entry stays in the bucket with its old flags, and the next fetch tries
        // again.
        return texturefromtile(e, tile, palette, clamp, solid) ? e : nullptr;
    }
    // Zero-initialised: gl_name 0 is what makes the build generate a name and specify new storage.
    TextureEntry* e = new (std::nothrow) TextureEntry{};
    if (!e) return nullptr;
    if (!texturefromtile(e, tile, palette, clamp, solid)) {
        if (e->gl_name) gl.glDeleteTextures(1, &e->gl_name);
        delete e;
        return nullptr;
    }
    // Linked only after a successful build, so lookups do not meet a half-made entry.
    e->next = head;
    head = e;
    return e;
}

// Looks at what is already cached and loads nothing, so the answer is false until a fetch has made
// the replacement texture.
bool textureopaquereplacement(int tile, int palette) {
    if (tile < 0 || tile >= TILE_LIMIT) return false;
    for (const TextureEntry* e = texture_buckets[tile & (TEXTURE_BUCKETS - 1)]; e; e = e->next)
        if (e->tile == tile &&
            (e->flags & (TEX_REPLACEMENT | TEX_SKYFACE | TEX_ALPHA | TEX_INVALID)) == TEX_REPLACEMENT &&
            (e->palette == (palette & 255) || e->palette == 0))
            return true;
    return false;
}

void textureinvalidate(int tile, int palette, int clamp) {
    if (tile < 0 || tile >= TILE_LIMIT) return;
    const uint8 want = clamp ? TEX_CLAMPED : 0;
    // Does not stop at the first match, since solid, plain and replacement entries can share this
    // key. A replacement entry carries its record's palette, so an image borrowed from palette 0
    // is marked through palette 0.
    for (TextureEntry* e = texture_buckets[tile & (TEXTURE_BUCKETS - 1)]; e; e = e->next)
        if (e->tile == tile && e->palette == (palette & 255) && (e->flags & TEX_CLAMPED) == want)
            e->flags |= TEX_INVALID;
}

void invalidatetexture(int tile, int palette, int which) {
    if (!openglframe()) return;
    // Palette -1 covers 0 to 255; other values are cut to their low 8 bits, so 260 means palette
    // 4.
    const int first = palette < 0 ? 0 : palette & 255, last = palette < 0 ? 255 : first;
    for (int p = first; p <= last; p++) {
        if (which & 1) textureinvalidate(tile, p, 0);
        if (which & 16) textureinvalidate(tile, p, 1);
    }
}

void textureinvalidateall() {
    for (TextureEntry* head : texture_buckets)
        for (TextureEntry* e = head; e; e = e->next) e->flags |= TEX_INVALID;
}

// Changes the texture currently bound, so the caller must have bound `e`; the flag spares repeated
// driver calls.
void texturenearest(TextureEntry* e, bool on) {
    if (!e || ((e->flags & TEX_NEAREST) != 0) == on) return;
    if (on) {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)GL_NEAREST);
        e->flags |= TEX_NEAREST;
    } else {
        texturefiltersset();
        e->flags &= (uint8)~TEX_NEAREST;
    }
}

void texturefilterapply() {
    if (gltexture_filter < 0) gltexture_filter = 0;
    if (gltexture_filter >= TEXTURE_FILTER_COUNT) gltexture_filter = TEXTURE_FILTER_COUNT - 1;
    // The setting is brought into range above even when no driver functions are loaded.
    if (!gl.glBindTexture) return;
    for (TextureEntry* head : texture_buckets)
        for (TextureEntry* e = head; e; e = e->next) {
            gl.glBindTexture(GL_TEXTURE_2D, e->gl_name);
            glstatetextureforget();
            texturefiltersset();
            e->flags &= (uint8)~TEX_NEAREST;
        }
    modeltextures(skinfilter, nullptr);
}

void texturecachereset() {
    if (!cache_in_use) {
        cache_in_use = true;
        return;
    }
    for (TextureEntry*& head : texture_buckets) {
        while (TextureEntry* e = head) {
            // Unlinked before it is deleted, because the next pointer lives in the entry itself.
            head = e->next;
            if (e->gl_name && gl.glDeleteTextures) gl.glDeleteTextures(1, &e->gl_name);
            delete e;
        }
    }
    // Skin names are forgotten even without a driver to delete them: a new context reuses them.
    modeltextures(skindelete, nullptr);
    for (int i = 0; i < modelcount(); i++) modelget(i)->alpha_textures.clear();
}

void texturecachefree() {
    for (TextureEntry*& head : texture_buckets) {
        while (TextureEntry* e = head) {
            head = e->next;
            delete e;
        }
    }
    std::free(work);
    work = nullptr;
    work_size = 0;
    cache_in_use = false;
}
