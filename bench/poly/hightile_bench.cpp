// Replacement images and sky boxes in render mode 3 on the generated "nukeland.map" in a window
// of the X display: the first frame with every replacement of "tamkolta.def" made (every image
// decoded and uploaded, the texture cache empty before; goal: within 300 ms), and steady frames
// at 1600x1200 with `usehightile` off and on (goal: on within 10 % of off's rate). The view
// looks across the courtyard at its sky box and the replaced walls and floor.
// Give the display a screen the window fits on: Xvfb :N -screen 0 1920x1200x24.
#include <benchmark/benchmark.h>

#include "bench/common/nukeland.h"
#include "bench/poly/glstart.h"
#include "engine/geometry/geometry.h"
#include "engine/poly/glsettings.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "engine/script/defs.h"
#include "engine/start/engine.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

// The game's data with its definitions, an OpenGL mode of w x h; false (with the reason given
// to the state) when either cannot be had.
bool ready(benchmark::State& state, int32 w, int32 h) {
    const BenchStart& s = benchnukeland();
    if (!s.ok) {
        state.SkipWithError("generated data (stuff.dat with nukeland.map) not found; build kolta_data");
        return false;
    }
    if (!glstarted()) {
        state.SkipWithError("no X display (set DISPLAY)");
        return false;
    }
    static const bool defs = defsload("tamkolta.def") == 0;
    if (!defs) {
        state.SkipWithError("tamkolta.def not loaded");
        return false;
    }
    if (changevideomode(0, w, h, 32) != 0 || !gl.glBegin || screen_width != w || screen_height != h) {
        state.SkipWithError("no OpenGL mode of this size here");
        return false;
    }
    return true;
}

// Across the courtyard, up at its sky.
void frame() {
    static int16 sector = -1;
    if (sector < 0) findsector(20480, -5900, &sector);
    renderscene(20480, -5900, -512 - 8192, 1792, 160, sector);
    rendermasks();
    presentframe();
}

// Makes the texture of every replacement image and sky box face registered.
int64 fetchall() {
    int64 made = 0;
    for (int t = 0; t < TILE_LIMIT; t++)
        for (const ReplacementRecord* r = replacement_heads[t]; r; r = r->next) {
            if (!r->file.empty()) made += texturefetch(t, r->palette, 0, 0) != nullptr;
            if (r->skybox)
                for (int f = 1; f <= 6; f++) made += texturefetch(t, r->palette, 4, f) != nullptr;
        }
    return made;
}

void FirstFrame(benchmark::State& state) {
    if (!ready(state, 1600, 1200)) return;
    usehightile = 1;
    int64 made = 0, decodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        texturecachereset();
        const int64 before = texture_decodes;
        state.ResumeTiming();
        made = fetchall();
        frame();
        // Waits for the driver to have drawn it.
        uint8 pixel[4];
        gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        decodes = texture_decodes - before;
    }
    state.counters["textures"] = (double)made;
    state.counters["decodes"] = (double)decodes;
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// range(0): usehightile.
void Steady(benchmark::State& state) {
    if (!ready(state, 1600, 1200)) return;
    usehightile = (int32)state.range(0);
    for (int i = 0; i < 3; i++) frame();
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Steady)->Arg(0)->Arg(1)->ArgName("usehightile")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
