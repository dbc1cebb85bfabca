// The lock-step main loop: timing, the input sampler, the per-player input FIFO, the tick
// driver, local prediction of the own view, and the loop itself. A tick runs only when every
// player's packet for it is present; frames are drawn between ticks, interpolated.
#pragma once

#include "engine/world/world.h"
#include "game/loop/input.h"
#include "net/net.h"

constexpr int32 TIMER_RATE = 140;
constexpr int32 TICK_CLOCKS = 3;
constexpr int FIFO_SIZE = 256;
// The sampler stops taking the own input once this many own packets wait in the FIFO (about
// 2 s of play): a player the game waits for never makes the own column wrap.
constexpr int32 FIFO_LEAD_LIMIT = 100;
// A column takes a received packet only while it holds fewer than this many; the rest waits in
// the transport (peers run at most 2 * FIFO_LEAD_LIMIT ahead, so this is a safety margin).
constexpr int32 FIFO_TAKE_LIMIT = 240;

extern int32 sample_clock;      // the sampler runs when clockticks >= sample_clock + 3
extern int32 last_sample_clock; // clockticks at the last sample (interpolation base)
extern int32 game_clock;        // +3 per tick: all game timers
extern int32 tick_count;        // ticks run, wraps freely
extern uint8 sampling_enabled;

extern InputPacket input_fifo[FIFO_SIZE][PLAYER_LIMIT];
extern int32 fifo_end[PLAYER_LIMIT]; // packets stored per player, mod 256
extern int32 fifo_done;              // next tick to run, mod 256
extern InputPacket latest_input[PLAYER_LIMIT];
extern InputPacket current_input[PLAYER_LIMIT];
extern InputPacket last_sent_local;
extern InputPacket last_sent[PLAYER_LIMIT];
// Lag bytes last received from each player (the multiplayer messages fill them).
extern int8 peer_lag[PLAYER_LIMIT];
extern int32 lag_smoothed[PLAYER_LIMIT];
extern int32 view_player;

// Own view predicted ahead of the confirmed ticks (slaves and peers).
struct PredictState {
    int32 x, y, z, vel_z, horizon;
    int16 angle, sector;
};
struct PredictEntry {
    int32 x, y, z, horizon;
    int16 angle;
};
extern PredictState predict;
extern int32 predict_done; // mod 256
extern PredictEntry predict_history[FIFO_SIZE];

// Whether the own view runs ahead on prediction: a networked slave, or any peer of a
// peer-to-peer game. A single machine never predicts.
bool predicting();
// Interpolation fraction of the frame being drawn: 65536 is a whole tick past the last sample.
int32 framefraction();
// Whether every player in the connection list has a packet for the next tick. A player who
// left a peer-to-peer game has one as soon as its own run out: idle (tickadvance pads it).
bool tickready();
void inputsample();
void fifopush();
void tickadvance();
void predictstep();
void predictcheck();
// Clears the clocks, the FIFO and the prediction (map preparation and the start of play).
void loopreset();
// One pass of the main loop; the loop runs it until Escape is down.
void gameloopstep();
void gameloop();
// After start-up: prepares the map, creates the players, resets the clocks, draws the first
// frame and runs the loop (or the scripted run when its environment asks for one). Returns the
// exit code.
int gamerun();
// Plays a recording (a script file as KOLTA_SCRIPT takes, on disk or in the game's data) one
// frame a tick as fast as frames are drawn, then prints the ticks, frames, seconds, frames per
// second and the world hash; Escape or a close request ends it early. 0, or 1 when the file
// cannot be read.
int timedemorun(const char* path);
