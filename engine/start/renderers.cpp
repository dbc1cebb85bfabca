// The renderers this engine links, registered for the modes each draws.
#include "engine/classic/classic.h"
#include "engine/poly/renderer.h"
#include "engine/start/engine.h"

void renderersregister() {
    renderregister(RENDER_CLASSIC, &classic_renderer);
    polyregister();
    polyglregister();
}
