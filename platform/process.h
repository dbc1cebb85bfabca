// Process preparation for the program's entry: log redirection, the no-fog option,
// the crash handler and the platform's shutdown at exit. Call once, first thing in main.
#pragma once

#include "platform/platform.h"

// The numeric value of KOLTA_NOFOG (0 when unset), read by the polygonal renderer.
extern int32 no_fog;

// KOLTA_LOGSTDOUT=TRUE (any case) sends standard output and error to "stdout.txt", unbuffered.
// Installs a handler for invalid memory access unless one is already installed (a sanitizer's):
// it logs "Fatal Signal caught: SIGSEGV. Bailing out.", restores the display and ends.
// Returns 0.
int platformprocessstart();
