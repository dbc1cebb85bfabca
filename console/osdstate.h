// The console's internal state shared by its files: the symbol lists, the text buffer,
// the input line with its history and completion, and the open/closed state.
#pragma once

#include "console/console.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int OSD_TEXT_BYTES = 16384;
constexpr int OSD_LINE_LIMIT = 512;
constexpr int OSD_HISTORY = 16;
constexpr int OSD_PRINT_LIMIT = 1023;
constexpr int OSD_WORD_LIMIT = 512;
constexpr int OSD_COLUMN_LIMIT = 1024;

constexpr int OSD_FUNCTION = 0;
constexpr int OSD_VARIABLE = 1;

struct OsdSymbol {
    const char* name;
    OsdSymbol* next;      // all symbols, sorted by name ignoring case
    OsdSymbol* next_kind; // functions or variables, sorted the same way
    int32_t kind;
    const char* help;                                // function
    OsdHandler handler;                              // function
    int (*plain)(int argc, const char* const* argv); // function registered by the platform
    int32_t type;                                    // variable: OSD_INTEGER or OSD_STRING
    void* storage;                                   // variable
    int32_t extra;                                   // integer: nonzero signed; string: buffer size
    OsdValidator validator;
};

struct OsdState {
    bool initialised;
    // Scroll-back: line 0 is the newest, each line `columns` characters.
    char text[OSD_TEXT_BYTES];
    int columns;
    int capacity;
    int lines_used;
    int write_column;
    int scroll;
    uint32_t rows; // the "osdrows" variable
    int max_rows;
    int scale;        // cells are 8 * scale pixels square
    int screen_width; // pixels, from the last osdresize
    // Input line.
    char input[OSD_LINE_LIMIT + 1];
    int input_length;
    int cursor;
    int input_scroll;
    int input_width;
    bool overwrite;
    bool ctrl;
    bool shift;
    bool caps;
    // History; its newest `queued` entries wait for osdrunqueued.
    char history[OSD_HISTORY][OSD_LINE_LIMIT + 1];
    int history_count;
    int browse;
    int queued;
    // Completion of the word before the cursor.
    bool completing;
    char completion_prefix[OSD_LINE_LIMIT + 1];
    int completion_start;
    OsdSymbol* completion_last;
    int key;
    bool key_held;  // auto-repeat of the console key must not toggle it again
    bool releasing; // inside our own inputreleaseall: its releases are not real
    bool visible;
    // Set on opening: a window system that queues characters after their key events may
    // still deliver the console key's own character; a frame drawn before any other key
    // press throws the queue away.
    bool drop_typed;
    std::FILE* log;
    int colour;
};

extern OsdState osd;
extern OsdSymbol* osd_symbols;
extern OsdSymbol* osd_functions;
extern OsdSymbol* osd_variables;

// Brings the console up on its first use: empty buffer, built-in symbols, platform hooks.
void osdinit();
// Compares names ignoring letter case (ASCII), at most limit characters: <0, 0 or >0.
int osdnamecompare(const char* a, const char* b, size_t limit = (size_t)-1);
// Case-insensitive lookup; null when the name is not defined.
OsdSymbol* osdfind(const char* name);
void osdfreesymbols();
int osdregisterplain(const char* name, const char* help, int (*handler)(int argc, const char* const* argv));
void osdregisterbuiltins();
void osdprinttext(const char* text);
void osdresetinput();
// Scrolls the input view so that the cursor is inside it.
void osdinputview();
// Edits the input line with every character waiting in the platform's typed queue.
void osdtypepending();
void osdresettext();
