// Golden frames and drawing invariants of the classic 3D view.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/classic/scene.h"
#include "tests/classic/fixture.h"

namespace {

// Set KOLTA_GOLDEN_WRITE=1 to rewrite the PNGs beside the tests (look at them when a hash changes).
bool goldenwrite() {
    const char* e = std::getenv("KOLTA_GOLDEN_WRITE");
    return e && e[0] == '1';
}

struct View {
    int32 x, y, z, angle, pitch;
};

TestFrame draw(const MapWriter& m, View v, int32 w = 320, int32 h = 200) {
    fixtureinit();
    worldload(m);
    TestFrame f = framemake(w, h);
    renderscene(v.x, v.y, v.z, v.angle, v.pitch, 0);
    return f;
}

MapWriter closedroom() {
    MapWriter m;
    roomadd(m, 0, 0, 4096, 4096, -16384, 0);
    return m;
}

} // namespace

TEST(ClassicScene, ClosedRoomDrawsEveryPixel) {
    TestFrame f = draw(closedroom(), {2048, 2048, -8192, 300, 100});
    if (goldenwrite()) framepng(f, "closed_room");
    EXPECT_EQ(sentinelcount(f), 0);
    EXPECT_TRUE(guardsintact(f));
}
