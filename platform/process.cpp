// Process preparation: standard output redirection, KOLTA_NOFOG, the crash handler, the
// platform's shutdown at exit.
#include "platform/process.h"

#include <cstdlib>

#include "platform/text.h"

int32 no_fog;

int platformprocessstart() {
    if (systemprocessstart() != 0) return -1;
    const char* redirect = getenv("KOLTA_LOGSTDOUT");
    if (redirect && nocasecompare(redirect, "TRUE") == 0) outputredirect("stdout.txt");
    const char* fog = getenv("KOLTA_NOFOG");
    no_fog = fog ? (int32)strtol(fog, nullptr, 10) : 0;
    crashhandlerinstall();
    // Whatever ends the process, the display and the start-up window are put back first.
    atexit(platformshutdown);
    return 0;
}

void platformcommandline(int* argc, char*** argv) {
    systemcommandline(argc, argv);
}
