// Helpers of the image tests: test pictures, our decoder run into a guarded destination, and the
// reference side: libpng, libjpeg and zlib linked into the tests, and ImageMagick run as a program.
#pragma once

#include "engine/image/image.h"

#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8>;
using Pixels = std::vector<uint32>; // A << 24 | R << 16 | G << 8 | B, rows top to bottom

// A picture with gradients, edges, noise and (when alpha) an alpha ramp; seed varies it.
Pixels testpicture(int w, int h, int seed, bool alpha);
// A smooth picture, the kind JPEG is made for.
Pixels smoothpicture(int w, int h, int seed);

struct Decoded {
    int result = -2;
    int w = 0, h = 0;
    Pixels pixels;
    bool guard_intact = true; // nothing was written around the destination
    std::string fault;
};
// imagesize, then imagedecode into a cleared destination of that size (or of dest_w x dest_h at
// x, y when given), framed by guard pixels that must stay untouched.
Decoded decode(const Bytes& file, int dest_w = -1, int dest_h = -1, int x = 0, int y = 0);

// libpng: a file of the given colour type, depth (1..16), interlace and filter (-1: libpng's
// choice); samples come from the picture (grey from green, 16-bit samples as v * 257 + low).
// trns_* add a tRNS chunk: palette alphas, or the transparent grey or RGB value.
struct PngLayout {
    int colour = 6, depth = 8, interlace = 0, filter = -1;
    int palette_size = 0; // palette images: entries used (indices are taken modulo)
    std::vector<uint8> trns_alpha;
    int trns_grey = -1;
    int trns_rgb[3] = {-1, -1, -1};
};
Bytes pngref(const Pixels& picture, int w, int h, const PngLayout& layout);
// libpng's own decode to 8-bit BGRA (16-bit samples cut to their high byte, tRNS as alpha).
Pixels pngrefdecode(const Bytes& file, int* w, int* h);

struct JpegCoding {
    int components = 3; // 1 grey, 3 colour
    int quality = 90;
    int h_samp = 2, v_samp = 2; // of the first component; the others 1 x 1
    bool progressive = false;
    int restart_rows = 0; // restart interval in MCU rows, 0 for none
};
Bytes jpegref(const Pixels& picture, int w, int h, const JpegCoding& coding);
Pixels jpegrefdecode(const Bytes& file, int* w, int* h);
// libjpeg on samples of its own layout: `components` bytes a pixel, rows top to bottom, in the
// colour space `in` (a J_COLOR_SPACE); `settings` adjusts the encoder after its defaults. Empty
// when libjpeg fails.
struct jpeg_compress_struct;
Bytes jpegencode(const Bytes& samples, int w, int h, int components, int in,
                 const std::function<void(jpeg_compress_struct&)>& settings = {});
// libjpeg's decode to samples in the colour space `out` (a J_COLOR_SPACE), with the size and the
// samples a pixel; empty when libjpeg fails.
Bytes jpegdecodeto(const Bytes& file, int out, int* w = nullptr, int* h = nullptr, int* components = nullptr);

// Largest and mean absolute channel difference of two pictures of one size.
void difference(const Pixels& a, const Pixels& b, int* largest, double* mean);

// Files and ImageMagick.
std::string tempfile(const std::string& name); // a path in this test's own temporary folder
void writebytes(const std::string& path, const Bytes& bytes);
Bytes readbytes(const std::string& path);
void writepam(const std::string& path, const Pixels& picture, int w, int h);
// Runs `convert ARGS`; true when it succeeded.
bool magick(const std::string& args);
// ImageMagick's decode of a file as 8-bit RGBA; empty when it fails.
Pixels magickdecode(const std::string& path, int w, int h);
