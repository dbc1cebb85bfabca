// For fuzz targets whose reader takes a file name: each input is written to a file in a
// scratch directory of this process, kept in memory where the system offers a RAM-backed
// place (/dev/shm), so that a write costs no disk traffic.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// The scratch directory <base>/kolta_<tag>_fuzz_<pid>, made on first use (one tag per
// process, removed when the process ends); <base> is /dev/shm when it is a writable
// directory, else /tmp.
inline const std::string& fuzzscratch(const char* tag) {
    static const std::string dir = [tag] {
        const char* base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string d = std::string(base) + "/kolta_" + tag + "_fuzz_" + std::to_string(getpid());
        std::error_code e;
        std::filesystem::create_directories(d, e);
        if (e) std::abort();
        return d;
    }();
    static const bool cleanup = (std::atexit([] {
                                     std::error_code e;
                                     std::filesystem::remove_all(fuzzscratch(""), e);
                                 }) == 0);
    (void)cleanup;
    return dir;
}

// Writes the bytes to path; aborts when the file cannot be made.
inline void fuzzwrite(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}
