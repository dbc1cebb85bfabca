// Classic renderer speed: whole frames of the generated "nukeland.map" at the classic sizes and
// the widescreen ones (with the game's wider view on wide screens), and the column and span
// kernels on their own (pixels per second).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/nukeland.h"
#include "engine/classic/kernels.h"
#include "engine/render/render.h"
#include "engine/start/engine.h"

namespace {

// Fixed views: the start, turned toward the rooms beyond, and looking down a little.
struct ViewPoint {
    // All but the pitch are added to the map's start; the pitch goes to renderscene as it stands.
    int32 dx, dy, dz, dangle, pitch;
};
const ViewPoint views[] = {{0, 0, 0, 0, 100}, {0, 0, 0, 300, 100}, {-600, 300, -2000, 1800, 70}};

void Frame(benchmark::State& state) {
    const BenchStart& s = benchnukeland();
    if (!s.ok) {
        state.SkipWithError("generated data (stuff.dat with nukeland.map) not found; build kolta_data");
        return;
    }
    const int32 w = (int32)state.range(0), h = (int32)state.range(1);
    const ViewPoint& v = views[state.range(2)];
    // One byte per pixel with no padding, so the pitch given to viewsetbuffer equals the width.
    // The vector outlives renderstop below.
    std::vector<uint8> frame((size_t)w * h);
    widescreen = 1;
    renderersregister();
    viewsetbuffer(frame.data(), w, h, w);
    for (auto _ : state) {
        renderscene(s.x + v.dx, s.y + v.dy, s.z + v.dz, s.angle + v.dangle, v.pitch, s.sector);
        benchmark::DoNotOptimize(frame.data());
    }
    // The library multiplies this by the iterations and divides by the time: 640 x 480 is 307200
    // pixels, so 2 ms a frame reads as 153.6 million per second.
    state.counters["pixels/s"] =
        benchmark::Counter((double)w * h, benchmark::Counter::kIsIterationInvariantRate);
    renderstop();
}
// The third argument indexes views, so each of the five sizes runs three times.
BENCHMARK(Frame)
    ->ArgsProduct({{640}, {480}, {0, 1, 2}})
    ->Args({1024, 768, 0})
    ->Args({1024, 768, 1})
    ->Args({1024, 768, 2})
    ->Args({1600, 1200, 0})
    ->Args({1600, 1200, 1})
    ->Args({1600, 1200, 2})
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2}})
    ->ArgsProduct({{3840}, {2160}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

constexpr int W = 1600, H = 1200;
std::vector<uint8> canvas(W*H), texture(256 * 256);
uint8 shades[256 * 32];

void kernelinit() {
    // Each 256-byte column steps by 37, which is odd, so it holds every colour once; the next
    // column is the same shifted by one (texel 0 is 0, texel 256 is 1).
    for (size_t i = 0; i < texture.size(); i++) texture[i] = (uint8)(i * 37 + (i >> 8));
    // Table k maps colour c to c ^ k: entry 773 is table 3, colour 5, and holds 6.
    for (int i = 0; i < 256 * 32; i++) shades[i] = (uint8)(i ^ (i >> 8));
    kernelsetpitch(W);
}

void ColumnOpaque(benchmark::State& state) {
    kernelinit();
    // Shifting a 32-bit coordinate right by 24 leaves 0 to 255, an index into one 256-byte texture
    // column.
    columnsetup(32 - 8);
    for (auto _ : state)
        for (int x = 0; x < W; x++)
            columnopaque(0x00C00000u, shades, H - 1, (uint32)x << 20, texture.data() + (x & 255) * 256,
                         canvas.data() + x);
    state.counters["pixels/s"] =
        benchmark::Counter((double)W * H, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ColumnOpaque)->Unit(benchmark::kMillisecond);

void Column4Opaque(benchmark::State& state) {
    kernelinit();
    columnsetup(32 - 8);
    for (auto _ : state)
        for (int x = 0; x < W; x += 4) {
            // The kernel's inputs are shared arrays, refilled for each group of four columns, so
            // that cost is timed too. W must stay a multiple of 4, or the last group would pass
            // the row's end.
            for (int i = 0; i < 4; i++) {
                quad_coord[i] = (uint32)(x + i) << 20;
                // The steps differ by so little that the outer columns drift apart by less than
                // one texel over 1200 rows.
                quad_step[i] = 0x00C00000u + (uint32)i * 0x1000;
                quad_texture[i] = texture.data() + ((x + i) & 255) * 256;
                quad_shade[i] = shades;
            }
            column4opaque(H, canvas.data() + x);
        }
    state.counters["pixels/s"] =
        benchmark::Counter((double)W * H, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Column4Opaque)->Unit(benchmark::kMillisecond);

void SpanOpaque(benchmark::State& state) {
    kernelinit();
    spansetup(8, 8, texture.data());
    kernelsetshadebase(shades);
    kernel_reg_a = 0x00A00000u;
    kernel_reg_b = 0x00310000u;
    // Each span is given its row's last pixel and W - 1, and the offset 256 * (y & 31) picks one
    // of the 32 shade tables.
    for (auto _ : state)
        for (int y = 0; y < H; y++)
            spanopaque(W - 1, 0, 256 * (y & 31), (uint32)y << 22, 0x12345678u, canvas.data() + y * W + W - 1);
    state.counters["pixels/s"] =
        benchmark::Counter((double)W * H, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SpanOpaque)->Unit(benchmark::kMillisecond);

void SlopedColumn(benchmark::State& state) {
    kernelinit();
    static const uint8* rows[H];
    for (int y = 0; y < H; y++) rows[y] = shades + 256 * (y & 31);
    tablesload();
    // The cast through uint32 keeps the upper half zero where pointers have 64 bits: the value is
    // 4294965596.
    kernel_reg_a = (uintptr_t)(uint32)-1700;
    // The negative pitch goes with the start in the bottom row and at the last entry of rows.
    slopedcolumnsetup(8 | (8 << 8), texture.data(), -W);
    slope_gx = 3000;
    slope_gy = -1200;
    for (auto _ : state)
        for (int x = 0; x < W; x++) {
            kernel_reg_c = 2000000 + x;
            slopedcolumn(canvas.data() + (H - 1) * W + x, slopereciprocal(250000.0f), &rows[H - 1], H, 0, 0);
        }
    state.counters["pixels/s"] =
        benchmark::Counter((double)W * H, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SlopedColumn)->Unit(benchmark::kMillisecond);

} // namespace
