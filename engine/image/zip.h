// ZIP archives as a source of resources: registering an archive reads its central directory into
// a name table (names compared without letter case, "/" equal to "\", the archive registered last
// winning); one entry at a time can then be opened by name and read, stored or deflated, with seeks
// anywhere. Sizes come from the central directory, so entries written with a trailing data
// descriptor read in full. Main thread only.
#pragma once

#include "engine/image/bytes.h"

// Registers an archive file; 0 on success, -1 when it cannot be read as a ZIP archive (entries met
// before the failure stay registered).
int zipregister(const char* path);
// The same for an archive held in memory; the bytes must stay in place until zipshutdown. `label`
// names it in place of a path.
int zipregisterbytes(const char* label, const uint8* data, int64 length);
// Forgets every archive and closes the open entry.
void zipshutdown();

// Registered entries, in the order they were added, and their names.
int32 zipentries();
const char* zipentryname(int32 index);

// Opens the entry of that name (a leading "|" is skipped), closing any entry open before; 0, or
// -1 when there is none of that name or it cannot be read (damaged local header, compression other
// than stored or deflated, encryption, sizes past 4 GiB).
int zipopen(const char* name);
// Up to count bytes of the open entry at its position into dest; the bytes delivered (0 at the end,
// on damaged data or with no open entry).
int32 zipread(void* dest, int32 count);
// Moves the position: origin 0 start, 1 current, 2 end; clamped to the entry. The new position, or
// -1 with no open entry.
int64 zipseek(int64 offset, int origin);
int64 ziptell();
// Size of the open entry, -1 with none.
int64 zipsize();
void zipclose();

// Times a deflated entry was inflated again from its start because a read went back further than
// the inflated bytes still at hand (for tests).
extern int32 zip_restarts;
