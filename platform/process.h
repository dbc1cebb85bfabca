// Process preparation for the program's entry: log redirection, the no-fog option,
// the crash handler and the platform's shutdown at exit. Call once, first thing in main.
#pragma once

#include "platform/platform.h"

// The numeric value of KOLTA_NOFOG (0 when unset), read by the polygonal renderer.
extern int32 no_fog;

// KOLTA_LOGSTDOUT=TRUE (any case) sends standard output and error to "stdout.txt", unbuffered.
// Installs a handler for invalid memory access unless one is already installed (a sanitizer's):
// it logs "Fatal Signal caught: SIGSEGV. Bailing out.", restores the display and ends.
// Returns 0, or -1 when the system's own checks refuse to run (the program then ends with -1).
int platformprocessstart();
// Where the system hands the program one command line (Windows), argc and argv become its words
// split by the program's rules: spaces separate words, double quotes group, a backslash before a
// double quote makes it an ordinary character.
void platformcommandline(int* argc, char*** argv);
