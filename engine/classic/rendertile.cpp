// Off-screen rendering: redirecting the classic renderer's drawing into a tile and back. Tiles
// are column-major, so a scene drawn this way is stored transposed.
#include <cstring>

#include "engine/classic/kernels.h"
#include "engine/classic/view.h"
#include "engine/resource/tiles.h"
#include "platform/platform.h"

namespace {

constexpr int LEVELS = 4;
struct TileTarget {
    uint8* base;
    int32 x1, y1, x2, y2;
    int32 pitch;
    int32 width, height;
};
TileTarget stack[LEVELS];
int depth;
int16 saved_top[VIEW_WIDTH_LIMIT], saved_bottom[VIEW_WIDTH_LIMIT];
int32 saved_mode;
int saved_tile = -1;
// A caller that already draws into its own buffer (a tool, a test) gets that back, not the screen.
int32 saved_offscreen;

} // namespace

void classicbegintile(int tile, int32 width, int32 height) {
    // A fifth level would lose the way back; callers nest at most four deep.
    if (depth >= LEVELS || tile < 0 || tile >= TILE_LIMIT || !tile_pixels[tile]) return;
    if (width < 1 || height < 1 || width > ROW_OFFSET_LIMIT - 1 || height > VIEW_WIDTH_LIMIT) return;
    stack[depth] = {frame_base, view_x1, view_y1, view_x2, view_y2, bytes_per_line, width, height};
    std::memcpy(saved_top + view_x1, start_top + view_x1, sizeof(int16) * view_width);
    std::memcpy(saved_bottom + view_x1, start_bottom + view_x1, sizeof(int16) * view_width);
    if (depth == 0) {
        saved_mode = rendermode;
        saved_tile = tile;
        saved_offscreen = offscreen_rendering;
    }
    depth++;
    tile_width[tile] = (int16)width;
    tile_height[tile] = (int16)height;
    rendermode = RENDER_CLASSIC;
    offscreen_rendering = 1;
    frame_base = tile_pixels[tile];
    // Screen rows run along tile columns: the view is height wide and width tall.
    setviewport(0, 0, height - 1, width - 1);
    setprojection(65536, 65536);
    bytes_per_line = height;
    for (int32 i = 0; i <= width; i++) row_offset[i] = i * height;
    kernelsetpitch(height);
}

void classicendtile() {
    if (depth == 0) return;
    depth--;
    const TileTarget& t = stack[depth];
    if (depth == 0) {
        offscreen_rendering = saved_offscreen;
        rendermode = saved_mode;
        // The screen's renderer may keep the tile's picture (as a texture).
        if (saved_tile >= 0) tilechanged(saved_tile);
    }
    setviewport(t.x1, t.y1, t.x2, t.y2);
    std::memcpy(start_top + t.x1, saved_top + t.x1, sizeof(int16) * view_width);
    std::memcpy(start_bottom + t.x1, saved_bottom + t.x1, sizeof(int16) * view_width);
    frame_base = t.base;
    bytes_per_line = t.pitch;
    for (int32 i = 0; i < ROW_OFFSET_LIMIT; i++) row_offset[i] = i * t.pitch;
    kernelsetpitch(t.pitch);
    video_mode_changed = 1;
}
