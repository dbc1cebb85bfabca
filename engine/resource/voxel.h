// Voxel objects: the voxel slots with their mip levels in the cache, the tile-to-slot table,
// the reader of ".kvx" files that checks every level before anything is kept, and the view of
// one checked mip level that the drawing code walks.
#pragma once

#include "engine/resource/tiles.h"
#include "engine/world/world.h"

constexpr int VOXEL_LIMIT = 4096;
constexpr int VOXEL_MIP_LIMIT = 5;
constexpr int VOXEL_LOCK = 200; // never aged by the cache
constexpr int VOXEL_PALETTE_BYTES = 768;
constexpr int32 VOXEL_SIZE_LIMIT = 1024; // cells along any axis
constexpr int32 VOXEL_PIVOT_LIMIT = 1 << 24;

extern uint8* voxel_data[VOXEL_LIMIT][VOXEL_MIP_LIMIT]; // mip data in the cache, null when absent
extern uint8 voxel_lock[VOXEL_LIMIT][VOXEL_MIP_LIMIT];
extern int32 voxel_scale[VOXEL_LIMIT]; // 65536 = 1.0
extern int32 tile_voxel[TILE_LIMIT];   // slot drawn in place of the tile, -1 for none
extern int32 next_voxel_slot;

// One mip level as laid out in its bytes; the pointers point into those bytes.
struct VoxelMip {
    int32 size_x, size_y, size_z;
    int32 pivot_x, pivot_y, pivot_z; // 1/256 cell
    const uint8* columns;            // the column_start array; slab offsets count from here
};

struct VoxelLevelInfo {
    int32 size_x, size_y, size_z;
    int32 pivot_x, pivot_y, pivot_z;
    int32 offset, length; // of the mip data within the file
    int32 slabs, voxels;  // slab runs and coloured cells
};

struct VoxelFileInfo {
    int levels;         // levels that load (at most VOXEL_MIP_LIMIT)
    int ignored_levels; // whole levels beyond the fifth
    VoxelLevelInfo level[VOXEL_MIP_LIMIT];
};

// Every slot empty with lock 200 and scale 1.0, every tile without a voxel, slot 0 next.
void voxelreset();
// Checks a whole voxel file image. Returns null when it can be loaded, else a short
// description of the first fault (a static string).
const char* voxelfilecheck(const uint8* bytes, int64 size, VoxelFileInfo* info);
// Checks one mip level's n bytes; null when every offset and run lies inside them.
const char* voxelmipcheck(const uint8* data, int64 n, VoxelLevelInfo* info);
// Reads a checked level's header.
VoxelMip voxelmip(const uint8* data);
// Column (x, y)'s slabs of a checked level: [*begin, *end).
void voxelcell(const VoxelMip& m, int32 x, int32 y, const uint8** begin, const uint8** end);
// Loads a ".kvx" file into a slot: 0 on success, -1 when the file cannot be opened or is
// refused as malformed (with a message); on failure the slot is unchanged.
int voxelload(int slot, const char* name);
// Loads a ".kvx" file into the next free slot and draws the tile with it: the slot, or -1
// (the tile keeps its flat sprite).
int voxelloadfortile(const char* name, int tile);
