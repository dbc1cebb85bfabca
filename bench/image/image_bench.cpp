// Image decoding benchmarks: each format at 256 x 256 and 1024 x 1024, the engine's decoders
// against libpng and libjpeg-turbo on the same PNG and JPEG files, all into 32-bit BGRA.
// Files are made once: PNG with libpng's default compression, JPEG at quality 90 with libjpeg,
// the others with ImageMagick.
#include "tests/engine/image/imagefix.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstring>
#include <map>

#include <jpeglib.h>
#include <png.h>

namespace {

// A picture with the look of a texture: smooth shading, fine noise and hard edges.
Pixels texture(int n) {
    Pixels p = smoothpicture(n, n, 3);
    // A fixed seed gives the same pixels, and so the same files to decode, in every run.
    uint32 noise = 99;
    for (size_t i = 0; i < p.size(); i++) {
        noise = noise * 1103515245u + 12345u;
        const uint32 d = noise >> 29; // 0..7 on each channel
        uint32 v = p[i];
        // The XOR touches only the low three bits, so a channel moves by at most 7 (200 with d = 5
        // becomes 205), and alpha is kept.
        v = (v & 0xFF000000u) | ((((v >> 16) & 255) ^ d) << 16) | ((((v >> 8) & 255) ^ d) << 8) |
            ((v & 255) ^ d);
        p[i] = v;
    }
    return p;
}

// The library may call a benchmark several times while it settles the iteration count, so each
// file is encoded once per kind and size and then kept. Both decoders of a kind read the same
// bytes. The returned reference stays valid as later files are added, because a std::map does not
// move its entries.
const Bytes& file(const std::string& kind, int n) {
    static std::map<std::pair<std::string, int>, Bytes> made;
    auto hit = made.find({kind, n});
    if (hit != made.end()) return hit->second;
    Pixels picture = texture(n);
    Bytes f;
    if (kind == "png rgb" || kind == "png rgba" || kind == "png palette") {
        PngLayout s;
        // These are the PNG colour types: 2 is RGB, 6 is RGB with alpha and 3 is a palette.
        s.colour = kind == "png rgb" ? 2 : kind == "png rgba" ? 6 : 3;
        // Alpha cycles through different values, so the file has a real alpha channel: pixel 85
        // gets 255 and pixel 86 gets 2.
        if (kind == "png rgba")
            for (size_t i = 0; i < picture.size(); i++)
                picture[i] = (picture[i] & 0x00FFFFFF) | (uint32)(i * 3 % 256) << 24;
        f = pngref(picture, n, n, s);
    } else if (kind.rfind("jpeg", 0) == 0) {
        JpegCoding s;
        s.quality = 90;
        // Sampling factors of 1 keep the colour channels at full resolution; the other JPEG kinds
        // keep the defaults of JpegCoding.
        if (kind == "jpeg 444") s.h_samp = s.v_samp = 1;
        s.progressive = kind == "jpeg progressive";
        f = jpegref(picture, n, n, s);
    } else {
        // The first three letters of the kind become the extension, from which ImageMagick picks
        // the format, so "tga rle" also writes bench.tga. The names are reused for each kind and
        // size, so the result must be read back before the next one is made.
        const std::string src = tempfile("bench.pam"), out = tempfile("bench." + kind.substr(0, 3));
        writepam(src, picture, n, n);
        const std::string options = kind == "gif" ? "" : kind == "tga rle" ? "-compress RLE" : "-alpha off";
        // The BMP3 prefix asks for the version 3 header instead of a newer one.
        magick(src + " " + options + " " + (kind == "bmp" ? "BMP3:" : "") + out);
        f = readbytes(out);
    }
    return made[{kind, n}] = f;
}

void ours(benchmark::State& state, const std::string& kind) {
    const int n = (int)state.range(0);
    const Bytes& f = file(kind, n);
    Pixels dest((size_t)n * n);
    // One context serves all iterations, so its creation is not timed.
    ImageContext* c = imagecontextmake();
    for (auto _ : state) {
        if (imagedecode(f.data(), (int32)f.size(), dest.data(), n * 4, n, n, 0, 0, c) != 0)
            state.SkipWithError(imagefault(c));
        benchmark::DoNotOptimize(dest.data());
    }
    imagecontextfree(c);
    // Items are pixels, so the rate compares directly between the two sizes.
    state.SetItemsProcessed(state.iterations() * n * n);
    state.counters["file_bytes"] = (double)f.size();
}

struct PngInput {
    const Bytes* f;
    size_t at;
};

// libpng asks for the file piece by piece; the position kept in PngInput makes each call go on
// where the last one ended.
void pngread(png_structp png, png_bytep out, png_size_t n) {
    PngInput* in = (PngInput*)png_get_io_ptr(png);
    std::memcpy(out, in->f->data() + in->at, n);
    in->at += n;
}

void libpng(benchmark::State& state, const std::string& kind) {
    const int n = (int)state.range(0);
    const Bytes& f = file(kind, n);
    Pixels dest((size_t)n * n);
    std::vector<png_bytep> rows((size_t)n);
    // The rows point into dest, so libpng writes the final picture directly, without a copy
    // afterwards.
    for (int y = 0; y < n; y++) rows[(size_t)y] = (png_bytep)(dest.data() + (size_t)y * n);
    for (auto _ : state) {
        // A read struct decodes a single image, so it is made and destroyed in each iteration and
        // counts in the time.
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        PngInput in{&f, 0};
        png_set_read_fn(png, &in, pngread);
        png_read_info(png, info);
        // Expanding turns palette entries into RGB. The opaque alpha byte is added only where the
        // file has none, so all three PNG kinds end as four bytes per pixel, which the rows of
        // dest need.
        png_set_expand(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        // This must follow the transformations above and precede the rows, as it makes libpng take
        // them into account.
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void libjpeg(benchmark::State& state, const std::string& kind) {
    const int n = (int)state.range(0);
    const Bytes& f = file(kind, n);
    Pixels dest((size_t)n * n);
    for (auto _ : state) {
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, f.data(), (unsigned long)f.size());
        jpeg_read_header(&d, TRUE);
        // jpeg_read_header sets a default output format, so this must come after it and before
        // jpeg_start_decompress. The format is a libjpeg-turbo extension that writes four bytes
        // per pixel, as dest expects.
        d.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = (JSAMPROW)(dest.data() + (size_t)d.output_scanline * n);
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
}

// The kind is both the key of the cached file and the choice of its encoding, so a new string
// needs a matching branch in file().
#define IMAGE_BENCH(name, function, kind)                                                                    \
    void BM_##name(benchmark::State& state) {                                                                \
        function(state, kind);                                                                               \
    }                                                                                                        \
    BENCHMARK(BM_##name)->Apply(sizes);

// Paired lines must use the same kind string to compare decoders on one file. GIF, BMP, PCX and
// TGA have no library counterpart here.
IMAGE_BENCH(PngRgbOurs, ours, "png rgb")
IMAGE_BENCH(PngRgbLibpng, libpng, "png rgb")
IMAGE_BENCH(PngRgbaOurs, ours, "png rgba")
IMAGE_BENCH(PngRgbaLibpng, libpng, "png rgba")
IMAGE_BENCH(PngPaletteOurs, ours, "png palette")
IMAGE_BENCH(PngPaletteLibpng, libpng, "png palette")
IMAGE_BENCH(Jpeg420Ours, ours, "jpeg 420")
IMAGE_BENCH(Jpeg420Libjpeg, libjpeg, "jpeg 420")
IMAGE_BENCH(Jpeg444Ours, ours, "jpeg 444")
IMAGE_BENCH(Jpeg444Libjpeg, libjpeg, "jpeg 444")
IMAGE_BENCH(JpegProgressiveOurs, ours, "jpeg progressive")
IMAGE_BENCH(JpegProgressiveLibjpeg, libjpeg, "jpeg progressive")
IMAGE_BENCH(GifOurs, ours, "gif")
IMAGE_BENCH(BmpOurs, ours, "bmp")
IMAGE_BENCH(PcxOurs, ours, "pcx")
IMAGE_BENCH(TgaOurs, ours, "tga")
IMAGE_BENCH(TgaRleOurs, ours, "tga rle")

} // namespace
