// The tamkolta executable: the process entry hands the command line to the game.
#include "game/gamemain.h"

int main(int argc, char** argv) {
    return gamemain(argc, argv);
}
