// The test seams of the game: the only calls a test may take over with a stand-in of its own.
// Each is null while the game runs; the comment names what the game does then.
#pragma once

#include "engine/world/world.h"

// After each tick of a multiplayer game the low byte of the random seed goes to the sync check.
// Null: netsyncrecord. The network test makes one machine record wrong bytes, as a world that
// drifted would, which no input can bring about in a lock-step game.
extern void (*syncrecord_hook)(uint8 seed_byte);
