// The forms a Windows build offers, in the order platformstart asks them: the in-memory form
// first (it runs only when asked for, or as the fallback of tools), then the Windows window; the
// start-up window's forms in the same order.
#include "platform/startform.h"
#include "platform/windows/winform.h"

const PlatformForm* const platform_forms[] = {&headless_form, &windows_form};
const int32 platform_form_count = sizeof platform_forms / sizeof platform_forms[0];

extern const StartForm windows_startform;
const StartForm* const startup_forms[] = {&headless_startform, &windows_startform};
const int32 startup_form_count = sizeof startup_forms / sizeof startup_forms[0];
