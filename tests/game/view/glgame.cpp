// The in-process game of the OpenGL tests.
#include "tests/game/view/glgame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/render.h"
#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/geometry/geometry.h"
#include "engine/start/engine.h"
#include "engine/world/tables.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/start/mapprepare.h"
#include "game/view/view.h"
#include "platform/gl.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "tests/common/glsetup.h"
#include "tools/pngwrite/pngwrite.h"

namespace fs = std::filesystem;

namespace {

bool started, data_ok;
std::string workdir;

} // namespace

// The set-up is tried once per process. Later calls return the first result, so after a failure
// nothing is tried again and each caller gets false.
bool glgamestart() {
    if (started) return data_ok;
    started = true;
    if (!fs::exists(KOLTA_DATA_DIR "/stuff.dat")) return false;
    // Screenshots land in a directory of this run's own.
    workdir = testing::TempDir() + "kolta_glgame_" + std::to_string(getpid());
    fs::create_directories(workdir);
    // The whole process stays in this directory from here on. Screenshots are written to the
    // current directory, and glgameshot looks for them in workdir.
    if (chdir(workdir.c_str()) != 0) return false;
    testglenvironment();
    if (grpinit(KOLTA_DATA_DIR "/stuff.dat") < 0) return false;
    if (enginestartup() != 0) return false;
    sky_tile_bits = 1;
    sky_tile_offsets[0] = sky_tile_offsets[1] = 0;
    if (loadpics("tiles000.art", 1048576) != 0) return false;
    voxelloadfortile("voxel000.kvx", 120);
    voxelloadfortile("voxel001.kvx", 110);
    tileallocpermanent(34, 128, 128);
    if (tileallocpermanent(9215, 64, 64)) {
        // Both tiles are copied to the same corner of tile 9215, so their order decides which one
        // lies on top.
        tilecopypiece(48, 0, 0, 64, 64, 9215, 0, 0);
        tilecopypiece(105, 0, 0, 64, 64, 9215, 0, 0);
    }
    viewinstall();
    // The game's shade lookups: player colours, the mirror's grey and the water's blue.
    uint8 remap[256];
    // The cast wraps at 256: colour 240 becomes 16.
    for (int i = 0; i < 256; i++) remap[i] = (uint8)(i + 32);
    shadelookupmake(16, remap, 0, 0, 0, 1);
    for (int i = 0; i < 256; i++) remap[i] = (uint8)i;
    shadelookupmake(17, remap, 24, 24, 24, 1);
    shadelookupmake(18, remap, 8, 8, 48, 1);
    // A list of one player: it starts at player 0, and -1 ends it.
    connect_head = 0;
    connect_next[0] = -1;
    player_count = 1;
    my_player = view_player = 0;
    // This does not return when the map cannot be loaded; it ends the process.
    mapprepare("nukeland.map");
    playerinit(0);
    // The map's title has shown long ago.
    map_start_clock = game_clock - 100000;
    data_ok = true;
    return true;
}

bool glgameopengl() {
    if (!glgamestart()) return false;
    // Setting a mode can succeed without giving an OpenGL frame, so the frame and a loaded entry
    // point are both checked. A desktop depth of 8 or less asks for 32 instead.
    if (glgamemode(640, 480, desktop_bpp > 8 ? desktop_bpp : 32) != 0 || !openglframe() || !gl.glBegin)
        return false;
    testglkeepdriver();
    return true;
}

int glgamemode(int32 width, int32 height, int32 bpp) {
    if (changevideomode(0, width, height, bpp) != 0) return -1;
    // A width no screen has makes the next frame lay the view out again for the new mode.
    game_view_width = 1 << 30;
    return 0;
}

// Current and previous values are set alike; otherwise a frame drawn between two ticks would blend
// the new place with the old one.
void glgameplace(const Place& p) {
    Player& pl = players[0];
    pl.x = pl.prev_x = p.x;
    pl.y = pl.prev_y = p.y;
    pl.z = pl.prev_z = p.z;
    pl.angle = pl.prev_angle = (int16)(p.angle & 2047);
    pl.horizon = pl.prev_horizon = p.horizon;
    // The search starts from the sector the player was in, and findsector leaves its result in s.
    int16 s = pl.sector;
    findsector(p.x, p.y, &s);
    pl.sector = pl.prev_sector = s;
    pl.view_mode = p.view_mode;
}

// Returns an empty Shot on any failure, including a missing convert program. The name is put in
// single quotes for the shell, so it must not contain one.
Shot magickread(const std::string& file) {
    Shot s;
    FILE* p = popen(("convert '" + file + "' -auto-orient -depth 8 ppm:- 2>/dev/null").c_str(), "r");
    if (!p) return s;
    int w = 0, h = 0, max = 0;
    if (std::fscanf(p, "P6 %d %d %d", &w, &h, &max) == 3 && w > 0 && h > 0 && max == 255) {
        // A single whitespace byte separates the header from the pixels; left unread, it would
        // shift every colour by one byte.
        std::fgetc(p);
        s.rgb.resize((size_t)w * h * 3);
        if (std::fread(s.rgb.data(), 1, s.rgb.size(), p) == s.rgb.size()) {
            s.width = w;
            s.height = h;
        } else {
            // A short read leaves no half-filled picture behind, and width and height stay unset.
            s.rgb.clear();
        }
    }
    pclose(p);
    return s;
}

Shot glgameshot() {
    // Older captures are removed first, so that the one found after the frames can only be from
    // this call.
    for (const auto& e : fs::directory_iterator(workdir))
        if (e.path().filename().string().rfind("capt", 0) == 0) fs::remove(e.path());
    // The first frame settles what the view learns from the one before (the sky's pieces).
    drawframe(view_player, 65536);
    key_down[KEY_F12] = 1;
    // An OpenGL frame is read just before it is shown: the one after the key's.
    for (int i = 0; i < 2; i++) drawframe(view_player, 65536);
    for (const auto& e : fs::directory_iterator(workdir))
        if (e.path().filename().string().rfind("capt", 0) == 0) return magickread(e.path().string());
    return Shot{};
}

void glgamepng(const Shot& s, const std::string& name) {
    const char* dir = std::getenv("KOLTA_GLGAME_PNG");
    if (!dir || !*dir || !s.ok()) return;
    pngwrite((std::string(dir) + "/" + name + ".png").c_str(), s.rgb.data(), s.width, s.height, 3);
}

// The share of pixels whose three channels all differ by at most tolerance: three such pixels out
// of four give 0.75. Pictures of different size, or empty ones, give 0.
double agreement(const Shot& a, const Shot& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
    size_t agreed = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        bool ok = true;
        for (int k = 0; k < 3; k++) ok &= std::abs(a.rgb[i + k] - b.rgb[i + k]) <= tolerance;
        agreed += ok;
    }
    return (double)agreed / (double)(a.rgb.size() / 3);
}
