// Replacement images for tiles, skyboxes for sky tiles and tints for palettes: the registry the
// definitions file fills and the OpenGL renderer reads. Files are only named here; the texture
// cache opens and decodes them when first needed.
#pragma once

#include <string>

#include "engine/resource/tiles.h"

struct ReplacementRecord {
    ReplacementRecord* next; // next record of the same tile
    uint8 palette;
    uint8 failed;         // the texture file could not be opened; skipped as a texture
    std::string file;     // replacement image, empty for none
    bool skybox;          // faces below are set
    uint8 skybox_failed;  // a face could not be opened; the skybox is not used
    std::string faces[6]; // front, right, back, left, up, down
    // Changes whenever the record's names change, so that textures made from the names before
    // are made again.
    uint32 serial;
};

struct TintEntry {
    uint8 red, green, blue; // 255 = unchanged
    uint8 effects;          // 1 grey, 2 invert
};

extern ReplacementRecord* replacement_heads[TILE_LIMIT];
extern TintEntry tints[256];

// 0, or -1 for a tile or palette out of range or no file name. Creates or updates the record
// of (tile, palette) and clears its failure.
int replacementset(int32 tile, int32 palette, const char* file);
// Six face names in the order front, right, back, left, up, down: 0, or -1 (nothing kept) for
// a tile or palette out of range or a missing name.
int skyboxset(int32 tile, int32 palette, const char* const faces[6]);
// Ignored for palettes outside 0..255; colours are clamped to 0..255, effects keep bits 0 and 1.
void tintset(int32 palette, int32 red, int32 green, int32 blue, int32 effects);
// Face 0: the texture record for (tile, palette), else for (tile, 0); faces 1..6: a record with
// a usable skybox, searched the same way. Null when there is none.
ReplacementRecord* replacementfind(int32 tile, int32 palette, int face);
// Every tint unchanged, every record freed.
void replacementsreset();
// True the first time `file` is named in a message since the last reset: a missing or broken
// image shared by several records is reported once.
bool replacementreportonce(const std::string& file);
// The registry reset unless it was already set up in this run (engine start-up).
void replacementsinit();
