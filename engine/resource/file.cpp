// Resource handles, disk-only for now: names are opened as plain files.
#include "engine/resource/file.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::FILE* handles[HANDLE_LIMIT];
}

int grpinit(const char*) { return -1; }

int fileopen(const char* name, int search_mode) {
    int h = HANDLE_LIMIT - 1;
    while (h >= 0 && handles[h]) h--;
    if (h < 0) {
        std::printf("TOO MANY FILES OPEN IN FILE GROUPING SYSTEM!");
        std::exit(0);
    }
    if (search_mode != 0) return -1;
    handles[h] = std::fopen(name, "rb");
    return handles[h] ? h : -1;
}

static std::FILE* get(int h) { return (h >= 0 && h < HANDLE_LIMIT) ? handles[h] : nullptr; }

int fileread(int h, void* dest, int count) {
    std::FILE* f = get(h);
    if (!f || count <= 0) return 0;
    return (int)std::fread(dest, 1, (size_t)count, f);
}

int fileseek(int h, int offset, int origin) {
    std::FILE* f = get(h);
    if (!f || std::fseek(f, offset, origin) != 0) return -1;
    return (int)std::ftell(f);
}

int filetell(int h) {
    std::FILE* f = get(h);
    return f ? (int)std::ftell(f) : -1;
}

int filesize(int h) {
    std::FILE* f = get(h);
    if (!f) return -1;
    long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return (int)size;
}

void fileclose(int h) {
    std::FILE* f = get(h);
    if (f) std::fclose(f);
    if (h >= 0 && h < HANDLE_LIMIT) handles[h] = nullptr;
}

void grpshutdown() {}
