// Recording and playback of a game (the packets of up to two players per tick), the world hash
// that shows two runs agree, and the headless scripted run:
//   KOLTA_SCRIPT  a file of input packets for the local player: the game's own recording
//                 (KOLTA_RECORD), raw 6-byte packets, or text lines "fwd side turn buttons
//                 [ticks]" ('#' starts a comment); after its end the packets are empty
//   KOLTA_TICKS   how many ticks to run; the run then prints "world hash <16 hex digits>
//                 after N ticks" and ends
//   KOLTA_RECORD  a file the game writes its recording to when it ends
#pragma once

#include <cstdio>

#include "game/loop/input.h"

constexpr int RECORD_LIMIT = 16383;
constexpr int RECORD_PLAYERS = 2;

extern uint8 record_enabled;
extern int32 recorded_ticks;
extern InputPacket record_buffer[RECORD_LIMIT + 1][RECORD_PLAYERS];

// Stores current_input of the players in list order (at most two are recorded).
void recordtick();
// Replays the record from the start of the map until Escape, then ends the process.
void gameplayback();
// Writes the record as "KREC", the player count (uint16), the tick count (uint32) and the packets.
int recordsave(const char* path);

// 64-bit hash of the world tables, the players, the clocks and the random seed.
uint64 worldhash();

// Reads a script file into packets; -1 with a message when it cannot be read or parsed.
int scriptload(const char* path, InputPacket** out, int32* count);
// Runs `ticks` ticks with the local player's packets taken from the script, no clock and no
// drawing; returns the world hash.
uint64 scriptedrun(const InputPacket* script, int32 count, int32 ticks);
