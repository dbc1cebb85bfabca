// The settings globals, their built-in defaults and the size and sample-rate tables.
#include "game/config/config.h"

#include "engine/render/render.h"
#include "platform/keys.h"
#include "platform/platform.h"

// The settings file stores positions in this table, so reordering rows would change what existing
// files mean. The reader masks an index to 0..15 and refuses 13 to 15, which have no row.
const std::int32_t size_table[SIZE_TABLE_COUNT][2] = {
    {320, 200}, {360, 200}, {320, 240}, {360, 240},  {320, 400},   {360, 400},   {640, 350},
    {640, 400}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200},
};

const std::int32_t sample_rate_table[SAMPLE_RATE_COUNT] = {6000,  8000,  11025, 16000,
                                                           22050, 32000, 44100, 48000};

// The position of a name is its binding number: the reader stores the value found under name i in
// key_bindings[i]. The order must therefore match DEFAULT_KEYS and the KEY_ constants.
const char* const config_key_names[KEY_BINDING_COUNT] = {
    "keyforward",   "keybackward", "keyturnleft",   "keyturnright",   "keyrun",
    "keystrafe",    "keyfire",     "keyuse",        "keystandhigh",   "keystandlow",
    "keylookup",    "keylookdown", "keystrafeleft", "keystraferight", "key2dmode",
    "keyviewcycle", "key2dzoomin", "key2dzoomout",  "keychat",        "keyconsole",
};

namespace {

// The console key's default is 0 here: the file is written with the console's own key instead.
constexpr std::uint8_t DEFAULT_KEYS[KEY_BINDING_COUNT] = {
    KEY_UP,      KEY_DOWN,  KEY_LEFT,   KEY_RIGHT,    KEY_LSHIFT, KEY_RCTRL, KEY_LCTRL,
    KEY_SPACE,   KEY_A,     KEY_Z,      KEY_PAGEDOWN, KEY_PAGEUP, KEY_COMMA, KEY_PERIOD,
    KEY_KPENTER, KEY_ENTER, KEY_EQUALS, KEY_MINUS,    KEY_TAB,    0,
};

} // namespace

std::int32_t config_fullscreen;
std::int32_t config_xdim2d, config_ydim2d;
std::int32_t config_xdim3d, config_ydim3d;
std::int32_t config_bpp;
// The index sits in the upper four bits: index 4 is held as 64 and selects 22050 Hz.
std::uint8_t config_samplerate;
std::int32_t config_music;
uint8 mouse_enabled;
std::int32_t config_renderer;
std::int32_t config_brightness;
std::int32_t config_maxrefreshfreq;
double config_mousesensitivity;
uint8 key_bindings[KEY_BINDING_COUNT];

// Sets the variables only: neither the console's key nor the engine's copies change here. The
// reader overwrites just the settings a file names, so the others keep what they held before, at
// first these values.
void configdefaults() {
    config_fullscreen = 0;
    config_xdim2d = 640;
    config_ydim2d = 480;
    config_xdim3d = 320;
    config_ydim3d = 200;
    config_bpp = 8;
    config_samplerate = 0;
    config_music = 0;
    mouse_enabled = 0;
    // With -1 the writer leaves out the "renderer" line.
    config_renderer = -1;
    config_brightness = 0;
    config_maxrefreshfreq = 60;
    config_mousesensitivity = 1.0;
    for (int i = 0; i < KEY_BINDING_COUNT; i++) key_bindings[i] = DEFAULT_KEYS[i];
}

namespace {

// The defaults hold from the start of the run, before any file is read.
struct DefaultsAtStart {
    // Runs during static initialisation, before main, so the settings are filled in even if no
    // file can be opened.
    DefaultsAtStart() { configdefaults(); }
} defaults_at_start;

} // namespace

// The shift gives 0 to 15 and the table has 8 entries, so 8 to 15 all end at 48000 Hz.
std::int32_t configsamplerate() {
    int index = config_samplerate >> 4;
    return sample_rate_table[index < SAMPLE_RATE_COUNT ? index : SAMPLE_RATE_COUNT - 1];
}

bool configwantsopengl() {
    return config_bpp > 8;
}

// These are copies, so a later change to either setting reaches the engine only when this is
// called again.
void configapply() {
    max_refresh_freq = config_maxrefreshfreq;
    brightness = config_brightness;
}
