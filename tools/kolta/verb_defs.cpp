// `kolta defs check FILE`: reads a definitions file as the game does (names found on disk, then
// in the data's "stuff.dat"), prints every message with its file and line, then what it
// defined and every image it names that cannot be found.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "engine/poly/model/model.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "engine/resource/voxel.h"
#include "engine/script/defs.h"
#include "engine/script/scriptlog.h"
#include "platform/platform.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

namespace {

// Runs the engine's definitions loader over one file, then inspects the tables it filled. The
// cache and the resets come first so that the counts cover this file alone; the message hooks are
// set just for the load. Image names are tried while the group file is still mounted, because
// fileopen has to find them there too. The exit status is 0 only when no message was shown and no
// image was missing.
int problems;

// Serves both hooks, so script messages and log messages alike make the check fail.
void show(const char* text) {
    std::fputs(text, stdout);
    problems++;
}

// Each distinct image name once: 1 when it cannot be opened (and says so).
int missing(std::set<std::string>& seen, const std::string& name, const char* what) {
    // insert reports false for a name already seen, so an image shared by several models or tiles
    // is opened and counted once, under the label of its first use.
    if (name.empty() || !seen.insert(name).second) return 0;
    const int h = fileopen(name.c_str(), 0);
    if (h >= 0) {
        fileclose(h);
        return 0;
    }
    std::printf("missing %s \"%s\"\n", what, name.c_str());
    return 1;
}

} // namespace

int verb_defs(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "check") != 0) {
        std::fprintf(stderr, "usage: kolta defs check FILE\n");
        return 2;
    }
    const char* file = argv[2];
    datamount();
    // Static because 8 MiB could overflow the stack.
    alignas(16) static uint8 arena[8 << 20];
    initcache(arena, sizeof arena);
    voxelreset();
    modelsreset();
    replacementsreset();
    script_message_hook = show;
    log_hook = show;
    const int r = defsload(file);
    // Unhooked before the lookups below, so that anything logged there does not add to problems.
    script_message_hook = nullptr;
    log_hook = nullptr;
    if (r < 0) {
        std::fprintf(stderr, "kolta defs: %s\n", notfound(file).c_str());
        datadrop();
        return 1;
    }
    int tiles = 0, huds = 0, replaced = 0, skyboxes = 0, tinted = 0, voxeltiles = 0;
    for (int t = 0; t < TILE_LIMIT; t++) {
        tiles += tile_model[t].model >= 0;
        // Bit 2048 of the angle marks a HUD placement; a tile set in both tables counts once.
        huds += (model_hud[0][t].angle & 2048) != 0 || (model_hud[1][t].angle & 2048) != 0;
        voxeltiles += tile_voxel[t] >= 0;
        // Each tile heads a linked list of records, and one record can count both as a texture and
        // as a skybox.
        for (const ReplacementRecord* k = replacement_heads[t]; k; k = k->next) {
            replaced += !k->file.empty();
            skyboxes += k->skybox;
        }
    }
    // Full 255 in all three channels with no effects changes nothing, so such an entry is not
    // counted.
    for (const TintEntry& e : tints) tinted += e.red != 255 || e.green != 255 || e.blue != 255 || e.effects;
    std::set<std::string> seen;
    int absent = 0, skins = 0, anims = 0;
    for (int m = 0; m < modelcount(); m++) {
        Model* model = modelget(m);
        skins += (int)model->skins.size();
        anims += (int)model->anims.size();
        for (const ModelSkin& s : model->skins) absent += missing(seen, s.file, "skin");
        // With no skins given by the definitions, the names inside the MD2 are checked instead;
        // name k starts at k * MODEL_NAME_BYTES and is relative to the model's directory.
        if (model->kind == MODEL_MD2 && model->skins.empty())
            for (int k = 0; k < model->builtin_skin_count; k++)
                absent += missing(seen, model->directory + &model->skin_names[(size_t)k * MODEL_NAME_BYTES],
                                  "skin");
    }
    for (int t = 0; t < TILE_LIMIT; t++)
        for (const ReplacementRecord* k = replacement_heads[t]; k; k = k->next) {
            absent += missing(seen, k->file, "texture");
            if (k->skybox)
                for (const std::string& face : k->faces) absent += missing(seen, face, "skybox face");
        }
    std::printf("%s: %d model%s (%d skins, %d animations) on %d tiles, %d HUD placements, %d replacement "
                "textures, %d skyboxes, %d tints, %d voxels on %d tiles; %d message%s, %d missing file%s\n",
                file, modelcount(), modelcount() == 1 ? "" : "s", skins, anims, tiles, huds, replaced,
                skyboxes, tinted, next_voxel_slot, voxeltiles, problems, problems == 1 ? "" : "s", absent,
                absent == 1 ? "" : "s");
    datadrop();
    return problems || absent ? 1 : 0;
}
