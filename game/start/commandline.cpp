// The command line: map names before "-net", network arguments from it on.
#include "game/start/gamemain.h"

#include <cstdio>
#include <cstring>

// Turns the program's words into the map name and the network arguments that start-up uses later,
// in one pass that stops at the first "-net".
char map_name[MAP_NAME_SIZE] = "nukeland.map";
std::uint8_t net_mode;
std::uint8_t multiplayer;
int net_arg_count;
const char* const* net_args;

namespace {

bool isnetswitch(const char* w) {
    return (w[0] == '-' || w[0] == '/') && (w[1] == 'n' || w[1] == 'N') && (w[2] == 'e' || w[2] == 'E') &&
           (w[3] == 't' || w[3] == 'T') && w[4] == 0;
}

} // namespace

int gameparseargs(int argc, const char* const* argv) {
    int refused = 0;
    // Only the network words start afresh; map_name and net_mode keep their values when no word
    // sets them.
    net_arg_count = 0;
    net_args = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* w = argv[i];
        if (isnetswitch(w)) {
            // net_args points into argv itself, so argv must outlive it.
            net_args = argv + i;
            net_arg_count = argc - i;
            for (int k = i + 1; k < argc; k++) {
                const char* a = argv[k];
                if ((a[0] == '-' || a[0] == '/') && (a[1] == 'n' || a[1] == 'N') &&
                    (a[2] == '0' || a[2] == '1'))
                    net_mode = (std::uint8_t)(a[2] - '0');
            }
            break;
        }
        size_t len = std::strlen(w);
        if (len == 0) continue;
        if (len > (size_t)MAP_NAME_LIMIT) {
            std::printf("Map name \"%.20s...\" is too long: at most %d characters.\n", w, MAP_NAME_LIMIT);
            refused++;
            continue;
        }
        // "city" becomes "city.map"; a 75-character name plus ".map" and the terminator fills the
        // 80 bytes exactly.
        std::snprintf(map_name, sizeof(map_name), "%s%s", w, std::strchr(w, '.') ? "" : ".map");
    }
    return refused;
}
