// The console: registration of commands and variables, execution of typed lines,
// printing into the scroll-back buffer and the log file, the key filter that sees the
// keyboard before the game, resizing and drawing over the finished frame.
#pragma once

#include <cstdint>

#include "platform/keys.h"

// What a command handler receives: the words after its name and the whole typed line.
struct OsdParams {
    int arg_count;
    const char* const* args;
    const char* line;
};

// A handler returning OSD_USAGE makes the console print the command's help text.
using OsdHandler = int (*)(const OsdParams* params);
// Called with the address of a candidate value (int32 or a string buffer) before it is
// stored; a result >= 0 accepts it, and the validator may adjust it first.
using OsdValidator = int (*)(void* value);

constexpr int OSD_USAGE = 1;

// Variable value types.
constexpr int OSD_INTEGER = 0;
constexpr int OSD_STRING = 1;

// Default console key: the grave key left of 1.
constexpr int OSD_DEFAULT_KEY = KEY_GRAVE;

// Register a command; help may be null. 0, or -1 with a message on the console.
// The name is not copied: it must stay valid for the whole run.
int OSD_RegisterFunction(const char* name, const char* help, OsdHandler handler);
// Register a variable. Integer variables store an int32 at storage and extra is nonzero
// for signed; string variables use a buffer of extra bytes. validator may be null.
int OSD_RegisterVariable(const char* name, int type, void* storage, int extra, OsdValidator validator);

// Execute one line now: 0, or -1 when its first word is not a defined symbol.
int osdexecute(const char* line);
// Execute every line queued from the input line since the last call, oldest first.
void osdrunqueued();

// Print into the console and its log (at most 1023 characters per call).
void osdprint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// (Re)open the log file, truncated and unbuffered: 0, or -1 when it cannot be opened.
int osdlogopen(const char* name);

// Offered every key event first: 0 when the console used it, else the code back.
int osdkeyfilter(int code, int pressed);
// The screen size changed (pixels). The console lays itself out in cells of 8 pixels times the
// scale osd_scale_hook gives for that size (1 without it).
void osdresize(int width, int height);
// The scale of the console's cells since the last osdresize.
int osdscale();
// Draw the console over the frame when it is open.
void osddraw();
void osdsetkey(int code);
int osdgetkey();
bool osdvisible();

// Frees the symbols and closes the log; the console starts afresh on its next use.
// Runs at exit by itself.
void osdshutdown();

// Drawing goes through the engine's font: draw text at pixel (x, y) in a palette colour, each
// glyph pixel a scale x scale block.
extern void (*osd_text_hook)(int x, int y, const char* text, int colour, int scale);
// Called first when the console is drawn: make the frame behind its rows (inclusive pixel
// corners) darker, so that the text reads over it. Null leaves the frame as it is.
extern void (*osd_backdrop_hook)(int x1, int y1, int x2, int y2);
// The whole scale of the console's cells for a screen size; null means 1.
extern int (*osd_scale_hook)(int width, int height);
constexpr int OSD_SCALE_LIMIT = 16;
// The colour to draw with (the palette's brightest entry); asked once, when first needed.
extern int (*osd_colour_hook)();
// Index of the entry with the largest R + G + B (first of equals) in count entries of
// stride bytes each, red, green, blue first.
int osdbrightest(const std::uint8_t* rgb, int count, int stride);
