// Saving and loading the game in play (Ctrl+S and Ctrl+L in the loop).
#pragma once

// Both do nothing yet: saved games are not built, and the keys are only taken off the keyboard.
void savegame();
void loadgame();
