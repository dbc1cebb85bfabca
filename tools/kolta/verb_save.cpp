// `kolta save info FILE`: a saved game's (on disk, then in the data's "stuff.dat") streams, item
// by item, with their record sizes, counts and packed sizes, and what the game holds; or where
// and why the file is damaged.
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/loop/savecheck.h"
#include "tools/kolta/datafiles.h"
#include "tools/kolta/verbs.h"

int verb_save(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "info") != 0) {
        std::fprintf(stderr, "usage: kolta save info FILE\n");
        return 2;
    }
    const char* path = argv[2];
    std::vector<uint8> bytes;
    if (!readnamed("save", path, bytes, SAVE_FILE_LIMIT)) return 1;

    SaveImage img;
    SaveFault fault{};
    const bool decoded = savedecode(bytes.data(), (int64)bytes.size(), img, fault) == 0;
    std::printf("%s: %zu bytes\n", path, bytes.size());
    std::printf("item  contents                          record   count  packed\n");
    for (int i = 1; i <= img.items; i++) {
        const int64 packed = img.end[i] - (i > 1 ? img.end[i - 1] : 0);
        std::printf("%4d  %-32s  %6d  %6d  %6lld\n", i, state_blocks[i].name, state_blocks[i].size,
                    img.count[i], (long long)packed);
    }
    if (!decoded || savecheck(img, fault) < 0) {
        std::fprintf(stderr, "kolta save: %s is damaged: %s\n", path, fault.text);
        return 1;
    }
    int32 used = 0;
    const Sprite* sprs = reinterpret_cast<const Sprite*>(saveitem(img, SI_SPRITES));
    for (int32 i = 0; i < SPRITE_LIMIT; i++) used += sprs[i].sector != SECTOR_LIMIT;
    const int32 clock = savevalue(img, SI_GAME_CLOCK, 0);
    std::printf("a sound saved game of %s: %d player%s, game clock %d (tick %d), %d sectors, %d walls, "
                "%d sprites in use, %d animations\n",
                reinterpret_cast<const char*>(saveitem(img, SI_MAP_NAME)), savevalue(img, SI_PLAYER_COUNT, 0),
                savevalue(img, SI_PLAYER_COUNT, 0) == 1 ? "" : "s", clock, clock / 3, img.count[SI_SECTORS],
                img.count[SI_WALLS], used, savevalue(img, SI_ANIM_COUNT, 0));
    return 0;
}
