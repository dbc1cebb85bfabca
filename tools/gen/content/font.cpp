// The 8x8 text font of the art: the engine's large built-in font (5 x 7 glyphs in the upper
// left of each cell), so the art's text and the screen text are one table.
#include "engine/render/render.h"
#include "tools/gen/content/draw.h"

const uint8_t* fontglyph(int ch) {
    return font_large.glyph[ch & 255];
}
