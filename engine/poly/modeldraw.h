// Models drawn in place of tiles in the OpenGL form: the calls the sprite and screen-sprite paths
// make before drawing a tile's picture (each returns true when it drew the model, and the
// picture is then not drawn), and the placement they compute, for tests.
#pragma once

#include "engine/poly/model/model.h"
#include "engine/world/world.h"

// A face or wall sprite (a render-list copy) whose tile has a model and a frame.
bool polymodelsprite(const Sprite& s, int tile);
// A screen sprite whose tile has a HUD entry, a model and a frame; x, y and zoom in 16.16 as
// polyscreensprite takes them.
bool polymodelhud(int32 x, int32 y, int32 zoom, int32 angle, int tile, int32 shade, int palette, int32 flags,
                  int32 identity);

// Draws the model of a sprite's tile with the current view: true when the tile has a model
// (drawn, or left out for want of a skin or vertex memory), false when it has none.
bool drawmodel(const Sprite& s, int tile);

// An affine map, rows x, y, z of out = m (in, 1).
struct ModelMatrix {
    double m[3][4];
};
// World points to the eye coordinates world polygons are sent with, for the current camera
// and view.
ModelMatrix modelworldtoeye();
// Model coordinates to world points for a sprite: its place, angle and angle offset, repeats,
// the model's scale and z offset, the flips and the centring.
ModelMatrix modelplacement(const Model* m, const Sprite& s);

// Where a HUD model stands for a screen sprite: world place and angle, and the turn and zoom
// (c, s) of the view it is drawn with.
struct HudPlacement {
    int32 x, y, z;
    int16 angle;
    double c, s;
};
HudPlacement modelhudplacement(int32 x, int32 y, int32 zoom, int32 angle, int tile, int32 flags);
