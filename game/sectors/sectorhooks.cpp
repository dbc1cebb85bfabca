// Hands the sector effects, the animated values and the warp to the game's seams.
#include "game/actors/actor.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/loop/seams.h"

void sectorsinstall() {
    sectoractivate_hook = sectoractivate;
    activatetag_hook = activatetag;
    animatevalues_hook = animatevalues;
    sectoreffects_hook = sectoreffects;
    animsaveprevious_hook = interpsaveprevious;
    warpsprite_hook = warpsprite;
}
