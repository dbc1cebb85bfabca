// Headless scenes for the sector effect tests: small maps built with the map writer, prepared
// for play exactly as the game prepares them, and run tick by tick through the game's own tick.
#pragma once

#include <string>
#include <vector>

#include "game/loop/input.h"
#include "tools/mapwriter/mapwriter.h"

constexpr int32 ROOM_CEIL = -16384;
constexpr int32 ROOM_FLOOR = 0;

// An axis-aligned rectangle as a loop.
std::vector<MapPoint> rect(int32 x1, int32 y1, int32 x2, int32 y2);
int room(MapWriter& m, int32 x1, int32 y1, int32 x2, int32 y2, int32 ceil_z = ROOM_CEIL,
         int32 floor_z = ROOM_FLOOR);
// The wall of sector s that starts at (x, y); -1 for none.
int wallat(const MapWriter& m, int s, int32 x, int32 y);
// The wall of the prepared world that starts at (x, y) in sector s; -1 for none.
int worldwallat(int s, int32 x, int32 y);

// Writes the map, prepares it and creates player 0 standing at the start; a single-player game.
void scenestart(MapWriter& m, const std::string& name);
// Puts player 0 (and its body) at a point of the floor, in the sector holding it.
void playerplace(int32 x, int32 y);
// One game tick with the local player's packet.
void scenetick(const InputPacket& in = InputPacket{});
void sceneticks(int n, const InputPacket& in = InputPacket{});
// Walking forward at full speed.
InputPacket walkforward();
// A hash of the sectors and walls (what the effects move).
uint64 geometryhash();
