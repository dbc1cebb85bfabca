// Headless scenes for the actor tests: a map from the writer in the world tables, one or two
// players standing in it, actors placed as map preparation leaves them, and ticks driven
// through the input FIFO exactly as the game loop runs them.
#pragma once

#include <vector>

#include "game/loop/input.h"
#include "tools/mapwriter/mapwriter.h"

// Tile sizes of the actor art used by the scenes.
void scenetiles();
// Loads the map, puts `players` players at their positions (eye 8192 above the floor) with
// their bodies, and resets the clocks and the random seed.
struct ScenePlayer {
    int32 x, y;
    int16 angle;
};
void scenestart(const MapWriter& m, const std::vector<ScenePlayer>& players);
// A monster as map preparation makes it: centred, blocking, health from its repeats.
int scenemonster(int32 x, int32 y, int16 angle, int16 status);
// Any sprite standing on the floor at (x, y) in a status list.
int scenesprite(int32 x, int32 y, int16 tile, int16 status);
// Runs ticks with the same input for player 0 (the others stand still).
void scenerun(int ticks, InputPacket in = {});
// Sprites in a status list.
std::vector<int> scenelist(int16 status);
