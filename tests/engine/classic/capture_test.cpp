// Screen capture: TGA and PCX files read back by ImageMagick match the frame and its palette
// pixel for pixel; file names, the counter and the run-length encoding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/classic/screen.h"
#include "tests/common/frame.h"

namespace {

namespace fs = std::filesystem;

struct ScratchDir {
    fs::path old = fs::current_path(), dir;
    ScratchDir() {
        char templ[] = "/tmp/kolta_capture_XXXXXX";
        dir = mkdtemp(templ);
        fs::current_path(dir);
    }
    ~ScratchDir() {
        fs::current_path(old);
        fs::remove_all(dir);
    }
};

// A frame with every colour and a palette with distinct components.
TestFrame pattern(int32 w, int32 h) {
    screenfixinit();
    TestFrame f = framemake(w, h);
    for (int32 y = 0; y < h; y++)
        for (int32 x = 0; x < w; x++)
            f.pixels()[y * f.pitch + x] = (uint8)((x * 7 + y * 13 + (x / 9) * (y / 5)) & 255);
    for (int32 x = 0; x < 100 && x < w; x++) f.pixels()[x] = 200; // a long run for the encoder
    for (int i = 0; i < 256; i++) {
        palette_rgb[i][0] = (uint8)i;
        palette_rgb[i][1] = (uint8)(255 - i);
        palette_rgb[i][2] = (uint8)((i * 37) & 255);
    }
    return f;
}

// ImageMagick's reading of the file as RGB bytes, top row first (it keeps a TGA's stored row
// order unless asked to orient the image).
std::vector<uint8> magickread(const std::string& name, int32 w, int32 h) {
    const std::string cmd = "convert " + name + " -auto-orient -depth 8 rgb:- 2>/dev/null";
    std::vector<uint8> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    uint8 buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
    pclose(p);
    EXPECT_EQ(out.size(), (size_t)w * h * 3) << name;
    return out;
}

TEST(Capture, ReadBackMatchesFrameAndPalette) {
    for (int32 format : {0, 1})
        for (int32 w : {64, 321}) {
            ScratchDir d;
            const int32 h = 37;
            TestFrame f = pattern(w, h);
            screencaptureformat = format;
            capture_counter = 0;
            ASSERT_EQ(capturescreen("captxxxx.tga", 0), 0);
            const std::string name = format ? "capt0000.pcx" : "capt0000.tga";
            ASSERT_TRUE(fs::exists(name));
            const std::vector<uint8> rgb = magickread(name, w, h);
            ASSERT_EQ(rgb.size(), (size_t)w * h * 3);
            int bad = 0;
            for (int32 y = 0; y < h; y++)
                for (int32 x = 0; x < w; x++) {
                    const uint8 c = f.pixels()[y * f.pitch + x];
                    for (int k = 0; k < 3; k++) bad += rgb[((size_t)y * w + x) * 3 + k] != palette_rgb[c][k];
                }
            EXPECT_EQ(bad, 0) << name << " width " << w;
            // The same header sizes any reader relies on.
            const std::string id = "identify -format %w,%h " + name;
            FILE* p = popen(id.c_str(), "r");
            char dims[64] = {};
            if (p) {
                if (!std::fgets(dims, sizeof dims, p)) dims[0] = 0;
                pclose(p);
            }
            EXPECT_EQ(std::string(dims), std::to_string(w) + "," + std::to_string(h));
        }
    screencaptureformat = 0;
}

TEST(Capture, NamesAndCounter) {
    struct NameCase {
        const char* templ;
        int32 number, format;
        const char* expect; // null: no name
    };
    const NameCase cases[] = {
        {"captxxxx.tga", 0, 0, "capt0000.tga"}, {"captxxxx.tga", 1, 0, "capt0001.tga"},
        {"captxxxx.tga", 0, 1, "capt0000.pcx"}, {"captxxxx.tga", 9999, 0, "capt9999.tga"},
        {"captxxxx.tga", 10000, 0, nullptr},    {"dir.x/shotxxxx.png", 42, 1, "dir.x/shot0042.pcx"},
        {"xxxx.t", 7, 0, "0007.tga"},           {"abc.tga", 1, 0, nullptr},
        {"noextension", 1, 0, nullptr},
    };
    for (const NameCase& c : cases) {
        char out[64];
        const bool ok = capturename(c.templ, c.number, c.format, out, sizeof out);
        EXPECT_EQ(ok, c.expect != nullptr) << c.templ << " " << c.number;
        if (ok && c.expect) {
            EXPECT_STREQ(out, c.expect);
        }
    }

    ScratchDir d;
    TestFrame f = pattern(16, 8);
    capture_counter = 0;
    screencaptureformat = 0;
    // Existing numbers are skipped; the counter keeps counting past them.
    std::fclose(std::fopen("capt0001.tga", "wb"));
    ASSERT_EQ(capturescreen("captxxxx.tga", 0), 0);
    ASSERT_EQ(capturescreen("captxxxx.tga", 1), 0);
    EXPECT_TRUE(fs::exists("capt0000.tga"));
    EXPECT_TRUE(fs::exists("capt0002.tga"));
    EXPECT_EQ(capture_counter, 3);
    screencaptureformat = 1;
    ASSERT_EQ(capturescreen("captxxxx.tga", 0), 0);
    EXPECT_TRUE(fs::exists("capt0003.pcx"));
    screencaptureformat = 0;
    // Past 9999, and into a directory that does not exist, nothing is written.
    capture_counter = 10000;
    EXPECT_EQ(capturescreen("captxxxx.tga", 0), -1);
    capture_counter = 5;
    EXPECT_EQ(capturescreen("missing/captxxxx.tga", 0), -1);
    EXPECT_EQ(capture_counter, 5);
    capture_counter = 0;
}

TEST(Capture, PcxRunLength) {
    struct RleCase {
        std::vector<uint8> row;
        std::vector<uint8> expect;
    };
    std::vector<uint8> hundred(100, 7);
    std::vector<uint8> hundred_out = {192 + 63, 7, 192 + 37, 7};
    const RleCase cases[] = {
        {hundred, hundred_out},           {{1, 2, 2, 200}, {1, 194, 2, 193, 200}},
        {{192}, {193, 192, 0}},           // odd length: a pad byte
        {{191, 191, 191}, {195, 191, 0}}, // a run, then the pad
        {{0, 255}, {0, 193, 255}},
    };
    for (const RleCase& c : cases) {
        std::vector<uint8> out(c.row.size() * 2 + 2);
        out.resize((size_t)pcxencoderow(c.row.data(), (int32)c.row.size(), out.data()));
        EXPECT_EQ(out, c.expect);
    }
}

} // namespace
