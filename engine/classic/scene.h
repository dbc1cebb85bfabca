// The classic 3D view: the traversal's own lists (the visible walls' view-space ends and
// clipped depths, bunches, drawn walls with their saved column bounds), the open part of every
// column, and the entry points of the traversal and of wall and surface drawing. The camera and
// the lists both renderers share are in engine/render/render.h. Internal to the classic renderer.
#pragma once

#include "engine/classic/view.h"
#include "engine/world/world.h"

constexpr int BUNCH_LIMIT = 4096;
constexpr int DRAWN_WALL_LIMIT = 4096;
constexpr int SECTOR_STACK_LIMIT = 256;
// Room for the bounds of 128 walls across the widest view.
constexpr int SAVED_BOUNDS_LIMIT = 128 * VIEW_WIDTH_LIMIT;

// False when the camera is above its sector's ceiling (below its floor): that surface then does
// not narrow the columns.
extern bool ceiling_visible, floor_visible;

// Per-column bounds of the open part of the view, rows relative to view_y1.
extern int16 col_top[VIEW_WIDTH_LIMIT];
extern int16 col_bottom[VIEW_WIDTH_LIMIT];
extern int32 open_columns;

// Visible walls beyond the shared list: view-space ends, the depth at the first and last
// visible column, and the world points where the visible part begins and ends.
extern int32 vw_lat1[VISIBLE_WALL_LIMIT], vw_depth1[VISIBLE_WALL_LIMIT];
extern int32 vw_lat2[VISIBLE_WALL_LIMIT], vw_depth2[VISIBLE_WALL_LIMIT];
extern int32 vw_cdepth1[VISIBLE_WALL_LIMIT], vw_cdepth2[VISIBLE_WALL_LIMIT];
extern int32 vw_cx1[VISIBLE_WALL_LIMIT], vw_cy1[VISIBLE_WALL_LIMIT];
extern int32 vw_cx2[VISIBLE_WALL_LIMIT], vw_cy2[VISIBLE_WALL_LIMIT];

extern int16 bunch_first[BUNCH_LIMIT], bunch_last[BUNCH_LIMIT];
extern int32 num_bunches;

// Walls drawn this frame, newest last, for clipping sprites and masked walls.
constexpr int DRAWN_SOLID = 0, DRAWN_UPPER = 1, DRAWN_LOWER = 2;
extern int16 dw_visible[DRAWN_WALL_LIMIT];
extern uint8 dw_kind[DRAWN_WALL_LIMIT];
extern int32 dw_saved[DRAWN_WALL_LIMIT]; // start in saved_bounds, -1 when nothing was saved
extern int32 num_drawn_walls;
extern int16 saved_bounds[SAVED_BOUNDS_LIMIT];
extern int32 num_saved_bounds;

// Per-column values of the wall being drawn.
extern int32 wall_texcol[VIEW_WIDTH_LIMIT];
extern int32 wall_scale[VIEW_WIDTH_LIMIT];
extern int16 ceiling_line[VIEW_WIDTH_LIMIT], floor_line[VIEW_WIDTH_LIMIT];
extern int16 upper_line[VIEW_WIDTH_LIMIT], lower_line[VIEW_WIDTH_LIMIT];

// The traversal's own lists and the mirror back to their start (engine start-up).
void classicstart();

// The scene for the camera renderscene set up.
void classicscene();
void classicmirrorfinish();
int bunchinfront(int b1, int b2);

void walltexcoords(int vw);
int surfaceline(int sector, int16* line, int vw, int which);
void skyscan(int bunch, int which);
void classicmaskedwall(int masked);
void drawceiling(int sector, int32 x1, int32 x2);
void drawfloor(int sector, int32 x1, int32 x2);
void drawsloped(int sector, int32 x1, int32 x2, int which);
