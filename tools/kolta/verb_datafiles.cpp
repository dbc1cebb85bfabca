// Helpers shared by the data verbs; built with the verbs (no verb of its own).
#include "engine/resource/file.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "platform/platform.h"
#include "tools/kolta/datafiles.h"

#include <cstdlib>
#include <filesystem>

// Locates the game's data and reads from it on behalf of the verbs. readresource and gamepalette
// mount the group file, read and unmount by themselves, while a verb that calls the engine's file
// functions directly has to put datamount and datadrop around them. An unset or empty KOLTA_DATA
// selects the "data" directory next to the one holding the executable.
std::string datadir() {
    const char* env = std::getenv("KOLTA_DATA");
    if (env && *env) return env;
    return (std::filesystem::path(executablepath()).parent_path() / ".." / "data").string();
}

void datamount() {
    grpinit((datadir() + "/stuff.dat").c_str());
}

void datadrop() {
    grpshutdown();
    archiveshutdown(); // a "stuff.dat" that is a ZIP archive stays registered through grpshutdown
}

std::string notfound(const char* name) {
    return std::string("cannot open ") + name + " (on disk or in " + datadir() + "/stuff.dat)";
}

bool readresource(const char* name, std::vector<uint8_t>& out) {
    datamount();
    int h = fileopen(name, 0);
    if (h >= 0) {
        int size = filesize(h);
        out.resize(size > 0 ? (size_t)size : 0);
        int got = out.empty() ? 0 : fileread(h, out.data(), (int)out.size());
        // A short read keeps just the bytes that arrived; the return value tells only whether the
        // file opened.
        out.resize(got > 0 ? (size_t)got : 0);
        fileclose(h);
    }
    datadrop();
    return h >= 0;
}

bool gamepalette(uint8_t rgb[768]) {
    datamount();
    paletteload();
    datadrop();
    if (!palette_loaded) return false;
    // Stretches 0..63 to 0..255: 63 becomes 255 and 32 becomes 129.
    for (int i = 0; i < 768; i++) rgb[i] = (uint8_t)(base_palette[i] * 255 / 63);
    return true;
}

std::string safefilename(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_';
        out += ok ? c : '_';
    }
    // The prefix keeps a result from being empty, hidden or "..": "../x" becomes "_.._x".
    if (out.empty() || out[0] == '.') out = "_" + out;
    return out;
}
