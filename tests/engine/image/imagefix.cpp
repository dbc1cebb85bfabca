// The image tests' helpers and their reference coders.
#include "tests/engine/image/imagefix.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

// Makes test pictures, turns them into files, and decodes files both with the decoder under test
// and with libpng, libjpeg or ImageMagick as the reference. Pixels are 32-bit values throughout,
// with alpha in the top byte, then red, green and blue, and the coders convert to and from that
// order. The reference coders report failure as an empty result; errors inside libpng and libjpeg
// get there by a jump back to a setjmp in the calling function. Work with ImageMagick goes through
// files in one temporary directory per process, made on first use and removed at exit.
Pixels testpicture(int w, int h, int seed, bool alpha) {
    Pixels p((size_t)w * h);
    uint32 noise = 12345u + (uint32)seed * 7919u;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            noise = noise * 1103515245u + 12345u;
            // Red runs from 0 to 255 across the picture and green does so downwards; the inner
            // test avoids dividing by zero when the picture is one pixel wide or high.
            const uint32 r = (uint32)(x * 255 / (w > 1 ? w - 1 : 1));
            const uint32 g = (uint32)(y * 255 / (h > 1 ? h - 1 : 1));
            uint32 b = (uint32)((x * 7 + y * 13 + seed * 31) & 255);
            // One in five of the 3 x 2 blocks gets noise, which compresses badly. The top byte is
            // used because the low bits of such a generator repeat after a few steps.
            if ((x / 3 + y / 2) % 5 == 0) b = noise >> 24;
            // 37 is odd, so 256 neighbouring pixels in a row take each alpha value once, including
            // 0 and 255.
            const uint32 a = alpha ? (uint32)((x + y * 3 + seed) * 37 & 255) : 255;
            p[(size_t)y * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return p;
}

// Slow waves, which lossy coding changes little. The amplitudes keep each channel within a byte
// without clamping: blue is 128 plus or minus 110, so 18 to 238, or 17 to 237 once inverted.
Pixels smoothpicture(int w, int h, int seed) {
    Pixels p((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const double fx = x / 17.0, fy = y / 23.0;
            const int r = (int)(128 + 100 * std::sin(fx + seed) * std::cos(fy));
            const int g = (int)(128 + 90 * std::sin(fx * 0.7 + fy * 1.3));
            int b = (int)(128 + 110 * std::cos(fx * 1.9 - fy * 0.4 + seed));
            if (((x / 24) + (y / 24)) % 7 == 0) b = 255 - b; // some sharp edges too
            p[(size_t)y * w + x] = 0xFF000000u | (uint32)r << 16 | (uint32)g << 8 | (uint32)b;
        }
    return p;
}

// Decodes into the middle of a larger buffer filled with a guard value, then copies the middle out
// and checks that the frame around it is unchanged. x and y place the picture in the destination
// and may be negative.
Decoded decode(const Bytes& file, int dest_w, int dest_h, int x, int y) {
    Decoded d;
    imagesize(file.data(), (int32)file.size(), &d.w, &d.h);
    // A negative dest_w selects the picture's own size for both sides, whatever dest_h holds.
    if (dest_w < 0) dest_w = d.w, dest_h = d.h;
    constexpr uint32 GUARD = 0x5A5A5A5Au;
    constexpr int PAD = 3;
    const int pitch = dest_w + 2 * PAD;
    // One guard row above and below, three guard pixels left and right. A 10 x 8 destination gets
    // a pitch of 16 and 10 rows, and its first pixel is at index 19.
    Pixels framed((size_t)pitch * (dest_h + 2), GUARD);
    for (int r = 0; r < dest_h; r++)
        for (int c = 0; c < dest_w; c++) framed[(size_t)(r + 1) * pitch + PAD + c] = 0;
    ImageContext* context = imagecontextmake();
    // The decoder takes the pitch in bytes, hence the 4.
    d.result = imagedecode(file.data(), (int32)file.size(), framed.data() + pitch + PAD, pitch * 4, dest_w,
                           dest_h, x, y, context);
    // The fault belongs to the context, so it is asked for before the context is freed.
    d.fault = imagefault(context);
    imagecontextfree(context);
    d.pixels.resize((size_t)dest_w * dest_h);
    for (int r = 0; r < dest_h + 2; r++)
        for (int c = 0; c < pitch; c++) {
            const uint32 v = framed[(size_t)r * pitch + c];
            if (r >= 1 && r <= dest_h && c >= PAD && c < PAD + dest_w)
                d.pixels[(size_t)(r - 1) * dest_w + c - PAD] = v;
            else if (v != GUARD)
                d.guard_intact = false;
        }
    return d;
}

// ---- libpng ----

namespace {

// libpng hands over its output in pieces; they are appended to the vector that pngref()
// registered.
void pngwritebytes(png_structp png, png_bytep data, png_size_t n) {
    Bytes* out = (Bytes*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + n);
}

// A read position in a file that the caller keeps alive.
struct PngRead {
    const Bytes* in;
    size_t at;
};

void pngreadbytes(png_structp png, png_bytep data, png_size_t n) {
    PngRead* r = (PngRead*)png_get_io_ptr(png);
    // libpng expects exactly n bytes. png_error() does not return but jumps to the setjmp in
    // pngrefdecode(), so nothing is copied past the end.
    if (r->at + n > r->in->size()) png_error(png, "read past the end");
    std::memcpy(data, r->in->data() + r->at, n);
    r->at += n;
}

uint32 sample(uint32 pixel, int shift) {
    return pixel >> shift & 255;
}

} // namespace

// Writes the picture in the colour type, bit depth, filter and interlacing that the layout asks
// for. Channels the colour type lacks are dropped, and grey is taken from green.
Bytes pngref(const Pixels& picture, int w, int h, const PngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in any libpng call below lands here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngwritebytes, nullptr);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, layout.depth, layout.colour,
                 layout.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int levels = 1 << (layout.depth < 8 ? layout.depth : 8);
    int palette_size = layout.palette_size ? layout.palette_size : levels;
    if (layout.colour == PNG_COLOR_TYPE_PALETTE) {
        // The colours wrap at 256: entry 10 is red 114 (370 - 256), green 145, blue 100.
        std::vector<png_color> pal((size_t)palette_size);
        for (int i = 0; i < palette_size; i++)
            pal[(size_t)i] = {(png_byte)(i * 37), (png_byte)(255 - i * 11), (png_byte)(i * i)};
        png_set_PLTE(png, info, pal.data(), palette_size);
        if (!layout.trns_alpha.empty())
            png_set_tRNS(png, info, layout.trns_alpha.data(), (int)layout.trns_alpha.size(), nullptr);
    } else if (layout.trns_grey >= 0 || layout.trns_rgb[0] >= 0) {
        png_color_16 key{};
        // libpng writes either the grey or the three colour values, depending on the colour type,
        // so a -1 in the unused ones does no harm.
        key.gray = (png_uint_16)layout.trns_grey;
        key.red = (png_uint_16)layout.trns_rgb[0];
        key.green = (png_uint_16)layout.trns_rgb[1];
        key.blue = (png_uint_16)layout.trns_rgb[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // A negative filter leaves the choice to libpng.
    if (layout.filter >= 0) {
        static const int filters[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                                       PNG_FILTER_PAETH};
        png_set_filter(png, 0, filters[layout.filter]);
    }
    // This writes the chunks that come before the image data, so the palette and transparency have
    // to be set by now.
    png_write_info(png, info);
    const int channels = layout.colour == 0 || layout.colour == 3 ? 1
                         : layout.colour == 2                     ? 3
                         : layout.colour == 4                     ? 2
                                                                  : 4;
    // Rounded up to whole bytes: 29 pixels of 1 bit take 4.
    const size_t row_bytes = ((size_t)w * channels * layout.depth + 7) / 8;
    // The rows must start at zero, since pixels of less than 8 bits are ORed in.
    std::vector<Bytes> rows((size_t)h, Bytes(row_bytes, 0));
    std::vector<png_bytep> pointers((size_t)h);
    for (int y = 0; y < h; y++) {
        Bytes& row = rows[(size_t)y];
        pointers[(size_t)y] = row.data();
        for (int x = 0; x < w; x++) {
            const uint32 p = picture[(size_t)y * w + x];
            uint32 values[4];
            switch (layout.colour) {
            case 0: values[0] = sample(p, 8); break;
            // The remainder keeps the index inside the palette: green 200 and blue 100 with 16
            // entries give 300 % 16 = 12.
            case 3: values[0] = (sample(p, 8) + sample(p, 0)) % (uint32)palette_size; break;
            case 2: values[0] = sample(p, 16), values[1] = sample(p, 8), values[2] = sample(p, 0); break;
            case 4: values[0] = sample(p, 8), values[1] = sample(p, 24); break;
            default:
                values[0] = sample(p, 16), values[1] = sample(p, 8), values[2] = sample(p, 0);
                values[3] = sample(p, 24);
            }
            for (int k = 0; k < channels; k++) {
                uint32 v = values[k];
                if (layout.depth == 16) {
                    // The high byte is the 8-bit value and the low byte differs from pixel to
                    // pixel, so using the wrong byte shows. With v = 10 and x = 3 the bytes are 10
                    // and 73.
                    const uint32 wide = v * 256 + ((v * 7 + (uint32)x) & 255);
                    row[(size_t)(x * channels + k) * 2] = (uint8)(wide >> 8);
                    row[(size_t)(x * channels + k) * 2 + 1] = (uint8)wide;
                } else if (layout.depth == 8) {
                    row[(size_t)x * channels + k] = (uint8)v;
                } else {
                    // Grey is scaled down to the depth, 200 becoming 12 at 4 bits; a palette index
                    // is already small enough.
                    if (layout.colour == 0) v >>= 8 - layout.depth;
                    const size_t bit = (size_t)x * layout.depth;
                    // The leftmost pixel takes the highest bits: at depth 2, pixel 1 is shifted
                    // left by 4.
                    row[bit / 8] |= (uint8)(v << (8 - layout.depth - bit % 8));
                }
            }
        }
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Pixels pngrefdecode(const Bytes& file, int* w, int* h) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Pixels out;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    PngRead r{&file, 0};
    png_set_read_fn(png, &r, pngreadbytes);
    png_read_info(png, info);
    // These settings bring any PNG to four bytes a pixel. 16-bit samples keep their high byte, and
    // the 0xFF filler is added only where the file gives no alpha of its own.
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png); // palette to RGB, low-depth grey to 8 bits, tRNS to alpha
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // Puts the settings above into effect, so it has to follow them and come before the rows are
    // read.
    png_read_update_info(png, info);
    *w = (int)png_get_image_width(png, info);
    *h = (int)png_get_image_height(png, info);
    out.resize((size_t)*w * *h);
    std::vector<png_bytep> rows((size_t)*h);
    // The rows are read straight into the result, which fits only because the output is four bytes
    // a pixel.
    for (int y = 0; y < *h; y++) rows[(size_t)y] = (png_bytep)(out.data() + (size_t)y * *w);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return out; // BGRA bytes in memory: the decoders' own layout on this machine
}

// ---- libjpeg ----

namespace {

// mgr has to stay the first member: libjpeg knows only its address, and jpegfail() casts that back
// to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Takes the place of libjpeg's own handler, which ends the process. An error_exit handler must not
// return.
void jpegfail(j_common_ptr c) {
    longjmp(((JpegError*)c->err)->jump, 1);
}

} // namespace

// Compresses interleaved 8-bit samples, w * components bytes a row without padding. `in` is a
// J_COLOR_SPACE number, and settings may be empty.
Bytes jpegencode(const Bytes& samples, int w, int h, int components, int in,
                 const std::function<void(jpeg_compress_struct&)>& settings) {
    jpeg_compress_struct c;
    JpegError err;
    // The error handler is set up before the compressor is created, because creating it can
    // already fail.
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegfail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    c.input_components = components;
    c.in_color_space = (J_COLOR_SPACE)in;
    // The defaults depend on the input colour space, and would overwrite anything that settings
    // had changed if they came later.
    jpeg_set_defaults(&c);
    if (settings) settings(c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = (JSAMPROW)(samples.data() + (size_t)c.next_scanline * w * components);
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The buffer and its size are final only after jpeg_finish_compress(). libjpeg allocates the
    // buffer but leaves freeing it to the caller.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes jpegref(const Pixels& picture, int w, int h, const JpegCoding& coding) {
    Bytes samples;
    samples.reserve(picture.size() * (size_t)coding.components);
    for (uint32 p : picture) {
        if (coding.components == 1) {
            samples.push_back((uint8)(p >> 8));
        } else {
            samples.push_back((uint8)(p >> 16));
            samples.push_back((uint8)(p >> 8));
            samples.push_back((uint8)p);
        }
    }
    return jpegencode(samples, w, h, coding.components, coding.components == 1 ? JCS_GRAYSCALE : JCS_RGB,
                      [&](jpeg_compress_struct& c) {
                          jpeg_set_quality(&c, coding.quality, TRUE);
                          if (coding.components == 3) {
                              // The first component's factors are set against 1 x 1 for the other
                              // two, so 2 and 2 store colour at half the width and height.
                              c.comp_info[0].h_samp_factor = coding.h_samp;
                              c.comp_info[0].v_samp_factor = coding.v_samp;
                              for (int i = 1; i < 3; i++)
                                  c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
                          }
                          if (coding.progressive) jpeg_simple_progression(&c);
                          c.restart_in_rows = coding.restart_rows;
                      });
}

// Decodes to the colour space given as a J_COLOR_SPACE number, as interleaved samples without row
// padding. The pointers may be null, and stay unwritten if decoding fails before the sizes are
// known.
Bytes jpegdecodeto(const Bytes& file, int out_space, int* w, int* h, int* components) {
    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegfail;
    Bytes out;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return {};
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), (unsigned long)file.size());
    jpeg_read_header(&d, TRUE);
    // Has to come after the header is read, which sets a default, and before decompression starts.
    // The output sizes are valid only after that start.
    d.out_color_space = (J_COLOR_SPACE)out_space;
    jpeg_start_decompress(&d);
    if (w) *w = (int)d.output_width;
    if (h) *h = (int)d.output_height;
    if (components) *components = d.output_components;
    out.resize((size_t)d.output_width * d.output_height * d.output_components);
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = out.data() + (size_t)d.output_scanline * d.output_width * d.output_components;
        jpeg_read_scanlines(&d, &r, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

Pixels jpegrefdecode(const Bytes& file, int* w, int* h) {
    const Bytes rgb = jpegdecodeto(file, JCS_RGB, w, h);
    Pixels out(rgb.size() / 3);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = 0xFF000000u | (uint32)rgb[i * 3] << 16 | (uint32)rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    return out;
}

// Compares all four channels, alpha included, over the length both pictures share. One pixel
// differing by 10 in blue alone gives a largest of 10 and a mean of 2.5. Two empty pictures count
// as equal, so a failed decode has to be caught separately.
void difference(const Pixels& a, const Pixels& b, int* largest, double* mean) {
    *largest = 0;
    double sum = 0;
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; i++)
        for (int s = 0; s < 32; s += 8) {
            const int d = std::abs((int)(a[i] >> s & 255) - (int)(b[i] >> s & 255));
            sum += d;
            if (d > *largest) *largest = d;
        }
    // 256 is more than two bytes can differ by, so pictures of unequal size fail any limit up to
    // 255.
    if (a.size() != b.size()) *largest = 256;
    *mean = n ? sum / (4.0 * n) : 0;
}

// ---- files and ImageMagick ----

namespace {

std::string tempdir;

void removetempdir() {
    std::error_code e;
    // The form with an error code does not throw, which matters in a function run at exit.
    std::filesystem::remove_all(tempdir, e);
}

} // namespace

// The process id keeps test programs running side by side apart. The same name gives the same path
// again, so a later file replaces an earlier one.
std::string tempfile(const std::string& name) {
    if (tempdir.empty()) {
        tempdir =
            std::filesystem::temp_directory_path().string() + "/kolta_image_test_" + std::to_string(getpid());
        std::filesystem::create_directories(tempdir);
        std::atexit(removetempdir);
    }
    return tempdir + "/" + name;
}

void writebytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that can't be opened gives the same empty result as an empty one.
Bytes readbytes(const std::string& path) {
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8 buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return out;
}

// PAM is a short text header followed by raw bytes; alpha moves from the top of the pixel to the
// end, after blue.
void writepam(const std::string& path, const Pixels& picture, int w, int h) {
    std::string head = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                       "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes bytes(head.begin(), head.end());
    for (uint32 p : picture) {
        bytes.push_back((uint8)(p >> 16));
        bytes.push_back((uint8)(p >> 8));
        bytes.push_back((uint8)p);
        bytes.push_back((uint8)(p >> 24));
    }
    writebytes(path, bytes);
}

// The arguments pass through the shell as they stand, so spaces separate them. Messages are
// discarded, and any exit status but 0 counts as failure.
bool magick(const std::string& args) {
    return std::system(("convert " + args + " 2>/dev/null").c_str()) == 0;
}

// Has ImageMagick write the first image of the file as raw RGBA bytes beside it, then packs those
// into pixels.
Pixels magickdecode(const std::string& path, int w, int h) {
    const std::string raw = path + ".rgba";
    // -auto-orient: rows as the file's own orientation says (some writers only record it).
    if (!magick(path + "[0] -auto-orient -depth 8 rgba:" + raw)) return {};
    Bytes b = readbytes(raw);
    std::remove(raw.c_str());
    // Raw output carries no dimensions, so its length is the one check against w and h.
    if (b.size() != (size_t)w * h * 4) return {};
    Pixels out((size_t)w * h);
    for (size_t i = 0; i < out.size(); i++)
        out[i] =
            (uint32)b[4 * i + 3] << 24 | (uint32)b[4 * i] << 16 | (uint32)b[4 * i + 1] << 8 | b[4 * i + 2];
    return out;
}
