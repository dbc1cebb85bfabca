// The demo content, made from code: what the data generator packs into the game's data.
// Every function is deterministic: the same sources give the same bytes.
#pragma once

#include "tools/gen/records.h"

#include <vector>

GenPalette makepalette();
std::vector<GenTile> maketiles(const GenPalette& pal);
// Other content files, each already in its file format: "voxel000.kvx", "voxel001.kvx",
// "WAVES.KWV", "neatsong.ogg", "startup.bmp", "tamkolta.ico".
std::vector<GenFile> makecontentfiles(const GenPalette& pal);
