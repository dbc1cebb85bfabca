// The state both renderers share, and its defaults at engine start-up.
#include <cstring>

#include "engine/render/table.h"

// Gives the renderers' shared globals their one definition and returns part of them to start-up
// values. renderdefaults covers sky, shading, seen marking, mirror, map centre, scene lists and
// the sprite queue. Video mode, view window, camera, palette and the renderer settings are not
// touched by it, so values stored there earlier survive a renderstart.
int32 rendermode;

int32 screen_width, screen_height, screen_bpp;
uint8 screen_fullscreen;
int32 mode_ready;

int32 view_x1, view_y1, view_x2, view_y2;
int32 view_width, view_height, view_half_width;
int64 view_width_recip;
int32 view_bounds_fixed[4];
int16 start_top[VIEW_WIDTH_LIMIT];
int16 start_bottom[VIEW_WIDTH_LIMIT];

int32 view_range, view_range_recip;
int32 widescreen;
int32 y_aspect, y_aspect_recip;
int32 y_scale_by_width, x_scale;

int32 brightness;
uint8 palette_rgb[256][4];

int32 cam_x, cam_y, cam_z;
int32 cam_angle;
int16 cam_sector;
int32 cam_cos, cam_sin, cam_cos_range, cam_sin_range;
int32 horizon_row;
int32 frame_clock;
int32 frame_wall_factor, frame_sky_factor;

int16 vw_wall[VISIBLE_WALL_LIMIT], vw_sector[VISIBLE_WALL_LIMIT], vw_next[VISIBLE_WALL_LIMIT];
int32 vw_x1[VISIBLE_WALL_LIMIT], vw_x2[VISIBLE_WALL_LIMIT];
int32 num_visible_walls;
int16 masked_walls[MASKED_WALL_LIMIT];
int32 num_masked_walls;
Sprite render_sprites[RENDER_SPRITE_LIMIT];
int32 num_render_sprites;
int32 sprite_depth[RENDER_SPRITE_LIMIT];
int32 sprite_screen_x[RENDER_SPRITE_LIMIT];
bool mark_seen;
bool mirror_armed;
uint8 map_visited[(SECTOR_LIMIT + 7) >> 3];
int32 map_centre_x2, map_centre_y2;

// These initial values repeat those in renderdefaults; change both together, or the state before
// and after renderstart will differ.
int16 sky_tile_bits = 0;
int16 sky_tile_offsets[SKY_TILE_OFFSET_LIMIT];
uint8 sky_mode = 2;
int32 sky_y_scale = 65536, sky_y_offset = 0, sky_vis_level = 512;
int32 vis_level = 512;

int32 usevoxels = 1;
int32 novoxmips = 0;
int32 screencaptureformat;

QueuedScreenSprite screen_queue[SCREEN_QUEUE_LIMIT];
int32 screen_queue_head, screen_queue_tail;

int32 frame_count;
uint32 frame_time_ms, frame_time_prev_ms;
int32 scene_presented;
int32 cache_age_tick;

void renderdefaults() {
    sky_tile_bits = 0;
    std::memset(sky_tile_offsets, 0, sizeof sky_tile_offsets);
    sky_mode = 2;
    sky_y_scale = 65536;
    sky_y_offset = 0;
    sky_vis_level = 512;
    vis_level = 512;
    mark_seen = false;
    mirror_armed = false;
    // Zero selects the screen's centre: mapcentrex2 then returns screen_width, which in half
    // pixels is the middle column.
    map_centre_x2 = map_centre_y2 = 0;
    // Only the counts are cleared; the arrays keep old entries, so read them no further than their
    // counts.
    num_visible_walls = num_masked_walls = num_render_sprites = 0;
    queuereset();
}
