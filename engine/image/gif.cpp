// The GIF decoder: the first image of the file, its colours from the local or the global table,
// the transparent index of a graphic control extension, the screen's background around an image
// smaller than the screen, and LZW codes of up to 12 bits in plain or interlaced row order.
#include "engine/image/context.h"

namespace {

// LZW codes read lowest bit first from the data sub-blocks.
struct GifBits {
    const uint8* data;
    int64 length;
    int64 at;
    int32 block_left; // bytes left in the current sub-block
    uint32 bits;
    int32 count;
    bool ended;
};

inline int32 readcode(GifBits* b, int32 size) {
    while (b->count < size) {
        if (b->block_left == 0) {
            if (b->ended || b->at >= b->length || b->data[b->at] == 0) {
                b->ended = true;
                return -1;
            }
            b->block_left = b->data[b->at++];
            continue;
        }
        if (b->at >= b->length) {
            b->ended = true;
            return -1;
        }
        b->bits |= (uint32)b->data[b->at++] << b->count;
        b->count += 8;
        b->block_left--;
    }
    const int32 code = (int32)(b->bits & ((1u << size) - 1));
    b->bits >>= size;
    b->count -= size;
    return code;
}

// Where decoded pixels go: rows in storage order mapped to image rows, columns clipped.
struct GifOut {
    const ImageTarget* t;
    const uint32* palette;
    int64 left, top, width, height;
    int32 c0, c1; // image columns inside the destination
    bool interlaced;
    int32 pass;
    int64 row, col; // image row being filled, column within it
    int64 x;        // destination column of the image's column 0
    uint32* line;   // the row's destination line, or null
    bool done;
};

void placerow(GifOut* o) {
    o->line = targetrow(*o->t, o->top + o->row);
}

void nextrow(GifOut* o) {
    static const int32 start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    o->col = 0;
    if (!o->interlaced) {
        o->row++;
    } else {
        o->row += step[o->pass];
        while (o->row >= o->height && ++o->pass < 4) o->row = start[o->pass];
        if (o->pass >= 4) o->row = o->height;
    }
    if (o->row >= o->height) {
        o->done = true;
        return;
    }
    placerow(o);
}

// Writes a decoded string of palette indices, a row piece at a time.
inline void emit(GifOut* o, const uint8* s, int32 n) {
    while (n > 0 && !o->done) {
        const int64 take = n < o->width - o->col ? n : o->width - o->col;
        if (o->line) {
            const int64 a = o->col > o->c0 ? o->col : o->c0,
                        b = o->col + take < o->c1 ? o->col + take : o->c1;
            const uint8* from = s - o->col;
            for (int64 c = a; c < b; c++) o->line[o->x + c] = o->palette[from[c]];
        }
        s += take;
        n -= (int32)take;
        o->col += take;
        if (o->col == o->width) nextrow(o);
    }
}

void decodelzw(LzwTable* z, GifBits* b, int32 min_size, GifOut* o) {
    const int32 clear = 1 << min_size, stop = clear + 1;
    for (int32 i = 0; i < clear; i++) {
        z->suffix[i] = z->first[i] = (uint8)i;
        z->length[i] = 1;
        z->prefix[i] = 0;
    }
    int32 next = clear + 2, size = min_size + 1, prev = -1;
    while (!o->done) {
        const int32 code = readcode(b, size);
        if (code < 0 || code == stop) return;
        if (code == clear) {
            next = clear + 2;
            size = min_size + 1;
            prev = -1;
            continue;
        }
        if (prev < 0) {
            if (code >= clear) return; // a string before any is known
            emit(o, &z->suffix[code], 1);
            prev = code;
            continue;
        }
        int32 string;
        uint8 first;
        if (code < next) {
            string = code;
            first = z->first[code];
        } else if (code == next && next < 4096) {
            string = -1; // the string being defined: prev's string and its first byte
            first = z->first[prev];
        } else {
            return; // a code not yet defined
        }
        // Codes stop being added once the table holds 4096.
        if (next < 4096) {
            z->prefix[next] = (uint16)prev;
            z->suffix[next] = first;
            z->first[next] = z->first[prev];
            z->length[next] = (uint16)(z->length[prev] + 1);
            if (string < 0) string = next;
            next++;
            if (next == 1 << size && size < 12) size++;
        }
        // Spell the string backwards into the stack, then write it forwards.
        const int32 n = z->length[string];
        int32 c = string;
        for (int32 i = n - 1; i >= 0; i--) {
            z->stack[i] = z->suffix[c];
            c = z->prefix[c];
        }
        emit(o, z->stack, n);
        prev = code;
    }
}

void fillbackground(const ImageTarget& t, int64 sw, int64 sh, int64 left, int64 top, int64 w, int64 h,
                    uint32 colour) {
    int32 c0, c1;
    targetcolumns(t, sw, &c0, &c1);
    for (int64 r = 0; r < sh; r++) {
        uint32* line = targetrow(t, r);
        if (!line) continue;
        const bool inside_rows = r >= top && r < top + h;
        for (int32 c = c0; c < c1; c++)
            if (!inside_rows || c < left || c >= left + w) line[t.x + c] = colour;
    }
}

} // namespace

int gifread(const uint8* d, int64 n, const ImageTarget& t, ImageContext* c) {
    if (n < 13 || d[0] != 'G' || d[1] != 'I' || d[2] != 'F' || d[12] != 0)
        return refuse(c, "does not start with a GIF header");
    const int64 screen_w = read16le(d + 6), screen_h = read16le(d + 8);
    const uint8 flags = d[10], background = d[11];
    int64 at = 13;
    const uint8* global = nullptr;
    int32 global_count = 0;
    if (flags & 0x80) {
        global_count = 2 << (flags & 7);
        if (at + 3 * global_count > n) return refuse(c, "has its colour table cut short");
        global = d + at;
        at += 3 * global_count;
    }
    int32 transparent = -1;
    for (;;) {
        if (at >= n) return refuse(c, "has no image");
        if (d[at] == 0x2C) break;
        if (d[at] != 0x21)
            return refuse(c, d[at] == 0x3B ? "has no image" : "has a block of an unknown kind");
        if (at + 2 > n) return refuse(c, "has no image");
        const uint8 label = d[at + 1];
        at += 2;
        while (at < n && d[at] != 0) {
            const int64 len = d[at];
            if (label == 0xF9 && len >= 4 && at + 5 <= n) transparent = d[at + 1] & 1 ? d[at + 4] : -1;
            at += 1 + len;
        }
        at++;
    }
    if (at + 10 > n) return refuse(c, "has its image descriptor cut short");
    const int64 left = read16le(d + at + 1), top = read16le(d + at + 3);
    const int64 w = read16le(d + at + 5), h = read16le(d + at + 7);
    const uint8 packed = d[at + 9];
    at += 10;
    const uint8* table = global;
    int32 count = global_count;
    if (packed & 0x80) {
        count = 2 << (packed & 7);
        if (at + 3 * count > n) return refuse(c, "has its local colour table cut short");
        table = d + at;
        at += 3 * count;
    }
    if (at >= n) return refuse(c, "has its image data cut short");
    const int32 min_size = d[at++];
    if (min_size < 1 || min_size > 11) return refuse(c, "has a bad LZW code size");

    // Entries past the table are opaque black; the transparent index has alpha 0.
    uint32 palette[256];
    for (int32 i = 0; i < 256; i++)
        palette[i] = i < count ? 0xFF000000u | (uint32)table[3 * i] << 16 | (uint32)table[3 * i + 1] << 8 |
                                     table[3 * i + 2]
                               : 0xFF000000u;
    if (transparent >= 0) palette[transparent] &= 0x00FFFFFF;
    if (left != 0 || top != 0 || w != screen_w || h != screen_h)
        fillbackground(t, screen_w, screen_h, left, top, w, h, global ? palette[background] : 0);
    if (w == 0 || h == 0) return 0;

    GifOut o;
    o.t = &t;
    o.palette = palette;
    o.left = left;
    o.top = top;
    o.width = w;
    o.height = h;
    o.x = t.x + left;
    ImageTarget shifted = t;
    shifted.x = (int32)(o.x > INT32_MAX ? INT32_MAX : o.x);
    targetcolumns(shifted, w, &o.c0, &o.c1);
    o.interlaced = (packed & 0x40) != 0;
    o.pass = 0;
    o.row = 0;
    o.col = 0;
    o.done = false;
    placerow(&o);
    GifBits b{d, n, at, 0, 0, 0, false};
    decodelzw(&c->lzw, &b, min_size, &o);
    return 0;
}
