// Resource handles: a name is looked up on disk, then in the ZIP archives, then in the group
// files, and the caller reads through a small handle without knowing the source. Only one ZIP
// entry is open at a time: the handle bound to it reads straight on, any other is parked (its
// position kept, the entry closed) and opened again where it stood when it is next used.
#include "engine/resource/file.h"

#include "engine/image/zip.h"
#include "engine/resource/grpfile.h"
#include "engine/resource/zipfile.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8 SOURCE_DISK = 255, SOURCE_ZIP = 254; // 0..3 are group numbers

struct Handle {
    int32 value; // -1 when free; the entry index in its group or in the ZIP name table
    uint8 source;
    int64 position; // group entries; ZIP entries while parked
    std::FILE* fp;  // disk files
};

Handle handles[HANDLE_LIMIT] = {};
bool handles_ready = false;
int bound = -1; // the handle whose ZIP entry is open

void handlesinit() {
    for (Handle& h : handles) h = {-1, 0, 0, nullptr};
    handles_ready = true;
}

Handle* get(int h) {
    if (!handles_ready || h < 0 || h >= HANDLE_LIMIT || handles[h].value < 0) return nullptr;
    return &handles[h];
}

bool isgroup(const Handle* h) {
    return h->source < GROUP_LIMIT;
}

// Closes the open ZIP entry, keeping its handle's place.
void park() {
    if (bound < 0) return;
    handles[bound].position = ziptell();
    zipclose();
    bound = -1;
}

// Makes h's entry the open one, where h stood; false when it cannot be opened again.
bool bind(int h) {
    if (bound == h) return true;
    park();
    if (zipopenentry(handles[h].value) != 0) return false;
    zipseek(handles[h].position, 0);
    bound = h;
    return true;
}

bool prefixed(const char* name) {
    const char* p = "GRP:";
    for (int i = 0; i < 4; i++)
        if (!name[i] || (name[i] & ~0x20) != (p[i] & ~0x20)) return false;
    return true;
}

} // namespace

int fileopen(const char* name, int search_mode) {
    if (!handles_ready) handlesinit();
    int h = HANDLE_LIMIT - 1;
    while (h >= 0 && handles[h].value >= 0) h--;
    if (h < 0) {
        fatalerror("TOO MANY FILES OPEN IN FILE GROUPING SYSTEM!");
        return -1;
    }
    if (!name) return -1;
    if (prefixed(name)) {
        name += 4;
        if (*name == '\\' || *name == '/') name++;
        search_mode = search_mode == 1 ? 1 : 2;
    }
    Handle& slot = handles[h];
    if (search_mode == 0) {
        std::FILE* fp = std::fopen(name, "rb");
        if (fp) {
            slot = {0, SOURCE_DISK, 0, fp};
            return h;
        }
    }
    park();
    if (search_mode != 1) {
        const int32 entry = zipfind(name);
        if (entry >= 0 && zipopenentry(entry) == 0) {
            slot = {entry, SOURCE_ZIP, 0, nullptr};
            bound = h;
            return h;
        }
    }
    int last = search_mode == 1 ? 0 : group_count - 1;
    for (int g = last; g >= 0; g--) {
        int e = grpfind(g, name);
        if (e >= 0) {
            slot = {e, (uint8)g, 0, nullptr};
            return h;
        }
    }
    return -1;
}

int fileread(int handle, void* dest, int count) {
    Handle* h = get(handle);
    if (!h || !dest || count <= 0) return 0;
    if (h->source == SOURCE_DISK) return (int)std::fread(dest, 1, (size_t)count, h->fp);
    if (h->source == SOURCE_ZIP) return bind(handle) ? zipread(dest, count) : 0;
    if (!isgroup(h)) return 0;
    int got = grpread(h->source, h->value, h->position, dest, count);
    h->position += got;
    return got;
}

int fileseek(int handle, int offset, int origin) {
    Handle* h = get(handle);
    if (!h) return -1;
    if (h->source == SOURCE_DISK) {
        if (std::fseek(h->fp, offset, origin) != 0) return -1;
        return (int)std::ftell(h->fp);
    }
    if (h->source == SOURCE_ZIP) return bind(handle) ? (int)zipseek(offset, origin) : -1;
    if (!isgroup(h) || !groups[h->source].fp) return -1;
    switch (origin) {
    case 0: h->position = offset; break;
    case 1: h->position += offset; break;
    case 2: h->position = grpentrysize(h->source, h->value) + (int64)offset; break;
    default: break;
    }
    return (int)h->position;
}

int filetell(int handle) {
    Handle* h = get(handle);
    if (!h) return -1;
    if (h->source == SOURCE_DISK) return (int)std::ftell(h->fp);
    if (h->source == SOURCE_ZIP) return bind(handle) ? (int)ziptell() : -1;
    if (!isgroup(h) || !groups[h->source].fp) return -1;
    return (int)h->position;
}

int filesize(int handle) {
    Handle* h = get(handle);
    if (!h) return -1;
    if (h->source == SOURCE_DISK) {
        long here = std::ftell(h->fp);
        if (here < 0 || std::fseek(h->fp, 0, SEEK_END) != 0) return -1;
        long size = std::ftell(h->fp);
        std::fseek(h->fp, here, SEEK_SET);
        return (int)size;
    }
    if (h->source == SOURCE_ZIP) return bind(handle) ? (int)zipsize() : 0;
    if (!isgroup(h)) return -1;
    return grpentrysize(h->source, h->value);
}

void fileclose(int handle) {
    Handle* h = get(handle);
    if (!h) return;
    if (h->source == SOURCE_DISK) std::fclose(h->fp);
    if (handle == bound) {
        zipclose();
        bound = -1;
    }
    *h = {-1, 0, 0, nullptr};
}

void fileforgetgroups() {
    if (!handles_ready) return;
    for (Handle& h : handles)
        if (h.value >= 0 && h.source < GROUP_LIMIT) h = {-1, 0, 0, nullptr};
}

void fileforgetarchives() {
    park();
    if (!handles_ready) return;
    for (Handle& h : handles)
        if (h.value >= 0 && h.source == SOURCE_ZIP) h = {-1, 0, 0, nullptr};
}
