// `koltasweep [MAP] [--size WxH]... [--horizon-step N] [--shard K/N] [--report N]`: draws a map's scene with
// the classic renderer from every place a player can stand and reports the views that leave a
// pixel undrawn. The places: the points of a 256-unit grid inside each sector, off its solid
// walls, with room for a player, at three eye heights (a unit under the ceiling, standing, a
// unit over the floor), 16 view angles and horizons from -150 to 350. Exit status 1 when a
// view leaves a pixel undrawn, 2 for a bad argument or missing data. Shards split the places,
// so that several processes share a sweep (scripts/sweep.sh runs them); the first N views that
// leave pixels undrawn are listed (40 by default).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/geometry/geometry.h"
#include "engine/render/render.h"
#include "engine/resource/file.h"
#include "engine/resource/tiles.h"
#include "engine/start/engine.h"
#include "engine/start/mapload.h"
#include "engine/world/tables.h"
#include "platform/platform.h"

namespace {

constexpr uint8 FILL_A = 254, FILL_B = 253;
constexpr int32 GRID = 256, ANGLES = 16;

struct Place {
    int16 sector;
    int32 x, y, high, low;
};

bool onsegment(const Wall& a, const Wall& b, int32 x, int32 y) {
    return lineside(a.x, a.y, b.x, b.y, x, y) == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) &&
           y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y);
}

// Every grid point inside a sector, in sector and row order, with the eye heights a player can
// have there: a unit of clearance under the ceiling and over the floor. A point on a solid wall
// is in no room, and a sector lower than two units holds no one (a door nearly shut).
std::vector<Place> places() {
    std::vector<Place> out;
    for (int s = 0; s < num_sectors; s++) {
        const Sector& sec = sectors[s];
        int32 lox = INT32_MAX, loy = INT32_MAX, hix = INT32_MIN, hiy = INT32_MIN;
        for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            lox = std::min(lox, walls[w].x), hix = std::max(hix, walls[w].x);
            loy = std::min(loy, walls[w].y), hiy = std::max(hiy, walls[w].y);
        }
        if (lox > hix) continue;
        // The first grid line at or after the low edge (the mask rounds toward minus infinity).
        const int64 firsty = ((int64)loy + GRID - 1) & ~(int64)(GRID - 1);
        const int64 firstx = ((int64)lox + GRID - 1) & ~(int64)(GRID - 1);
        for (int64 y = firsty; y <= hiy; y += GRID)
            for (int64 x = firstx; x <= hix; x += GRID) {
                if (pointinsector((int32)x, (int32)y, (int16)s) != 1) continue;
                bool solid = false;
                for (int w = 0; w < num_walls && !solid; w++)
                    solid = walls[w].other_sector < 0 &&
                            onsegment(walls[w], walls[walls[w].next_point], (int32)x, (int32)y);
                if (solid) continue;
                int32 cz, fz;
                ceilfloorzat((int16)s, (int32)x, (int32)y, &cz, &fz);
                if ((int64)fz - cz < 2048) continue;
                out.push_back({(int16)s, (int32)x, (int32)y, cz + 1024, fz - 1024});
            }
    }
    return out;
}

// Pixels a view leaves as they were. The game's shades may use any colour, so a pixel still
// holding the first fill counts only if a second drawing over another fill keeps that one too.
int32 undrawn(std::vector<uint8>& frame, std::vector<uint8>& first, const Place& p, int32 z, int32 angle,
              int32 horizon) {
    std::memset(frame.data(), FILL_A, frame.size());
    renderscene(p.x, p.y, z, angle, horizon, p.sector);
    if (std::find(frame.begin(), frame.end(), FILL_A) == frame.end()) return 0;
    first = frame;
    std::memset(frame.data(), FILL_B, frame.size());
    renderscene(p.x, p.y, z, angle, horizon, p.sector);
    int32 n = 0;
    for (size_t i = 0; i < frame.size(); i++) n += first[i] == FILL_A && frame[i] == FILL_B;
    return n;
}

bool number(const char*& s, long lo, long hi, int32& out) {
    errno = 0;
    char* end;
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno || v < lo || v > hi) return false;
    out = (int32)v;
    s = end;
    return true;
}

bool pair(const char* s, char sep, long lo, long hi, int32& a, int32& b) {
    return number(s, lo, hi, a) && *s++ == sep && number(s, lo, hi, b) && *s == 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: koltasweep [MAP] [--size WxH]... [--horizon-step N] [--shard K/N] [--report N]\n");
    return 2;
}

std::string datadir() {
    const char* env = std::getenv("KOLTA_DATA");
    if (env && *env) return env;
    return (std::filesystem::path(executablepath()).parent_path() / ".." / "data").string();
}

} // namespace

int main(int argc, char** argv) {
    std::string map = "nukeland.map";
    std::vector<std::pair<int32, int32>> sizes;
    int32 step = 50, shard = 0, shards = 1, report = 40;
    bool named = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (!std::strcmp(a, "--size") && v) {
            int32 w, h;
            ok = pair(v, 'x', 1, 100000, w, h) && w <= VIEW_WIDTH_LIMIT && h <= 4096;
            if (ok) sizes.push_back({w, h});
            i++;
        } else if (!std::strcmp(a, "--horizon-step") && v) {
            const char* s = v;
            ok = number(s, 1, 500, step) && *s == 0;
            i++;
        } else if (!std::strcmp(a, "--report") && v) {
            const char* s = v;
            ok = number(s, 0, 0x7fffffff, report) && *s == 0;
            i++;
        } else if (!std::strcmp(a, "--shard") && v) {
            ok = pair(v, '/', 0, 4096, shard, shards) && shards >= 1 && shard < shards;
            i++;
        } else if (a[0] != '-' && !named) {
            map = a, named = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "koltasweep: bad argument '%s'\n", a);
            return usage();
        }
    }
    if (sizes.empty()) sizes = {{321, 201}, {1600, 1200}};

    const std::string data = datadir();
    grpinit((data + "/stuff.dat").c_str());
    if (tablesload() != 0) {
        std::fprintf(stderr, "koltasweep: tables.dat not found (on disk or in %s/stuff.dat)\n", data.c_str());
        return 2;
    }
    paletteload();
    loadpics("tiles000.art", 32 * 1048576);
    std::vector<char> name(map.begin(), map.end());
    name.push_back(0);
    int32 sx, sy, sz;
    int16 sa, ss;
    if (maploadfile(name.data(), 0, &sx, &sy, &sz, &sa, &ss) < 0) {
        std::fprintf(stderr, "koltasweep: cannot load map %s\n", map.c_str());
        return 2;
    }
    renderersregister();
    // Masked and translucent surfaces show what lies under them on purpose (the game clears the
    // view first); drawn opaque here, every pixel left over is one that nothing drew.
    for (int i = 0; i < num_sectors; i++) {
        sectors[i].ceil_flags &= (int16) ~(SURF_MASKED | SURF_TRANSLUCENT);
        sectors[i].floor_flags &= (int16) ~(SURF_MASKED | SURF_TRANSLUCENT);
    }

    const std::vector<Place> all = places();
    int64 views = 0, bad = 0;
    int reported = 0;
    for (const auto& size : sizes) {
        std::vector<uint8> frame((size_t)size.first * size.second), first;
        viewsetbuffer(frame.data(), size.first, size.second, size.first);
        for (size_t k = (size_t)shard; k < all.size(); k += (size_t)shards) {
            const Place& p = all[k];
            const int32 eyes[3] = {p.high, std::min(std::max(p.high, p.low + 1024 - 8192), p.low), p.low};
            for (int32 z : eyes)
                for (int32 a = 0; a < ANGLES; a++)
                    for (int32 horizon = -150; horizon <= 350; horizon += step) {
                        views++;
                        const int32 n = undrawn(frame, first, p, z, a * (2048 / ANGLES), horizon);
                        if (!n) continue;
                        bad++;
                        if (reported++ < report)
                            std::printf(
                                "%dx%d: %d pixels undrawn from (%d, %d, %d) angle %d horizon %d, sector %d\n",
                                size.first, size.second, n, p.x, p.y, z, a * (2048 / ANGLES), horizon,
                                p.sector);
                    }
        }
    }
    std::printf("koltasweep: %s shard %d/%d: %lld views from %zu places, %lld with pixels undrawn\n",
                map.c_str(), shard, shards, (long long)views, (all.size() + shards - 1 - shard) / shards,
                (long long)bad);
    renderstop();
    grpshutdown();
    return bad ? 1 : 0;
}
