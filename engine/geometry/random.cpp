// The game's deterministic random number generator.
#include "engine/geometry/geometry.h"

uint32 random_seed;

int32 krandom() {
    random_seed = random_seed * 27584621u + 1u;
    return (int32)(random_seed >> 16);
}
