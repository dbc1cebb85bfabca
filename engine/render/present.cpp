// End of a frame: the permanent screen-sprite queue, the console overlay, the flip, cache
// ageing and the frame clock.
#include "console/console.h"
#include "engine/render/table.h"
#include "engine/resource/cache.h"
#include "engine/world/hooks.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

namespace {

void texthook(int x, int y, const char* text, int colour, int scale) {
    // The console lays itself out in cells of 8 pixels times its scale; rows off the screen are
    // not drawn.
    if (y < 0 || y + 8 * scale > screen_height || x < 0) return;
    drawtextscaled(x, y, colour, -1, text, 0, scale);
}

// The frame behind the open console, darkened five eighths of the way down the shade table so
// that its text reads over any view while the view still shows through.
void backdrophook(int x1, int y1, int x2, int y2) {
    shadearea(x1, y1, x2, y2, num_shades * 5 / 8);
}

int colourhook() {
    return osdbrightest(&palette_rgb[0][0], 256, 4);
}

} // namespace

void consoleoverlay() {
    if (!osd_text_hook) osd_text_hook = texthook;
    if (!osd_colour_hook) osd_colour_hook = colourhook;
    if (!osd_backdrop_hook) osd_backdrop_hook = backdrophook;
    osddraw();
}

void presentframe() {
    const auto draw = renderslot(&Renderer::screensprite);
    const auto present = renderslot(&Renderer::present);
    if (mode_ready == MODE_READY) {
        const int32 pages = video_pages > 0 ? video_pages : 1;
        framelock();
        for (int32 i = screen_queue_head; i != screen_queue_tail; i = (i + 1) % SCREEN_QUEUE_LIMIT) {
            const QueuedScreenSprite& e = screen_queue[i];
            if (e.pages != 0 && e.pages <= pages && draw) draw(&e);
        }
        frameunlock();

        consoleoverlay();
        if (present) present();
        showframe();

        framelock();
        for (int32 i = screen_queue_head; i != screen_queue_tail; i = (i + 1) % SCREEN_QUEUE_LIMIT) {
            QueuedScreenSprite& e = screen_queue[i];
            if (e.pages >= 130 && draw) draw(&e);
            if (e.pages & 127) {
                e.pages = (uint8)((e.pages & 128) | ((e.pages & 127) - 1));
                if ((e.pages & 127) == 0 && i == screen_queue_head)
                    screen_queue_head = (screen_queue_head + 1) % SCREEN_QUEUE_LIMIT;
            }
        }
        frameunlock();
    }
    periodiccall();
    if (clockticks >= cache_age_tick + 8 || clockticks < cache_age_tick) {
        cache_age_tick = clockticks;
        cacheage();
    }
    frame_time_prev_ms = frame_time_ms;
    frame_time_ms = msclock();
    if (frame_time_ms - frame_time_prev_ms > 10000u) frame_time_prev_ms = frame_time_ms;
    scene_presented = 1;
    frame_count++;
}
