// The timedemo (KOLTA_TIMEDEMO=FILE): a recording played in the game's own window as fast as
// frames can be drawn, one frame a tick, the clock moved on the 3 timer ticks of each tick so
// that animations run as in play; then the figures, and the world hash the headless run of the
// same recording prints.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "game/loop/loop.h"
#include "game/loop/record.h"
#include "game/player/player.h"
#include "game/start/gamemain.h"
#include "game/view/view.h"
#include "platform/keys.h"
#include "platform/platform.h"

int timedemorun(const char* path) {
    InputPacket* script = nullptr;
    int32 count = 0;
    if (scriptload(path, &script, &count) < 0) return 1;
    // The recording drives the game; the keyboard may only end the run.
    sampling_enabled = 0;
    const uint32 start = msclock();
    int32 frames = 0;
    bool stopped = false;
    // The wall clock when the first frame was shown, for measuring start-up from outside.
    int64 first_us = 0;
    while (tick_count < count) {
        pumpevents();
        if (quit_requested || key_down[KEY_ESCAPE]) {
            stopped = true;
            break;
        }
        const int32 t = tick_count;
        for (int32 p = connect_head; p >= 0; p = connect_next[p]) latest_input[p] = InputPacket{};
        latest_input[my_player] = script[t];
        clockticks = game_clock + TICK_CLOCKS;
        fifopush();
        while (tickready()) tickadvance();
        drawframe(view_player, 65536);
        if (frames++ == 0) {
            first_us = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
            fogtablesbuild();
        }
    }
    const uint32 ms = msclock() - start;
    std::free(script);
    const double seconds = ms / 1000.0;
    std::printf("timedemo %s: %d ticks, %d frames, %.3f seconds, %.1f frames per second%s\n", path,
                tick_count, frames, seconds, seconds > 0 ? frames / seconds : 0.0,
                stopped ? " (stopped early)" : "");
    const Player& pl = players[my_player];
    std::printf("player %d at (%d, %d, %d) angle %d horizon %d sector %d health %d\n", my_player, pl.x, pl.y,
                pl.z, pl.angle, pl.horizon, pl.sector, pl.health);
    std::printf("world hash %016" PRIx64 " after %d ticks\n", worldhash(), tick_count);
    if (frames > 0)
        std::printf("first frame at %lld.%06lld\n", (long long)(first_us / 1000000),
                    (long long)(first_us % 1000000));
    std::fflush(stdout);
    return 0;
}
