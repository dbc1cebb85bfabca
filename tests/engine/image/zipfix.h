// ZIP archives and raw deflate streams written for the image tests and the fuzz seeds, by zlib:
// the reference side of the inflater and the ZIP reader.
#pragma once

#include "tests/engine/image/imagefix.h"

#include <string>
#include <vector>
#include <zlib.h>

// zlib's deflate of `data`: a raw stream, or one in the zlib wrapper.
Bytes zlibdeflate(const Bytes& data, int level = 6, int strategy = Z_DEFAULT_STRATEGY,
                  bool zlib_header = false);

struct ZipItem {
    std::string name;
    Bytes data;
    int method = 8;          // 0 stored, 8 deflated, anything else as given
    bool descriptor = false; // sizes only after the data (and in the central directory)
    int flags = 0;
};
// An archive of the items in order, each with an extra field and a file comment to skip; the
// end record (with `comment`) left out when asked.
Bytes zipbytes(const std::vector<ZipItem>& items, const std::string& comment = "", bool end_record = true);
