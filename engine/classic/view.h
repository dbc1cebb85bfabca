// View state of the classic renderer: video mode, the 3D view window and its per-column start
// bounds, the projection scale factors, the per-view lookup tables, the brightness-corrected
// palette, off-screen rendering into a tile and the end-of-frame step.
#pragma once

#include "engine/world/world.h"

constexpr int VIEW_WIDTH_LIMIT = 1600;
constexpr int MODE_READY = 200;

extern int32 screen_width, screen_height, screen_bpp;
extern uint8 screen_fullscreen;
extern int32 mode_ready;
extern int32 rendermode; // 0 classic software; the polygonal renderer owns the other values

extern int32 view_x1, view_y1, view_x2, view_y2;
extern int32 view_width, view_height, view_half_width;
extern int64 view_width_recip;     // 2^32 / view_width (64 bits: a one-column view gives 2^32)
extern int32 view_bounds_fixed[4]; // window corners in 20.12, the right and bottom ones exclusive
extern int16 start_top[VIEW_WIDTH_LIMIT];
extern int16 start_bottom[VIEW_WIDTH_LIMIT];

extern int32 view_range, view_range_recip;
extern int32 y_aspect, y_aspect_recip;
extern int32 y_scale_by_width, x_scale;

extern int32 row_block_height;     // rows the two row tables were built for (at least screen_height)
extern int32* row_distance;        // 4 * row_block_height entries, centre 2 * row_block_height
extern int32* row_distance_scaled; // the same rows, scaled for the floor mapping
extern int32 column_angle[VIEW_WIDTH_LIMIT];
extern int32 distance_recip[65536]; // view_width * 2^20 / i
extern int32 voxel_near_bound, voxel_far_bound;

extern int32 brightness;
extern uint8 palette_rgb[256][4];

extern int32 frame_count;
extern uint32 frame_time_ms, frame_time_prev_ms;
extern int32 scene_presented;
extern int32 cache_age_tick;

// Permanent screen sprites, consumed by presentframe; entries are added by drawscreensprite.
constexpr int SCREEN_QUEUE_LIMIT = 512;
struct QueuedScreenSprite {
    int32 x, y, zoom;
    int16 angle, tile;
    int8 shade;
    uint8 palette, flags, pages;
    int32 clip_x1, clip_y1, clip_x2, clip_y2;
    int32 extra;
};
static_assert(sizeof(QueuedScreenSprite) == 40);
extern QueuedScreenSprite screen_queue[SCREEN_QUEUE_LIMIT];
extern int32 screen_queue_head, screen_queue_tail;

// Hooks registered by higher layers: the screen-sprite drawing step, the console overlay, the
// polygonal renderer's reactions. All may stay null.
extern void (*screenspritedraw_hook)(const QueuedScreenSprite* entry);
extern void (*consoledraw_hook)();
extern void (*polypalette_hook)();
extern void (*polytilechanged_hook)(int tile);
extern void (*polymodereset_hook)();
extern void (*polyclear_hook)(int32 colour, int whole_screen); // OpenGL clears

void setviewport(int32 x1, int32 y1, int32 x2, int32 y2);
void setprojection(int32 range, int32 yaspect);
void viewtablesrebuild();
// Flags of applybrightness; BRIGHT_ALL sets the level and hands the palette on everywhere.
constexpr int32 BRIGHT_ALL = 0;
constexpr int32 BRIGHT_NO_DEVICE = 1;  // the video device keeps its palette
constexpr int32 BRIGHT_NO_POLY = 2;    // the polygonal renderer is not told
constexpr int32 BRIGHT_KEEP_LEVEL = 4; // the brightness level stays; only the palette changes
void applybrightness(int32 level, const uint8* palette, int32 flags);
void fillviewwindow(int32 colour);
void fillscreen(int32 colour);
int changevideomode(int32 fullscreen, int32 width, int32 height, int32 bpp);
void beginrendertotile(int tile, int32 width, int32 height);
void endrendertotile();
void presentframe();
void queuereset();
// Draws into caller-owned memory instead of the platform's back buffer (tools, tests and
// benchmarks without a window): width x height pixels, rows pitch bytes apart.
void viewsetbuffer(uint8* base, int32 width, int32 height, int32 pitch);
// Frees the row-table block (engine shutdown).
void viewshutdown();
