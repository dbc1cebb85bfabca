// The player's settings: the globals read from and written back to "game.cfg" (video mode,
// sound, music, mouse, brightness, refresh limit, the twenty key bindings), their built-in
// defaults, and the file's reader and writer.
#pragma once

#include <cstdint>
#include <cstdio>

// The key bindings (key_bindings, indexed by KEY_FORWARD ... KEY_CONSOLE) and mouse_enabled
// are declared with the input reader that uses them; their storage and defaults are here.
#include "game/loop/input.h"

constexpr const char* CONFIG_FILE = "game.cfg";

// "resolution" and "2dresolution" index this table (width, height).
constexpr int SIZE_TABLE_COUNT = 13;
extern const std::int32_t size_table[SIZE_TABLE_COUNT][2];
// "samplerate" indexes this table (Hz).
constexpr int SAMPLE_RATE_COUNT = 8;
extern const std::int32_t sample_rate_table[SAMPLE_RATE_COUNT];

extern std::int32_t config_fullscreen;            // 0 windowed, 1 full screen
extern std::int32_t config_xdim2d, config_ydim2d; // kept and written back only
extern std::int32_t config_xdim3d, config_ydim3d; // the game's video mode
extern std::int32_t config_bpp;                   // its bits per pixel
extern std::uint8_t config_samplerate;            // the sample-rate index times 16
extern std::int32_t config_music;                 // 0 or 1
extern std::int32_t config_renderer;              // the "renderer" asked for; -1 when none was
extern std::int32_t config_brightness;            // 0..15
extern std::int32_t config_maxrefreshfreq;        // Hz, 0 for no limit
extern double config_mousesensitivity;            // kept and written back only
extern const char* const config_key_names[KEY_BINDING_COUNT];

// Puts every setting back to its built-in default.
void configdefaults();
// The sample rate in Hz that config_samplerate selects; indices past the table give its last rate.
std::int32_t configsamplerate();
// Whether the settings ask for more than 8 bits per pixel, which only the OpenGL renderer draws
// (not in this build); the game then runs in an 8-bit mode.
bool configwantsopengl();

// Hands the settings the engine and platform keep to them: the refresh limit, and the palette
// brightness that the first video mode shows.
void configapply();

// The value of the first line naming `key` (any letter case), cut to size - 1 characters:
// the number of characters stored, 0 when the key is missing or its value is empty.
int configfind(std::FILE* file, const char* key, char* buffer, int size);
// Reads the settings from path: 0, or -1 when it cannot be opened (the settings stay as they
// are). Problems are printed on the console with the file name and line; reading goes on.
int configread(const char* path);
// Writes every setting to path in the file's own layout: 0, or -1 when it cannot be written.
int configwrite(const char* path);
