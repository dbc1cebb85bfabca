// The classic 3D view: camera state, the per-frame lists built by the traversal (visible walls,
// bunches, drawn walls with their saved column bounds, masked walls, render sprites), the sky
// and shading settings, and the entry points of the traversal and of wall and surface drawing.
#pragma once

#include "engine/classic/view.h"
#include "engine/world/world.h"

constexpr int VISIBLE_WALL_LIMIT = 2048;
constexpr int BUNCH_LIMIT = 2048;
constexpr int DRAWN_WALL_LIMIT = 2048;
constexpr int SECTOR_STACK_LIMIT = 256;
constexpr int RENDER_SPRITE_LIMIT = 1024;
constexpr int MASKED_WALL_LIMIT = 2048;
constexpr int SAVED_BOUNDS_LIMIT = 204800;
constexpr int SKY_TILE_OFFSET_LIMIT = 256;

// Camera of the current frame.
extern int32 cam_x, cam_y, cam_z;
extern int32 cam_angle;
extern int16 cam_sector;
extern int32 cam_cos, cam_sin, cam_cos_range, cam_sin_range;
extern int32 horizon_row;
extern int32 frame_clock;
extern bool ceiling_visible, floor_visible;

// Per-column bounds of the open part of the view, rows relative to view_y1.
extern int16 col_top[VIEW_WIDTH_LIMIT];
extern int16 col_bottom[VIEW_WIDTH_LIMIT];
extern int32 open_columns;

// Visible walls.
extern int16 vw_wall[VISIBLE_WALL_LIMIT], vw_sector[VISIBLE_WALL_LIMIT], vw_next[VISIBLE_WALL_LIMIT];
extern int32 vw_x1[VISIBLE_WALL_LIMIT], vw_x2[VISIBLE_WALL_LIMIT];
extern int32 vw_lat1[VISIBLE_WALL_LIMIT], vw_depth1[VISIBLE_WALL_LIMIT];
extern int32 vw_lat2[VISIBLE_WALL_LIMIT], vw_depth2[VISIBLE_WALL_LIMIT];
extern int32 vw_cdepth1[VISIBLE_WALL_LIMIT], vw_cdepth2[VISIBLE_WALL_LIMIT];
// World points where the visible part of the wall begins and ends (the clipped end points).
extern int32 vw_cx1[VISIBLE_WALL_LIMIT], vw_cy1[VISIBLE_WALL_LIMIT];
extern int32 vw_cx2[VISIBLE_WALL_LIMIT], vw_cy2[VISIBLE_WALL_LIMIT];
extern int32 num_visible_walls;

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

extern int16 masked_walls[MASKED_WALL_LIMIT];
extern int32 num_masked_walls;

extern Sprite render_sprites[RENDER_SPRITE_LIMIT];
extern int32 num_render_sprites;

extern bool mark_seen;

// Sky and shading settings.
extern int16 sky_tile_bits;
extern int16 sky_tile_offsets[SKY_TILE_OFFSET_LIMIT];
extern uint8 sky_mode;
extern int32 sky_y_scale, sky_y_offset, sky_vis_level;
extern int32 vis_level;
// The two factors scaled for this frame's view.
extern int32 frame_wall_factor, frame_sky_factor;

// Per-column values of the wall being drawn.
extern int32 wall_texcol[VIEW_WIDTH_LIMIT];
extern int32 wall_scale[VIEW_WIDTH_LIMIT];
extern int16 ceiling_line[VIEW_WIDTH_LIMIT], floor_line[VIEW_WIDTH_LIMIT];
extern int16 upper_line[VIEW_WIDTH_LIMIT], lower_line[VIEW_WIDTH_LIMIT];

// The polygonal renderer's traversal; renderscene hands over to it before any classic work.
extern void (*polyscene_hook)();
extern void (*polymaskedwall_hook)(int masked);

// Back to the start-up defaults: sky settings, visibility, seen marking, mirror and lists.
void classicdefaults();

void renderscene(int32 x, int32 y, int32 z, int32 angle, int32 pitch, int32 sector);
void mirrorbegin(int32 x, int32 y, int32 z, int32 angle, int32 pitch, int wall, int32* outx, int32* outy,
                 int32* outangle);
void mirrorfinish();
// 1 when wall b is nearer the camera than a (in front of it), 0 when a is, -1 when they do not
// overlap on the screen, -2 when they cross.
int wallinfront(int a, int b);
int bunchinfront(int b1, int b2);
int tileanimated(int tile);

void walltexcoords(int vw);
int surfaceline(int sector, int16* line, int vw, int which);
void skyscan(int bunch, int which);
void drawmaskedwall(int masked);
void drawceiling(int sector, int32 x1, int32 x2);
void drawfloor(int sector, int32 x1, int32 x2);
void drawsloped(int sector, int32 x1, int32 x2, int which);
