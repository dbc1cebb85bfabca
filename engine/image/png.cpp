// The PNG decoder: walks the chunks up to the image data, then inflates the data chunk by chunk
// and turns each row into pixels as soon as it is complete, stopping once the rows fall below
// the destination.
#include "engine/image/png.h"

#include "engine/image/inflate.h"

#include <cstring>

namespace {

constexpr uint8 SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Adam7: first column, first row, column step and row step of each pass.
constexpr int32 PASSES[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

bool depthallowed(int32 colour, int32 depth) {
    switch (colour) {
    case PNG_GREY: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PNG_PALETTE: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PNG_RGB:
    case PNG_GREY_ALPHA:
    case PNG_RGBA: return depth == 8 || depth == 16;
    default: return false;
    }
}

const char* readheader(const uint8* b, PngImage* p) {
    p->width = read32be(b);
    p->height = read32be(b + 4);
    p->depth = b[8];
    p->colour = b[9];
    p->interlace = b[12];
    if (p->width == 0 || p->height == 0 || p->width > INT32_MAX || p->height > INT32_MAX)
        return "has a width or height outside 1 to 2^31 - 1";
    if (!depthallowed(p->colour, p->depth)) return "has a colour type and bit depth that do not go together";
    if (b[10] != 0 || b[11] != 0) return "has an unknown compression or filter method";
    if (p->interlace > 1) return "has an unknown interlace method";
    static const int32 channels[7] = {1, 0, 3, 1, 2, 0, 4};
    p->channels = channels[p->colour];
    p->pixel_bytes = p->channels * p->depth / 8;
    if (p->pixel_bytes < 1) p->pixel_bytes = 1;
    if ((p->width * p->channels * p->depth + 7) / 8 + 1 > PNG_ROW_LIMIT) return "has rows too long to decode";
    // The grey ramp: 2^depth levels spread over 0 to 255 (up to 8 bits; 16-bit grey is converted
    // directly); palette images start all opaque black until their palette arrives.
    const int32 levels = p->depth <= 8 ? 1 << p->depth : 256;
    for (int32 j = 0; j < 256; j++) {
        const uint32 v = p->colour == PNG_PALETTE || j >= levels ? 0 : (uint32)(255 / (levels - 1) * j);
        p->palette[j] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    p->palette_count = 0;
    p->has_key = 0;
    return nullptr;
}

void readtransparency(const uint8* b, int64 length, PngImage* p) {
    if (p->colour == PNG_PALETTE) {
        const int64 n = length < p->palette_count ? length : p->palette_count;
        for (int64 j = 0; j < n; j++) p->palette[j] = (p->palette[j] & 0x00FFFFFF) | (uint32)b[j] << 24;
    } else if (p->colour == PNG_GREY && length >= 2) {
        p->has_key = 1;
        p->key[0] = read16be(b);
        if (p->depth <= 8 && p->key[0] < 256) p->palette[p->key[0]] &= 0x00FFFFFF;
    } else if (p->colour == PNG_RGB && length >= 6) {
        p->has_key = 1;
        for (int k = 0; k < 3; k++) p->key[k] = read16be(b + 2 * k);
    }
}

// The image data: the run of data chunks that starts at `at`.
struct DataChunks {
    const uint8* data;
    int64 length;
    int64 at; // the next chunk, or past the end when there is none
};

bool nextdata(DataChunks* d, const uint8** piece, int64* size) {
    while (d->at + 8 <= d->length && std::memcmp(d->data + d->at + 4, "IDAT", 4) == 0) {
        const int64 body = d->at + 8;
        int64 n = read32be(d->data + d->at);
        d->at = body + n + 4;
        if (n > d->length - body) n = d->length - body; // a last chunk cut short: what is there
        if (n > 0) {
            *piece = d->data + body;
            *size = n;
            return true;
        }
    }
    return false;
}

// Rows in the order they are stored, pass by pass, turned into pixels as they complete.
struct RowWalk {
    int32 pass; // Adam7 pass, 0 without interlacing
    int64 pass_width, pass_height;
    int64 row;       // row within the pass
    int64 row_bytes; // without the filter byte
    int64 filled;    // bytes of the current row gathered, filter byte first
    uint8* prior;
    uint8* current; // filter byte, then the row
};

// Moves to the next pass that has pixels; false when there is none.
bool startpass(const PngImage& p, RowWalk* w, int32 pass) {
    for (; pass < 7; pass++) {
        const int32* s = p.interlace ? PASSES[pass] : nullptr;
        const int64 x0 = s ? s[0] : 0, y0 = s ? s[1] : 0, dx = s ? s[2] : 1, dy = s ? s[3] : 1;
        w->pass_width = p.width > x0 ? (p.width - x0 + dx - 1) / dx : 0;
        w->pass_height = p.height > y0 ? (p.height - y0 + dy - 1) / dy : 0;
        if (w->pass_width > 0 && w->pass_height > 0) {
            w->pass = pass;
            w->row = 0;
            w->row_bytes = (w->pass_width * p.channels * p.depth + 7) / 8;
            w->filled = 0;
            std::memset(w->prior, 0, (size_t)w->row_bytes + 1);
            return true;
        }
        if (!p.interlace) return false;
    }
    return false;
}

// The row just completed: unfilter, write what falls inside the destination.
int finishrow(const PngImage& p, RowWalk* w, const ImageTarget& t) {
    uint8* row = w->current + 1;
    if (pngunfilter(w->current[0], row, w->prior + 1, w->row_bytes, p.pixel_bytes) != 0) return -1;
    const int32* s = p.interlace ? PASSES[w->pass] : nullptr;
    const int64 x0 = s ? s[0] : 0, y0 = s ? s[1] : 0, dx = s ? s[2] : 1, dy = s ? s[3] : 1;
    if (uint32* line = targetrow(t, y0 + w->row * dy)) {
        int32 c0, c1;
        targetcolumns(t, p.width, &c0, &c1);
        const int64 i0 = c0 > x0 ? (c0 - x0 + dx - 1) / dx : 0;
        int64 i1 = c1 > x0 ? (c1 - x0 + dx - 1) / dx : 0;
        if (i1 > w->pass_width) i1 = w->pass_width;
        if (i0 < i1) pngconvert(p, row, i0, i1 - i0, line + t.x + x0 + i0 * dx, (int32)dx);
    }
    uint8* swap = w->prior;
    w->prior = w->current;
    w->current = swap;
    w->filled = 0;
    w->row++;
    return 0;
}

} // namespace

int pngread(const uint8* data, int64 length, const ImageTarget& t, ImageContext* c) {
    if (length < 8 || std::memcmp(data, SIGNATURE, 8) != 0)
        return refuse(c, "does not start with the PNG signature");
    PngImage p;
    bool header = false;
    int64 at = 8;
    for (;;) {
        if (at + 8 > length) return refuse(c, header ? "has no image data" : "has no header chunk");
        const int64 size = read32be(data + at);
        const uint8* type = data + at + 4;
        const uint8* body = data + at + 8;
        const int64 present = size < length - at - 8 ? size : length - at - 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && !header) {
            if (present < 13) return refuse(c, "has a header chunk cut short");
            if (const char* why = readheader(body, &p)) return refuse(c, why);
            header = true;
        } else if (std::memcmp(type, "PLTE", 4) == 0 && header && p.colour == PNG_PALETTE) {
            // At most 256 entries are kept, whatever the chunk claims.
            int64 n = present / 3;
            if (n > 256) n = 256;
            for (int64 j = 0; j < n; j++)
                p.palette[j] =
                    0xFF000000u | (uint32)body[3 * j] << 16 | (uint32)body[3 * j + 1] << 8 | body[3 * j + 2];
            p.palette_count = (int32)n;
        } else if (std::memcmp(type, "tRNS", 4) == 0 && header) {
            readtransparency(body, present, &p);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            break;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return refuse(c, header ? "has no image data" : "has no header chunk");
        }
        at += size + 12;
    }
    if (!header) return refuse(c, "has image data before its header");
    if (p.colour == PNG_PALETTE && p.palette_count == 0)
        return refuse(c, "is a palette image without a palette");

    if (!c->inflate) c->inflate.reset(new Inflate);
    Inflate* z = c->inflate.get();
    inflatestart(z, 1);
    const int64 row_bytes = (p.width * p.channels * p.depth + 7) / 8;
    if ((int64)c->rows.size() < 2 * (row_bytes + 1)) c->rows.resize((size_t)(2 * (row_bytes + 1)));
    RowWalk w;
    w.prior = c->rows.data();
    w.current = w.prior + row_bytes + 1;
    if (!startpass(p, &w, 0)) return 0;
    DataChunks chunks{data, length, at};

    for (;;) {
        const int r = inflatemore(z);
        // Gather the fresh bytes into rows.
        while (z->read < z->write) {
            const int64 want = w.row_bytes + 1 - w.filled;
            const int64 have = z->write - z->read;
            const int64 n = want < have ? want : have;
            std::memcpy(w.current + w.filled, z->out + z->read, (size_t)n);
            z->read += (int32)n;
            w.filled += n;
            if (w.filled < w.row_bytes + 1) break;
            if (finishrow(p, &w, t) != 0) return refuse(c, "has a row with an unknown filter type");
            if (w.row == w.pass_height) {
                if (!p.interlace || !startpass(p, &w, w.pass + 1)) return 0;
            } else if (!p.interlace && targetbelow(t, w.row)) {
                return 0; // the rest would fall below the destination
            }
        }
        if (r == INFLATE_FAULT) return refuse(c, z->fault);
        if (r == INFLATE_END) return 0; // the data ended early: the rows so far stay
        if (r == INFLATE_NEED_INPUT) {
            const uint8* piece;
            int64 size;
            if (!nextdata(&chunks, &piece, &size)) return 0; // cut short
            inflatefeed(z, piece, (int32)size);              // data is under 2 GiB, so is any piece of it
        }
    }
}
