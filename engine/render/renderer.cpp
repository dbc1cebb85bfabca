// The table of registered renderers, the calls that reach every one of them, and the entry
// points that only hand over to the renderer selected by rendermode.
#include "engine/render/table.h"

// Keeps one record pointer per render mode and routes drawing through it. The forwarding calls
// look their slot up with renderslot each time they run, so a change of rendermode or a new
// registration takes effect at the next call and nothing has to be rebound. Start, stop and the
// mode reset read the records directly: a null slot there is skipped, with no fallback to mode 0.
// Argument limits that hold for whichever renderer is chosen, such as the text scale and the shade
// rectangle, are applied here before the slot is called.
const Renderer* render_table[RENDER_MODE_LIMIT];

namespace {

// Calls fn once for every distinct registered record, in mode order.
template <typename Fn> void eachrenderer(Fn fn) {
    for (int m = 0; m < RENDER_MODE_LIMIT; m++) {
        const Renderer* r = render_table[m];
        bool seen = false;
        // One record may serve several modes and is visited at the lowest of them: registered for
        // modes 1 and 2, it is found at k = 1 when m is 2 and skipped, so its start or stop runs
        // once.
        for (int k = 0; k < m && !seen; k++) seen = render_table[k] == r;
        if (r && !seen) fn(*r);
    }
}

} // namespace

void renderregister(int32 mode, const Renderer* renderer) {
    if (mode >= 0 && mode < RENDER_MODE_LIMIT) render_table[mode] = renderer;
}

const Renderer* rendererfor(int32 mode) {
    return mode >= 0 && mode < RENDER_MODE_LIMIT ? render_table[mode] : nullptr;
}

bool renderavailable(int32 mode) {
    return rendererfor(mode) != nullptr;
}

void renderstart() {
    // The defaults come first, so that whatever a renderer's start sets in the shared state is not
    // overwritten.
    renderdefaults();
    eachrenderer([](const Renderer& r) {
        if (r.start) r.start();
    });
}

void renderstop() {
    eachrenderer([](const Renderer& r) {
        if (r.stop) r.stop();
    });
    mode_ready = 0;
}

int renderersreset() {
    const Renderer* base = render_table[RENDER_CLASSIC];
    const Renderer* chosen = rendererfor(rendermode);
    // A refusal here returns before the chosen renderer is asked. With nothing registered for
    // rendermode, chosen is null and mode 0's reset alone decides.
    if (base && base->modereset && base->modereset() != 0) return -1;
    if (chosen && chosen != base && chosen->modereset && chosen->modereset() != 0) return -1;
    return 0;
}

void tilechanged(int tile) {
    if (auto f = renderslot(&Renderer::tilechanged)) f(tile);
}

void mirrorfinish() {
    if (auto f = renderslot(&Renderer::mirrorfinish)) f();
}

void setrollangle(int32 angle) {
    if (auto f = renderslot(&Renderer::roll)) f(angle);
}

void drawrendersprite(int index) {
    if (auto f = renderslot(&Renderer::drawsprite)) f(index);
}

void drawmaskedwall(int index) {
    if (auto f = renderslot(&Renderer::drawmaskedwall)) f(index);
}

void drawqueuedsprite(const QueuedScreenSprite* entry) {
    if (!entry) return;
    if (auto f = renderslot(&Renderer::screensprite)) f(entry);
}

void drawtext8(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small) {
    drawtextscaled(x, y, colour, background, text, small, 1);
}

void drawtextscaled(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small,
                    int32 scale) {
    if (!text) return;
    scale = scale < 1 ? 1 : scale > TEXT_SCALE_LIMIT ? TEXT_SCALE_LIMIT : scale;
    if (auto f = renderslot(&Renderer::text)) f(x, y, colour, background, text, small, scale);
}

void shadearea(int32 x1, int32 y1, int32 x2, int32 y2, int32 shade) {
    // Screen size means nothing until a mode is ready, and renderstop clears mode_ready, so
    // shading does nothing after shutdown.
    if (mode_ready != MODE_READY || shade <= 0) return;
    x1 = x1 < 0 ? 0 : x1;
    y1 = y1 < 0 ? 0 : y1;
    x2 = x2 > screen_width - 1 ? screen_width - 1 : x2;
    y2 = y2 > screen_height - 1 ? screen_height - 1 : y2;
    // Clipping turns a rectangle wholly off the screen inside out: on a 320-pixel screen, columns
    // 330..340 become 330..319 and are dropped here.
    if (x2 < x1 || y2 < y1) return;
    if (auto f = renderslot(&Renderer::shade)) f(x1, y1, x2, y2, shade);
}

void drawline(int32 x1, int32 y1, int32 x2, int32 y2, int32 colour) {
    if (auto f = renderslot(&Renderer::line)) f(x1, y1, x2, y2, colour);
}

void drawoverheadmap(int32 cx, int32 cy, int32 zoom, int16 angle) {
    if (auto f = renderslot(&Renderer::overheadmap)) f(cx, cy, zoom, angle);
}

void switchto2d() {
    if (auto f = renderslot(&Renderer::switchto2d)) f();
}

void beginrendertotile(int tile, int32 width, int32 height) {
    if (auto f = renderslot(&Renderer::beginrendertotile)) f(tile, width, height);
}

void endrendertotile() {
    if (auto f = renderslot(&Renderer::endrendertotile)) f();
}

int capturescreen(const char* templ, uint8 option) {
    auto f = renderslot(&Renderer::capture);
    return f ? f(templ, option) : -1;
}
