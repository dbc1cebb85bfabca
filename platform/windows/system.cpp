// The operating system's small services on Windows: physical memory, the executable's path,
// sleeping, whether standard output is a console.
#include "platform/platform.h"

#include <windows.h>

#include <string>

uint64 physicalmemory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? (uint64)status.ullTotalPhys : 0;
}

const char* executablepath() {
    static std::string path;
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path that fills the buffer may have been cut short: unknown rather than wrong.
    if (n == 0 || n >= sizeof buffer) return "";
    return path.assign(buffer, n).c_str();
}

void sleepms(uint32 milliseconds) {
    Sleep(milliseconds);
}

int outputisterminal() {
    DWORD mode;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    return out && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode) ? 1 : 0;
}
