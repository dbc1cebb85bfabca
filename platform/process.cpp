// Process preparation: standard output redirection, KOLTA_NOFOG, the crash handler.
#include "platform/process.h"

#include <cstdlib>

#include "platform/text.h"

int32 no_fog;

int platformprocessstart() {
    const char* redirect = getenv("KOLTA_LOGSTDOUT");
    if (redirect && nocasecompare(redirect, "TRUE") == 0) outputredirect("stdout.txt");
    const char* fog = getenv("KOLTA_NOFOG");
    no_fog = fog ? (int32)strtol(fog, nullptr, 10) : 0;
    crashhandlerinstall();
    return 0;
}
