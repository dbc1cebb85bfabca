// The one open ZIP entry: read straight from the archive when stored, through the inflater when
// deflated (stepping back within the output it still holds, else inflating again from the start),
// with the CRC-32 of its bytes taken as they first come in order and checked at its end.
#include "engine/image/crc32.h"
#include "engine/image/inflate.h"
#include "engine/image/zip_internal.h"

#include <cstdio>
#include <memory>

int32 zip_restarts;

namespace {

constexpr uint32 LOCAL_SIGNATURE = 0x04034B50;
constexpr int64 LOCAL_BYTES = 30;
constexpr int32 INPUT_BYTES = 65536;

struct Entry {
    bool open;
    int32 record;
    ZipBytes bytes; // a copy: the archive table may grow while the entry is open
    int32 method;
    int64 data;   // archive offset of the entry's data
    int64 packed; // its bytes in the archive
    int64 size;
    int64 position;
    bool told;   // a fault of this entry was reported already
    int64 fed;   // packed bytes handed to the inflater
    bool broken; // the deflate data ended or failed: no more bytes will come
    std::unique_ptr<Inflate> inflate;
    std::vector<uint8> input;
};

Entry entry;

const ZipRecord& record() {
    return zip_records[(size_t)entry.record];
}

void tell(const char* what) {
    if (entry.told) return;
    entry.told = true;
    const ZipRecord& r = record();
    zipsay("%s: entry \"%s\" %s", zip_archives[(size_t)r.archive].label.c_str(),
           zipshown(zip_names.data() + r.name).c_str(), what);
}

void damaged(const char* why, int64 reached) {
    char text[200];
    std::snprintf(text, sizeof text, "is damaged (%s); %lld of its %lld bytes read", why, (long long)reached,
                  (long long)entry.size);
    tell(text);
}

// The entry's bytes at..at + n as they were read: the ones not taken into its CRC-32 yet are,
// and at the end it is checked (once for as long as the archive stays registered).
void takecrc(const uint8* bytes, int64 at, int64 n) {
    ZipRecord& r = zip_records[(size_t)entry.record];
    if (r.crc_done || at > r.crc_upto) return;
    const int64 skip = r.crc_upto - at;
    if (skip < n) {
        r.crc_sofar = crc32update(r.crc_sofar, bytes + skip, n - skip);
        r.crc_upto = (uint32)(at + n);
    }
    if (r.crc_upto < entry.size) return;
    r.crc_done = true;
    if (r.crc_sofar != r.crc) {
        char text[96];
        std::snprintf(text, sizeof text, "fails its CRC-32 check (%08X where the archive says %08X)",
                      (unsigned)r.crc_sofar, (unsigned)r.crc);
        tell(text);
    }
}

void startinflate() {
    if (!entry.inflate) entry.inflate.reset(new Inflate);
    inflatestart(entry.inflate.get(), 0);
    entry.fed = 0;
    entry.broken = false;
}

int32 readdeflated(uint8* dest, int32 count) {
    Inflate* z = entry.inflate.get();
    const int64 end = entry.position + count < entry.size ? entry.position + count : entry.size;
    int32 done = 0;
    while (entry.position < end) {
        // Output bytes total - write to total are in the buffer.
        if (entry.position < z->total - z->write) {
            startinflate();
            zip_restarts++;
            continue;
        }
        if (entry.position < z->total) {
            const int64 stop = end < z->total ? end : z->total;
            const int64 n = stop - entry.position;
            std::memcpy(dest + done, z->out + z->write - (z->total - entry.position), (size_t)n);
            entry.position += n;
            done += (int32)n;
            continue;
        }
        if (entry.broken) break;
        z->read = z->write; // all fresh output is taken
        const int r = inflatemore(z);
        const int64 fresh = z->write - z->read, first = z->total - fresh;
        if (first < entry.size)
            takecrc(z->out + z->read, first, fresh < entry.size - first ? fresh : entry.size - first);
        if (r == INFLATE_NEED_INPUT) {
            // Input stops at the entry's compressed size, whatever the stream says.
            int64 n = entry.packed - entry.fed < INPUT_BYTES ? entry.packed - entry.fed : INPUT_BYTES;
            n = n > 0 ? zipfetch(entry.bytes, entry.data + entry.fed, entry.input.data(), n) : 0;
            if (n <= 0) {
                entry.broken = true;
                damaged(entry.fed < entry.packed ? "its data is cut short" : "its deflate data ends early",
                        z->total);
            }
            inflatefeed(z, entry.input.data(), (int32)n);
            entry.fed += n;
        } else if (r == INFLATE_FAULT) {
            entry.broken = true;
            damaged(z->fault ? z->fault : "bad deflate data", z->total);
        } else if (r == INFLATE_END) {
            entry.broken = true;
            if (z->total < entry.size) damaged("its deflate data ends early", z->total);
        }
    }
    return done;
}

int32 readstored(uint8* dest, int32 count) {
    const int64 n = entry.size - entry.position < count ? entry.size - entry.position : count;
    const int64 got = zipfetch(entry.bytes, entry.data + entry.position, dest, n);
    if (got > 0) takecrc(dest, entry.position, got);
    if (got < n) damaged("it is cut short", entry.position + got);
    entry.position += got;
    return (int32)got;
}

} // namespace

int zipopenentry(int32 index) {
    zipclose();
    if (index < 0 || index >= zipentries()) return -1;
    const ZipRecord& r = zip_records[(size_t)index];
    entry.record = index;
    entry.bytes = zip_archives[(size_t)r.archive].bytes;
    entry.told = false;
    uint8 h[LOCAL_BYTES];
    if (zipfetch(entry.bytes, r.local, h, LOCAL_BYTES) != LOCAL_BYTES || read32le(h) != LOCAL_SIGNATURE) {
        tell("has a damaged local header; not opened");
        if (entry.bytes.release) entry.bytes.release(entry.bytes.owner);
        return -1;
    }
    entry.open = true;
    entry.method = r.method;
    entry.data = (int64)r.local + LOCAL_BYTES + read16le(h + 26) + read16le(h + 28);
    entry.packed = r.packed;
    entry.size = r.method == 0 && r.packed < r.size ? r.packed : r.size;
    entry.position = 0;
    if (entry.method == 8) {
        if (entry.input.empty()) entry.input.resize(INPUT_BYTES);
        startinflate();
    }
    // An empty entry is read through as soon as it is open.
    if (entry.size == 0) takecrc(h, 0, 0);
    return 0;
}

int zipopen(const char* name) {
    const int32 index = zipfind(name);
    if (index < 0) {
        zipclose();
        return -1;
    }
    return zipopenentry(index);
}

int32 zipread(void* dest, int32 count) {
    if (!entry.open || !dest || count <= 0 || entry.position >= entry.size) return 0;
    return entry.method == 8 ? readdeflated((uint8*)dest, count) : readstored((uint8*)dest, count);
}

int64 zipseek(int64 offset, int origin) {
    if (!entry.open) return -1;
    if (origin < 0 || origin > 2) return entry.position;
    const int64 base = origin == 1 ? entry.position : origin == 2 ? entry.size : 0;
    const int64 p = offset > INT64_MAX - base ? INT64_MAX : base + offset;
    entry.position = p < 0 ? 0 : p > entry.size ? entry.size : p;
    return entry.position;
}

int64 ziptell() {
    return entry.open ? entry.position : -1;
}

int64 zipsize() {
    return entry.open ? entry.size : -1;
}

void zipclose() {
    if (entry.open && entry.bytes.release) entry.bytes.release(entry.bytes.owner);
    entry.open = false;
}
