// `kolta voxel info`: the game's voxel files listed level by level, a damaged one refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "tests/common/voxelbytes.h"

namespace {

// Gives the verb a whole voxel file, a cut one and a wrong subcommand, and checks the listing, the
// refusal and the usage text. The status handed back is what pclose returns, a wait status rather
// than an exit code, so the test compares it only with zero: exit code 1 would arrive as 256 on
// Linux.
std::string run(const std::string& args, int* status) {
    std::string out;
    std::FILE* p = popen((std::string(KOLTA_BIN) + " " + args + " 2>&1").c_str(), "r");
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    *status = pclose(p);
    return out;
}

// The name depends only on the process, so a second call replaces the first file.
std::string writevoxel(const std::vector<uint8_t>& bytes) {
    std::string path = "/tmp/kolta_voxelverb_" + std::to_string(getpid()) + ".kvx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

} // namespace

TEST(VoxelVerb, ListsLevelsOrRefuses) {
    std::vector<uint8_t> bytes =
        voxelfilebytes({voxelboxmip(8, 6, 12), voxelboxmip(4, 3, 6), voxelboxmip(2, 2, 3)});
    std::string path = writevoxel(bytes);
    int status;
    std::string out = run("voxel info " + path, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("3 mip levels"), std::string::npos) << out;
    EXPECT_NE(out.find("8x6x12"), std::string::npos) << out;
    EXPECT_NE(out.find("4.00,3.00,6.00"), std::string::npos) << out; // pivot of level 0 in cells
    EXPECT_NE(out.find("2x2x3"), std::string::npos) << out;

    // The palette at the end takes 768 bytes, so cutting 800 removes it and 32 bytes of the level
    // before it.
    bytes.resize(bytes.size() - 800); // into the last level
    path = writevoxel(bytes);
    out = run("voxel info " + path, &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("running into the palette"), std::string::npos) << out;
    std::remove(path.c_str());

    out = run("voxel list", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("usage: kolta voxel info FILE"), std::string::npos) << out;
}
