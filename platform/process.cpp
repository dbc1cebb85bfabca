// Process preparation: standard output redirection, KOLTA_NOFOG, the crash handler.
#include "platform/process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <unistd.h>

int32 no_fog;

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

int platformprocessstart() {
    const char* redirect = getenv("KOLTA_LOGSTDOUT");
    if (redirect && strcasecmp(redirect, "TRUE") == 0 && freopen("stdout.txt", "w", stdout)) {
        setvbuf(stdout, nullptr, _IONBF, 0);
        dup2(fileno(stdout), STDERR_FILENO);
    }
    const char* fog = getenv("KOLTA_NOFOG");
    no_fog = fog ? (int32)strtol(fog, nullptr, 10) : 0;
    struct sigaction old;
    if (sigaction(SIGSEGV, nullptr, &old) == 0 && old.sa_handler == SIG_DFL && !(old.sa_flags & SA_SIGINFO)) {
        struct sigaction sa = {};
        sa.sa_handler = crashed;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGSEGV, &sa, nullptr);
    }
    return 0;
}
