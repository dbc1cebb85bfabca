// End of a classic frame: the permanent screen-sprite queue, the console overlay, the flip,
// cache ageing and the frame clock.
#include "engine/classic/view.h"

#include "engine/classic/screen.h"
#include "engine/resource/cache.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

QueuedScreenSprite screen_queue[SCREEN_QUEUE_LIMIT];
int32 screen_queue_head, screen_queue_tail;
int32 frame_count;
uint32 frame_time_ms, frame_time_prev_ms;
int32 scene_presented;
int32 cache_age_tick;

void queuereset() {
    screen_queue_head = screen_queue_tail = 0;
}

void presentframe() {
    if (mode_ready == MODE_READY) {
        const int32 pages = video_pages > 0 ? video_pages : 1;
        framelock();
        for (int32 i = screen_queue_head; i != screen_queue_tail; i = (i + 1) % SCREEN_QUEUE_LIMIT) {
            const QueuedScreenSprite& e = screen_queue[i];
            if (e.pages != 0 && e.pages <= pages)
                (screenspritedraw_hook ? screenspritedraw_hook : drawqueuedsprite)(&e);
        }
        frameunlock();

        if (consoledraw_hook)
            consoledraw_hook();
        else
            consoleoverlay();
        showframe();

        framelock();
        for (int32 i = screen_queue_head; i != screen_queue_tail; i = (i + 1) % SCREEN_QUEUE_LIMIT) {
            QueuedScreenSprite& e = screen_queue[i];
            // Entries with bit 128 set and at least two pages left are drawn after showframe, for
            // the frame that follows. A value of 131 is drawn and becomes 130, is drawn again and
            // becomes 129, then only counts down to 128.
            if (e.pages >= 130) (screenspritedraw_hook ? screenspritedraw_hook : drawqueuedsprite)(&e);
            // The low seven bits count pages; testing them first keeps a finished entry from
            // counting below zero.
            if (e.pages & 127) {
                e.pages = (uint8)((e.pages & 128) | ((e.pages & 127) - 1));
                if ((e.pages & 127) == 0 && i == screen_queue_head)
                    screen_queue_head = (screen_queue_head + 1) % SCREEN_QUEUE_LIMIT;
            }
        }
        frameunlock();
    }
    periodiccall();
    // The second test handles a clock that was set back; without it ageing would stop until the
    // clock passed the old tick.
    if (clockticks >= cache_age_tick + 8 || clockticks < cache_age_tick) {
        cache_age_tick = clockticks;
        cacheage();
    }
    frame_time_prev_ms = frame_time_ms;
    frame_time_ms = msclock();
    // A gap over ten seconds is recorded as no time at all. The difference is unsigned, so a clock
    // that stepped back slightly gives a huge gap and is caught too.
    if (frame_time_ms - frame_time_prev_ms > 10000u) frame_time_prev_ms = frame_time_ms;
    scene_presented = 1;
    frame_count++;
}
