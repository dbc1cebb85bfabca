// Saving and loading the game in play.
#include "game/loop/saveload.h"

void savegame() {
    // Saving is not available yet.
}

void loadgame() {
    // Loading is not available yet.
}
