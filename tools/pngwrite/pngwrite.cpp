// PNG encoding with stored (uncompressed) deflate blocks.
#include "tools/pngwrite/pngwrite.h"

#include <cstdio>

namespace {

// Wraps 8-bit RGB or RGBA pixels in a complete PNG held in memory, which pngwrite then puts on
// disk. Scanlines go uncompressed into a zlib stream with its own Adler-32, and that stream
// becomes the data of one chunk, which carries a CRC-32. The CRC table is shared state, filled by
// the first checksum and unchanged afterwards.
uint32_t crc_table[256];
bool crc_ready = false;

void crcinit() {
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        // Bits leave at the low end, so the polynomial is in its bit-reversed form.
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
    crc_ready = true;
}

void put32be(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back((uint8_t)(v >> 24));
    out.push_back((uint8_t)(v >> 16));
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, (uint32_t)data.size());
    // The CRC covers the type and data but not the length, so even the empty IEND chunk has four
    // bytes to sum.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, pngcrc32(out.data() + start, out.size() - start));
}

} // namespace

uint32_t pngcrc32(const uint8_t* data, size_t size, uint32_t crc) {
    if (!crc_ready) crcinit();
    // Inverting on entry and exit lets a result be passed back in as crc to continue over the next
    // piece of data.
    crc = ~crc;
    for (size_t i = 0; i < size; i++) crc = crc_table[(crc ^ data[i]) & 255] ^ (crc >> 8);
    return ~crc;
}

uint32_t pngadler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; i++) {
        // Reducing at each step keeps both sums below 65536, so they pack into one word; a single
        // zero byte gives 0x00010001.
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> pngencode(const uint8_t* rgb, int width, int height, int channels) {
    std::vector<uint8_t> out;
    if (!rgb || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return out;
    // At most 2^28 pixels keeps the raw data, filter bytes included, within the chunk's 32-bit
    // length.
    if ((int64_t)width * channels > 0x7fffffff / 2 || (int64_t)width * height > (1 << 28)) return out;

    // Raw scanlines, each with filter byte 0.
    size_t row = (size_t)width * channels;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * height);
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb + y * row, rgb + (y + 1) * row);
    }

    // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        // 100000 raw bytes become a block of 65535 and a last one of 34465.
        size_t len = raw.size() - pos;
        if (len > 65535) len = 65535;
        bool last = pos + len == raw.size();
        z.push_back(last ? 1 : 0);
        // Length, then its complement, low byte first, unlike PNG's own big-endian fields: 34465
        // is written A1 86 5E 79.
        z.push_back((uint8_t)len);
        z.push_back((uint8_t)(len >> 8));
        z.push_back((uint8_t)~len);
        z.push_back((uint8_t)(~len >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + len);
        pos += len;
    } while (pos < raw.size());
    put32be(z, pngadler32(raw.data(), raw.size()));

    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> ihdr;
    put32be(ihdr, (uint32_t)width);
    put32be(ihdr, (uint32_t)height);
    ihdr.push_back(8);                     // bit depth
    ihdr.push_back(channels == 4 ? 6 : 2); // colour type
    ihdr.push_back(0);                     // deflate
    ihdr.push_back(0);                     // adaptive filtering
    ihdr.push_back(0);                     // no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

int pngwrite(const char* path, const uint8_t* rgb, int width, int height, int channels) {
    std::vector<uint8_t> bytes = pngencode(rgb, width, height, channels);
    // Checked before opening, so refused arguments don't truncate an existing file.
    if (bytes.empty()) return -1;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}
