// Model file writers of the data generator: a model given as surfaces of strips and fans with
// per-frame vertex positions, written as an MD2 or MD3 file. Tests use them for fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GenSurface {
    std::string name;      // MD3 surface name
    std::string shader;    // MD3 shader (skin) name
    std::vector<float> uv; // per vertex: u, v in 0..1, v from the top of the skin
    // Triangle strips and fans, each a list of vertex indices. Seen from outside, a strip's first
    // triangle and every fan triangle run clockwise.
    std::vector<std::vector<int>> strips, fans;
    std::vector<std::vector<float>> frames; // per frame: x, y, z per vertex (x forward, y left, z up)
};

struct GenTag {
    std::string name;
    std::vector<float> origins; // x, y, z per frame; the axes are the model's
};

struct GenModel {
    std::string name;                     // MD3 model name
    std::vector<std::string> frame_names; // at most 16 characters each
    std::vector<GenSurface> surfaces;     // MD2: exactly one
    std::vector<std::string> skins;       // MD2 built-in skin names
    int skin_width = 0, skin_height = 0;  // MD2
    std::vector<GenTag> tags;             // MD3
};

// The triangles of a surface's strips and fans, three indices each, clockwise from outside.
std::vector<int> gentriangles(const GenSurface& s);
// The file bytes; empty when the model does not fit the format (no surface or more than one
// for MD2, frame counts that differ, names too long).
std::vector<uint8_t> md2bytes(const GenModel& m);
std::vector<uint8_t> md3bytes(const GenModel& m);
