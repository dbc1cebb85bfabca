// The table of the game's state blocks and the walks over it: gathering a block's records from
// memory in the file's layout, putting them back, the world hash and the sync byte.
#include "game/loop/savestate.h"

#include <cstring>

#include "engine/render/render.h"
#include "engine/geometry/geometry.h"
#include "engine/world/tables.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "net/net.h"
#include "platform/platform.h"

// Moves the game's state between scattered memory and one fixed byte layout, and hashes it. Each
// table entry gives a block's address, strides and record size; recordplace turns a record number
// into a place in memory, and stategather and statescatter copy along it in opposite directions.
// statecount settles how many records an item has at the moment, and statehash and statesyncbyte
// read through the same entries, so a changed entry alters the saved layout and usually the hash
// too. The two packets here are staging copies: statelocalgather must fill them before their items
// are gathered, and statelocalscatter carries them back after their items are scattered.
InputPacket state_local_packet, state_keypad_packet;

namespace {

// A block of `count` records at `first`, `stride` bytes apart. The record size is the file's;
// the type's size must match, or be wider for the few values the file stores narrower.
template <int N, class T>
constexpr StateBlock field(const char* name, T* first, int32 count, int32 stride, uint8 flags) {
    // The real width goes into memsize. When it exceeds N the block fails contiguous, so its
    // records go one at a time and are narrowed on gathering and widened on scattering.
    static_assert(sizeof(T) >= N);
    return StateBlock{name, first, N, count, 0, stride, 0, 0, 0, (int32)sizeof(T), flags, 0};
}
template <int N, class T> constexpr StateBlock one(const char* name, T* v, uint8 flags) {
    // The stride of N may be smaller than the type, which does no harm: with one record, k is 0
    // and the stride is multiplied by zero.
    return field<N>(name, v, 1, N, flags);
}
template <int N, class T> constexpr StateBlock array(const char* name, T* first, int32 count, uint8 flags) {
    // Exact size and a stride of N mean the records touch in memory just as they do in the file,
    // so these blocks can be moved with a single memcpy.
    static_assert(sizeof(T) == N);
    return field<N>(name, first, count, N, flags);
}
template <int N, class T> constexpr StateBlock perplayer(const char* name, T* first) {
    static_assert(sizeof(T) == N);
    // The stride is the whole Player, so stepping from player 0's member lands on the same member
    // of the next player. The file thus holds one field for all PLAYER_LIMIT players, then the
    // next field, whatever the number of players in the game.
    return field<N>(name, first, PLAYER_LIMIT, sizeof(Player), STATE_SHARED);
}
// Records in groups of `group` file slots, `used` of them held in memory per group.
template <int N, class T>
constexpr StateBlock grouped(const char* name, T* first, int32 groups, int32 group, int32 used,
                             int32 group_stride) {
    // The file's group may be wider than the array in memory. With group 8 and used 4, slots 0 to
    // 3 of each group are real, and slots 4 to 7 are written as zeros and ignored when read back.
    // The entry's count is in slots, groups times group, not in groups.
    static_assert(sizeof(T) == N);
    return StateBlock{name, first, N, groups * group, 0, N, group, used, group_stride, N, STATE_SHARED, 0};
}
// A block whose number of records is the value of item `by`.
template <int N, class T>
constexpr StateBlock counted(const char* name, T* first, int32 capacity, int by, int32 stride) {
    static_assert(sizeof(T) == N);
    // Here the count field is the capacity, the upper bound statecount clamps to, and `by` names
    // the item that holds the actual number.
    return StateBlock{name, first, N, capacity, by, stride, 0, 0, 0, N, STATE_SHARED, 0};
}
constexpr StateBlock reserved(const char* name, int32 size, int32 count) {
    // The null address marks bytes that exist in the file alone: gathering writes zeros for them,
    // scattering passes over them, and their place keeps the later items where they are.
    return StateBlock{name, nullptr, size, count, 0, size, 0, 0, 0, size, STATE_SHARED, 0};
}

// LOCAL is simply the absence of STATE_SHARED. Such items are still written to the file, but
// statehash(false) leaves them out, since they may differ between the machines of one game.
constexpr uint8 SHARED = STATE_SHARED, LOCAL = 0;

// The block's entries are in use up to the value of item `by`.
constexpr StateBlock used(StateBlock b, int by) {
    // This limits the shared hash alone. The number of records stays the full capacity, so the
    // saved file also carries the entries past the count.
    b.used_item = by;
    return b;
}

} // namespace

// The animation list's targets are stored as the reference codes of valuerefcode (kind in bits
// 28-31: 1 a sector's ceiling, 2 its floor, 3 a wall's x, 4 its y; the record number below);
// 0 stands for no target.
constexpr StateBlock state_blocks[STATE_ITEMS + 1] = {
    {},
    one<4>("player count", &player_count, SHARED),
    one<4>("local player", &my_player, LOCAL),
    one<4>("connection head", &connect_head, SHARED),
    array<4>("connection list", connect_next, PLAYER_LIMIT, SHARED),
    perplayer<4>("player x", &players[0].x),
    perplayer<4>("player y", &players[0].y),
    perplayer<4>("player z", &players[0].z),
    perplayer<4>("player horizon", &players[0].horizon),
    perplayer<4>("player map zoom", &players[0].zoom),
    perplayer<4>("player vertical velocity", &players[0].vel_z),
    perplayer<2>("player angle", &players[0].angle),
    perplayer<2>("player sector", &players[0].sector),
    perplayer<2>("player previous sector", &players[0].prev_sector),
    perplayer<2>("player body sprite", &players[0].body),
    perplayer<2>("player deaths", &players[0].deaths),
    perplayer<4>("player last fire time", &players[0].last_fire),
    perplayer<4>("player health", &players[0].health),
    perplayer<2>("player ammo G", &players[0].ammo_g),
    perplayer<2>("player ammo M", &players[0].ammo_m),
    perplayer<2>("player ammo B", &players[0].ammo_b),
    perplayer<4>("player flight deadline", &players[0].flight_deadline),
    perplayer<2>("player previous buttons", &players[0].prev_buttons),
    perplayer<1>("player view mode", &players[0].view_mode),
    perplayer<1>("player moving flag", &players[0].moving),
    reserved("reserved per player", 2, PLAYER_LIMIT),
    reserved("reserved per player", 2, PLAYER_LIMIT),
    reserved("reserved per player", 4, PLAYER_LIMIT),
    reserved("reserved per player", 4, PLAYER_LIMIT),
    one<2>("sector count", &num_sectors, SHARED),
    counted<40>("sectors", sectors, SECTOR_LIMIT, SI_NUM_SECTORS, sizeof(Sector)),
    one<2>("wall count", &num_walls, SHARED),
    counted<32>("walls", walls, WALL_LIMIT, SI_NUM_WALLS, sizeof(Wall)),
    array<44>("sprites", sprites, SPRITE_LIMIT, STATE_SHARED | STATE_SPRITES),
    array<2>("sector list heads", sector_sprite_head, SECTOR_LIMIT + 1, SHARED),
    array<2>("sector list previous links", prev_in_sector, SPRITE_LIMIT, SHARED),
    array<2>("sector list next links", next_in_sector, SPRITE_LIMIT, SHARED),
    array<2>("status list heads", status_sprite_head, STATUS_LIMIT + 1, SHARED),
    array<2>("status list previous links", prev_in_status, SPRITE_LIMIT, SHARED),
    array<2>("status list next links", next_in_status, SPRITE_LIMIT, SHARED),
    one<4>("local forward accumulator", &local_acc.fwd, LOCAL),
    one<4>("local sideways accumulator", &local_acc.side, LOCAL),
    one<4>("local turning accumulator", &local_acc.turn, LOCAL),
    one<4>("local selected weapon", &selected_weapon, LOCAL),
    one<1>("local packet forward", &state_local_packet.move_fwd, LOCAL),
    one<1>("last-sent packet forward", &last_sent_local.move_fwd, LOCAL),
    one<1>("local packet sideways", &state_local_packet.move_side, LOCAL),
    one<1>("last-sent packet sideways", &last_sent_local.move_side, LOCAL),
    one<1>("local packet turning", &state_local_packet.move_turn, LOCAL),
    one<1>("last-sent packet turning", &last_sent_local.move_turn, LOCAL),
    one<2>("local packet buttons", &state_local_packet.buttons, LOCAL),
    one<2>("last-sent packet buttons", &last_sent_local.buttons, LOCAL),
    one<4>("second local player's weapon", &keypad_weapon, LOCAL),
    one<6>("second local player's packet", &state_keypad_packet, LOCAL),
    array<6>("current input", current_input, PLAYER_LIMIT, SHARED),
    array<6>("last-sent master packets", last_sent, PLAYER_LIMIT, LOCAL),
    array<1>("map name", map_name, MAP_NAME_SIZE, SHARED),
    one<2>("viewed player", &view_player, LOCAL),
    one<2>("previous mouse buttons", &mouse_buttons_prev, LOCAL),
    one<2>("brightness", &brightness, LOCAL),
    one<2>("nearby-tag sector", &near_sector, SHARED),
    one<2>("nearby-tag wall", &near_wall, SHARED),
    one<2>("nearby-tag sprite", &near_sprite, SHARED),
    one<4>("game clock", &game_clock, SHARED),
    reserved("reserved", 4, 1),
    one<4>("nearby-tag distance", &near_distance, SHARED),
    used(array<2>("spinning sprites", spin_sprites, SPIN_LIMIT, SHARED), SI_SPIN_COUNT),
    one<2>("spinning sprite count", &spin_count, SHARED),
    used(array<2>("warp sectors", warp_sectors, WARP_LIMIT, SHARED), SI_WARP_COUNT),
    one<2>("warp sector count", &warp_count, SHARED),
    used(array<2>("scrolling-wall sectors", scroll_sectors, SCROLLSECTOR_LIMIT, SHARED), SI_SCROLL_COUNT),
    one<2>("scrolling-wall sector count", &scroll_sector_count, SHARED),
    used(array<2>("vertically scrolling walls", vscroll_walls, VSCROLL_LIMIT, SHARED), SI_VSCROLL_COUNT),
    one<2>("vertically scrolling wall count", &vscroll_count, SHARED),
    used(array<2>("slime-floor sectors", slime_sectors, SLIME_LIMIT, SHARED), SI_SLIME_COUNT),
    one<2>("slime-floor sector count", &slime_count, SHARED),
    used(field<2>("platform sectors", &platforms[0].sector, PLATFORM_LIMIT, sizeof(Platform), SHARED),
         SI_PLATFORM_COUNT),
    used(field<2>("platform x steps", &platforms[0].step_x, PLATFORM_LIMIT, sizeof(Platform), SHARED),
         SI_PLATFORM_COUNT),
    used(field<2>("platform y steps", &platforms[0].step_y, PLATFORM_LIMIT, sizeof(Platform), SHARED),
         SI_PLATFORM_COUNT),
    one<2>("platform count", &platform_count, SHARED),
    used(field<4>("platform lowest x", &platforms[0].low_x, PLATFORM_LIMIT, sizeof(Platform), SHARED),
         SI_PLATFORM_COUNT),
    used(field<4>("platform lowest y", &platforms[0].low_y, PLATFORM_LIMIT, sizeof(Platform), SHARED),
         SI_PLATFORM_COUNT),
    used(field<4>("platform highest x", &platforms[0].high_x, PLATFORM_LIMIT, sizeof(Platform), SHARED),
         SI_PLATFORM_COUNT),
    used(field<4>("platform highest y", &platforms[0].high_y, PLATFORM_LIMIT, sizeof(Platform), SHARED),
         SI_PLATFORM_COUNT),
    used(field<4>("platform base floor heights", &platforms[0].base_z, PLATFORM_LIMIT, sizeof(Platform),
                  SHARED),
         SI_PLATFORM_COUNT),
    one<2>("swinging door count", &swing_door_count, SHARED),
    used(grouped<2>("swinging door walls", &swing_doors[0].walls[0], SWINGDOOR_LIMIT, SWINGDOOR_POINTS,
                    SWINGDOOR_POINTS, sizeof(SwingDoor)),
         SI_DOOR_COUNT),
    used(
        field<2>("swinging door sectors", &swing_doors[0].sector, SWINGDOOR_LIMIT, sizeof(SwingDoor), SHARED),
        SI_DOOR_COUNT),
    used(field<2>("swinging door open angles", &swing_doors[0].open_angle, SWINGDOOR_LIMIT, sizeof(SwingDoor),
                  SHARED),
         SI_DOOR_COUNT),
    used(field<2>("swinging door closed angles", &swing_doors[0].closed_angle, SWINGDOOR_LIMIT,
                  sizeof(SwingDoor), SHARED),
         SI_DOOR_COUNT),
    used(field<2>("swinging door directions", &swing_doors[0].speed, SWINGDOOR_LIMIT, sizeof(SwingDoor),
                  SHARED),
         SI_DOOR_COUNT),
    used(field<2>("swinging door angles", &swing_doors[0].angle, SWINGDOOR_LIMIT, sizeof(SwingDoor), SHARED),
         SI_DOOR_COUNT),
    used(field<2>("swinging door angular velocities", &swing_doors[0].velocity, SWINGDOOR_LIMIT,
                  sizeof(SwingDoor), SHARED),
         SI_DOOR_COUNT),
    used(grouped<4>("swinging door start x", &swing_doors[0].start_x[0], SWINGDOOR_LIMIT, 8, SWINGDOOR_POINTS,
                    sizeof(SwingDoor)),
         SI_DOOR_COUNT),
    used(grouped<4>("swinging door start y", &swing_doors[0].start_y[0], SWINGDOOR_LIMIT, 8, SWINGDOOR_POINTS,
                    sizeof(SwingDoor)),
         SI_DOOR_COUNT),
    used(field<2>("rotating sectors", &rotators[0].sector, ROTATOR_LIMIT, sizeof(Rotator), SHARED),
         SI_ROTATOR_COUNT),
    used(field<2>("rotating sector angles", &rotators[0].angle, ROTATOR_LIMIT, sizeof(Rotator), SHARED),
         SI_ROTATOR_COUNT),
    one<2>("rotating sector count", &rotator_count, SHARED),
    used(grouped<4>("rotating sector start x", &rotators[0].start_x[0], ROTATOR_LIMIT, ROTATOR_POINTS,
                    ROTATOR_POINTS, sizeof(Rotator)),
         SI_ROTATOR_COUNT),
    used(grouped<4>("rotating sector start y", &rotators[0].start_y[0], ROTATOR_LIMIT, ROTATOR_POINTS,
                    ROTATOR_POINTS, sizeof(Rotator)),
         SI_ROTATOR_COUNT),
    used(field<4>("rotating sector centre x", &rotators[0].centre_x, ROTATOR_LIMIT, sizeof(Rotator), SHARED),
         SI_ROTATOR_COUNT),
    used(field<4>("rotating sector centre y", &rotators[0].centre_y, ROTATOR_LIMIT, sizeof(Rotator), SHARED),
         SI_ROTATOR_COUNT),
    used(grouped<2>("train sector lists", &trains[0].sectors[0], TRAIN_LIMIT, TRAIN_SECTORS, TRAIN_SECTORS,
                    sizeof(Train)),
         SI_TRAIN_COUNT),
    used(field<2>("train sector list lengths", &trains[0].sector_count, TRAIN_LIMIT, sizeof(Train), SHARED),
         SI_TRAIN_COUNT),
    one<2>("train count", &train_count, SHARED),
    used(grouped<4>("train stops", &trains[0].stops[0], TRAIN_LIMIT, TRAIN_STOPS, TRAIN_STOPS, sizeof(Train)),
         SI_TRAIN_COUNT),
    used(field<4>("train stop counts", &trains[0].stop_count, TRAIN_LIMIT, sizeof(Train), SHARED),
         SI_TRAIN_COUNT),
    used(field<4>("train box lowest x", &trains[0].box_x1, TRAIN_LIMIT, sizeof(Train), SHARED),
         SI_TRAIN_COUNT),
    used(field<4>("train box lowest y", &trains[0].box_y1, TRAIN_LIMIT, sizeof(Train), SHARED),
         SI_TRAIN_COUNT),
    used(field<4>("train box highest x", &trains[0].box_x2, TRAIN_LIMIT, sizeof(Train), SHARED),
         SI_TRAIN_COUNT),
    used(field<4>("train box highest y", &trains[0].box_y2, TRAIN_LIMIT, sizeof(Train), SHARED),
         SI_TRAIN_COUNT),
    used(field<4>("train positions", &trains[0].position, TRAIN_LIMIT, sizeof(Train), SHARED),
         SI_TRAIN_COUNT),
    used(field<4>("train goal stops", &trains[0].goal, TRAIN_LIMIT, sizeof(Train), SHARED), SI_TRAIN_COUNT),
    used(field<4>("train velocities", &trains[0].velocity, TRAIN_LIMIT, sizeof(Train), SHARED),
         SI_TRAIN_COUNT),
    used(field<4>("train wait timers", &trains[0].wait, TRAIN_LIMIT, sizeof(Train), SHARED), SI_TRAIN_COUNT),
    perplayer<2>("player faucet wall", &players[0].faucet_wall),
    perplayer<2>("player water timer", &players[0].water_timer),
    perplayer<2>("player slime timer", &players[0].slime_timer),
    used(StateBlock{"animation targets", &animations[0].target, 4, ANIMATION_LIMIT, 0, sizeof(Animation), 0,
                    0, 0, sizeof(int32*), STATE_SHARED | STATE_TARGETS, 0},
         SI_ANIM_COUNT),
    used(field<4>("animation goals", &animations[0].goal, ANIMATION_LIMIT, sizeof(Animation), SHARED),
         SI_ANIM_COUNT),
    used(
        field<4>("animation velocities", &animations[0].velocity, ANIMATION_LIMIT, sizeof(Animation), SHARED),
        SI_ANIM_COUNT),
    used(field<4>("animation accelerations", &animations[0].acceleration, ANIMATION_LIMIT, sizeof(Animation),
                  SHARED),
         SI_ANIM_COUNT),
    one<4>("animation count", &animation_count, SHARED),
    one<4>("timer count", &clockticks, LOCAL),
    one<4>("frame count", &frame_count, LOCAL),
    one<4>("random seed", &random_seed, STATE_SHARED | STATE_SYNC),
    one<2>("shade count", &num_shades, SHARED),
    one<4>("visibility", &vis_level, LOCAL),
    one<4>("sky visibility", &sky_vis_level, LOCAL),
    one<1>("sky mode", &sky_mode, LOCAL),
    one<4>("sky y offset", &sky_y_offset, LOCAL),
    array<2>("sky tile offsets", sky_tile_offsets, SKY_TILE_OFFSET_LIMIT, LOCAL),
    one<2>("sky tile bits", &sky_tile_bits, LOCAL),
    one<2>("mirror count", &mirror_count, SHARED),
    counted<2>("mirror walls", &mirrors[0].wall, MIRROR_LIMIT, SI_MIRROR_COUNT, sizeof(Mirror)),
    counted<2>("mirror sectors", &mirrors[0].sector, MIRROR_LIMIT, SI_MIRROR_COUNT, sizeof(Mirror)),
};

// The entries stand in the file's order: every item is named, and the counted ones follow their
// count items.
static_assert([] {
    // A table with too few entries ends in empty ones, whose null name fails here. A count item
    // must have a lower number than the item it sizes, so that going through the file in order
    // meets the count first; 0, for a fixed count, passes because i starts at 1. The used_item
    // links are free of this rule: the spinning sprites stand before their count, which is
    // harmless because statehash reads it from memory.
    for (int i = 1; i <= STATE_ITEMS; i++)
        if (!state_blocks[i].name || state_blocks[i].count_item >= i) return false;
    return state_blocks[SI_SECTORS].count_item == SI_NUM_SECTORS &&
           state_blocks[SI_WALLS].count_item == SI_NUM_WALLS &&
           state_blocks[SI_MIRROR_WALLS].count_item == SI_MIRROR_COUNT &&
           state_blocks[SI_MIRROR_SECTORS].count_item == SI_MIRROR_COUNT &&
           state_blocks[SI_SPRITES].size == 44 && state_blocks[SI_ANIM_TARGET].count == ANIMATION_LIMIT &&
           state_blocks[SI_MAP_NAME].count == 80;
}());

namespace {

// The keypad player of a two-player game on one machine, or -1.
int32 keypadplayer() {
    // The range test on my_player comes before it is used as an index into connect_next.
    if (multiplayer || player_count < 2 || my_player < 0 || my_player >= PLAYER_LIMIT) return -1;
    // The connection list is walked as a ring: past its end the next player is the head. With the
    // list 0, 1 and my_player 1, the link is negative and the result is connect_head, 0. A list
    // that leads back to my_player gives -1 below.
    const int32 other = connect_next[my_player] >= 0 ? connect_next[my_player] : connect_head;
    return other >= 0 && other < PLAYER_LIMIT && other != my_player ? other : -1;
}

bool contiguous(const StateBlock& b) {
    // Each condition rules out a case where the bytes in memory differ from the file's: no memory
    // at all, unused slots in a group, gaps between records, a wider type, or pointers that have
    // to become codes. A new kind of conversion needs its own condition here, or the memcpy paths
    // would bypass it.
    return b.address && b.group == 0 && b.stride == b.size && b.memsize == b.size &&
           !(b.flags & STATE_TARGETS);
}

uint8* recordplace(const StateBlock& b, int32 k) {
    // Null means that the record has a slot in the file but no memory behind it. Callers must test
    // for it.
    if (!b.address) return nullptr;
    int32 g = 0, j = k;
    if (b.group > 0) {
        // k counts file slots, so it is split into a group and a slot within it. With group 8,
        // record 10 is slot 2 of group 1: one group_stride plus two strides from the address.
        // Slots from group_used on would run into whatever member follows the array, hence the
        // null.
        g = k / b.group, j = k % b.group;
        if (j >= b.group_used) return nullptr;
    }
    return static_cast<uint8*>(b.address) + (size_t)g * (size_t)b.group_stride + (size_t)j * (size_t)b.stride;
}

struct Hash {
    // These are the start value and the multiplier of 64-bit FNV-1a; the product wraps modulo
    // 2^64. The state carries over from one add to the next, so feeding a block in pieces or in
    // one run gives the same hash.
    uint64 h = 0xcbf29ce484222325ull;
    void add(const void* data, size_t n) {
        const uint8* p = static_cast<const uint8*>(data);
        for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3ull;
    }
};

} // namespace

void statelocalgather() {
    // The player's number is known only at run time, while the constexpr table needs fixed
    // addresses, so the packet is copied to one. Without a valid player it becomes an empty
    // packet, so nothing from an earlier gathering stays behind.
    state_local_packet = my_player >= 0 && my_player < PLAYER_LIMIT ? latest_input[my_player] : InputPacket{};
    const int32 k = keypadplayer();
    state_keypad_packet = k >= 0 ? latest_input[k] : InputPacket{};
}

void statelocalscatter() {
    // The slot is chosen by my_player, and below by the connection list, as they stand at the
    // call. If those are being restored too, they have to be in place first, or the packets land
    // with the wrong player.
    if (my_player >= 0 && my_player < PLAYER_LIMIT) latest_input[my_player] = state_local_packet;
    const int32 k = keypadplayer();
    if (k >= 0) latest_input[k] = state_keypad_packet;
}

int32 staterecord(int item, const uint8* bytes, int32 k) {
    const int32 size = state_blocks[item].size;
    // The value is put together from little-endian bytes and sign-extended: the two bytes FF FF
    // give -1, and 34 12 give 0x1234. The casts to uint32 keep a top byte of 0x80 or more from
    // being shifted into the sign bit of an int. Records of other sizes, such as a 40-byte sector,
    // have no single value and give 0.
    const uint8* p = bytes + (size_t)k * (size_t)size;
    if (size == 1) return (int8)p[0];
    if (size == 2) return (int16)(p[0] | p[1] << 8);
    if (size == 4) return (int32)((uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16 | (uint32)p[3] << 24);
    return 0;
}

int32 statecount(int item) {
    const StateBlock& b = state_blocks[item];
    // Item 0 is the empty entry, so 0 can stand for "no count item" and the block has its fixed
    // number of records.
    if (!b.count_item) return b.count;
    uint8 v[4];
    stategather(b.count_item, 1, v);
    const int32 n = staterecord(b.count_item, v, 0);
    // The count comes from the game in memory, not from a saved image. Clamping it to 0 through
    // the capacity keeps every walk inside the array: with a capacity of 100, a count of -1 gives
    // 0 and 130 gives 100.
    return n < 0 ? 0 : n > b.count ? b.count : n;
}

void stategather(int item, int32 count, uint8* out) {
    const StateBlock& b = state_blocks[item];
    // `out` must have room for size times count bytes. The count is used as given, which lets
    // callers read a single value by asking for one record.
    if (contiguous(b)) {
        std::memcpy(out, b.address, (size_t)b.size * (size_t)count);
        return;
    }
    for (int32 k = 0; k < count; k++) {
        const uint8* p = recordplace(b, k);
        uint8* o = out + (size_t)k * (size_t)b.size;
        if (!p) {
            // Slots without memory are zeroed rather than skipped, so the caller's old buffer
            // contents never reach the file or the hash.
            std::memset(o, 0, (size_t)b.size);
        } else if (b.flags & STATE_TARGETS) {
            // A pointer means nothing in another run of the program, so its reference code is
            // stored in its place. The pointer is read by memcpy because the record is only known
            // as bytes here.
            int32* target;
            std::memcpy(&target, p, sizeof(target));
            const int32 code = valuerefcode(target);
            std::memcpy(o, &code, 4);
        } else {
            // Little-endian: a wider value's low bytes come first.
            std::memcpy(o, p, (size_t)b.size);
        }
    }
}

void statescatter(int item, int32 count, const uint8* in) {
    const StateBlock& b = state_blocks[item];
    // The count is not clamped here, and values go into memory unchecked. The caller must have
    // made sure that the count fits the block and that the records are valid.
    if (contiguous(b)) {
        std::memcpy(b.address, in, (size_t)b.size * (size_t)count);
        return;
    }
    for (int32 k = 0; k < count; k++) {
        uint8* p = recordplace(b, k);
        if (!p) continue;
        if (b.flags & STATE_TARGETS) {
            // The code is turned back into an address in this run's sector and wall arrays; it
            // takes 4 bytes in the file, while the pointer in memory may take more.
            int32* target = valuerefdecode(staterecord(item, in, k));
            std::memcpy(p, &target, sizeof(target));
        } else if (b.memsize > b.size) {
            // The value is sign-extended before it is stored, so the upper bytes are set as well.
            // A 2-byte FF FF going into an int32 writes all four bytes as -1; copying just two
            // would leave the old upper half in place.
            const int32 v = staterecord(item, in, k);
            std::memcpy(p, &v, (size_t)b.memsize < sizeof(v) ? (size_t)b.memsize : sizeof(v));
        } else {
            std::memcpy(p, in + (size_t)k * (size_t)b.size, (size_t)b.size);
        }
    }
}

uint64 statehash(bool everything) {
    Hash h;
    std::vector<uint8> buffer;
    // The table points at the staging packets, so they are refreshed before a full hash. The
    // shared hash skips those local items and does not need it.
    if (everything) statelocalgather();
    for (int i = 1; i <= STATE_ITEMS; i++) {
        const StateBlock& b = state_blocks[i];
        if (!everything && !(b.flags & STATE_SHARED)) continue;
        int32 n = statecount(i);
        // Entries past the count in use may hold leftovers that have no effect on play, so the
        // shared hash stops at the count. The full hash covers them, as the file does.
        if (!everything && b.used_item) {
            uint8 v[4];
            stategather(b.used_item, 1, v);
            // The count is in groups but n is in file slots: 2 doors with 8 slots each make 16
            // records. The product is taken in 64 bits, so a wild count cannot overflow before it
            // is cut to the range 0 to n.
            const int64 per = b.group > 0 ? b.group : 1;
            const int64 in_use = staterecord(b.used_item, v, 0) * per;
            n = in_use < 0 ? 0 : in_use < n ? (int32)in_use : n;
        }
        // Hashing the count first marks where each item begins, so records moving from the end of
        // one list to the start of the next do not give the same run of bytes.
        h.add(&n, sizeof(n));
        if (!everything && (b.flags & STATE_SPRITES)) {
            for (int32 k = 0; k < n; k++)
                if (sprites[k].sector != SECTOR_LIMIT) {
                    // Sprites whose sector is SECTOR_LIMIT, one past the last possible sector
                    // number, are left out, so what remains in their records does not matter.
                    // Since gaps are skipped, the index is hashed too; otherwise the same sprite
                    // in another slot would go unnoticed.
                    h.add(&k, sizeof(k));
                    h.add(&sprites[k], sizeof(Sprite));
                }
            continue;
        }
        if (contiguous(b)) {
            // For a contiguous block the memory already equals the gathered bytes, so this saves
            // the copy without changing the hash.
            h.add(b.address, (size_t)b.size * (size_t)n);
            continue;
        }
        buffer.resize((size_t)b.size * (size_t)n);
        // Going through the file layout keeps addresses out of the hash: animation targets enter
        // it as codes, which are the same on machines whose arrays lie elsewhere.
        stategather(i, n, buffer.data());
        h.add(buffer.data(), buffer.size());
    }
    return h.h;
}

uint8 statesyncbyte() {
    for (int i = 1; i <= STATE_ITEMS; i++)
        if (state_blocks[i].flags & STATE_SYNC) {
            uint8 v[4];
            stategather(i, 1, v);
            // The random seed is the item flagged STATE_SYNC, and gathering puts its lowest byte
            // first: a seed of 0x12345678 gives 0x78. The flagged item must fit the 4-byte buffer.
            // The loop stops at the first flag, so flagging a second item further down would have
            // no effect.
            return v[0];
        }
    return 0;
}
