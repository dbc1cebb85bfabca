// Where the game's data lives: KOLTA_DATA, the build's data directory beside bin/, or here.
#include "game/start/gamemain.h"

#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Tries up to three places in turn and keeps the answer in one static string, so the returned
// pointer is good only until the next call.
const char* gamedatadir(const char* argv0) {
    static std::string dir;
    const char* env = std::getenv("KOLTA_DATA");
    if (env && *env) return (dir = env).c_str();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = executablepath();
    if (exe.empty() && argv0) exe = fs::absolute(argv0, ec);
    if (!ec && !exe.empty()) {
        // An executable at /opt/game/bin/tamkolta leads to /opt/game/data once the ".." is folded
        // away.
        fs::path data = exe.parent_path() / ".." / "data";
        if (fs::exists(data / "stuff.dat", ec)) return (dir = data.lexically_normal().string()).c_str();
    }
    return dir.assign(1, '.').c_str();
}
