// Running a program the way a user does from a shell, for tests of the executables.
#pragma once

#include <string>

struct Ran {
    int code;        // the exit code, -1 when the command did not run or end normally
    std::string out; // what it wrote to stdout and stderr
};

// Runs the shell command line with its stderr joined to stdout.
Ran runcommand(const std::string& command);
