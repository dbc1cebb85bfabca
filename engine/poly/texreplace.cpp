// Textures from replacement images and skybox faces: no image is decoded yet, so every tile is
// drawn from its own pixels and no skybox is drawn.
#include "engine/poly/texcache.h"

TextureEntry* texturereplacement(const ReplacementRecord*, int, int, int, int) {
    return nullptr;
}
