// Process preparation: standard output redirection and the crash handler, each in a child;
// the end on a fatal error and its trap.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"

// Runs process start-up and the fatal error path, then checks what they leave behind: a file, a
// global, an exit status or a signal. Death-test children keep redirected streams and fatal
// endings out of the test process, while files they write remain for the parent to read. A file
// that cannot be opened reads as an empty string.
static std::string readfile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Process, LogStdoutRedirectsOnlyForTrue) {
    for (const char* value : {"true", "TRUE", "yes"}) {
        std::string dir = testing::TempDir() + "/logstdout_" + value;
        mkdir(dir.c_str(), 0755);
        // A file left by an earlier run would make the "yes" case read old text.
        unlink((dir + "/stdout.txt").c_str());
        EXPECT_EXIT(
            {
                if (chdir(dir.c_str()) != 0) _exit(2);
                setenv("KOLTA_LOGSTDOUT", value, 1);
                platformprocessstart();
                printf("to the file\n");
                fprintf(stderr, "and this\n");
                _exit(0);
            },
            testing::ExitedWithCode(0), "");
        bool redirected = std::string(value) != "yes";
        // _exit flushes no stdio buffers, so the printf text must already have reached the file.
        EXPECT_EQ(readfile(dir + "/stdout.txt"), redirected ? "to the file\nand this\n" : "") << value;
    }
}

TEST(Process, NoFogValue) {
    setenv("KOLTA_NOFOG", "3", 1);
    platformprocessstart();
    EXPECT_EQ(no_fog, 3);
    unsetenv("KOLTA_NOFOG");
    platformprocessstart();
    EXPECT_EQ(no_fog, 0);
    // Start-up ran in this process, not a child; a handler left installed would make the crash
    // test skip.
    signal(SIGSEGV, SIG_DFL);
}

TEST(Process, CrashHandlerLogsAndEnds) {
    struct sigaction old;
    sigaction(SIGSEGV, nullptr, &old);
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
        GTEST_SKIP() << "a sanitizer owns the signal";
    EXPECT_EXIT(
        {
            platformprocessstart();
            raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "Fatal Signal caught: SIGSEGV. Bailing out.");
}

TEST(Process, FatalErrorEndsWithZeroUnlessTrapped) {
    // EXPECT_EXIT matches only standard error, hence the dup2.
    EXPECT_EXIT(
        {
            dup2(2, 1); // the message goes to standard output
            fatalerror("out of slots\n");
        },
        testing::ExitedWithCode(0), "^out of slots\n$");
    // Static, so the lambda needs no capture.
    static std::string seen;
    fatal_hook = [](const char* message) { seen += message; };
    fatalerror("first ");
    fatalerror("second");
    fatal_hook = nullptr;
    EXPECT_EQ(seen, "first second"); // each call returned to its caller
}
