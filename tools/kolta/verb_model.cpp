// `kolta model info FILE`: an MD2 or MD3 model's frames, surfaces, skins and tags, and what
// "tamkolta.def" gives it (skins, animations, tiles); or the reason it would be refused.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/poly/model/model.h"
#include "engine/resource/file.h"
#include "engine/resource/voxel.h"
#include "engine/script/defs.h"
#include "engine/script/scriptlog.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

namespace {

// Describes one model from its own bytes, then loads "tamkolta.def" and reports what that gives to
// models of the same file name. The order matters: definitions empties the model list, so describe
// has to finish with the first model before it runs. Names are compared without their directories
// but with case, so files of one name in two directories both match.
std::string basename(const std::string& s) {
    const size_t cut = s.find_last_of("/\\");
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

// Drops messages about the rest of the definitions, which would drown the report on one model.
void quiet(const char*) {}
// Voxels play no part in a model's report: none is loaded.
int novoxel(int, const char*) {
    return 0;
}

void describe(const Model* m) {
    if (m->kind == MODEL_MD2) {
        int strips = 0, fans = 0;
        // Each GL command starts with a count, positive for a strip and negative for a fan,
        // followed by three words per vertex; a zero ends the list. A count of -5 is a fan and
        // moves i on by 1 + 15 = 16 words. The size test also stops a list that lacks its zero.
        for (size_t i = 0; i < m->glcmds.size() && m->glcmds[i];) {
            const int32 n = m->glcmds[i];
            (n > 0 ? strips : fans)++;
            i += 1 + 3 * (size_t)(n > 0 ? n : -n);
        }
        std::printf("MD2: %d frames, %d vertices, %d GL-command words (%d strips, %d fans), skin %dx%d\n",
                    m->frame_count, m->vertex_count, m->glcmd_count, strips, fans, m->skin_width,
                    m->skin_height);
        // The names lie in slots of MODEL_NAME_BYTES each, so slot k starts at k times that size.
        for (int k = 0; k < m->builtin_skin_count; k++)
            std::printf("  built-in skin %d: \"%s%s\"\n", k, m->directory.c_str(),
                        &m->skin_names[(size_t)k * MODEL_NAME_BYTES]);
    } else {
        // The name follows the 4-byte magic and the 4-byte version. Here and below, %.64s stops at
        // the end of the field when a name fills it and leaves no terminating zero.
        std::printf("MD3 \"%.64s\": %d frames, %d surfaces, %d tags\n", (const char*)m->header + 8,
                    m->frame_count, (int)m->surfaces.size(), m->tag_count);
        for (const Md3Surface& s : m->surfaces) {
            std::printf("  surface \"%.64s\": %d vertices, %d triangles", s.name, s.vertex_count,
                        s.triangle_count);
            // Shader records sit inside the surface's own data from shaders_at on, each starting
            // with its name.
            for (int k = 0; k < s.shader_count; k++)
                std::printf(", shader \"%.64s\"",
                            (const char*)&s.data[(size_t)s.shaders_at + (size_t)k * MD3_SHADER_BYTES]);
            std::printf("\n");
        }
        for (int t = 0; t < m->tag_count; t++)
            std::printf("  tag \"%.64s\"\n", (const char*)&m->tags[(size_t)t * MD3_TAG_BYTES]);
    }
    std::printf("  bounds x %.2f..%.2f, y %.2f..%.2f, z %.2f..%.2f\n", m->bounds_min[0], m->bounds_max[0],
                m->bounds_min[1], m->bounds_max[1], m->bounds_min[2], m->bounds_max[2]);
    std::printf("  frames:");
    for (int f = 0; f < m->frame_count; f++) std::printf(" %s", modelframename(m, f).c_str());
    std::printf("\n");
}

// What the game's definitions do with models loaded from a file of this name.
void definitions(const std::string& name) {
    // Removes the model that describe used, so that the numbers below are those the definitions
    // assign and agree with tile_model.
    voxelreset();
    modelsreset();
    defs_loaders.voxel = novoxel;
    script_message_hook = quiet;
    log_hook = quiet;
    const int r = defsload("tamkolta.def");
    // Cleared ahead of the early return, so neither way out leaves a hook set.
    script_message_hook = nullptr;
    log_hook = nullptr;
    if (r < 0) {
        // Lacking definitions are not a failure: the verb still returns 0, as the model itself was
        // readable.
        std::printf("no \"tamkolta.def\" found\n");
        return;
    }
    int found = 0;
    for (int k = 0; k < modelcount(); k++) {
        const Model* m = modelget(k);
        // There is no stop at the first match: a file defined several times is reported once for
        // each model number.
        if (basename(m->file) != name) continue;
        found++;
        std::printf("in tamkolta.def as model %d: scale %g, shade %d, z offset %g\n", k, m->scale, m->shade,
                    m->z_offset);
        for (const ModelSkin& s : m->skins)
            std::printf("  skin %d, palette %d: \"%s\"\n", s.skin, s.palette, s.file.c_str());
        // The stored speed is frames per second times 65.536, so 655 prints as 9.99.
        for (const ModelAnim& a : m->anims)
            std::printf("  animation %s..%s at %.2f frames per second%s\n",
                        modelframename(m, a.first).c_str(), modelframename(m, a.last).c_str(),
                        a.speed / 65.536, a.flags & MODEL_ANIM_ONCE ? ", once" : "");
        // The link runs from tile to model, so finding a model's tiles takes a pass over all of
        // them. Combining both HUD angles with OR tests bit 2048 of the two in one go.
        for (int t = 0; t < TILE_LIMIT; t++)
            if (tile_model[t].model == k)
                std::printf("  tile %d: frame %s, skin %d%s\n", t,
                            modelframename(m, tile_model[t].frame).c_str(), tile_model[t].skin,
                            (model_hud[0][t].angle | model_hud[1][t].angle) & 2048 ? ", on screen" : "");
    }
    if (!found) std::printf("tamkolta.def does not name this model\n");
}

} // namespace

int verb_model(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "info") != 0) {
        std::fprintf(stderr, "usage: kolta model info FILE\n");
        return 2;
    }
    const char* path = argv[2];
    std::vector<uint8_t> bytes;
    if (!readnamed("model", path, bytes)) return 1;
    // Starting from an empty list makes the model added next number 0, the one describe is given.
    modelsreset();
    const char* fault = nullptr;
    // A negative result means the model was refused, and fault then holds the reason that is
    // printed.
    if (modeladdbytes(path, bytes.data(), (int64)bytes.size(), &fault) < 0) {
        std::fprintf(stderr, "kolta model: %s %s\n", path, fault);
        return 1;
    }
    std::printf("%s: %zu bytes, ", path, bytes.size());
    describe(modelget(0));
    // The mount has to span the whole call, since defsload opens the definitions and the files
    // they name through it.
    datamount();
    definitions(basename(path));
    datadrop();
    return 0;
}
