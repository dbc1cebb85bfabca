// Recognising an image's format from its first bytes, the size its header gives, and handing it
// to the decoder of that format.
#include "engine/image/context.h"

namespace {

// Tells which format a buffer holds, reads the size from its header without decoding the pixels,
// and passes the data to the matching reader. imageformat tests the leading bytes, and both
// imagesize and imagedecode start from its answer. PNG and JPEG sizes sit at varying offsets, so
// two helpers walk the chunks or segments, while the other formats are read at fixed offsets. A
// helper that finds no size leaves the caller's zeros in place.
void sizeofpng(const uint8* d, int64 n, int64* w, int64* h) {
    static const uint8 signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 8 || std::memcmp(d, signature, 8) != 0) return;
    for (int64 at = 8; at + 8 <= n;) {
        const int64 length = read32be(d + at);
        if (std::memcmp(d + at + 4, "IHDR", 4) == 0) {
            if (length < 8 || at + 16 > n) return;
            *w = read32be(d + at + 8);
            *h = read32be(d + at + 12);
            return;
        }
        // The stored length leaves out the chunk's length, type and CRC fields, 4 bytes each, so a
        // chunk with 13 bytes of data moves at on by 25.
        at += length + 12;
    }
}

void sizeofjpeg(const uint8* d, int64 n, int64* w, int64* h) {
    for (int64 at = 2; at + 4 <= n;) {
        // Moves on by single bytes over stray data and 0xFF fill until a 0xFF is followed by some
        // other value.
        if (d[at] != 0xFF || d[at + 1] == 0xFF) {
            at++;
            continue;
        }
        const uint8 marker = d[at + 1];
        if (marker >= 0xC0 && marker <= 0xC2) {
            if (at + 9 > n) return;
            *h = read16be(d + at + 5);
            *w = read16be(d + at + 7);
            return;
        }
        if (marker == 0xDA || marker == 0xD9) return; // a scan or the end before any frame
        // These markers stand alone. The other segments store a length that counts its own two
        // bytes but not the two of the marker.
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            at += 2;
        else
            at += 2 + read16be(d + at + 2);
    }
}

} // namespace

int imageformat(const uint8* d, int32 length) {
    const int64 n = d ? length : 0;
    if (n >= 2 && d[0] == 0x89 && d[1] == 'P') return IMAGE_PNG;
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xD8) return IMAGE_JPEG;
    if (n >= 13 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[12] == 0) return IMAGE_GIF;
    if (n >= 12 && d[0] == 0x19 && d[1] == 0x91 && d[10] == 8 && d[11] == 0) return IMAGE_CEL;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return IMAGE_BMP;
    if (n >= 4 && d[0] == 0x0A && d[1] == 0x05 && d[2] == 0x01 && d[3] == 0x08) return IMAGE_PCX;
    // TGA has no leading signature, so its looser header test comes after the formats that have
    // one.
    if (n >= 20 && tgaheader(d)) return IMAGE_TGA;
    return IMAGE_NONE;
}

const char* imageformatname(int format) {
    static const char* const names[] = {"unknown", "PNG", "JPEG", "GIF", "CEL", "BMP", "PCX", "TGA"};
    return format >= 0 && format <= IMAGE_TGA ? names[format] : names[0];
}

void imagesize(const uint8* d, int32 length, int32* width, int32* height) {
    int64 w = 0, h = 0;
    const int64 n = d ? length : 0;
    if (n >= 16) {
        switch (imageformat(d, length)) {
        case IMAGE_PNG: sizeofpng(d, n, &w, &h); break;
        case IMAGE_JPEG: sizeofjpeg(d, n, &w, &h); break;
        case IMAGE_GIF:
            w = read16le(d + 6);
            h = read16le(d + 8);
            break;
        case IMAGE_CEL:
            w = read16le(d + 2);
            h = read16le(d + 4);
            break;
        case IMAGE_BMP:
            if (n < 18) break;
            if (read32le(d + 14) == 12) {
                if (n >= 24 && read16le(d + 22) == 1) w = read16le(d + 18), h = read16le(d + 20);
            } else if (n >= 28 && read16le(d + 26) == 1) {
                // The casts keep the sign: a negative height means rows stored top down and is
                // turned positive, while a negative width ends as 0 x 0 below.
                w = (int32)read32le(d + 18);
                h = (int32)read32le(d + 22);
                if (h < 0) h = -h;
            }
            break;
        case IMAGE_PCX:
            // The header holds inclusive corners, so 0 and 319 give a width of 320.
            w = (int64)(int16)read16le(d + 8) - (int16)read16le(d + 4) + 1;
            h = (int64)(int16)read16le(d + 10) - (int16)read16le(d + 6) + 1;
            break;
        case IMAGE_TGA:
            w = read16le(d + 12);
            h = read16le(d + 14);
            break;
        default: break;
        }
    }
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) w = h = 0;
    *width = (int32)w;
    *height = (int32)h;
}

int imagedecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
                int32 dest_height, int32 x, int32 y, ImageContext* context) {
    // Indexed by the IMAGE_ constants, so the order here must follow theirs.
    static const ImageReader readers[] = {nullptr, pngread, jpegread, gifread,
                                          celread, bmpread, pcxread,  tgaread};
    const int format = imageformat(data, length);
    if (format == IMAGE_NONE) {
        if (context) context->fault = "is not in a known image format";
        return -1;
    }
    return imagerun(readers[format], data, length, dest, bytes_per_line, dest_width, dest_height, x, y,
                    context);
}
