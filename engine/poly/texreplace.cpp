// Textures from replacement images and skybox faces: the cached texture of a replacement found
// for a tile, kept per tint effect combination when a palette borrows palette 0's image, made
// again in place when stale, and the image file made into a texture. A file that is missing,
// too large or cannot be decoded is reported once and its record marked failed, so it is not
// read again until the definitions are loaded anew.
#include <new>

#include "engine/poly/glsettings.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/poly/texcache.h"
#include "engine/poly/teximage.h"
#include "engine/resource/tiles.h"
#include "platform/platform.h"

namespace {

void markfailed(const ReplacementRecord* r, int face) {
    // The registry's records are the cache's to mark: the lookup skips them from now on.
    ReplacementRecord* w = const_cast<ReplacementRecord*>(r);
    if (face == 0)
        w->failed = 1;
    else
        w->skybox_failed = 1;
}

// Fills `e` from the record's image for `face` with the tint effects baked in; a new entry
// (gl_name 0) gets a fresh name. False when it cannot be made.
bool texturefromimage(TextureEntry* e, const ReplacementRecord* r, int tile, int effects, int clamp,
                      int face) {
    if (face < 0 || face > 6) return false;
    const std::string& file = face == 0 ? r->file : r->faces[face - 1];
    if (file.empty()) return false;
    TexImage img;
    const int got = textureimageread(file.c_str(), effects, &img);
    if (got == TEXIMAGE_MISSING || got == TEXIMAGE_REFUSED) {
        if (replacementreportonce(file)) {
            if (got == TEXIMAGE_MISSING)
                logprintf("Hightile: %s not found!\n", file.c_str());
            else
                logprintf("Hightile: %s cannot be used: %s\n", file.c_str(), img.fault.c_str());
        }
        markfailed(r, face);
        return false;
    }
    if (got != TEXIMAGE_OK) return false;

    // A repeating texture, and every face (whose seams must meet), repeats the picture into
    // the padding; a clamped one keeps it clear.
    if (!clamp || face) textureimagerepeat(&img);
    GLenum data_format = GL_BGRA;
    if (!gl_info.bgra) {
        textureimageswap(&img);
        data_format = GL_RGBA;
    }
    const float across = face ? 64.0f : (float)(tile_width[tile] > 0 ? tile_width[tile] : 1);
    const float down = face ? 64.0f : (float)(tile_height[tile] > 0 ? tile_height[tile] : 1);
    const int32 pw = img.padded_width, ph = img.padded_height;
    // The clear padding of a clamped image counts as transparency: kept opaque black, filtering
    // would draw a dark rim along the picture's edge.
    if (clamp && !face && (img.width < pw || img.height < ph)) img.alpha = true;
    const GLint format = textureformat(img.alpha);
    const int isnew =
        e->gl_name == 0 || e->stored_width != pw || e->stored_height != ph || e->stored_format != format;
    if (e->gl_name == 0) gl.glGenTextures(1, &e->gl_name);
    gl.glBindTexture(GL_TEXTURE_2D, e->gl_name);
    if (img.alpha) texturebleed(img.pixels, pw, ph, img.width, img.height, clamp);
    textureupload(pw, ph, isnew, format, data_format, img.pixels, 0, 0, clamp ? 4 : 0);
    texture_uploads++;
    texturefiltersset();
    texturewrapset(clamp);

    e->tile = (int16)tile;
    e->palette = r->palette;
    e->effects = (uint8)effects;
    e->flags = (uint8)(TEX_REPLACEMENT | (face ? TEX_SKYFACE : 0) | (clamp ? TEX_CLAMPED : 0) |
                       (img.alpha ? TEX_ALPHA : 0));
    e->face = (uint8)face;
    e->replacement = r;
    e->replacement_serial = r->serial;
    e->image_width = (uint16)img.width;
    e->image_height = (uint16)img.height;
    e->scale_x = (float)img.width / across;
    e->scale_y = (float)img.height / down;
    e->stored_width = pw;
    e->stored_height = ph;
    e->stored_format = format;
    return true;
}

} // namespace

TextureEntry* texturereplacement(const ReplacementRecord* r, int tile, int palette, int clamp, int face) {
    if (!r || tile < 0 || tile >= TILE_LIMIT) return nullptr;
    // Palette 0's image serves every palette with that palette's effects baked in; an image of
    // the palette itself is drawn as it is.
    const int effects = r->palette == 0 ? tints[palette & 255].effects & 3 : 0;
    const uint8 kind = (uint8)(TEX_REPLACEMENT | (face ? TEX_SKYFACE : 0) | (clamp ? TEX_CLAMPED : 0));
    TextureEntry*& head = texture_buckets[tile & (TEXTURE_BUCKETS - 1)];
    for (TextureEntry* e = head; e; e = e->next) {
        if (e->tile != tile || e->palette != r->palette || e->effects != effects ||
            (e->flags & (TEX_REPLACEMENT | TEX_SKYFACE | TEX_CLAMPED)) != kind || e->face != face)
            continue;
        if (!(e->flags & TEX_INVALID) && e->replacement == r && e->replacement_serial == r->serial) return e;
        // Stale, or made from names the record no longer has: made again under the same name.
        e->flags &= (uint8)~TEX_INVALID;
        if (texturefromimage(e, r, tile, effects, clamp, face)) return e;
        // Kept invalid, so that a later fetch tries again rather than drawing the old image.
        e->flags |= TEX_INVALID;
        return nullptr;
    }
    TextureEntry* e = new (std::nothrow) TextureEntry{};
    if (!e) return nullptr;
    if (!texturefromimage(e, r, tile, effects, clamp, face)) {
        if (e->gl_name) gl.glDeleteTextures(1, &e->gl_name);
        delete e;
        return nullptr;
    }
    e->next = head;
    head = e;
    return e;
}
