// Models drawn in place of tiles in the OpenGL form: the calls the sprite and screen-sprite paths
// make before drawing a tile's picture. Each returns true when it drew the model (the picture is
// then not drawn).
#pragma once

#include "engine/world/world.h"

// A face or wall sprite (a render-list copy) whose tile has a model and a frame.
bool polymodelsprite(const Sprite& s, int tile);
// A screen sprite whose tile has a HUD entry, a model and a frame; x, y and zoom in 16.16 as
// polyscreensprite takes them.
bool polymodelhud(int32 x, int32 y, int32 zoom, int32 angle, int tile, int32 shade, int palette, int32 flags,
                  int32 identity);
