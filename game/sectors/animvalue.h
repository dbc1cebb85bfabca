// Animated values and the interpolation list. An animation drives one 32-bit world value (a
// sector height or a wall coordinate) toward a goal with a velocity that grows by an
// acceleration each tick. The interpolation list remembers each moving value's previous-tick
// copy so a frame can be drawn between two ticks; the entries registered when the map is
// prepared are permanent, the ones an animation adds leave with it.
#pragma once

#include "engine/world/world.h"

constexpr int ANIMATION_LIMIT = 512;
constexpr int INTERPOLATION_LIMIT = 1024;

struct Animation {
    int32* target;
    int32 goal, velocity, acceleration;
};
extern Animation animations[ANIMATION_LIMIT];
extern int32 animation_count;

struct InterpValue {
    int32* target;
    int32 previous;
    int32 saved; // the true value while a frame is drawn with the interpolated one
};
extern InterpValue interp_values[INTERPOLATION_LIMIT];
extern int32 interp_count;
extern int32 interp_permanent; // entries below this index stay for the whole map

// Starts or retargets the animation of a value; its entry index, or -1 when the list is full.
int valueanimate(int32* target, int32 goal, int32 velocity, int32 acceleration);
// One tick of every animation; finished ones are removed with their interpolation entry.
void animatevalues();
// The animation entry driving a value, or -1.
int animationfind(const int32* target);

// Adds a value to the interpolation list unless it is there or the list is full; 1 when added.
int interpadd(int32* target);
// Removes a value from the non-permanent part of the list (the last entry takes its place).
void interpremove(const int32* target);
// Makes every entry so far permanent (the end of map preparation).
void interpmarkpermanent();
// Empties both lists.
void animvaluesreset();
// Copies every listed value to its previous copy (once per tick, before the tick moves them).
void interpsaveprevious();
// Replaces every listed value by its value at a tick fraction (0..65536) and keeps the true
// one; interprestore puts the true values back. Every apply is followed by one restore.
void interpapply(int32 fraction);
void interprestore();

// World values by reference, and a 32-bit code for a reference that a saved game can store:
// kind in bits 28-31 (1 ceiling, 2 floor, 3 wall x, 4 wall y, 5 sprite x), index below.
int32* sectorceilref(int s);
int32* sectorfloorref(int s);
int32* wallxref(int w);
int32* wallyref(int w);
int32* spritexref(int i);
int32 valuerefcode(const int32* target);
// The reference for a code; null for a code that names nothing.
int32* valuerefdecode(int32 code);
