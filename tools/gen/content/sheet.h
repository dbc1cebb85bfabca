// Contact sheet of the tile set, as RGB rows top to bottom.
#pragma once

#include <vector>

#include "tools/gen/content.h"

std::vector<uint8_t> makecontactsheet(const GenPalette& pal, const std::vector<GenTile>& tiles, int& width,
                                      int& height);
