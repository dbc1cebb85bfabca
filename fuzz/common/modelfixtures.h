// Small models for the script and model fuzz targets, made once per process.
#pragma once

#include <vector>

#include "tools/gen/modelwrite.h"

// Builds a four-frame model in which each surface has five vertices drawn by one strip and one
// fan, and encodes it as MD2 with one surface or MD3 with two. The encoded bytes are
// function-local statics, so the returned references stay valid between fuzz inputs.
inline GenModel fuzzmodel(int surfaces) {
    GenModel m;
    m.name = "fuzz";
    m.frame_names = {"stand", "run1", "run2", "run3"};
    m.skin_width = 20;
    m.skin_height = 12;
    m.skins = {"fuzz.png"};
    m.tags = {{"tag_a", std::vector<float>(12, 1.0f)}};
    for (int s = 0; s < surfaces; s++) {
        GenSurface g;
        g.name = "part";
        g.shader = "fuzz.png";
        g.uv = {0, 0, 1, 0, 0, 1, 1, 1, 0.5f, 0.5f};
        g.strips = {{0, 1, 2, 3}};
        g.fans = {{4, 0, 1, 3, 2}};
        // Only the second vertex's x and the fifth's z change between frames.
        for (int f = 0; f < 4; f++)
            g.frames.push_back({0, 0, 0, 8.0f + f, 0, 0, 0, 8, 0, 8, 8, 0, 4, 4, 6.0f - f});
        m.surfaces.push_back(g);
    }
    return m;
}

inline const std::vector<uint8_t>& fuzzmd2() {
    static const std::vector<uint8_t> b = md2bytes(fuzzmodel(1));
    return b;
}

inline const std::vector<uint8_t>& fuzzmd3() {
    static const std::vector<uint8_t> b = md3bytes(fuzzmodel(2));
    return b;
}
