// Group files: registration, directory look-up and reads from one entry's bytes.
#include "engine/resource/grpfile.h"
#include "engine/resource/zipfile.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

// Keeps each registered group file open with its directory in memory, so that finding a name needs
// no disk access and reading an entry needs at most one seek. Registration checks the directory
// against the file length and turns the entry sizes into running offsets, on which the later size
// and read calculations rest. Entries of a group share one file pointer, whose place is tracked in
// the group. ZIP archives are recognised here but handed on to their own registration.
GroupFile groups[GROUP_LIMIT];
int group_count;

namespace {

const char GROUP_MAGIC[12] = {'Q', 'u', 'a', 'r', 'v', 'e', 'l', 'D', 'e', 'p', 'o', 't'};

uint32 read32(const uint8* p) {
    // Little-endian; the top byte is widened first, because shifting it as an int could reach the
    // sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32)p[3] << 24);
}

int64 filelength(std::FILE* fp) {
    if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
    long n = std::ftell(fp);
    return n;
}

// Closes fp itself, so callers free only their own buffers before calling it.
int reject(std::FILE* fp, const char* path, const char* why) {
    std::printf("grpinit(): %s: %s\n", path, why);
    std::fclose(fp);
    return -1;
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

} // namespace

int grpinit(const char* path) {
    if (!path) return -1;
    std::FILE* fp = std::fopen(path, "rb");
    if (!fp) return -1;
    uint8 head[16];
    size_t got = std::fread(head, 1, 16, fp);
    // A ZIP archive starts with a local header, or with its end record when it is empty.
    if (got >= 4 && head[0] == 'P' && head[1] == 'K' &&
        ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6))) {
        std::fclose(fp);
        return zipfileregister(path);
    }
    if (group_count >= GROUP_LIMIT) {
        std::fclose(fp);
        return -1;
    }
    if (got < 16 || std::memcmp(head, GROUP_MAGIC, 12) != 0) return reject(fp, path, "not a group file");
    int64 length = filelength(fp);
    // A stored count of 2^31 or more turns negative here and is refused below.
    int32 count = (int32)read32(head + 12);
    // Every directory entry takes 16 bytes, so the file length bounds the count.
    if (count < 0 || length < 0 || 16 + 16 * (int64)count > length)
        return reject(fp, path, "directory runs past the end of the file");
    int64 data_start = 16 + 16 * (int64)count;

    // The extra byte keeps the request above zero for a group without entries.
    uint8* directory = (uint8*)std::malloc(16 * (size_t)count + 1);
    int32* offsets = (int32*)std::malloc(4 * ((size_t)count + 1));
    if (!directory || !offsets) {
        std::free(directory);
        std::free(offsets);
        std::fclose(fp);
        fatalerror("Not enough memory for file grouping system\n");
        return -1;
    }
    if (std::fseek(fp, 16, SEEK_SET) != 0 || std::fread(directory, 16, (size_t)count, fp) != (size_t)count) {
        std::free(directory);
        std::free(offsets);
        return reject(fp, path, "cannot read the directory");
    }
    int64 total = 0;
    for (int32 i = 0; i < count; i++) {
        offsets[i] = (int32)total;
        // Sizes 100 and 50 give offsets 0, 100 and 150. The size must be read before the next line
        // overwrites its first byte to terminate a 12-character name.
        total += read32(directory + 16 * i + 12);
        directory[16 * i + 12] = 0;
        if (total > length - data_start) {
            std::free(directory);
            std::free(offsets);
            return reject(fp, path, "entry sizes run past the end of the file");
        }
    }
    offsets[count] = (int32)total;
    // Makes the position of 0 stored below true, so a first read at offset 0 needs no seek.
    std::fseek(fp, data_start, SEEK_SET);

    int g = group_count++;
    groups[g] = {fp, count, directory, offsets, data_start, 0};
    return g;
}

int grpfind(int g, const char* name) {
    const GroupFile& gf = groups[g];
    if (!gf.fp) return -1;
    size_t n = std::strlen(name);
    if (n > 12) return -1;
    // When a name occurs twice, the later entry wins.
    for (int32 e = gf.count - 1; e >= 0; e--) {
        const char* entry = (const char*)gf.directory + 16 * e;
        size_t i = 0;
        while (i < n && entry[i] && upper(entry[i]) == upper(name[i])) i++;
        // The whole entry name must match, not just its first n characters.
        if (i == n && (n == 12 || entry[n] == 0)) return e;
    }
    return -1;
}

int grpread(int g, int entry, int64 pos, void* dest, int count) {
    GroupFile& gf = groups[g];
    if (!gf.fp || count <= 0 || pos < 0) return 0;
    int64 size = grpentrysize(g, entry);
    if (pos >= size) return 0;
    // For an entry of 100 bytes, a read of 50 at pos 90 is cut to 10, so it can't run into the
    // next entry.
    if (count > size - pos) count = (int)(size - pos);
    int64 at = gf.offsets[entry] + pos;
    // Reads that follow on from each other skip the seek; a read elsewhere in the group moves the
    // pointer, which shows up here.
    if (at != gf.position) {
        if (std::fseek(gf.fp, gf.data_start + at, SEEK_SET) != 0) return 0;
        gf.position = at;
    }
    int got = (int)std::fread(dest, 1, (size_t)count, gf.fp);
    gf.position += got;
    return got;
}

void grpshutdown() {
    for (int g = group_count - 1; g >= 0; g--) {
        GroupFile& gf = groups[g];
        if (!gf.fp) continue;
        std::free(gf.directory);
        std::free(gf.offsets);
        std::fclose(gf.fp);
        gf = {};
    }
    group_count = 0;
    // Group numbers are handed out again from 0, so a handle kept from before would read from
    // whichever group came next.
    fileforgetgroups();
}
