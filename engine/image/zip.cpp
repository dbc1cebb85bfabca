// ZIP archives: the name table filled from each archive's central directory, and the one open
// entry, read straight from the archive when stored or through the inflater when deflated.
#include "engine/image/zip.h"

#include "engine/image/inflate.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

int32 zip_restarts;

namespace {

constexpr uint32 LOCAL_SIGNATURE = 0x04034B50, CENTRAL_SIGNATURE = 0x02014B50, END_SIGNATURE = 0x06054B50;
constexpr int32 INPUT_BYTES = 65536;

struct Archive {
    std::string path;    // a file, unless memory is set
    const uint8* memory; // an archive held in memory
    int64 memory_length;
};

struct Record {
    int32 next; // next record of the same bucket, -1 at the end
    int32 archive;
    int32 name;   // offset of the name in `names`
    uint32 local; // offset of the local header
    uint32 packed, size;
    uint16 method, flags;
};

std::vector<Archive> archives;
std::vector<Record> records;
std::vector<char> names;
int32 buckets[256];
bool buckets_ready;

// Archive bytes, from the file or from memory.
struct Source {
    std::FILE* file;
    const uint8* memory;
    int64 length;
    int64 at; // the file's position, -1 when unknown
};

bool sourceopen(const Archive& a, Source* s) {
    s->file = nullptr;
    s->memory = a.memory;
    s->length = a.memory_length;
    s->at = -1;
    if (a.memory) return true;
    s->file = std::fopen(a.path.c_str(), "rb");
    if (!s->file) return false;
    if (std::fseek(s->file, 0, SEEK_END) != 0) {
        std::fclose(s->file);
        s->file = nullptr;
        return false;
    }
    s->length = std::ftell(s->file);
    return s->length >= 0;
}

void sourceclose(Source* s) {
    if (s->file) std::fclose(s->file);
    s->file = nullptr;
    s->memory = nullptr;
}

// Bytes at offset; fewer than n past the end.
int64 sourceread(Source* s, int64 offset, void* dest, int64 n) {
    if (offset < 0 || offset >= s->length || n <= 0) return 0;
    if (n > s->length - offset) n = s->length - offset;
    if (s->memory) {
        std::memcpy(dest, s->memory + offset, (size_t)n);
        return n;
    }
    if (s->at != offset && std::fseek(s->file, (long)offset, SEEK_SET) != 0) {
        s->at = -1;
        return 0;
    }
    const int64 got = (int64)std::fread(dest, 1, (size_t)n, s->file);
    s->at = offset + got;
    return got;
}

// Names compare and hash with letters folded to upper case and "/" taken as "\".
inline char fold(char c) {
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c == '/' ? '\\' : c;
}

int32 bucketof(const char* name) {
    uint32 hash = 0;
    for (const char* p = name; *p; p++) hash = (uint32)(uint8)fold(*p) - 3 * hash;
    return (int32)(hash & 255);
}

bool samename(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (fold(*a) != fold(*b)) return false;
    return *a == *b;
}

void addrecord(int32 archive, const uint8* central, const char* name, int32 name_length) {
    if (!buckets_ready) {
        for (int32& b : buckets) b = -1;
        buckets_ready = true;
    }
    Record r;
    r.archive = archive;
    r.name = (int32)names.size();
    r.flags = (uint16)read16le(central + 8);
    r.method = (uint16)read16le(central + 10);
    r.packed = read32le(central + 20);
    r.size = read32le(central + 24);
    r.local = read32le(central + 42);
    names.insert(names.end(), name, name + name_length);
    names.push_back(0);
    const int32 b = bucketof(names.data() + r.name);
    r.next = buckets[b];
    buckets[b] = (int32)records.size();
    records.push_back(r);
}

// Where the central directory starts and how many records it holds: from the end record in the
// last 22 bytes, else the end record found before a trailing comment, else by walking the local
// headers from the start. False when none of these works.
bool finddirectory(Source* s, int64* count, int64* offset) {
    uint8 e[22];
    if (s->length >= 22 && sourceread(s, s->length - 22, e, 22) == 22 && read32le(e) == END_SIGNATURE) {
        *count = read16le(e + 10);
        *offset = read32le(e + 16);
        return true;
    }
    // A comment of up to 65535 bytes may follow the end record.
    const int64 tail = s->length < 65535 + 22 ? s->length : 65535 + 22;
    std::vector<uint8> t((size_t)tail);
    if (sourceread(s, s->length - tail, t.data(), tail) == tail)
        for (int64 i = tail - 22; i >= 0; i--)
            if (read32le(t.data() + i) == END_SIGNATURE && i + 22 + read16le(t.data() + i + 20) == tail) {
                *count = read16le(t.data() + i + 10);
                *offset = read32le(t.data() + i + 16);
                return true;
            }
    int64 at = 0, n = 0;
    for (;;) {
        uint8 h[30];
        if (sourceread(s, at, h, 4) != 4) return false;
        const uint32 signature = read32le(h);
        if (signature == CENTRAL_SIGNATURE) {
            *count = n;
            *offset = at;
            return true;
        }
        if (signature != LOCAL_SIGNATURE || sourceread(s, at, h, 30) != 30) return false;
        at += 30 + (int64)read16le(h + 26) + read16le(h + 28) + read32le(h + 18);
        n++;
    }
}

int registerarchive(const Archive& a) {
    Source s;
    if (!sourceopen(a, &s)) return -1;
    archives.push_back(a);
    const int32 index = (int32)archives.size() - 1;
    int64 count, at;
    if (!finddirectory(&s, &count, &at)) {
        sourceclose(&s);
        return -1;
    }
    std::vector<char> name;
    for (int64 i = 0; i < count; i++) {
        uint8 c[46];
        if (sourceread(&s, at, c, 46) != 46 || read32le(c) != CENTRAL_SIGNATURE) break;
        const int32 length = (int32)read16le(c + 28);
        name.resize((size_t)length);
        if (sourceread(&s, at + 46, name.data(), length) != length) break;
        addrecord(index, c, name.data(), length);
        at += 46 + (int64)length + read16le(c + 30) + read16le(c + 32);
    }
    sourceclose(&s);
    return 0;
}

// The open entry.
struct Entry {
    bool open;
    Source source;
    int32 method;
    int64 data;   // archive offset of the entry's data
    int64 packed; // its bytes in the archive
    int64 size;
    int64 position;
    int64 fed;   // packed bytes handed to the inflater
    bool broken; // the deflate data ended or failed early
    std::unique_ptr<Inflate> inflate;
    std::vector<uint8> input;
};

Entry entry;

void startinflate() {
    if (!entry.inflate) entry.inflate.reset(new Inflate);
    inflatestart(entry.inflate.get(), 0);
    entry.fed = 0;
    entry.broken = false;
}

int32 readdeflated(uint8* dest, int32 count) {
    Inflate* z = entry.inflate.get();
    int64 end = entry.position + count;
    if (end > entry.size) end = entry.size;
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
        if (r == INFLATE_NEED_INPUT) {
            int64 n = entry.packed - entry.fed < INPUT_BYTES ? entry.packed - entry.fed : INPUT_BYTES;
            n = n > 0 ? sourceread(&entry.source, entry.data + entry.fed, entry.input.data(), n) : 0;
            if (n <= 0) entry.broken = true;
            inflatefeed(z, entry.input.data(), (int32)n);
            entry.fed += n;
        } else if (r == INFLATE_FAULT || r == INFLATE_END) {
            entry.broken = true; // the stream is done: no more bytes will come
        }
    }
    return done;
}

} // namespace

int zipregister(const char* path) {
    return path ? registerarchive({path, nullptr, 0}) : -1;
}

int zipregisterbytes(const char* label, const uint8* data, int64 length) {
    if (!data || length < 0) return -1;
    return registerarchive({label ? label : "", data, length});
}

void zipshutdown() {
    zipclose();
    archives.clear();
    records.clear();
    names.clear();
    buckets_ready = false;
    entry.inflate.reset();
    entry.input = std::vector<uint8>();
}

int32 zipentries() {
    return (int32)records.size();
}

const char* zipentryname(int32 index) {
    return index >= 0 && index < (int32)records.size() ? names.data() + records[(size_t)index].name : nullptr;
}

int zipopen(const char* name) {
    zipclose();
    if (!name || !buckets_ready) return -1;
    if (*name == '|') name++;
    int32 i = buckets[bucketof(name)];
    while (i >= 0 && !samename(names.data() + records[(size_t)i].name, name)) i = records[(size_t)i].next;
    if (i < 0) return -1;
    const Record& r = records[(size_t)i];
    if ((r.flags & 1) || (r.method != 0 && r.method != 8) || r.packed == 0xFFFFFFFFu || r.size == 0xFFFFFFFFu)
        return -1; // encrypted, compressed another way, or sizes in a ZIP64 record
    if (!sourceopen(archives[(size_t)r.archive], &entry.source)) return -1;
    uint8 h[30];
    if (sourceread(&entry.source, r.local, h, 30) != 30 || read32le(h) != LOCAL_SIGNATURE) {
        sourceclose(&entry.source);
        return -1;
    }
    entry.open = true;
    entry.method = r.method;
    entry.data = (int64)r.local + 30 + read16le(h + 26) + read16le(h + 28);
    entry.packed = r.packed;
    entry.size = r.method == 0 && r.packed < r.size ? r.packed : r.size;
    entry.position = 0;
    if (entry.method == 8) {
        if (entry.input.empty()) entry.input.resize(INPUT_BYTES);
        startinflate();
    }
    return 0;
}

int32 zipread(void* dest, int32 count) {
    if (!entry.open || !dest || count <= 0 || entry.position >= entry.size) return 0;
    if (entry.method == 8) return readdeflated((uint8*)dest, count);
    int64 n = entry.size - entry.position < count ? entry.size - entry.position : count;
    n = sourceread(&entry.source, entry.data + entry.position, dest, n);
    entry.position += n;
    return (int32)n;
}

int64 zipseek(int64 offset, int origin) {
    if (!entry.open) return -1;
    int64 base = origin == 1 ? entry.position : origin == 2 ? entry.size : 0;
    int64 p = offset > INT64_MAX - base ? INT64_MAX : base + offset;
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
    if (entry.open) sourceclose(&entry.source);
    entry.open = false;
}
