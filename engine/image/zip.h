// ZIP archives as a source of resources: registering an archive reads its central directory into
// a name table (names compared without letter case, "/" equal to "\", the archive registered last
// winning); one entry at a time can then be opened by name and read, stored or deflated, with seeks
// anywhere. Sizes come from the central directory, so entries written with a trailing data
// descriptor read in full; an entry read through to its end has its CRC-32 checked. The reader
// does no file work of its own: the caller serves each archive's bytes and prints its messages.
// Main thread only.
#pragma once

#include "engine/image/bytes.h"

// An archive's bytes as the caller serves them. `read` copies n bytes at offset (always within
// 0 to length) into dest and returns how many it copied, fewer when it cannot. `release`, when
// set, is called whenever the reader is done with the archive for now (after registering it and
// when its entry closes), so that a file can stay closed until the next read.
struct ZipBytes {
    void* owner;
    int64 length;
    int64 (*read)(void* owner, int64 offset, void* dest, int64 n);
    void (*release)(void* owner);
};

// Bytes held in memory; they must stay in place while the archive is registered.
ZipBytes zipmemory(const uint8* data, int64 length);

// Receives each message of the reader, one line without its newline: an archive refused or whose
// directory is damaged, entries left out, entries whose data is damaged or fails its CRC-32.
// Messages are dropped while it is unset.
extern void (*zip_message_hook)(const char* text);

// Registers an archive; `label` (its path) names it in messages. The owner must stay valid while
// the archive is registered. 0 when its whole central directory was read (entries that cannot be
// read right left out with a message); -1 when the archive is refused, or its directory is
// damaged, in which case the entries read before the damage stay registered.
int zipregister(const char* label, const ZipBytes& bytes);
// Forgets every archive and closes the open entry.
void zipshutdown();
int32 ziparchives();
const char* ziparchivename(int32 archive);

// Registered entries, in the order they were added.
struct ZipEntryInfo {
    const char* name;
    int32 archive;
    int32 method; // 0 stored, 8 deflated
    int64 packed; // bytes in the archive
    int64 size;
};
int32 zipentries();
const char* zipentryname(int32 index);
bool zipentryinfo(int32 index, ZipEntryInfo* info);
// The entry a name opens (a leading "|" skipped): the newest of that name, or -1.
int32 zipfind(const char* name);

// Opens an entry, closing any entry open before; 0, or -1 when there is none or its local header
// is damaged.
int zipopenentry(int32 index);
// zipopenentry(zipfind(name)).
int zipopen(const char* name);
// Up to count bytes of the open entry at its position into dest; the bytes delivered (0 at the end,
// with no open entry, or where the data is damaged: a damaged entry reads short).
int32 zipread(void* dest, int32 count);
// Moves the position: origin 0 start, 1 current, 2 end (any other leaves it); clamped to the
// entry. The new position, or -1 with no open entry.
int64 zipseek(int64 offset, int origin);
int64 ziptell();
// Size of the open entry, -1 with none.
int64 zipsize();
void zipclose();

// Times a deflated entry was inflated again from its start because a read went back further than
// the inflated bytes still at hand (for tests).
extern int32 zip_restarts;
