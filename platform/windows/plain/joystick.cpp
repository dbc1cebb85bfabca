// The joystick's objects and state: axes, buttons and hats found by their offsets, with the
// names some devices are known by.
#include <cstdio>
#include <cstring>

#include "platform/windows/plain/winplain.h"

// Holds the one joystick's objects and their current values. joystickreset clears it and stores
// the device's identity, joystickaddobject then fills the axis, button and hat lists, and
// joystickevents finds the objects in those lists by offset. An object's place in its list is also
// the index of its value or mask bit, so the order of adding fixes the numbering.
JoystickState joystick;

namespace {

struct NameOverride {
    uint16 product;
    uint32 offset;
    const char* name;
};

constexpr uint16 VENDOR_WITH_OVERRIDES = 0x046D;

// Matched on product and offset together, since the same offset appears under both products.
const NameOverride overrides[] = {
    {0xC20A, 0, "Left Stick X"},   {0xC20A, 4, "Left Stick Y"},      {0xC20A, 8, "Right Stick X"},
    {0xC20A, 20, "Right Stick Y"}, {0xC20A, 24, "Throttle"},         {0xC218, 0, "Left Stick X"},
    {0xC218, 4, "Left Stick Y"},   {0xC218, 8, "Right Stick X"},     {0xC218, 20, "Right Stick Y"},
    {0xC218, 32, "D-Pad"},         {0xC218, 58, "Left Stick Press"}, {0xC218, 59, "Right Stick Press"},
};

} // namespace

const char* joystickoverride(uint16 vendor, uint16 product, uint32 offset) {
    if (vendor != VENDOR_WITH_OVERRIDES) return nullptr;
    for (const NameOverride& o : overrides)
        if (o.product == product && o.offset == offset) return o.name;
    // Its ten buttons, numbered from 1.
    static const char* const buttons[10] = {"Button 1", "Button 2", "Button 3", "Button 4", "Button 5",
                                            "Button 6", "Button 7", "Button 8", "Button 9", "Button 10"};
    // Offset 48 gives "Button 1" and offset 57 gives "Button 10".
    if (product == 0xC218 && offset >= 48 && offset <= 57) return buttons[offset - 48];
    return nullptr;
}

// Must run before the objects are added, because joystickaddobject looks up override names by the
// vendor and product stored here.
void joystickreset(uint16 vendor, uint16 product) {
    std::memset(&joystick, 0, sizeof joystick);
    joystick.vendor = vendor;
    joystick.product = product;
}

int joystickaddobject(JoyObjectKind kind, uint32 offset, const char* device_name) {
    JoyObject* slot;
    switch (kind) {
    case JOY_AXIS:
        if (joystick.axis_count >= JOY_AXIS_LIMIT) return -1;
        slot = &joystick.axes[joystick.axis_count++];
        break;
    case JOY_BUTTON:
        if (joystick.button_count >= JOY_BUTTON_LIMIT) return -1;
        slot = &joystick.buttons[joystick.button_count++];
        break;
    // Any kind other than axis or button is recorded as a hat.
    default:
        if (joystick.hat_count >= JOY_HAT_LIMIT) return -1;
        slot = &joystick.hats[joystick.hat_count++];
        break;
    }
    const char* name = joystickoverride(joystick.vendor, joystick.product, offset);
    slot->offset = offset;
    // A longer name is cut to 63 characters and a null; with neither an override nor a device name
    // the result is empty.
    std::snprintf(slot->name, sizeof slot->name, "%s", name ? name : device_name ? device_name : "");
    return 0;
}

void joystickevents(const DeviceEvent* events, int32 count) {
    for (int32 i = 0; i < count; i++) {
        const DeviceEvent& e = events[i];
        // Raw 32767 becomes 0, raw 0 becomes -32767 and raw 65535 becomes 32768.
        for (int32 a = 0; a < joystick.axis_count; a++)
            if (joystick.axes[a].offset == e.offset) joystick.axis_value[a] = (int32)e.data - 32767;
        // JOY_BUTTON_LIMIT keeps b below 32, so the shift stays within the mask.
        for (int32 b = 0; b < joystick.button_count; b++)
            if (joystick.buttons[b].offset == e.offset) {
                if (e.data & 0x80)
                    joystick.button_mask |= 1u << b;
                else
                    joystick.button_mask &= ~(1u << b);
            }
        for (int32 h = 0; h < joystick.hat_count; h++)
            if (joystick.hats[h].offset == e.offset) joystick.hat_value[h] = (int32)e.data;
    }
}

void joystickreleaseall() {
    // Axes and hats keep their last values.
    joystick.button_mask = 0;
}
