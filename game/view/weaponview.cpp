// The weapon in hand and the crosshair: the weapon shows while the selected weapon can fire,
// changes to its firing frames and kicks back a little after each shot, and the crosshair marks
// the view's centre. When a player fired is view state alone, never part of the game.
#include <algorithm>

#include "console/console.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "game/loop/input.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/view/view.h"

int32 crosshair_shown = 1;

namespace {

constexpr int32 TICK = 65536;
constexpr int32 FIRE_FRAME_TIME = TICK;     // tile 103 for one tick after the shot
constexpr int32 COOL_FRAME_TIME = 2 * TICK; // then tile 104 until two ticks have passed
constexpr int32 RECOIL_TIME = 3 * TICK;
constexpr int32 RECOIL_DEPTH = 5; // 320-wide units the weapon drops at the shot

// game_clock of each player's last shot; -1 none since the map started.
int32 shot_clock[PLAYER_LIMIT];

void shotseen(int p, int) {
    if (p >= 0 && p < PLAYER_LIMIT) shot_clock[p] = game_clock;
}

bool canfire(const Player& pl, int weapon) {
    switch (weapon) {
    case 0:
    case 1: return true;
    case 2: return pl.ammo_b > 0;
    case 3: return pl.ammo_m > 0;
    case 4: return pl.ammo_g > 0;
    default: return false;
    }
}

bool tileusable(int16 tile) {
    return tile_width[tile] > 0 && tile_height[tile] > 0;
}

} // namespace

void weaponviewinstall() {
    shot_hook = shotseen;
    OSD_RegisterVariable("crosshair", OSD_INTEGER, &crosshair_shown, 0, [](void* v) {
        if (*(int32*)v != 0) *(int32*)v = 1;
        return 0;
    });
    weaponviewreset();
}

void weaponviewreset() {
    std::fill(shot_clock, shot_clock + PLAYER_LIMIT, -1);
}

void weaponoverlay(int viewer, int16 sector, int32 fraction, int32 fit) {
    if (viewer < 0 || viewer >= PLAYER_LIMIT) return;
    // A loaded game or a new map turns the clock back: shots "later" than now were never seen.
    for (int32& c : shot_clock)
        if (c > game_clock) c = -1;
    const Player& pl = players[viewer];
    const int weapon = (current_input[viewer].buttons & IP_WEAPON) >> IP_WEAPON_SHIFT;
    if (!canfire(pl, weapon) || chase_distance >= 0 || pl.health <= 0 || !tileusable(WEAPON_TILE)) return;
    // Time since the shot in 1/65536 ticks: the tick that fired is the one the frame is drawn in.
    int32 since = RECOIL_TIME;
    if (shot_clock[viewer] >= 0)
        since = (int32)std::min<int64>(((int64)(game_clock - shot_clock[viewer]) / 3) * TICK + fraction,
                                       RECOIL_TIME);
    int16 tile = WEAPON_TILE;
    if (since < FIRE_FRAME_TIME && tileusable(WEAPON_FIRE_TILE))
        tile = WEAPON_FIRE_TILE;
    else if (since < COOL_FRAME_TIME && tileusable(WEAPON_COOL_TILE))
        tile = WEAPON_COOL_TILE;
    // The kick is at its deepest at the shot and eases back by the square of the time left.
    const int64 left = RECOIL_TIME - since;
    const int32 kick = (int32)(((int64)RECOIL_DEPTH << 16) * left / RECOIL_TIME * left / RECOIL_TIME);
    // The weapon's lower edge on the view's lower edge, in the 320-wide units of the view. The
    // tile is anchored at its centre moved down by its vertical offset, so its lower edge lies
    // half its height less that offset below the anchor; in a narrow split cell all of it is
    // drawn fit / 65536 as large.
    const int32 bottom = 100 + (int32)(((int64)(view_height / 2) << 16) / std::max(1, y_scale_by_width));
    const int32 below = tile_height[tile] / 2 - (int8)((tile_anim[tile] >> 16) & 255);
    const int64 y = ((int64)bottom << 16) - (int64)below * fit + (int64)kick * fit / 65536;
    const Sector& s = sectors[sector >= 0 && sector < num_sectors ? sector : 0];
    drawscreensprite(160 << 16, (int32)y, fit, 0, tile, s.floor_shade, s.floor_palette, SS_SCALE320, view_x1,
                     view_y1, view_x2, view_y2);
}

void crosshairdraw(int viewer) {
    if (!crosshair_shown || !tileusable(CROSSHAIR_TILE) || viewer < 0 || viewer >= PLAYER_LIMIT) return;
    // It marks where the player's shots go: not from a chase camera, not while dying.
    if (chase_distance >= 0 || players[viewer].health <= 0) return;
    // Pixel sized, at half the 2D layer's scale: small beside the bar's text at every size.
    const int32 zoom = std::max<int32>(1, hudscale() / 2) << 16;
    drawscreensprite((view_x1 + view_x2 + 1) << 15, (view_y1 + view_y2 + 1) << 15, zoom, 0, CROSSHAIR_TILE, 0,
                     0, SS_WHOLESCREEN, view_x1, view_y1, view_x2, view_y2);
}
