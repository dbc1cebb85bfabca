// Writes a seed corpus for the polygon fuzz target into the directory given as the argument:
// a view polygon, edges painted into it, and textured polygons with tame numbers.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/common/seedfile.h"

namespace {

// A value as the target reads it: 16 bits scaled down by 2^(kind >> 4).
void small(std::vector<uint8_t>& b, double v) {
    const bool big = v > 2000 || v < -2000;
    const int16_t q = (int16_t)(big ? v : v * 16);
    b.push_back(big ? 0x00 : 0x40);
    b.push_back((uint8_t)q);
    b.push_back((uint8_t)(q >> 8));
}

void polygon(std::vector<uint8_t>& b, uint8_t op, const std::vector<double>& m,
             const std::vector<double>& pts) {
    b.push_back(op);
    b.push_back(0);
    b.push_back(3);
    for (double v : m) small(b, v);
    b.push_back((uint8_t)(pts.size() / 2));
    for (double v : pts) small(b, v);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    int failures = 0;
    for (int k = 0; k < 6; k++) {
        std::vector<uint8_t> b = {
            80, 60, (uint8_t)k, 0, (uint8_t)k, 0, (uint8_t)(k * 37), (uint8_t)(k * 50), 0, (uint8_t)(k * 9)};
        const std::vector<double> screen = {0, 0, 1, 1, 0, 0, 0, 1, 0};
        const std::vector<double> persp = {0.01, 0.002, 0.5, 1, 0.3, 2, -0.2, 1, 1};
        polygon(b, 0x01, screen, {-1, -1, 82, -1, 82, 62, -1, 62});
        polygon(b, 0x12, screen, {5, 40, 70, 30, 70, 10, 3, 12});
        polygon(b, 0x20, persp, {4, 4, 70, 8, 60, 50, 2, 40});
        polygon(b, 0x10, k & 1 ? persp : screen, {-300, -200, 900, -20, 400, 800});
        polygon(b, 0x02, screen, {0, -10000, 80, -10000});
        failures += seedwrite(dir + "/seed" + std::to_string(k), b);
    }
    return failures ? 1 : 0;
}
