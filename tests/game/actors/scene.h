// Headless scenes for the actor tests, on the game's test worlds: a map from the writer in the
// world tables, one or two players standing in it and actors placed as map preparation leaves
// them; ticks run with sceneticks.
#pragma once

#include <vector>

#include "game/loop/input.h"
#include "tests/common/play.h"

// Tile sizes of the actor art used by the scenes.
void scenetiles();
// Loads the map with no sprites, puts the players at their positions (eye 8192 above the floor)
// with their bodies, and resets the clocks and the random seed.
void scenestart(const MapWriter& m, const std::vector<PlayerAt>& players);
// A monster as map preparation makes it: centred, blocking, health from its repeats.
int scenemonster(int32 x, int32 y, int16 angle, int16 status);
// Any sprite standing on the floor at (x, y) in a status list.
int scenesprite(int32 x, int32 y, int16 tile, int16 status);
// Sprites in a status list.
std::vector<int> scenelist(int16 status);
