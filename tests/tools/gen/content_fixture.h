// The generated content, made once per test run and shared by the content tests.
#pragma once

#include <map>

#include "tools/gen/content/content.h"

// Builds the palette, then the tiles and files from it, on the first call of content, and returns
// that same object until the process ends, so pointers into it stay valid.
struct Content {
    GenPalette pal;
    std::vector<GenTile> tiles;
    std::vector<GenFile> files;
    std::map<int, const GenTile*> bynumber;
};

inline const Content& content() {
    static Content* c = [] {
        Content* n = new Content;
        n->pal = makepalette();
        n->tiles = maketiles(n->pal);
        n->files = makecontentfiles(n->pal);
        // The map points into the tiles vector, which must not grow or move afterwards.
        for (const GenTile& t : n->tiles) n->bynumber[t.number] = &t;
        return n;
    }();
    return *c;
}

inline const GenFile* contentfile(const char* name) {
    for (const GenFile& f : content().files)
        if (f.name == name) return &f;
    return nullptr;
}

// The weights add up to 100, so a grey of level 10 gives 1000.
inline int luma(const GenPalette& p, int c) {
    return 30 * p.rgb[c * 3] + 59 * p.rgb[c * 3 + 1] + 11 * p.rgb[c * 3 + 2];
}
