// A small valid file of every kind the decoders read, made at test time, for the tests that treat
// all formats alike (dispatch, clipping, damaged data).
#pragma once

#include "tests/engine/image/imagefix.h"

struct Sample {
    std::string name;
    Bytes file;
    int w, h;
};

// PNG (plain, Adam7, palette, 16-bit), JPEG (sequential, progressive, restarts), GIF (plain,
// interlaced), BMP (24-bit, 8-bit, run-length, bit fields), PCX (1 and 3 planes), TGA (plain,
// run-length, colour-mapped) and CEL, each w x h.
std::vector<Sample> samples(int w, int h);
