// From the end of start-up into play: the players, the clocks, the first frame and the loop,
// or the headless scripted run when KOLTA_TICKS asks for one.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/render/render.h"
#include "engine/world/hooks.h"
#include "game/config/config.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "game/loop/record.h"
#include "game/sound/sound.h"
#include "game/view/view.h"
#include "platform/platform.h"

namespace {

// A networked scripted run gives up when it has not ended after this long.
constexpr int32 NET_SCRIPT_DEADLINE_MS = 600000;

} // namespace

int32 scriptticks(const char* t) {
    if (!t || !*t) return 0;
    errno = 0;
    char* end;
    const long v = std::strtol(t, &end, 10);
    if (*end || errno || v < 1 || v > 100000000) return -1;
    return (int32)v;
}

namespace {

// A tick from an environment variable: -1 when unset, -2 when malformed.
int32 envtick(const char* name) {
    const char* t = std::getenv(name);
    if (!t || !*t) return -1;
    errno = 0;
    char* end;
    const long v = std::strtol(t, &end, 10);
    if (*end || errno || v < 0 || v > 100000000) return -2;
    return (int32)v;
}

void startplayers() {
    view_player = my_player;
    recorded_ticks = 0;
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) playerinit(p);
    waitforplayers();
    sample_clock = last_sample_clock = 0;
    clockticks = 0;
    tick_count = 0;
}

} // namespace

int gamerun() {
    const int32 ticks = scriptticks(std::getenv("KOLTA_TICKS"));
    if (ticks < 0) {
        std::printf("KOLTA_TICKS must be a tick count from 1 to 100000000\n");
        return 1;
    }
    if (ticks > 0) {
        InputPacket* script = nullptr;
        int32 count = 0;
        const char* path = std::getenv("KOLTA_SCRIPT");
        if (path && *path && scriptload(path, &script, &count) < 0) return 1;
        const int32 save_at = envtick("KOLTA_SAVE_AT"), load_at = envtick("KOLTA_LOAD_AT");
        if (save_at == -2 || load_at == -2) {
            std::printf("KOLTA_SAVE_AT and KOLTA_LOAD_AT must be ticks from 0 to 100000000\n");
            std::free(script);
            return 1;
        }
        startplayers();
        int outcome = NET_RUN_DONE;
        const uint64 h =
            multiplayer
                ? netscriptedrun(NetScriptRun{script, count, ticks, NET_SCRIPT_DEADLINE_MS, 0, 0, nullptr},
                                 &outcome)
                : scriptedrun(script, count, ticks, save_at, load_at);
        if (outcome != NET_RUN_DONE) {
            if (outcome == NET_RUN_ENDED)
                std::printf("The game ended after %d ticks: %s\n", tick_count, net_message);
            else
                std::printf("The other players stopped answering after %d ticks\n", tick_count);
            std::free(script);
            return 1;
        }
        std::free(script);
        const Player& pl = players[my_player];
        std::printf("player %d at (%d, %d, %d) angle %d horizon %d sector %d health %d\n", my_player, pl.x,
                    pl.y, pl.z, pl.angle, pl.horizon, pl.sector, pl.health);
        std::printf("world hash %016" PRIx64 " after %d ticks\n", h, ticks);
        std::fflush(stdout);
        if (const char* rec = std::getenv("KOLTA_RECORD")) recordsave(rec);
        return 0;
    }

    if (mode_ready != MODE_READY && gamevideomodeset() != 0)
        logprintf("The video mode could not be set; the game runs without a view.\n");
    startplayers();
    if (const char* demo = std::getenv("KOLTA_TIMEDEMO"); demo && *demo) {
        if (mode_ready == MODE_READY) return timedemorun(demo);
        std::printf("The timedemo needs a video mode\n");
        return 1;
    }
    drawframe(view_player, 65536);
    fogtablesbuild();
    sampling_enabled = 1;
    // Long loading and drawing loops sample input through this, so slow frames never stall it.
    inputsample_hook = inputsample;
    // In memory with nothing to feed it input, the loop could never end.
    const char* feed = std::getenv("KOLTA_HEADLESS_SCRIPT");
    if (platform_headless && !(feed && *feed)) return 0;
    gameloop();
    if (const char* rec = std::getenv("KOLTA_RECORD")) recordsave(rec);
    return 0;
}
