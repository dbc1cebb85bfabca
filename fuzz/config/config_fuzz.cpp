// Fuzz target: any bytes as "game.cfg". Reading must leave every setting in its range, and the
// file written from the result must read back to the same settings and write the same text.
#include "console/console.h"
#include "console/osdstate.h"
#include "game/config/config.h"
#include "fuzz/common/scratch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "settings reader let through: %s\n", what);
    std::abort();
}

std::string slurp(const std::string& path) {
    std::string s;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string in = fuzzscratch("config") + "/in.cfg", out = fuzzscratch("config") + "/out.cfg";
    fuzzwrite(in, data, size);

    configdefaults();
    osdsetkey(OSD_DEFAULT_KEY);
    osdresettext(); // each input's reports start on an empty console, as at start-up
    require(configread(in.c_str()) == 0, "an existing file refused");
    require(config_fullscreen == 0 || config_fullscreen == 1, "full-screen flag");
    require(config_music == 0 || config_music == 1, "music flag");
    require(mouse_enabled == 0 || mouse_enabled == 1, "mouse flag");
    require(config_brightness >= 0 && config_brightness <= 15, "brightness");
    require((config_samplerate & 15) == 0, "sample-rate byte");
    require(configsamplerate() >= 6000 && configsamplerate() <= 48000, "sample rate");
    require(std::isfinite(config_mousesensitivity), "mouse sensitivity");
    require(osdgetkey() != 0, "no console key");

    require(configwrite(out.c_str()) == 0, "write");
    const std::string first = slurp(out);
    configdefaults();
    require(configread(out.c_str()) == 0, "read back");
    require(configwrite(out.c_str()) == 0, "write again");
    require(slurp(out) == first, "written text changes when read back");
    return 0;
}
