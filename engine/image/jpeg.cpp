// The JPEG decoder's marker walk: frame header, Huffman and quantisation tables, restart
// interval, the Adobe colour marker, and each scan in turn until the end of the image.
#include "engine/image/jpeg.h"

#include <cstdlib>
#include <cstring>

// Walks the marker segments of a JPEG held in memory and gathers their settings in one JpegState,
// which stays in the ImageContext and is used again for the next image. Each segment reader gets
// the payload after the two length bytes and returns null or the text of a complaint, which
// jpegread hands to refuse. Tables and the restart interval stay in force until a later segment
// replaces them, so a scan sees what came before it. In coefficient mode the pixels are only
// written by jpegfinish, after the walk.
JpegState::~JpegState() {
    std::free(coefs_memory);
}

namespace {

// Fields are stored before they are checked, but `frame` is set last, so a refused header never
// counts as read.
const char* readframe(JpegState* s, const uint8* p, int64 n, int progressive) {
    if (n < 6) return "has a frame header cut short";
    if (p[0] != 8) return "has samples of other than 8 bits";
    s->height = (int32)read16be(p + 1);
    s->width = (int32)read16be(p + 3);
    s->count = p[5];
    if (s->width == 0 || s->height == 0) return "has a width or height of 0";
    if (s->count != 1 && s->count != 3 && s->count != 4) return "has a component count other than 1, 3 or 4";
    if (n < 6 + 3 * s->count) return "has a frame header cut short";
    s->hmax = s->vmax = 1;
    for (int32 i = 0; i < s->count; i++) {
        JpegComponent& k = s->comp[i];
        k.id = p[6 + 3 * i];
        k.h = p[7 + 3 * i] >> 4;
        k.v = p[7 + 3 * i] & 15;
        k.quant = p[8 + 3 * i];
        if (k.h < 1 || k.h > 4 || k.v < 1 || k.v > 4) return "has sampling factors outside 1 to 4";
        if (k.quant > 3) return "has a bad quantisation table number";
        if (s->count == 1) k.h = k.v = 1; // a lone component is never subsampled
        if (k.h > s->hmax) s->hmax = k.h;
        if (k.v > s->vmax) s->vmax = k.v;
    }
    // Needs the final maxima, hence a second loop. Upsampling divides hmax by h as whole numbers:
    // factors 2 and 1 pass, 3 and 2 are refused.
    for (int32 i = 0; i < s->count; i++) {
        JpegComponent& k = s->comp[i];
        if (s->hmax % k.h || s->vmax % k.v) return "has sampling factors that do not divide each other";
    }
    s->mcu_w = 8 * s->hmax;
    s->mcu_h = 8 * s->vmax;
    // Rounded up to whole MCUs: width 101 with hmax 2 gives mcu_w 16 and 7 MCUs. A component with
    // h 1 then has 51 real samples per row in 7 blocks, or 56 padded ones.
    s->mcus_x = (s->width + s->mcu_w - 1) / s->mcu_w;
    s->mcus_y = (s->height + s->mcu_h - 1) / s->mcu_h;
    for (int32 i = 0; i < s->count; i++) {
        JpegComponent& k = s->comp[i];
        k.width = (int32)(((int64)s->width * k.h + s->hmax - 1) / s->hmax);
        k.height = (int32)(((int64)s->height * k.v + s->vmax - 1) / s->vmax);
        k.blocks_w = s->mcus_x * k.h;
        k.blocks_h = s->mcus_y * k.v;
        k.coefs = nullptr;
        k.plane = nullptr;
    }
    s->progressive = progressive;
    s->frame = 1;
    return nullptr;
}

// One segment may hold several tables back to back, each 17 bytes plus its symbols.
const char* readhuffman(JpegState* s, const uint8* p, int64 n) {
    while (n > 0) {
        if (n < 17) return "has a Huffman table cut short";
        const int32 cls = p[0] >> 4, id = p[0] & 15;
        if (cls > 1 || id > 3) return "has a bad Huffman table number";
        int32 total = 0;
        for (int32 i = 0; i < 16; i++) total += p[1 + i];
        // `values` has room for 256 symbols, and the second test keeps the symbols inside the
        // payload.
        if (total > 256 || n < 17 + total) return "has a Huffman table of a bad size";
        JpegHuffman* h = cls ? &s->ac[id] : &s->dc[id];
        if (jpegbuildhuffman(h, p + 1, p + 17, total, cls) != 0)
            return "has a Huffman table with too many codes";
        p += 17 + total;
        n -= 17 + total;
    }
    return nullptr;
}

const char* readquant(JpegState* s, const uint8* p, int64 n) {
    while (n > 0) {
        const int32 precision = p[0] >> 4, id = p[0] & 15;
        if (precision > 1 || id > 3) return "has a bad quantisation table";
        const int64 size = precision ? 129 : 65;
        if (n < size) return "has a quantisation table cut short";
        // The segment lists entries in zigzag order; the table is kept in natural order.
        for (int32 k = 0; k < 64; k++)
            s->quant[id][JPEG_ZIGZAG[k]] = (uint16)(precision ? read16be(p + 1 + 2 * k) : p[1 + k]);
        jpegscales(s->quant[id], s->scale[id]);
        s->quant_present[id] = 1;
        p += size;
        n -= size;
    }
    return nullptr;
}

} // namespace

int jpegread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c) {
    if (length < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return refuse(c, "does not start with a JPEG marker");
    if (!c->jpeg) c->jpeg.reset(new JpegState);
    JpegState* s = c->jpeg.get();
    // The reused state still holds the last image's tables; clearing the flags marks them absent.
    for (int i = 0; i < 4; i++) s->dc[i].present = s->ac[i].present = s->quant_present[i] = 0;
    s->frame = s->progressive = s->count = 0;
    s->restart_interval = 0;
    s->adobe = s->transform = s->unsupported = 0;
    s->scans = 0;
    s->coefficient_mode = 0;
    s->eobrun = 0;

    int64 at = 2;
    for (;;) {
        // The next marker; stray bytes and fill bytes before it are passed over.
        while (at < length && data[at] != 0xFF) at++;
        while (at < length && data[at] == 0xFF) at++;
        if (at >= length) break;
        const uint8 marker = data[at++];
        if (marker == 0xD9) break;
        // These markers carry no length field, so the search resumes right behind them.
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (at + 2 > length) break;
        // The size counts its own two bytes, so 2 means an empty payload.
        const int64 size = read16be(data + at);
        if (size < 2 || at + size > length) break; // cut short: what is decoded stays
        const uint8* p = data + at + 2;
        const int64 n = size - 2;
        const char* why = nullptr;
        if (marker >= 0xC0 && marker <= 0xC2) {
            // Only the first frame header is read; later ones are skipped by their length.
            if (!s->frame) why = readframe(s, p, n, marker == 0xC2);
        } else if ((marker >= 0xC3 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Not refused yet: the flag only picks the message if a scan arrives without a usable
            // frame.
            s->unsupported = 1;
        } else if (marker == 0xC4) {
            why = readhuffman(s, p, n);
        } else if (marker == 0xDB) {
            why = readquant(s, p, n);
        } else if (marker == 0xDD) {
            if (n >= 2) s->restart_interval = (int32)read16be(p);
        } else if (marker == 0xEE) {
            if (n >= 12 && std::memcmp(p, "Adobe", 5) == 0) {
                s->adobe = 1;
                s->transform = p[11];
            }
        } else if (marker == 0xDA) {
            if (!s->frame)
                return refuse(c, s->unsupported ? "uses a coding process this decoder does not do"
                                                : "has a scan before its frame header");
            // The result is an offset into `data`, already past the scan, so `size` must not be
            // added again.
            const int64 end = jpegscan(s, data, length, at + 2, size, t, c);
            if (end == -1) return -1;
            if (end == -2) break;
            at = end;
            continue;
        }
        if (why) return refuse(c, why);
        at += size;
    }
    // Breaks out of the loop also lead here, so an image cut short still shows the scans it got.
    if (s->coefficient_mode && s->scans > 0) jpegfinish(s, t);
    return 0;
}
