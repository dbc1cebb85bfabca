// Messages of the sound layer go through the console's print.
#include "game/sound/soundlog.h"

#include <cstdarg>
#include <cstdio>

#include "console/console.h"

void (*sound_print_hook)(const char* text) = nullptr;

void soundprintf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (sound_print_hook)
        sound_print_hook(text);
    else
        osdprint("%s", text);
}
