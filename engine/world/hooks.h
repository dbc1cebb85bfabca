// Calls from lower layers into higher ones go through hooks the higher layer registers.
#pragma once

// The game's input sampler, called back from long loading and drawing loops so that
// input and the network keep flowing; null until the game registers it.
extern void (*inputsample_hook)();

inline void periodiccall() {
    if (inputsample_hook) inputsample_hook();
}
