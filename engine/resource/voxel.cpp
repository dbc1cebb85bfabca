// Voxel files: the slot tables, the checks that make a ".kvx" image safe to draw, and loading
// its mip levels into the cache with the lock that keeps them there.
#include "engine/resource/voxel.h"

#include <cstring>
#include <vector>

#include "engine/resource/cache.h"
#include "engine/resource/file.h"
#include "platform/platform.h"

// A loaded slot fills its levels from index 0 without gaps; the rest stay null.
uint8* voxel_data[VOXEL_LIMIT][VOXEL_MIP_LIMIT];
uint8 voxel_lock[VOXEL_LIMIT][VOXEL_MIP_LIMIT];
int32 voxel_scale[VOXEL_LIMIT];
int32 tile_voxel[TILE_LIMIT];
int32 next_voxel_slot;

namespace {

// Voxel files are small; anything larger is not one.
constexpr int64 VOXEL_FILE_LIMIT = 64 << 20;

// Each byte is widened to unsigned before shifting, so a high top byte does not shift into a sign
// bit.
inline int32 get32(const uint8* p) {
    return (int32)((uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24));
}
inline uint32 get16(const uint8* p) {
    return (uint32)p[0] | ((uint32)p[1] << 8);
}

} // namespace

// Only forgets the pointers and does not call cachefree, so blocks still in the cache are not
// released here. It also runs during static initialisation, before any cache exists.
void voxelreset() {
    for (int s = 0; s < VOXEL_LIMIT; s++) {
        for (int l = 0; l < VOXEL_MIP_LIMIT; l++) {
            voxel_data[s][l] = nullptr;
            voxel_lock[s][l] = VOXEL_LOCK;
        }
        voxel_scale[s] = 65536;
    }
    for (int32& t : tile_voxel) t = -1;
    next_voxel_slot = 0;
}

// Makes no checks of its own: 24 readable bytes are required, which voxelmipcheck tests before
// calling it.
VoxelMip voxelmip(const uint8* data) {
    VoxelMip m;
    m.size_x = get32(data);
    m.size_y = get32(data + 4);
    m.size_z = get32(data + 8);
    m.pivot_x = get32(data + 12);
    m.pivot_y = get32(data + 16);
    m.pivot_z = get32(data + 20);
    m.columns = data + 24;
    return m;
}

// After size_x + 1 column starts of 4 bytes come size_x rows of size_y + 1 cell offsets of 2
// bytes, each counted from its column's start. In a 2 by 3 grid, row x = 1 begins at 12 + 8 = 20.
// Equal neighbouring offsets mean an empty cell. x and y are not checked here.
void voxelcell(const VoxelMip& m, int32 x, int32 y, const uint8** begin, const uint8** end) {
    const uint8* col = m.columns + get32(m.columns + 4 * x);
    const uint8* cells = m.columns + 4 * (m.size_x + 1) + 2 * (size_t)x * (m.size_y + 1);
    *begin = col + get16(cells + 2 * y);
    *end = col + get16(cells + 2 * y + 2);
}

// Each test makes the next reads possible: header, sizes, tables, columns, cells, then slabs. The
// info is written only once everything has passed, and its offset is left to voxelfilecheck.
const char* voxelmipcheck(const uint8* data, int64 n, VoxelLevelInfo* info) {
    if (n < 24) return "is shorter than its header";
    VoxelMip m = voxelmip(data);
    if (m.size_x < 1 || m.size_y < 1 || m.size_z < 1 || m.size_x > VOXEL_SIZE_LIMIT ||
        m.size_y > VOXEL_SIZE_LIMIT || m.size_z > VOXEL_SIZE_LIMIT)
        return "has a size outside 1 to 1024 cells";
    // The pivot is in 1/256 cell, so the limit of 1 << 24 is 65536 cells either way.
    auto pivotok = [](int32 p) { return p > -VOXEL_PIVOT_LIMIT && p < VOXEL_PIVOT_LIMIT; };
    if (!pivotok(m.pivot_x) || !pivotok(m.pivot_y) || !pivotok(m.pivot_z)) return "has its pivot too far out";
    const int64 body = n - 24; // offsets count from the column_start array
    // A 2 by 3 grid needs 4 * 3 + 2 * 2 * 4 = 28 bytes of tables.
    const int64 tables = 4 * ((int64)m.size_x + 1) + 2 * (int64)m.size_x * (m.size_y + 1);
    if (tables > body) return "is shorter than its offset tables";
    // Starting at the end of the tables stops the first column from pointing back into them.
    int64 prev = tables;
    int32 slabs = 0, voxels = 0;
    for (int32 x = 0; x < m.size_x; x++) {
        const int64 start = get32(m.columns + 4 * x), next = get32(m.columns + 4 * x + 4);
        // The next column's start doubles as this one's end, so starts must not decrease and the
        // last may at most equal body.
        if (start < prev || next < start || next > body) return "has a column outside its data";
        prev = start;
        const uint8* cells = m.columns + 4 * (m.size_x + 1) + 2 * (size_t)x * (m.size_y + 1);
        int64 cell = get16(cells);
        for (int32 y = 0; y < m.size_y; y++) {
            const int64 end = get16(cells + 2 * y + 2);
            // Cell offsets must not decrease either; together with the column test this keeps the
            // slab walk inside the data.
            if (end < cell || start + end > next) return "has a cell outside its column";
            for (int64 p = start + cell; p < start + end;) {
                // The 3 header bytes must lie inside the cell before s[0] and s[1] are read.
                if (p + 3 > start + end) return "has a slab cut short";
                const uint8* s = m.columns + p;
                // s[0] is the first z and s[1] the run length: 10 and 4 cover z 10 to 13, which
                // fits a size_z of 16, and the slab takes 3 + 4 = 7 bytes.
                if (s[1] < 1 || s[0] + s[1] > m.size_z) return "has a slab outside the grid";
                if (p + 3 + s[1] > start + end) return "has a slab cut short";
                p += 3 + s[1];
                slabs++;
                voxels += s[1];
            }
            cell = end;
        }
    }
    if (info) {
        info->size_x = m.size_x;
        info->size_y = m.size_y;
        info->size_z = m.size_z;
        info->pivot_x = m.pivot_x;
        info->pivot_y = m.pivot_y;
        info->pivot_z = m.pivot_z;
        info->length = (int32)n;
        info->slabs = slabs;
        info->voxels = voxels;
    }
    return nullptr;
}

// Walks levels, each a 4-byte length followed by that many bytes, until they end exactly where the
// 768-byte palette begins. After a fault, out.levels counts only the levels that passed before it.
const char* voxelfilecheck(const uint8* bytes, int64 size, VoxelFileInfo* info) {
    VoxelFileInfo local;
    VoxelFileInfo& out = info ? *info : local;
    out.levels = out.ignored_levels = 0;
    if (size > VOXEL_FILE_LIMIT) return "is too large for a voxel file";
    const int64 limit = size - VOXEL_PALETTE_BYTES;
    if (limit < 4) return "is too short for a mip level and the palette";
    int64 at = 0;
    while (at < limit) {
        if (at + 4 > limit) return "has stray bytes before its palette";
        // Read as unsigned, so a length with its top bit set is refused as too long instead of
        // moving the walk backwards.
        const int64 n = (uint32)get32(bytes + at);
        if (n > limit - at - 4) return "has a mip level running into the palette";
        // Levels past the fifth have only their length tested; their contents are skipped.
        if (out.levels == VOXEL_MIP_LIMIT) {
            out.ignored_levels++;
            at += 4 + n;
            continue;
        }
        VoxelLevelInfo& l = out.level[out.levels];
        if (const char* e = voxelmipcheck(bytes + at + 4, n, &l)) return e;
        l.offset = (int32)(at + 4);
        out.levels++;
        at += 4 + n;
    }
    return nullptr;
}

// The file is read and checked in a temporary vector, and the slot's old levels are freed only
// after the last test that can refuse it.
int voxelload(int slot, const char* name) {
    if (slot < 0 || slot >= VOXEL_LIMIT) return -1;
    const int h = fileopen(name, 0);
    if (h < 0) return -1;
    const int64 size = filesize(h);
    std::vector<uint8> bytes;
    const char* fault = nullptr;
    // Tested before the resize, which also keeps the size within the int casts below.
    if (size < 0 || size > VOXEL_FILE_LIMIT) {
        fault = "is too large for a voxel file";
    } else {
        bytes.resize((size_t)size);
        if (fileread(h, bytes.data(), (int)size) != (int)size) fault = "cannot be read";
    }
    fileclose(h);
    VoxelFileInfo info;
    if (!fault) fault = voxelfilecheck(bytes.data(), size, &info);
    if (!fault && (!cache_base || cache_size <= 0)) fault = "has no cache to load into";
    if (fault) {
        logprintf("Voxel file \"%s\" %s; not loaded.\n", name, fault);
        return -1;
    }
    // Clears all five levels, so a new file with fewer levels leaves none of the old ones behind.
    for (int l = 0; l < VOXEL_MIP_LIMIT; l++) {
        if (voxel_data[slot][l]) cachefree(voxel_data[slot][l]);
        voxel_data[slot][l] = nullptr;
    }
    for (int l = 0; l < info.levels; l++) {
        // Locked before allocation, so taking a later level does not push out one just loaded.
        voxel_lock[slot][l] = VOXEL_LOCK;
        allocache(&voxel_data[slot][l], info.level[l].length, &voxel_lock[slot][l]);
        std::memcpy(voxel_data[slot][l], bytes.data() + info.level[l].offset, (size_t)info.level[l].length);
    }
    return 0;
}

// The slot number advances only on success, so a refused file leaves the slot for the next call.
// When every slot is used, voxelload refuses the number itself.
int voxelloadfortile(const char* name, int tile) {
    if (tile < 0 || tile >= TILE_LIMIT || voxelload(next_voxel_slot, name) != 0) return -1;
    tile_voxel[tile] = next_voxel_slot;
    return next_voxel_slot++;
}

namespace {

// The tables start as a reset leaves them, so a program that draws before the engine's start-up
// does not take every tile for voxel 0 (and lose every sprite).
[[maybe_unused]] const bool tables_start_reset = (voxelreset(), true);

} // namespace
