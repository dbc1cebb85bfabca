// Group files inside the resource layer: the registered groups and their directories.
// Only the handle layer (file.cpp) uses this.
#pragma once

#include "engine/resource/file.h"
#include "engine/world/world.h"

#include <cstdio>

struct GroupFile {
    std::FILE* fp;    // null once closed
    int32 count;      // directory entries
    uint8* directory; // 16 bytes per entry; names zero-terminated after reading
    int32* offsets;   // count + 1 starts relative to the data area
    int64 data_start; // 16 + 16 * count
    int64 position;   // where fp stands, relative to the data area
};

extern GroupFile groups[GROUP_LIMIT];
extern int group_count;

// Entry index of name in group g, searching from the last entry down; -1 when absent.
int grpfind(int g, const char* name);
// Reads from entry `entry` of group g at pos; bytes read (0 past the end).
int grpread(int g, int entry, int64 pos, void* dest, int count);
// Frees every handle that reads from a group (grpshutdown).
void fileforgetgroups();
inline int32 grpentrysize(int g, int entry) {
    return groups[g].offsets[entry + 1] - groups[g].offsets[entry];
}
