// koltagen: builds the game's data from code and packs it into one group file, or a ZIP archive.
// Usage: koltagen [OUT.dat [DIR]] [OUT.zip]  (a name ending in ".zip" is written as a ZIP archive
// of deflated entries; DIR, when given, also receives every file loose)
#include "tools/gen/content/content.h"
#include "tools/gen/content/models.h"
#include "tools/gen/nukeland.h"
#include "tools/gen/walk/walkrecord.h"
#include "tools/gen/writers.h"
#include "tools/gen/zipwrite.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int TILES_PER_FILE = 256;

bool iszip(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'z' && (name[n - 2] | 0x20) == 'i' &&
           (name[n - 1] | 0x20) == 'p';
}

} // namespace

int main(int argc, char** argv) {
    const char* group_out = nullptr;
    const char* loose_dir = nullptr;
    const char* zip_out = nullptr;
    bool usage = argc < 2;
    for (int i = 1; i < argc; i++) {
        const char*& slot = iszip(argv[i]) ? zip_out : !group_out ? group_out : loose_dir;
        usage = usage || slot;
        slot = argv[i];
    }
    if (usage) {
        std::fprintf(stderr, "usage: koltagen [OUT.dat [DIR]] [OUT.zip]\n");
        return 2;
    }
    std::vector<GenFile> files;
    files.push_back({"tables.dat", tablesbytes()});

    GenPalette pal = makepalette();
    std::vector<uint8_t> palette = palettebytes(pal);
    if (palette.empty()) {
        std::fprintf(stderr, "koltagen: the palette's tables have the wrong sizes\n");
        return 1;
    }
    files.push_back({"palette.dat", palette});

    // Art in files of 256 tile numbers each, up to the file holding the highest tile.
    std::vector<GenTile> tiles = maketiles(pal);
    int highest = 0;
    for (const GenTile& t : tiles) highest = t.number > highest ? t.number : highest;
    for (int f = 0; f <= highest / TILES_PER_FILE; f++) {
        char name[24];
        std::snprintf(name, sizeof name, "tiles%03d.art", f);
        std::vector<uint8_t> art =
            artbytes(tiles, f * TILES_PER_FILE, f * TILES_PER_FILE + TILES_PER_FILE - 1);
        if (art.empty()) {
            std::fprintf(stderr, "koltagen: a tile of %s is invalid\n", name);
            return 1;
        }
        files.push_back({name, art});
    }

    std::vector<uint8_t> map = makenukeland();
    if (map.empty()) {
        std::fprintf(stderr, "koltagen: the map could not be built\n");
        return 1;
    }
    files.push_back({"nukeland.map", map});
    files.push_back({"nukeland.mhk", makemaphack(map, "nukeland.map")});
    files.push_back({"outpost.map", makeoutpost()});
    for (GenFile& f : makecontentfiles(pal)) files.push_back(f);
    for (GenFile& f : makemodelfiles(pal, tiles)) files.push_back(f);

    // The walk through nukeland that makes the level's recording plays with the data as the game
    // reads it: from a group file of everything else, written aside for the walk.
    {
        const std::string aside = std::string(group_out ? group_out : zip_out) + ".walk";
        const std::vector<uint8_t> group = grpbytes(files);
        if (group.empty() || writefile(aside, group)) {
            std::fprintf(stderr, "koltagen: cannot write %s\n", aside.c_str());
            return 1;
        }
        std::vector<uint8_t> walk = makewalkrecording(aside.c_str());
        std::remove(aside.c_str());
        if (walk.empty()) {
            std::fprintf(stderr, "koltagen: the walk through nukeland could not read %s\n", aside.c_str());
            return 1;
        }
        files.push_back({"nukeland.rec", walk});
    }

    if (group_out) {
        std::vector<uint8_t> group = grpbytes(files);
        if (group.empty()) {
            std::fprintf(stderr, "koltagen: an entry name does not fit a group file\n");
            return 1;
        }
        if (writefile(group_out, group)) {
            std::fprintf(stderr, "koltagen: cannot write %s\n", group_out);
            return 1;
        }
    }
    if (zip_out) {
        std::vector<uint8_t> zip = zipdatabytes(files);
        if (zip.empty()) {
            std::fprintf(stderr, "koltagen: the files do not fit a ZIP archive\n");
            return 1;
        }
        if (writefile(zip_out, zip)) {
            std::fprintf(stderr, "koltagen: cannot write %s\n", zip_out);
            return 1;
        }
    }
    if (loose_dir)
        for (const GenFile& f : files)
            if (writefile(std::string(loose_dir) + "/" + f.name, f.bytes)) {
                std::fprintf(stderr, "koltagen: cannot write %s/%s\n", loose_dir, f.name.c_str());
                return 1;
            }
    return 0;
}
