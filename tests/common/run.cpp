// Runs a shell command and collects its output and exit code.
#include "tests/common/run.h"

#include <sys/wait.h>

#include <cstdio>

Ran runcommand(const std::string& command) {
    Ran r{-1, ""};
    const std::string line = command + " 2>&1";
    std::FILE* p = popen(line.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
