// Process preparation on Windows: standard output and error into a file, and the handler for
// invalid memory access (an unhandled access violation).
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

int outputredirect(const char* file) {
    if (!freopen(file, "w", stdout)) return -1;
    setvbuf(stdout, nullptr, _IONBF, 0);
    _dup2(_fileno(stdout), _fileno(stderr));
    setvbuf(stderr, nullptr, _IONBF, 0);
    SetStdHandle(STD_OUTPUT_HANDLE, (HANDLE)_get_osfhandle(_fileno(stdout)));
    SetStdHandle(STD_ERROR_HANDLE, (HANDLE)_get_osfhandle(_fileno(stdout)));
    return 0;
}

static LONG WINAPI crashed(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
    static const char text[] = "Fatal Signal caught: SIGSEGV. Bailing out.\n";
    if (log_hook) log_hook(text);
    fputs(text, stderr);
    platformshutdown();
    fclose(stdout);
    // The process ends as the fault would have ended it.
    return EXCEPTION_CONTINUE_SEARCH;
}

void crashhandlerinstall() {
    static int installed;
    if (installed) return;
    installed = 1;
    SetUnhandledExceptionFilter(crashed);
}
