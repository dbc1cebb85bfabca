// `poly_frames VIEW MODE [COUNT] [WxH]`: draws one of the classic benchmark's views of the
// generated "nukeland.map" COUNT times (1 by default) in a render mode and prints a hash of the
// frame and the least time of a frame: the program an instruction counter runs, and a check that
// a faster filler leaves the pixels alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/common/nukeland.h"
#include "engine/render/render.h"
#include "engine/start/engine.h"

namespace {

struct ViewPoint {
    int32 dx, dy, dz, dangle, pitch;
};
// The same views as bench_poly's and the classic benchmark's.
const ViewPoint views[] = {{0, 0, 0, 0, 100}, {0, 0, 0, 300, 100}, {-600, 300, -2000, 1800, 70}};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: poly_frames VIEW(0-2) MODE(0-2) [COUNT] [WxH]\n");
        return 2;
    }
    const int view = std::atoi(argv[1]), mode = std::atoi(argv[2]);
    const int count = argc > 3 ? std::atoi(argv[3]) : 1;
    int w = 1600, h = 1200;
    if (argc > 4 && std::sscanf(argv[4], "%dx%d", &w, &h) != 2) return 2;
    if (view < 0 || view > 2 || mode < 0 || mode > 2 || count < 1 || w < 16 || h < 16 || w > 4096 || h > 4096)
        return 2;
    const BenchStart& s = benchnukeland();
    if (!s.ok) {
        std::fprintf(stderr, "generated data (stuff.dat with nukeland.map) not found; build kolta_data\n");
        return 1;
    }
    std::vector<uint8> frame((size_t)w * h);
    renderersregister();
    viewsetbuffer(frame.data(), w, h, w);
    rendermode = mode;
    const ViewPoint& v = views[view];
    double best = 1e30;
    for (int i = 0; i < count; i++) {
        const auto t0 = std::chrono::steady_clock::now();
        renderscene(s.x + v.dx, s.y + v.dy, s.z + v.dz, s.angle + v.dangle, v.pitch, s.sector);
        rendermasks();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms < best) best = ms;
    }
    rendermode = RENDER_CLASSIC;
    renderstop();
    uint64_t hash = 14695981039346656037ull;
    for (uint8 c : frame) hash = (hash ^ c) * 1099511628211ull;
    std::printf("view %d mode %d %dx%d 0x%016llx least %.3f ms\n", view, mode, w, h, (unsigned long long)hash,
                best);
    return 0;
}
