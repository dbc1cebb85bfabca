// Image files made into texture pixels for replacement images and model skins: the whole file
// read, its size checked in 64 bits against the conversion buffer before anything is decoded,
// the decoded texels corrected for brightness and tinted, the padding filled on request.
#include "engine/poly/teximage.h"

#include <cstring>
#include <vector>

#include "engine/image/image.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "engine/resource/file.h"
#include "engine/world/tables.h"

namespace {

// A file larger than this is no texture image the decoders would take.
constexpr int32 FILE_LIMIT = 64 << 20;

// Loads an image file into the shared conversion buffer and prepares its texels for upload.
// Reading checks the file size, then the dimensions in the header, and only then decodes and
// applies brightness and tint. The caller may then fill the padding and swap red and blue, both in
// place. The decoder context and file buffer are kept between calls, and the returned pixels last
// only until the conversion buffer is used again, so images are handled one at a time.
ImageContext* context;
// May be longer than the current file, as it is not shrunk for smaller ones; `size` gives the
// valid length.
std::vector<uint8> file_bytes;

} // namespace

int textureimageread(const char* file, int effects, TexImage* out) {
    // Cleared first, so that on failure the caller sees null pixels; they are set only at the very
    // end.
    out->pixels = nullptr;
    out->width = out->height = out->padded_width = out->padded_height = 0;
    out->alpha = false;
    out->fault.clear();
    const int h = fileopen(file, 0);
    if (h < 0) return TEXIMAGE_MISSING;
    const int size = filesize(h);
    if (size <= 0 || size > FILE_LIMIT) {
        fileclose(h);
        out->fault = size <= 0 ? "the file is empty" : "the file is too large";
        return TEXIMAGE_REFUSED;
    }
    if (file_bytes.size() < (size_t)size) {
        // Emptied before growing, so the old bytes are not copied and their memory can be released
        // before the larger block is allocated.
        file_bytes.clear();
        file_bytes.shrink_to_fit();
        file_bytes.resize((size_t)size);
    }
    const int got = fileread(h, file_bytes.data(), size);
    // Closed before the result is checked, so a short read does not leave the handle open.
    fileclose(h);
    if (got != size) {
        out->fault = "the file could not be read";
        return TEXIMAGE_REFUSED;
    }
    texture_decodes++;

    int32 w = 0, ht = 0;
    imagesize(file_bytes.data(), size, &w, &ht);
    if (w <= 0 || ht <= 0) {
        out->fault = imageformat(file_bytes.data(), size) == IMAGE_NONE ? "not an image format that is read"
                                                                        : "the image header is unusable";
        return TEXIMAGE_REFUSED;
    }
    // Sized in 64 bits: a header may claim any size, and the padded product must not wrap.
    const int64 pw = texturepow2(w), ph = texturepow2(ht);
    const uint64 bytes = (uint64)pw * (uint64)ph * 4;
    // 8192x8192 comes to exactly 256 MB and passes; 16384x16384 is within the side limit but needs
    // 1 GB and is refused.
    if (w > TEXIMAGE_SIDE_LIMIT || ht > TEXIMAGE_SIDE_LIMIT || bytes > ((uint64)256 << 20)) {
        out->fault = "the image is too large (" + std::to_string(w) + "x" + std::to_string(ht) + ")";
        return TEXIMAGE_REFUSED;
    }
    uint8* img = textureworkarea((size_t)bytes);
    if (!img) return TEXIMAGE_NOMEMORY;
    // The buffer still holds the previous image, and the padding of a clamped texture must stay
    // clear.
    std::memset(img, 0, (size_t)bytes);
    if (!context) context = imagecontextmake();
    if (!context) return TEXIMAGE_NOMEMORY;
    if (imagedecode(file_bytes.data(), size, (uint32*)img, (int32)pw * 4, (int32)pw, (int32)ph, 0, 0,
                    context) != 0) {
        out->fault = imagefault(context);
        if (out->fault.empty()) out->fault = "the image could not be decoded";
        return TEXIMAGE_REFUSED;
    }

    // The table has 256 entries per brightness step, so step 3 starts at 768; the setting is held
    // to 0 to 15 to stay within its rows.
    const uint8* bright = brightness_table + (size_t)(brightness < 0    ? 0
                                                      : brightness > 15 ? 15
                                                                        : brightness) *
                                                 256;
    // Alphas are combined with AND, so one texel below 255 clears a bit for good. The padding is
    // not looked at.
    uint8 all = 255;
    for (int32 y = 0; y < ht; y++) {
        uint8* t = img + (size_t)y * (size_t)pw * 4;
        for (int32 x = 0; x < w; x++, t += 4) {
            uint8 b = bright[t[0]], g = bright[t[1]], r = bright[t[2]];
            // Grey takes the strongest channel, not an average, and comes before the inversion:
            // with both effects, 10, 200, 60 becomes 200 and then 55.
            if (effects & 1) b = g = r = b > g ? (b > r ? b : r) : (g > r ? g : r);
            if (effects & 2) b ^= 255, g ^= 255, r ^= 255;
            t[0] = b, t[1] = g, t[2] = r;
            all &= t[3];
        }
    }
    out->pixels = img;
    out->width = w;
    out->height = ht;
    out->padded_width = (int32)pw;
    out->padded_height = (int32)ph;
    out->alpha = all != 255;
    return TEXIMAGE_OK;
}

void textureimagerepeat(TexImage* image) {
    const int32 w = image->width, h = image->height, pw = image->padded_width, ph = image->padded_height;
    const size_t stride = (size_t)pw * 4;
    for (int32 y = 0; y < h; y++) {
        uint8* row = image->pixels + (size_t)y * stride;
        // The padding is always narrower than the image, so source and destination cannot overlap:
        // at 48 padded to 64, the first 16 texels are copied.
        std::memcpy(row + (size_t)w * 4, row, (size_t)(pw - w) * 4);
    }
    // Runs after the rows were widened, so whole padded rows are copied and the corner is filled
    // too.
    for (int32 y = h; y < ph; y++)
        std::memcpy(image->pixels + (size_t)y * stride, image->pixels + (size_t)(y - h) * stride, stride);
}

void textureimageswap(TexImage* image) {
    uint8* t = image->pixels;
    // Covers the padding as well, so it gives the same result before or after textureimagerepeat.
    for (size_t n = (size_t)image->padded_width * (size_t)image->padded_height; n--; t += 4) {
        const uint8 b = t[0];
        t[0] = t[2];
        t[2] = b;
    }
}
