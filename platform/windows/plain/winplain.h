// The Windows form's logic that needs no Windows header, so that it builds and is tested on any
// system: the command-line split, the buffered input device events, the joystick's state, the
// names of DirectDraw and DirectInput result codes, and the audio feed's ring of blocks.
#pragma once

#include "platform/types.h"

// ---- Command line -------------------------------------------------------------------------------

// Splits a command line into words: spaces separate words, a double quote starts or ends a
// quoted part whose spaces belong to the word, a backslash directly before a double quote makes
// it an ordinary character (other backslashes stay as they are). The words are written into
// storage (at least strlen(line) + 1 bytes) and pointed at by argv, at most limit of them, with
// argv[count] = null when count < limit. Returns the number of words.
int32 cmdlinesplit(const char* line, char* storage, char** argv, int32 limit);

// ---- Buffered input device events -----------------------------------------------------------------

// One event of a device's buffer: where in the device's state it falls (the data format's
// offset), its value and its time in milliseconds.
struct DeviceEvent {
    uint32 offset;
    uint32 data;
    uint32 time;
};

// Offsets of the standard mouse state: motion x, y, wheel, then four buttons.
constexpr uint32 MOUSE_OFFSET_X = 0;
constexpr uint32 MOUSE_OFFSET_Y = 4;
constexpr uint32 MOUSE_OFFSET_WHEEL = 8;
constexpr uint32 MOUSE_OFFSET_BUTTON0 = 12;
constexpr uint32 DEVICE_PRESSED = 0x80; // the pressed bit of a button or key event
// The keyboard device reports Pause with this code; the window's key messages bring it instead.
constexpr uint32 KEYBOARD_CODE_PAUSE = 0xC5;

// Keyboard events in order: each goes to platformkey (the console's hook, key_down, the
// auto-repeat), except the Pause code.
void keyboardevents(const DeviceEvent* events, int32 count);
// Mouse events of one read: the motion of the batch, the wheel bits and the four buttons.
void mouseevents(const DeviceEvent* events, int32 count);

// ---- Joystick -----------------------------------------------------------------------------------------

constexpr int JOY_AXIS_LIMIT = 8;
constexpr int JOY_BUTTON_LIMIT = 32;
constexpr int JOY_HAT_LIMIT = 4;
constexpr int JOY_NAME_CHARS = 64;

enum JoyObjectKind { JOY_AXIS, JOY_BUTTON, JOY_HAT };

struct JoyObject {
    uint32 offset;
    char name[JOY_NAME_CHARS];
};

struct JoystickState {
    int32 axis_count, button_count, hat_count;
    JoyObject axes[JOY_AXIS_LIMIT], buttons[JOY_BUTTON_LIMIT], hats[JOY_HAT_LIMIT];
    int32 axis_value[JOY_AXIS_LIMIT]; // raw value - 32767
    uint32 button_mask;               // bit i: button i pressed
    int32 hat_value[JOY_HAT_LIMIT];   // raw value
    uint16 vendor, product;           // the device, for the naming overrides
};
extern JoystickState joystick;

void joystickreset(uint16 vendor, uint16 product);
// Records an object the device reports; its name is the override for this device and offset
// when there is one, else the device's own. 0, or -1 when that kind is full.
int joystickaddobject(JoyObjectKind kind, uint32 offset, const char* device_name);
// The override name for a device's object, null when there is none.
const char* joystickoverride(uint16 vendor, uint16 product, uint32 offset);
// One buffered event: the object it falls on is found by offset.
void joystickevents(const DeviceEvent* events, int32 count);
void joystickreleaseall(); // every button up

// ---- Result codes ----------------------------------------------------------------------------------

// The symbolic name of a DirectDraw result code, "Unknown error" for any other.
const char* ddrawerrorname(uint32 code);
// The symbolic name of a DirectInput result code (its own codes and the system ones it returns),
// "Unknown error" for any other.
const char* dinputerrorname(uint32 code);

// ---- The audio feed -----------------------------------------------------------------------------------

// The sound device plays a ring of blocks: the mixer fills a free block, the device is handed it
// and gives it back once played. Blocks go out in ring order, so the device never plays them out
// of turn, and a block is only filled while the device does not hold it.
constexpr int AUDIO_BLOCK_LIMIT = 8;

struct AudioFeed {
    int32 blocks;                  // blocks in the ring
    int32 block_frames;            // stereo frames per block
    int32 next_fill;               // the block filled next
    int32 queued;                  // blocks the device holds
    int32 held[AUDIO_BLOCK_LIMIT]; // 1 while the device holds the block
};

// Sizes the ring for a rate: blocks of about 20 ms (a power of two of frames, 256 to 4096), and
// enough of them for about 80 ms of output ahead. 0, or -1 for a rate out of range.
int audiofeedinit(AudioFeed* feed, int32 rate);
// The block to fill now, -1 when the device holds every block.
int32 audiofeedtake(const AudioFeed* feed);
// The block was filled and handed to the device.
void audiofeedqueued(AudioFeed* feed, int32 block);
// The device gave the block back (played, or returned on a reset).
void audiofeeddone(AudioFeed* feed, int32 block);
