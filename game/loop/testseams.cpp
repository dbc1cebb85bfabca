// The test seams, null while the game runs.
#include "game/loop/testseams.h"

void (*syncrecord_hook)(uint8 seed_byte);
