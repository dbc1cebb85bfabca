// Fuzz target: any bytes as a command line, one word per line. The game's parser picks the map
// name and hands the words from "-net" on to the network's parser, as the game does; the map
// name must stay terminated and within its limit, and the network's result a valid game.
#include "game/start/gamemain.h"
#include "net/args.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Host names resolve to an address made from their letters; no lookup leaves the machine.
int resolve(const char* name, uint32* address) {
    uint32 h = 2166136261u;
    for (const char* p = name; *p; p++) {
        if (*p == '.' || *p == ':') return -1;
        h = (h ^ (uint8)*p) * 16777619u;
    }
    *address = h | 1;
    return 0;
}

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "command line let through: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (std::freopen("/dev/null", "w", stdout), true);
    (void)quiet;
    std::vector<std::string> words{"tamkolta"};
    std::string text((const char*)data, size);
    for (size_t start = 0; start <= text.size() && words.size() < 256;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start).c_str()); // a word ends at a NUL, as in argv
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    std::snprintf(map_name, sizeof(map_name), "nukeland.map");
    gameparseargs((int)words.size(), argv.data());
    require(std::strlen(map_name) < sizeof(map_name), "map name terminator");
    require(net_arg_count >= 0 && net_arg_count < (int)words.size(), "network word count");
    if (net_arg_count == 0) return 0;
    require(net_args >= argv.data() && net_args + net_arg_count == argv.data() + words.size(),
            "network words");
    NetConfig cfg;
    std::memset(&cfg, 0xA5, sizeof cfg);
    netparseargs(net_arg_count, net_args, &cfg, resolve);
    require(cfg.player_count >= 1 && cfg.player_count <= PLAYER_LIMIT, "player count");
    require(cfg.my_player >= 0 && cfg.my_player < cfg.player_count, "local player");
    require(cfg.slots_filled >= 0 && cfg.slots_filled <= PLAYER_LIMIT, "address slots");
    return 0;
}
