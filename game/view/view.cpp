// The composed frame for the viewed player: interpolation, camera, the 3D view with its extras
// (split into windows for local players), the maps, texts and the view keys, then the flip.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "engine/render/render.h"
#include "engine/resource/cache.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/world/tables.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "game/loop/input.h"
#include "game/loop/interp.h"
#include "game/loop/loop.h"
#include "game/start/mapprepare.h"
#include "game/netgame/netgame.h"
#include "game/actors/actor.h"
#include "game/player/player.h"
#include "game/view/view.h"
#include "platform/platform.h"
#include "platform/keys.h"

uint8 half_resolution;
int32 map_start_clock;
int32 video_message_clock;
char video_message[64];

namespace {

constexpr uint8 OVERLAY_FLAGS = SS_SCALE320;
uint16 zoom_buttons_prev;

struct Camera {
    int32 x, y, z, horizon, angle;
    int16 sector;
};

// Ticks the prediction runs ahead of the real game; -1 when it has fallen behind it (the real
// ticks ran past it before it was stepped again).
int32 predictedahead() {
    const int32 ahead = (predict_done - fifo_done) & (FIFO_SIZE - 1);
    return ahead <= ((fifo_end[my_player] - fifo_done) & (FIFO_SIZE - 1)) ? ahead : -1;
}

// The predicted view between the last two predicted ticks. The one before the newest is the
// real player's state when prediction runs one tick ahead, its previous state when it runs none
// ahead, else the history's entry.
Camera predictedcamera(const Player& pl, int32 ahead, int32 fraction) {
    PredictEntry prev{pl.x, pl.y, pl.z, pl.horizon, pl.angle};
    if (ahead == 0)
        prev = PredictEntry{pl.prev_x, pl.prev_y, pl.prev_z, pl.prev_horizon, pl.prev_angle};
    else if (ahead >= 2)
        prev = predict_history[(predict_done - 2) & (FIFO_SIZE - 1)];
    return {interpvalue(prev.x, predict.x, fraction),
            interpvalue(prev.y, predict.y, fraction),
            interpvalue(prev.z, predict.z, fraction),
            interpvalue(prev.horizon, predict.horizon, fraction),
            interpangle(prev.angle, predict.angle, fraction),
            predict.sector};
}

Camera cameraof(int viewer, int32 fraction) {
    const Player& pl = players[viewer];
    if (viewer == my_player && predicting()) {
        const int32 ahead = predictedahead();
        if (ahead >= 0) return predictedcamera(pl, ahead, fraction);
    }
    return {
        interpvalue(pl.prev_x, pl.x, fraction),         interpvalue(pl.prev_y, pl.y, fraction),
        interpvalue(pl.prev_z, pl.z, fraction),         interpvalue(pl.prev_horizon, pl.horizon, fraction),
        interpangle(pl.prev_angle, pl.angle, fraction), pl.sector};
}

inline bool tiledrawn(int tile) {
    return seenget(tile_drawn, tile);
}

void hidebody(int body, bool hide, int16& saved) {
    if (body < 0 || body >= SPRITE_LIMIT) return;
    if (hide) {
        saved = sprites[body].flags;
        sprites[body].flags |= SPR_INVISIBLE;
    } else {
        sprites[body].flags = saved;
    }
}

void waterreflection(const Player& pl, const Camera& cam, int32 fraction) {
    if (!tiledrawn(WATER_TILE)) return;
    seenclear(tile_drawn, WATER_TILE);
    int best = -1;
    int64 best_d = INT64_MAX;
    for (int k = 0; k < water_count; k++) {
        const int s = water_sectors[k];
        if (s < 0 || s >= num_sectors) continue;
        const Wall& w = walls[sectors[s].first_wall];
        const int64 d = std::llabs((int64)w.x - cam.x) + std::llabs((int64)w.y - cam.y);
        if (d <= best_d) best_d = d, best = s;
    }
    if (best < 0) return;
    int16 saved = 0;
    const bool hide = chase_distance < 0;
    if (hide) hidebody(pl.body, true, saved);
    const int32 z = 2 * sectors[best].floor_z - cam.z;
    renderscene(cam.x, cam.y, z, cam.angle, 201 - cam.horizon, best);
    spritesetup(cam.x, cam.y, fraction);
    rendermasks();
    if (hide) hidebody(pl.body, false, saved);
    reflectionflip(cam.horizon);
}

void skysetup() {
    if (tiledrawn(SKY2_TILE)) {
        sky_tile_bits = 1;
        std::memset(sky_tile_offsets, 0, sizeof sky_tile_offsets);
        seenclear(tile_drawn, SKY2_TILE);
    }
    if (tiledrawn(SKY8_TILE)) {
        sky_tile_bits = 3;
        std::memset(sky_tile_offsets, 0, sizeof sky_tile_offsets);
        seenclear(tile_drawn, SKY8_TILE);
    }
}

void mirrorpass(const Camera& cam, int32 fraction) {
    int found = -1;
    for (int t = MIRROR_TILE_BASE + 63; t >= MIRROR_TILE_BASE; t--)
        if (tiledrawn(t)) {
            found = t;
            break;
        }
    if (found < 0) return;
    seenclear(tile_drawn, found);
    const int m = found - MIRROR_TILE_BASE;
    if (m >= mirror_count) return;
    const int wall = mirrors[m].wall, sector = mirrors[m].sector;
    if (wall < 0 || wall >= num_walls || sector < 0 || sector >= num_sectors) return;
    int32 mx, my, ma;
    mirrorbegin(cam.x, cam.y, cam.z, cam.angle, cam.horizon, wall, &mx, &my, &ma);
    const int32 vis = vis_level, skyvis = sky_vis_level;
    vis_level *= 2;
    sky_vis_level *= 2;
    // The mirror's own shade table, when the palette has one.
    const bool swapped = palette_lookups[17] != nullptr;
    // Its fog colour goes with it, for the renderer that fogs by colour.
    auto swaptables = [] {
        std::swap(palette_lookups[0], palette_lookups[17]);
        std::swap(palette_fog[0], palette_fog[17]);
    };
    if (swapped) swaptables();
    renderscene(mx, my, cam.z, ma, cam.horizon, sector + 4096);
    for (int i = 0; i < num_render_sprites; i++)
        if ((render_sprites[i].flags & SPR_ORIENT_MASK) == SPR_FACE) render_sprites[i].flags |= SPR_FLIPX;
    spritesetup(mx, my, fraction);
    rendermasks();
    if (swapped) swaptables();
    vis_level = vis;
    sky_vis_level = skyvis;
    mirrorfinish();
}

// Overlays inside the current view window, their sizes times fit / 65536 (below 65536 only in
// a split-screen cell wider than the screen's view, so that they fit its height).
void overlays(int viewer, const Camera& cam, int32 fraction, int32 fit) {
    const Player& pl = players[viewer];
    const int32 x1 = view_x1, y1 = view_y1, x2 = view_x2, y2 = view_y2;
    const auto fitted = [fit](int64 zoom) { return (int32)((zoom * fit) >> 16); };
    weaponoverlay(viewer, cam.sector, fraction, fit);
    crosshairdraw(viewer);
    if (cache_allocations > 0) {
        drawscreensprite(304 << 16, (100 - fitted(84)) << 16, fitted(32768), 0, CACHE_TILE, 0, 0,
                         OVERLAY_FLAGS, x1, y1, x2, y2);
        cache_allocations = 0;
    }
    if (pl.health <= 0) {
        const int32 zoom = (int32)std::min<int64>((int64)-pl.health * 2048, 1 << 24);
        drawscreensprite(160 << 16, 100 << 16, fitted(zoom), (int16)((-pl.health * 32) & 2047), DEATH_TILE, 0,
                         0, OVERLAY_FLAGS, x1, y1, x2, y2);
    }
    const int32 c = game_clock - map_start_clock;
    if (c >= 0 && c < 384) {
        if (c < 128)
            drawscreensprite(160 << 16, 100 << 16, fitted(c * 512), (int16)((c * 16) & 2047), TITLE_TILE,
                             (int8)((128 - c) / 4), 0, 3, x1, y1, x2, y2);
        else if (c < 256)
            drawscreensprite(160 << 16, 100 << 16, fit, 0, TITLE_TILE, 0, 0, 2, x1, y1, x2, y2);
        else
            drawscreensprite(160 << 16, 100 << 16, fitted((384 - c) * 512), (int16)((c * 16) & 2047),
                             TITLE_TILE, (int8)((c - 256) / 4), 0, 3, x1, y1, x2, y2);
    }
}

void view3d(int viewer, int32 fraction, int32 fit) {
    const Player& pl = players[viewer];
    Camera cam = cameraof(viewer, fraction);
    if (cam.sector < 0 || cam.sector >= num_sectors) {
        fillviewwindow(0);
        return;
    }
    const int32 roll = interpangle((int16)roll_prev, (int16)roll_angle, fraction);
    const bool totile =
        rendermode == RENDER_CLASSIC && (roll != 0 || half_resolution) && tile_pixels[ROLL_TILE];
    const int32 wx1 = view_x1, wy1 = view_y1, wx2 = view_x2, wy2 = view_y2;
    int32 th = 0, tw = 0;
    // Masked and translucent floors over nothing (a grate deck) show what the frame held before,
    // and a rolled classic view leaves the window's corners uncovered: black there, not the last
    // frame. The polygonal renderer turns the view itself by the roll.
    if (!openglframe()) fillviewwindow(0);
    setrollangle(rendermode == RENDER_CLASSIC ? 0 : roll);
    if (totile) {
        // The scene at the view's shape, 320 (or 160) pixels wide; the tile holds it transposed.
        th = half_resolution ? 160 : 320;
        tw = std::clamp((int32)((int64)th * view_height / std::max(1, view_width)), 1, 320);
        // The tile has the view's shape, so the view's own projection gives the same picture.
        const int32 range = view_range, yar = y_aspect;
        beginrendertotile(ROLL_TILE, tw, th);
        setprojection(range, yar);
    }
    // The tile starts black too; the mirror and reflection passes draw over it.
    if (totile) fillviewwindow(0);
    waterreflection(pl, cam, fraction);
    skysetup();
    int16 saved = 0;
    const bool chase = chase_distance >= 0 && pl.body >= 0;
    if (chase) {
        cam.angle = (cam.angle + chase_angle) & 2047;
        chasecamera(pl.body, &cam.x, &cam.y, &cam.z, &cam.sector, cam.angle, cam.horizon);
        if (cam.sector < 0) cam.sector = pl.sector;
    } else {
        hidebody(pl.body, true, saved);
    }
    mirrorpass(cam, fraction);
    // Only the player's own view marks what the maps show (not mirrors or reflections).
    mark_seen = true;
    renderscene(cam.x, cam.y, cam.z, cam.angle, cam.horizon, cam.sector);
    // Mirror tiles are empty, so drawing marks nothing: a visible mirror wall marks its tile.
    visiblemasktilesmark(MIRROR_TILE_BASE, 64);
    spritesetup(cam.x, cam.y, fraction);
    rendermasks();
    mark_seen = false;
    if (!chase) hidebody(pl.body, false, saved);
    if (totile) {
        endrendertotile();
        setviewport(wx1, wy1, wx2, wy2);
        const int32 zoom = (int32)(((int64)view_width << 16) / th);
        drawscreensprite((wx1 + wx2 + 1) << 15, (wy1 + wy2 + 1) << 15, zoom, (int16)((512 + roll) & 2047),
                         ROLL_TILE, 0, 0, SS_WHOLESCREEN | SS_FLIPY | SS_OPAQUE, wx1, wy1, wx2, wy2);
    }
    overlays(viewer, cam, fraction, fit);
}

// Text in rows of 40 characters from (x, y), at the 2D layer's scale.
void textrows(int32 x, int32 y, const char* text, int32 length, bool cursor) {
    const int32 s = hudscale();
    char row[48];
    int32 i = 0;
    do {
        const int32 n = std::min<int32>(40, length - i);
        std::memcpy(row, text + i, (size_t)std::max(n, 0));
        int32 k = std::max(n, 0);
        if (cursor && i + 40 >= length && k < 47) row[k++] = '_';
        row[k] = 0;
        drawtextscaled(x, y, 31, -1, row, 0, s);
        y += 8 * s;
        i += 40;
    } while (i < length);
}

// A line centred across the screen, y in 320 x 200 units.
void centredline(int32 y, int32 colour, const char* text) {
    const int32 s = hudscale();
    drawtextscaled(screen_width / 2 - 4 * s * (int32)std::strlen(text), y * s, colour, -1, text, 0, s);
}

void texts(int viewer) {
    const int32 s = hudscale();
    if (chat_typing) textrows(0, 0, chat_line, chat_line_length, true);
    if (net_message_length > 0 && clockticks < net_message_deadline) {
        const int32 rows = (net_message_length + 39) / 40;
        textrows(0, screen_height - (40 + 8 * rows) * s, net_message, net_message_length, false);
    }
    // The clock starts again with a replay and jumps with a loaded game: the line shows only in
    // the 600 ticks after it was set.
    if (video_message[0] && clockticks - video_message_clock >= 0 && clockticks - video_message_clock < 600)
        centredline(24, 31, video_message);
    if (multiplayer && viewer != my_player) {
        int32 pos = 1;
        for (int32 p = connect_head; p >= 0 && p != viewer; p = connect_next[p]) pos++;
        char line[40];
        std::snprintf(line, sizeof line, "(Player %ld's view)", (long)pos);
        centredline(0, 24, line);
    }
    if (out_of_sync) drawtextscaled(screen_width / 2 + (68 - 160) * s, 84 * s, 31, -1, "OUT OF SYNC!", 0, s);
}

bool pressed(int code) {
    if (!key_down[code]) return false;
    key_down[code] = 0;
    return true;
}

void localplayerkeys() {
    if (multiplayer) return;
    if (pressed(KEY_INSERT) && player_count < PLAYER_LIMIT) {
        const int32 p = player_count;
        int32 last = connect_head;
        while (last >= 0 && connect_next[last] >= 0) last = connect_next[last];
        if (last >= 0) connect_next[last] = p;
        connect_next[p] = -1;
        fifo_end[p] = fifo_end[0];
        player_count++;
        playerinit(p);
    }
    if (pressed(KEY_DELETE) && player_count > 1) {
        int32 prev = -1, last = connect_head;
        while (last >= 0 && connect_next[last] >= 0) prev = last, last = connect_next[last];
        if (prev >= 0 && last >= 0) {
            connect_next[prev] = -1;
            if (players[last].body >= 0) spriteremove(players[last].body);
            players[last].body = -1;
            if (my_player == last) my_player = connect_head;
            if (view_player == last) view_player = connect_head;
            player_count--;
            if (player_count == 1) setgameview();
        }
    }
    if (pressed(KEY_SCROLLLOCK)) {
        const int32 next = connect_next[my_player] >= 0 ? connect_next[my_player] : connect_head;
        my_player = view_player = next;
        statusbarredraw(view_player);
    }
}

// The window's size before Shift+F4 went full screen: toggling back returns to it, whatever size
// the display gave the full-screen mode.
int32 windowed_width, windowed_height;

bool modematches(const VideoMode& m, int32 fullscreen) {
    return m.fullscreen == fullscreen && m.bpp == screen_bpp;
}

// The mode after the current one among the listed modes of the same fullscreen flag and depth;
// false when there is none.
bool nextmode(int32 fullscreen, int32& w, int32& h) {
    int k = -1;
    for (int i = 0; i < num_video_modes; i++)
        if (modematches(video_modes[i], fullscreen) && video_modes[i].width == w &&
            video_modes[i].height == h)
            k = i;
    for (int n = 0; n < num_video_modes; n++) {
        k = (k + 1) % num_video_modes;
        if (modematches(video_modes[k], fullscreen)) {
            w = video_modes[k].width;
            h = video_modes[k].height;
            return true;
        }
    }
    return false;
}

void viewkeys() {
    if (pressed(KEY_F5)) half_resolution ^= 1;
    const int shift = key_down[KEY_LSHIFT] || key_down[KEY_RSHIFT];
    if (pressed(KEY_F12)) screenshottake(shift);
    if (pressed(KEY_F4)) {
        int32 w = screen_width, h = screen_height, fs = screen_fullscreen;
        bool change = true;
        if (shift) {
            fs ^= 1;
            if (fs) {
                windowed_width = w, windowed_height = h;
            } else if (windowed_width > 0) {
                w = windowed_width, h = windowed_height;
            }
        } else {
            change = nextmode(fs, w, h);
        }
        if (change && changevideomode(fs, w, h, screen_bpp) == 0) {
            std::snprintf(video_message, sizeof video_message, "Video mode: %ld x %ld", (long)screen_width,
                          (long)screen_height);
            video_message_clock = clockticks;
            game_view_width = screen_width;
            viewlayout();
        }
    }
    if (pressed(KEY_F11)) applybrightness(brightness ? 0 : 8, nullptr, PALETTE_ALL);
    localplayerkeys();
}

// The player's own view in a split-screen cell (the current view window): its 3D view, or its
// map, in its own view mode, centred on the cell.
void cellview(int p, int32 fraction) {
    const Player& pl = players[p];
    const Camera cam = cameraof(p, fraction);
    // Overlays keep to the cell's height when it is wider than the screen's view.
    const int64 area = std::max<int32>(1, screen_height - statusbarheight());
    const int32 fit =
        (int32)std::min<int64>(65536, ((int64)view_height * screen_width << 16) / (view_width * area));
    if (pl.view_mode == 1 || pl.view_mode == 3) view3d(p, fraction, fit);
    if (pl.view_mode != 1 && pl.view_mode != 2) return;
    map_centre_x2 = view_x1 + view_x2 + 1;
    map_centre_y2 = view_y1 + view_y2 + 1;
    const int32 mapzoom = (int32)std::min<int64>(
        (int64)interpvalue(pl.prev_zoom, pl.zoom, fraction) * view_width / 320, 0xFFFFFF);
    if (pl.view_mode == 2) {
        fillviewwindow(0);
        drawoverheadmap(cam.x, cam.y, mapzoom, (int16)cam.angle);
    }
    linemapviewer(p);
    drawlinemap(cam.x, cam.y, mapzoom, (int16)cam.angle);
    linemapviewer(-1);
    map_centre_x2 = map_centre_y2 = 0;
}

} // namespace

void splitcell(int index, int count, int32* x1, int32* y1, int32* x2, int32* y2) {
    // As many rows as the side of the smallest square grid that holds them all; the rows further
    // down take the one cell more where the count does not divide evenly.
    int32 rows = 1;
    while (rows * rows < count) rows++;
    const int32 base = count / rows, longer = count % rows, shorter_rows = rows - longer;
    int32 row = 0, first = 0;
    for (; row < rows; row++) {
        const int32 n = base + (row >= shorter_rows);
        if (index < first + n) break;
        first += n;
    }
    const int32 cols = base + (row >= shorter_rows), col = index - first;
    const int32 w = screen_width,
                h = std::max<int32>(1, screen_height -
                                           STATUS_BAR_HEIGHT * hudscalefor(screen_width, screen_height));
    *x1 = (int32)((int64)col * w / cols);
    *x2 = (int32)((int64)(col + 1) * w / cols) - 1;
    *y1 = (int32)((int64)row * h / rows);
    *y2 = (int32)((int64)(row + 1) * h / rows) - 1;
}

void spritesetup(int32 camx, int32 camy, int32 fraction) {
    for (int k = 0; k < num_render_sprites; k++) {
        Sprite& c = render_sprites[k];
        const int i = c.owner;
        bool hide = false;
        // Voxel objects are the classic renderer's; the others draw the body's flat picture.
        if (usevoxels && rendermode == RENDER_CLASSIC && c.tile == PLAYER_BODY_TILE &&
            !(c.flags & SPR_TRANSLUCENT)) {
            const int32 slot = tile_voxel[PLAYER_BODY_TILE];
            if (slot >= 0 && slot < VOXEL_LIMIT && voxel_data[slot][0]) {
                const int32 sz = voxelmip(voxel_data[slot][0]).size_z;
                if (sz > 0) {
                    c.repeat_x = (uint8)std::min(255, c.repeat_x * 56 / sz);
                    c.repeat_y = (uint8)std::min(255, c.repeat_y * 56 / sz);
                }
                c.shade = (int8)std::max(-128, c.shade - 6);
            }
        }
        if (i >= 0 && i < SPRITE_LIMIT && c.status >= 0 && c.status < 13) {
            const int32 m = status_interp_mask[c.status];
            if (m >= 0) {
                const int32 f =
                    m == 0
                        ? fraction
                        : (int32)(((int64)(((uint32)tick_count - (uint32)i) & (uint32)m) * 65536 + fraction) /
                                  (m + 1));
                c.x = interpvalue(sprite_prev[i].x, c.x, f);
                c.y = interpvalue(sprite_prev[i].y, c.y, f);
                c.z = interpvalue(sprite_prev[i].z, c.z, f);
            }
            const int64 dx = (int64)camx - c.x, dy = (int64)camy - c.y;
            if ((c.status == 3 || c.status == 4 || c.status == 5 || c.status == 7) && std::llabs(dx) < 256 &&
                std::llabs(dy) < 256)
                c.flags &= (int16)~SPR_TRANSLUCENT;
            // A puff right in front of the camera would fill the view: it is left out.
            if (c.status == STAT_PUFF && dx * dx + dy * dy < (int64)PUFF_HIDE_DISTANCE * PUFF_HIDE_DISTANCE)
                hide = true;
        }
        int32 shade = c.shade + 6;
        if (c.sector >= 0 && c.sector < num_sectors) {
            const Sector& s = sectors[c.sector];
            shade += (s.ceil_flags & SURF_SKY) ? s.ceil_shade : s.floor_shade;
        }
        c.shade = (int8)std::clamp(shade, -128, 127);
        if (hide) c.owner = -1;
    }
}

void viewinstall() {
    // The roll and half-resolution views render into tile 9214; it is made here, before any
    // frame, large enough for every shape they use.
    if (!tile_pixels[ROLL_TILE]) tileallocpermanent(ROLL_TILE, 320, 320);
    procfxinit();
    hudscaleinstall();
    weaponviewinstall();
    OsdValidator relayout = [](void* v) {
        if (*(int32*)v != 0) *(int32*)v = 1;
        viewrelayout();
        return 0;
    };
    OSD_RegisterVariable("widescreen", OSD_INTEGER, &widescreen, 0, relayout);
    frameratevariables();
}

int screenshottake(int shift) {
    return capturescreen("captxxxx.tga", (uint8)shift);
}

void drawframe(int viewer, int32 fraction) {
    if (mode_ready != MODE_READY || viewer < 0 || viewer >= PLAYER_LIMIT) return;
    fraction = std::clamp(fraction, 0, 65536);
    interpapply(fraction);
    const Player& pl = players[viewer];
    const Camera cam = cameraof(viewer, fraction);
    const int32 zoom = interpvalue(pl.prev_zoom, pl.zoom, fraction);

    if (game_view_width > screen_width) viewlayout();
    hudscalefollow();
    if (pl.view_mode == 3) {
        const uint16 b = current_input[viewer].buttons, edge = (uint16)(b & ~zoom_buttons_prev);
        zoom_buttons_prev = b;
        if ((edge & IP_ZOOMOUT) && game_view_width > 64) {
            game_view_width -= game_view_width / 8;
            viewlayout();
        } else if (edge & IP_ZOOMIN) {
            game_view_width = std::min(screen_width, game_view_width + game_view_width / 8);
            viewlayout();
        }
    } else {
        zoom_buttons_prev = current_input[viewer].buttons;
    }

    linemapfraction(fraction);
    // Local players split the screen, each cell showing its player in that player's view mode.
    const bool split = !multiplayer && player_count >= 2;
    if (split) {
        const int32 sx1 = view_x1, sy1 = view_y1, sx2 = view_x2, sy2 = view_y2;
        const int count = std::min<int32>(player_count, PLAYER_LIMIT);
        int index = 0;
        for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT && index < count;
             p = connect_next[p], index++) {
            int32 x1, y1, x2, y2;
            splitcell(index, count, &x1, &y1, &x2, &y2);
            setviewport(x1, y1, x2, y2);
            cellview(p, fraction);
        }
        setviewport(sx1, sy1, sx2, sy2);
    } else if (pl.view_mode == 1 || pl.view_mode == 3) {
        view3d(viewer, fraction, 65536);
    }
    if (seenget(tile_drawn, SLIME_TILE)) {
        procfxstep();
        seenclear(tile_drawn, SLIME_TILE);
        tilechanged(SLIME_TILE);
    }
    if (cam.sector >= 0 && cam.sector < num_sectors && !seenget(sector_seen, cam.sector))
        markreachable(cam.sector);
    if (!split) {
        // Both map layers take the zoom scaled to the view's width, so that they line up.
        const int32 mapzoom = (int32)std::min<int64>((int64)zoom * view_width / 320, 0xFFFFFF);
        if (pl.view_mode == 2) {
            fillviewwindow(0);
            drawoverheadmap(cam.x, cam.y, mapzoom, (int16)cam.angle);
        }
        if (pl.view_mode == 1 || pl.view_mode == 2) drawlinemap(cam.x, cam.y, mapzoom, (int16)cam.angle);
    }
    statusbarfollow();
    texts(viewer);
    frameratedraw();
    presentframe();
    inputsample();
    viewkeys();
    interprestore();
}
