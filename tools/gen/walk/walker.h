// The walker: plays nukeland's route (tools/gen/nukeland.h) through the game's own tick with
// input packets, as a careful player would. It opens the doors with the use key, rides the
// platform, the train and the lift, wades, flies, and stops to fight every monster that comes at
// it with the first weapon. The packets it sends are a recording of the level: the generator
// ships them as "nukeland.rec" (the timedemo's recording), the level tests check what happened
// on each step, and the determinism check replays them.
#pragma once

#include <map>
#include <vector>

#include "game/loop/input.h"
#include "tools/gen/nukeland.h"

// What one step of the route did. A step that could not be done says why in failure (its
// position in x, y); the rest are what the level tests check about the step.
struct WalkReport {
    const char* failure = nullptr;
    int32_t x = 0, y = 0; // where the walker stood when the step failed
    int health_before = 0;
    int32_t x0 = 0, y0 = 0; // the walker's place when the step's watched part began
    // A platform or dais ride, and the lift: the tick it left what it rode (-1: it never did),
    // and the ticks it did not move with the platform's deck (or sank into the lift's floor, or
    // was left above it).
    int left_at = -1;
    int off_deck = 0, sunk = 0, left_behind = 0;
    int32_t travel = 0, zlow = 0, zhigh = 0;
    int16_t sector = -1, landing = -1;  // the pool waded, the dais; the lift and its landing
    int32_t floor0 = 0;                 // the lift's floor before the ride
    int16_t angle0 = 0;                 // the dais's angle before the ride
    int32_t corner_x = 0, corner_y = 0; // the dais's first corner before the ride
    // Eye heights above the floor: the highest of a jump or flight, the lowest while hovering or
    // crouching; whether a flight came down.
    int32_t high = 0, low = 0;
    bool came_down = false;
    int ticks = 0; // ticks the step took
};

struct Walker {
    std::vector<InputPacket> packets; // every packet sent, one a tick
    int ticks = 0;
    int lowest = 100, died = 0, fights = 0; // lowest health, the tick of a death (0: none)
    std::vector<int> curve;                 // health once a second

    // After mapprepare and playerinit of player 0, the only player. One step; false when it
    // failed (report.failure says why) or the walker died.
    bool step(const RouteStep& s, WalkReport& report);
    // Every step in order, until one fails; the number done.
    int walkall();

    // The primitives the steps are made of, also for tests of single places.
    void feed(InputPacket in); // one tick with the packet, recorded
    void tick(InputPacket in); // fights what shoots at it first, then feeds the packet
    bool walkto(int32_t x, int32_t y, int32_t near, uint16_t buttons = 0);
    bool steer(int32_t x, int32_t y, int32_t near, uint16_t buttons = 0);
    bool face(int32_t x, int32_t y);
    void hold(uint16_t buttons, int count, int32_t* low, int32_t* high);
    bool use();
    bool moving();
    int foe();

  private:
    std::map<int, int> noticed; // monster sprite -> tick it was first seen
    std::map<int, int> ignored; // monster sprite -> tick until which it is left alone
    int last_foe = -1, last_foe_health = 0, since_harm = 0;
    int32_t last_x = 0, last_y = 0;
    int standing = 0;
};

constexpr int32_t WALK_NEAR = 160;
constexpr int32_t WALK_EYE = 8192;
constexpr int WALK_STEP_TICKS = 1400; // about half a minute of play per step

// The recording of a walk as the game writes its own ("KREC", one player).
std::vector<uint8_t> walkrecording(const Walker& w);
