// Recording and playback of a game (the packets of up to two players per tick), the world hash
// that shows two runs agree, and the headless scripted run:
//   KOLTA_SCRIPT  a file of input packets for the local player: the game's own recording
//                 (KOLTA_RECORD), raw 6-byte packets, or text lines "fwd side turn buttons
//                 [ticks]" ('#' starts a comment); after its end the packets are empty
//   KOLTA_TICKS   how many ticks to run; the run then prints "world hash <16 hex digits>
//                 after N ticks" and ends
//   KOLTA_RECORD  a file the game writes its recording to when it ends
//   KOLTA_SAVE_AT the run saves the game (Ctrl+S) when it reaches this tick
//   KOLTA_LOAD_AT the run loads the saved game (Ctrl+L) once, when it reaches this tick (0: at
//                 the start); the script then goes on from the loaded game's tick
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

// 64-bit hash of everything a saved game holds that every machine of a game shares: the world
// tables and sprite lists, the players, the effect tables and animations, the clock and the
// random seed (the shared blocks of the state table).
uint64 worldhash();

// Reads a script file into packets; -1 with a message when it cannot be read or parsed.
int scriptload(const char* path, InputPacket** out, int32* count);
// The tick count of a scripted run (KOLTA_TICKS): 1..100000000, 0 for none (null or empty),
// -1 when malformed.
int32 scriptticks(const char* text);
// Runs the game up to tick `ticks`, the local player's packet for tick t being script[t], with
// no clock and no drawing, saving when it reaches tick save_at and loading once when it reaches
// tick load_at (-1: never); returns the world hash.
uint64 scriptedrun(const InputPacket* script, int32 count, int32 ticks, int32 save_at = -1,
                   int32 load_at = -1);
