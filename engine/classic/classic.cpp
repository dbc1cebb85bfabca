// The classic renderer's record for the renderer contract.
#include "engine/classic/classic.h"

#include "engine/classic/screen.h"
#include "engine/classic/sprites.h"

// Fills the renderer contract with the classic renderer's functions, so that callers reach them
// through one constant record. The hooks set to null are steps for which this renderer supplies no
// function, among them palette and tile changes, the switch to 2D, and present.
const Renderer classic_renderer = {
    .name = "classic software",
    .start = classicstart,
    .stop = classicstop,
    .modereset = classicmodereset,
    .palettechanged = nullptr,
    .tilechanged = nullptr,
    .clear = classicclear,
    .drawscene = classicscene,
    .opaquefirst = nullptr,
    .drawsprite = classicsprite,
    .drawmaskedwall = classicmaskedwall,
    .screensprite = classicscreensprite,
    .text = classictext,
    .line = classicline,
    .overheadmap = classicoverheadmap,
    .switchto2d = nullptr,
    .roll = nullptr,
    .mirrorfinish = classicmirrorfinish,
    .beginrendertotile = classicbegintile,
    .endrendertotile = classicendtile,
    .capture = classiccapture,
    .present = nullptr,
    .shade = classicshade,
};
