// Animated values (doors, sliding halves) and the interpolation list of moving values.
#include "game/sectors/animvalue.h"

#include <cstddef>

#include "game/loop/interp.h"

// Moves world values toward goals tick by tick and lets frames be drawn between ticks.
// valueanimate enters a value in both lists, animatevalues steps it and drops it from both at its
// goal, though permanent interpolation entries stay. Within a tick, interpsaveprevious has to run
// before the values move; around a drawn frame, interpapply puts blended values into the world
// tables and interprestore takes them out again. Both lists are unordered beyond the permanent
// front part, since removal fills the gap with the last entry.
Animation animations[ANIMATION_LIMIT];
int32 animation_count;
InterpValue interp_values[INTERPOLATION_LIMIT];
int32 interp_count;
int32 interp_permanent;

namespace {

// The world tables are aligned and every referenced field sits on a 4-byte offset, so these
// pointers are aligned even though the records are packed.
int32* fieldref(void* record, size_t offset) {
    return reinterpret_cast<int32*>(static_cast<char*>(record) + offset);
}

int interpfind(const int32* target, int from) {
    for (int i = from; i < interp_count; i++)
        if (interp_values[i].target == target) return i;
    return -1;
}

} // namespace

int32* sectorceilref(int s) {
    return fieldref(&sectors[s], offsetof(Sector, ceil_z));
}
int32* sectorfloorref(int s) {
    return fieldref(&sectors[s], offsetof(Sector, floor_z));
}
int32* wallxref(int w) {
    return fieldref(&walls[w], offsetof(Wall, x));
}
int32* wallyref(int w) {
    return fieldref(&walls[w], offsetof(Wall, y));
}
int32* spritexref(int i) {
    return fieldref(&sprites[i], offsetof(Sprite, x));
}

int32 valuerefcode(const int32* t) {
    const char* p = reinterpret_cast<const char*>(t);
    const char* sb = reinterpret_cast<const char*>(sectors);
    const char* wb = reinterpret_cast<const char*>(walls);
    const char* pb = reinterpret_cast<const char*>(sprites);
    // The table is found by address range; the division then gives the record and the remainder
    // the field. The ceiling of sector 12 becomes 0x1000000C, and a pointer to any other field
    // falls through to 0.
    if (p >= sb && p < sb + sizeof(sectors)) {
        const ptrdiff_t d = p - sb;
        const int32 i = (int32)(d / (ptrdiff_t)sizeof(Sector)), o = (int32)(d % (ptrdiff_t)sizeof(Sector));
        if (o == (int32)offsetof(Sector, ceil_z)) return (1 << 28) | i;
        if (o == (int32)offsetof(Sector, floor_z)) return (2 << 28) | i;
    } else if (p >= wb && p < wb + sizeof(walls)) {
        const ptrdiff_t d = p - wb;
        const int32 i = (int32)(d / (ptrdiff_t)sizeof(Wall)), o = (int32)(d % (ptrdiff_t)sizeof(Wall));
        if (o == (int32)offsetof(Wall, x)) return (3 << 28) | i;
        if (o == (int32)offsetof(Wall, y)) return (4 << 28) | i;
    } else if (p >= pb && p < pb + sizeof(sprites)) {
        const ptrdiff_t d = p - pb;
        const int32 i = (int32)(d / (ptrdiff_t)sizeof(Sprite)), o = (int32)(d % (ptrdiff_t)sizeof(Sprite));
        if (o == (int32)offsetof(Sprite, x)) return (5 << 28) | i;
    }
    // Kinds start at 1, so 0 never names a value, and valuerefdecode turns it into null.
    return 0;
}

int32* valuerefdecode(int32 code) {
    // The unsigned shift keeps a code with its top bit set from giving a negative kind; the mask
    // keeps the index from being negative.
    const int32 kind = (int32)((uint32)code >> 28), i = code & 0x0FFFFFFF;
    switch (kind) {
    case 1: return i < SECTOR_LIMIT ? sectorceilref(i) : nullptr;
    case 2: return i < SECTOR_LIMIT ? sectorfloorref(i) : nullptr;
    case 3: return i < WALL_LIMIT ? wallxref(i) : nullptr;
    case 4: return i < WALL_LIMIT ? wallyref(i) : nullptr;
    case 5: return i < SPRITE_LIMIT ? spritexref(i) : nullptr;
    default: return nullptr;
    }
}

int animationfind(const int32* target) {
    for (int i = 0; i < animation_count; i++)
        if (animations[i].target == target) return i;
    return -1;
}

int interpadd(int32* target) {
    if (interp_count >= INTERPOLATION_LIMIT || interpfind(target, 0) >= 0) return 0;
    // Starting all copies at the current value keeps a newly listed value from jumping in the next
    // frame.
    interp_values[interp_count++] = {target, *target, *target};
    return 1;
}

void interpremove(const int32* target) {
    // The search starts after the permanent entries, so a request to remove one of those does
    // nothing.
    const int i = interpfind(target, interp_permanent);
    if (i < 0) return;
    interp_values[i] = interp_values[--interp_count];
}

void interpmarkpermanent() {
    interp_permanent = interp_count;
}

void animvaluesreset() {
    animation_count = 0;
    interp_count = 0;
    interp_permanent = 0;
}

int valueanimate(int32* target, int32 goal, int32 velocity, int32 acceleration) {
    int i = animationfind(target);
    if (i < 0) {
        // Checked before anything is changed, so a failed call leaves both lists as they were.
        if (animation_count >= ANIMATION_LIMIT) return -1;
        i = animation_count++;
    }
    // The result is ignored: with a full interpolation list the value still animates, only without
    // in-between positions.
    interpadd(target);
    animations[i] = {target, goal, velocity, acceleration};
    return i;
}

void animatevalues() {
    // Runs backward because a finished entry is replaced by the last one, which has then already
    // had its step; going forward would skip it.
    for (int i = animation_count - 1; i >= 0; i--) {
        Animation& a = animations[i];
        int64 v = *a.target;
        if (v < a.goal) {
            // A step is three times the velocity. From 0 to a goal of 100 with velocity and
            // acceleration 6, the value goes 18, 54, then 108 cut to 100.
            v += 3 * (int64)a.velocity;
            if (v > a.goal) v = a.goal;
        } else {
            v -= 3 * (int64)a.velocity;
            if (v < a.goal) v = a.goal;
        }
        a.velocity += a.acceleration;
        *a.target = (int32)v;
        if (v == a.goal) {
            // Has to come before the next line, which overwrites the entry that a refers to.
            interpremove(a.target);
            animations[i] = animations[--animation_count];
        }
    }
}

void interpsaveprevious() {
    for (int i = 0; i < interp_count; i++) interp_values[i].previous = *interp_values[i].target;
}

void interpapply(int32 fraction) {
    for (int i = 0; i < interp_count; i++) {
        InterpValue& v = interp_values[i];
        // A second apply without a restore would store the blended value here as the true one.
        v.saved = *v.target;
        *v.target = interpvalue(v.previous, v.saved, fraction);
    }
}

void interprestore() {
    // The list must be the same as at the apply: an entry removed in between would leave its
    // blended value in the world.
    for (int i = interp_count - 1; i >= 0; i--) *interp_values[i].target = interp_values[i].saved;
}
