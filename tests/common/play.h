// The game on the test worlds: a single-player game prepared from a map as the game prepares
// it, players put at points of the world, and ticks run through the input FIFO exactly as the
// game loop runs them.
#pragma once

#include <string>
#include <vector>

#include "game/loop/input.h"
#include "tests/common/world.h"

// Player 0 alone in the connection list: a single-player game.
void gamesingle();
// A single-player game on the map file at `path`: map preparation, then player 0 created at the
// map's start.
void gameprepare(const std::string& path);
// Writes the map (version 7) and prepares it as gameprepare does.
void gamestart(const MapWriter& m, const std::string& name);

// Players standing on the floor of the loaded world, eye 8192 above it, in the connection list in
// this order; player 0 is the local one.
struct PlayerAt {
    int32 x, y;
    int16 angle;
};
// Empties the sprite lists, puts the players there with their bodies and resets the loop's
// clocks and FIFO and the random seed.
void playersstart(const std::vector<PlayerAt>& at);
// Moves player 0 (and its body) to a point of the floor, in the sector holding it.
void playerplace(int32 x, int32 y);

// Runs game ticks with the packet for player 0; the other players stand still.
void sceneticks(int n, const InputPacket& in = InputPacket{});
inline void scenetick(const InputPacket& in = InputPacket{}) {
    sceneticks(1, in);
}
// Walking forward at full speed.
InputPacket walkforward();
