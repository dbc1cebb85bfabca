// Messages of the sound layer: printed on the console, or caught by a test.
#pragma once

// When set, receives each formatted message instead of the console.
extern void (*sound_print_hook)(const char* text);
void soundprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
