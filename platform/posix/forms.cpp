// The forms a POSIX build offers, in the order platformstart asks them: the in-memory form first
// (it runs only when asked for, or as the fallback of tools), then the SDL window.
#include "platform/form.h"

const PlatformForm* const platform_forms[] = {&headless_form, &sdl_form};
const int32 platform_form_count = sizeof platform_forms / sizeof platform_forms[0];
