// Shared by the MD2 and MD3 fuzz targets: a refused file leaves nothing behind; a loaded one is
// animated, interpolated through every frame pair, skinned and walked as the renderer walks it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/poly/model/model.h"
#include "engine/poly/model/modelframes.h"
#include "engine/poly/model/modelskin.h"

inline void modelrequire(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "model reader let through: %s\n", what);
    std::abort();
}

inline void modelexercise(const uint8_t* data, size_t size) {
    // Clears models left by the previous input, so that index 0 below is this model and a refusal
    // can be checked against a count of zero.
    modelsreset();
    const char* fault = nullptr;
    if (modeladdbytes("dir/fuzz", data, (int64)size, &fault) < 0) {
        modelrequire(fault && modelcount() == 0 && model_vertex_max == 0, "a refusal that kept something");
        return;
    }
    Model* m = modelget(0);
    const float* buffer = modelvertexbuffer();
    modelrequire(buffer != nullptr, "vertex buffer");
    // Three floats per vertex, sized by the loader's own maximum, so an index beyond it reads or
    // writes outside the vector, where the sanitizers can see it.
    std::vector<float> out((size_t)model_vertex_max * 3);
    float sink = 0;
    // Every frame against the last and the first, as an animation wrapping round would.
    for (int f = 0; f < m->frame_count; f++) {
        m->current_frame = f;
        // With a single frame this gives 0, so the frame is blended with itself.
        m->next_frame = f == m->frame_count - 1 ? 0 : f + 1;
        m->fraction = 0.5f;
        if (m->kind == MODEL_MD2) {
            md2interpolate(m, out.data());
            // A zero count ends the list. The count's sign is ignored here, and each vertex takes
            // three entries, the third being its index: a count of -4 moves i on by 13 in all.
            for (size_t i = 0; i < m->glcmds.size() && m->glcmds[i];) {
                const int32 n = m->glcmds[i++];
                for (int32 k = 0; k < (n < 0 ? -n : n); k++, i += 3)
                    sink += out[(size_t)m->glcmds[i + 2] * 3];
            }
        } else {
            for (size_t s = 0; s < m->surfaces.size(); s++) {
                md3interpolate(m, (int)s, out.data());
                const Md3Surface& surface = m->surfaces[s];
                for (int32 t = 0; t < surface.triangle_count * 3; t++) {
                    int32 v;
                    // Copied because the data is a byte array, which need not be aligned for an
                    // int32.
                    std::memcpy(&v, &surface.data[(size_t)t * 4], 4);
                    sink += out[(size_t)v * 3 + 2];
                }
            }
        }
    }
    if (m->frame_count >= 2) {
        // A refusal is accepted only when looking up the two names puts the last frame before the
        // first.
        modelrequire(modeladdanim(0, modelframename(m, 0).c_str(),
                                  modelframename(m, m->frame_count - 1).c_str(), 300, 0) == 0 ||
                         modelframeindex(m, modelframename(m, m->frame_count - 1).c_str()) <
                             modelframeindex(m, modelframename(m, 0).c_str()),
                     "an animation over the whole file");
        modelsetframe(0, modelframename(m, 0).c_str(), 5, 0);
        SpriteExtra extra{};
        // One extra serves all four calls, so state kept in it meets a long jump forward and then
        // a clock running backwards.
        for (int32 clock : {0, 100, 7000, -3}) {
            modelanimate(m, 5, &extra, clock);
            modelrequire(m->current_frame >= 0 && m->current_frame < m->frame_count, "animated frame");
        }
    }
    ModelSkinChoice c;
    if (modelskinchoose(m, 3, 7, 3, &c) == 0) modelskinfailed(m, &c);
    md2skinsized(m, 0, 30, 20, 32, 32);
    // Using the sum keeps the compiler from dropping the reads that feed it.
    if (sink == 1234.5f) std::printf("!");
}
