// ZIP archives' name table: finding an archive's central directory, checking each record against
// the archive's bounds, and the hash of folded names through which entries are found.
#include "engine/image/zip_internal.h"

#include <cstdarg>
#include <cstdio>

// The tables refer to one another by index or offset, not by pointer, so they may reallocate while
// they grow. A record holds its archive's index and its name's offset in zip_names. Name pointers
// given out by zipentryname and zipentryinfo have no such protection: a later registration that
// adds names may move the buffer under them.
std::vector<ZipArchive> zip_archives;
std::vector<ZipRecord> zip_records;
std::vector<char> zip_names;
void (*zip_message_hook)(const char* text);

namespace {

constexpr uint32 LOCAL_SIGNATURE = 0x04034B50, CENTRAL_SIGNATURE = 0x02014B50, END_SIGNATURE = 0x06054B50,
                 LOCATOR_SIGNATURE = 0x07064B50;
// Fixed lengths of the headers, before the variable parts that follow them. COMMENT_LIMIT is the
// largest value of the end record's 16-bit comment length.
constexpr int64 END_BYTES = 22, COMMENT_LIMIT = 65535, CENTRAL_BYTES = 46, LOCAL_BYTES = 30;
// Offsets and sizes are 32-bit fields; past that an archive needs ZIP64 records.
constexpr int64 ARCHIVE_LIMIT = 0xFFFFFFFFll;
// Entries are read through 32-bit counts.
constexpr uint32 ENTRY_LIMIT = 0x7FFFFFFFu;
// No deflate stream makes more than 1032 bytes of one of its bytes (a 258-byte match in 2 bits).
constexpr int64 DEFLATE_RATIO = 1032;

// Index in zip_records of the newest record in each bucket, -1 for an empty one; older records
// follow through ZipRecord::next.
int32 buckets[256];
// While false, the heads mean nothing (zeroed ones would name record 0), so zipfind gives up and
// the next addrecord sets them to -1.
bool buckets_ready;

// Names compare and hash with letters folded to upper case and "/" taken as "\".
inline char fold(char c) {
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c == '/' ? '\\' : c;
}

// Each step takes the folded character minus three times the hash so far, wrapping at 32 bits, and
// the low 8 bits pick the bucket. "ab" and "AB" both give 66 - 3 * 65 = -129, bucket 127. Folding
// here must match samename, or equal names would land in different buckets.
int32 bucketof(const char* name) {
    uint32 hash = 0;
    for (const char* p = name; *p; p++) hash = (uint32)(uint8)fold(*p) - 3 * hash;
    return (int32)(hash & 255);
}

bool samename(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (fold(*a) != fold(*b)) return false;
    // At least one name has ended here, so this holds only when both have: "AB" against "ABC"
    // compares 0 with 'C' and fails.
    return *a == *b;
}

// Expects a central record that readdirectory has already checked; nothing is validated here.
// name_length leaves out the terminator, which is added below.
void addrecord(int32 archive, const uint8* central, const char* name, int32 name_length) {
    if (!buckets_ready) {
        for (int32& b : buckets) b = -1;
        buckets_ready = true;
    }
    ZipRecord r;
    r.archive = archive;
    r.name = (int32)zip_names.size();
    r.flags = (uint16)read16le(central + 8);
    r.method = (uint16)read16le(central + 10);
    r.crc = read32le(central + 16);
    r.packed = read32le(central + 20);
    r.size = read32le(central + 24);
    r.local = read32le(central + 42);
    r.crc_sofar = r.crc_upto = 0;
    r.crc_done = false;
    zip_names.insert(zip_names.end(), name, name + name_length);
    zip_names.push_back(0);
    // The hash reads up to a terminator, so the name must already be stored with its 0.
    const int32 b = bucketof(zip_names.data() + r.name);
    // Linking in at the head makes a lookup meet the newest of equal names first, within one
    // archive as well as across archives.
    r.next = buckets[b];
    buckets[b] = (int32)zip_records.size();
    zip_records.push_back(r);
}

// Where the central directory lies: its first record, how many records it counts, and the
// offset it must end by (the end record, or the file's end when the local headers were walked).
struct Directory {
    int64 at, count, limit;
};

// The end record is looked for backwards through the last 22 + 65535 bytes (a comment may follow
// it): the one whose comment reaches the file's end exactly, else the last one that fits. Without
// one, the local headers are walked from the start to the central directory, which works only
// while each local header holds its entry's size. False (with a message) when neither works.
bool finddirectory(const char* label, const ZipBytes& bytes, Directory* d) {
    const int64 length = bytes.length;
    // A file shorter than the end record gives the scan below a negative start, so it finds
    // nothing.
    const int64 tail = length < END_BYTES + COMMENT_LIMIT ? length : END_BYTES + COMMENT_LIMIT;
    std::vector<uint8> t((size_t)tail);
    int64 found = -1;
    if (zipfetch(bytes, length - tail, t.data(), tail) == tail)
        for (int64 i = tail - END_BYTES; i >= 0; i--) {
            if (read32le(t.data() + i) != END_SIGNATURE) continue;
            // In a 1000-byte file with a 5-byte comment the end record starts at 973, and 973 + 22
            // + 5 = 1000 reaches the end exactly. A signature that merely occurs inside a comment
            // rarely passes this.
            const int64 reach = i + END_BYTES + read16le(t.data() + i + 20);
            if (reach == tail) {
                found = i;
                break;
            }
            if (reach < tail && found < 0) found = i;
        }
    if (found >= 0) {
        const uint8* e = t.data() + found;
        const int64 at = length - tail + found;
        if (read16le(e + 4) != 0 || read16le(e + 6) != 0) {
            zipsay("%s: spans several disks; split ZIP archives are not read", label);
            return false;
        }
        const uint32 count = read16le(e + 10), size = read32le(e + 12), offset = read32le(e + 16);
        // The locator is the 20 bytes just before the end record; found >= 20 keeps the read
        // inside the buffer. It counts only together with a saturated field, so a plain archive of
        // exactly 65535 entries is still accepted.
        const bool locator = found >= 20 && read32le(e - 20) == LOCATOR_SIGNATURE;
        if (locator && (count == 0xFFFF || size == 0xFFFFFFFFu || offset == 0xFFFFFFFFu)) {
            zipsay("%s: uses ZIP64 records; such archives are not read", label);
            return false;
        }
        // Added in 64 bits, since two 32-bit fields could wrap. The size serves only this check:
        // the directory walk is bounded by the end record's start.
        if ((int64)offset + size > at) {
            zipsay("%s: its central directory lies outside the file; nothing registered", label);
            return false;
        }
        *d = {offset, count, at};
        return true;
    }
    int64 at = 0, n = 0;
    for (;;) {
        uint8 h[LOCAL_BYTES];
        // Only the signature is read first, as it decides which kind of header follows; a short
        // read gives 0, which matches neither kind.
        const uint32 signature = zipfetch(bytes, at, h, 4) == 4 ? read32le(h) : 0;
        if (signature == CENTRAL_SIGNATURE) {
            *d = {at, n, length};
            return true;
        }
        if (signature != LOCAL_SIGNATURE || zipfetch(bytes, at, h, LOCAL_BYTES) != LOCAL_BYTES) {
            zipsay("%s: has no end record and no central directory where its entries end; not read as "
                   "a ZIP archive",
                   label);
            return false;
        }
        // Flag bit 3 puts the sizes after the data. With the packed size 0 here, the next header's
        // place cannot be worked out.
        if ((read16le(h + 6) & 8) && read32le(h + 18) == 0) {
            zipsay("%s: has no end record, and entry %lld keeps its size after its data; not read", label,
                   (long long)n + 1);
            return false;
        }
        // A header at 0 with a 5-byte name, no extra field and 100 packed bytes puts the next one
        // at 135. Each step moves at least 30 bytes on, so the walk ends.
        at += LOCAL_BYTES + (int64)read16le(h + 26) + read16le(h + 28) + read32le(h + 18);
        n++;
    }
}

// Why an entry cannot be read right, or null.
const char* unreadable(const uint8* c) {
    const uint32 flags = read16le(c + 8), method = read16le(c + 10), packed = read32le(c + 20),
                 size = read32le(c + 24);
    if (flags & 1) return "is encrypted";
    // Tested before the 2 GiB limit, which these values would also exceed, so that the message
    // names the real cause.
    if (packed == 0xFFFFFFFFu || size == 0xFFFFFFFFu || read32le(c + 42) == 0xFFFFFFFFu)
        return "needs ZIP64 sizes";
    if (method != 0 && method != 8) return "uses a compression method other than stored or deflated";
    if (packed > ENTRY_LIMIT || size > ENTRY_LIMIT) return "is larger than 2 GiB";
    // With 10 packed bytes the most accepted is 11 * 1032 = 11352; the added byte leaves some
    // slack.
    if (method == 8 && (int64)size > ((int64)packed + 1) * DEFLATE_RATIO)
        return "claims more bytes than its deflated data can make";
    return nullptr;
}

// A name ending in a slash but with a nonzero size is not taken for a directory and gets
// registered.
bool isdirectory(const uint8* c, const char* name, int32 name_length) {
    return name_length > 0 && (name[name_length - 1] == '/' || name[name_length - 1] == '\\') &&
           read32le(c + 24) == 0;
}

int readdirectory(int32 archive) {
    // label and bytes point into zip_archives, which must not grow until this method returns;
    // addrecord touches only the records and names.
    const char* label = zip_archives[(size_t)archive].label.c_str();
    const ZipBytes& bytes = zip_archives[(size_t)archive].bytes;
    if (bytes.length > ARCHIVE_LIMIT) {
        zipsay("%s: larger than 4 GiB; ZIP archives that large are not read", label);
        return -1;
    }
    Directory d;
    if (!finddirectory(label, bytes, &d)) return -1;
    std::vector<char> name;
    int64 at = d.at;
    for (int64 i = 0; i < d.count; i++) {
        uint8 c[CENTRAL_BYTES];
        if (at + CENTRAL_BYTES > d.limit || zipfetch(bytes, at, c, CENTRAL_BYTES) != CENTRAL_BYTES) {
            zipsay("%s: its central directory runs out after %lld of %lld entries; the rest is left out",
                   label, (long long)i, (long long)d.count);
            return -1;
        }
        if (read32le(c) != CENTRAL_SIGNATURE) {
            zipsay("%s: central directory record %lld is damaged; it and the rest are left out", label,
                   (long long)i + 1);
            return -1;
        }
        const int32 length = (int32)read16le(c + 28);
        // Covers the name, extra field and comment, and is checked against the limit before the
        // name is fetched.
        const int64 next = at + CENTRAL_BYTES + length + read16le(c + 30) + read16le(c + 32);
        name.resize((size_t)length + 1);
        if (next > d.limit || zipfetch(bytes, at + CENTRAL_BYTES, name.data(), length) != length) {
            zipsay("%s: its central directory runs out after %lld of %lld entries; the rest is left out",
                   label, (long long)i, (long long)d.count);
            return -1;
        }
        name[(size_t)length] = 0;
        // Moved on before the checks that skip an entry, so each continue goes to the next record.
        // A skipped entry does not make the registration fail.
        at = next;
        if (const char* why = unreadable(c)) {
            zipsay("%s: entry \"%s\" %s; left out", label, zipshown(name.data()).c_str(), why);
            continue;
        }
        // The local header's own name and extra field are not counted, as it has not been read: an
        // entry at 1000 with 50 packed bytes needs a file of at least 1080.
        if ((int64)read32le(c + 42) + LOCAL_BYTES + read32le(c + 20) > bytes.length) {
            zipsay("%s: entry \"%s\" lies outside the file; it and the rest are left out", label,
                   zipshown(name.data()).c_str());
            return -1;
        }
        if (isdirectory(c, name.data(), length)) continue;
        addrecord(archive, c, name.data(), length);
    }
    return 0;
}

} // namespace

// Keeps the promise made to ZipBytes::read that its range lies within the archive: 30 bytes asked
// at offset 90 of 100 become 10. The result is held to 0..n, and callers detect a short read by
// comparing it with what they asked for.
int64 zipfetch(const ZipBytes& bytes, int64 offset, void* dest, int64 n) {
    if (offset < 0 || offset >= bytes.length || n <= 0) return 0;
    if (n > bytes.length - offset) n = bytes.length - offset;
    const int64 got = bytes.read(bytes.owner, offset, dest, n);
    return got < 0 ? 0 : got > n ? n : got;
}

void zipsay(const char* format, ...) {
    if (!zip_message_hook) return;
    // Longer messages are cut to 511 characters. The buffer lives only for the hook's call, so a
    // hook that keeps the text must copy it.
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    zip_message_hook(text);
}

std::string zipshown(const char* name) {
    std::string s;
    // The cast keeps bytes of 128 and above from comparing as negative and being replaced as
    // control bytes.
    for (const char* p = name; *p && s.size() < 120; p++) s += (uint8)*p < 32 || *p == 127 ? '?' : *p;
    if (*name && std::char_traits<char>::length(name) > 120) s += "...";
    return s;
}

ZipBytes zipmemory(const uint8* data, int64 length) {
    ZipBytes b;
    b.owner = (void*)data;
    // With length 0 zipfetch returns before calling read, so null data is never copied from.
    b.length = data ? length : 0;
    b.read = [](void* owner, int64 offset, void* dest, int64 n) -> int64 {
        std::memcpy(dest, (const uint8*)owner + offset, (size_t)n);
        return n;
    };
    b.release = nullptr;
    return b;
}

int zipregister(const char* label, const ZipBytes& bytes) {
    if (!bytes.read || bytes.length < 0) return -1;
    zip_archives.push_back({label ? label : "", bytes});
    // The archive has to be in the table before its directory is read, because readdirectory and
    // the records name it by this index.
    const int32 archive = (int32)zip_archives.size() - 1;
    const size_t before = zip_records.size();
    const int r = readdirectory(archive);
    if (bytes.release) bytes.release(bytes.owner);
    // A refused archive leaves nothing behind; one damaged part-way keeps what it gave.
    if (r < 0 && zip_records.size() == before) zip_archives.pop_back();
    return r;
}

void zipshutdown() {
    zipclose(); // the open entry's buffers stay for the next archive
    zip_archives.clear();
    zip_records.clear();
    zip_names.clear();
    // The heads still hold indices into the cleared records; this stops zipfind from following
    // them.
    buckets_ready = false;
}

int32 ziparchives() {
    return (int32)zip_archives.size();
}

const char* ziparchivename(int32 archive) {
    return archive >= 0 && archive < ziparchives() ? zip_archives[(size_t)archive].label.c_str() : nullptr;
}

int32 zipentries() {
    return (int32)zip_records.size();
}

const char* zipentryname(int32 index) {
    return index >= 0 && index < zipentries() ? zip_names.data() + zip_records[(size_t)index].name : nullptr;
}

bool zipentryinfo(int32 index, ZipEntryInfo* info) {
    if (index < 0 || index >= zipentries() || !info) return false;
    const ZipRecord& r = zip_records[(size_t)index];
    *info = {zip_names.data() + r.name, r.archive, r.method, r.packed, r.size};
    // Matches the size zipopenentry gives a stored entry: one claiming 100 bytes with 80 packed is
    // reported as 80.
    if (r.method == 0 && info->packed < info->size) info->size = info->packed;
    return true;
}

int32 zipfind(const char* name) {
    if (!name || !buckets_ready) return -1;
    if (*name == '|') name++;
    // Chains run from newest to oldest, so the first match is the newest; a chain without a match
    // ends at -1, which is also the result.
    int32 i = buckets[bucketof(name)];
    while (i >= 0 && !samename(zip_names.data() + zip_records[(size_t)i].name, name))
        i = zip_records[(size_t)i].next;
    return i;
}
