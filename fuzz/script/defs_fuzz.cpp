// Fuzz target: any bytes as a definitions file, read from memory with a quiet message sink.
// Includes, models and voxels are served from memory: "inner.def" is a small file of its own,
// "self.def" a file including itself, "fuzz.def" the input itself (cycles), "a.md2" and "b.md3" small models,
// "v.kvx" a voxel slot. Whatever the parser accepts must leave the registries in range.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/poly/model/model.h"
#include "engine/poly/model/modelframes.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/resource/voxel.h"
#include "engine/script/defs.h"
#include "engine/script/scriptlog.h"
#include "fuzz/common/modelfixtures.h"

namespace {

const uint8_t* input;
size_t input_size;
int messages;

void quiet(const char*) {
    messages++;
}

TokenSource* script(const char* name) {
    static const char inner[] = "define INNER 7\nmodel \"b.md3\" { frame { name run1 tile INNER } }\n";
    static const char self[] = "include \"self.def\"\ndefine INNER 8\n";
    if (!std::strcmp(name, "inner.def")) return tokopenbytes(name, inner, sizeof inner - 1);
    if (!std::strcmp(name, "self.def")) return tokopenbytes(name, self, sizeof self - 1);
    // The input itself, included from itself: a cycle one file long.
    if (!std::strcmp(name, "fuzz.def")) return tokopenbytes(name, input, (int64)input_size);
    return nullptr;
}

int model(const char* name) {
    const std::vector<uint8_t>* b = !std::strcmp(name, "a.md2")   ? &fuzzmd2()
                                    : !std::strcmp(name, "b.md3") ? &fuzzmd3()
                                                                  : nullptr;
    return b ? modeladdbytes(name, b->data(), (int64)b->size(), nullptr) : -1;
}

int voxel(int slot, const char* name) {
    return slot >= 0 && slot < VOXEL_LIMIT && !std::strcmp(name, "v.kvx") ? 0 : -1;
}

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "definitions let through: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_message_hook = quiet;
    defs_loaders = {script, model, voxel};
    input = data;
    input_size = size;
    modelsreset();
    replacementsreset();
    // The voxel loader here fills no slot: only the tile map and the scales of the slots handed
    // out change.
    std::memset(tile_voxel, 0xff, sizeof tile_voxel);
    for (int slot = 2; slot < next_voxel_slot; slot++) voxel_scale[slot] = 65536;
    next_voxel_slot = 2;
    TokenSource* t = tokopenbytes("fuzz.def", data, (int64)size);
    if (!t) return 0;
    defsloadsource(t);

    require(next_voxel_slot >= 2 && next_voxel_slot <= VOXEL_LIMIT, "voxel count");
    if (next_voxel_slot > 2)
        for (int tile = 0; tile < TILE_LIMIT; tile++)
            require(tile_voxel[tile] >= -1 && tile_voxel[tile] < next_voxel_slot, "voxel tile");
    for (const TintEntry& e : tints) require(e.effects <= 3, "tint effects");
    // Most inputs map no tile at all: one comparison with an empty map says so.
    static ModelTile none[TILE_LIMIT];
    static const bool filled = (std::memset(none, 0xff, sizeof none), true);
    (void)filled;
    if (std::memcmp(tile_model, none, sizeof none) == 0) return 0;
    static std::vector<float> out;
    out.resize((size_t)model_vertex_max * 3);
    SpriteExtra extra{};
    int shown = 0;
    for (int tile = 0; tile < TILE_LIMIT; tile++) {
        const ModelTile& t = tile_model[tile];
        if (t.model < 0) continue;
        Model* m = modelget(t.model);
        require(m && t.frame >= 0 && t.frame < m->frame_count && t.skin >= 0, "tile map entry");
        // Animate the first few mapped tiles over a few clock values and interpolate their frames.
        if (shown++ >= 16) continue;
        for (int32 clock : {0, 17, 400, -5, 1 << 30}) {
            modelanimate(m, tile, &extra, clock);
            require(m->current_frame >= 0 && m->current_frame < m->frame_count, "current frame");
            require(m->next_frame >= 0 && m->next_frame < m->frame_count, "next frame");
            if (m->kind == MODEL_MD2)
                md2interpolate(m, out.data());
            else
                for (int s = 0; s < (int)m->surfaces.size(); s++) md3interpolate(m, s, out.data());
        }
    }
    for (int k = 0; k < modelcount(); k++) {
        const Model* m = modelget(k);
        for (const ModelAnim& a : m->anims)
            require(a.first <= a.last && a.last < m->frame_count, "animation");
        for (const ModelSkin& s : m->skins) require(!s.file.empty(), "skin without a file");
    }
    return 0;
}
