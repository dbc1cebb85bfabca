// Which skin image a model is drawn with for a palette and skin number, and where its texture
// name is kept; the texture itself is made by the renderer.
#pragma once

#include <string>

#include "engine/poly/model/model.h"

struct ModelSkinChoice {
    ModelSkin* skin;  // the chosen record of the skin list, or null
    int32 builtin;    // MD2 built-in skin number when no record matched, else -1
    std::string file; // image file name; empty: nothing to load
    uint32* texture;  // the texture slot for the palette's tint effects (never null on success)
};

// The skin of model m for skin number `skin` and palette `palette`, whose tint effect bits are
// `effects` (0..3): an exact record first, then (palette 0, skin), (palette, 0), (0, 0); an MD2
// model without any falls back to its built-in skin `skin` (or 0). 0 when one was found, -1
// when the model has no skin to offer.
int modelskinchoose(Model* m, int32 skin, int32 palette, int32 effects, ModelSkinChoice* out);
// A chosen skin's image failed to load: its name is emptied so it is never tried again.
void modelskinfailed(Model* m, const ModelSkinChoice* choice);
// The first skin image of an MD2 model to load decides its texture coordinates: when the image
// was padded to a larger texture, every GL-command coordinate is scaled to the image's part of
// it. Later skins change nothing.
void md2skinsized(Model* m, int32 skin, int32 width, int32 height, int32 padded_width, int32 padded_height);
