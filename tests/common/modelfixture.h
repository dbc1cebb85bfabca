// Model fixtures for the model and definitions tests: a small solid whose every frame moves
// it along x, written as MD2 or MD3 bytes, and a log of what the readers print.
#pragma once

#include <string>
#include <vector>

#include "tools/gen/modelwrite.h"

// Frame f puts vertex v at (v's corner) + (2 f + surface, 0, 0); corners are 0 or 8 per axis.
inline GenModel fixturemodel(const std::vector<std::string>& frames, int surfaces = 1) {
    GenModel m;
    m.name = "fixture";
    m.frame_names = frames;
    m.skin_width = 16;
    m.skin_height = 8;
    m.skins = {"fixture.png"};
    for (int s = 0; s < surfaces; s++) {
        GenSurface g;
        g.name = "part" + std::to_string(s);
        g.shader = "fixture.png";
        const float corner[4][3] = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {0, 0, 8}};
        for (int v = 0; v < 4; v++) g.uv.insert(g.uv.end(), {v * 0.25f, v & 1 ? 1.0f : 0.0f});
        g.strips = {{0, 1, 2, 3}};
        g.fans = {{0, 3, 1}, {0, 2, 3}};
        for (size_t f = 0; f < frames.size(); f++) {
            std::vector<float> p;
            for (int v = 0; v < 4; v++)
                p.insert(p.end(), {corner[v][0] + 2.0f * f + s, corner[v][1], corner[v][2]});
            g.frames.push_back(p);
        }
        m.surfaces.push_back(g);
    }
    return m;
}
