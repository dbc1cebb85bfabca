// gamemain: the start-up sequence in its fixed order, and gameshutdown.
#include "game/start/gamemain.h"
#include "game/config/config.h"
#include "game/config/modedialog.h"
#include "game/sound/music.h"
#include "game/netgame/netgame.h"
#include "game/sound/sound.h"

#include "console/console.h"
#include "engine/poly/glsettings.h"
#include "engine/poly/settings.h"
#include "engine/render/render.h"
#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/script/defs.h"
#include "engine/start/engine.h"
#include "engine/start/mapload.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/start/mapprepare.h"
#include "game/view/view.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void buildshadelookups() {
    uint8 remap[256];
    for (int i = 0; i < 256; i++) remap[i] = (uint8)(i + 32);
    shadelookupmake(16, remap, 0, 0, 0, 1);
}

void printmapsummary() {
    const Player& start = players[0];
    const int32 start_x = start.x, start_y = start.y, start_z = start.z;
    const int16 start_angle = start.angle, start_sector = start.sector;
    int used = 0;
    for (int i = 0; i < SPRITE_LIMIT; i++) used += sprites[i].sector != SECTOR_LIMIT;
    std::printf("%s: %d sectors, %d walls, %d sprites; start (%d, %d, %d) angle %d in sector %d\n", map_name,
                num_sectors, num_walls, used, start_x, start_y, start_z, start_angle, start_sector);
    std::fflush(stdout);
}

} // namespace

void fogtablesbuild() {
    uint8 remap[256];
    for (int i = 0; i < 256; i++) remap[i] = (uint8)i;
    shadelookupmake(17, remap, 24, 24, 24, 1);
    shadelookupmake(18, remap, 8, 8, 48, 1);
}

int gamemain(int argc, char** argv) {
    // The engine's commands and variables come first: "game.cfg" may set the render mode.
    enginecommandsregister();
    videocommandsregister();
    setapptitle("TamKolta - a Kolta engine game by the TamKolta developers");

    std::snprintf(map_name, sizeof(map_name), "nukeland.map");
    gameparseargs(argc, argv);

    osdlogopen("console.txt");
    if (configread(CONFIG_FILE) < 0) logprintf("Configuration file not found, using defaults.\n");
    // Before the engine starts: the mode list takes the refresh limit, the first mode set the
    // brightness.
    configapply();

    std::string group = std::string(gamedatadir(argc > 0 ? argv[0] : nullptr)) + "/stuff.dat";
    grpinit(group.c_str());
    startuppictureshow();

    if (enginestartup() != 0) {
        logprintf("There was a problem initialising the engine.\n");
        return -1;
    }
    // Wide screens show more to the sides rather than stretch the view ("widescreen" 0 stretches).
    widescreen = 1;
    // The video-mode choice; when the player chooses to quit, start-up ends with -1 before
    // "game.cfg" is written.
    if (modedialog(1)) return -1;
    configwrite(CONFIG_FILE);

    inputinit();
    if (mouse_enabled) mouseinit();
    timerinit(140);
    // The network, and the wait for missing peers; quitting there ends the game.
    if (netgamestart(net_arg_count, net_args) != 0) {
        gameshutdown();
        return 0;
    }
    // The sky's defaults: two tiles around the horizon, no offsets; the view changes them per frame.
    sky_tile_bits = 1;
    sky_tile_offsets[0] = sky_tile_offsets[1] = 0;
    if (loadpics("tiles000.art", 1048576) != 0) {
        std::printf("The tile art \"tiles000.art\" could not be loaded.\n");
        gameshutdown();
        return 1;
    }
    // Each voxel replaces its tile only when it loads.
    voxelloadfortile("voxel000.kvx", 120);
    voxelloadfortile("voxel001.kvx", 110);
    // Models, replacement images, skyboxes, tints and more voxels; the voxels take the slots
    // after the game's own two.
    if (defsload("tamkolta.def") == 0) logprintf("Definitions file loaded.\n");

    if (!tileallocpermanent(34, 128, 128)) {
        fatalerror("Not enough memory for slime!\n");
        return 1;
    }
    if (tileallocpermanent(9215, 64, 64)) {
        tilecopypiece(48, 0, 0, 64, 64, 9215, 0, 0);
        tilecopypiece(105, 0, 0, 64, 64, 9215, 0, 0);
    }
    // The view's roll tile, the procedural slime and the view's console variables.
    viewinstall();
    buildshadelookups();

    mapprepare(map_name);
    printmapsummary();
    soundinit(config_music, configsamplerate());
    musicopen("neatsong.ogg");
    musicplay();
    // The players, the ready handshake, the clock reset, the first frame and the main loop
    // (or a scripted run).
    const int rc = gamerun();
    gameshutdown();
    return rc;
}

void gameshutdown() {
    musicstop();
    // The other players hear that this one leaves before the network goes.
    netgamequit(NET_QUIT_WAIT_MS);
    netshutdown();
    timershutdown();
    mouseshutdown();
    engineshutdown();
    soundshutdown();
    grpshutdown();
}
