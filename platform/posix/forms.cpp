// The forms a POSIX build offers, in the order platformstart asks them: the in-memory form first
// (it runs only when asked for, or as the fallback of tools), then the SDL window; the start-up
// window's forms in the same order.
#include "platform/form.h"
#include "platform/startform.h"

const PlatformForm* const platform_forms[] = {&headless_form, &sdl_form};
const int32 platform_form_count = sizeof platform_forms / sizeof platform_forms[0];

const StartForm* const startup_forms[] = {&headless_startform, &sdl_startform};
const int32 startup_form_count = sizeof startup_forms / sizeof startup_forms[0];
