// The game's state blocks: one table naming every piece of state a saved game holds, in the
// file's order, with where it lives in memory and how its records are laid out. The writer,
// the reader, the world hash and the sync check all walk this table, so what is saved, what is
// loaded and what two machines compare can never drift apart.
#pragma once

#include <vector>

#include "game/loop/input.h"

// Item numbers, in the order of the file (1-based, as a reader of the format counts them).
enum StateItem : int {
    SI_PLAYER_COUNT = 1,
    SI_MY_PLAYER,
    SI_CONNECT_HEAD,
    SI_CONNECT_NEXT,
    SI_X, // per player from here to SI_RESERVED_28
    SI_Y,
    SI_Z,
    SI_HORIZON,
    SI_ZOOM,
    SI_VEL_Z,
    SI_ANGLE,
    SI_SECTOR,
    SI_PREV_SECTOR,
    SI_BODY,
    SI_DEATHS,
    SI_LAST_FIRE,
    SI_HEALTH,
    SI_AMMO_G,
    SI_AMMO_M,
    SI_AMMO_B,
    SI_FLIGHT_DEADLINE,
    SI_PREV_BUTTONS,
    SI_VIEW_MODE,
    SI_MOVING,
    SI_RESERVED_25,
    SI_RESERVED_26,
    SI_RESERVED_27,
    SI_RESERVED_28,
    SI_NUM_SECTORS, // 29
    SI_SECTORS,
    SI_NUM_WALLS,
    SI_WALLS,
    SI_SPRITES,
    SI_SECTOR_HEAD,
    SI_PREV_IN_SECTOR,
    SI_NEXT_IN_SECTOR,
    SI_STATUS_HEAD,
    SI_PREV_IN_STATUS,
    SI_NEXT_IN_STATUS,
    SI_ACC_FWD, // 40
    SI_ACC_SIDE,
    SI_ACC_TURN,
    SI_WEAPON,
    SI_LOCAL_FWD,
    SI_SENT_FWD,
    SI_LOCAL_SIDE,
    SI_SENT_SIDE,
    SI_LOCAL_TURN,
    SI_SENT_TURN,
    SI_LOCAL_BUTTONS,
    SI_SENT_BUTTONS,
    SI_KEYPAD_WEAPON,
    SI_KEYPAD_PACKET,
    SI_CURRENT_INPUT,
    SI_LAST_SENT,
    SI_MAP_NAME,
    SI_VIEW_PLAYER,
    SI_MOUSE_BUTTONS,
    SI_BRIGHTNESS,
    SI_NEAR_SECTOR, // 60
    SI_NEAR_WALL,
    SI_NEAR_SPRITE,
    SI_GAME_CLOCK,
    SI_RESERVED_64,
    SI_NEAR_DISTANCE,
    SI_SPIN_SPRITES,
    SI_SPIN_COUNT,
    SI_WARP_SECTORS,
    SI_WARP_COUNT,
    SI_SCROLL_SECTORS, // 70
    SI_SCROLL_COUNT,
    SI_VSCROLL_WALLS,
    SI_VSCROLL_COUNT,
    SI_SLIME_SECTORS,
    SI_SLIME_COUNT,
    SI_PLATFORM_SECTOR,
    SI_PLATFORM_STEP_X,
    SI_PLATFORM_STEP_Y,
    SI_PLATFORM_COUNT,
    SI_PLATFORM_LOW_X, // 80
    SI_PLATFORM_LOW_Y,
    SI_PLATFORM_HIGH_X,
    SI_PLATFORM_HIGH_Y,
    SI_PLATFORM_BASE_Z,
    SI_DOOR_COUNT,
    SI_DOOR_WALLS,
    SI_DOOR_SECTOR,
    SI_DOOR_OPEN_ANGLE,
    SI_DOOR_CLOSED_ANGLE,
    SI_DOOR_SPEED, // 90
    SI_DOOR_ANGLE,
    SI_DOOR_VELOCITY,
    SI_DOOR_START_X,
    SI_DOOR_START_Y,
    SI_ROTATOR_SECTOR,
    SI_ROTATOR_ANGLE,
    SI_ROTATOR_COUNT,
    SI_ROTATOR_START_X,
    SI_ROTATOR_START_Y,
    SI_ROTATOR_CENTRE_X, // 100
    SI_ROTATOR_CENTRE_Y,
    SI_TRAIN_SECTORS,
    SI_TRAIN_SECTOR_COUNT,
    SI_TRAIN_COUNT,
    SI_TRAIN_STOPS,
    SI_TRAIN_STOP_COUNT,
    SI_TRAIN_BOX_X1,
    SI_TRAIN_BOX_Y1,
    SI_TRAIN_BOX_X2,
    SI_TRAIN_BOX_Y2, // 110
    SI_TRAIN_POSITION,
    SI_TRAIN_GOAL,
    SI_TRAIN_VELOCITY,
    SI_TRAIN_WAIT,
    SI_FAUCET_WALL,
    SI_WATER_TIMER,
    SI_SLIME_TIMER,
    SI_ANIM_TARGET,
    SI_ANIM_GOAL,
    SI_ANIM_VELOCITY, // 120
    SI_ANIM_ACCELERATION,
    SI_ANIM_COUNT,
    SI_CLOCKTICKS,
    SI_FRAME_COUNT,
    SI_RANDOM_SEED,
    SI_NUM_SHADES,
    SI_VIS_LEVEL,
    SI_SKY_VIS_LEVEL,
    SI_SKY_MODE,
    SI_SKY_Y_OFFSET, // 130
    SI_SKY_TILE_OFFSETS,
    SI_SKY_TILE_BITS,
    SI_MIRROR_COUNT,
    SI_MIRROR_WALLS,
    SI_MIRROR_SECTORS, // 135
    STATE_ITEMS = SI_MIRROR_SECTORS
};

// What a block is to the rest of the game.
constexpr uint8 STATE_SHARED = 1;  // every machine of a game holds the same: the world hash covers it
constexpr uint8 STATE_TARGETS = 2; // pointers to world values, stored as their reference codes
constexpr uint8 STATE_SYNC = 4;    // its low byte is what the sync check sends after each tick
constexpr uint8 STATE_SPRITES = 8; // the sprite table: a free record keeps its last occupant's bytes

// One block: `count` records of `size` bytes in the file. Record k lives in memory at
// address + (k / group) * group_stride + (k % group) * stride; the slots of a group from
// `group_used` on have no place in memory and are stored as zeros. A value narrower in the file
// than in memory (memsize > size) is sign-extended when it is loaded. A table whose entries are
// in use up to a count names that count's item (used_item): the world hash leaves out the
// entries past it, which hold whatever an earlier map or game left there and are never read.
struct StateBlock {
    const char* name;
    void* address; // null: a reserved block, stored as zeros
    int32 size;
    int32 count;      // for a counted block: the most records it may hold
    int32 count_item; // nonzero: the number of records is the value of that item
    int32 stride;
    int32 group, group_used, group_stride; // group 0: one run of records
    int32 memsize;
    uint8 flags;
    int32 used_item; // nonzero: entries in use = that item's value (records per entry: group, or 1)
};

// The table, indexed by item number (entry 0 unused).
extern const StateBlock state_blocks[STATE_ITEMS + 1];

// The packets of the local players live in latest_input at their players' slots; the table
// names these two copies, which statelocalgather fills before a save and statelocalscatter
// puts back after a load.
extern InputPacket state_local_packet, state_keypad_packet;
void statelocalgather();
void statelocalscatter();

// Records of an item in memory now (its count item read for a counted one, within the block's
// capacity).
int32 statecount(int item);
// The file bytes of `count` records of an item from memory (size × count bytes).
void stategather(int item, int32 count, uint8* out);
// Puts `count` records of file bytes back in memory.
void statescatter(int item, int32 count, const uint8* in);
// Little-endian signed value of record k of file bytes of an item.
int32 staterecord(int item, const uint8* bytes, int32 k);

// 64-bit hash of the shared blocks as the file holds them, their entries in use only; with
// everything = true, of every block and every record.
uint64 statehash(bool everything);
// The byte the sync check records after a tick.
uint8 statesyncbyte();
