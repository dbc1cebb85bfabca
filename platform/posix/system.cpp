// The operating system's small services on a POSIX system: physical memory, the executable's
// path, sleeping, whether standard output is a terminal; the process entry needs nothing more.
#include "platform/platform.h"

#include <cerrno>
#include <ctime>
#include <string>
#include <unistd.h>

uint64 physicalmemory() {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? (uint64)pages * (uint64)size : 0;
}

const char* executablepath() {
    static std::string path;
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // A path that fills the buffer may have been cut short: unknown rather than wrong.
    if (n <= 0 || n >= (ssize_t)sizeof buffer) return "";
    return path.assign(buffer, (size_t)n).c_str();
}

void sleepms(uint32 milliseconds) {
    timespec wait = {(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

int outputisterminal() {
    return isatty(STDOUT_FILENO) ? 1 : 0;
}

int systemprocessstart() {
    return 0;
}

void systemcommandline(int*, char***) {}
