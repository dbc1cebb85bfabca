// The movement rules shared by the real tick and the local prediction: walking, turning,
// looking, the goal height (slime included) and the vertical motion, on a small state record.
// A monster leading its shot reads the walking velocity too.
#pragma once

#include "engine/world/world.h"
#include "game/loop/input.h"

struct MoveState {
    int32 x, y, z, vel_z, horizon;
    int16 angle, sector;
};

// The velocity a packet walks at when facing `angle`, before flight doubles it.
void walkvelocity(int32 angle, const InputPacket& in, int32* vx, int32* vy);
void walkstep(MoveState& m, const InputPacket& in, int32 flight_deadline);
void turnstep(MoveState& m, const InputPacket& in);
void lookstep(MoveState& m, const InputPacket& in);
// Ceiling and floor into the shared scratch results, with the body sprite made non-blocking.
void clipheights(MoveState& m, int16 body);
// The eye's goal height from the scratch results; in a slime pool the player is also pushed.
int64 goalheight(MoveState& m, bool* inslime);
void verticalstep(MoveState& m, const InputPacket& in, int64 goal, bool alive, bool flying);
