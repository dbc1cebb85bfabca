// The 140 Hz game timer and the millisecond clock, both from the form's monotonic counter.
#include "platform/form.h"

static int32 timer_running;
static int32 timer_rate;
static uint64 timer_base;
static int64 timer_counted;

static uint64 clockcount() {
    return platform_form ? platform_form->clockcount() : 0;
}
static uint64 clockfrequency() {
    return platform_form ? platform_form->clockfrequency() : 0;
}

int timerinit(int32 ticks_per_second) {
    if (timer_running) return 0;
    if (ticks_per_second <= 0 || clockfrequency() == 0) {
        errorbox("Failed fetching timer frequency");
        return -1;
    }
    logprintf("Initialising timer\n");
    timer_rate = ticks_per_second;
    timer_base = clockcount();
    timer_counted = 0;
    timer_running = 1;
    return 0;
}

void timershutdown() {
    timer_running = 0;
}

void platformtimersample() {
    if (!timer_running) return;
    // Ticks since the base from the whole count, so rounding never accumulates into drift.
    unsigned __int128 elapsed = clockcount() - timer_base;
    int64 total = (int64)(elapsed * (unsigned)timer_rate / clockfrequency());
    int64 n = total - timer_counted;
    if (n > 0) {
        clockticks = (int32)((uint32)clockticks + (uint32)n);
        timer_counted += n;
    }
}

uint32 msclock() {
    uint64 f = clockfrequency();
    if (f == 0) return 0;
    unsigned __int128 c = clockcount();
    return (uint32)(uint64)(c * 1000 / f);
}
