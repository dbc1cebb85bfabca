// The brightness-corrected palette: the given palette through the brightness table into
// palette_rgb and the display copy, then the display and the renderer are told.
#include <cstring>

#include "engine/render/table.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

namespace {

const uint8* current_palette = base_palette;

} // namespace

void applybrightness(int32 level, const uint8* palette, int32 flags) {
    if (!(flags & PALETTE_KEEPLEVEL)) {
        if (level < 0) level = 0;
        if (level > 14) level = 15;
        brightness = level;
    }
    if (palette) current_palette = palette;
    for (int i = 0; i < 256; i++) {
        for (int k = 0; k < 3; k++) {
            int c = current_palette[i * 3 + k] & 63;
            palette_rgb[i][k] = brightness_table[brightness * 256 + 4 * c];
        }
        palette_rgb[i][3] = 0;
    }
    std::memcpy(palette_fade, palette_rgb, sizeof palette_rgb);
    if (!(flags & PALETTE_NOSHOW)) videosetpalette(0, 256);
    if (!(flags & PALETTE_KEEPTEXTURES))
        if (auto f = renderslot(&Renderer::palettechanged)) f();
}
