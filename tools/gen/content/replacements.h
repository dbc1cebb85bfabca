// The OpenGL renderer's true-colour replacements: tiles of the demo at four times their size in
// every image format the engine decodes, and the sky box faces.
#pragma once

#include <vector>

#include "tools/gen/content/content.h"

// The replacement images and the six sky box faces, named as "tamkolta.def" names them.
std::vector<GenFile> makereplacementfiles(const GenPalette& pal, const std::vector<GenTile>& tiles);
