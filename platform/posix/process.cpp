// Process preparation on a POSIX system: standard output and error into a file, and the
// handler for invalid memory access.
#include "platform/platform.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

int outputredirect(const char* file) {
    if (!freopen(file, "w", stdout)) return -1;
    setvbuf(stdout, nullptr, _IONBF, 0);
    dup2(fileno(stdout), STDERR_FILENO);
    return 0;
}

static void crashed(int) {
    static const char text[] = "Fatal Signal caught: SIGSEGV. Bailing out.\n";
    if (log_hook) log_hook(text);
    ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    (void)ignored;
    platformshutdown();
    fclose(stdout);
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
}

void crashhandlerinstall() {
    struct sigaction old;
    if (sigaction(SIGSEGV, nullptr, &old) == 0 && old.sa_handler == SIG_DFL && !(old.sa_flags & SA_SIGINFO)) {
        struct sigaction sa = {};
        sa.sa_handler = crashed;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGSEGV, &sa, nullptr);
    }
}
