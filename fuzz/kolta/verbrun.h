// Runs a `kolta` verb on one fuzz input written to a scratch file, as the utility would from a
// shell, with no data directory to fall back on and its report thrown away.
#pragma once

#include "fuzz/common/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline int verbrun(int (*verb)(int, char**), std::vector<std::string> words, const char* tag,
                   const uint8_t* data, size_t size) {
    static std::FILE* sink = nullptr;
    if (!sink) {
        setenv("KOLTA_DATA", "/nonexistent-kolta-data", 1);
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        sink = std::fopen("/dev/null", "w");
        if (!sink) std::abort();
    }
    const std::string path = fuzzscratch(tag) + "/input";
    fuzzwrite(path, data, size);
    words.push_back(path);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The verb's refusals go to the stdio stream only: the sanitizers and libFuzzer keep
    // writing to the real standard error.
    std::FILE* err = stderr;
    stderr = sink;
    const int code = verb((int)words.size(), argv.data());
    stderr = err;
    return code;
}
