// The composed frame: the 3D view with the game's extras (screen roll, water reflection, sky
// set-up, chase camera, mirror, sprite set-up, weapon and death overlays, title), the maps,
// the status bar, chat and messages, the view keys, the view layout and the slime texture.
#pragma once

#include "engine/world/world.h"

constexpr int16 ROLL_TILE = 9214; // render target of the screen roll and the half-resolution view
constexpr int16 SLIME_TILE = 34;
constexpr int16 WEAPON_TILE = 102;
// The weapon as it fires (103) and as its flash dies away (104), drawn like tile 102.
constexpr int16 WEAPON_FIRE_TILE = 103;
constexpr int16 WEAPON_COOL_TILE = 104;
constexpr int16 CROSSHAIR_TILE = 81;
constexpr int16 CACHE_TILE = 49;
constexpr int16 DEATH_TILE = 74;
constexpr int16 TITLE_TILE = 75;
constexpr int16 STATUSBAR_TILE = 87;
constexpr int16 BAR_FILL8_TILE = 160;
constexpr int16 BAR_FILL4_TILE = 161;
constexpr int16 BORDER_TILE = 37;
constexpr int16 BAR_FONT_TILE = 80;
constexpr int16 SKY2_TILE = 89;
constexpr int16 SKY8_TILE = 93;
constexpr int32 STATUS_BAR_HEIGHT = 32; // at scale 1
constexpr int32 HUD_SCALE_LIMIT = 16;

// Width of the 3D view in pixels; above the screen width the next frame lays the view out again.
extern int32 game_view_width;
extern uint8 half_resolution;     // F5: the scene drawn at half resolution through the roll tile
extern int32 map_start_clock;     // game_clock when the map started (the title shows for 384 units)
extern int32 video_message_clock; // clockticks when the video mode line was set (it shows for 600)
extern char video_message[64];
extern int32 hud_scale_setting; // "hudscale": 0 the largest factor that fits, else at most that
extern int32 crosshair_shown;   // "crosshair": 1 draws it at the view's centre
// Instant-ray puffs nearer the camera than this (world units) are not drawn: they would cover
// the view.
constexpr int32 PUFF_HIDE_DISTANCE = 512;

// The roll tile and the slime tables: called once after the art is loaded.
void viewinstall();
void drawframe(int viewer, int32 fraction);
// Sets the video mode of the settings (OpenGL for a depth above 8); when that mode cannot be set
// and it is not an 8-bit one, the same size in 8 bits, with a message. 0 or -1.
int gamevideomodeset();
// Sets the video mode from the settings and lays out the view, border and status bar.
void setgameview();
// Lays out the 3D view for the current screen and game_view_width, with its border.
void viewlayout();
// Has the next frame lay the view out again: a new map keeps the video mode the player has.
void viewrelayout();
void statusbarredraw(int p);
// The whole factor of the 2D layer (status bar, messages, console) for a screen size: the
// largest whose 320 x 200 fits, or hud_scale_setting when that is smaller.
int32 hudscalefor(int32 width, int32 height);
// The factor of the current layout, and the bar's height in pixels at it.
int32 hudscale();
int32 statusbarheight();
// "hudscale" and the console's scale.
void hudscaleinstall();
// Lays the view and the console out again when the factor changed (every frame).
void hudscalefollow();
void statusbarflight();
// Redraws the fields whose values changed since they were drawn (every frame).
void statusbarfollow();
// Status fields as they read for a player (the text drawn, without position).
void statusfieldtext(int field, int p, char* out, int size);

// The frame counter ("showfps", 0 or 1) and the frame-rate limit ("maxfps", 0 for none, up to
// 1000); both off by default.
extern int32 show_fps;
extern int32 max_fps;
// Notes the frame's time and, with showfps on, draws the counter at the top right (drawframe
// calls it just before presenting).
void frameratedraw();
// Frames per second and the mean frame time in tenths of a millisecond over the frames of the
// last second; false until there are two.
bool framerate(int32* fps, int32* tenths_ms);
// Whether the main loop may draw a frame now under maxfps (always without a limit); when not,
// it may give the processor away for a millisecond.
bool framedue();
// Registers "showfps" and "maxfps" (viewinstall does).
void frameratevariables();

// The weapon in hand: shown while the selected weapon can fire and the chase camera is off, its
// firing frames and a small recoil after each shot (kept here, outside the game's state), and
// the crosshair.
void weaponviewinstall();
void weaponviewreset();
// fit / 65536: the size in a split-screen cell wider than the screen's view (65536 elsewhere).
void weaponoverlay(int viewer, int16 sector, int32 fraction, int32 fit);
void crosshairdraw(int viewer);

// The slime texture of tile 34.
void procfxinit();
void procfxstep();

// Moves the camera behind the body sprite, stopping short of what the ray hits.
void chasecamera(int body, int32* x, int32* y, int32* z, int16* sector, int32 angle, int32 horizon);
// Turns the view window upside down into a darkened, rippling reflection around the horizon row.
void reflectionflip(int32 horizon);
// Game-side changes to the render sprite list between renderscene and rendermasks.
void spritesetup(int32 camx, int32 camy, int32 fraction);

// The overhead line map over the current frame; sprites are placed at the tick fraction given
// to linemapfraction (the frame's).
void drawlinemap(int32 cx, int32 cy, int32 zoom, int16 angle);
void linemapfraction(int32 fraction);
// The player whose map it is (its view mode and its own arrow); -1 is view_player.
void linemapviewer(int p);
// Cell index of count split-screen cells over the area above the status bar: the rows fill the
// area, each row's cells its width, with no pixel left over.
void splitcell(int index, int count, int32* x1, int32* y1, int32* x2, int32* y2);

// Screenshot key handling: "captxxxx.tga" in the format screencaptureformat picks.
int screenshottake(int shift);
// Registers "restartvid" and "vidmode" with the console.
void videocommandsregister();
