// The first map in play for the saved-game tests: the generated data opened once, nukeland
// prepared for one player and played along the save route to its first tick in mid-action, and
// a scratch working directory of this process for the save slot.
#pragma once

#include <string>
#include <vector>

#include "game/loop/input.h"

// Opens the generated data and moves into the scratch directory; false when there is no data.
bool savefixtureopen();
// The save route's packets (tests/game/loop/nukeland_save_route.txt).
const std::vector<InputPacket>& saveroute();
// Prepares `map` for one player at its start, with the clocks and the recording reset.
void saveprepare(const char* map);
// Runs the route's packets from the current tick up to tick `to`.
void saveplay(int32 to);
// The first tick of the route at which doors move, the train and the platform move, monsters
// are awake and projectiles fly (-1 when there is none within the route).
int32 midactiontick();
// What of that is missing now ("" when nothing is).
std::string midactionmissing();
// The file bytes of every item as the game holds them now, item by item.
std::vector<std::vector<uint8>> saveitems();
