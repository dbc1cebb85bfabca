// Saving and loading the game in play (Ctrl+S and Ctrl+L in the loop): one slot, the file
// "save0000.gam", a fixed sequence of compressed record streams (the items of the state table,
// savestate.h). A save is written whole to a temporary file and then put in the slot's place;
// a load decodes and checks the whole file before it changes anything, and refuses a damaged
// file, or one from another game, with the reason on the message line.
#pragma once

#include <vector>

#include "game/loop/savecheck.h"

constexpr const char* SAVE_FILE = "save0000.gam";
constexpr const char* SAVE_TEMP_FILE = "save0000.tmp";

// Saves the game in play: 0 with "Game saved.", or -1 with the reason on the message line (the
// slot then holds what it held before).
int gamesave();
// Loads the slot: 0 with "Game loaded."; -1 when there is no saved game (nothing changes,
// nothing is shown) or when it is refused (the reason is shown; the game goes on as it was).
int gameload();
// Loads a saved game from bytes, as gameload does with the file's.
int gameloadbytes(const uint8* bytes, int64 length);

// The file's bytes for the game in play.
void savebuild(std::vector<uint8>& out);
// Puts a checked image in place of the game in play and sets up what the file leaves out: the
// tick count from the game clock, the timer, the interpolation of moving values, the players'
// bodies. The recording of the game in play stops.
void saveapply(const SaveImage& img);
