// Input packets and the local input reader: the keys and mouse of this machine reduced to one
// InputPacket per sample through decaying accumulators, the key bindings, weapon selection, the
// keypad player's packet and the local view keys (roll, chase camera, sky style, visibility).
#pragma once

#include "engine/world/world.h"

#pragma pack(push, 1)
struct InputPacket {
    int8 move_fwd;  // forward (+) / backward (-)
    int8 move_side; // sideways, + is to the left
    int8 move_turn; // + turns clockwise (angle increases)
    uint8 spare;    // always 0, never sent
    uint16 buttons;
};
#pragma pack(pop)
static_assert(sizeof(InputPacket) == 6);

constexpr uint16 IP_JUMP = 1 << 0;
constexpr uint16 IP_CROUCH = 1 << 1;
constexpr uint16 IP_LOOKUP = 1 << 2;
constexpr uint16 IP_LOOKDOWN = 1 << 3;
constexpr uint16 IP_ZOOMIN = 1 << 4;
constexpr uint16 IP_ZOOMOUT = 1 << 5;
constexpr uint16 IP_RUN = 1 << 8;
constexpr uint16 IP_MASTER = 1 << 9;
constexpr uint16 IP_USE = 1 << 10;
constexpr uint16 IP_FIRE = 1 << 11;
constexpr uint16 IP_VIEWMODE = 1 << 12;
constexpr int IP_WEAPON_SHIFT = 13;
constexpr uint16 IP_WEAPON = 7 << 13;

// Key bindings, in the configuration file's order; the values are scan codes.
enum KeyBinding {
    KEY_FORWARD,
    KEY_BACKWARD,
    KEY_TURNLEFT,
    KEY_TURNRIGHT,
    KEY_RUN,
    KEY_STRAFE,
    KEY_FIRE,
    KEY_USE,
    KEY_STANDHIGH,
    KEY_STANDLOW,
    KEY_LOOKUP,
    KEY_LOOKDOWN,
    KEY_STRAFELEFT,
    KEY_STRAFERIGHT,
    KEY_2DMODE,
    KEY_VIEWCYCLE,
    KEY_2DZOOMIN,
    KEY_2DZOOMOUT,
    KEY_CHAT,
    KEY_CONSOLE,
    KEY_BINDING_COUNT
};
extern uint8 key_bindings[KEY_BINDING_COUNT];
extern uint8 mouse_enabled; // the mouse is read only when the configuration enables it

// Local accumulators, kept between samples: this machine's player and the keypad player.
struct InputAccumulators {
    int32 fwd, side, turn;
};
extern InputAccumulators local_acc, keypad_acc;
extern int32 selected_weapon; // 0..7
extern int32 keypad_weapon;   // 0..2
extern int32 mouse_buttons_prev;
extern int32 roll_angle, roll_prev; // screen roll, 0..2047
extern uint8 chat_typing;
extern int32 chase_distance; // -1 off
extern int32 chase_angle;

// Adds to an accumulator within -128..127.
int32 accumulate(int32 value, int32 amount);
// Moves an accumulator toward 0 by amount, stopping at 0.
int32 decay(int32 value, int32 amount);
// Fills the local player's packet from keys and mouse.
void inputread(InputPacket* out);
// Updates the keypad player's accumulators (during inputread) and builds its packet.
void keypadaccumulate();
void keypadpacket(InputPacket* out);
// Clears the local accumulators (respawn).
void inputclearlocal();
