// The tamkolta executable: the process entry prepares the process (log redirection, the
// no-fog option, the crash handler) and hands the command line to the game.
#include "game/start/gamemain.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    platformprocessstart();
    return gamemain(argc, argv);
}
