// The registered renderers and the choice every entry point makes among them. Internal to the
// render library.
#pragma once

#include "engine/render/render.h"

extern const Renderer* render_table[RENDER_MODE_LIMIT];

// The slot of the renderer registered for rendermode, or mode 0's when that renderer (or the
// mode) has none; null when neither has one.
template <typename F> F renderslot(F Renderer::*slot) {
    const Renderer* r =
        rendermode >= 0 && rendermode < RENDER_MODE_LIMIT ? render_table[rendermode] : nullptr;
    if (r && r->*slot) return r->*slot;
    const Renderer* base = render_table[RENDER_CLASSIC];
    return base ? base->*slot : nullptr;
}

// The mode change: mode 0's renderer, then the one registered for rendermode when that is
// another record; 0, or -1 when one of them refuses.
int renderersreset();
// The shared state's defaults.
void renderdefaults();
