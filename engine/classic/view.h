// The classic renderer's per-view lookup tables (row distances, column angles, distance
// reciprocals, voxel distance bounds), rebuilt when the view or the mode changes, and its
// handling of the frame target. Internal to the classic renderer.
#pragma once

#include "engine/render/render.h"

extern int32 row_block_height;     // rows the two row tables were built for (at least screen_height)
extern int32* row_distance;        // 4 * row_block_height entries, centre 2 * row_block_height
extern int32* row_distance_scaled; // the same rows, scaled for the floor mapping
extern int32 column_angle[VIEW_WIDTH_LIMIT];
extern uint32 distance_recip[65536]; // view_width * 2^20 / i (unsigned: 3840 columns need 32 bits)
extern int32 voxel_near_bound, voxel_far_bound;

// Rebuilds what is stale; every classic scene starts with it.
void viewtablesrebuild();
// The new mode's row tables and the kernels' row pitch; -1 without memory for the tables.
int classicmodereset();
// Frees the row tables (engine shutdown).
void classicstop();
// Fills the view window (whole 0) or the whole frame (whole 1).
void classicclear(int32 colour, int32 whole);
void classicbegintile(int tile, int32 width, int32 height);
void classicendtile();
