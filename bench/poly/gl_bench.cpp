// Render mode 3 (the polygonal renderer through OpenGL) on the generated "nukeland.map": whole
// frames, the world, sprites and the flip, in a window of the X display (Xvfb with Mesa's
// software rasteriser here) from the classic benchmark's views at 640x480 and 1600x1200 (and
// 1920x1080 where the view may be that wide), with the default filtering and fog; the textures
// uploaded while the frames are timed are counted (none once the first frames made them).
// Give the display a screen the window fits on: Xvfb :N -screen 0 1920x1200x24.
#include <benchmark/benchmark.h>

#include "bench/common/nukeland.h"
#include "bench/poly/glstart.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "engine/start/engine.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

// range(0..2): width, height, view.
void Frame(benchmark::State& state) {
    if (!benchmapready(state)) return;
    const BenchStart& s = benchnukeland();
    if (!glstarted()) {
        state.SkipWithError("no X display (set DISPLAY)");
        return;
    }
    const int32 w = (int32)state.range(0), h = (int32)state.range(1);
    if (changevideomode(0, w, h, 32) != 0 || !gl.glBegin || screen_width != w || screen_height != h) {
        state.SkipWithError("no OpenGL mode of this size here");
        return;
    }
    const BenchView& v = bench_views[state.range(2)];
    auto frame = [&] {
        renderscene(s.x + v.dx, s.y + v.dy, s.z + v.dz, s.angle + v.dangle, v.pitch, s.sector);
        rendermasks();
        presentframe();
    };
    // The first frames make the textures.
    for (int i = 0; i < 3; i++) frame();
    const int64 uploads = texture_uploads;
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["uploads"] = (double)(texture_uploads - uploads);
}

void frameargs(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{640, 480}, std::pair{1600, 1200}, std::pair{1920, 1080}}) {
        if (size.first > VIEW_WIDTH_LIMIT) continue;
        for (int v = 0; v < 3; v++) b->Args({size.first, size.second, v});
    }
}
BENCHMARK(Frame)
    ->Apply(frameargs)
    ->ArgNames({"w", "h", "view"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
