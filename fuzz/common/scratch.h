// For fuzz targets whose reader takes a file name: each input is written to a file in a
// scratch directory of this process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// The scratch directory /tmp/kolta_<tag>_fuzz_<pid>, made on first use (one tag per process).
inline const std::string& fuzzscratch(const char* tag) {
    static const std::string dir = [tag] {
        std::string d = std::string("/tmp/kolta_") + tag + "_fuzz_" + std::to_string(getpid());
        std::error_code e;
        std::filesystem::create_directories(d, e);
        if (e) std::abort();
        return d;
    }();
    return dir;
}

// Writes the bytes to path; aborts when the file cannot be made.
inline void fuzzwrite(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}
