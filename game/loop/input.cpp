// The local input reader: keys and mouse into accumulators and then into one InputPacket.
#include "game/loop/input.h"

#include <algorithm>

#include "engine/render/render.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/view/view.h"
#include "platform/platform.h"
#include "platform/keys.h"

// key_bindings and mouse_enabled live with the settings (game/config.cpp).
InputAccumulators local_acc, keypad_acc;
int32 selected_weapon, keypad_weapon;
// Buttons as of the last sample. inputread masks them out of the current ones, so a held button
// counts as a press once.
int32 mouse_buttons_prev;
int32 roll_angle, roll_prev;
uint8 chat_typing;
int32 chase_distance = -1;
int32 chase_angle;

namespace {

bool held(KeyBinding k) {
    return key_down[key_bindings[k]] != 0;
}
// lo and hi must lie within -128..127, or the cast would change the value.
int8 clampbyte(int32 v, int32 lo, int32 hi) {
    return (int8)std::clamp(v, lo, hi);
}

// Turn keys turn, or strafe while the strafe key is held; forward, back and the strafe keys.
void accumulatelocal() {
    InputAccumulators& a = local_acc;
    if (!held(KEY_STRAFE)) {
        if (held(KEY_TURNLEFT)) a.turn = accumulate(a.turn, -48);
        if (held(KEY_TURNRIGHT)) a.turn = accumulate(a.turn, 48);
    } else {
        if (held(KEY_TURNLEFT)) a.side = accumulate(a.side, 24);
        if (held(KEY_TURNRIGHT)) a.side = accumulate(a.side, -24);
    }
    if (held(KEY_FORWARD)) a.fwd = accumulate(a.fwd, 24);
    if (held(KEY_BACKWARD)) a.fwd = accumulate(a.fwd, -24);
    if (held(KEY_STRAFELEFT)) a.side = accumulate(a.side, 24);
    if (held(KEY_STRAFERIGHT)) a.side = accumulate(a.side, -24);
    // Decay runs in the same sample as the key's own step, so a held turn key gains 48 - 36 = 12 a
    // sample: 12, 24, 36 and so on, up to 127 - 36 = 91.
    a.turn = decay(a.turn, 36);
    // Side and forward gain 24 - 6 = 18 a sample while held and level off at 121, which the
    // packet's clamp cuts to 119.
    a.side = decay(a.side, 6);
    a.fwd = decay(a.fwd, 6);
}

void rollstep() {
    roll_prev = roll_angle;
    const int32 k = key_down[KEY_LSHIFT] || key_down[KEY_RSHIFT] ? 24 : 12;
    if (key_down[KEY_LBRACKET]) roll_angle = (roll_angle + k) & 2047;
    if (key_down[KEY_RBRACKET]) roll_angle = (roll_angle - k) & 2047;
    // Up to six single steps bring the roll back to 0 the shorter way: 2045 goes to 2046, 2047, 0
    // and stops. Exactly 1024 is equally far both ways and stays put.
    for (int i = 0; i < 6 && roll_angle != 0; i++) {
        if (roll_angle < 1024)
            roll_angle--;
        else if (roll_angle > 1024)
            roll_angle = (roll_angle + 1) & 2047;
    }
    // Set after the drift, so the roll is exactly 1536 for as long as the key is down.
    if (key_down[KEY_APOSTROPHE]) roll_angle = 1536;
}

} // namespace

int32 accumulate(int32 value, int32 amount) {
    return std::clamp(value + amount, -128, 127);
}

// A remainder no larger than amount becomes 0 instead of crossing over: decay(4, 6) is 0,
// decay(-10, 6) is -4.
int32 decay(int32 value, int32 amount) {
    if (value > 0) return value > amount ? value - amount : 0;
    if (value < 0) return value < -amount ? value + amount : 0;
    return 0;
}

void inputclearlocal() {
    local_acc = {0, 0, 0};
}

void keypadaccumulate() {
    InputAccumulators& a = keypad_acc;
    // Keypad 1 acts as the strafe key here: while it is down, 4 and 6 step aside instead of
    // turning.
    if (key_down[KEY_KP1]) {
        if (key_down[KEY_KP4]) a.side = accumulate(a.side, 24);
        if (key_down[KEY_KP6]) a.side = accumulate(a.side, -24);
    } else {
        if (key_down[KEY_KP4]) a.turn = accumulate(a.turn, -48);
        if (key_down[KEY_KP6]) a.turn = accumulate(a.turn, 48);
    }
    if (key_down[KEY_KP8]) a.fwd = accumulate(a.fwd, 24);
    if (key_down[KEY_KP5]) a.fwd = accumulate(a.fwd, -24);
    a.turn = decay(a.turn, 36);
    a.side = decay(a.side, 6);
    a.fwd = decay(a.fwd, 6);
}

void keypadpacket(InputPacket* out) {
    if (key_down[KEY_KPDIVIDE]) {
        // Zeroing the key state uses the press up, so the next sample does not advance the weapon
        // again.
        key_down[KEY_KPDIVIDE] = 0;
        keypad_weapon = (keypad_weapon + 1) % 3;
    }
    out->move_fwd = clampbyte(keypad_acc.fwd, -120, 119);
    out->move_side = clampbyte(keypad_acc.side, -120, 119);
    out->move_turn = clampbyte(keypad_acc.turn, -112, 111);
    out->spare = 0;
    uint16 b = IP_RUN;
    if (key_down[KEY_NUMLOCK]) b |= IP_JUMP;
    if (key_down[KEY_KP7]) b |= IP_CROUCH;
    if (key_down[KEY_KP9]) b |= IP_LOOKUP;
    if (key_down[KEY_KPMULTIPLY]) b |= IP_LOOKDOWN;
    if (key_down[KEY_KP2]) b |= IP_USE;
    if (key_down[KEY_KP0]) b |= IP_FIRE;
    b |= (uint16)(keypad_weapon << IP_WEAPON_SHIFT);
    out->buttons = b;
}

void inputread(InputPacket* out) {
    if (!chat_typing) {
        if (key_down[key_bindings[KEY_VIEWCYCLE]]) {
            key_down[key_bindings[KEY_VIEWCYCLE]] = 0;
            // A negative link ends the connection list, so the view wraps to its head.
            view_player = connect_next[view_player] >= 0 ? connect_next[view_player] : connect_head;
            statusbarredraw(view_player);
        }
        // With several digits down the highest wins; the others keep their state and are taken by
        // later samples.
        for (int k = KEY_8; k >= KEY_1; k--)
            if (key_down[k]) {
                key_down[k] = 0;
                selected_weapon = k - KEY_1;
                break;
            }
    }
    accumulatelocal();
    // Two players on one machine: the accumulators are updated here, and inputsample builds the
    // packet from them afterwards.
    if (!multiplayer && player_count >= 2) keypadaccumulate();
    rollstep();

    out->move_fwd = clampbyte(local_acc.fwd, -120, 119);
    out->move_side = clampbyte(local_acc.side, -120, 119);
    out->move_turn = clampbyte(local_acc.turn, -112, 111);
    out->spare = 0;
    int32 mx = 0, my = 0, mb = 0;
    if (mouse_enabled) mousereadstate(&mx, &my, &mb);
    // The mouse is added after the key clamp and may use the whole byte: 91 from the keys and mx =
    // 5 give 131, stored as 127. The 64-bit sum keeps a large mouse delta from overflowing.
    out->move_turn = (int8)std::clamp<int64>((int64)out->move_turn + 8 * (int64)mx, -128, 127);
    out->move_fwd = (int8)std::clamp<int64>((int64)out->move_fwd - 8 * (int64)my, -128, 127);

    const int32 pressed = mb & ~mouse_buttons_prev;
    uint16 b = 0;
    if (held(KEY_STANDHIGH)) b |= IP_JUMP;
    if (held(KEY_STANDLOW)) b |= IP_CROUCH;
    if (held(KEY_LOOKUP)) b |= IP_LOOKUP;
    if (held(KEY_LOOKDOWN)) b |= IP_LOOKDOWN;
    if (held(KEY_2DZOOMIN)) b |= IP_ZOOMIN;
    if (held(KEY_2DZOOMOUT)) b |= IP_ZOOMOUT;
    if (held(KEY_RUN)) b |= IP_RUN;
    if (!chat_typing && key_down[KEY_M]) b |= IP_MASTER;
    if (key_down[key_bindings[KEY_USE]] == 1 || (pressed & (MOUSE_RIGHT | MOUSE_MIDDLE))) b |= IP_USE;
    if (key_down[key_bindings[KEY_FIRE]] == 1 || (pressed & MOUSE_LEFT)) b |= IP_FIRE;
    if (!chat_typing && key_down[key_bindings[KEY_2DMODE]] == 1) b |= IP_VIEWMODE;
    b |= (uint16)((selected_weapon & 7) << IP_WEAPON_SHIFT);
    out->buttons = b;
    mouse_buttons_prev = mb;
    // Weapon 0 forgets the left button after firing, so holding it counts as a new press each
    // sample; the other weapons need a release first.
    if ((b & IP_FIRE) && selected_weapon == 0) mouse_buttons_prev &= ~MOUSE_LEFT;

    if (key_down[KEY_V]) {
        key_down[KEY_V] = 0;
        // Switching on starts at distance 0, and chasecameraclock then moves the camera out.
        chase_distance = chase_distance < 0 ? 0 : -1;
        chase_angle = 0;
    }
    if (!chat_typing) {
        if (key_down[KEY_P]) {
            key_down[KEY_P] = 0;
            sky_mode = (uint8)((sky_mode + 1) % 3);
        }
        if (key_down[KEY_LALT] || key_down[KEY_RALT]) {
            // Each sample changes the level by an eighth, 1024 to 1152 for example. The floor of
            // 128 keeps that eighth from rounding to 0.
            if (key_down[KEY_KPMINUS]) vis_level = std::min(vis_level + (vis_level >> 3), 16384);
            if (key_down[KEY_KPPLUS]) vis_level = std::max(vis_level - (vis_level >> 3), 128);
        }
        if (key_down[key_bindings[KEY_CHAT]]) {
            // The opening press is used up here, and chattype first runs at the next sample.
            key_down[key_bindings[KEY_CHAT]] = 0;
            chat_typing = 1;
        }
    } else {
        chattype();
    }
}
