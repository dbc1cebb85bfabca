// Reading a saved game: the whole file decoded into an image of its items and checked there
// (every stream, the file's exact end, the counts, the world's links and bounds, every
// reference into the tables), and then compared with the game in play, all before anything of
// the game is touched.
#pragma once

#include <vector>

#include "engine/start/mapload.h"
#include "game/loop/savestate.h"

// Largest magnitude of a coordinate or height a saved world may hold: the bound the engine's
// arithmetic is built for, the one the map loader holds maps to.
constexpr int32 SAVE_VALUE_LIMIT = MAP_VALUE_LIMIT;

// Bounds of the clock and of the timers that count in its units (about 89 days of play), and of
// the speeds and rates the game adds up tick after tick: far beyond what play reaches, and far
// enough from overflowing.
constexpr int32 SAVE_CLOCK_LIMIT = 1 << 30;
constexpr int32 SAVE_RATE_LIMIT = 1 << 24;

// A saved game larger than this is not one the writer can make.
constexpr int64 SAVE_FILE_LIMIT = 8 << 20;

// Every item's records as the file holds them (after the delta coding is undone).
struct SaveImage {
    std::vector<uint8> bytes;
    int64 offset[STATE_ITEMS + 1];
    int32 count[STATE_ITEMS + 1];
    int64 end[STATE_ITEMS + 1]; // the byte of the file just past the item's stream
    int items;                  // items read (all of them once the image is whole)
};

// Why a file is refused: a line fit for the player. `damaged` is false when the file is sound
// but belongs to another game (other players, another map).
struct SaveFault {
    char text[160];
    bool damaged;
};

inline const uint8* saveitem(const SaveImage& img, int item) {
    return img.bytes.data() + img.offset[item];
}
inline int32 savevalue(const SaveImage& img, int item, int32 k) {
    return staterecord(item, saveitem(img, item), k);
}

// Decodes every stream of the file in order into the image: 0, or -1 with the fault (the
// image then holds the items before the damaged one).
int savedecode(const uint8* file, int64 length, SaveImage& img, SaveFault& fault);
// Checks a decoded image on its own: counts within the capacities, the world's links and
// coordinate bounds, the sprite lists, and every reference of the players and the effect
// tables. 0, or -1 with the fault.
int savecheck(const SaveImage& img, SaveFault& fault);
// The checks of the world tables and sprite lists (part of savecheck).
int saveworldcheck(const SaveImage& img, SaveFault& fault);
// Compares a checked image with the game in play: the same players and connection list, the
// same map (name and structure), the same shade tables. 0, or -1 with the fault.
int savematches(const SaveImage& img, SaveFault& fault);
// savedecode and savecheck.
int saveread(const uint8* file, int64 length, SaveImage& img, SaveFault& fault);

// Sets the fault's text (printf style).
void savefault(SaveFault& fault, bool damaged, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Points of a swinging door's leaf: the loop from its hinge wall, or 0 when the walls do not
// form one of at most SWINGDOOR_POINTS points inside the door's sector.
int32 saveleafpoints(const Sector* sects, int32 nsectors, const Wall* wls, int32 nwalls, int16 sector,
                     const int16* leaf);
