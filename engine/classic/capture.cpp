// Screen capture: the frame written to the next free numbered TGA or PCX file in the working
// directory, palette indices with the brightness-corrected palette in 8-bit modes, 24-bit
// colour read back from OpenGL otherwise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "engine/classic/screen.h"
#include "platform/gl.h"
#include "platform/platform.h"

// Writes the current frame to a new image file. classiccapture is the way in: it looks for a free
// number with capturename, opens that file and hands it to writetga or writepcx. Both writers emit
// a header, the pixels and, for 8-bit frames, a palette, taking pixels from glreadframe or from
// the frame between framelock and frameunlock. capture_counter keeps the next number to try
// between captures, so the search does not start again at 0.
int16 capture_counter;

namespace {

constexpr int NAME_LIMIT = 260;

// Stores the low 16 bits, low byte first, whatever the processor's own byte order: 640 becomes
// 128, 2.
void put16(uint8* p, int32 v) {
    p[0] = (uint8)(v & 255);
    p[1] = (uint8)((v >> 8) & 255);
}

// Reads the whole OpenGL frame as RGB rows, bottom row first; null when it cannot.
uint8* glreadframe() {
    if (!gl.glReadPixels) return nullptr;
    // Four bytes a pixel keep every row aligned whatever the pack alignment is; the alpha byte
    // is dropped in place.
    const size_t n = (size_t)screen_width * (size_t)screen_height;
    uint8* rgb = (uint8*)std::malloc(n * 4);
    if (!rgb) return nullptr;
    gl.glReadPixels(0, 0, screen_width, screen_height, GL_RGBA, GL_UNSIGNED_BYTE, rgb);
    // Must run upward: the write position i * 3 never passes the read position i * 4, so no unread
    // pixel is overwritten. Pixel 1 moves from bytes 4..6 to 3..5.
    for (size_t i = 0; i < n; i++) {
        rgb[i * 3] = rgb[i * 4];
        rgb[i * 3 + 1] = rgb[i * 4 + 1];
        rgb[i * 3 + 2] = rgb[i * 4 + 2];
    }
    // The caller owns the buffer and frees it; only the first n * 3 bytes are meaningful now.
    return rgb;
}

void writetga(std::FILE* f, bool gl) {
    uint8 head[18] = {};
    // Type 1 is a colour-mapped image with 256 entries of 24 bits, type 2 plain true colour. Byte
    // 17 stays 0, which puts the origin at the bottom left, so rows go out bottom first.
    head[1] = gl ? 0 : 1;
    head[2] = gl ? 2 : 1;
    put16(head + 5, gl ? 0 : 256);
    head[7] = gl ? 0 : 24;
    put16(head + 12, screen_width);
    put16(head + 14, screen_height);
    head[16] = gl ? 24 : 8;
    std::fwrite(head, 1, sizeof head, f);
    if (gl) {
        uint8* rgb = glreadframe();
        if (!rgb) return;
        // Read back bottom row first, which is the order the file wants; swap red and blue.
        for (int64 i = 0; i < (int64)screen_width * screen_height; i++) std::swap(rgb[i * 3], rgb[i * 3 + 2]);
        std::fwrite(rgb, 3, (size_t)screen_width * screen_height, f);
        std::free(rgb);
        return;
    }
    uint8 pal[768];
    // TGA stores map entries as blue, green, red, hence the reversed components.
    for (int i = 0; i < 256; i++) {
        pal[i * 3] = palette_rgb[i][2];
        pal[i * 3 + 1] = palette_rgb[i][1];
        pal[i * 3 + 2] = palette_rgb[i][0];
    }
    std::fwrite(pal, 1, sizeof pal, f);
    framelock();
    for (int32 y = screen_height - 1; y >= 0 && frame_base; y--)
        std::fwrite(frame_base + row_offset[y], 1, (size_t)screen_width, f);
    frameunlock();
}

void writepcx(std::FILE* f, bool gl) {
    // PCX wants an even number of bytes per line: 641 becomes 642, and pcxencoderow adds the
    // matching pad byte.
    const int32 line = (screen_width + 1) & ~1;
    uint8 head[128] = {};
    head[0] = 10;
    head[1] = 5;
    head[2] = 1;
    head[3] = 8;
    // The limits are inclusive, so a width of 640 is stored as 639.
    put16(head + 8, screen_width - 1);
    put16(head + 10, screen_height - 1);
    put16(head + 12, 72);
    put16(head + 14, 72);
    head[65] = gl ? 3 : 1;
    put16(head + 66, line);
    put16(head + 68, 1);
    std::fwrite(head, 1, sizeof head, f);
    // Worst case: no runs and each byte 192 or more, which takes two bytes per pixel, plus the
    // pad.
    uint8* encoded = (uint8*)std::malloc((size_t)screen_width * 2 + 2);
    if (gl) {
        uint8* rgb = glreadframe();
        uint8* plane = (uint8*)std::malloc((size_t)screen_width);
        if (rgb && plane && encoded) {
            for (int32 y = 0; y < screen_height; y++) {
                // PCX runs top to bottom while the OpenGL rows start at the bottom, so y 0 takes
                // the last row.
                const uint8* row = rgb + (size_t)(screen_height - 1 - y) * screen_width * 3;
                for (int k = 0; k < 3; k++) {
                    for (int32 x = 0; x < screen_width; x++) plane[x] = row[x * 3 + k];
                    std::fwrite(encoded, 1, (size_t)pcxencoderow(plane, screen_width, encoded), f);
                }
            }
        }
        std::free(plane);
        std::free(rgb);
    } else if (encoded) {
        framelock();
        for (int32 y = 0; y < screen_height && frame_base; y++)
            std::fwrite(encoded, 1, (size_t)pcxencoderow(frame_base + row_offset[y], screen_width, encoded),
                        f);
        frameunlock();
    }
    std::free(encoded);
    if (!gl) {
        uint8 pal[769];
        // The marker and 768 palette bytes must end the file, since readers find them by counting
        // back 769 bytes.
        pal[0] = 12;
        for (int i = 0; i < 256; i++)
            for (int k = 0; k < 3; k++) pal[1 + i * 3 + k] = palette_rgb[i][k];
        std::fwrite(pal, 1, sizeof pal, f);
    }
}

} // namespace

// Run-length codes one line and returns the bytes written. A count byte is 192 plus a run of at
// most 63: 5, 5, 5, 200 becomes 195, 5, 193, 200.
int32 pcxencoderow(const uint8* row, int32 n, uint8* out) {
    int32 o = 0;
    for (int32 i = 0; i < n;) {
        const uint8 b = row[i];
        int32 run = 1;
        while (i + run < n && run < 63 && row[i + run] == b) run++;
        // A lone byte of 192 or more would read as a count, so it gets a count of 1.
        if (run > 1 || b >= 192) out[o++] = (uint8)(192 + run);
        out[o++] = b;
        i += run;
    }
    if (n & 1) out[o++] = 0;
    return o;
}

// Replaces the four characters before the last dot with the number and the extension with the
// format's: "capt0000.pcx" with number 7 and format 0 gives "capt0007.tga".
bool capturename(const char* templ, int32 number, int32 format, char* out, int outsize) {
    if (!templ || !out || outsize < 1 || number < 0 || number > 9999) return false;
    const char* dot = std::strrchr(templ, '.');
    if (!dot || dot - templ < 4) return false;
    const int base = (int)(dot - templ) - 4;
    // Nine is four digits, the dot, three letters and the terminator; the range check on number
    // keeps it at four digits.
    if (base + 9 > outsize) return false;
    std::memcpy(out, templ, (size_t)base);
    std::snprintf(out + base, (size_t)(outsize - base), "%04d.%s", (int)number, format ? "pcx" : "tga");
    return true;
}

int classiccapture(const char* templ, uint8 option) {
    (void)option; // only meaningful without a video mode, and the game always has one
    if (!templ || capture_counter > 9999 || capture_counter < 0) return -1;
    char copy[NAME_LIMIT], name[NAME_LIMIT];
    std::snprintf(copy, sizeof copy, "%s", templ);
    const int32 format = screencaptureformat;
    for (;;) {
        if (capture_counter > 9999) return -1;
        if (!capturename(copy, capture_counter, format, name, sizeof name)) return -1;
        std::FILE* probe = std::fopen(name, "rb");
        if (!probe) break;
        std::fclose(probe);
        // The counter stays on the free number found, and moves past it only once the file has
        // been written, so a failed open leaves that number for the next call.
        capture_counter++;
    }
    std::FILE* f = std::fopen(name, "wb");
    if (!f) return -1;
    const bool gl = openglframe() && mode_ready == MODE_READY;
    if (format)
        writepcx(f, gl);
    else
        writetga(f, gl);
    std::fclose(f);
    osdprint("Saved screenshot to %s\n", name);
    capture_counter++;
    return 0;
}
