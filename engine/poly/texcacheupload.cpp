// Uploading a 32-bit image with its mipmap levels: the driver's size limit, the levels averaged
// from the texels that are not transparent, the bleeding of colour into transparent texels, and
// the filter and format choices every texture gets.
#include "engine/poly/texcache.h"
#include "platform/platform.h"

// Turns a finished 32-bit image into a complete mipmapped texture and holds the filter and format
// choices. The upload finds how many top levels exceed the size limit, then halves the image in
// place, bleeds colour into the transparent texels of each level when the picture's extent is
// known, and sends the levels that fit. Upload and filter calls act on the bound texture, so
// binding comes first. The size limit and anisotropy settings may be corrected here as a side
// effect.
const TextureFilter texture_filters[TEXTURE_FILTER_COUNT] = {
    {"GL_NEAREST", GL_NEAREST, GL_NEAREST},
    {"GL_LINEAR", GL_LINEAR, GL_LINEAR},
    {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
    {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
    {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
    {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
};

namespace {

// The average of n (1..4) values summing to sum, rounded as the levels and the bleeding want it.
inline uint32 average(uint32 sum, int n) {
    // Three values are scaled by 85/256 instead of divided: a sum of 303 gives (25755 + 128) >> 8
    // = 101. The 2 and 4 cases round halves up.
    switch (n) {
    case 1: return sum;
    case 2: return (sum + 1) >> 1;
    case 3: return (sum * 85 + 128) >> 8;
    default: return (sum + 2) >> 2;
    }
}

// The size limit as a power of two: the setting, or the driver's maximum stored into it.
int32 sizelimitbits() {
    // A setting of 0 or less asks the driver, and the answer is stored for later calls. The result
    // is an exponent: a maximum of 16384 gives 14.
    if (gltexturemaxsize <= 0) {
        GLint size = 0;
        if (gl.glGetIntegerv) gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        // Used when the driver reports no size: 2 to the 6th, a 64 texel side.
        int32 m = 6;
        if (size > 0) {
            m = 0;
            while (m < 30 && (1 << (m + 1)) <= size) m++;
        }
        gltexturemaxsize = m;
    }
    return gltexturemaxsize > 30 ? 30 : gltexturemaxsize;
}

// Replacing pixels requires that this level was specified earlier with the same size, which
// callers ensure by comparing the stored size and format.
void put(int level, int32 w, int32 h, int isnew, GLint internal_format, GLenum data_format, const uint8* p) {
    if (isnew)
        gl.glTexImage2D(GL_TEXTURE_2D, level, internal_format, w, h, 0, data_format, GL_UNSIGNED_BYTE, p);
    else
        gl.glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, data_format, GL_UNSIGNED_BYTE, p);
}

} // namespace

int32 texturepow2(int32 n) {
    // 100 gives 128, and values below 1 give 1. Growth stops at 1 << 30, since one more doubling
    // would overflow int32.
    int32 p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

void texturebleed(uint8* pixels, int32 width, int32 height, int32 valid_width, int32 valid_height,
                  int clamp) {
    int32 aw = width, ah = height;
    if (clamp) {
        // A picture 48 wide in a 64 wide texture is treated up to column 48, the first padding
        // column; filtering at the edge reads no further at full size.
        aw = valid_width + 1 < width ? valid_width + 1 : width;
        ah = valid_height + 1 < height ? valid_height + 1 : height;
    }
    const int32 stride = width * 4;
    for (int32 y = ah - 1; y >= 0; y--) {
        uint8* row = pixels + (size_t)y * stride;
        for (int32 x = aw - 1; x >= 0; x--) {
            uint8* t = row + x * 4;
            // Filled texels keep alpha 0 and are therefore not sources for their neighbours.
            // Colour spreads by one texel, and the scan order does not affect the result.
            if (t[3]) continue;
            uint32 r = 0, g = 0, b = 0;
            int n = 0;
            auto take = [&](const uint8* s) {
                if (!s[3]) return;
                r += s[0], g += s[1], b += s[2];
                n++;
            };
            if (x > 0) take(t - 4);
            if (x + 1 < aw) take(t + 4);
            if (y > 0) take(t - stride);
            if (y + 1 < ah) take(t + stride);
            // With no opaque neighbour the texel keeps the colour it had.
            if (!n) continue;
            t[0] = (uint8)average(r, n);
            t[1] = (uint8)average(g, n);
            t[2] = (uint8)average(b, n);
        }
    }
}

void textureupload(int32 width, int32 height, int isnew, GLint internal_format, GLenum data_format,
                   uint8* pixels, int32 valid_width, int32 valid_height, int method) {
    const int32 m = sizelimitbits();
    int skip = 0;
    while ((width >> skip) > (1 << m) || (height >> skip) > (1 << m)) skip++;
    // Sent before the loop below, which overwrites the full-size pixels.
    if (skip == 0) put(0, width, height, isnew, internal_format, data_format, pixels);

    int32 w = width, h = height, vw = valid_width, vh = valid_height;
    // Runs until both sides are 1; the shorter side stays at 1 meanwhile, as (1 + 1) >> 1 is 1.
    for (int level = 1; w > 1 || h > 1; level++) {
        const int32 nw = (w + 1) >> 1, nh = (h + 1) >> 1;
        // In place: each new texel is written at or before the first texel it reads.
        for (int32 y = 0; y < nh; y++) {
            for (int32 x = 0; x < nw; x++) {
                uint32 sum[4] = {0, 0, 0, 0};
                int n = 0;
                for (int dy = 0; dy < 2; dy++) {
                    const int32 sy = y * 2 + dy;
                    if (sy >= h) continue;
                    for (int dx = 0; dx < 2; dx++) {
                        const int32 sx = x * 2 + dx;
                        if (sx >= w) continue;
                        const uint8* s = pixels + ((size_t)sy * w + sx) * 4;
                        // Transparent texels count neither for colour nor for alpha. Two opaque
                        // reds of 200 and 100 beside two clear texels give red 150 and alpha 255,
                        // so cut-out shapes do not fade in the smaller levels.
                        if (!s[3]) continue;
                        for (int c = 0; c < 4; c++) sum[c] += s[c];
                        n++;
                    }
                }
                uint8* d = pixels + ((size_t)y * nw + x) * 4;
                for (int c = 0; c < 4; c++) d[c] = n ? (uint8)average(sum[c], n) : 0;
            }
        }
        w = nw, h = nh;
        if (vw > 0 && vh > 0) {
            // Rounded up, so a partly covered last column still counts as picture: 5 becomes 3.
            vw = (vw + 1) >> 1, vh = (vh + 1) >> 1;
            texturebleed(pixels, w, h, vw, vh, method & 4);
        }
        // Levels above the limit are computed but not sent. With a limit of 2048 a 4096 wide image
        // has skip 1, and its 2048 wide level becomes level 0 of the texture.
        if (level >= skip) put(level - skip, w, h, isnew, internal_format, data_format, pixels);
    }
}

void texturefiltersset() {
    const int32 mode = gltexture_filter < 0                       ? 0
                       : gltexture_filter >= TEXTURE_FILTER_COUNT ? TEXTURE_FILTER_COUNT - 1
                                                                  : gltexture_filter;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture_filters[mode].mag);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture_filters[mode].min);
    if (gl_info.max_anisotropy > 1.0f) {
        const int32 most = (int32)gl_info.max_anisotropy;
        // A setting outside 1 to the driver's maximum is replaced by that maximum, so with a
        // maximum of 16 both 0 and 32 become 16.
        if (gltexture_anisotropy < 1 || gltexture_anisotropy > most) gltexture_anisotropy = most;
        gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, (GLfloat)gltexture_anisotropy);
    }
}

GLint textureformat(int alpha) {
    // Compression needs both the driver's support and the user's setting.
    if (gl_info.texture_compress && glusetexcompr)
        return (GLint)(alpha ? GL_COMPRESSED_RGBA : GL_COMPRESSED_RGB);
    return (GLint)(alpha ? GL_RGBA : GL_RGB);
}
