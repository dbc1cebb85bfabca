// "palette.dat" writer: palette, shade count, shade table, translucency table.
#include "tools/gen/writers.h"

// The sizes are tested before a byte is written, so a wrong table gives an empty result: 32 shades
// need exactly 32 * 256 = 8192 bytes.
std::vector<uint8_t> palettebytes(const GenPalette& pal) {
    if (pal.num_shades < 1 || pal.num_shades > 256 || pal.shades.size() != (size_t)pal.num_shades * 256 ||
        pal.translucency.size() != 65536)
        return {};
    std::vector<uint8_t> out(pal.rgb, pal.rgb + 768);
    // Masking wraps, it does not clamp: 64 becomes 0.
    for (uint8_t& c : out) c &= 63;
    appendle16(out, pal.num_shades);
    out.insert(out.end(), pal.shades.begin(), pal.shades.end());
    out.insert(out.end(), pal.translucency.begin(), pal.translucency.end());
    return out;
}
