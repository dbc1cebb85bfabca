// The view layout and the status bar: the video mode from the settings, the centred 3D view
// with its border above the bar, the bar with its filler pieces, and the fields drawn with the
// bar's font only when the value they show changes. The bar is laid out for a 320-pixel width
// and drawn at the 2D layer's whole scale, its fields in their frames whatever the screen's size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "game/config/config.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/view/view.h"
#include "platform/platform.h"

int32 game_view_width = 1 << 30;

namespace {

// The 2D layer's scale of the last layout.
int32 bar_scale = 1;

constexpr uint8 BAR_FLAGS = SS_WHOLESCREEN | SS_TOPLEFT | SS_OPAQUE | SS_PERMANENT;
// Glyphs are masked: the bar shows between their strokes.
constexpr uint8 TEXT_FLAGS = SS_WHOLESCREEN | SS_TOPLEFT | SS_PERMANENT;
constexpr int FIELD_COUNT = 6;
// What each field showed last, so that it is redrawn only on a change.
int32 shown[FIELD_COUNT];
bool shown_valid[FIELD_COUNT];
int32 drawn_x1[FIELD_COUNT], drawn_x2[FIELD_COUNT], drawn_y1[FIELD_COUNT], drawn_y2[FIELD_COUNT];
bool drawn_valid[FIELD_COUNT];

// Where the bar's picture lies: centred, on the screen's lower edge.
int32 barleft() {
    return (screen_width - 320 * bar_scale) / 2;
}
int32 bartop() {
    return screen_height - STATUS_BAR_HEIGHT * bar_scale;
}

// The bar's pieces, drawn inside a clip rectangle: its picture centred, fillers to both sides
// (a last piece cut to what is left, so that no column stays uncovered).
void barpaint(int32 cx1, int32 cy1, int32 cx2, int32 cy2) {
    const int32 s = bar_scale, w = screen_width, h = screen_height, zoom = s << 16;
    const int32 bx = barleft(), by = bartop(), bw = 320 * s;
    cy1 = cy1 < by ? by : cy1;
    cy2 = cy2 > h - 1 ? h - 1 : cy2;
    if (cy2 < cy1) return;
    drawscreensprite(bx << 16, by << 16, zoom, 0, STATUSBAR_TILE, 0, 0, BAR_FLAGS, cx1 > bx ? cx1 : bx, cy1,
                     cx2 < bx + bw - 1 ? cx2 : bx + bw - 1, cy2);
    for (int side = 0; side < 2; side++) {
        int32 x = side ? bx + bw : 0;
        const int32 end = side ? w : bx;
        while (x < end) {
            const bool wide = end - x >= 8 * s;
            const int16 tile = wide ? BAR_FILL8_TILE : BAR_FILL4_TILE;
            const int32 piece = (wide ? 8 : 4) * s;
            const int32 x2 = std::min(x + piece, end) - 1;
            if (x2 >= cx1 && x <= cx2)
                drawscreensprite(x << 16, by << 16, zoom, 0, tile, 0, 0, BAR_FLAGS, x > cx1 ? x : cx1, cy1,
                                 x2 < cx2 ? x2 : cx2, cy2);
            x += piece;
        }
    }
}

int32 fieldvalue(int field, const Player& pl) {
    switch (field) {
    case 0: return pl.health;
    case 1: return pl.deaths;
    case 2: return pl.ammo_b;
    case 3: return pl.ammo_m;
    case 4: return pl.ammo_g;
    default: {
        int64 t = ((int64)pl.flight_deadline - game_clock + 119) / 120;
        return (int32)(t < 0 ? 0 : t > 1000 ? 1000 : t);
    }
    }
}

// Text in the bar's font: glyph c at column c % 16, row c / 16 of an 8 x 8 cell sheet, each
// cell 8 * scale pixels square on the screen.
void bartext(int32 x, int32 y, const char* text) {
    const int32 s = bar_scale, cell = 8 * s;
    if (tile_width[BAR_FONT_TILE] < 128 || tile_height[BAR_FONT_TILE] < 128) {
        drawtextscaled(x, y, 31, 0, text, 0, s);
        return;
    }
    for (const unsigned char* p = (const unsigned char*)text; *p; p++, x += cell) {
        const int c = *p;
        // The sheet is drawn through a clip rectangle of one cell, moved to put the cell here.
        drawscreensprite((x - (c & 15) * cell) << 16, (y - (c >> 4) * cell) << 16, s << 16, 0, BAR_FONT_TILE,
                         0, 0, TEXT_FLAGS, x, y, x + cell - 1, y + cell - 1);
    }
}

void fielddraw(int field, int p) {
    char text[32];
    statusfieldtext(field, p, text, sizeof text);
    const int32 s = bar_scale, bx = barleft(), by = bartop();
    const int32 len = (int32)std::strlen(text);
    // Places in the bar's picture: the health and deaths centred in the middle frame, the ammo
    // counts in the left one, the flight time in the right one.
    int32 x, y;
    switch (field) {
    case 0: x = 160 - 4 * len, y = 8; break;
    case 1: x = 160 - 4 * len, y = 16; break;
    case 2: x = 8, y = 4; break;
    case 3: x = 8, y = 12; break;
    case 4: x = 8, y = 20; break;
    default: x = 264, y = 12; break;
    }
    x = bx + x * s;
    y = by + y * s;
    // The bar comes back where the old text was, so a shorter text leaves nothing behind.
    if (drawn_valid[field]) barpaint(drawn_x1[field], drawn_y1[field], drawn_x2[field], drawn_y2[field]);
    bartext(x, y, text);
    drawn_x1[field] = x;
    drawn_x2[field] = x + 8 * s * len - 1;
    drawn_y1[field] = y;
    drawn_y2[field] = y + 8 * s - 1;
    drawn_valid[field] = true;
}

void fieldupdate(int field, int p, bool force) {
    if (p != view_player || p < 0 || p >= PLAYER_LIMIT || mode_ready != MODE_READY) return;
    const int32 v = fieldvalue(field, players[p]);
    if (!force && shown_valid[field] && shown[field] == v) return;
    shown[field] = v;
    shown_valid[field] = true;
    fielddraw(field, p);
}

void tilearea(int16 tile, int8 shade, int32 x1, int32 y1, int32 x2, int32 y2) {
    const int32 tw = tile_width[tile], th = tile_height[tile];
    if (x2 < x1 || y2 < y1) return;
    if (tw <= 0 || th <= 0) {
        return;
    }
    for (int32 y = y1 - y1 % th; y <= y2; y += th)
        for (int32 x = x1 - x1 % tw; x <= x2; x += tw)
            drawscreensprite(x << 16, y << 16, 65536, 0, tile, shade, 0, BAR_FLAGS, x1, y1, x2, y2);
}

} // namespace

void statusfieldtext(int field, int p, char* out, int size) {
    const Player& pl = players[p >= 0 && p < PLAYER_LIMIT ? p : 0];
    const int32 v = fieldvalue(field, pl);
    switch (field) {
    case 0:
        if (v <= 0)
            std::snprintf(out, (size_t)size, "YOU STINK!");
        else
            std::snprintf(out, (size_t)size, "Health:%3ld", (long)v);
        break;
    case 1: std::snprintf(out, (size_t)size, "Deaths:%d", (int)v); break;
    case 2: std::snprintf(out, (size_t)size, "B:%3d", (int)v); break;
    case 3: std::snprintf(out, (size_t)size, "M:%3d", (int)v); break;
    case 4: std::snprintf(out, (size_t)size, "G:%3d", (int)v); break;
    default:
        if (v >= 1000)
            std::snprintf(out, (size_t)size, "FT:BIG");
        else
            std::snprintf(out, (size_t)size, "FT:%3ld", (long)v);
        break;
    }
}

void viewlayout() {
    if (mode_ready != MODE_READY) return;
    const int32 w = screen_width, h = screen_height;
    bar_scale = hudscalefor(w, h);
    if (game_view_width > w || game_view_width < 1) game_view_width = w;
    const int32 area = h - statusbarheight();
    const int32 vw = game_view_width, vh = (int32)((int64)area * vw / w);
    const int32 x1 = (w - vw) / 2, y1 = (area - vh) / 2;
    setviewport(x1, y1, x1 + vw - 1, y1 + vh - 1);
    if (vw < w) {
        tilearea(BORDER_TILE, 8, 0, 0, w - 1, y1 - 1);
        tilearea(BORDER_TILE, 8, 0, y1 + vh, w - 1, area - 1);
        tilearea(BORDER_TILE, 8, 0, y1, x1 - 1, y1 + vh - 1);
        tilearea(BORDER_TILE, 8, x1 + vw, y1, w - 1, y1 + vh - 1);
    }
    barpaint(0, area, w - 1, h - 1);
    for (bool& d : drawn_valid) d = false;
    statusbarredraw(view_player);
}

int gamevideomodeset() {
    if (changevideomode(config_fullscreen, config_xdim3d, config_ydim3d, config_bpp) == 0) return 0;
    if (config_bpp == 8) return -1;
    // A machine without OpenGL (or without that depth) still plays, in 8 bits at the same size.
    logprintf("The %dx%d mode with %d bits per pixel could not be set: the game runs in an 8-bit mode.\n",
              (int)config_xdim3d, (int)config_ydim3d, (int)config_bpp);
    return changevideomode(config_fullscreen, config_xdim3d, config_ydim3d, 8);
}

void setgameview() {
    if (gamevideomodeset() != 0) {
        std::printf("Error setting video mode.\n");
        gameshutdown();
        fatalerror("");
        return;
    }
    game_view_width = screen_width;
    viewlayout();
}

void viewrelayout() {
    game_view_width = 1 << 30;
    // A new map (or a replay's start) shows no line about an earlier mode change.
    video_message[0] = 0;
}

int32 hudscale() {
    return bar_scale;
}

int32 statusbarheight() {
    return STATUS_BAR_HEIGHT * bar_scale;
}

void statusbarredraw(int p) {
    for (int f = 0; f < FIELD_COUNT; f++) fieldupdate(f, p, true);
}

void statusbarflight() {
    fieldupdate(5, view_player, false);
}

// Every field but the flight time follows its value from frame to frame.
void statusbarfollow() {
    for (int f = 0; f < FIELD_COUNT - 1; f++) fieldupdate(f, view_player, false);
}
