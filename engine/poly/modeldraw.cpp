// Model drawing for sprites and screen tiles: no model is drawn yet, so every tile shows its
// picture.
#include "engine/poly/modeldraw.h"

bool polymodelsprite(const Sprite&, int) {
    return false;
}

bool polymodelhud(int32, int32, int32, int32, int, int32, int, int32, int32) {
    return false;
}
