// The ZIP reader's own records, shared by its name table (ziptable.cpp) and its open entry
// (zipentry.cpp).
#pragma once

#include "engine/image/zip.h"

#include <string>
#include <vector>

struct ZipArchive {
    std::string label;
    ZipBytes bytes;
};

struct ZipRecord {
    int32 next; // next record of the same bucket, -1 at the end
    int32 archive;
    int32 name;   // offset of the name in zip_names
    uint32 local; // offset of the local header
    uint32 packed, size, crc;
    uint16 method, flags;
    // The CRC-32 of the entry's first crc_upto bytes, kept across opens so that bytes inflated
    // again after a seek back or a re-open are not taken twice; crc_done once it was checked.
    uint32 crc_sofar;
    uint32 crc_upto;
    bool crc_done;
};

extern std::vector<ZipArchive> zip_archives;
extern std::vector<ZipRecord> zip_records;
extern std::vector<char> zip_names;

// Bytes of an archive at offset, clamped to the archive; the count read.
int64 zipfetch(const ZipBytes& bytes, int64 offset, void* dest, int64 n);
// Formats a message and hands it to zip_message_hook.
void zipsay(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An entry name as messages show it: control bytes replaced, long names cut.
std::string zipshown(const char* name);
