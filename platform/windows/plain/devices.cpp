// Buffered keyboard and mouse events turned into the platform's key and mouse state.
#include "platform/form.h"
#include "platform/windows/plain/winplain.h"

// Passes buffered device events on to the platform's hooks: keys, buttons and wheel steps go out
// one by one in order, while mouse motion is summed over the batch.
void keyboardevents(const DeviceEvent* events, int32 count) {
    for (int32 i = 0; i < count; i++) {
        if (events[i].offset == KEYBOARD_CODE_PAUSE) continue;
        platformkey((int)(events[i].offset & 255), (events[i].data & DEVICE_PRESSED) ? 1 : 0);
    }
}

void mouseevents(const DeviceEvent* events, int32 count) {
    int32 dx = 0, dy = 0;
    for (int32 i = 0; i < count; i++) {
        const DeviceEvent& e = events[i];
        // Motion and wheel values are signed, though the event carries them unsigned.
        const int32 value = (int32)e.data;
        switch (e.offset) {
        case MOUSE_OFFSET_X: dx += value; break;
        case MOUSE_OFFSET_Y: dy += value; break;
        case MOUSE_OFFSET_WHEEL:
            if (value) platformmousewheel(value > 0);
            break;
        default:
            // Each button becomes one bit: offset 14 is button 2, passed as 4.
            if (e.offset >= MOUSE_OFFSET_BUTTON0 && e.offset < MOUSE_OFFSET_BUTTON0 + 4)
                platformmousebutton(1 << (e.offset - MOUSE_OFFSET_BUTTON0),
                                    (e.data & DEVICE_PRESSED) ? 1 : 0);
            break;
        }
    }
    // Sent after the batch's button events; motion that cancels out sends nothing.
    if (dx || dy) platformmousemove(dx, dy);
}
