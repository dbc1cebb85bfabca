// Engine start-up and shutdown: the platform, the lookup tables, the palette and the
// engine state that every map and frame starts from.
#include "engine/classic/kernels.h"
#include "engine/poly/model/model.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/render/render.h"
#include "engine/resource/tileload.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool processor_kernels_enabled = true;

namespace {

bool equalsnocase(const char* a, const char* b) {
    for (; *a && *b; a++, b++) {
        char x = (*a >= 'a' && *a <= 'z') ? (char)(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? (char)(*b - 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

} // namespace

int enginestartup() {
    renderersregister();
    platformstart();

    const char* nop6 = std::getenv("KOLTA_NOP6");
    if (nop6 && equalsnocase(nop6, "TRUE")) {
        std::printf("Disabling P6 optimizations.\n");
        processor_kernels_enabled = false;
    }
    kernelsetprocessor(processor_kernels_enabled);

    if (tablesload()) return 1;

    paletteshutdown();
    for (uint8*& p : tile_pixels) p = nullptr;
    voxelreset();
    std::memset(sector_seen, 0, sizeof sector_seen);
    std::memset(wall_seen, 0, sizeof wall_seen);
    std::memset(sprite_seen, 0, sizeof sprite_seen);
    clockticks = 0;
    // Sky settings, visibility and the rest of the renderers' state start from their defaults;
    // each renderer registers its settings.
    renderstart();

    paletteload();
    videomodesdetect();
    // The registries the definitions file fills start empty, unless something already set
    // them up in this run.
    replacementsinit();
    modelsinit();
    return 0;
}

void engineshutdown() {
    platformshutdown();
    paletteshutdown();
    tilesshutdown();
    renderstop();
    // The context is gone with the platform: skin textures go with their models.
    replacementsreset();
    modelsreset();
}
