// The video-mode dialog: full screen or windowed and a mode of the platform's list, chosen on
// the start-up window before "game.cfg" is written back.
#pragma once

// Shows the dialog when force is set or a Ctrl key is held, and waits until the player
// continues or exits. Nonzero when the player chose to quit (Exit, Escape, closing the start-up
// window), else 0 (also when there is no start-up window or the dialog cannot be made: the
// settings read stay).
int modedialog(int force);
