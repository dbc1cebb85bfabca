// Voxel files: levels loaded into the cache with their lock, the fifth level the last one
// read, malformed images refused with a message and the slot left alone, and the game's own
// voxels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "engine/resource/voxel.h"
#include "platform/platform.h"
#include "tests/common/voxelbytes.h"

namespace {

// Text the engine logs during a test, joined into one string through log_hook. At namespace scope
// the hook's lambda can reach it without a capture. SetUp clears it, so a test that expects
// silence can compare it with empty, and the malformed cases clear it again before each load so
// that every refusal has to log its own message.
std::string messages;

class VoxelFile : public testing::Test {
  protected:
    void SetUp() override {
        // Static because the cache goes on using this memory after SetUp returns. Every test hands
        // over the same 1 MiB again, so pointers into the cache don't outlive a test.
        alignas(16) static uint8 arena[1 << 20];
        initcache(arena, sizeof arena);
        voxelreset();
        messages.clear();
        log_hook = [](const char* text) { messages += text; };
    }
    void TearDown() override { log_hook = nullptr; }

    // Every call in one process returns the same path, and "wb" cuts off the earlier contents, so
    // a test that writes several images has one file to remove. The process id keeps test
    // processes running side by side apart.
    std::string write(const std::vector<uint8_t>& bytes) {
        std::string path =
            (std::filesystem::temp_directory_path() / ("kolta_voxel_" + std::to_string(::getpid()) + ".kvx"))
                .string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
};

// Stores the low byte first: 0x200 becomes 00 02 00 00. All four bytes from at onwards must
// already exist, since nothing is appended.
void put32at(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}

} // namespace

TEST_F(VoxelFile, LoadsUpToFiveLevelsLockedInTheCache) {
    const std::vector<uint8_t> mip = voxelboxmip(3, 2, 4);
    std::string one = write(voxelfilebytes({mip}));
    ASSERT_EQ(voxelload(7, one.c_str()), 0);
    ASSERT_NE(voxel_data[7][0], nullptr);
    EXPECT_EQ(std::memcmp(voxel_data[7][0], mip.data(), mip.size()), 0);
    EXPECT_EQ(voxel_lock[7][0], 200);
    for (int l = 1; l < VOXEL_MIP_LIMIT; l++) EXPECT_EQ(voxel_data[7][l], nullptr) << l;

    std::vector<std::vector<uint8_t>> six;
    // Width l + 1 marks each level, so a level stored in the wrong place shows. The sixth, 6 wide,
    // has no slot, and level 4 must be the one 5 wide. Loading into slot 7 again also replaces the
    // single level put there above.
    for (int l = 0; l < 6; l++) six.push_back(voxelboxmip(l + 1, 2, 3));
    std::string path = write(voxelfilebytes(six));
    ASSERT_EQ(voxelload(7, path.c_str()), 0);
    for (int l = 0; l < VOXEL_MIP_LIMIT; l++) {
        ASSERT_NE(voxel_data[7][l], nullptr) << l;
        EXPECT_EQ(voxelmip(voxel_data[7][l]).size_x, l + 1);
    }
    // Locked data survives ageing and allocations that fill the rest of the cache.
    for (int i = 0; i < 1000; i++) cacheage();
    uint8* other[8] = {};
    uint8 lock = 1;
    // Eight blocks of 100,000 bytes take 800,000 of the 1,048,576 in the arena. They share a lock
    // of 1, against the 200 on the voxel levels.
    for (uint8*& o : other) allocache(&o, 100000, &lock);
    EXPECT_EQ(voxelmip(voxel_data[7][4]).size_x, 5);
    EXPECT_TRUE(messages.empty()) << messages;
    std::remove(path.c_str());
}

TEST_F(VoxelFile, MalformedFilesAreRefusedAndTheSlotKept) {
    const std::vector<uint8_t> good = voxelfilebytes({voxelboxmip(3, 2, 4)});
    // Offsets inside the image: length at 0, mip header at 4, column_start at 28, cell_start after it.
    const size_t mip = 4, cols = mip + 24, cells = cols + 4 * 4;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"palette only", [](auto& b) { b.assign(768, 0); }},
        {"cut inside the mip", [](auto& b) { b.erase(b.begin() + 40, b.begin() + 60); }},
        {"length past the palette", [](auto& b) { put32at(b, 0, uint32_t(b.size())); }},
        {"length 0xffffffff", [](auto& b) { put32at(b, 0, 0xffffffffu); }},
        {"stray bytes before the palette",
         [](auto& b) {
             b.insert(b.end() - 768, {1, 2});
         }},
        {"size zero", [&](auto& b) { put32at(b, mip, 0); }},
        {"size negative", [&](auto& b) { put32at(b, mip + 8, 0x80000000u); }},
        {"huge grid", [&](auto& b) { put32at(b, mip, 100000), put32at(b, mip + 4, 100000); }},
        {"pivot far out", [&](auto& b) { put32at(b, mip + 12, 0x7fffffffu); }},
        {"column past the data", [&](auto& b) { put32at(b, cols + 4, 0x10000); }},
        {"columns out of order", [&](auto& b) { put32at(b, cols, 0x200); }},
        {"cell past its column", [&](auto& b) { b[cells + 2] = 0xff, b[cells + 3] = 0x7f; }},
        {"slab below the grid",
         [&](auto& b) {
             // Column starts count from the start of their own table, hence cols plus the first
             // entry. Its low two bytes are enough for an image this small.
             size_t first = cols + (uint32_t(b[cols]) | uint32_t(b[cols + 1]) << 8);
             b[first] = 3; // top 3 with a run of 4 in a grid 4 cells tall
         }},
        {"slab of no cells",
         [&](auto& b) {
             size_t first = cols + (uint32_t(b[cols]) | uint32_t(b[cols + 1]) << 8);
             b[first + 1] = 0;
         }},
    };
    std::string path = write(good);
    ASSERT_EQ(voxelload(3, path.c_str()), 0);
    // A refused load must leave this very pointer in the slot, not an equal copy or null.
    uint8* kept = voxel_data[3][0];
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        path = write(bad);
        messages.clear();
        EXPECT_EQ(voxelload(3, path.c_str()), -1) << c.name;
        EXPECT_EQ(voxel_data[3][0], kept) << c.name;
        EXPECT_NE(messages.find("not loaded"), std::string::npos) << c.name;
        EXPECT_NE(voxelfilecheck(bad.data(), (int64)bad.size(), nullptr), nullptr) << c.name;
    }
    std::remove(path.c_str());
    EXPECT_EQ(voxelload(3, "no_such_voxel.kvx"), -1);
    EXPECT_EQ(voxelload(VOXEL_LIMIT, "no_such_voxel.kvx"), -1);
}

TEST_F(VoxelFile, TheGameVoxelsLoadWithCoarserLevels) {
    ASSERT_GE(grpinit((std::string(KOLTA_DATA_DIR) + "/stuff.dat").c_str()), 0);
    for (const char* name : {"voxel000.kvx", "voxel001.kvx"}) {
        ASSERT_EQ(voxelload(next_voxel_slot, name), 0) << name;
        // The slot is claimed only after the load has succeeded, and the counter then moves on so
        // that the second voxel does not overwrite the first.
        const int s = next_voxel_slot++;
        ASSERT_NE(voxel_data[s][1], nullptr) << name;
        VoxelMip full = voxelmip(voxel_data[s][0]), half = voxelmip(voxel_data[s][1]);
        EXPECT_LT(half.size_x, full.size_x) << name;
        EXPECT_LT(half.size_z, full.size_z) << name;
    }
    grpshutdown();
}
