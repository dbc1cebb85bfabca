// Test helpers: a scratch directory that is the working directory for one test, and
// small builders for group files and tiles.
#pragma once

#include "tools/gen/writers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

struct ScratchDir {
    std::filesystem::path old, dir;
    ScratchDir() {
        old = std::filesystem::current_path();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two builds' test runs at the same time out of each other's way.
        dir = std::filesystem::temp_directory_path() / ("kolta_" + std::string(info->test_suite_name()) +
                                                        "_" + info->name() + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

inline std::vector<uint8_t> bytesof(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline void writebytes(const std::string& path, const std::vector<uint8_t>& b) {
    ASSERT_EQ(writefile(path, b), 0) << path;
}

inline GenTile maketile(int number, int w, int h, int32_t anim = 0) {
    GenTile t{number, w, h, anim, {}};
    // Every texel distinct per tile so misplaced reads show.
    for (int i = 0; i < w * h; i++) t.pixels.push_back((uint8_t)((number * 37 + i * 7) % 255));
    return t;
}
