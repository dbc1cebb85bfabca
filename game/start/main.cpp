// The tamkolta executable: the process entry prepares the process (log redirection, the
// no-fog option, the crash handler) and hands the command line to the game.
#include "game/start/gamemain.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    if (platformprocessstart() != 0) return -1;
    platformcommandline(&argc, &argv);
    return gamemain(argc, argv);
}
