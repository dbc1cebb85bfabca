// The renderer contract: the state both renderers share (render mode, video mode and view
// window, projection, palette and brightness, camera, the per-frame lists, sky and shading
// settings, the screen-sprite queue, the frame's begin and end), the record of what a renderer
// supplies, and the entry points through which the engine, the game and the tools draw.
//
// A renderer fills one Renderer record and is registered for the modes it draws (the engine's
// start-up does that for every renderer it links). Each entry point below picks, once as it
// starts, the record registered for `rendermode`; a slot that record leaves null, or a mode
// nothing is registered for, is served by mode 0's record (the classic renderer, which draws
// into the 8-bit frame buffer and into tiles in every mode); a slot null there too does nothing.
// Two calls reach every registered renderer instead: renderstart and renderstop. A mode change
// (changevideomode, viewsetbuffer) resets mode 0's renderer and the one selected for the new
// mode.
#pragma once

#include "engine/world/world.h"

// ---- Render mode --------------------------------------------------------------------------

constexpr int32 RENDER_CLASSIC = 0;      // the classic 8-bit software renderer
constexpr int32 RENDER_POLYFLAT = 1;     // polygonal, flat-shaded spans in software
constexpr int32 RENDER_POLYTEXTURED = 2; // polygonal, perspective-textured spans in software
constexpr int32 RENDER_POLYGL = 3;       // polygonal, through OpenGL
constexpr int32 RENDER_MODE_LIMIT = 4;

// Which renderer draws; changevideomode sets RENDER_POLYGL in deep modes and RENDER_CLASSIC on
// the way back to 8 bits, beginrendertotile forces RENDER_CLASSIC while it lasts.
extern int32 rendermode;

// ---- Video mode and drawing target ---------------------------------------------------------

// Widest view and tallest screen the renderers draw (3840 x 2160); every per-column array has
// VIEW_WIDTH_LIMIT entries.
constexpr int VIEW_WIDTH_LIMIT = 3840;
constexpr int SCREEN_HEIGHT_LIMIT = 2160;
constexpr int32 MODE_READY = 200;

extern int32 screen_width, screen_height;
extern int32 screen_bpp; // 8, or deeper for OpenGL
extern uint8 screen_fullscreen;
extern int32 mode_ready; // MODE_READY once a mode or a caller's buffer is set

// The frame is drawn by OpenGL. False while drawing into a tile, which the classic renderer
// does in memory even in an OpenGL video mode.
inline bool openglframe() {
    return rendermode == RENDER_POLYGL;
}
// The video mode is deeper than 8 bits (an OpenGL mode), also while drawing into a tile.
inline bool deepvideomode() {
    return screen_bpp > 8;
}

// ---- View window and projection ------------------------------------------------------------

extern int32 view_x1, view_y1, view_x2, view_y2; // inclusive, screen pixels
extern int32 view_width, view_height, view_half_width;
extern int64 view_width_recip;     // 2^32 / view_width (64 bits: a one-column view gives 2^32)
extern int32 view_bounds_fixed[4]; // window corners in 20.12, the right and bottom ones exclusive
// First visible row and first row below the visible part of each screen column for a fresh
// frame; columns outside the window hold 1 and 0.
extern int16 start_top[VIEW_WIDTH_LIMIT];
extern int16 start_bottom[VIEW_WIDTH_LIMIT];

extern int32 view_range, view_range_recip; // 65536 = the standard 90-degree view
extern int32 y_aspect, y_aspect_recip;     // 65536 = square pixels at 320 x 200
extern int32 y_scale_by_width, x_scale;

// 1: a screen wider than 4:3 keeps the vertical field of view a 4:3 screen of its height has and
// sees further to the sides (view_range grows with the width, y_aspect stays at its 4:3 value),
// so that walls and sprites keep their proportions. 0 (the engine's default): every shape shows
// the standard 90 degrees across, stretched to the screen's shape.
extern int32 widescreen;

// Sets the window (inclusive corners), its derived values, the projection for the screen's shape
// (see widescreen) and the start bounds.
void setviewport(int32 x1, int32 y1, int32 x2, int32 y2);
void setprojection(int32 range, int32 yaspect);

// ---- Palette and brightness ----------------------------------------------------------------

// applybrightness flags.
constexpr int32 PALETTE_ALL = 0;          // none: the level given, shown, the renderer told
constexpr int32 PALETTE_NOSHOW = 1;       // leave the display's palette as it is
constexpr int32 PALETTE_KEEPTEXTURES = 2; // do not tell the renderer (its textures stay)
constexpr int32 PALETTE_KEEPLEVEL = 4;    // use the stored brightness, not the level given

extern int32 brightness;          // 0..15
extern uint8 palette_rgb[256][4]; // red, green, blue, 0 after brightness correction

// Corrects a palette of 6-bit components (null: the last one given) through the brightness
// table into palette_rgb and the display copy, shows it, and tells the renderer.
void applybrightness(int32 level, const uint8* palette, int32 flags);

// ---- Camera of the current scene (set by renderscene) ---------------------------------------

extern int32 cam_x, cam_y, cam_z;
extern int32 cam_angle; // 0..2047
extern int16 cam_sector;
extern int32 cam_cos, cam_sin;             // 16384 = 1.0
extern int32 cam_cos_range, cam_sin_range; // scaled by view_range
extern int32 horizon_row;                  // relative to view_y1
extern int32 frame_clock;                  // clockticks when the scene began
// Wall and sky shading factors scaled for this scene's view.
extern int32 frame_wall_factor, frame_sky_factor;

// ---- Lists of the current scene -------------------------------------------------------------
// The scene fills them; rendermasks consumes the masked walls and the render sprites. The game
// may change the render sprite copies in between.

// Room for the walls of a wide view (a 32:9 screen sees half as far again to the sides).
constexpr int VISIBLE_WALL_LIMIT = 4096;
constexpr int MASKED_WALL_LIMIT = 4096;
constexpr int RENDER_SPRITE_LIMIT = 1024;

// Visible walls: wall, its sector, the next wall of the same bunch (-1 at the end), and the
// first and last screen column it covers, relative to view_x1.
extern int16 vw_wall[VISIBLE_WALL_LIMIT], vw_sector[VISIBLE_WALL_LIMIT], vw_next[VISIBLE_WALL_LIMIT];
extern int32 vw_x1[VISIBLE_WALL_LIMIT], vw_x2[VISIBLE_WALL_LIMIT];
extern int32 num_visible_walls;
// Whether visible wall b is nearer the camera than a: 1 b is, 0 a is, -1 cannot tell (both on
// one line), -2 their lines cross each other.
int wallinfront(int a, int b);

// Masked walls: visible-wall indices of portal walls drawn with their masking tile.
extern int16 masked_walls[MASKED_WALL_LIMIT];
extern int32 num_masked_walls;

// Render sprites: copies of the world's sprites, `owner` holding the sprite number (negative:
// not drawn). spritesort fills their depth and screen column (1/256 pixel).
extern Sprite render_sprites[RENDER_SPRITE_LIMIT];
extern int32 num_render_sprites;
extern int32 sprite_depth[RENDER_SPRITE_LIMIT];
extern int32 sprite_screen_x[RENDER_SPRITE_LIMIT];

// On while the player's own view is drawn: scanned sectors, drawn walls and sprites set their
// bits in sector_seen, wall_seen and sprite_seen.
extern bool mark_seen;
// Set by mirrorbegin; the next scene draws mirrored and disarms it.
extern bool mirror_armed;
// Sectors whose floor the last drawoverheadmap filled.
extern uint8 map_visited[(SECTOR_LIMIT + 7) >> 3];
// The screen point the overhead maps put their centre at, in half pixels; 0 is the screen's
// centre. The game moves it to the centre of a split-screen cell while it draws that cell.
extern int32 map_centre_x2, map_centre_y2;
inline int32 mapcentrex2() {
    return map_centre_x2 > 0 ? map_centre_x2 : screen_width;
}
inline int32 mapcentrey2() {
    return map_centre_y2 > 0 ? map_centre_y2 : screen_height;
}

// ---- Sky and shading settings ---------------------------------------------------------------

constexpr int SKY_TILE_OFFSET_LIMIT = 256;
extern int16 sky_tile_bits; // 2^bits sky pieces around a turn
extern int16 sky_tile_offsets[SKY_TILE_OFFSET_LIMIT];
extern uint8 sky_mode;
extern int32 sky_y_scale, sky_y_offset, sky_vis_level;
extern int32 vis_level;

// ---- Renderer settings (console variables once the game registers them) ---------------------

extern int32 usevoxels;           // 1: tiles with a voxel model draw it in 8-bit video modes
extern int32 novoxmips;           // 1: always the full-detail voxel level
extern int32 screencaptureformat; // 0 TGA, anything else PCX

// ---- Screen sprites -------------------------------------------------------------------------

// drawscreensprite flags.
constexpr uint8 SS_TRANSLUCENT = 1;
constexpr uint8 SS_SCALE320 = 2; // x, y and zoom in 320 x 200 units
constexpr uint8 SS_FLIPY = 4;
constexpr uint8 SS_WHOLESCREEN = 8; // with SS_SCALE320: the whole screen; always: no view columns
constexpr uint8 SS_TOPLEFT = 16;
constexpr uint8 SS_SOURCEFIRST = 32;
constexpr uint8 SS_OPAQUE = 64;
constexpr uint8 SS_PERMANENT = 128;

// A screen sprite as drawscreensprite was given it; permanent ones wait in the queue, which
// presentframe redraws.
constexpr int SCREEN_QUEUE_LIMIT = 512;
struct QueuedScreenSprite {
    int32 x, y, zoom;
    int16 angle, tile;
    int8 shade;
    uint8 palette, flags;
    uint8 pages; // frames still to draw; bit 7: also right after the flip
    int32 clip_x1, clip_y1, clip_x2, clip_y2;
    int32 extra;
};
static_assert(sizeof(QueuedScreenSprite) == 40);
extern QueuedScreenSprite screen_queue[SCREEN_QUEUE_LIMIT];
extern int32 screen_queue_head, screen_queue_tail;

// The built-in fonts: 256 glyphs of 8 row bytes. Large: 8 wide, bit 7 leftmost. Small: 4 wide
// from bits 6..3, drawn from one pixel left of x.
struct FontTable {
    uint8 glyph[256][8];
};
extern const FontTable font_large;
extern const FontTable font_small;

// ---- The frame ------------------------------------------------------------------------------

extern int32 frame_count; // frames presented
extern uint32 frame_time_ms, frame_time_prev_ms;
extern int32 scene_presented; // set by presentframe, cleared by renderscene and the overhead map
extern int32 cache_age_tick;

// ---- What a renderer supplies ---------------------------------------------------------------

struct Renderer {
    const char* name; // as printed: "classic software", "polygonal OpenGL", ...
    // Once at engine start-up, after the lookup tables: settings and defaults.
    void (*start)();
    // Engine shutdown: release what start and modereset took.
    void (*stop)();
    // The video mode or the drawing target changed: the screen's size and depth, rendermode and
    // the frame target are already stored, nothing has been drawn. 0, or -1 to fail the change.
    int (*modereset)();
    // The brightness-corrected palette changed.
    void (*palettechanged)();
    // A tile's pixels changed (a procedural texture, the end of drawing into a tile).
    void (*tilechanged)(int tile);
    // Fills the view window (whole 0) or the whole screen (whole 1) with a palette colour.
    void (*clear)(int32 colour, int32 whole);
    // Draws walls, floors, ceilings and skies for the camera renderscene set up, and fills the
    // visible-wall, masked-wall and render sprite lists.
    void (*drawscene)();
    // Before the sorted sprite pass: draws what must come first and removes it from the lists.
    void (*opaquefirst)();
    // One render sprite; one masked wall (an index into masked_walls).
    void (*drawsprite)(int index);
    void (*drawmaskedwall)(int index);
    // The drawing step of a screen sprite (drawscreensprite and the queue).
    void (*screensprite)(const QueuedScreenSprite* entry);
    // Text with each glyph pixel drawn as a scale x scale block (scale 1 to TEXT_SCALE_LIMIT).
    void (*text)(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small,
                 int32 scale);
    void (*line)(int32 x1, int32 y1, int32 x2, int32 y2, int32 colour);
    void (*overheadmap)(int32 cx, int32 cy, int32 zoom, int16 angle);
    // Makes the whole screen the target of 2D drawing after a 3D view.
    void (*switchto2d)();
    // The view's roll, 2048 units per turn.
    void (*roll)(int32 angle);
    // After a mirrored scene: turns the mirror's picture the right way round.
    void (*mirrorfinish)();
    void (*beginrendertotile)(int tile, int32 width, int32 height);
    void (*endrendertotile)();
    int (*capture)(const char* templ, uint8 option);
    // At the end of presentframe, just before the frame is shown.
    void (*present)();
    // Darkens a screen rectangle (inclusive corners, already inside the screen) by a shade of
    // palette 0's table: what lies there stays visible, dimmer.
    void (*shade)(int32 x1, int32 y1, int32 x2, int32 y2, int32 shade);
};

// Registers a record for one mode (null withdraws it); the record must outlive its use.
void renderregister(int32 mode, const Renderer* renderer);
// The record registered for a mode, or null.
const Renderer* rendererfor(int32 mode);
// A mode is offered only when a renderer is registered for it.
bool renderavailable(int32 mode);

// ---- Entry points ---------------------------------------------------------------------------

// Shared state to its defaults (sky, shading, seen marking, mirror, lists, queue), then the
// start of every registered renderer.
void renderstart();
// Every registered renderer's stop; no mode is ready afterwards.
void renderstop();

// 0 or -1. Does nothing when the mode is ready and unchanged.
int changevideomode(int32 fullscreen, int32 width, int32 height, int32 bpp);
// Draws into caller-owned memory instead of the platform's back buffer (tools, tests and
// benchmarks without a window): width x height 8-bit pixels, rows pitch bytes apart.
void viewsetbuffer(uint8* base, int32 width, int32 height, int32 pitch);

void fillviewwindow(int32 colour);
void fillscreen(int32 colour);
void tilechanged(int tile);

// The scene from (x, y, z) looking along angle with pitch (100 = level). A sector of 4096 or
// more is sector + 4096 used as given; otherwise the camera's sector is found from (x, y),
// keeping the given one when no sector holds the point.
void renderscene(int32 x, int32 y, int32 z, int32 angle, int32 pitch, int32 sector);
// Reflects the camera about a wall's line for a mirrored scene and arms mirror mode.
void mirrorbegin(int32 x, int32 y, int32 z, int32 angle, int32 pitch, int wall, int32* outx, int32* outy,
                 int32* outangle);
void mirrorfinish();
void setrollangle(int32 angle);

// Depths and screen positions of the render sprites, near face sprites dropped, the list sorted
// far last with ties broken by height and status. rendermasks calls it first.
void spritesort();
// Sorts and draws the render sprites and the masked walls, each after whatever lies behind it,
// consuming both lists.
void rendermasks();
void drawrendersprite(int index);
void drawmaskedwall(int index);

// Returns the queue tail after the call (the new entry sits just before it when one was queued).
int32 drawscreensprite(int32 x, int32 y, int32 zoom, int16 angle, int16 tile, int8 shade, uint8 palette,
                       uint8 flags, int32 x1, int32 y1, int32 x2, int32 y2);
// The drawing step alone, for one entry.
void drawqueuedsprite(const QueuedScreenSprite* entry);
void queuereset();
// background -1 leaves the unset pixels alone; small 0 the large font, 1 the small one.
void drawtext8(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small);
// The same text with every glyph pixel a scale x scale block: a glyph takes 8 scale pixels (4 in
// the small font) across and down. The scale is clamped to 1 .. TEXT_SCALE_LIMIT.
constexpr int32 TEXT_SCALE_LIMIT = 16;
void drawtextscaled(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small,
                    int32 scale);
// Darkens the rectangle (inclusive, clipped to the screen) by shade rows of palette 0's table
// (clamped to the rows it has); shade 0 leaves it as it is.
void shadearea(int32 x1, int32 y1, int32 x2, int32 y2, int32 shade);
// End points in 20.12 screen pixels, clipped to the view window and its column bounds.
void drawline(int32 x1, int32 y1, int32 x2, int32 y2, int32 colour);
void drawoverheadmap(int32 cx, int32 cy, int32 zoom, int16 angle);
void switchto2d();

// Redirects drawing into a tile whose pixels are loaded (stored transposed: screen rows become
// tile columns), up to four deep, and back.
void beginrendertotile(int tile, int32 width, int32 height);
void endrendertotile();

// The frame to the next free numbered file of a template such as "captxxxx.tga"; 0 or -1.
int capturescreen(const char* templ, uint8 option);
// Ends the frame: the permanent screen sprites, the console, the flip, cache ageing, the clock.
void presentframe();
// The console drawn over the frame with the large font (presentframe does this).
void consoleoverlay();

// ---- Helpers over the shared state ----------------------------------------------------------

// The animation frame shown this scene for a tile number.
int tileanimated(int tile);
// Marks in tile_drawn the masking tiles in [first, first + count) of the walls visible in the
// last scene: tiles that show no pixel of their own (mirrors) are known to be in view this way.
void visiblemasktilesmark(int first, int count);
