// ZIP archives on disk: each registered archive's file is opened when the archive reader needs its
// bytes and closed again when the reader is done with it, and the reader's messages go to the log.
#include "engine/resource/zipfile.h"

#include "engine/image/zip.h"
#include "engine/resource/file.h"
#include "platform/platform.h"

#include <climits>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>

namespace {

struct ArchiveFile {
    std::string path;
    std::FILE* fp; // open only while the reader needs the archive
    int64 at;      // where fp stands, -1 when unknown
};

// A deque: the reader keeps pointers to its records, which must not move as it grows.
std::deque<ArchiveFile> archive_files;

int64 readat(void* owner, int64 offset, void* dest, int64 n) {
    ArchiveFile* a = (ArchiveFile*)owner;
    if (!a->fp) {
        a->fp = std::fopen(a->path.c_str(), "rb");
        a->at = 0;
        if (!a->fp) return 0;
    }
    if (a->at != offset) {
        if (offset > LONG_MAX || std::fseek(a->fp, (long)offset, SEEK_SET) != 0) {
            a->at = -1;
            return 0;
        }
        a->at = offset;
    }
    const int64 got = (int64)std::fread(dest, 1, (size_t)n, a->fp);
    a->at += got;
    return got;
}

void release(void* owner) {
    ArchiveFile* a = (ArchiveFile*)owner;
    if (a->fp) std::fclose(a->fp);
    a->fp = nullptr;
}

void say(const char* text) {
    logprintf("%s\n", text);
}

} // namespace

int zipfileregister(const char* path) {
    zip_message_hook = say;
    std::error_code e;
    const uintmax_t length = std::filesystem::file_size(path, e);
    if (e) {
        logprintf("%s: cannot tell its length; not registered\n", path);
        return -1;
    }
    // Where the C library seeks with 32 bits, archive bytes past 2 GiB cannot be reached.
    if (length > (uintmax_t)LONG_MAX && length <= 0xFFFFFFFFu) {
        logprintf("%s: larger than 2 GiB, more than this build can seek in; not registered\n", path);
        return -1;
    }
    archive_files.push_back({path, nullptr, 0});
    const ZipBytes bytes = {&archive_files.back(), (int64)length, readat, release};
    const int32 before = ziparchives();
    const int r = zipregister(path, bytes);
    if (ziparchives() == before) archive_files.pop_back();
    return r;
}

void archiveshutdown() {
    fileforgetarchives();
    zipshutdown();
    archive_files.clear();
}
