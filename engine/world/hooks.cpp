// Storage of the upward hooks.
#include "engine/world/hooks.h"

void (*inputsample_hook)() = nullptr;
