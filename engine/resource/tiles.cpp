// Tile art files: the per-tile tables, reading every art header at start-up, sizing the
// cache arena and streaming one tile's pixels on demand.
#include "engine/resource/tiles.h"

#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "engine/resource/tileload.h"
#include "engine/world/hooks.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int16 tile_width[TILE_LIMIT];
int16 tile_height[TILE_LIMIT];
int32 tile_anim[TILE_LIMIT];
uint8* tile_pixels[TILE_LIMIT];
uint8 tile_lock[TILE_LIMIT];
uint8 tile_size_bits[TILE_LIMIT];
uint8 tile_file[TILE_LIMIT];
int32 tile_offset[TILE_LIMIT];
uint8 tile_drawn[(TILE_LIMIT + 7) >> 3];
int32 anim_clock;
int32 art_file_count;

namespace {

constexpr int ART_FILE_LIMIT = 256; // tile_file holds one byte
// Fits the int32 size that initcache takes, and is a multiple of 16.
constexpr int32 ARENA_LIMIT = 0x7FFF0000;

char art_pattern[256];
bool art_numbered; // the pattern has digits at characters 5 to 7
int art_handle = -1;
int art_number = -1;
// Byte position in the open art file, which lets loadtile skip the seek when tiles are read in
// file order; -1 means unknown.
int32 art_position;
// Kept apart from cache_base, which is rounded up to 16 bytes and so may not be the address free
// needs.
uint8* arena_memory; // as returned by the system allocator

// Overwrites three characters of the pattern with the file number: "abcde000.art" with f = 37
// becomes "abcde037.art". The out buffer must be as large as art_pattern.
void artname(char* out, int f) {
    std::strcpy(out, art_pattern);
    if (art_numbered) {
        out[5] = (char)('0' + f / 100 % 10);
        out[6] = (char)('0' + f / 10 % 10);
        out[7] = (char)('0' + f % 10);
    }
}

// Builds the value from little-endian bytes, so neither host byte order nor alignment matters.
int32 read32(const uint8* p) {
    return (int32)(p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32)p[3] << 24));
}

// A short read counts as failure, so callers never parse a partly filled buffer.
bool readall(int h, void* dest, int count) {
    return fileread(h, dest, count) == count;
}

// Reads one art file's header into the tables; the total grows by the tiles' padded sizes.
int readheader(int h, const char* name, int f, int64* total) {
    uint8 head[16];
    if (!readall(h, head, 4) || read32(head) != 1) {
        std::printf("loadpics(): Invalid art file version in %s\n", name);
        return -1;
    }
    if (!readall(h, head + 4, 12)) {
        std::printf("loadpics(): Truncated header in %s\n", name);
        return -1;
    }
    int32 first = read32(head + 8), last = read32(head + 12);
    // This test bounds every table index below and keeps n within TILE_LIMIT, so 4 * n bytes fit
    // in buf.
    if (first < 0 || last >= TILE_LIMIT || last < first) {
        std::printf("loadpics(): Invalid tile range %d to %d in %s\n", (int)first, (int)last, name);
        return -1;
    }
    int n = last - first + 1;
    static uint8 buf[TILE_LIMIT * 4];
    if (!readall(h, buf, 2 * n)) goto truncated;
    for (int i = 0; i < n; i++) tile_width[first + i] = (int16)(buf[2 * i] | (buf[2 * i + 1] << 8));
    if (!readall(h, buf, 2 * n)) goto truncated;
    for (int i = 0; i < n; i++) tile_height[first + i] = (int16)(buf[2 * i] | (buf[2 * i + 1] << 8));
    if (!readall(h, buf, 4 * n)) goto truncated;
    {
        // Pixels follow the 16-byte header and 8 bytes per tile (width, height, anim), so 256
        // tiles put the first pixel at 2064. The enclosing braces are needed because a goto may
        // not jump past these initialised variables into their scope.
        int64 offset = 16 + 8 * (int64)n, file_total = 0;
        for (int i = 0; i < n; i++) {
            int t = first + i;
            tile_anim[t] = read32(buf + 4 * i);
            // When two files cover the same tile, the later one replaces its sizes, file and
            // offset.
            tile_file[t] = (uint8)f;
            tile_offset[t] = offset > 0x7FFFFFFF ? 0x7FFFFFFF : (int32)offset;
            int32 bytes = tilebytes(tile_width[t], tile_height[t]);
            offset += bytes;
            // Rounded up to 16 for the arena, so 100 bytes count as 112; the offset above advances
            // by the unpadded size because the file has no padding.
            file_total += (bytes + 15) & ~15;
        }
        // Sizes the file does not hold pixels for do not grow the arena.
        int64 length = filesize(h);
        if (length >= 0 && file_total > length) file_total = (length + 15) & ~15;
        *total += file_total;
    }
    return 0;
truncated:
    std::printf("loadpics(): Truncated tile sizes in %s\n", name);
    return -1;
}

} // namespace

// Each nibble holds the floor of log2 of a side, held between 1 and 15, width low and height high.
// 64 by 100 gives 6 and 6, or 0x66; a side of 0 or 1 gives 1.
uint8 tilesizebits(int width, int height) {
    auto bits = [](int v) {
        int k = 1;
        while (k < 15 && (1 << (k + 1)) <= v) k++;
        return k;
    };
    return (uint8)(bits(width) | (bits(height) << 4));
}

// Can be called repeatedly, since each handle and pointer is reset once released. Clearing
// cache_base makes loadtile return early until a new arena exists.
void tilesshutdown() {
    if (art_handle >= 0) fileclose(art_handle);
    art_handle = -1;
    art_number = -1;
    art_position = 0;
    if (arena_memory) {
        std::free(arena_memory);
        arena_memory = nullptr;
        for (uint8*& p : tile_pixels) p = nullptr;
        cache_base = nullptr;
        cache_size = 0;
        cache_count = 0;
    }
}

// The old art is dropped before the name is checked, so even a refused name leaves no tiles
// loaded. Headers are read first because their total decides the arena size.
int loadpics(const char* name, int32 cache_size_wanted) {
    tilesshutdown();
    if (!name || std::strlen(name) >= sizeof art_pattern) return -1;
    std::strcpy(art_pattern, name);
    // Eight characters are the least that make positions 5 to 7 exist; a shorter name is opened as
    // a single file.
    art_numbered = std::strlen(name) >= 8;
    std::memset(tile_width, 0, sizeof tile_width);
    std::memset(tile_height, 0, sizeof tile_height);
    std::memset(tile_anim, 0, sizeof tile_anim);
    int64 total = 0;
    art_file_count = 0;

    char fname[256];
    for (int f = 0; f < ART_FILE_LIMIT && (f == 0 || art_numbered); f++) {
        artname(fname, f);
        int h = fileopen(fname, 0);
        // The first number without a file ends the scan, so files after a gap are not read.
        if (h < 0) break;
        int r = readheader(h, fname, f, &total);
        fileclose(h);
        if (r < 0) return -1;
        art_file_count++;
    }
    std::memset(tile_drawn, 0, sizeof tile_drawn);

    // The art total wins when it is larger than the request, subject to the caps of 60 percent of
    // physical memory and ARENA_LIMIT.
    uint64 size = (uint64)(total > cache_size_wanted ? total : cache_size_wanted);
    uint64 most = physicalmemory() / 100 * 60;
    if (size > most) size = most;
    if (size > (uint64)ARENA_LIMIT) size = ARENA_LIMIT;
    for (;;) {
        // Tested before each attempt, so the unsigned size cannot wrap below zero when 65536 is
        // subtracted.
        if (size < 65536) return -1;
        arena_memory = (uint8*)std::malloc((size_t)size);
        if (arena_memory) break;
        size -= 65536;
    }
    uintptr_t base = ((uintptr_t)arena_memory + 15) & ~(uintptr_t)15;
    // Takes off the bytes lost to alignment, then rounds down: 65536 bytes starting 8 past a
    // boundary leave 65520.
    size = (size - (base - (uintptr_t)arena_memory)) & ~(uint64)15;
    initcache((uint8*)base, (int32)size);

    for (int t = 0; t < TILE_LIMIT; t++) tile_size_bits[t] = tilesizebits(tile_width[t], tile_height[t]);
    art_handle = -1;
    art_number = -1;
    art_position = 0;
    return 0;
}

// Keeps one art file open between calls and reopens only when the tile lives in another. A tile
// that already has pixels is read again into the same block.
void loadtile(int tile) {
    if (tile < 0 || tile >= TILE_LIMIT) return;
    int32 size = tilebytes(tile_width[tile], tile_height[tile]);
    if (size <= 0 || !cache_base) return;
    if (tile_file[tile] != art_number) {
        if (art_handle >= 0) fileclose(art_handle);
        char fname[256];
        artname(fname, tile_file[tile]);
        art_handle = fileopen(fname, 0);
        art_number = tile_file[tile];
        art_position = 0;
        periodiccall();
    }
    if (!tile_pixels[tile]) {
        tile_lock[tile] = CACHE_LOCK_NEWEST;
        allocache(&tile_pixels[tile], size, &tile_lock[tile]);
    }
    bool placed = true;
    // Mode 1 moves relative to the current position, mode 0 from the start, and both results are
    // compared with the absolute offset. From 2064 to a tile at 5000 the move is 2936.
    if (tile_offset[tile] != art_position) {
        // After a failed seek the position is unknown (-1): seek from the start instead.
        int r = art_position >= 0 ? fileseek(art_handle, tile_offset[tile] - art_position, 1)
                                  : fileseek(art_handle, tile_offset[tile], 0);
        placed = r == tile_offset[tile];
        periodiccall();
    }
    // After a failed seek nothing is read, and the whole tile is zeroed below.
    int got = placed ? fileread(art_handle, tile_pixels[tile], size) : 0;
    if (got < 0) got = 0;
    // A short file leaves the tail blank rather than whatever the arena held before.
    if (got < size) std::memset(tile_pixels[tile] + got, 0, (size_t)(size - got));
    periodiccall();
    // -1 matches no tile_offset, so the next load is forced to seek.
    art_position = placed ? tile_offset[tile] + got : -1;
}
