// Writes the settings reader's seed corpus: the defaults as the game writes them, and short
// files with odd spacing, comments, prefixes and values out of range.
#include "game/config/config.h"

#include <cstdio>
#include <string>

#include "fuzz/common/seedfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    configdefaults();
    int bad = configwrite((dir + "/defaults.cfg").c_str()) != 0;
    bad |= seedwrite(dir + "/spacing.cfg",
                     "  FullScreen \t=  1 \r\n;mouse = 1\nmusic 1\nxdim3d=800\nxdim3d = 640\n");
    bad |= seedwrite(dir + "/sizes.cfg",
                     "resolution = 24\n2dresolution = 13\nbrightness = -3\nsamplerate = 17\n");
    bad |= seedwrite(dir + "/keys.cfg", "keyforward = 0xc8\nkeyfire = 1D\nkeyconsole = 0\nkeychat = zz\n");
    bad |= seedwrite(dir + "/reals.cfg",
                     "mousesensitivity = 2.5e-3\nrenderer = 3\nbpp = 32\nmaxrefreshfreq = -1\n");
    return bad;
}
