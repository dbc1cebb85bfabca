// The classic 8-bit software renderer as the renderer contract sees it: the one record it
// supplies, registered for RENDER_CLASSIC. It also draws into tiles and stands in for what the
// other renderers leave out. Everything else of the classic renderer is internal to it.
#pragma once

#include "engine/render/render.h"

extern const Renderer classic_renderer;
