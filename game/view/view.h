// The composed frame: the 3D view with the game's extras (screen roll, water reflection, sky
// set-up, chase camera, mirror, sprite set-up, weapon and death overlays, title), the maps,
// the status bar, chat and messages, the view keys, the view layout and the slime texture.
#pragma once

#include "engine/world/world.h"

constexpr int16 ROLL_TILE = 9214; // render target of the screen roll and the half-resolution view
constexpr int16 SLIME_TILE = 34;
constexpr int16 WEAPON_TILE = 102;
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
constexpr int32 STATUS_BAR_HEIGHT = 32;

// Width of the 3D view in pixels; above the screen width the next frame lays the view out again.
extern int32 game_view_width;
extern uint8 half_resolution;        // F5: the scene drawn at half resolution through the roll tile
extern int32 map_start_clock;        // game_clock when the map started (the title shows for 384 units)
extern int32 video_message_deadline; // clockticks until which the video mode line shows
extern char video_message[64];

// The roll tile and the slime tables: called once after the art is loaded.
void viewinstall();
void drawframe(int viewer, int32 fraction);
// Sets the video mode from the settings and lays out the view, border and status bar.
void setgameview();
// Lays out the 3D view for the current screen and game_view_width, with its border.
void viewlayout();
// Has the next frame lay the view out again: a new map keeps the video mode the player has.
void viewrelayout();
void statusbarredraw(int p);
void statusbarflight();
// Redraws the fields whose values changed since they were drawn (every frame).
void statusbarfollow();
// Status fields as they read for a player (the text drawn, without position).
void statusfieldtext(int field, int p, char* out, int size);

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

// Screenshot key handling: "captxxxx.tga" in the format screencaptureformat picks.
int screenshottake(int shift);
// Registers "restartvid" and "vidmode" with the console.
void videocommandsregister();
