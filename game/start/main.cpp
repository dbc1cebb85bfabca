// The tamkolta executable: the process entry prepares the process (log redirection, the
// no-fog option, the crash handler), opens the start-up window and hands the command line to
// the game.
#include "game/start/gamemain.h"
#include "platform/process.h"
#include "platform/startwindow.h"

int main(int argc, char** argv) {
    if (platformprocessstart() != 0) return -1;
    platformcommandline(&argc, &argv);
    startupwindowopen("Starting TamKolta...");
    return gamemain(argc, argv);
}
