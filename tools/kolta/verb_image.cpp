// `kolta image info FILE` and `kolta image decode FILE OUT.png`: an image's format and size as the
// engine's decoders see it (or why they refuse it), or its pixels decoded by them and written,
// alpha included, as a 32-bit PNG. FILE is looked for on disk, then in the game's group file.
#include "engine/image/image.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"
#include "tools/pngwrite/pngwrite.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Pictures above this many pixels are not decoded here (a 16384 x 16384 texture is 1 GiB).
constexpr int64 PIXEL_LIMIT = (int64)16384 * 16384;

// The file's bytes; false with a message when it cannot be read.
bool load(const char* name, std::vector<uint8_t>& bytes) {
    if (!readnamed("image", name, bytes)) return false;
    if (bytes.size() > (size_t)INT32_MAX) {
        std::fprintf(stderr, "kolta image: %s is larger than 2 GiB\n", name);
        return false;
    }
    return true;
}

// Why a file has no usable size: too short, unknown, or a known kind with a bad header.
const char* unrecognised(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 16) return "is shorter than 16 bytes, too short for any image";
    if (imageformat(bytes.data(), (int32)bytes.size()) == IMAGE_NONE)
        return "does not start like a PNG, JPEG, GIF, CEL, BMP, PCX or TGA file";
    return nullptr;
}

int info(const char* name) {
    std::vector<uint8_t> bytes;
    if (!load(name, bytes)) return 1;
    if (const char* why = unrecognised(bytes)) {
        std::printf("%s: not recognised: it %s\n", name, why);
        return 1;
    }
    const int format = imageformat(bytes.data(), (int32)bytes.size());
    int32 w, h;
    imagesize(bytes.data(), (int32)bytes.size(), &w, &h);
    if (w == 0) {
        std::printf("%s: %s signature, but no usable size in its header\n", name, imageformatname(format));
        return 1;
    }
    // A trial decode into one pixel: the header checks run, the pixel data hardly at all.
    uint32 pixel = 0;
    ImageContext* context = imagecontextmake();
    const int result = imagedecode(bytes.data(), (int32)bytes.size(), &pixel, 4, 1, 1, 0, 0, context);
    if (result != 0) {
        std::printf("%s: %s, %d x %d, refused: it %s\n", name, imageformatname(format), w, h,
                    imagefault(context));
    } else {
        std::printf("%s: %s, %d x %d, %zu bytes\n", name, imageformatname(format), w, h, bytes.size());
    }
    imagecontextfree(context);
    return result == 0 ? 0 : 1;
}

int decode(const char* name, const char* out) {
    std::vector<uint8_t> bytes;
    if (!load(name, bytes)) return 1;
    if (const char* why = unrecognised(bytes)) {
        std::fprintf(stderr, "kolta image: %s %s\n", name, why);
        return 1;
    }
    int32 w, h;
    imagesize(bytes.data(), (int32)bytes.size(), &w, &h);
    if (w == 0) {
        std::fprintf(stderr, "kolta image: %s has no usable size in its header\n", name);
        return 1;
    }
    if ((int64)w * h > PIXEL_LIMIT) {
        std::fprintf(stderr, "kolta image: %s is %d x %d, too large to decode here\n", name, w, h);
        return 1;
    }
    std::vector<uint32> pixels((size_t)w * h, 0);
    ImageContext* context = imagecontextmake();
    const int result =
        imagedecode(bytes.data(), (int32)bytes.size(), pixels.data(), w * 4, w, h, 0, 0, context);
    if (result != 0) std::fprintf(stderr, "kolta image: %s is refused: it %s\n", name, imagefault(context));
    imagecontextfree(context);
    if (result != 0) return 1;
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); i++) {
        rgba[4 * i] = (uint8_t)(pixels[i] >> 16);
        rgba[4 * i + 1] = (uint8_t)(pixels[i] >> 8);
        rgba[4 * i + 2] = (uint8_t)pixels[i];
        rgba[4 * i + 3] = (uint8_t)(pixels[i] >> 24);
    }
    if (pngwrite(out, rgba.data(), w, h, 4) != 0) {
        std::fprintf(stderr, "kolta image: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %d x %d written to %s\n", name, w, h, out);
    return 0;
}

} // namespace

int verb_image(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) return info(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return decode(argv[2], argv[3]);
    std::fprintf(stderr, "usage: kolta image info FILE | kolta image decode FILE OUT.png\n");
    return 2;
}
