// The OpenGL texture cache: one texture per distinct (tile, palette, clamping) key, made on first
// use from the tile's 8-bit pixels, padded to powers of two, with alpha-aware mipmaps, the
// filtering mode, anisotropy and wrap settings; invalidated when a tile or the palette changes
// and emptied when the OpenGL context is made anew. Model skins share the upload and filter
// routines.
#pragma once

#include "engine/poly/glsettings.h"
#include "platform/gl.h"

struct ReplacementRecord;
struct Model;

// TextureEntry flags.
constexpr uint8 TEX_CLAMPED = 1;
constexpr uint8 TEX_REPLACEMENT = 2;  // made from a replacement image
constexpr uint8 TEX_SKYFACE = 4;      // a skybox face
constexpr uint8 TEX_ALPHA = 8;        // has transparent texels
constexpr uint8 TEX_SOLID = 16;       // drawn opaque: index 255 keeps its colour, nothing is see-through
constexpr uint8 TEX_NEAREST = 32;     // filtered nearest for now instead of by the texture mode
constexpr uint8 TEX_PLACEHOLDER = 64; // the tile had no pixels: made again once it has
constexpr uint8 TEX_INVALID = 128;    // rebuilt before its next use

struct TextureEntry {
    TextureEntry* next; // next entry of the bucket
    uint32 gl_name;
    int16 tile;
    uint8 palette;
    uint8 effects; // tint effect bits baked into a replacement image (0 for tiles)
    uint8 flags;
    uint8 face;                           // skybox face 1..6, 0 otherwise
    const ReplacementRecord* replacement; // compared, never followed: the record may be gone
    uint32 replacement_serial;            // the record's serial when the image was read
    uint16 image_width, image_height;     // a replacement image's own size
    float scale_x, scale_y;               // image size over tile size
    // What the texture's storage was made as, so that a rebuild of another shape or format
    // specifies it afresh instead of replacing pixels it does not have.
    int32 stored_width, stored_height, stored_format;
};

constexpr int TEXTURE_BUCKETS = 8192;
extern TextureEntry* texture_buckets[TEXTURE_BUCKETS]; // by tile AND 8191, newest first

// Filtering modes: names as printed and accepted, minification and magnification filters.
constexpr int TEXTURE_FILTER_COUNT = 6;
struct TextureFilter {
    const char* name;
    GLint min, mag;
};
extern const TextureFilter texture_filters[TEXTURE_FILTER_COUNT];

// Textures uploaded since start (each texturefromtile and rebuild counts one), for measurement.
extern int64 texture_uploads;
// Image files decoded for replacements and skins since start.
extern int64 texture_decodes;

// texturefetch method bit: the tile drawn opaque (a tile with see-through texels drawn without
// masking shows their colour, as the software forms do).
constexpr int TEXTURE_SOLID = 8;

// The texture for a tile in a palette, clamped when method bit 2 is set, solid with
// TEXTURE_SOLID; face 1..6 asks for a skybox face (none without a replacement). Null when it
// cannot be made.
TextureEntry* texturefetch(int tile, int palette, int method, int face);
// The texture of a replacement image registered for a tile (face 0) or a skybox face; null when
// it cannot be made (the fetch then falls back to the tile, except for skybox faces).
TextureEntry* texturereplacement(const ReplacementRecord* r, int tile, int palette, int clamp, int face);
// The texture of model m's skin for a skin number and palette (the palette's tint effects baked
// in), made on first use; 0 when the model has none or its image cannot be had, which is
// reported once and never tried again.
uint32 modelskin(Model* m, int32 skin, int32 palette);
// A replacement texture without transparency is loaded for the tile (under the palette or
// palette 0): such tiles are drawn before the sorted sprite pass.
bool textureopaquereplacement(int tile, int palette);
// Marks the entries of (tile, palette) with this clamping for rebuilding.
void textureinvalidate(int tile, int palette, int clamp);
// A tile's pixels changed: palette < 0 means all palettes; which bit 0 the repeating texture,
// bit 4 the clamped one. Does nothing outside the OpenGL mode.
void invalidatetexture(int tile, int palette, int which);
// The palette changed: every cached texture is rebuilt on its next use.
void textureinvalidateall();
// The bound texture `e` filtered nearest (on) or by the texture mode again (off); nothing when
// it already is.
void texturenearest(TextureEntry* e, bool on);
// The filtering mode and anisotropy set again on every cached texture and model skin.
void texturefilterapply();
// Deletes every cached texture and model skin texture and empties the table; the first call only
// marks the cache as in use (there is nothing yet).
void texturecachereset();
// Frees the entries without touching OpenGL (engine shutdown, when no context is left).
void texturecachefree();

// Uploads a width x height image of 32-bit texels (both powers of two) with its mipmap levels
// into the bound texture: storage made afresh when isnew, else a replacement of the pixels.
// The image is used as the work area for the smaller levels. valid_width x valid_height is the
// part holding the picture (0 x 0 when unknown: the smaller levels are then not bled); method
// bit 2 marks a clamped texture.
void textureupload(int32 width, int32 height, int isnew, GLint internal_format, GLenum data_format,
                   uint8* pixels, int32 valid_width, int32 valid_height, int method);
// Gives every fully transparent texel of the area the average colour of its opaque direct
// neighbours (so filtering does not bleed dark edges in); its alpha stays 0. A clamped texture
// considers the valid area and one column and row beyond it, a repeating one the whole image.
void texturebleed(uint8* pixels, int32 width, int32 height, int32 valid_width, int32 valid_height, int clamp);
// Sets the filters of the filtering mode and the anisotropy on the bound texture.
void texturefiltersset();
// The internal format for an image with or without transparency, compressed where allowed.
GLint textureformat(int alpha);
// The smallest power of two not below n (n >= 1).
int32 texturepow2(int32 n);
// The conversion buffer of at least `bytes` bytes, kept between textures; null when it cannot
// be had (too large, or no memory).
uint8* textureworkarea(size_t bytes);
// The wrap mode of the bound texture: clamped to its edge, or repeating.
void texturewrapset(int clamp);
